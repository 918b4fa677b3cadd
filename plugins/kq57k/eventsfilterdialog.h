#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

namespace moduleKQ_57K {

// The filter dialog of the event history. For now it carries only its two operations on
// the event groups; the form itself comes with the events page.
class EventsFilterDialog : public QDialog
{
    Q_OBJECT
public:
    // The own colour of the type in the first group that has it, else that group's colour;
    // invalid for a type in no group.
    static QColor eventColour(int type);
    // The translated name of a group; empty for a number that is no group.
    static QString groupName(int group);
};

} // namespace moduleKQ_57K

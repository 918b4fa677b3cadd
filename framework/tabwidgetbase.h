#pragma once

#include <QList>
#include <QString>

class QAbstractButton;

namespace Framework {

// What a configuration page offers the page frame. A page derives first from QWidget
// (directly or through TableView) and second from this interface.
class TabWidgetBase
{
public:
    // Extra buttons shown in the frame's bar while the page is current; owned by the page,
    // the same objects on every call.
    virtual QList<QAbstractButton*> buttons();
    // Whether the page's values may be handed over.
    virtual bool validate();
    // The text under the pages while the page is current.
    virtual QString helpText() = 0;

protected:
    // Pages are destroyed as widgets, never through this interface.
    ~TabWidgetBase() = default;
};

} // namespace Framework

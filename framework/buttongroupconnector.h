#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractButton;
class QButtonGroup;

namespace Framework {

class Item;

// Keeps the index of a button group's checked radio button and the value of the group's
// item equal. The radio buttons are RadioButtonConnectables bound to the item's children.
class ButtonGroupConnector : public QObject
{
    Q_OBJECT
public:
    ButtonGroupConnector(QButtonGroup* group, Item* item, QObject* parent = nullptr);

    // Checks the button of the item's current value.
    void updateIndex();

public slots:
    void setIndex(QVariant index);
    void buttonToggled(QAbstractButton* button, bool state);

private:
    // Guarded: the form may go before the item, whose later changes still arrive here.
    QPointer<QButtonGroup> group;
    Item* item;
    // Set just before setIndex checks a button; the next toggle report clears it.
    bool updating = false;
};

} // namespace Framework

/*
 * Passes changes both ways between a radio button group and an item: valueChanged() leads to
 * setIndex(), which checks the matching button, and buttonToggled() leads to setCurrentValue().
 * Buttons are matched by their own index(), not by their position in the group. The constructor
 * does not read the item, so the initial value shows after a call of updateIndex().
 */
#include "buttongroupconnector.h"

#include "item.h"
#include "radiobuttonconnectable.h"

#include <QButtonGroup>

namespace Framework {

ButtonGroupConnector::ButtonGroupConnector(QButtonGroup* group, Item* item, QObject* parent)
    : QObject(parent)
    , group(group)
    , item(item)
{
    connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setIndex(QVariant)));
    connect(group, SIGNAL(buttonToggled(QAbstractButton*, bool)), this, SLOT(buttonToggled(QAbstractButton*, bool)));
}

void ButtonGroupConnector::updateIndex()
{
    setIndex(item->value(true).toInt());
}

void ButtonGroupConnector::setIndex(QVariant index)
{
    if (!group)
        return;
    const int wanted = index.toInt();
    const QList<QAbstractButton*> buttons = group->buttons();
    // When no button has the wanted index, the group keeps its present selection.
    for (QAbstractButton* button : buttons) {
        auto* radio = qobject_cast<RadioButtonConnectable*>(button);
        if (radio && radio->index() == wanted) {
            updating = true;
            radio->setChecked(true);
            return;
        }
    }
}

void ButtonGroupConnector::buttonToggled(QAbstractButton* button, bool state)
{
    if (updating) {
        updating = false;
        return;
    }
    auto* radio = qobject_cast<RadioButtonConnectable*>(button);
    // Moving from index 1 to 2 also reports button 1 with state false; the state test keeps that
    // old index out of the item.
    if (state && radio && item)
        item->setCurrentValue(QVariant(radio->index()));
}

} // namespace Framework

/*
 * Ties a TimeEdit to an Item in both directions. The item's valueChanged reaches the edit through
 * set, and the edit's msecsChanged reaches the item through changed, which cuts the first link
 * while it writes. stateChanged restyles the edit, and connect also takes over the limits, value,
 * editability and tooltip.
 */
#include "timeeditconnectable.h"

#include <QEvent>

namespace Framework {

TimeEditConnectable::TimeEditConnectable(QWidget* parent) : TimeEdit(parent) {}

void TimeEditConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(set(QVariant)));
    QObject::connect(this, SIGNAL(msecsChanged(qint64)), this, SLOT(changed(qint64)));
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    // The limits come before the value, which setMsecs bounds by whatever is set at that time. A
    // limit of 0 or less leaves the edit's own in place.
    if (item->maximum() > 0)
        setMaximum(item->maximum());
    if (item->minimum() > 0)
        setMinimum(item->minimum());
    set(item->value(true));
    applyState(item->flags());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
}

void TimeEditConnectable::setStep(qint64 step)
{
    TimeEdit::setStep(step);
}

void TimeEditConnectable::changed(qint64 msecs)
{
    if (!item)
        return;
    // The item's echo must not come back into the edit while the user types.
    QObject::disconnect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(set(QVariant)));
    item->setCurrentValue(QVariant(msecs));
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(set(QVariant)));
}

void TimeEditConnectable::set(QVariant value)
{
    setMsecs(value.toLongLong());
}

void TimeEditConnectable::updateState()
{
    // Outside a signal there is no sender, so connect calls applyState itself.
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void TimeEditConnectable::applyState(Item::State state)
{
    applyStyle(this, plainStyle(state), state);
}

void TimeEditConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        set(item->value(true));
        applyToolTip(this, item);
    }
    TimeEdit::changeEvent(event);
}

} // namespace Framework

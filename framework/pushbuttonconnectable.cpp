/*
 * Shows an item's value as button text and restyles the button when the item's state changes;
 * enabling goes to the item and comes back by its signal.
 */
#include "pushbuttonconnectable.h"

#include <QEvent>

namespace Framework {

PushButtonConnectable::PushButtonConnectable(QWidget* parent) : QPushButton(parent) {}

void PushButtonConnectable::connect(Item* boundItem)
{
    item = boundItem;
    setText(item->value(true).toString());
    // The lookup by string finds QWidget::setEnabled(), because the one declared in this class is
    // not a slot. The signal thus reaches the widget without going back to the item.
    QObject::connect(item, SIGNAL(enabled(bool)), this, SLOT(setEnabled(bool)));
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    applyToolTip(this, item);
}

void PushButtonConnectable::setEnabled(bool enabled)
{
    if (item)
        item->setEnabled(enabled);
    else
        QWidget::setEnabled(enabled);
}

void PushButtonConnectable::updateState()
{
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
    applyBackground(this, item);
}

void PushButtonConnectable::applyState(Item::State state)
{
    applyStyle(this, plainStyle(state), state);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int hintWidth = sizeHint().width();
    // A text 120 wide with a hint of 100 gives a minimum of 130.
    setMinimumWidth(textWidth <= hintWidth ? hintWidth : textWidth + 10);
}

void PushButtonConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        setText(item->value(true).toString());
        applyToolTip(this, item);
    }
    QPushButton::changeEvent(event);
}

} // namespace Framework

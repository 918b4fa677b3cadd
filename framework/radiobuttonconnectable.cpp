/*
 * Binds a radio button's text and enabled state to an item, whose index identifies the button.
 */
#include "radiobuttonconnectable.h"

#include <QEvent>

namespace Framework {

RadioButtonConnectable::RadioButtonConnectable(QWidget* parent) : QRadioButton(parent) {}

void RadioButtonConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setText(QVariant)));
    QObject::connect(item, SIGNAL(enabled(bool)), this, SLOT(setEnabled(bool)));
    setText(item->value(true).toString());
    setToolTip(item->hint(true));
}

int RadioButtonConnectable::index() const
{
    // An unbound button gives 0, the same as one bound to the item at index 0.
    return item ? item->index() : 0;
}

void RadioButtonConnectable::setText(QVariant text)
{
    QRadioButton::setText(text.toString());
}

void RadioButtonConnectable::changeEvent(QEvent* event)
{
    // The text was translated when it was set, so a language change has to read value and hint
    // from the item again.
    if (event->type() == QEvent::LanguageChange && item) {
        setText(item->value(true).toString());
        setToolTip(item->hint(true));
    }
    QRadioButton::changeEvent(event);
}

} // namespace Framework

#include "spinboxconnectable.h"

#include <QEvent>
#include <QLineEdit>

#include <limits>

namespace Framework {

namespace {

int toInt(qint64 limit)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), limit, std::numeric_limits<int>::max()));
}

} // namespace

SpinBoxConnectable::SpinBoxConnectable(QWidget* parent) : QSpinBox(parent) {}

void SpinBoxConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setValue(QVariant)));
    QObject::connect(item, SIGNAL(enabled(bool)), this, SLOT(setEnabled(bool)));
    QObject::connect(this, qOverload<int>(&QSpinBox::valueChanged), item, qOverload<QVariant>(&Item::setCurrentValue));
    // Read before the range moves: a range that clamps the form's own value writes that
    // value into the item.
    const QVariant value = item->value(true);
    if (item->maximum() != Item::UnsetLimit)
        setMaximum(toInt(item->maximum()));
    if (item->minimum() != Item::UnsetLimit)
        setMinimum(toInt(item->minimum()));
    setValue(value);
    applyState(item->flags());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
}

void SpinBoxConnectable::setValue(QVariant value)
{
    QSpinBox::setValue(value.toInt());
}

void SpinBoxConnectable::updateState()
{
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void SpinBoxConnectable::applyState(Item::State state)
{
    applyStyle(this, plainStyle(state), state);
    // The sheet fixes the inner editor's font when it is applied, so the state font would
    // not reach the digits otherwise.
    lineEdit()->setFont(font());
}

void SpinBoxConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        setValue(item->value(true));
        applyToolTip(this, item);
    }
    QSpinBox::changeEvent(event);
}

void SpinBoxConnectable::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    QSpinBox::focusOutEvent(event);
}

} // namespace Framework

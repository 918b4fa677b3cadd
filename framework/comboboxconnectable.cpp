#include "comboboxconnectable.h"

#include <QEvent>

namespace Framework {

ComboBoxConnectable::ComboBoxConnectable(QWidget* parent) : QComboBox(parent) {}

void ComboBoxConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setValue(QVariant)));
    // -1 means no entry is selected (a value the form does not list, or entries being
    // replaced); writing it would overwrite the item's value with a number no one chose.
    QObject::connect(this, qOverload<int>(&QComboBox::currentIndexChanged), item, [boundItem](int index) {
        if (index >= 0)
            boundItem->setCurrentValue(QVariant(index));
    });
    setCurrentIndex(item->value(true).toInt());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
}

void ComboBoxConnectable::setValue(QVariant index)
{
    setCurrentIndex(index.toInt());
}

void ComboBoxConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        setCurrentIndex(item->value(true).toInt());
        applyToolTip(this, item);
    }
    QComboBox::changeEvent(event);
}

} // namespace Framework

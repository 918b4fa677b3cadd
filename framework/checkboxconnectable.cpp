/*
 * Keeps a check box and its item in step: toggled() writes to the item, valueChanged() comes back
 * through setValue(), and stateChanged() restyles the box from the item's flags. connect() stores
 * the item and makes these links. setValue() takes the write-back link down while it changes the
 * box, and a language change fetches the label and tool tip again.
 */
#include "checkboxconnectable.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace Framework {

CheckBoxConnectable::CheckBoxConnectable(QWidget* parent) : QCheckBox(parent) {}

void CheckBoxConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(setEditedState()));
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setValue(QVariant)));
    QObject::connect(this, &QCheckBox::toggled, item, qOverload<QVariant>(&Item::setCurrentValue));
    if (item->editable() == Item::EditableNo)
        setEnabled(false);
    // Goes through setValue() so that showing the initial value does not write it back; the link
    // made above is removed and made again, which leaves one.
    setValue(item->value(true));
    applyState(item->flags());
    const QString label = item->label();
    if (!label.isEmpty())
        setText(label);
    applyToolTip(this, item);
}

void CheckBoxConnectable::setEditedState()
{
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void CheckBoxConnectable::setValue(QVariant value)
{
    // The item's own value must not come back to it as an edit; other receivers of
    // toggled() still hear it.
    if (!item) {
        setChecked(value.toBool());
        return;
    }
    // Names the same signal, receiver and slot as connect(); a mismatch would leave the old link
    // in place and add a second one below.
    QObject::disconnect(this, &QCheckBox::toggled, item, qOverload<QVariant>(&Item::setCurrentValue));
    setChecked(value.toBool());
    QObject::connect(this, &QCheckBox::toggled, item, qOverload<QVariant>(&Item::setCurrentValue));
}

void CheckBoxConnectable::applyState(Item::State state)
{
    applyStyle(this, plainStyle(state), state);
}

QSize CheckBoxConnectable::sizeHint() const
{
    ensurePolished();
    QFont boldItalic = font();
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    const QFontMetrics metrics(boldItalic);

    QStyleOptionButton option;
    initStyleOption(&option);
    QSize size = style()->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, text()).size();
    if (!option.icon.isNull()) {
        // A 16 by 16 icon beside text of 80 by 15 makes 100 by 16: the icon's width plus a gap of
        // 4, and the larger height.
        size.rwidth() += option.iconSize.width() + 4;
        size.setHeight(qMax(size.height(), option.iconSize.height()));
    }
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, size, this).expandedTo(QApplication::globalStrut());
}

void CheckBoxConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        const QString label = item->label();
        if (!label.isEmpty())
            setText(label);
        applyToolTip(this, item);
    }
    QCheckBox::changeEvent(event);
}

} // namespace Framework

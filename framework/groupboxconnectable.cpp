/*
 * Shows an item's value as a group box title and its flags as title colour and font. connect wires
 * the item's signals, then applies value, state and enabled flag once by hand, since signals
 * report only later changes.
 */
#include "groupboxconnectable.h"

#include <QCoreApplication>
#include <QEvent>

namespace Framework {

GroupBoxConnectable::GroupBoxConnectable(QWidget* parent) : QGroupBox(parent) {}

void GroupBoxConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setTitleSlot(QVariant)));
    setTitleSlot(item->value(true).toString());
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    QObject::connect(item, SIGNAL(enabled(bool)), this, SLOT(setEnabled(bool)));
    applyState(item->flags());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
}

// The value is the source text for the translation, so a language change must run this again;
// without a translation Qt returns the text unchanged.
void GroupBoxConnectable::setTitleSlot(QVariant title)
{
    const QByteArray text = title.toString().toUtf8();
    setTitle(QCoreApplication::translate("Framework::GroupBoxConnectable", text.constData()));
}

void GroupBoxConnectable::updateState()
{
    // Outside a signal there is no sender, and nothing changes.
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void GroupBoxConnectable::applyState(Item::State state)
{
    applyStyle(this, titleStyle(state), state);
}

void GroupBoxConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item) {
        setTitleSlot(item->value(true).toString());
        applyToolTip(this, item);
    }
    QGroupBox::changeEvent(event);
}

} // namespace Framework

/*
 * Keeps a label in step with one item. connect() shows the item's value and state once; from then
 * on valueChanged drives setText() and stateChanged drives updateState(). A language change sends
 * the item's value through setText() again, so that its translation is looked up anew.
 */
#include "labelconnectable.h"

#include <QCoreApplication>
#include <QEvent>

namespace Framework {

LabelConnectable::LabelConnectable(QWidget* parent) : QLabel(parent) {}

void LabelConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setText(QVariant)));
    setText(item->value(true).toString());
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    applyState(item->flags());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
    applyBackground(this, item);
}

void LabelConnectable::setText(QVariant text)
{
    const QByteArray utf8 = text.toString().toUtf8();
    // A text without a translation comes back unchanged. The bytes are held in a variable because
    // translate() takes only a pointer to them.
    QLabel::setText(QCoreApplication::translate("Framework::LabelConnectable", utf8.constData()));
}

void LabelConnectable::updateState()
{
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
    applyBackground(this, item);
}

void LabelConnectable::applyState(Item::State state)
{
    applyStyle(this, plainStyle(state), state);
}

QSize LabelConnectable::sizeHint() const
{
    QFont boldItalic = font();
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    const QFontMetrics metrics(boldItalic);
    return QSize(metrics.horizontalAdvance(text() + QChar(0x0001)), metrics.height());
}

void LabelConnectable::changeEvent(QEvent* event)
{
    // The event can arrive before connect() has set an item.
    if (event->type() == QEvent::LanguageChange && item) {
        setText(item->value(true).toString());
        applyToolTip(this, item);
    }
    QLabel::changeEvent(event);
}

} // namespace Framework

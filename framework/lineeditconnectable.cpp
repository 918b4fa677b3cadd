/*
 * Ties a line edit and an item together in both directions. Typing runs textChanged(), which
 * writes the item; the item's valueChanged then runs setText() with the same text, and since
 * QLineEdit emits no textChanged for an equal text, the circle ends there. Flags come back through
 * updateState() as the style.
 */
#include "lineeditconnectable.h"

#include <QEvent>

namespace Framework {

LineEditConnectable::LineEditConnectable(QWidget* parent) : LineEdit(parent) {}

void LineEditConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(stateChanged()), this, SLOT(updateState()));
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setText(QVariant)));
    QObject::connect(this, SIGNAL(textChanged(QString)), this, SLOT(textChanged(QString)));
    // Set before the first text, which is then held to it. A maximum of 100000 becomes 32767.
    if (item->maximum() != Item::UnsetLimit)
        setMaxLength(int(qBound<qint64>(0, item->maximum(), 32767)));
    setText(item->value(true).toString());
    applyState(item->flags());
    setEnabled(item->editable() == Item::EditableYes);
    applyToolTip(this, item);
}

void LineEditConnectable::setText(QVariant text)
{
    // QLineEdit::setText() moves the cursor to the end; as each keystroke comes back through here,
    // typing mid-text would otherwise jump.
    const int cursor = cursorPosition();
    LineEdit::setText(text.toString());
    setCursorPosition(cursor);
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void LineEditConnectable::textChanged(QString text)
{
    if (!item)
        return;
    item->setCurrentValue(text);
    if (regularExpression().isEmpty())
        return;
    const bool passed = onTextChange(text);
    // Read after setCurrentValue(), so that the Changed and Invalid flags it has just worked out
    // are kept.
    Item::State state = item->flags();
    state.setFlag(Item::Error, !passed);
    item->setFlags(state);
}

void LineEditConnectable::updateState()
{
    if (Item* sender = itemSender(this->sender()))
        applyState(sender->flags());
}

void LineEditConnectable::applyState(Item::State state)
{
    QColor textColour;
    if (item)
        textColour = item->textColor();
    applyStyle(this, textColourStyle(state, textColour), state);
}

void LineEditConnectable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && item && !item->flags().testFlag(Item::DoNotTranslate))
        applyToolTip(this, item);
    LineEdit::changeEvent(event);
}

bool LineEditConnectable::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && item)
        setToolTip(item->hint(true));
    return LineEdit::event(event);
}

} // namespace Framework

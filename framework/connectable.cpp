/*
 * Turns an item's state and colours into style sheets and puts them, with a matching font, on a
 * widget. The helpers keep nothing between calls, so a new state shows only once they are called
 * again.
 */
#include "connectable.h"

#include <QFont>
#include <QWidget>

namespace Framework {

namespace {

constexpr Item::State ColouredStates = Item::State(Item::Changed | Item::Invalid | Item::Error);

} // namespace

Connectable::~Connectable() = default;

// Later tests overwrite earlier ones, so Changed together with Invalid gives red.
QString Connectable::plainStyle(Item::State state)
{
    QString sheet;
    if (state.testFlag(Item::Changed))
        sheet = QStringLiteral("color: blue;");
    if (state.testFlag(Item::Invalid))
        sheet = QStringLiteral("color: red;");
    if (state.testFlag(Item::Error))
        sheet = QStringLiteral("color: red;");
    return sheet;
}

QString Connectable::titleStyle(Item::State state)
{
    QString sheet;
    if (state.testFlag(Item::Changed))
        sheet += QStringLiteral(":title {color: blue;}");
    // Appended behind the Changed rule: both select the title, and of two equal style sheet rules
    // the later one wins, so red shows.
    if (state.testFlag(Item::Invalid))
        sheet += QStringLiteral(":title {color: red;}");
    if (state.testFlag(Item::Error))
        sheet = QStringLiteral(":title {color: red;}");
    return sheet;
}

QString Connectable::textColourStyle(Item::State state, const QColor& textColour)
{
    QString sheet;
    if (textColour.isValid())
        sheet = QStringLiteral("color: ") + textColour.name();
    // The given text colour is only the base; a coloured state replaces it whole.
    if (state & ColouredStates)
        sheet = plainStyle(state);
    return sheet;
}

void Connectable::applyStyle(QWidget* widget, const QString& sheet, Item::State state)
{
    widget->setStyleSheet(sheet);
    QFont font = widget->font();
    const bool coloured = state & ColouredStates;
    font.setBold(coloured);
    font.setItalic(coloured);
    widget->setFont(font);
}

void Connectable::applyBackground(QWidget* widget, const Item* item)
{
    // Call this after applyStyle, whose sheet would otherwise wipe out the background. A null item
    // leaves the widget alone.
    if (item && item->backgroundColor().isValid())
        widget->setStyleSheet(QStringLiteral("background-color:") + item->backgroundColor().name() + QLatin1Char(';'));
}

Item* Connectable::itemSender(QObject* sender)
{
    return qobject_cast<Item*>(sender);
}

void Connectable::applyToolTip(QWidget* widget, const Item* item)
{
    widget->setToolTip(item->hint(true));
    widget->setToolTipDuration(0);
}

} // namespace Framework

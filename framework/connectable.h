#pragma once

#include "item.h"

#include <QString>

class QEvent;
class QWidget;

namespace Framework {

// A form widget bound to one parameter item: it shows the item's value, writes the user's
// edits back, takes its tool tip from the hint and shows the item's state.
// Every bound widget derives first from its Qt widget class and second from this interface.
class Connectable
{
public:
    virtual ~Connectable();

    // Binds the widget to the item for the rest of its life; the item must outlive it.
    virtual void connect(Item* item) = 0;
    // Each bound widget implements this once, as the override of its widget's changeEvent.
    virtual void changeEvent(QEvent* event) = 0;

    Item* item = nullptr;

protected:
    // State style sheets: Invalid or Error always beat Changed.
    static QString plainStyle(Item::State state);
    static QString titleStyle(Item::State state);
    static QString textColourStyle(Item::State state, const QColor& textColour);
    // Sets the sheet, then makes the font bold italic exactly when the state is coloured.
    static void applyStyle(QWidget* widget, const QString& sheet, Item::State state);
    // Labels and push buttons: a valid background colour of the item replaces the sheet.
    static void applyBackground(QWidget* widget, const Item* item);
    // The sender of a slot call when it is an item, else null.
    static Item* itemSender(QObject* sender);
    // The item's tool tip with the framework's tool-tip duration.
    static void applyToolTip(QWidget* widget, const Item* item);
};

} // namespace Framework

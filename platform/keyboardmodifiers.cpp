/*
 * Answers from the override while one is set and otherwise queries the GUI.
 */
#include "keyboardmodifiers.h"

#include <QGuiApplication>

namespace platform {

namespace {
bool overridden = false;
Qt::KeyboardModifiers overrideValue;
} // namespace

Qt::KeyboardModifiers currentKeyboardModifiers()
{
    if (overridden)
        return overrideValue;
    return QGuiApplication::queryKeyboardModifiers();
}

void setKeyboardModifiersOverride(Qt::KeyboardModifiers modifiers)
{
    overridden = true;
    overrideValue = modifiers;
}

void clearKeyboardModifiersOverride()
{
    overridden = false;
}

bool onlyShiftHeld()
{
    // The keypad flag is masked out first, so Shift together with it still passes, while Shift
    // with Ctrl does not.
    return (currentKeyboardModifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

} // namespace platform

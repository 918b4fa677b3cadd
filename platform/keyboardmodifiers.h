#pragma once

#include <Qt>

namespace platform {

// Keyboard modifiers held right now. The offscreen platform reports none, so
// tests set an override; a real session asks the GUI.
Qt::KeyboardModifiers currentKeyboardModifiers();
void setKeyboardModifiersOverride(Qt::KeyboardModifiers modifiers);
void clearKeyboardModifiersOverride();

// True only when Shift and no other modifier is held.
bool onlyShiftHeld();

} // namespace platform

#pragma once

namespace core {

// Fixed waits of the main window and the busy overlay. Tests shorten them through set().
struct WindowTiming
{
    int flashMs = 150;        // the activity light stays on this long after a flash
    int dotIntervalMs = 1000; // one step of the busy overlay's dot animation
    int stepIntervalMs = 250; // one step of the overlay's estimate; also the progress units it adds
    int menuHoverMs = 200;    // pointer rest on a rich-text button before its hover menu opens

    static const WindowTiming& current();
    static void set(const WindowTiming& timing);
    static void reset();
};

} // namespace core

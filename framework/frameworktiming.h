#pragma once

namespace Framework {

// Fixed waits of the framework. Tests shorten them through set().
struct FrameworkTiming
{
    int passCheckMs = 50; // a thread waiting for a GuiPass looks this often whether it is asked to stop

    static const FrameworkTiming& current();
    static void set(const FrameworkTiming& timing);
    static void reset();
};

} // namespace Framework

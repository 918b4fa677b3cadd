#pragma once

namespace moduleKQ_31 {

// Fixed waits of the plug-in object. Tests shorten them through set().
struct PluginTiming
{
    int firstSearchWaitMs = 75000; // longest wait for a device until a search has run to its end
    int laterSearchWaitMs = 5000;  // ... and after that

    static const PluginTiming& current();
    static void set(const PluginTiming& timing);
    static void reset();
};

} // namespace moduleKQ_31

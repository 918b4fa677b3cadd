#pragma once

namespace moduleKQ_57K {

// Fixed waits of the KQ-57K device object. Tests shorten them through set().
struct PluginTiming
{
    int searchWaitMs = 5000; // one wait of the local device search for the next found unit

    static const PluginTiming& current();
    static void set(const PluginTiming& timing);
    static void reset();
};

} // namespace moduleKQ_57K

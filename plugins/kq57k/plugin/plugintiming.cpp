/*
 * Holds one shared set of waits, built with defaults on first use; set() and reset() overwrite it
 * in place.
 */
#include "plugintiming.h"

namespace moduleKQ_57K {

namespace {
PluginTiming& instance()
{
    static PluginTiming timing;
    return timing;
}
} // namespace

const PluginTiming& PluginTiming::current()
{
    return instance();
}

void PluginTiming::set(const PluginTiming& timing)
{
    instance() = timing;
}

void PluginTiming::reset()
{
    instance() = PluginTiming();
}

} // namespace moduleKQ_57K

/*
 * Keeps one process-wide set of window waits, built on first use, which set() and reset()
 * overwrite in place.
 */
#include "windowtiming.h"

namespace core {

namespace {
WindowTiming& instance()
{
    static WindowTiming timing;
    return timing;
}
} // namespace

const WindowTiming& WindowTiming::current()
{
    return instance();
}

void WindowTiming::set(const WindowTiming& timing)
{
    instance() = timing;
}

void WindowTiming::reset()
{
    instance() = WindowTiming();
}

} // namespace core

/*
 * Holds the one process-wide set of waits in a function-local static, built with the header's
 * defaults on first use.
 */
#include "frameworktiming.h"

namespace Framework {

namespace {
FrameworkTiming& instance()
{
    static FrameworkTiming timing;
    return timing;
}
} // namespace

const FrameworkTiming& FrameworkTiming::current()
{
    return instance();
}

void FrameworkTiming::set(const FrameworkTiming& timing)
{
    instance() = timing;
}

void FrameworkTiming::reset()
{
    instance() = FrameworkTiming();
}

} // namespace Framework

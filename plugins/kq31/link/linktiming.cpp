/*
 * Keeps one timing set for the whole process; current() returns a reference, so set() and reset()
 * show through it.
 */
#include "linktiming.h"

namespace moduleKQ_31 {

namespace {
LinkTiming& instance()
{
    static LinkTiming timing;
    return timing;
}
} // namespace

const LinkTiming& LinkTiming::current()
{
    return instance();
}

void LinkTiming::set(const LinkTiming& timing)
{
    instance() = timing;
}

void LinkTiming::reset()
{
    instance() = LinkTiming();
}

} // namespace moduleKQ_31

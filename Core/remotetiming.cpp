#include "remotetiming.h"

namespace core {

namespace {
RemoteTiming& instance()
{
    static RemoteTiming timing;
    return timing;
}
} // namespace

const RemoteTiming& RemoteTiming::current()
{
    return instance();
}

void RemoteTiming::set(const RemoteTiming& timing)
{
    instance() = timing;
}

void RemoteTiming::reset()
{
    instance() = RemoteTiming();
}

} // namespace core

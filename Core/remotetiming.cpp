#include "remotetiming.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <climits>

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

bool waitUntil(QEventLoop& loop, const QDeadlineTimer& deadline)
{
    // The timer only wakes the loop; the clock decides whether the time is up.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    const qint64 remaining = deadline.remainingTime();
    if (remaining >= 0)
        wake.start(int(qMin<qint64>(remaining, INT_MAX)));
    return loop.exec() >= 0;
}

} // namespace core

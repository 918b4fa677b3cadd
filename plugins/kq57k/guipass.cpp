#include "guipass.h"

#include "linktiming.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace moduleKQ_57K {

namespace {
// Standard primitives rather than Qt's: a thread checker sees their ordering, so the records
// handed to the pass and the results it leaves are seen as handed over.
struct Ticket
{
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool ran = false;
    bool finished = false;
    bool abandoned = false;
};

// Owned only by the queued call: it goes when the call has run or was dropped unrun.
struct Closer
{
    explicit Closer(std::shared_ptr<Ticket> t) : ticket(std::move(t)) {}
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    ~Closer()
    {
        std::lock_guard<std::mutex> lock(ticket->mutex);
        ticket->finished = true;
        ticket->done.notify_all();
    }

    std::shared_ptr<Ticket> ticket;
};
} // namespace

bool runPassInThreadOf(QObject* context, const std::function<void()>& pass)
{
    if (!context)
        return false;
    if (context->thread() == QThread::currentThread()) {
        pass();
        return true;
    }

    const auto ticket = std::make_shared<Ticket>();
    {
        // Everything written before this point is seen by the pass, which takes the lock first.
        std::lock_guard<std::mutex> lock(ticket->mutex);
    }
    auto closer = std::make_shared<Closer>(ticket);
    const bool posted = QMetaObject::invokeMethod(
        context,
        [ticket, closer, pass] {
            {
                std::lock_guard<std::mutex> lock(ticket->mutex);
                if (ticket->abandoned)
                    return;
                ticket->started = true;
            }
            pass();
            std::lock_guard<std::mutex> lock(ticket->mutex);
            ticket->ran = true;
        },
        Qt::QueuedConnection);
    closer.reset();
    if (!posted)
        return false;

    std::unique_lock<std::mutex> lock(ticket->mutex);
    while (!ticket->finished) {
        if (!ticket->started && QThread::currentThread()->isInterruptionRequested()) {
            ticket->abandoned = true;
            return false;
        }
        ticket->done.wait_for(lock, std::chrono::milliseconds(LinkTiming::current().passCheckMs));
    }
    return ticket->ran;
}

} // namespace moduleKQ_57K

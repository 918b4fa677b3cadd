#include "guipass.h"

#include "frameworktiming.h"

#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Framework {

namespace {
// Standard primitives rather than Qt's, so that a thread checker sees the hand-over: one lock
// orders everything the waiting thread wrote before the pass against the pass, and the pass's
// results against what the waiting thread reads after it. The queued call is posted under it
// and takes it before it touches anything of its own; recursive, since the copies the posting
// makes of the call are destroyed while the poster still holds it.
std::recursive_mutex& handOver()
{
    static std::recursive_mutex mutex;
    return mutex;
}

struct Ticket
{
    bool started = false;
    bool ran = false;
    bool finished = false;
    bool abandoned = false;
};
} // namespace

struct GuiPass::State
{
    std::condition_variable_any done;
    bool stop = false;
    int waiting = 0;
};

namespace {
// What the queued call carries. It closes its ticket when it has run, and when it goes unrun
// (its context was deleted, or the call was given up).
class Posted
{
public:
    Posted(std::shared_ptr<GuiPass::State> state, std::shared_ptr<Ticket> ticket, std::function<void()> pass)
        : state(std::move(state)), ticket(std::move(ticket)), pass(std::move(pass))
    {
    }
    Posted(Posted&&) = default;
    Posted(const Posted&) = delete;
    Posted& operator=(const Posted&) = delete;
    ~Posted()
    {
        std::lock_guard<std::recursive_mutex> lock(handOver());
        close();
    }

    void run()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(handOver());
            if (ticket->abandoned || state->stop)
                return;
            ticket->started = true;
        }
        pass();
        std::lock_guard<std::recursive_mutex> lock(handOver());
        ticket->ran = true;
        close();
    }

private:
    // Under handOver(). A moved-from copy has nothing to close.
    void close()
    {
        if (!ticket || ticket->finished)
            return;
        ticket->finished = true;
        state->done.notify_all();
    }

    std::shared_ptr<GuiPass::State> state;
    std::shared_ptr<Ticket> ticket;
    std::function<void()> pass;
};
} // namespace

GuiPass::GuiPass() : state(std::make_shared<State>()), context(new QObject), ownContext(context) {}

GuiPass::GuiPass(QObject* context) : state(std::make_shared<State>()), context(context) {}

GuiPass::~GuiPass()
{
    requestStop();
    if (!ownContext)
        return;
    // Deleting the context drops the calls still queued to it.
    if (ownContext->thread() == QThread::currentThread())
        delete ownContext;
    else
        ownContext->deleteLater();
}

bool GuiPass::run(const std::function<void()>& pass)
{
    if (!context)
        return false;
    if (context->thread() == QThread::currentThread()) {
        if (stopRequested())
            return false;
        pass();
        return true;
    }

    // Only these are used once the call is posted: the GuiPass may go while this thread waits.
    const std::shared_ptr<State> shared = state;
    const auto ticket = std::make_shared<Ticket>();
    std::unique_lock<std::recursive_mutex> lock(handOver());
    if (shared->stop)
        return false;
    const bool posted = QMetaObject::invokeMethod(
        context, [call = Posted(shared, ticket, pass)]() mutable { call.run(); }, Qt::QueuedConnection);
    if (!posted)
        return false;
    ++shared->waiting;
    while (!ticket->finished) {
        if (!ticket->started && (shared->stop || QThread::currentThread()->isInterruptionRequested())) {
            ticket->abandoned = true;
            break;
        }
        // requestStop() wakes this at once; an interruption request is only seen by looking.
        shared->done.wait_for(lock, std::chrono::milliseconds(FrameworkTiming::current().passCheckMs));
    }
    --shared->waiting;
    return ticket->ran;
}

void GuiPass::requestStop()
{
    std::lock_guard<std::recursive_mutex> lock(handOver());
    state->stop = true;
    state->done.notify_all();
}

bool GuiPass::stopRequested() const
{
    std::lock_guard<std::recursive_mutex> lock(handOver());
    return state->stop;
}

bool GuiPass::waiting() const
{
    std::lock_guard<std::recursive_mutex> lock(handOver());
    return state->waiting > 0;
}

} // namespace Framework

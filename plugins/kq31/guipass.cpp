/*
 * Passes a function from a worker to the thread that built the object and blocks the worker until
 * it has run or a stop is requested. run() queues a job under the shared mutex and posts
 * runPending(), which takes jobs in order and signals the condition variable after each. The stop
 * flag is never cleared, so a stopped object cannot be used again.
 */
#include "guipass.h"

#include <QThread>

namespace moduleKQ_31 {

GuiPass::GuiPass() : shared(std::make_shared<Shared>()), target(new GuiPassTarget(shared)) {}

GuiPass::~GuiPass()
{
    requestStop();
    // The owner is destroyed in the GUI thread once its worker has ended.
    if (target->thread() == QThread::currentThread())
        delete target;
    else
        target->deleteLater();
}

bool GuiPass::run(const std::function<void()>& fn)
{
    // Queuing here would deadlock: the waiting thread is the one whose event loop must run the
    // job.
    if (QThread::currentThread() == target->thread()) {
        if (stopRequested())
            return false;
        fn();
        return true;
    }

    auto job = std::make_shared<Job>();
    job->fn = fn;
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->stop)
        return false;
    shared->jobs.push_back(job);
    // Posted by name: the job itself crosses under the mutex, not through the event queue.
    QMetaObject::invokeMethod(target, "runPending", Qt::QueuedConnection);
    ++shared->waiting;
    // wait() releases the mutex, which lets runPending() take the job. The predicate is needed
    // because notify_all() also wakes this thread for other workers' jobs.
    shared->done.wait(lock, [&] { return job->finished || shared->stop; });
    --shared->waiting;
    return job->finished;
}

void GuiPassTarget::runPending()
{
    for (;;) {
        std::shared_ptr<GuiPass::Job> job;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stop) {
                shared->jobs.clear();
                return;
            }
            // One call drains the queue, so calls posted for later jobs may find it empty.
            if (shared->jobs.empty())
                return;
            job = shared->jobs.front();
            shared->jobs.pop_front();
        }
        // Runs with the mutex released, so fn can call stopRequested() without deadlocking.
        job->fn();
        std::lock_guard<std::mutex> lock(shared->mutex);
        job->finished = true;
        shared->done.notify_all();
    }
}

void GuiPass::requestStop()
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->stop = true;
    shared->done.notify_all();
}

bool GuiPass::stopRequested() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->stop;
}

bool GuiPass::waiting() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->waiting > 0;
}

} // namespace moduleKQ_31

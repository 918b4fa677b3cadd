#include "guipass.h"

#include <QThread>

namespace moduleKQ_31 {

GuiPass::GuiPass() : shared(std::make_shared<Shared>()), target(new QObject) {}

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
    if (QThread::currentThread() == target->thread()) {
        if (stopRequested())
            return false;
        fn();
        return true;
    }

    struct Call
    {
        bool finished = false;
    };
    auto call = std::make_shared<Call>();
    std::shared_ptr<Shared> state = shared;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (state->stop)
            return false;
    }
    QMetaObject::invokeMethod(
        target,
        [state, call, fn]() {
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                if (state->stop)
                    return;
            }
            fn();
            std::unique_lock<std::mutex> lock(state->mutex);
            call->finished = true;
            state->done.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(state->mutex);
    ++state->waiting;
    while (!call->finished && !state->stop)
        state->done.wait(lock);
    --state->waiting;
    return call->finished;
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

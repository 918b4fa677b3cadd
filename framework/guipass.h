#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace Framework {

// Hands work to the thread that owns the parameter items (the GUI thread) and lets a worker wait
// for it. Unlike a blocking queued call the wait can be given up, so a worker never holds up the
// GUI thread's teardown: a waiting thread stops waiting for a pass that has not started when
// requestStop() is called, when it is asked to stop itself (QThread::requestInterruption), or
// when the context goes away with the pass still queued. A pass given up never runs later; a
// pass that has started is always waited for, so the worker never runs alongside it.
class GuiPass
{
public:
    // Passes run in the constructing thread, in an object of the GuiPass's own.
    GuiPass();
    // Passes run in context's thread; one still queued when context goes never runs.
    explicit GuiPass(QObject* context);
    // Requests a stop: a thread still waiting gives up.
    ~GuiPass();
    GuiPass(const GuiPass&) = delete;
    GuiPass& operator=(const GuiPass&) = delete;

    // Runs pass in the context's thread and waits until it has run; in that thread itself it
    // runs at once. False when it did not run.
    bool run(const std::function<void()>& pass);
    // Thread-safe and final: ends every wait for a pass not yet started, and no pass starts
    // any more.
    void requestStop();
    bool stopRequested() const;
    // True while a thread waits for a pass.
    bool waiting() const;

    struct State;

private:
    std::shared_ptr<State> state;
    QObject* context;
    QObject* ownContext = nullptr;
};

} // namespace Framework

#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace moduleKQ_31 {

// Runs work in the thread that owns the items and lets another thread wait for it. Unlike a
// blocking queued call the wait can be abandoned: after a stop request every wait ends at
// once and every pass not yet run does nothing, so a worker never holds up the GUI thread's
// teardown.
class GuiPass
{
public:
    // Call in the thread whose event loop runs the passes (the GUI thread).
    GuiPass();
    ~GuiPass();
    GuiPass(const GuiPass&) = delete;
    GuiPass& operator=(const GuiPass&) = delete;

    // Runs fn in the GUI thread; from that thread it runs at once. False when it did not run.
    bool run(const std::function<void()>& fn);
    void requestStop();
    bool stopRequested() const;
    bool waiting() const;

    struct Job
    {
        std::function<void()> fn;
        bool finished = false;
    };
    struct Shared
    {
        mutable std::mutex mutex;
        std::condition_variable done;
        std::deque<std::shared_ptr<Job>> jobs;
        bool stop = false;
        int waiting = 0;
    };

private:
    std::shared_ptr<Shared> shared;
    QObject* target; // lives in the GUI thread
};

// The GUI-thread end of a GuiPass: runs the jobs handed to it.
class GuiPassTarget : public QObject
{
    Q_OBJECT
public:
    explicit GuiPassTarget(std::shared_ptr<GuiPass::Shared> shared) : shared(std::move(shared)) {}

public slots:
    void runPending();

private:
    std::shared_ptr<GuiPass::Shared> shared;
};

} // namespace moduleKQ_31

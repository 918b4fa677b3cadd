// The hand-over under the thread sanitizer: workers hand plain records to passes in this
// thread, which serves its events without pause, and give up passes while it serves them. A
// data race ends the run with an error. A plain program, not a QtTest suite: the test
// library's watchdog thread would report races of its own.
#include "frameworktiming.h"
#include "guipass.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using Framework::FrameworkTiming;
using Framework::GuiPass;

namespace {
int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

// Two workers, one through the link's own GuiPass and one through a GuiPass per pass on an
// object of this thread, as the two links use it. Nothing but the hand-over orders the
// workers' records against the items, which this thread reads between the passes.
void recordsCrossBothWays()
{
    const int passes = 300;
    GuiPass own;
    QObject context;
    std::vector<int> items(2 * 16, 0); // this thread's: only passes write them
    std::atomic<int> running{2};
    std::atomic<bool> done{false};
    std::atomic<bool> consistent{true};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back(QThread::create([&, w] {
            std::vector<int> record(16, 0);
            std::vector<int> readBack;
            for (int i = 1; i <= passes && consistent; ++i) {
                for (int& field : record)
                    field = i;
                const auto pass = [&] {
                    std::copy(record.begin(), record.end(), items.begin() + 16 * w);
                    readBack.assign(items.begin() + 16 * w, items.begin() + 16 * (w + 1));
                };
                const bool ran = w == 0 ? own.run(pass) : GuiPass(&context).run(pass);
                if (!ran || readBack != record)
                    consistent = false;
            }
            if (--running == 0)
                done = true;
        }));
        workers.back()->start();
    }
    // The end is announced through an atomic the sanitizer sees, not through QThread's own state.
    long sum = 0;
    while (!done) {
        QCoreApplication::processEvents();
        for (int item : items)
            sum += item;
    }
    for (auto& worker : workers)
        worker->wait();
    check(consistent, "every pass ran and handed its record over and back");
    check(items.front() == passes && items.back() == passes, "the last passes filled the items");
    check(sum > 0, "the items were read meanwhile");
}

enum class Trigger
{
    Stop,
    Interruption,
    ContextGone
};

// A worker is told to give up while this thread serves its passes, so that the pass is given
// up before it starts in some rounds and waited for in others. Either way the answer says
// whether the pass ran, the pass's writes are seen when it did, and a pass given up never runs.
void givingUpRacesTheServingThread(Trigger trigger)
{
    for (int round = 0; round < 150; ++round) {
        auto context = std::make_unique<QObject>();
        auto pass = trigger == Trigger::ContextGone ? std::make_unique<GuiPass>(context.get())
                                                    : std::make_unique<GuiPass>();
        GuiPass* used = pass.get();
        int record = -1;
        int item = -1;
        int readBack = -1;
        bool ran = false;
        std::atomic<bool> done{false};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            record = round;
            ran = used->run([&] { item = record; });
            if (ran)
                readBack = item;
            done = true;
        }));
        worker->start();
        // Posted, not yet served: the context is no longer needed by the worker.
        while (!pass->waiting())
            QThread::yieldCurrentThread();
        for (int served = 0; !done; ++served) {
            if (served == round % 3) {
                switch (trigger) {
                case Trigger::Stop:
                    pass->requestStop();
                    break;
                case Trigger::Interruption:
                    worker->requestInterruption();
                    break;
                case Trigger::ContextGone:
                    context.reset();
                    break;
                }
            }
            QCoreApplication::processEvents();
        }
        worker->wait();
        QCoreApplication::processEvents();
        check(ran == (item == round), "the answer says whether the pass ran");
        check(!ran || readBack == round, "a pass's writes are seen after it");
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FrameworkTiming timing;
    timing.passCheckMs = 1;
    FrameworkTiming::set(timing);
    const std::vector<std::function<void()>> scenarios = {
        recordsCrossBothWays,
        [] { givingUpRacesTheServingThread(Trigger::Stop); },
        [] { givingUpRacesTheServingThread(Trigger::Interruption); },
        [] { givingUpRacesTheServingThread(Trigger::ContextGone); },
    };
    int passed = 0;
    for (const auto& scenario : scenarios) {
        const int before = failures;
        scenario();
        if (failures == before)
            ++passed;
    }
    std::printf("%d passed, %d failed\n", passed, int(scenarios.size()) - passed);
    return failures == 0 ? 0 : 1;
}

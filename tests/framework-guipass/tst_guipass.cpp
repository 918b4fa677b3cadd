// The hand-over of item work to the GUI thread: a worker's pass runs in the owner's thread
// while the worker waits, and the wait can be given up without the owner's help.
#include "frameworktiming.h"
#include "guipass.h"
#include "testenvironment.h"
#include "watchdog.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using Framework::FrameworkTiming;
using Framework::GuiPass;

namespace {
// A pass check so long that a wait ending in time shows it was woken, not looked at.
const int NeverLooks = 600000;

void setPassCheck(int ms)
{
    FrameworkTiming timing;
    timing.passCheckMs = ms;
    FrameworkTiming::set(timing);
}

// Polls without serving this thread's events, which would run the pass.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// A worker thread that runs one job and keeps its answer.
class Worker
{
public:
    explicit Worker(std::function<bool()> job)
        : thread(QThread::create([this, job] { answer = job() ? 1 : 0; }))
    {
        thread->start();
    }
    ~Worker()
    {
        thread->requestInterruption();
        thread->wait();
    }

private:
    // A wait that nothing ends keeps the worker, and so this destructor, from returning after the
    // failed check: the run ends here instead of hanging.
    Watchdog watchdog{30};

public:
    std::unique_ptr<QThread> thread;
    std::atomic<int> answer{-1}; // none yet, false, true
};

enum class Form
{
    OwnContext,   // the GuiPass's own object, as a link keeps it for its life
    GivenContext, // an object of the caller's, here a parameter item's stand-in
};

enum class Trigger
{
    Stop,
    Interruption,
    ContextGone, // the GuiPass with its own object, or the given object
};
} // namespace

Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Trigger)

class TestGuiPass : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FrameworkTiming::reset(); }

    void runsInTheOwnersThreadWhileTheWorkerWaits_data();
    void runsInTheOwnersThreadWhileTheWorkerWaits();
    void runsAtOnceInTheOwnersThread();
    void givesUpAPassNotYetStarted_data();
    void givesUpAPassNotYetStarted();
    void stopIsFinal();
    void waitsForAPassThatHasStarted();
    void withoutContextNothingRuns();
};

void TestGuiPass::runsInTheOwnersThreadWhileTheWorkerWaits_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("own context") << Form::OwnContext;
    QTest::newRow("given context") << Form::GivenContext;
}

void TestGuiPass::runsInTheOwnersThreadWhileTheWorkerWaits()
{
    QFETCH(Form, form);
    setPassCheck(NeverLooks); // nothing to look for: the pass's end wakes the worker
    QObject context;
    GuiPass own;
    int record = 0;
    int item = 0;
    int readBack = 0;
    QThread* ranIn = nullptr;
    Worker worker([&] {
        record = 21;
        const auto pass = [&] {
            ranIn = QThread::currentThread();
            item = record * 2;
        };
        const bool ran = form == Form::OwnContext ? own.run(pass) : GuiPass(&context).run(pass);
        readBack = item;
        return ran;
    });
    QTRY_COMPARE(worker.answer.load(), 1);
    QCOMPARE(ranIn, QThread::currentThread());
    QCOMPARE(readBack, 42);
    QVERIFY(!own.waiting());
}

void TestGuiPass::runsAtOnceInTheOwnersThread()
{
    QObject context;
    GuiPass own;
    int runs = 0;
    QVERIFY(own.run([&] { ++runs; }));
    QVERIFY(GuiPass(&context).run([&] { ++runs; }));
    QCOMPARE(runs, 2); // no event served
}

void TestGuiPass::givesUpAPassNotYetStarted_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<Trigger>("trigger");
    QTest::newRow("own context, stop request") << Form::OwnContext << Trigger::Stop;
    QTest::newRow("own context, interruption") << Form::OwnContext << Trigger::Interruption;
    QTest::newRow("own context, the GuiPass goes") << Form::OwnContext << Trigger::ContextGone;
    QTest::newRow("given context, stop request") << Form::GivenContext << Trigger::Stop;
    QTest::newRow("given context, interruption") << Form::GivenContext << Trigger::Interruption;
    QTest::newRow("given context, the context goes") << Form::GivenContext << Trigger::ContextGone;
}

void TestGuiPass::givesUpAPassNotYetStarted()
{
    // This thread serves no events while it waits for the worker: unless the worker gives up,
    // the two wait for each other for ever.
    QFETCH(Form, form);
    QFETCH(Trigger, trigger);
    // Only an interruption request has to be looked for; the others wake the worker.
    setPassCheck(trigger == Trigger::Interruption ? 5 : NeverLooks);
    auto context = std::make_unique<QObject>();
    auto pass =
        form == Form::OwnContext ? std::make_unique<GuiPass>() : std::make_unique<GuiPass>(context.get());
    bool ran = false;
    GuiPass* used = pass.get();
    Worker worker([&] { return used->run([&] { ran = true; }); });
    QVERIFY(waitUntil([&] { return pass->waiting(); }));

    switch (trigger) {
    case Trigger::Stop:
        pass->requestStop();
        break;
    case Trigger::Interruption:
        worker.thread->requestInterruption();
        break;
    case Trigger::ContextGone:
        if (form == Form::OwnContext)
            pass.reset();
        else
            context.reset();
        break;
    }
    QVERIFY(worker.thread->wait(5000));
    QCOMPARE(worker.answer.load(), 0);
    if (pass)
        QVERIFY(!pass->waiting());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ran); // a pass given up never runs later
}

void TestGuiPass::stopIsFinal()
{
    setPassCheck(NeverLooks);
    GuiPass pass;
    pass.requestStop();
    QVERIFY(pass.stopRequested());
    int runs = 0;
    QVERIFY(!pass.run([&] { ++runs; }));
    Worker worker([&] { return pass.run([&] { ++runs; }); });
    QVERIFY(worker.thread->wait(5000));
    QCOMPARE(worker.answer.load(), 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(runs, 0);
}

void TestGuiPass::waitsForAPassThatHasStarted()
{
    // Released while its pass still ran, the worker would go on alongside it over the records
    // the pass hands over.
    setPassCheck(1);
    GuiPass pass;
    std::atomic<bool> passEnded{false};
    std::atomic<bool> endSeen{false};
    QThread* workerThread = nullptr;
    Worker worker([&] {
        const bool ran = pass.run([&] {
            pass.requestStop();
            workerThread->requestInterruption();
            QThread::msleep(50);
            passEnded = true;
        });
        endSeen = passEnded.load();
        return ran;
    });
    workerThread = worker.thread.get();
    QVERIFY(waitUntil([&] { return pass.waiting(); }));
    QTRY_COMPARE(worker.answer.load(), 1);
    QVERIFY(endSeen);
}

void TestGuiPass::withoutContextNothingRuns()
{
    bool ran = false;
    QVERIFY(!GuiPass(nullptr).run([&] { ran = true; }));
    QVERIFY(!ran);
}

MORVANE_TEST_GUILESS_MAIN(TestGuiPass)
#include "tst_guipass.moc"

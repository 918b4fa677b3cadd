#include "connectorfixture.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <atomic>
#include <functional>
#include <thread>

using namespace moduleKQ_31;
using kq31sim::SimBus;

// Run under the thread sanitizer: a data race between the worker and the GUI thread ends the run
// with an error. A plain program, not a QtTest suite: the test library's watchdog thread would
// report races of its own.
namespace {
int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}
} // namespace

class TestKq31Concurrency
{
    QTemporaryDir sandbox;
    std::shared_ptr<SimBus> bus;
    std::unique_ptr<LocalConnector> link;

    // What the GUI thread calls while the worker runs, one accessor at a time: a phase that takes
    // no lock of its own leaves nothing to order it against the worker's stores.
    QList<std::function<void()>> accessors()
    {
        return {
            [this] { check(link->config().phones.size() == KQ31_Config::UserCount, "a whole record"); },
            [this] { link->deviceTime(); },
            [this] { link->isPasswordRequiredToStart(); },
            [this] { link->checkPassword(QStringLiteral("1234")); },
            [this] { link->upperTemperatureLimit(); },
            [this] { link->lowerTemperatureLimit(); },
            [this] { link->setCounterResetRequest(true); },
        };
    }

public:
    void init()
    {
        registerLinkMetaTypes();
        LinkTiming::reset();
        bus = std::make_shared<SimBus>();
        bus->addUnit("FT01", "KQ31AB12345678");
        link = std::make_unique<LocalConnector>(bus, sandbox.path() + QStringLiteral("/link.log"));
        link->getSerialDevices();
    }

    void cleanup()
    {
        link.reset();
        bus.reset();
    }

    void pollWhileAccessorsRead()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> polls{0};
        std::thread worker([&] {
            while (!stop) {
                link->reloadConstantData();
                link->reloadStatus(true);
                ++polls;
            }
        });
        for (const std::function<void()>& accessor : accessors()) {
            const int from = polls;
            // Each phase overlaps a few of the worker's reads.
            for (int i = 0; i < 100000 && polls < from + 3; ++i)
                accessor();
        }
        stop = true;
        worker.join();
        check(polls > 0, "the worker polled while the GUI thread read");
        check(link->config().name == QStringLiteral("KQ31"), "the configuration was read");
    }

    // The fill pass runs in this thread while the worker waits, and the accessors go on meanwhile.
    void loadWhileAccessorsRead()
    {
        auto root = kq31test::buildTree();
        // The end is announced through an atomic the sanitizer sees, not through QThread's own state.
        std::atomic<bool> done{false};
        QThread* worker = QThread::create([&] {
            for (int i = 0; i < 5; ++i)
                link->load(root.get());
            link->disconnectDevice();
            done = true;
        });
        worker->start();
        const QList<std::function<void()>> calls = accessors();
        for (int i = 0; !done; ++i) {
            QCoreApplication::processEvents();
            calls.at(i % calls.size())();
        }
        worker->wait();
        delete worker;
        check(kq31test::find(root.get(), "settings/gbPasswords/lName/leName")->value().toString() ==
                  QStringLiteral("KQ31"),
              "the pages were filled");
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The link's diagnostics would only hide the sanitizer's report.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    TestKq31Concurrency test;
    int passed = 0;
    for (void (TestKq31Concurrency::*scenario)() :
         {&TestKq31Concurrency::pollWhileAccessorsRead, &TestKq31Concurrency::loadWhileAccessorsRead}) {
        const int before = failures;
        test.init();
        (test.*scenario)();
        test.cleanup();
        if (failures == before)
            ++passed;
    }
    std::printf("%d passed, %d failed\n", passed, 2 - passed);
    return failures == 0 ? 0 : 1;
}

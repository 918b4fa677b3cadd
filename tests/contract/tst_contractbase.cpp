/*
 * Checks the defaults and widget ownership of ModuleBase and the way ConnectorBase hands out
 * search results one call at a time. The fakes play a scripted search, and the tests compare what
 * findNextConnected() returns, how many searches ran and in which thread. The wait time is shared
 * through ContractTiming, and tests that change it do so before building a connector. A wait of
 * 60000 ms means that an event, not the timeout, must end the call; 20 ms lets the timeout itself
 * be tested.
 */
#include "contracttiming.h"
#include "fakeconnectors.h"
#include "modulebase.h"
#include "testenvironment.h"
#include "widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {
class FakeModule : public Module::ModuleBase
{
    Q_OBJECT
public:
    using ModuleBase::ModuleBase;
    // The bytes of the last call, which the tunnel row below compares.
    QByteArray talk;

    bool isRemoteCapable() override { return true; }
    QString deviceType() override { return "KQ-FAKE"; }
    void reserved() override {}
    void vorxTalkRecieved(const QByteArray& recieved) override { talk = recieved; }
};

// Turns a null result into text, so that QCOMPARE can check for it without reading through the
// pointer and prints both sides on failure.
QString serialOf(const DeviceInfo* d)
{
    return d ? d->serialNumber : QStringLiteral("null");
}
} // namespace

class TestContractBase : public QObject
{
    Q_OBJECT
private slots:
    // A signal queued between threads needs its argument types registered, as when DeviceInfo
    // comes from the worker in localConnectorInAnotherThread().
    void initTestCase() { registerContractMetaTypes(); }
    // Runs after every test, failed ones included, so a changed wait time does not reach the next
    // one.
    void cleanup() { Module::ContractTiming::reset(); }

    void moduleDefaults()
    {
        FakeConnector connector;
        // The end is announced inside searchDevices(), so a search here depends on no timer.
        connector.steps = {{-1, true, {}}};
        FakeModule module(&connector);
        module.info.serialNumber = "SN-7";
        // The address of the Device part may differ from that of the whole module, so the
        // qt_metacast rows compare with this pointer and not with &module.
        Module::Device* device = &module;

        QString oldOut = "old", newOut = "new";
        bool uploaded = false;
        struct Row
        {
            const char* what;
            // The lambdas capture by reference and run only in the loop below, in table order;
            // they see the objects as the earlier rows left them.
            std::function<bool()> holds;
        };
        const Row rows[] = {
            {"version is empty", [&] { return device->version().isEmpty(); }},
            {"deviceInfo is its own info", [&] { return device->deviceInfo() == &module.info; }},
            {"requiresPhoneNumber false", [&] { return !device->requiresPhoneNumber(); }},
            {"listFirst false", [&] { return !device->listFirst(); }},
            {"configurationState empty",
             [&] { return device->configurationState() == ConfigurationState(); }},
            {"importFilters empty", [&] { return device->importFilters().isEmpty(); }},
            {"exportFilters empty", [&] { return device->exportFilters().isEmpty(); }},
            {"languageBlacklist empty", [&] { return device->languageBlacklist().isEmpty(); }},
            {"checkFirmware up to date, texts untouched",
             [&] {
                 // The texts start with known words, so the row also fails if checkFirmware()
                 // writes to them while reporting no update.
                 return device->checkFirmware(oldOut, newOut, QString()) == FirmwareUpToDate &&
                        oldOut == "old" && newOut == "new";
             }},
            {"uploadFirmware(path) true", [&] { return device->uploadFirmware("/x.hex"); }},
            {"uploadFirmware() slot true",
             [&] {
                 // invokeMethod() only tells whether the slot was found and called; its answer
                 // arrives in uploaded, which starts as false so that a missing result cannot
                 // pass.
                 return QMetaObject::invokeMethod(&module, "uploadFirmware", Q_RETURN_ARG(bool, uploaded)) &&
                        uploaded;
             }},
            {"qt_metacast DEVICE",
             [&] { return module.qt_metacast("DEVICE") == static_cast<void*>(device); }},
            {"qt_metacast Device",
             [&] { return module.qt_metacast("Device") == static_cast<void*>(device); }},
            {"qt_metacast Module::Device",
             [&] { return module.qt_metacast("Module::Device") == static_cast<void*>(device); }},
            {"qt_metacast another name", [&] { return module.qt_metacast("Module::Other") == nullptr; }},
            {"qt_metacast null name", [&] { return module.qt_metacast(nullptr) == nullptr; }},
            {"tunnel slot reaches the override",
             [&] {
                 return QMetaObject::invokeMethod(&module, "vorxTalkRecieved",
                                                  Q_ARG(QByteArray, "\x01\x02")) &&
                        module.talk == "\x01\x02";
             }},
            {"connectDevice asks the connector with info's serial",
             [&] {
                 // The order counts: the serial is in the fake's list only after connectDevice()
                 // has run.
                 return device->connectDevice(SourceLocal) && connector.fake() &&
                        connector.fake()->connected == QStringList{"SN-7"};
             }},
        };
        // The first row that does not hold ends the test and is named by its text.
        for (const Row& row : rows)
            QVERIFY2(row.holds(), row.what);
    }

    void createWidgetKeepsOneWidget()
    {
        FakeConnector connector;
        FakeModule module(&connector);
        QWidget* first = module.createWidget();
        QVERIFY(qobject_cast<Framework::Widget*>(first));
        // No parent means that nobody has claimed the widget yet.
        QVERIFY(!first->parent());
        QCOMPARE(module.createWidget(), first);

        // The host's main window owns it and may delete it; a later call builds a new one.
        delete first;
        // Not compared with first: the new widget may get the address of the deleted one, so a
        // different pointer cannot be demanded.
        QWidget* second = module.createWidget();
        QVERIFY(second);
        QCOMPARE(module.createWidget(), second);
    }

    void unclaimedWidgetDiesWithModule()
    {
        FakeConnector connector;
        QPointer<QWidget> orphan;
        // Outlives both modules, so the widget given to it has an owner when they are destroyed.
        QWidget host;
        QPointer<QWidget> claimed;
        {
            FakeModule a(&connector);
            orphan = a.createWidget();
            FakeModule b(&connector);
            claimed = b.createWidget();
            claimed->setParent(&host);
        }
        // QPointer becomes null when its widget is deleted: the one without a parent went with its
        // module, the one with a parent stayed.
        QVERIFY(!orphan);
        QVERIFY(claimed);
    }

    void findConnectedCopiesTunnelOptions()
    {
        FakeConnector connector;
        connector.steps = {{-1, false, "A"}, {-1, true, {}}};
        FakeModule module(&connector);
        // These three options must show up in the found device. rk is set to "OWN" to prove the
        // opposite, that the module's value does not replace the connector's "RK-A".
        module.info.vorx.enc = 7;
        module.info.vorx.ms = true;
        module.info.vorx.sessionHack = true;
        module.info.vorx.rk = "OWN";

        const DeviceInfo* found = module.findConnected();
        QVERIFY(found);
        QCOMPARE(found->serialNumber, QString("A"));
        QCOMPARE(found->vorx.enc, 7);
        QVERIFY(found->vorx.ms);
        QVERIFY(found->vorx.sessionHack);
        QCOMPARE(found->vorx.rk, QString("RK-A")); // the rest stays as the connector reported it
        QCOMPARE(found->vorx.address, QString("relay.example"));
        // The single device has been handed out and the search has ended, so the next call gives
        // null.
        QVERIFY(!module.findConnected());
    }

    void nothingFoundEndsOnAllDevicesFound()
    {
        Module::ContractTiming::set({60000});
        FakeConnector connector;
        connector.steps = {{0, true, {}}};
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!connector.findNextConnected());
        // The end comes from a 0 ms timer while the wait is 60 s; finishing in under 30 s shows
        // that the event ended the call, with ample room for a slow machine.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(connector.fake()->searches, 1);
    }

    void nothingFoundEndsOnTheWait()
    {
        Module::ContractTiming::set({20});
        FakeConnector connector; // never announces the end
        QCOMPARE(connector.currentWaitTime(), 20);
        QVERIFY(!connector.findNextConnected());
        QVERIFY(!connector.findNextConnected()); // a new search that waits again
        // Each call that timed out led to a search of its own, yet both used the one local
        // connector that was created.
        QCOMPARE(connector.fake()->searches, 2);
        QCOMPARE(connector.created, 1);
    }

    void endOfSearchRestoresTheWait()
    {
        Module::ContractTiming::set({20});
        FakeConnector connector;
        // Differs from the configured 20, so the comparison below shows that the finished search
        // put the value back.
        connector.setWaitTime(1);
        QVERIFY(!connector.findNextConnected());
        QCOMPARE(connector.currentWaitTime(), 20);
    }

    void twoDevicesInOrderThenNewSearch()
    {
        Module::ContractTiming::set({60000});
        FakeConnector connector;
        connector.steps = {{0, false, "A"}, {5, false, "B"}, {10, true, {}}};
        QCOMPARE(serialOf(connector.findNextConnected()), QString("A"));
        QCOMPARE(serialOf(connector.findNextConnected()), QString("B"));
        QCOMPARE(serialOf(connector.findNextConnected()), QString("null"));
        // The null result still belongs to the first search. Only the call after it starts a
        // second one, which plays the script again and so returns A.
        QCOMPARE(connector.fake()->searches, 1);
        QCOMPARE(serialOf(connector.findNextConnected()), QString("A"));
        QCOMPARE(connector.fake()->searches, 2);
    }

    void earlierDevicesStillWaitForTheNextEvent()
    {
        Module::ContractTiming::set({60000});
        FakeConnector connector;
        // A and B arrive inside searchDevices(); the end comes later, while the second call waits.
        connector.steps = {{-1, false, "A"}, {-1, false, "B"}, {10, true, {}}};
        // B has already been reported when this returns, but the end is still 10 ms away.
        QCOMPARE(serialOf(connector.findNextConnected()), QString("A"));
        QVERIFY(!connector.searchEnded());
        QCOMPARE(serialOf(connector.findNextConnected()), QString("B"));
        QVERIFY(connector.searchEnded()); // B was returned only after the wait saw the end
        QVERIFY(!connector.findNextConnected());
    }

    void deviceArrivingWhileNobodyWaits()
    {
        Module::ContractTiming::set({60000});
        FakeConnector connector;
        connector.steps = {{-1, false, "A"}, {0, false, "B"}, {200, true, {}}};
        QCOMPARE(serialOf(connector.findNextConnected()), QString("A"));
        // qWait() runs the event loop, so the 0 ms step fires while no call is waiting; B must be
        // kept for the next call. The end at 200 ms leaves room for that call to come first.
        QTest::qWait(20); // B arrives now, between two calls
        QCOMPARE(serialOf(connector.findNextConnected()), QString("B"));
        QVERIFY(!connector.findNextConnected());
    }

    void localConnectorInAnotherThread()
    {
        Module::ContractTiming::set({60000});
        QThread worker;
        worker.start();
        {
            FakeConnector connector;
            // Set before the first search, because createLocalConnector() reads it when it moves
            // the new object.
            connector.thread = &worker;
            connector.steps = {{0, false, "A"}, {5, false, "B"}, {10, true, {}}};
            QCOMPARE(serialOf(connector.findNextConnected()), QString("A"));
            QCOMPARE(serialOf(connector.findNextConnected()), QString("B"));
            QVERIFY(!connector.findNextConnected());
            // The search was asked for from the test's thread but has to run in the thread the
            // local connector lives in; the same is checked for connecting below.
            QCOMPARE(connector.fake()->searchThread, &worker);

            QVERIFY(connector.connectDevice(SourceLocal, "A"));
            QCOMPARE(connector.fake()->connectThread, &worker);
            QCOMPARE(connector.fake()->connected, QStringList{"A"});
        }
        // The connector is gone by now, while the worker's event loop was still running to handle
        // anything posted to it. A QThread must have finished before it is destroyed, hence the
        // wait.
        worker.quit();
        QVERIFY(worker.wait(10000));
    }

    // Only the local source connects. Remote and offline fail and also drop the local connector;
    // none fails but leaves it in place.
    void connectDeviceBySource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("keepsLocalConnector");
        QTest::newRow("local") << int(SourceLocal) << true << true;
        QTest::newRow("remote") << int(SourceRemote) << false << false;
        QTest::newRow("offline") << int(SourceOffline) << false << false;
        QTest::newRow("none") << int(SourceNone) << false << true;
    }

    void connectDeviceBySource()
    {
        QFETCH(int, source);
        QFETCH(bool, result);
        QFETCH(bool, keepsLocalConnector);
        FakeConnector connector;
        // Makes sure a local connector exists first, so that its absence later means it was
        // dropped and not that it was never made.
        QVERIFY(connector.localConnector());
        QCOMPARE(connector.connectDevice(ConfigurationSource(source), "SN"), result);
        // An object released with deleteLater() goes only when its event is delivered. The test
        // runs no event loop here, so it delivers those events itself before looking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(connector.hasLocalConnector(), keepsLocalConnector);
        // In the rows that drop the local connector, fake() would be null, so the recorded serial
        // is read only for the local source.
        if (source == SourceLocal)
            QCOMPARE(connector.fake()->connected, QStringList{"SN"});
    }
};

MORVANE_TEST_MAIN(TestContractBase)
#include "tst_contractbase.moc"

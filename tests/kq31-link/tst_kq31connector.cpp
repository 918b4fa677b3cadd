/*
 * Drives a LocalConnector through whole sessions against simulated units: searching, selecting,
 * connecting, polling, losing a unit, connecting again and loading the pages. Each test gets a new
 * bus with one unit, a new link and a new item tree from init(). Most tests call the link directly
 * in the test's thread, so its signals have arrived in the spies when a call returns. The last two
 * move the link into a worker thread, where a load has to wait for a fill pass run by the GUI
 * thread's event loop. The helpers at the top write a known unit memory, edit the pages and
 * collect log lines and progress values.
 */
#include "tst_kq31connector.h"

#include "kq31command.h"
#include "linktiming.h"
#include "testenvironment.h"

#include <QTest>
#include <QThread>
#include <QTimer>

using namespace moduleKQ_31;
using Framework::Item;
using kq31sim::Fault;
using kq31sim::SimBus;
using kq31sim::SimUnit;
using kq31test::cell;
using kq31test::find;
using namespace kq31connectortest;

namespace kq31connectortest {
QString logPath()
{
    return testsupport::sandboxPath() + QStringLiteral("/link.log");
}

// A unit memory written by hand: one field of each kind the pages show.
void writeKnownConfig(SimUnit& unit)
{
    // The text is padded with zeros to the full 20 bytes, so nothing of the name the simulated
    // unit had before remains behind it.
    unit.setConfigBytes(0x000, QByteArray("CHATA").leftJustified(20, '\0'));
    unit.setConfigBytes(0x014, "AbCd");
    // Flags of this kind are stored as the character '1', not as the number 1.
    unit.setConfigBytes(0x019, "1");
    unit.setConfigBytes(0x01A, QByteArray::fromHex("B420123FFFFFFFFF")); // +420123
    // The first user's rights, one 16-bit word with the high byte first. Bits 0 to 6 carry no
    // right, so they are left at zero.
    unit.setConfigBytes(0x06A, QByteArray::fromHex("2080"));
    unit.setConfigBytes(0x0A7, QByteArray("HORKO").leftJustified(20, '\0'));
    // Three bytes hold seconds since midnight, so this is 00:00:05.
    unit.setConfigBytes(0x10C, QByteArray::fromHex("000005"));
    unit.setConfigBytes(0x150, QByteArray::fromHex("1E85")); // ATH 30, ATL -5
    unit.setConfigBytes(0x152, "1");
    unit.setConfigBytes(0x15E, "m3");
    unit.setConfigBytes(0x161, QByteArray::fromHex("03E8"));
    // Hour and minute take one byte each: 08 1E is 8:30, and 0C 00 further down is 12:00.
    unit.setConfigBytes(0x173, QByteArray::fromHex("081E"));
    unit.setConfigBytes(0x17A, "1");
    unit.setConfigBytes(0x181, QByteArray::fromHex("0C00"));
    // An odd number of digits: 777 takes three nibbles, and the F nibbles after it mark the end.
    unit.setConfigBytes(0x191, QByteArray::fromHex("777FFFFFFFFFFFFF"));
}

// The pages' edit of the fault table's save.
void editForSave(Item* root)
{
    // setCurrentValue stands for an edit made by the user, one in a plain field and one in a table
    // cell, so a save has both kinds to collect.
    find(root, "settings/gbPasswords/lName/leName")->setCurrentValue(QStringLiteral("NOVA CHATA"));
    cell(find(root, "users/usersTable"), 1, 2)->setCurrentValue(QStringLiteral("+420999"));
}

// Shared by all tests of the program that install capture(), so a test has to clear it before it
// starts to record.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}

QList<int> progressValues(const QSignalSpy& spy)
{
    // Takes the first argument of every recorded signal, in the order of emission, so a test can
    // compare the whole progress sequence at once.
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}
} // namespace kq31connectortest

// Search, select and connect the first unit.
void TestKq31Connector::connectFirst()
{
    // The spy must exist before the search, since deviceFound is emitted while getSerialDevices()
    // runs and would otherwise be missed.
    QSignalSpy found(link.get(), &LocalConnector::deviceFound);
    link->getSerialDevices();
    // A failing QVERIFY returns from this helper only; the calling test goes on and fails at its
    // own checks.
    QVERIFY(!found.isEmpty());
    // The device is kept as a dynamic property of the link, so a test can select the same unit
    // again later without another search.
    link->setProperty("chosen", found.first().at(0));
    link->deviceSelected(found.first().at(0).value<DeviceInfo>());
    link->connectDevice();
}

void TestKq31Connector::loadTree()
{
    // Works only while the link lives in the test's thread, because the signal is checked right
    // after load() returns. The worker tests wait for it instead.
    QSignalSpy loaded(link.get(), &Connector::loadedSignal);
    link->load(root.get());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), true);
}

void TestKq31Connector::initTestCase()
{
    // Signal arguments travel through QVariant in the spies and through queued calls by type name,
    // as DeviceInfo does in loadFromWorkerThread. Both need the types to be known to the
    // meta-object system before the first test.
    registerLinkMetaTypes();
    registerContractMetaTypes();
}

void TestKq31Connector::init()
{
    // A test may shorten the timing, as pollAndItsFailure does, and a failed check would skip any
    // restoring at its end. Resetting here keeps the tests independent.
    LinkTiming::reset();
    bus = std::make_shared<SimBus>();
    // The bus owns the unit and this is a plain pointer into it. Several tests add a second unit
    // and go on using the pointer, so they rely on addUnit() not moving the units already there.
    unit = &bus->addUnit("FT01", "KQ31AB12345678");
    link = std::make_unique<LocalConnector>(bus, logPath());
    root = kq31test::buildTree();
}

void TestKq31Connector::cleanup()
{
    // The link shares ownership of the bus and goes before the fixture's own reference, so the
    // simulated units outlive the link's last access to them.
    root.reset();
    link.reset();
    bus.reset();
}

void TestKq31Connector::search_data()
{
    QTest::addColumn<QString>("bench");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QString("none") << QStringList();
    QTest::newRow("two") << QString("two") << QStringList{"KQ31-AB-1234-5678", "KQ31-CD-0000-0002"};
    // The first unit stays on the bus but does not answer, so just the second one may be reported.
    // The search has to go on after the failure.
    QTest::newRow("silent first") << QString("silentFirst") << QStringList{"KQ31-CD-0000-0002"};
    QTest::newRow("foreign devices") << QString("foreign") << QStringList{"KQ31-AB-1234-5678"};
}

// A silent unit is passed over; devices with another description, or the unit's description
// in another letter case, are never opened.
void TestKq31Connector::search()
{
    QFETCH(QString, bench);
    QFETCH(QStringList, expected);
    // The bus from init() is replaced, so the fixture's unit pointer belongs to the old one and is
    // not used in this test.
    bus = std::make_shared<SimBus>();
    if (bench != QLatin1String("none")) {
        SimUnit& first = bus->addUnit("FT01", "KQ31AB12345678");
        if (bench == QLatin1String("foreign")) {
            bus->addForeignDevice("FT07", "USB Serial Converter");
            bus->addForeignDevice("FT08", "quorvalen kq-31-din");
        } else {
            bus->addUnit("FT02", "KQ31CD00000002");
        }
        if (bench == QLatin1String("silentFirst"))
            first.setFault(kq31sim::Command::SysInfo, Fault::Silence);
    }
    // The link is bound to its bus when it is created, so the new bench needs a new link.
    link = std::make_unique<LocalConnector>(bus, logPath());
    QSignalSpy found(link.get(), &LocalConnector::deviceFound);
    QSignalSpy finished(link.get(), &LocalConnector::allDevicesFound);
    link->getSerialDevices();
    // The end of the search is announced exactly once, even when no device is on the bus.
    QCOMPARE(finished.size(), 1);
    QStringList serials;
    for (const QList<QVariant>& args : found) {
        const DeviceInfo device = args.at(0).value<DeviceInfo>();
        QCOMPARE(device.type, QStringLiteral("KQ-31"));
        QCOMPARE(device.inputs.keys(), (QStringList{"IN1", "IN2"}));
        QCOMPARE(device.inputs.value("IN1"), IoStateUnknown);
        QCOMPARE(device.outputs.keys(), (QStringList{"REL1", "REL2"}));
        QCOMPARE(device.firmwareVersion, QStringLiteral("KQ31V12"));
        QCOMPARE(device.vorx.rk, QStringLiteral("ABCDE-1234-FGHIJ"));
        serials << device.serialNumber;
    }
    QCOMPARE(serials, expected);
}

void TestKq31Connector::selectionAndConnection()
{
    bus->addUnit("FT02", "KQ31CD00000002");
    link->getSerialDevices();
    QSignalSpy selected(link.get(), &LocalConnector::deviceSelectionResult);
    QSignalSpy result(link.get(), &Connector::connectionResult);
    // Only the serial number is set in these records, so the selection must find a unit by that
    // field alone.
    DeviceInfo unknown;
    unknown.serialNumber = QStringLiteral("KQ31-XX-0000-0000");
    link->deviceSelected(unknown);
    DeviceInfo second;
    second.serialNumber = QStringLiteral("KQ31-CD-0000-0002");
    link->deviceSelected(second);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(0).at(0).toBool(), false);
    QCOMPARE(selected.at(1).at(0).toBool(), true);

    link->connectDevice();
    // takeFirst() empties the spy, so the result of the second attempt below is again at index 0.
    QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionConnected);
    // Commands now reach the selected unit.
    QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
    link->startPingTimer(true);
    QCOMPARE(status.size(), 1);
    // The status came from the selected second unit; the first one was not asked.
    QCOMPARE(unit->received.count("$RD_STATUS$"), 0);

    // A unit gone for good: its handle cannot be re-acquired.
    DeviceInfo first;
    first.serialNumber = QStringLiteral("KQ31-AB-1234-5678");
    link->deviceSelected(first);
    // The unit disappears between selection and connection. The selection is made from the devices
    // already found, so the loss shows up in connectDevice() as ConnectionNoAnswer.
    bus->unplug(*unit);
    link->connectDevice();
    QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionNoAnswer);
}

void TestKq31Connector::pollAndItsFailure()
{
    LinkTiming timing;
    // With a period of 5 ms, the wait of 100 ms at the end covers twenty polls, so a timer that
    // still runs would be noticed.
    timing.statusPollMs = 5;
    LinkTiming::set(timing);
    QSignalSpy lost(link.get(), &Connector::communicationError);
    // Before a connection there is no poll timer: a failure is dropped.
    unit->setFault(kq31sim::Command::Status, Fault::Silence);
    link->getSerialDevices();
    // This call needs a status from the silent unit, but without a connection its failure must not
    // be reported as a lost communication.
    link->resetCounters();
    QCOMPARE(lost.size(), 0);

    unit->clearFaults();
    connectFirst();
    QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
    // The first status is read at once and not after the first period, so the signal is already
    // there when the call returns.
    link->startPingTimer(true);
    QCOMPARE(status.size(), 1);
    const KQ31Status first = status.first().at(0).value<KQ31Status>();
    QCOMPARE(first.temperature, quint16(0x1505));
    QCOMPARE(first.serialNumber, QString()); // no system information read yet

    unit->setFault(kq31sim::Command::Status, Fault::Silence);
    link->ping();
    QCOMPARE(lost.size(), 1);
    QCOMPARE(status.size(), 1);
    // The poll stopped: a write, which restarts it only when it ran, leaves it stopped.
    unit->clearFaults();
    link->save(root.get());
    // Counted after the save, since the save itself may talk to the unit. From here on no further
    // status request may appear.
    const int requests = unit->received.count("$RD_STATUS$");
    QTest::qWait(20 * timing.statusPollMs);
    QCOMPARE(unit->received.count("$RD_STATUS$"), requests);
    QCOMPARE(status.size(), 1);
}

void TestKq31Connector::reconnectWithoutSearch_data()
{
    // The text picks the way the first session ends. The last three rows each lead to a
    // communication error, while the plain disconnect must stay silent.
    QTest::addColumn<QString>("ending");
    QTest::newRow("disconnected") << QString("disconnect");
    QTest::newRow("communication error") << QString("statusFails");
    QTest::newRow("unit unplugged and back") << QString("unplugged");
    QTest::newRow("handle gone bad") << QString("invalidHandle");
}

// The same unit connects again, as the host's "Online" does it, without a new search; the
// other unit found by the search stays out of it.
void TestKq31Connector::reconnectWithoutSearch()
{
    QFETCH(QString, ending);
    SimUnit& other = bus->addUnit("FT02", "KQ31CD00000002");
    QSignalSpy found(link.get(), &LocalConnector::deviceFound);
    link->getSerialDevices();
    QCOMPARE(found.size(), 2);
    // Units are reported in the order they were added, so index 1 is the second unit. Choosing it
    // shows that reconnecting does not simply fall back to the first one.
    const DeviceInfo chosen = found.at(1).at(0).value<DeviceInfo>();
    link->deviceSelected(chosen);
    link->connectDevice();
    QSignalSpy result(link.get(), &Connector::connectionResult);
    QSignalSpy lost(link.get(), &Connector::communicationError);
    QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);

    if (ending == QLatin1String("statusFails")) {
        bus->setStatusFails(other, true);
        link->ping();
        bus->setStatusFails(other, false);
    } else if (ending == QLatin1String("unplugged")) {
        bus->unplug(other);
        // The link notices the loss at its next request, so the ping is made while the unit is
        // away and before it returns.
        link->ping();
        bus->replug(other);
    } else if (ending == QLatin1String("invalidHandle")) {
        bus->invalidateHandles(other);
        link->ping();
    }
    QCOMPARE(lost.size(), ending == QLatin1String("disconnect") ? 0 : 1);
    // The plug-in ends the session, the user goes online again.
    link->disconnectDevice();
    // Disconnecting must close the handle even after an error. A handle left open would show up
    // here and in the counts further down.
    QCOMPARE(bus->openHandleCount(), 0);
    QSignalSpy selected(link.get(), &LocalConnector::deviceSelectionResult);
    link->deviceSelected(chosen);
    QCOMPARE(selected.takeFirst().at(0).toBool(), true);
    link->connectDevice();
    QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionConnected);
    // Requests of the first session are dropped, so the comparison below sees exactly what the
    // second session sends.
    unit->received.clear();
    other.received.clear();
    link->startPingTimer(true);
    QCOMPARE(status.size(), 1);
    QCOMPARE(other.received, QList<QByteArray>{"$RD_STATUS$"});
    QVERIFY(unit->received.isEmpty());
    QCOMPARE(bus->openHandleCount(), 1);
    loadTree();
    QCOMPARE(link->config().name, QStringLiteral("KQ31"));

    // Twice more, the same way.
    for (int i = 0; i < 2; ++i) {
        link->disconnectDevice();
        link->deviceSelected(chosen);
        link->connectDevice();
        QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionConnected);
    }
    QCOMPARE(bus->openHandleCount(), 1);
    // A unit gone for good does not connect.
    link->disconnectDevice();
    bus->unplug(other);
    link->deviceSelected(chosen);
    link->connectDevice();
    QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionNoAnswer);
}

// The worker fills the pages through the GUI thread's event loop.
void TestKq31Connector::loadFromWorkerThread()
{
    writeKnownConfig(*unit);
    QThread worker;
    // From here on the link's slots run in the worker, so they are called through invokeMethod. A
    // direct call would run them in the test's thread.
    link->moveToThread(&worker);
    worker.start();
    QSignalSpy found(link.get(), &LocalConnector::deviceFound);
    QSignalSpy loaded(link.get(), &Connector::loadedSignal);
    QMetaObject::invokeMethod(link.get(), "getSerialDevices", Qt::QueuedConnection);
    // wait() runs this thread's event loop. For the load below that is essential, because the fill
    // pass is carried out here while the worker waits for it.
    QVERIFY(found.wait());
    QMetaObject::invokeMethod(link.get(), "deviceSelected", Qt::QueuedConnection,
                              Q_ARG(DeviceInfo, found.first().at(0).value<DeviceInfo>()));
    QMetaObject::invokeMethod(link.get(), "connectDevice", Qt::QueuedConnection);
    QMetaObject::invokeMethod(link.get(), "load", Qt::QueuedConnection, Q_ARG(Framework::Item*, root.get()));
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.first().at(0).toBool(), true);
    QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
             QStringLiteral("CHATA"));
    // The blocking call makes sure the device is closed before the worker's event loop ends. It
    // must come from another thread than the link's, or it would wait for itself.
    QMetaObject::invokeMethod(link.get(), "disconnectDevice", Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

// A stop request while the worker waits for its fill pass ends the load; no item is touched,
// and the GUI thread can join the worker without processing the pass.
void TestKq31Connector::stopWhileWaitingForFill()
{
    writeKnownConfig(*unit);
    // Search and connection are done before the link changes threads, so they can still be called
    // directly.
    link->getSerialDevices();
    link->connectDevice();
    QThread worker;
    link->moveToThread(&worker);
    worker.start();
    QSignalSpy loaded(link.get(), &Connector::loadedSignal);
    // Taken before the load is queued, so the comparison at the end shows any item the abandoned
    // pass might touch.
    const QString pagesBefore = root->toJsonString();
    QMetaObject::invokeMethod(link.get(), "load", Qt::QueuedConnection, Q_ARG(Framework::Item*, root.get()));
    // Wait without running the event loop, which would run the pass.
    for (int i = 0; i < 2000 && !link->waitsForPass(); ++i)
        QThread::msleep(5);
    QVERIFY(link->waitsForPass());
    // Called directly and not queued: the worker is blocked in load(), so its event loop could not
    // deliver a queued call.
    link->requestStop();
    worker.quit();
    // The limit of ten seconds turns a worker that ignores the stop request into a failed check
    // instead of a test that never ends.
    QVERIFY(worker.wait(10000));
    QCoreApplication::processEvents(); // the abandoned pass, if delivered now, does nothing
    QCOMPARE(root->toJsonString(), pagesBefore);
    QVERIFY(!root->flags().testFlag(Item::Changed));
    // A stopped load still reports its end, once and with false, so a caller waiting for
    // loadedSignal is not left without an answer.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toBool(), false);
}

MORVANE_TEST_GUILESS_MAIN(TestKq31Connector)

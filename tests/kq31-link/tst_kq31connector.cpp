#include "connectorfixture.h"
#include "kq31command.h"
#include "kqconfigimportparser.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

using namespace moduleKQ_31;
using Framework::Item;
using kq31sim::Fault;
using kq31sim::SimBus;
using kq31sim::SimUnit;
using kq31test::cell;
using kq31test::find;

Q_DECLARE_METATYPE(QList<QByteArray>)

// What the link is doing when the unit misbehaves.
enum class Operation
{
    Poll,
    Load,
    Save,
    SetTime,
    SendPassword,
    SetLanguage
};
Q_DECLARE_METATYPE(Operation)

namespace {
QString logPath()
{
    return testsupport::sandboxPath() + QStringLiteral("/link.log");
}

// A unit memory written by hand: one field of each kind the pages show.
void writeKnownConfig(SimUnit& unit)
{
    unit.setConfigBytes(0x000, QByteArray("CHATA").leftJustified(20, '\0'));
    unit.setConfigBytes(0x014, "AbCd");
    unit.setConfigBytes(0x019, "1");
    unit.setConfigBytes(0x01A, QByteArray::fromHex("B420123FFFFFFFFF")); // +420123
    unit.setConfigBytes(0x06A, QByteArray::fromHex("2080"));
    unit.setConfigBytes(0x0A7, QByteArray("HORKO").leftJustified(20, '\0'));
    unit.setConfigBytes(0x10C, QByteArray::fromHex("000005"));
    unit.setConfigBytes(0x150, QByteArray::fromHex("1E85")); // ATH 30, ATL -5
    unit.setConfigBytes(0x152, "1");
    unit.setConfigBytes(0x15E, "m3");
    unit.setConfigBytes(0x161, QByteArray::fromHex("03E8"));
    unit.setConfigBytes(0x173, QByteArray::fromHex("081E"));
    unit.setConfigBytes(0x17A, "1");
    unit.setConfigBytes(0x181, QByteArray::fromHex("0C00"));
    unit.setConfigBytes(0x191, QByteArray::fromHex("777FFFFFFFFFFFFF"));
}

// The pages' edit of the fault table's save.
void editForSave(Item* root)
{
    find(root, "settings/gbPasswords/lName/leName")->setCurrentValue(QStringLiteral("NOVA CHATA"));
    cell(find(root, "users/usersTable"), 1, 2)->setCurrentValue(QStringLiteral("+420999"));
}

QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}

QList<int> progressValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}
} // namespace

class TestKq31Connector : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimBus> bus;
    SimUnit* unit = nullptr;
    std::unique_ptr<LocalConnector> link;
    std::unique_ptr<Item> root;

    // Search, select and connect the first unit.
    void connectFirst()
    {
        QSignalSpy found(link.get(), &LocalConnector::deviceFound);
        link->getSerialDevices();
        QVERIFY(!found.isEmpty());
        link->setProperty("chosen", found.first().at(0));
        link->deviceSelected(found.first().at(0).value<DeviceInfo>());
        link->connectDevice();
    }

    void loadTree()
    {
        QSignalSpy loaded(link.get(), &Connector::loadedSignal);
        link->load(root.get());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().at(0).toBool(), true);
    }

private slots:
    void initTestCase()
    {
        registerLinkMetaTypes();
        registerContractMetaTypes();
    }

    void init()
    {
        LinkTiming::reset();
        bus = std::make_shared<SimBus>();
        unit = &bus->addUnit("FT01", "KQ31AB12345678");
        link = std::make_unique<LocalConnector>(bus, logPath());
        root = kq31test::buildTree();
    }

    void cleanup()
    {
        root.reset();
        link.reset();
        bus.reset();
    }

    void search_data()
    {
        QTest::addColumn<QString>("bench");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QString("none") << QStringList();
        QTest::newRow("two") << QString("two") << QStringList{"KQ31-AB-1234-5678", "KQ31-CD-0000-0002"};
        QTest::newRow("silent first") << QString("silentFirst") << QStringList{"KQ31-CD-0000-0002"};
        QTest::newRow("foreign devices") << QString("foreign") << QStringList{"KQ31-AB-1234-5678"};
    }

    // A silent unit is passed over; devices with another description, or the unit's description
    // in another letter case, are never opened.
    void search()
    {
        QFETCH(QString, bench);
        QFETCH(QStringList, expected);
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
        link = std::make_unique<LocalConnector>(bus, logPath());
        QSignalSpy found(link.get(), &LocalConnector::deviceFound);
        QSignalSpy finished(link.get(), &LocalConnector::allDevicesFound);
        link->getSerialDevices();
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

    void selectionAndConnection()
    {
        bus->addUnit("FT02", "KQ31CD00000002");
        link->getSerialDevices();
        QSignalSpy selected(link.get(), &LocalConnector::deviceSelectionResult);
        QSignalSpy result(link.get(), &Connector::connectionResult);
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
        QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionConnected);
        // Commands now reach the selected unit.
        QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
        link->startPingTimer(true);
        QCOMPARE(status.size(), 1);
        QCOMPARE(unit->received.count("$RD_STATUS$"), 0);

        // A unit gone for good: its handle cannot be re-acquired.
        DeviceInfo first;
        first.serialNumber = QStringLiteral("KQ31-AB-1234-5678");
        link->deviceSelected(first);
        bus->unplug(*unit);
        link->connectDevice();
        QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionNoAnswer);
    }

    void pollAndItsFailure()
    {
        LinkTiming timing;
        timing.statusPollMs = 5;
        LinkTiming::set(timing);
        QSignalSpy lost(link.get(), &Connector::communicationError);
        // Before a connection there is no poll timer: a failure is dropped.
        unit->setFault(kq31sim::Command::Status, Fault::Silence);
        link->getSerialDevices();
        link->resetCounters();
        QCOMPARE(lost.size(), 0);

        unit->clearFaults();
        connectFirst();
        QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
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
        const int requests = unit->received.count("$RD_STATUS$");
        QTest::qWait(20 * timing.statusPollMs);
        QCOMPARE(unit->received.count("$RD_STATUS$"), requests);
        QCOMPARE(status.size(), 1);
    }

    void reconnectWithoutSearch_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("disconnected") << QString("disconnect");
        QTest::newRow("communication error") << QString("statusFails");
        QTest::newRow("unit unplugged and back") << QString("unplugged");
        QTest::newRow("handle gone bad") << QString("invalidHandle");
    }

    // The same unit connects again, as the host's "Online" does it, without a new search; the
    // other unit found by the search stays out of it.
    void reconnectWithoutSearch()
    {
        QFETCH(QString, ending);
        SimUnit& other = bus->addUnit("FT02", "KQ31CD00000002");
        QSignalSpy found(link.get(), &LocalConnector::deviceFound);
        link->getSerialDevices();
        QCOMPARE(found.size(), 2);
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
            link->ping();
            bus->replug(other);
        } else if (ending == QLatin1String("invalidHandle")) {
            bus->invalidateHandles(other);
            link->ping();
        }
        QCOMPARE(lost.size(), ending == QLatin1String("disconnect") ? 0 : 1);
        // The plug-in ends the session, the user goes online again.
        link->disconnectDevice();
        QCOMPARE(bus->openHandleCount(), 0);
        QSignalSpy selected(link.get(), &LocalConnector::deviceSelectionResult);
        link->deviceSelected(chosen);
        QCOMPARE(selected.takeFirst().at(0).toBool(), true);
        link->connectDevice();
        QCOMPARE(result.takeFirst().at(0).value<ConnectionResult>(), ConnectionConnected);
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

    // The unit's values arrive as stored values: no page shows an edit.
    void loadFillsPages()
    {
        writeKnownConfig(*unit);
        connectFirst();
        QSignalSpy progress(link.get(), &Connector::setLoaderValue);
        QSignalSpy firmware(link.get(), &LocalConnector::firmwareChanged);
        QSignalSpy thermometerOn(link.get(), &LocalConnector::setThermometerState);
        loadTree();
        QCOMPARE(progressValues(progress), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(firmware.first().at(0).toString(), QStringLiteral("KQ31V12"));
        QCOMPARE(thermometerOn.first().at(0).toBool(), true);

        Item* users = find(root.get(), "users/usersTable");
        QCOMPARE(cell(users, 1, 0)->value().toString(), QStringLiteral("+420123"));
        QCOMPARE(cell(users, 2, 0)->value().toInt(), 1);  // SMS REL1
        QCOMPARE(cell(users, 10, 0)->value().toInt(), 1); // service SMS
        QCOMPARE(cell(users, 4, 0)->value().toInt(), 0);
        QCOMPARE(cell(users, 1, 1)->value().toString(), QString());
        Item* inputs = find(root.get(), "inputs");
        QCOMPARE(cell(inputs, 2, 1)->value().toString(), QStringLiteral("HORKO"));
        QCOMPARE(cell(inputs, 1, 1)->value().toString(), QStringLiteral("Teploměr"));
        Item* outputs = find(root.get(), "outputs");
        QCOMPARE(cell(outputs, 4, 0)->value().toInt(), 1);
        QCOMPARE(cell(outputs, 5, 0)->value().toInt(), 5000);
        QCOMPARE(find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATL/leATL")->value().toInt(), -5);
        QCOMPARE(find(root.get(), "thermometer/gbSMSReports/lOverATH/cbOverATH")->value().toBool(), true);
        QCOMPARE(find(root.get(), "counter/gbNastaveniMerice/lCountUnits/leCountUnits")->value().toString(),
                 QStringLiteral("m3"));
        QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
                 QStringLiteral("CHATA"));
        QCOMPARE(find(root.get(), "settings/gbCredit/lCreditPerioda3/leCreditHH")->value().toLongLong(),
                 qint64(30600000));
        QCOMPARE(find(root.get(), "settings/gbGSM/lPINSIM/lePINSIM")->value().toString(), QString());
        QCOMPARE(cell(find(root.get(), "informations"), 1, 15)->value().toString(), QStringLiteral("777"));
        QVERIFY(!root->flags().testFlag(Item::Changed));
        QCOMPARE(link->isPasswordRequiredToStart(), true);
        QVERIFY(link->checkPassword("AbCd"));
        QVERIFY(!link->checkPassword("abcd"));
    }

    // Edited pages reach the unit: five upper-case frames in order, and the unit's memory holds
    // the edits (expected bytes written by hand).
    void editSaveReachesUnit()
    {
        writeKnownConfig(*unit);
        connectFirst();
        loadTree();
        find(root.get(), "settings/gbPasswords/lName/leName")->setCurrentValue(QStringLiteral("Chata Žďár"));
        find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATH/leATH")->setCurrentValue(31);
        Item* users = find(root.get(), "users/usersTable");
        cell(users, 1, 1)->setCurrentValue(QStringLiteral("+420999"));
        cell(users, 3, 1)->setCurrentValue(true);
        cell(find(root.get(), "outputs"), 5, 1)->setCurrentValue(90500);

        QSignalSpy saved(link.get(), &Connector::savedSignal);
        link->save(root.get());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(0).toBool(), true);

        QCOMPARE(unit->configFrames.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QByteArray frame = unit->configFrames.at(i);
            QCOMPARE(frame.size(), 220);
            QCOMPARE(frame, frame.toUpper());
            QVERIFY(frame.startsWith("$WR_CONFIG|" + QByteArray::number(i) + "|"));
        }
        const QByteArray memory = unit->configMemory();
        QCOMPARE(memory.mid(0x000, 20), QByteArray("CHATA ZDAR").leftJustified(20, '\0'));
        QCOMPARE(memory.mid(0x014, 4), QByteArray("AbCd"));
        QCOMPARE(memory.mid(0x01A, 16).toHex().toUpper(), QByteArray("B420123FFFFFFFFFB420999FFFFFFFFF"));
        QCOMPARE(memory.mid(0x06A, 4).toHex(), QByteArray("20801000"));
        QCOMPARE(memory.mid(0x14B, 3).toHex(), QByteArray("00005a"));
        QCOMPARE(memory.mid(0x150, 3).toHex(), QByteArray("1f8531"));
        QCOMPARE(memory.mid(0x191, 8).toHex().toUpper(), QByteArray("777FFFFFFFFFFFFF"));
    }

    void refusedFrameReportsFailure()
    {
        connectFirst();
        loadTree();
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        QSignalSpy saved(link.get(), &Connector::savedSignal);
        link->save(root.get());
        QCOMPARE(saved.first().at(0).toBool(), false);
        QCOMPARE(unit->configFrames.size(), 5); // the remaining frames still go out

        // A lost port answers no further frame: the write stops at once.
        unit->clearFaults();
        unit->configFrames.clear();
        bus->setStatusFails(*unit, true);
        link->save(root.get());
        QCOMPARE(saved.at(1).at(0).toBool(), false);
        QCOMPARE(unit->configFrames.size(), 1);
    }

    // The memory a fault-free save of editForSave() leaves in a unit that held writeKnownConfig().
    static QByteArray memoryAfterCleanSave()
    {
        auto cleanBus = std::make_shared<SimBus>();
        SimUnit& clean = cleanBus->addUnit("FT01", "KQ31AB12345678");
        writeKnownConfig(clean);
        LocalConnector cleanLink(cleanBus, testsupport::sandboxPath() + QStringLiteral("/clean.log"));
        std::unique_ptr<Item> tree = kq31test::buildTree();
        cleanLink.getSerialDevices();
        DeviceInfo device;
        device.serialNumber = QStringLiteral("KQ31-AB-1234-5678");
        cleanLink.deviceSelected(device);
        cleanLink.connectDevice();
        QSignalSpy saved(&cleanLink, &Connector::savedSignal);
        cleanLink.load(tree.get());
        editForSave(tree.get());
        cleanLink.save(tree.get());
        if (saved.size() != 1 || !saved.first().at(0).toBool())
            qFatal("the clean save failed");
        return clean.configMemory();
    }

    void faultTable_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("skip");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("lateReplyWaiting"); // in the queue before the next command is sent
        QTest::addColumn<bool>("unitTookTheSave");

        const int late = int(Fault::Late);
        const struct
        {
            const char* name;
            const char* command;
            int skip;
            Operation operation;
            bool took;
        } lateRows[] = {
            {"late status (poll)", kq31sim::Command::Status, 0, Operation::Poll, false},
            {"late system information (load)", kq31sim::Command::SysInfo, 0, Operation::Load, false},
            {"late configuration (load)", kq31sim::Command::Config, 0, Operation::Load, false},
            {"late last write acknowledgement", kq31sim::Command::WriteConfig, 4, Operation::Save, true},
            {"late clock acknowledgement", kq31sim::Command::SetTime, 0, Operation::SetTime, false},
            {"late password acknowledgement", kq31sim::Command::SendPassword, 0, Operation::SendPassword,
             false},
            {"late language acknowledgement", kq31sim::Command::Language, 0, Operation::SetLanguage, false},
        };
        for (const auto& row : lateRows) {
            for (bool waiting : {false, true}) {
                QTest::newRow(qPrintable(QString::fromLatin1(row.name) +
                                         (waiting ? QStringLiteral(", reply waiting")
                                                  : QStringLiteral(", reply during the next"))))
                    << QString(row.command) << late << row.skip << row.operation << waiting << row.took;
            }
        }
        QTest::newRow("refuses every write")
            << QString(kq31sim::Command::Any) << int(Fault::Refuse) << 0 << Operation::Save << false << false;
        QTest::newRow("stops mid-save") << QString(kq31sim::Command::WriteConfig) << int(Fault::Stop) << 0
                                        << Operation::Save << false << false;
    }

    // A unit that answers late, refuses or stops: afterwards every command gets its own answer,
    // and the unit holds either its old configuration or exactly the new one.
    void faultTable()
    {
        QFETCH(QString, command);
        QFETCH(int, fault);
        QFETCH(int, skip);
        QFETCH(Operation, operation);
        QFETCH(bool, lateReplyWaiting);
        QFETCH(bool, unitTookTheSave);
        writeKnownConfig(*unit);
        const QByteArray newMemory = memoryAfterCleanSave();
        connectFirst();
        loadTree();
        const QByteArray oldMemory = unit->configMemory();
        QVERIFY(newMemory != oldMemory);
        QSignalSpy lost(link.get(), &Connector::communicationError);
        QSignalSpy loaded(link.get(), &Connector::loadedSignal);
        QSignalSpy saved(link.get(), &Connector::savedSignal);
        QSignalSpy password(link.get(), &LocalConnector::sendPasswordDone);
        QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);

        kq31sim::FaultSpec spec;
        spec.fault = Fault(fault);
        spec.skip = skip;
        spec.times = spec.fault == Fault::Late ? 1 : -1;
        unit->setFault(command, spec);
        switch (operation) {
        case Operation::Poll:
            link->ping();
            QCOMPARE(lost.size(), 1);
            break;
        case Operation::Load:
            link->load(root.get());
            QCOMPARE(loaded.last().at(0).toBool(), false);
            break;
        case Operation::Save:
            editForSave(root.get());
            link->save(root.get());
            QCOMPARE(saved.last().at(0).toBool(), false);
            break;
        case Operation::SetTime:
            link->setDeviceTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
            break;
        case Operation::SendPassword:
            link->sendPassword();
            QCOMPARE(password.last().at(0).toBool(), false);
            break;
        case Operation::SetLanguage:
            link->setLang(1);
            break;
        }
        QCOMPARE(unit->configMemory().toHex(), (unitTookTheSave ? newMemory : oldMemory).toHex());

        // The unit is well again (a stopped one has restarted).
        unit->clearFaults();
        if (lateReplyWaiting)
            bus->sleepMs(2000);
        if (!lost.isEmpty()) {
            // As the plug-in does it: the session ends, the user goes online again.
            link->disconnectDevice();
            link->deviceSelected(link->property("chosen").value<DeviceInfo>());
            QSignalSpy result(link.get(), &Connector::connectionResult);
            link->connectDevice();
            QCOMPARE(result.first().at(0).value<ConnectionResult>(), ConnectionConnected);
            lost.clear();
        }
        // A password request, polls while a late reply comes in, another request and a load: each
        // gets its own answer.
        link->sendPassword();
        QCOMPARE(password.last().at(0).toBool(), true);
        status.clear();
        const double until = bus->nowMs() + 2000;
        for (int polls = 1; bus->nowMs() < until; ++polls) {
            link->ping();
            QCOMPARE(lost.size(), 0);
            QCOMPARE(status.size(), polls);
            const KQ31Status polled = status.last().at(0).value<KQ31Status>();
            QCOMPARE(polled.temperature, unit->temperature);
            QCOMPARE(polled.operatorName, QString::fromLatin1(unit->operatorName));
            QCOMPARE(polled.signalPercent, int(unit->signalPercent));
        }
        link->sendPassword();
        QCOMPARE(password.last().at(0).toBool(), true);
        link->load(root.get());
        QCOMPARE(loaded.last().at(0).toBool(), true);
        QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
                 QString::fromLatin1(unit->configMemory().left(20)).remove(QLatin1Char('\0')));
        QCOMPARE(lost.size(), 0);
    }

    void failedReadKeepsPages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("communicationError");
        QTest::newRow("status") << QString(kq31sim::Command::Status) << true;
        QTest::newRow("system information") << QString(kq31sim::Command::SysInfo) << false;
        QTest::newRow("configuration") << QString(kq31sim::Command::Config) << false;
    }

    void failedReadKeepsPages()
    {
        QFETCH(QString, command);
        QFETCH(bool, communicationError);
        writeKnownConfig(*unit);
        connectFirst();
        loadTree();
        const QString pagesBefore = root->toJsonString();
        const double before = bus->nowMs();

        unit->resetToDefaults();
        unit->setFault(command, Fault::Silence);
        QSignalSpy loaded(link.get(), &Connector::loadedSignal);
        QSignalSpy lost(link.get(), &Connector::communicationError);
        link->load(root.get());
        QCOMPARE(loaded.first().at(0).toBool(), false);
        QCOMPARE(lost.size(), communicationError ? 1 : 0);
        QCOMPARE(root->toJsonString(), pagesBefore);
        QCOMPARE(link->config().name, QStringLiteral("CHATA"));
        QVERIFY(bus->nowMs() - before >= 6000); // the unit's silence, on the virtual clock
    }

    void usersRightsRoundTrip_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QList<int>>("columnsOn");
        QTest::addColumn<int>("collected");
        QTest::newRow("REL1 by SMS and service SMS") << 0x2080 << QList<int>{2, 10} << 0x2080;
        QTest::newRow("low bits dropped") << 0x20FF << QList<int>{2, 10} << 0x2080;
        QTest::newRow("every right") << 0xFF80 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << 0xFF80;
        QTest::newRow("inputs and ring") << 0xC200 << QList<int>{6, 7, 8} << 0xC200;
        QTest::newRow("REL2 ring and auto SMS") << 0x0500 << QList<int>{5, 9} << 0x0500;
    }

    void usersRightsRoundTrip()
    {
        QFETCH(int, rights);
        QFETCH(QList<int>, columnsOn);
        QFETCH(int, collected);
        KQ31_Config config;
        config.rights[3] = quint16(rights);
        link->dataImported(config, root.get());
        Item* users = find(root.get(), "users/usersTable");
        QList<int> on;
        for (int column = 2; column <= 10; ++column) {
            if (cell(users, column, 3)->value().toInt() == 1)
                on << column;
        }
        QCOMPARE(on, columnsOn);
        link->collectPages(root.get());
        QCOMPARE(int(link->config().rights.at(3)), collected);
    }

    void outputsOnTime_data()
    {
        QTest::addColumn<QTime>("onTime");
        QTest::addColumn<int>("impulse");
        QTest::addColumn<int>("timer");
        QTest::newRow("permanent") << QTime(0, 0, 0) << 0 << 0;
        QTest::newRow("five seconds") << QTime(0, 0, 5) << 1 << 5000;
        QTest::newRow("longest") << QTime(23, 59, 59) << 1 << 86399000;
    }

    void outputsOnTime()
    {
        QFETCH(QTime, onTime);
        QFETCH(int, impulse);
        QFETCH(int, timer);
        KQ31_Config config;
        config.rel2OnTime = onTime;
        link->dataImported(config, root.get());
        Item* outputs = find(root.get(), "outputs");
        QCOMPARE(cell(outputs, 4, 1)->value().toInt(), impulse);
        QCOMPARE(cell(outputs, 5, 1)->value().toInt(), timer);
        // A fraction of a second is dropped, not rounded.
        cell(outputs, 5, 1)->setCurrentValue(timer + 999);
        link->collectPages(root.get());
        QCOMPARE(link->config().rel2OnTime, onTime);
    }

    void collectedFields_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("edit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QString settings = QStringLiteral("settings/");
        QTest::newRow("name with accents") << settings + "gbPasswords/lName/leName" << QVariant("Chata Žďár")
                                           << QString("name") << QVariant("Chata Zdar");
        QTest::newRow("name without ASCII base")
            << settings + "gbPasswords/lName/leName" << QVariant("Дача") << QString("name") << QVariant("");
        QTest::newRow("auto SMS noon as double")
            << settings + "gbAutoSMS/lAutoSMS2/cbAutoSMSHH" << QVariant(43200000.0) << QString("autoSmsTime")
            << QVariant(QTime(12, 0));
        QTest::newRow("auto SMS 23:59") << settings + "gbAutoSMS/lAutoSMS2/cbAutoSMSHH" << QVariant(86340000)
                                        << QString("autoSmsTime") << QVariant(QTime(23, 59));
        QTest::newRow("credit seconds dropped")
            << settings + "gbCredit/lCreditPerioda3/leCreditHH" << QVariant(qint64(30659999))
            << QString("creditTime") << QVariant(QTime(8, 30));
        QTest::newRow("credit time as double")
            << settings + "gbCredit/lCreditPerioda3/leCreditHH" << QVariant(30600000.0)
            << QString("creditTime") << QVariant(QTime(8, 30));
        QTest::newRow("SMS limit low bits") << settings + "gbGSM/lLimitSMS/sbLimitSMS" << QVariant(300)
                                            << QString("smsLimit") << QVariant(44);
        QTest::newRow("ATH low bits signed") << QString("thermometer/gbNastaveniHlidTeploty/lATH/leATH")
                                             << QVariant(200) << QString("upperTempLimit") << QVariant(-56);
        QTest::newRow("ATL as text") << QString("thermometer/gbNastaveniHlidTeploty/lATL/leATL")
                                     << QVariant("-12") << QString("lowerTempLimit") << QVariant(-12);
        QTest::newRow("counter decimal comma")
            << QString("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter") << QVariant("17,25")
            << QString("counterStartValue") << QVariant(17.25);
        QTest::newRow("counter no number")
            << QString("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter") << QVariant("abc")
            << QString("counterStartValue") << QVariant(0.0);
        QTest::newRow("PIN of the GSM group wins") << settings + "gbGSM/lPINSIM/lePINSIM" << QVariant("9999")
                                                   << QString("simPin") << QVariant("9999");
        QTest::newRow("settings report switch not read")
            << settings + "gbSMSReport/lSMSReportTempHigh/cbSMSReportTempHigh" << QVariant(true)
            << QString("reportTempHigh") << QVariant(false);
        QTest::newRow("thermostat command over outputs")
            << QString("thermostat/gbNastaveniTermostat/lSMSTC/leSMSTC") << QVariant("TOPIT")
            << QString("rel1OnCommand") << QVariant("TOPIT");
    }

    void collectedFields()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, edit);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        link->dataImported(KQ31_Config(), root.get());
        find(root.get(), "settings/gbPasswords/lPINSIM/lePINSIM")->setCurrentValue(QStringLiteral("1111"));
        find(root.get(), path)->setCurrentValue(edit);
        link->collectPages(root.get());
        const KQ31_Config c = link->config();
        const QHash<QString, QVariant> fields{
            {"name", c.name},
            {"autoSmsTime", c.autoSmsTime},
            {"creditTime", c.creditTime},
            {"smsLimit", int(c.smsLimit)},
            {"upperTempLimit", int(c.upperTempLimit)},
            {"lowerTempLimit", int(c.lowerTempLimit)},
            {"counterStartValue", c.counterStartValue},
            {"simPin", c.simPin},
            {"reportTempHigh", c.reportTempHigh},
            {"rel1OnCommand", c.rel1OnCommand},
        };
        QCOMPARE(fields.value(field), expected);
    }

    void filledTimes()
    {
        KQ31_Config config;
        config.autoSmsTime = QTime(12, 0, 30);
        config.creditTime = QTime(8, 30);
        link->dataImported(config, root.get());
        QCOMPARE(find(root.get(), "settings/gbAutoSMS/lAutoSMS2/cbAutoSMSHH")->value(),
                 QVariant(qint64(43200000)));
        QCOMPARE(find(root.get(), "settings/gbCredit/lCreditPerioda3/leCreditHH")->value(),
                 QVariant(qint64(30600000)));
    }

    // An import shows the record-backed form pages and the own phone number as edits; tables stay stored.
    void importMarksEdits()
    {
        KQ31_Config config;
        config.upperTempLimit = 40;
        config.phones[0] = QStringLiteral("+420555");
        config.ownPhone = QStringLiteral("+420777");
        config.in1OnReport = QStringLiteral("POPLACH");
        QSignalSpy progress(link.get(), &Connector::setLoaderValue);
        link->dataImported(config, root.get());
        QCOMPARE(progressValues(progress), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATH/leATH")
                    ->flags()
                    .testFlag(Item::Changed));
        QVERIFY(cell(find(root.get(), "informations"), 1, 15)->flags().testFlag(Item::Changed));
        QVERIFY(!find(root.get(), "users")->flags().testFlag(Item::Changed));
        QVERIFY(!find(root.get(), "inputs")->flags().testFlag(Item::Changed));
        QCOMPARE(cell(find(root.get(), "users/usersTable"), 1, 0)->value().toString(),
                 QStringLiteral("+420555"));
    }

    void currentTemperatureColour_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("inside") << 0x1505 << QString("Teplota : 21.5 [°C]") << QColor(Qt::blue);
        QTest::newRow("at ATH") << 0x1E00 << QString("Teplota : 30.0 [°C]") << QColor(Qt::blue);
        QTest::newRow("over ATH") << 0x1E05 << QString("Teplota : 30.5 [°C]") << QColor(Qt::yellow);
        QTest::newRow("at ATL") << 0x0500 << QString("Teplota : 5.0 [°C]") << QColor(Qt::yellow);
        QTest::newRow("negative") << 0x8700 << QString("Teplota : -7.0 [°C]") << QColor(Qt::yellow);
        QTest::newRow("no sensor") << 0xFFFF << QString("Teplota : - [°C]") << QColor(Qt::yellow);
    }

    void currentTemperatureColour()
    {
        QFETCH(int, raw);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        unit->setConfigBytes(0x150, QByteArray::fromHex("1E05")); // ATH 30, ATL 5
        unit->temperature = quint16(raw);
        connectFirst();
        loadTree();
        Item* label = find(root.get(), "thermometer/gbThermometer/lCurrTemp");
        QCOMPARE(label->value().toString(), text);
        QCOMPARE(label->textColor(), colour);
    }

    // The function pages' fill and collect walks say where they are.
    void functionPageWalksInTheLog()
    {
        connectFirst();
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        loadTree();
        const QStringList filled = captured;
        captured.clear();
        link->save(root.get());
        qInstallMessageHandler(previous);
        const QStringList collected = captured;

        const int thermometer = filled.indexOf(QStringLiteral("zapisu to okynek"));
        const int thermostat = filled.indexOf(QStringLiteral("zapisu to okynek termostatu"));
        QVERIFY(thermometer >= 0);
        QVERIFY(thermostat > thermometer);
        QCOMPARE(filled.at(thermometer + 1), QStringLiteral("Group >  gbNastaveniHlidTeploty"));
        const int label = filled.indexOf(QStringLiteral("sItem >  lActFun"), thermometer);
        QVERIFY(label > thermometer);
        QCOMPARE(filled.at(label + 1), QStringLiteral("Item >  cbActFun"));
        for (const char* line : {"Group >  gbNastaveniTermostat", "Item >  leTC", "Group >  gbHistory",
                                 "sItem >  lCounterActValue", "Item >  leCountUnits"})
            QVERIFY2(filled.contains(QLatin1String(line)), line);
        for (const char* line : {"Save sItem >  lATH", "Save Item >  leATH", "Save Item >  leTC",
                                 "Save Item >  leNewValCounter"})
            QVERIFY2(collected.contains(QLatin1String(line)), line);
        // The users' and settings pages have walks of their own.
        QVERIFY(!filled.contains(QStringLiteral("Item >  leName")));
        QVERIFY(!collected.contains(QStringLiteral("Save Item >  leName")));
    }

    void thermostatAndCounterLabels()
    {
        unit->setConfigBytes(0x153, QByteArray::fromHex("1612")); // comfort 22, economy 18
        unit->setConfigBytes(0x15E, "kWh");
        unit->setConfigBytes(0x161, QByteArray::fromHex("0190")); // 400 pulses a unit
        unit->thermostatState = 2;
        unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
        unit->setCounterHistory(1, 4600, 400, 2, 12, 26);
        connectFirst();
        const QString dateFormat = LocalConnector::dateDisplayFormat();
        Item* history = find(root.get(), "counter/gbHistory");
        history->children().value(2)->setValue(QStringLiteral("kept"));
        loadTree();
        QCOMPARE(find(root.get(), "thermostat/gbActHodnoty/lNominalniTeplota")->value().toString(),
                 QStringLiteral("Nastavená teplota : 22 [°C]"));
        QCOMPARE(find(root.get(), "thermostat/gbActHodnoty/lStavTermostatu")->value().toString(),
                 QStringLiteral("Termostat topí na komfortní teplotu"));
        QCOMPARE(find(root.get(), "counter/gbActValue/lCounterActValue")->value().toString(),
                 QStringLiteral("12.500 [kWh]"));
        QCOMPARE(history->children().value(0)->value().toString(), QDate(2026, 12, 1).toString(dateFormat));
        QCOMPARE(history->children().value(6)->value().toString(), QStringLiteral("11.500 [kWh]"));
        QCOMPARE(history->children().value(2)->value().toString(), QStringLiteral("kept"));
    }

    void counterFillClearsResetRequests()
    {
        connectFirst();
        link->setCounterResetRequest(true);
        link->setHistoryResetRequest(true, find(root.get(), "counter"));
        QCOMPARE(find(root.get(), "counter/gbHistory")->children().value(0)->value().toString(), QString());
        loadTree();
        QCOMPARE(link->config().counterResetRequest, false);
        QCOMPARE(link->config().historyResetRequest, false);
    }

    // The thermometer's over-limit switches and the dialog's temperature switches show one flag.
    void reportMirrors()
    {
        connectFirst();
        loadTree();
        Item* overHigh = find(root.get(), "thermometer/gbSMSReports/lOverATH/cbOverATH");
        Item* dialogHigh = find(root.get(), "users/dialog/lSMSReportTempHigh/cbSMSReportTempHigh");
        Item* dialogLow = find(root.get(), "users/dialog/lSMSReportTempLow/cbSMSReportTempLow");
        Item* overLow = find(root.get(), "thermometer/gbSMSReports/lOverATL/cbOverATL");
        overHigh->setCurrentValue(true);
        link->OverATXChanged();
        QCOMPARE(dialogHigh->value().toBool(), true);
        dialogLow->setCurrentValue(true);
        link->SMSReportTempsChanged();
        QCOMPARE(overLow->value().toBool(), true);
        QCOMPARE(link->config().reportTempLow, true);

        Item* countLimit = find(root.get(), "users/dialog/lSMSReportCountLimit/cbSMSReportCountLimit");
        countLimit->setCurrentValue(true);
        link->LimitSMSActivatedChanged(false);
        QCOMPARE(countLimit->value().toBool(), false);
        QCOMPARE(countLimit->isEnabled(), false);
        link->CreditActivatedChanged(true);
        QCOMPARE(find(root.get(), "users/dialog/lSMSReportLowCredit/cbSMSReportLowCredit")->isEnabled(),
                 true);
    }

    void events()
    {
        Item* events = find(root.get(), "events");
        QSignalSpy loaded(link.get(), &LocalConnector::eventsLoaded);
        link->loadEvents(events);
        QCOMPARE(loaded.takeFirst().at(0).toBool(), false); // not connected

        unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
        unit->setCounterHistory(1, 4600, 400, 2, 12, 26);
        connectFirst();
        loadTree();
        link->loadEvents(events);
        QCOMPARE(loaded.takeFirst().at(0).toBool(), true);
        QCOMPARE(events->children().value(0)->children().size(), 2);
        QCOMPARE(cell(events, 1, 1)->value().toString(), QStringLiteral("11.500"));
        QCOMPARE(cell(events, 0, 0)->value().toString(),
                 QDate(2026, 12, 1).toString(LocalConnector::dateDisplayFormat()));

        QSignalSpy loader(link.get(), &LocalConnector::showLoader);
        link->clearEvents(events);
        QCOMPARE(events->children().value(0)->children().size(), 1);
        QCOMPARE(loader.first().at(0).toBool(), false);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("relay 2 on goes off") << QString("relay2") << QList<QByteArray>{"$REL2_OFF$"};
        QTest::newRow("relay without argument") << QString("relay") << QList<QByteArray>{"$REL1_ON$"};
        QTest::newRow("language CZ") << QString("lang1")
                                     << QList<QByteArray>{"$LANG_DEF|CZ|$", "$LOAD_DEFAULT_VALUES$"};
        QTest::newRow("language default EN")
            << QString("lang") << QList<QByteArray>{"$LANG_DEF|EN|$", "$LOAD_DEFAULT_VALUES$"};
        QTest::newRow("combined language reply")
            << QString("langCombined") << QList<QByteArray>{"$LANG_DEF|EN|$"};
        QTest::newRow("device time") << QString("time") << QList<QByteArray>{"$SET_TIME:2612241830"};
        QTest::newRow("invalid time not sent") << QString("invalidTime") << QList<QByteArray>{};
        QTest::newRow("password") << QString("password") << QList<QByteArray>{"$SEND_PASSWORD$"};
    }

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(QList<QByteArray>, sent);
        unit->relay2 = true;
        unit->languageReply = action == QLatin1String("langCombined") ? SimUnit::LanguageReply::Combined
                                                                      : SimUnit::LanguageReply::Separate;
        connectFirst();
        link->startPingTimer(true);
        unit->received.clear();
        QSignalSpy loader(link.get(), &LocalConnector::showLoaderSignal);
        QSignalSpy password(link.get(), &LocalConnector::sendPasswordDone);
        if (action == QLatin1String("relay2"))
            link->setRelayOutput(2);
        else if (action == QLatin1String("relay"))
            link->setRelayOutput();
        else if (action == QLatin1String("lang1"))
            link->setLang(1);
        else if (action.startsWith(QLatin1String("lang")))
            link->setLang();
        else if (action == QLatin1String("time"))
            link->setDeviceTime(QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
        else if (action == QLatin1String("invalidTime"))
            link->setDeviceTime(QDateTime());
        else if (action == QLatin1String("password"))
            link->sendPassword();
        QCOMPARE(unit->received, sent);
        if (action.startsWith(QLatin1String("lang")))
            QCOMPARE(loader.size(), 2);
        if (action == QLatin1String("password"))
            QCOMPARE(password.first().at(0).toBool(), true);
    }

    void textFunctions()
    {
        QCOMPARE(LocalConnector::temperatureText(0xFFFF), QStringLiteral("-"));
        QCOMPARE(LocalConnector::temperatureText(0x8000), QStringLiteral("-0.0"));
        QCOMPARE(LocalConnector::temperatureText(0x1505), QStringLiteral("21.5"));
        QCOMPARE(LocalConnector::temperatureText(0x9532), QStringLiteral("-21.50"));
        QCOMPARE(LocalConnector::thermostatStateText(0), QString());
        QCOMPARE(LocalConnector::thermostatStateText(5), QString());
        QCOMPARE(LocalConnector::thermostatStateText(3), QStringLiteral("Teplotní čidlo není připojeno"));
        QCOMPARE(LocalConnector::counterValueText(0, "m3"), QStringLiteral("0.000 [m3]"));
        QCOMPARE(LocalConnector::counterValueText(12.5, "kWh"), QStringLiteral("12.500 [kWh]"));
        KQ31_Config config;
        config.economyTemp = -3;
        QCOMPARE(LocalConnector::nominalTemperatureText(1, config),
                 QStringLiteral("Nastavená teplota: -3 [°C]"));
        QCOMPARE(LocalConnector::nominalTemperatureText(4, config),
                 QStringLiteral("Nastavená teplota: - [°C]"));
        QCOMPARE(LocalConnector::currentTemperatureText(0x1505), QStringLiteral("Teplota: 21.5 [°C]"));
        // en_US short format M/d/yy: single letters widened, "y" removed in the date-time form.
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(LocalConnector::dateDisplayFormat(us), QStringLiteral("MM/dd/yy"));
        QCOMPARE(LocalConnector::dateTimeDisplayFormat(us), QStringLiteral("MM/dd/ HH:mm:ss"));
        const QLocale german(QLocale::German, QLocale::Germany); // dd.MM.yy already
        QCOMPARE(LocalConnector::dateDisplayFormat(german), QStringLiteral("dd.MM.yy"));
    }

    void configFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QByteArray zeros(2048, '0');
        QTest::newRow("all zero") << zeros << QString();
        QTest::newRow("all F") << QByteArray(2048, 'F') << QString();
        QTest::newRow("mixed case") << QByteArray("4b71").repeated(512).replace(0, 4, "4B71") << QString();
        QTest::newRow("2046 characters") << zeros.left(2046) << QString("Chybná délka dat souboru.");
        QTest::newRow("2047 characters") << zeros.left(2047) << QString("Neplatný formát souboru.");
        QTest::newRow("trailing CR LF") << zeros + "\r\n" << QString("Chybná délka dat souboru.");
        QTest::newRow("first pair G1")
            << QByteArray(zeros).replace(0, 2, "G1") << QString("Neplatný formát souboru.");
        QTest::newRow("blank in a pair")
            << QByteArray(zeros).replace(10, 2, " 1") << QString("Neplatný formát souboru.");
        QTest::newRow("sign in a pair")
            << QByteArray(zeros).replace(10, 2, "+1") << QString("Neplatný formát souboru.");
    }

    void configFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        KQ31_Config config;
        config.name = QStringLiteral("UNCHANGED");
        try {
            QVERIFY(KQConfigImportParser::parseFile(file, &config));
            QVERIFY2(error.isEmpty(), "accepted a bad file");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
            QCOMPARE(config.name, QStringLiteral("UNCHANGED"));
            return;
        }
        if (file == QByteArray(2048, '0')) {
            QCOMPARE(config.name, QString());
            QCOMPARE(config.passwordToStart, false);
            QCOMPARE(config.autoSmsTime, QTime(0, 0));
            QCOMPARE(config.phones.at(0), QStringLiteral("0000000000000000"));
            QCOMPARE(config.ownPhone, QStringLiteral("0000000000000000"));
            QCOMPARE(config.powerRestoreState, 0);
        } else if (file.startsWith("FF")) {
            QCOMPARE(config.phones.at(9), QString());
            QVERIFY(!config.creditTime.isValid());
        } else {
            QCOMPARE(config.password, QStringLiteral("KqKq"));
        }
    }

    // The worker fills the pages through the GUI thread's event loop.
    void loadFromWorkerThread()
    {
        writeKnownConfig(*unit);
        QThread worker;
        link->moveToThread(&worker);
        worker.start();
        QSignalSpy found(link.get(), &LocalConnector::deviceFound);
        QSignalSpy loaded(link.get(), &Connector::loadedSignal);
        QMetaObject::invokeMethod(link.get(), "getSerialDevices", Qt::QueuedConnection);
        QVERIFY(found.wait());
        QMetaObject::invokeMethod(link.get(), "deviceSelected", Qt::QueuedConnection,
                                  Q_ARG(DeviceInfo, found.first().at(0).value<DeviceInfo>()));
        QMetaObject::invokeMethod(link.get(), "connectDevice", Qt::QueuedConnection);
        QMetaObject::invokeMethod(link.get(), "load", Qt::QueuedConnection,
                                  Q_ARG(Framework::Item*, root.get()));
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.first().at(0).toBool(), true);
        QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
                 QStringLiteral("CHATA"));
        QMetaObject::invokeMethod(link.get(), "disconnectDevice", Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
    }

    // A stop request while the worker waits for its fill pass ends the load; no item is touched,
    // and the GUI thread can join the worker without processing the pass.
    void stopWhileWaitingForFill()
    {
        writeKnownConfig(*unit);
        link->getSerialDevices();
        link->connectDevice();
        QThread worker;
        link->moveToThread(&worker);
        worker.start();
        QSignalSpy loaded(link.get(), &Connector::loadedSignal);
        const QString pagesBefore = root->toJsonString();
        QMetaObject::invokeMethod(link.get(), "load", Qt::QueuedConnection,
                                  Q_ARG(Framework::Item*, root.get()));
        // Wait without running the event loop, which would run the pass.
        for (int i = 0; i < 2000 && !link->waitsForPass(); ++i)
            QThread::msleep(5);
        QVERIFY(link->waitsForPass());
        link->requestStop();
        worker.quit();
        QVERIFY(worker.wait(10000));
        QCoreApplication::processEvents(); // the abandoned pass, if delivered now, does nothing
        QCOMPARE(root->toJsonString(), pagesBefore);
        QVERIFY(!root->flags().testFlag(Item::Changed));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().at(0).toBool(), false);
    }
};

MORVANE_TEST_GUILESS_MAIN(TestKq31Connector)
#include "tst_kq31connector.moc"

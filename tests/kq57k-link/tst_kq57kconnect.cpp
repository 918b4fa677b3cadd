// Search, selection and connection of the KQ-57K link against simulated units,
// the connector running in its worker thread.
#include "firmwarefile.h"
#include "linkfixture.h"
#include "linktiming.h"
#include "linuxportlister.h"
#include "testenvironment.h"

#include <QtEndian>
#include <QtTest>

using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
using moduleKQ_57K::LocalConnector;
using moduleKQ_57K::SerialPortEntry;

namespace {
// Builds a lister entry with the description the search goes by. A port with another description,
// like the decoy's in searchFindsUnitsAndSkipsOthers, is not even opened for a question.
SerialPortEntry kq57kPort(const QString& path)
{
    return {path, QString::fromLatin1(LocalConnector::portDescription)};
}

// Takes the DeviceInfo out of a recorded signal. deviceFound and deviceInfoChanged carry it as
// argument 0; deviceSelectionResult has its success flag there and the info at 1. An index that
// holds another type gives an empty DeviceInfo, so a wrong index shows up as empty fields.
DeviceInfo infoOf(const kq57ktest::Recorder::Event& event, int arg = 0)
{
    return event.args.at(arg).value<DeviceInfo>();
}

// The quotes belong to the value, as a unit reports its texts in quotes. It must differ from the
// simulated unit's own serial number, 57K12345678901, which the link shows as 57K1-23-4567-8901.
const QString OtherSerial = QStringLiteral("\"57K88888888888\"");

// What the link passed on of a unit: its identity and its live values.
QStringList unitSignals(const kq57ktest::Recorder& record)
{
    QStringList out;
    for (const QString& name : record.names()) {
        // Signals such as connectionResult, communicationError and showLoaderSignal do not end in
        // "Changed" and stay out, so a test can demand an empty list and still expect the link to
        // report its failure.
        if (name == QLatin1String("deviceInfoChanged") || name.endsWith(QLatin1String("Changed")))
            out << name;
    }
    return out;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a test once for each
// row of the slot with the same name and the ending _data. The tests that talk to units each build
// their own LinkFixture, so units, recorder and connector do not carry over from one test or row
// to the next.
class TestKq57kConnect : public QObject
{
    Q_OBJECT
private slots:
    void portListerAddsNamedPaths();
    void searchWithoutPorts();
    void searchFindsUnitsAndSkipsOthers();
    void selectionWithoutSearchFindsBySerial();
    void deviceInformation();

    void connectRunningApplication();
    void connectStartsApplication();
    void connectWithUnsupportedIdentification_data();
    void connectWithUnsupportedIdentification();
    void connectFailures_data();
    void connectFailures();
    void connectToMissingPort();
    void bootloaderEntryAndReset();
    void unitsThatAnswerTheirOwnWay_data();
    void unitsThatAnswerTheirOwnWay();
    void onlineToAUnitInItsBootloader_data();
    void onlineToAUnitInItsBootloader();
    void anotherUnitAfterARestart_data();
    void anotherUnitAfterARestart();
};

void TestKq57kConnect::portListerAddsNamedPaths()
{
    QTemporaryDir dir;
    const QString fromSetting = dir.filePath("a");
    const QString fromVariable = dir.filePath("b");
    for (const QString& path : {fromSetting, fromVariable}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    {
        // The inner scope matters: the destructor of QSettings writes the value out, so the
        // lister, which reads it through an object of its own, finds it. The path "gone" is never
        // created and must not be listed.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quorvalen/Morvane", "Morvane");
        settings.setValue("KQ-57K/serialPorts", QStringList{fromSetting, dir.filePath("gone")});
    }
    // The variable reads "b:a::", which adds a new path, repeats the one from the settings and
    // ends in two empty parts. The expected result is a, b: settings first, the repeated path
    // once, the empty parts dropped.
    qputenv("MORVANE_KQ57K_PORTS", (fromVariable + ":" + fromSetting + "::").toLocal8Bit());

    const auto entries = moduleKQ_57K::LinuxPortLister().availablePorts();
    QStringList named;
    for (const auto& entry : entries) {
        // The machine running the test may have real ports in the list, so only the paths under
        // the temporary directory are compared.
        if (entry.portName.startsWith(dir.path())) {
            named += entry.portName;
            QCOMPARE(entry.description, QStringLiteral("KQ-57K USB Interface"));
        }
    }
    QCOMPARE(named, (QStringList{fromSetting, fromVariable}));
    // The environment belongs to the whole process, so a variable left set would add these paths
    // to later listings.
    qunsetenv("MORVANE_KQ57K_PORTS");
}

void TestKq57kConnect::searchWithoutPorts()
{
    kq57ktest::LinkFixture fixture;
    LocalConnector& link = fixture.connector();
    fixture.inWorker([&] { link.getSerialDevices(); });
    // The end of the search is announced even when there was nothing to ask; whoever waits for it
    // would otherwise wait forever.
    QCOMPARE(fixture.recorder().names(), QStringList{QStringLiteral("allDevicesFound")});
}

void TestKq57kConnect::searchFindsUnitsAndSkipsOthers()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& first = fixture.addUnit();
    SimulatedUnit& decoy = fixture.addUnit();
    SimulatedUnit& loader = fixture.addUnit(SimulatedUnit::Mode::Bootloader);
    SimulatedUnit& silent = fixture.addUnit();
    SimulatedUnit& second = fixture.addUnit();
    SimulatedUnit& nameless = fixture.addUnit();
    // Without a serial number in its status this unit answers but cannot be identified, so it is
    // left out of the results.
    nameless.removeStatus(QStringLiteral("status.system.serial_number"));
    Faults quiet;
    quiet.silent = true;
    silent.setFaults(quiet);
    // Simulated units start with the same serial number; this one gets its own so that the results
    // can be told apart.
    second.setStatus(QStringLiteral("status.system.serial_number"), QStringLiteral("\"57K00000000002\""));
    // Seven entries give three finds, in the order of this list: first, loader, second. The decoy
    // falls out by its description, silent by not answering, nameless by its missing serial
    // number, and the last path because there is nothing to open.
    fixture.lister().entries = {
        kq57kPort(first.linkPath()),     {decoy.linkPath(), QStringLiteral("USB Serial Converter")},
        kq57kPort(loader.linkPath()),    kq57kPort(silent.linkPath()),
        kq57kPort(second.linkPath()),    kq57kPort(nameless.linkPath()),
        kq57kPort(fixture.missingPath())};
    LocalConnector& link = fixture.connector();
    fixture.inWorker([&] { link.getSerialDevices(); });

    kq57ktest::Recorder& record = fixture.recorder();
    QCOMPARE(record.names().last(), QStringLiteral("allDevicesFound"));
    const auto found = record.named(QStringLiteral("deviceFound"));
    QCOMPARE(found.size(), 3);
    QCOMPARE(infoOf(found.at(0)).serialNumber, QStringLiteral("57K1-23-4567-8901"));
    QCOMPARE(infoOf(found.at(0)).name, QStringLiteral("Garage"));
    QCOMPARE(infoOf(found.at(1)).type, QStringLiteral("KQ-57K"));
    // A unit in its bootloader is known by its answer to "appversion" alone, which gives the type
    // and the firmware version but no serial number.
    QCOMPARE(infoOf(found.at(1)).firmwareVersion, QStringLiteral("TV70215"));
    QVERIFY(infoOf(found.at(1)).serialNumber.isEmpty());
    // The link regroups the 14 characters as 4-2-4-4 and drops the quotes: "57K00000000002"
    // becomes 57K0-00-0000-0002.
    QCOMPARE(infoOf(found.at(2)).serialNumber, QStringLiteral("57K0-00-0000-0002"));
    QVERIFY(decoy.log().isEmpty());
    // Shows that nameless was asked for its status, so it was rejected for what it answered and
    // not for a failed exchange.
    QVERIFY(nameless.log().contains(QStringLiteral("status?")));
    // The first question brings a freshly opened line in step; the search asks nothing else.
    QCOMPARE(loader.log(), (QStringList{QStringLiteral("status.runmode?"), QStringLiteral("status.runmode?"),
                                        QStringLiteral("appversion")}));

    // The unit in its bootloader is selected by its identification, from the search's list.
    fixture.inWorker([&] { link.deviceSelected(infoOf(found.at(1))); });
    const auto selected = record.named(QStringLiteral("deviceSelectionResult"));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).args.at(0).toBool(), true);
    QCOMPARE(fixture.inWorker([&] { return link.portName(); }), loader.linkPath());

    // A selection empties the list; a later one ("Online") still finds the one unit that waits in
    // its bootloader, as the search did.
    fixture.inWorker([&] { link.deviceSelected(infoOf(found.at(1))); });
    // The recorder keeps collecting, so the second selection's answer is at index 1.
    QCOMPARE(record.named(QStringLiteral("deviceSelectionResult")).at(1).args.at(0).toBool(), true);
    QCOMPARE(fixture.inWorker([&] { return link.portName(); }), loader.linkPath());
}

void TestKq57kConnect::selectionWithoutSearchFindsBySerial()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& other = fixture.addUnit();
    SimulatedUnit& wanted = fixture.addUnit();
    // The unit with the other serial number comes first in the list, so a selection that took the
    // first answering port would fail here.
    other.setStatus(QStringLiteral("status.system.serial_number"), QStringLiteral("\"57K00000000009\""));
    // The request below holds only a serial number. The name "Barn" in the answer therefore has to
    // come from the unit itself.
    wanted.setConfiguration(QStringLiteral("config.system.device_name"), QStringLiteral("\"Barn\""));
    fixture.lister().entries = {kq57kPort(other.linkPath()), kq57kPort(wanted.linkPath())};
    LocalConnector& link = fixture.connector();

    DeviceInfo di;
    di.serialNumber = QStringLiteral("57K1-23-4567-8901");
    fixture.inWorker([&] { link.deviceSelected(di); });
    auto results = fixture.recorder().named(QStringLiteral("deviceSelectionResult"));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).args.at(0).toBool(), true);
    QCOMPARE(infoOf(results.at(0), 1).name, QStringLiteral("Barn"));
    QCOMPARE(fixture.inWorker([&] { return link.portName(); }), wanted.linkPath());

    // No unit has this number. The failed selection still answers, and hands back the serial
    // number that was asked for so that the receiver can tell which request failed.
    di.serialNumber = QStringLiteral("0000-00-0000-0000");
    fixture.inWorker([&] { link.deviceSelected(di); });
    results = fixture.recorder().named(QStringLiteral("deviceSelectionResult"));
    QCOMPARE(results.at(1).args.at(0).toBool(), false);
    QCOMPARE(infoOf(results.at(1), 1).serialNumber, di.serialNumber);
}

void TestKq57kConnect::deviceInformation()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    // Deliberately too large for a 16-bit port number; the expected value is worked out further
    // down.
    unit.setConfiguration(QStringLiteral("config.system.gprs.server_port"), QStringLiteral("70000"));
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    LocalConnector& link = fixture.connector();

    const DeviceInfo info = fixture.inWorker([&] { return link.readDeviceInfo(); });
    QCOMPARE(info.type, QStringLiteral("KQ-57K"));
    QCOMPARE(info.name, QStringLiteral("Garage"));
    QCOMPARE(info.serialNumber, QStringLiteral("57K1-23-4567-8901"));
    QCOMPARE(info.firmwareVersion, QStringLiteral("TV70215"));
    QCOMPARE(info.hardwareVersion, QStringLiteral("HW3"));
    QVERIFY(info.configurationVersion.isEmpty());
    QVERIFY(info.accessCode.isEmpty());
    // The whole map is compared, so a missing or an additional input fails as well as a wrong
    // state.
    QCOMPARE(
        info.inputs,
        (QMap<QString, IoState>{
            {"A", IoStateInactive}, {"B", IoStateActive}, {"C", IoStateInactive}, {"D", IoStateInactive}}));
    QCOMPARE(info.outputs, (QMap<QString, IoState>{{"X", IoStateInactive}, {"Y", IoStateInactive}}));
    QCOMPARE(info.vorx.rk, QStringLiteral("rk-secret-0042"));
    QVERIFY(info.vorx.phone.isEmpty());
    QCOMPARE(info.vorx.address, QStringLiteral("relay.example.test"));
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    QCOMPARE(info.vorx.port, 70000 & 0xFFFF);
    QCOMPARE(info.vorx.enc, 1);
    QCOMPARE(info.vorx.ms, false);
    QCOMPARE(info.vorx.sessionHack, false);
}

void TestKq57kConnect::connectRunningApplication()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    // The application was already running, so connecting neither restarts the unit nor announces
    // its identity; deviceInfoChanged belongs to the path through the bootloader, as
    // connectStartsApplication shows.
    QCOMPARE(fixture.recorder().count(QStringLiteral("deviceInfoChanged")), 0);
    QVERIFY(!unit.log().contains(QStringLiteral("run")));
    QVERIFY(fixture.inWorker([&] { return fixture.connector().isConnected(); }));
}

void TestKq57kConnect::connectStartsApplication()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit(SimulatedUnit::Mode::Bootloader);
    // Keeps the unit away for a while after "run", so that the link has to try the port more than
    // once and the progress values checked below exist.
    unit.setRestartMs(150);
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);

    QCOMPARE(unit.mode(), SimulatedUnit::Mode::Application);
    const QStringList log = unit.log();
    QVERIFY(log.indexOf(QStringLiteral("check")) >= 0);
    // indexOf gives -1 for a missing entry, so this also fails when "run" was never sent. The
    // application is checked before it is started.
    QVERIFY(log.indexOf(QStringLiteral("run")) > log.indexOf(QStringLiteral("check")));
    // Nothing is sent between the start and the first status question, which is how the link finds
    // out that the application is up.
    QCOMPARE(log.mid(log.indexOf(QStringLiteral("run")) + 1).first(), QStringLiteral("status?"));

    kq57ktest::Recorder& record = fixture.recorder();
    const auto infos = record.named(QStringLiteral("deviceInfoChanged"));
    QCOMPARE(infos.size(), 2);
    for (const auto& e : infos)
        QCOMPARE(infoOf(e).serialNumber, QStringLiteral("57K1-23-4567-8901"));
    const auto overlay = record.named(QStringLiteral("showLoaderSignal"));
    // Shown once and hidden once; the call that hides it carries an empty text.
    QCOMPARE(overlay.size(), 2);
    QCOMPARE(overlay.at(0).args, (QVariantList{true, QStringLiteral("Restartování zařízení")}));
    QCOMPARE(overlay.at(1).args, (QVariantList{false, QString()}));
    QCOMPARE(record.named(QStringLiteral("setLoaderMax")).at(0).args.at(0).toInt(), 30);
    // The port came back only after some failed tries, each counted from 0.
    const auto tries = record.named(QStringLiteral("setLoaderValue"));
    QVERIFY(!tries.isEmpty());
    for (int i = 0; i < tries.size(); ++i)
        QCOMPARE(tries.at(i).args.at(0).toInt(), i);
    const QStringList names = record.names();
    // The last identity goes out before the first connection result, so a receiver that reacts to
    // the result already has the unit's data.
    QVERIFY(names.lastIndexOf(QStringLiteral("deviceInfoChanged")) <
            names.indexOf(QStringLiteral("connectionResult")));
}

void TestKq57kConnect::connectWithUnsupportedIdentification_data()
{
    QTest::addColumn<QByteArray>("identification");
    QTest::addColumn<int>("expected");
    // Whether the link gets as far as "check" and "run"; a refused identification must leave the
    // unit untouched in its bootloader.
    QTest::addColumn<bool>("started");

    QTest::newRow("TV47290") << QByteArray("TV47290\r\n") << int(Connector::UnsupportedFirmware) << false;
    QTest::newRow("not TV") << QByteArray("XX70215\r\n") << int(Connector::UnsupportedFirmware) << false;
    QTest::newRow("TV alone starts") << QByteArray("TV\r\n") << int(Connector::Connected) << true;
    // The explicit length is needed because the constructor would otherwise stop at the zero byte:
    // 7 characters, the zero, CR and LF make 10. The zero must not spoil the recognition of the
    // version.
    QTest::newRow("zero terminator") << QByteArray("TV70215\0\r\n", 10) << int(Connector::Connected) << true;
    // Here the zero ends the answer with no CR LF after it, 7 + 1 = 8 bytes, and the version is
    // still recognised as the unsupported one.
    QTest::newRow("TV47290 with zero terminator")
        << QByteArray("TV47290\0", 8) << int(Connector::UnsupportedFirmware) << false;
}

void TestKq57kConnect::connectWithUnsupportedIdentification()
{
    QFETCH(QByteArray, identification);
    QFETCH(int, expected);
    QFETCH(bool, started);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit(SimulatedUnit::Mode::Bootloader);
    // Has to be set before connecting, since the link asks for the identification on its way to
    // starting the application.
    unit.setApplicationIdentification(identification);

    QCOMPARE(int(fixture.connectTo(unit)), expected);
    QCOMPARE(unit.log().contains(QStringLiteral("run")), started);
    QCOMPARE(unit.log().contains(QStringLiteral("check")), started);
}

void TestKq57kConnect::connectFailures_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("uploadAnswers");

    Faults checkFails;
    checkFails.checkFails = true;
    // A failed check gives the same connection result as a refused identification, but is also
    // reported as a failed upload, hence the one answer in the last column.
    QTest::newRow("check fails") << checkFails << int(Connector::UnsupportedFirmware) << 1;
    Faults away;
    away.neverComesBack = true;
    QTest::newRow("never comes back") << away << int(Connector::NoAnswer) << 0;
    // The port is back, the application does not answer: not started.
    Faults mute;
    // The status comes 700 ms after the question, later than the link waits for it here, so the
    // result is the same as for a unit that stays away.
    mute.lateReplies = {{QStringLiteral("status?"), 700}};
    QTest::newRow("no status after run") << mute << int(Connector::NoAnswer) << 0;
}

void TestKq57kConnect::connectFailures()
{
    QFETCH(Faults, unitFaults);
    QFETCH(int, expected);
    QFETCH(int, uploadAnswers);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit(SimulatedUnit::Mode::Bootloader);
    unit.setFaults(unitFaults);

    QCOMPARE(int(fixture.connectTo(unit)), expected);
    kq57ktest::Recorder& record = fixture.recorder();
    QCOMPARE(record.count(QStringLiteral("deviceInfoChanged")), 0);
    const auto uploads = record.named(QStringLiteral("firmwareWasUploaded"));
    // The count is checked first because the loop below passes without a look when the list is
    // empty.
    QCOMPARE(uploads.size(), uploadAnswers);
    for (const auto& e : uploads)
        QCOMPARE(e.args.at(0).toInt(), int(LocalConnector::UploadDeviceError));
    // The overlay is hidden again.
    QCOMPARE(record.named(QStringLiteral("showLoaderSignal")).last().args.at(0).toBool(), false);
}

void TestKq57kConnect::connectToMissingPort()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    fixture.lister().entries = {kq57kPort(unit.linkPath())};
    LocalConnector& link = fixture.connector();
    fixture.inWorker([&] { link.getSerialDevices(); });
    fixture.inWorker([&] { link.deviceSelected(infoOf(fixture.recorder().named("deviceFound").at(0))); });
    // The unit is unplugged between selection and connection.
    unit.stop();
    // Leaves only what connectDevice emits, so that the full list of names can be compared.
    fixture.recorder().clear();

    fixture.inWorker([&] { link.connectDevice(); });
    // The error is reported before the result, and exactly these two signals are emitted.
    QCOMPARE(fixture.recorder().names(),
             (QStringList{QStringLiteral("communicationError"), QStringLiteral("connectionResult")}));
    QCOMPARE(fixture.recorder().events.last().args.at(0).toInt(), int(Connector::NoAnswer));
    QVERIFY(!fixture.inWorker([&] { return link.isConnected(); }));
}

void TestKq57kConnect::bootloaderEntryAndReset()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    LocalConnector& link = fixture.connector();

    QVERIFY(fixture.inWorker([&] { return link.enterBootloader(); }));
    QCOMPARE(unit.mode(), SimulatedUnit::Mode::Bootloader);
    // checkRunMode does more than look: it finds the unit in its bootloader and starts the
    // application, which is why the mode has changed afterwards.
    QCOMPARE(fixture.inWorker([&] { return link.checkRunMode(); }), Connector::Connected);
    QCOMPARE(unit.mode(), SimulatedUnit::Mode::Application);

    // Gives the factory reset something to undo; without a changed value the comparison with the
    // default configuration would prove nothing.
    unit.setConfiguration(QStringLiteral("config.user[5].name"), QStringLiteral("\"Temp\""));
    // Makes the reset's commands the first entries of the log, as the comparison of its first two
    // lines needs.
    unit.clearLog();
    fixture.inWorker([&] { link.resetDevice(); });
    QCOMPARE(unit.configuration(), SimulatedUnit::defaultConfiguration()); // factory values
    const QStringList log = unit.log();
    // The reset is requested while the application still runs, then the unit is sent to its
    // bootloader and started again from there.
    QCOMPARE(log.mid(0, 2),
             (QStringList{QStringLiteral("config.reset = 1"), QStringLiteral("status.runmode=0")}));
    QVERIFY(log.contains(QStringLiteral("run")));
    QCOMPARE(unit.mode(), SimulatedUnit::Mode::Application);
}

void TestKq57kConnect::unitsThatAnswerTheirOwnWay_data()
{
    QTest::addColumn<Faults>("unitFaults");
    Faults withoutOk;
    withoutOk.runModeWithoutOk = true;
    QTest::newRow("run-mode answer without OK") << withoutOk;
    Faults ownLine;
    ownLine.ownLineBeforeRead = true;
    QTest::newRow("a line of its own before every answer") << ownLine;
    // Part of a line is on the line most of the time: it is never quiet.
    Faults talking;
    // A piece every 40 ms against the settle time of 200 ms set in the test: the line never stays
    // quiet long enough to count as settled.
    talking.talkEveryMs = 40;
    talking.talkInPieces = true;
    QTest::newRow("keeps talking in pieces") << talking;
}

// Found by the search, and connected without waiting out a wait for a piece that is not coming.
void TestKq57kConnect::unitsThatAnswerTheirOwnWay()
{
    QFETCH(Faults, unitFaults);
    kq57ktest::LinkFixture fixture;
    // Starts from the timing in force and changes three values before the link is used. The local
    // copy also supplies the time limits further down.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.pieceWaitMs = 20000;
    timing.resyncMaxMs = 20000;
    timing.settleMs = 200; // longer than a talking unit's pieces are apart
    moduleKQ_57K::LinkTiming::set(timing);
    SimulatedUnit& unit = fixture.addUnit();
    unit.setFaults(unitFaults);
    fixture.lister().entries = {kq57kPort(unit.linkPath())};
    LocalConnector& link = fixture.connector();
    kq57ktest::Recorder& record = fixture.recorder();

    QElapsedTimer clock;
    clock.start();
    fixture.inWorker([&] { link.getSerialDevices(); });
    // The limit is 20000 / 10 = 2000 ms. Waiting out a single piece or a whole resynchronisation
    // would take 20000 ms, so one such wait is enough to fail, while ordinary delays leave plenty
    // of room.
    QVERIFY2(clock.elapsed() < timing.pieceWaitMs / 10, qPrintable(QString::number(clock.elapsed())));
    const auto found = record.named(QStringLiteral("deviceFound"));
    QCOMPARE(found.size(), 1);
    QCOMPARE(infoOf(found.at(0)).serialNumber, QStringLiteral("57K1-23-4567-8901"));
    fixture.inWorker([&] { link.deviceSelected(infoOf(found.at(0))); });

    // Connecting is timed on its own, so a quick search cannot hide a slow connection.
    clock.restart();
    fixture.inWorker([&] { link.connectDevice(); });
    QVERIFY2(clock.elapsed() < timing.pieceWaitMs / 10, qPrintable(QString::number(clock.elapsed())));
    const auto results = record.named(QStringLiteral("connectionResult"));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).args.at(0).toInt(), int(Connector::Connected));
    // In step: the first status read takes the whole status.
    QCOMPARE(fixture.inWorker([&] { return link.readValues(QStringLiteral("status")); }).size(),
             unit.status().size());
}

void TestKq57kConnect::onlineToAUnitInItsBootloader_data()
{
    // A word and not a path, because the unit's path exists only once the fixture has created it;
    // the test turns "unit's" into that path and "another" into one that leads nowhere. Empty
    // means that no session port is set at all.
    QTest::addColumn<QString>("sessionPort");
    QTest::addColumn<QString>("serial"); // the unit's, once it runs; empty: none
    QTest::addColumn<int>("result");     // -1: not selected

    const QString own = QStringLiteral("\"57K12345678901\"");
    QTest::newRow("the session's port, its unit") << "unit's" << own << int(Connector::Connected);
    QTest::newRow("the session's port, another unit") << "unit's" << OtherSerial << int(Connector::OtherUnit);
    // The right port is not proof enough: a started unit that does not report a serial number is
    // not accepted.
    QTest::newRow("the session's port, no serial number")
        << "unit's" << QString() << int(Connector::NoAnswer);
    QTest::newRow("another port") << "another" << own << -1;
    QTest::newRow("no port known") << "" << own << -1;
}

// A unit in its bootloader cannot tell its serial number: selected by serial number ("Online"), one
// is taken for the unit asked for only on the port the session used, and once it runs its serial
// number decides before anything of it is passed on.
void TestKq57kConnect::onlineToAUnitInItsBootloader()
{
    QFETCH(QString, sessionPort);
    QFETCH(QString, serial);
    QFETCH(int, result);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit(SimulatedUnit::Mode::Bootloader);
    unit.setRestartMs(150);
    // The serial number is set while the unit is still in its bootloader, where it cannot be asked
    // for; the link gets to see it only after the start.
    if (serial.isEmpty())
        unit.removeStatus(QStringLiteral("status.system.serial_number"));
    else
        unit.setStatus(QStringLiteral("status.system.serial_number"), serial);
    fixture.lister().entries = {kq57kPort(unit.linkPath())};
    LocalConnector& link = fixture.connector();
    kq57ktest::Recorder& record = fixture.recorder();
    if (!sessionPort.isEmpty()) {
        const QString port = sessionPort == QLatin1String("unit's") ? unit.linkPath() : fixture.missingPath();
        fixture.inWorker([&] { link.setSessionPort(port); });
    }

    DeviceInfo asked;
    asked.type = QStringLiteral("KQ-57K");
    asked.serialNumber = QStringLiteral("57K1-23-4567-8901");
    fixture.inWorker([&] { link.deviceSelected(asked); });
    const auto selected = record.named(QStringLiteral("deviceSelectionResult"));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).args.at(0).toBool(), result >= 0);
    if (result < 0) {
        // A refused selection must not touch the unit: it is neither checked nor started.
        QCOMPARE(unit.mode(), SimulatedUnit::Mode::Bootloader);
        QVERIFY(!unit.log().contains(QStringLiteral("check")));
        return;
    }
    // value(0) gives a default instead of stopping the program when the signal is missing, so the
    // comparison fails in the normal way.
    QCOMPARE(record.named(QStringLiteral("unitPortSelected")).value(0).args.value(0).toString(),
             unit.linkPath());

    record.clear();
    fixture.inWorker([&] { link.connectDevice(); });
    QCOMPARE(record.named(QStringLiteral("connectionResult")).value(0).args.value(0).toInt(), result);
    // Holds for a wrong unit too, since it has to be started before its serial number can be read.
    QCOMPARE(unit.mode(), SimulatedUnit::Mode::Application);
    if (result != Connector::Connected) {
        // Neither identity nor live values may get out for a unit that was not accepted, whether
        // its number was wrong or absent.
        QCOMPARE(unitSignals(record), QStringList());
        return;
    }
    const auto infos = record.named(QStringLiteral("deviceInfoChanged"));
    QVERIFY(!infos.isEmpty());
    for (const auto& e : infos)
        QCOMPARE(infoOf(e).serialNumber, asked.serialNumber);
}

void TestKq57kConnect::anotherUnitAfterARestart_data()
{
    QTest::addColumn<QString>("restart");
    QTest::newRow("firmware upload") << "upload";
    QTest::newRow("factory reset") << "reset";
}

// A restart through the bootloader brings back a unit that reports another serial number: the link
// passes nothing of it on, writes nothing more to it, and says so.
void TestKq57kConnect::anotherUnitAfterARestart()
{
    QFETCH(QString, restart);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    unit.setRestartMs(150);
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    LocalConnector& link = fixture.connector();
    kq57ktest::Recorder& record = fixture.recorder();
    // Changed only after connecting: the link has met the unit under its usual number and finds
    // the other one when it reads the status after the restart, as if the units had been swapped.
    unit.setStatus(QStringLiteral("status.system.serial_number"), OtherSerial);
    unit.clearLog();
    record.clear();

    if (restart == QLatin1String("upload")) {
        QByteArray body(300, '\x11');
        // The file has a header of 8 + 12 = 20 bytes before the 300 bytes of the body: the version
        // padded with zeros to 8, then 12 zeros, the last 4 of which take the checksum.
        QByteArray data = QByteArray("TV70216").leftJustified(8, '\0') + QByteArray(12, '\0') + body;
        // The checksum is computed while its own field at offset 16 is still zero, and only then
        // written there, lowest byte first. Changing the data after this line would make it wrong.
        qToLittleEndian(moduleKQ_57K::firmwareCrc32(data), data.data() + 16);
        // The unit is to receive the body alone, without the 20 header bytes.
        unit.expectImage(body, QStringLiteral("TV70216"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("KQ-57K.gwp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        // Closing writes out what is still buffered; the link opens the file by its path and has
        // to find all 320 bytes.
        file.close();
        fixture.inWorker([&] { link.uploadFirmware(path); });
        const auto answers = record.named(QStringLiteral("firmwareWasUploaded"));
        // The upload has an answer of its own for this case, and it is given exactly once.
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).args.at(0).toInt(), int(LocalConnector::UploadOtherUnit));
    } else {
        fixture.inWorker([&] { link.resetDevice(); });
        // A reset has no such answer, so the other unit is reported as a communication error and
        // the connection is given up.
        QCOMPARE(record.count(QStringLiteral("communicationError")), 1);
        QVERIFY(!fixture.inWorker([&] { return link.isConnected(); }));
    }
    QCOMPARE(unitSignals(record), QStringList());
    const QStringList log = unit.log();
    // After "run" the log holds the one status question that revealed the other number and nothing
    // else. Any further command to that unit would make the list longer and fail.
    QCOMPARE(log.mid(log.indexOf(QStringLiteral("run")) + 1), QStringList{QStringLiteral("status?")});
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
MORVANE_TEST_GUILESS_MAIN(TestKq57kConnect)
#include "tst_kq57kconnect.moc"

// The KQ-57K plug-in suite: the plug-in object, search, connection and live values.

#include "tst_kq57kplugin.h"

#include <QtTest>

using namespace kq57kpluginsuite;

// Qt Test calls this once before the first test function, so the registration is in place for the
// tests that later pass link types through signals.
void TestKq57kPlugin::initTestCase()
{
    moduleKQ_57K::registerLinkMetaTypes();
}

void TestKq57kPlugin::answersAsTheHostExpects()
{
    PluginRig rig;
    KQ_57K& p = *rig.plugin;
    QVERIFY(qobject_cast<Module::Device*>(&p));
    // The meta-object gives the name together with its namespace, so moving or renaming the class
    // breaks this check even though the code still compiles.
    QCOMPARE(QString(p.metaObject()->className()), QStringLiteral("moduleKQ_57K::KQ_57K"));
    QCOMPARE(p.version(), QStringLiteral("0.0.0.035"));
    QCOMPARE(p.deviceType(), QStringLiteral("KQ-57K"));
    QCOMPARE(p.deviceInfo()->type, QStringLiteral("KQ-57K"));
    QCOMPARE(p.deviceInfo()->vorx.enc, 1);
    QVERIFY(p.deviceInfo()->vorx.ms && !p.deviceInfo()->vorx.sessionHack);
    QVERIFY(p.importFilters().isEmpty()); // no model yet

    QWidget* frame = rig.buildWidget();
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());
    // The filters need the model, which buildWidget() brings: the same call gave an empty list
    // before it and gives two entries now.
    QCOMPARE(p.importFilters().size(), 2);
    p.loadStyle(QStringLiteral("/ignored/"));
    QVERIFY(frame->styleSheet().contains(QStringLiteral("#AAE0FF")));
    // The host finds every signal and slot it wires by these signatures.
    for (const char* signature : {"showLoaderSignal(bool)", "showLoaderSignal(bool,QString)",
                                  "lastCreditChanged(qint32)", "checkFirmware(QString&,QString&)",
                                  "uploadFirmware()", "configurationSaveRequest()", "disconnectDevice()"})
        QVERIFY2(p.metaObject()->indexOfMethod(signature) >= 0, signature);
}

// ---- search --------------------------------------------------------------------------

void TestKq57kPlugin::searchWithoutUnitEndsAndStartsAnew()
{
    // A search that finds no unit ends with null, and the call after it begins a new search
    // instead of repeating the old end. The signal marks each start, so two calls must give two
    // signals.
    PluginRig rig;
    QSignalSpy started(rig.plugin.get(), &KQ_57K::getDevicesSignal);
    QVERIFY(!rig.plugin->findConnected());
    QVERIFY(!rig.plugin->findConnected());
    QCOMPARE(started.size(), 2);
}

// findConnected() works like an iterator: one unit a call, then null once the list is used up. A
// caller has to go on calling until it gets null, or the next call continues the old search.
void TestKq57kPlugin::searchHandsOutTwoUnitsThenNull()
{
    PluginRig rig;
    rig.addUnit(QStringLiteral("57K11111111111"));
    rig.addUnit(QStringLiteral("57K22222222222"));
    // 7 differs from the 1 a new object starts with, so finding it in a result below proves that
    // it was taken from this record and not from a fresh default.
    rig.plugin->deviceInfo()->vorx.enc = 7;
    const DeviceInfo* first = rig.plugin->findConnected();
    QVERIFY(first);
    // The record is copied before the next call, so the comparison doesn't depend on how long the
    // returned pointer stays valid or whether its target is filled anew.
    const DeviceInfo a = *first;
    const DeviceInfo* second = rig.plugin->findConnected();
    QVERIFY(second);
    const DeviceInfo b = *second;
    QVERIFY(!rig.plugin->findConnected());
    // The order in which two units are found is left open: the test asks for two different serial
    // numbers and not for a certain one first.
    QStringList serials{a.serialNumber, b.serialNumber};
    serials.sort();
    QCOMPARE(serials.size(), 2);
    QVERIFY(serials.at(0) != serials.at(1));
    QCOMPARE(a.vorx.enc, 7); // the tunnel defaults come from the object's own record
    QCOMPARE(a.type, QStringLiteral("KQ-57K"));
}

void TestKq57kPlugin::stopSearchEndsTheWaitAtOnce()
{
    // The search may wait 60000 ms here, so neither its own limit nor the unit can end it early:
    // the unit answers after 1500 ms and the stop comes after 50 ms.
    PluginRig rig(60000);
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    kq57ksim::Faults slow;
    slow.lateMs = 1500; // the unit answers the probe late
    unit.setFaults(slow);
    // Timings are set as a whole, so the current ones are fetched, one is changed and the set is
    // handed back; the others keep their values. 2500 ms for a piece is longer than the unit's
    // 1500 ms delay, so the late answer still counts as an answer.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.pieceWaitMs = 2500;
    moduleKQ_57K::LinkTiming::set(timing);

    // The timer fires while findConnected() is still waiting, which works because that wait keeps
    // the event loop running. A wait that blocked the thread would hold the stop back until the
    // search was over.
    QTimer::singleShot(50, rig.plugin.get(), [&] { rig.plugin->stopSearch(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!rig.plugin->findConnected());
    // The limit lies below the unit's 1500 ms: a return after, say, 1510 ms would mean that the
    // answer ended the wait, not the stop.
    QVERIFY2(clock.elapsed() < 1400, "the wait ran on after stopSearch()");
}

void TestKq57kPlugin::searchAfterAProbeThatOutlastedItsWait_data()
{
    // The text in this column picks the branches of the test below, so a new row needs a branch
    // there or it runs the way "overlapping" or "nothing" doesn't.
    QTest::addColumn<QString>("road");
    QTest::newRow("the late probe found nothing; the unit answers now") << QStringLiteral("nothing");
    QTest::newRow("the late probe found a unit; another took its place") << QStringLiteral("replaced");
    QTest::newRow("the next search starts while the late probe runs") << QStringLiteral("overlapping");
    QTest::newRow("the link ended with a probe never run") << QStringLiteral("link ended");
}

// A probe that outlasts the search's wait ends after the search gave up: what it found, and that
// it ended, belong to no search. The next search waits for its own probe and lists the units that
// answer it, not the ones an earlier probe found.
void TestKq57kPlugin::searchAfterAProbeThatOutlastedItsWait()
{
    QFETCH(QString, road);
    PluginRig rig(300);
    kq57ksim::SimulatedUnit& first = rig.addUnit(QStringLiteral("57K11111111111"));
    kq57ksim::Faults slow;
    // A silent unit gives the probe nothing to end on before the 2000 ms piece wait, so in this
    // row too it outlasts the search's 300 ms.
    if (road == QLatin1String("nothing"))
        slow.silent = true;
    else
        slow.lateMs = 1000; // each answer within the piece wait, the probe beyond the search's wait
    first.setFaults(slow);
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.pieceWaitMs = 2000;
    moduleKQ_57K::LinkTiming::set(timing);

    // The search gives up after 300 ms and lists nothing, while its probe is still under way. The
    // rest of the test depends on that leftover probe.
    QVERIFY(rig.search().isEmpty());
    if (road == QLatin1String("link ended")) {
        // A second search gives up while its probe still waits behind the first; then the link
        // ends, before that probe ever runs.
        QVERIFY(rig.search().isEmpty());
        // Ending the link drops the second probe while it is still queued. The events posted by
        // then are delivered before the next search, so that search meets the state the link left
        // behind.
        rig.plugin->disconnectDevice();
        QCoreApplication::processEvents();
    }
    // Set before the late probe ends: the next search may wait long enough for its own probe,
    // however busy the machine.
    QVERIFY(rig.plugin->setTimings({{QStringLiteral("searchWaitMs"), 20000}}));
    if (road == QLatin1String("nothing") || road == QLatin1String("replaced")) {
        // The spy has to be in place before the late probe ends, since a signal sent earlier isn't
        // recorded and the wait would then run its full 30 seconds. Once it has arrived, the next
        // search begins with no probe under way.
        QSignalSpy probeEnded(rig.plugin->connector(), SIGNAL(allDevicesFound()));
        QVERIFY(probeEnded.wait(30000));
    }

    // The unit is created with the plain number 57K11111111111 and listed in groups of 4, 2, 4 and
    // 4 characters: 57K1-11-1111-1111.
    QString present = QStringLiteral("57K1-11-1111-1111");
    if (road == QLatin1String("replaced")) {
        // The late probe did find this unit. With it stopped and another one in its place, a
        // result kept from that probe would show up as the wrong serial number.
        first.stop();
        rig.addUnit(QStringLiteral("57K22222222222"));
        present = QStringLiteral("57K2-22-2222-2222");
    } else if (road != QLatin1String("overlapping")) {
        // Default faults make the unit answer normally again. In the "overlapping" row it stays
        // slow, so that the old probe is still running when the next search starts.
        first.setFaults(kq57ksim::Faults());
    }
    QStringList listed;
    for (const DeviceInfo& d : rig.search())
        listed << d.serialNumber;
    // The whole list is compared, so a unit reported twice, once by the old probe and once by the
    // new one, fails as well as a missing one.
    QCOMPARE(listed, QStringList{present});
}

// ---- connection ------------------------------------------------------------------------

void TestKq57kPlugin::connectsToARunningUnit()
{
    PluginRig rig;
    rig.addUnit(QStringLiteral("57K12345678901"));
    // No button press is queued: this answerer is here to record boxes, and the empty record at
    // the end shows that a normal connect raises none.
    ModalAnswerer answerer;
    QVERIFY(rig.connectFirst());
    QVERIFY(qobject_cast<LocalConnector*>(rig.plugin->connector()));
    QCOMPARE(rig.plugin->deviceInfo()->vorx.enc, 1);
    QVERIFY(!rig.information(Serial).isEmpty());
    // The serial number must agree in both places it is kept, the information table and the device
    // record. The check before it rules out that they agree by both being empty.
    QCOMPARE(rig.information(Serial), rig.plugin->deviceInfo()->serialNumber);
    QCOMPARE(rig.information(Firmware), QStringLiteral("TV70215"));
    QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
}

void TestKq57kPlugin::declinedFirmwareOfferStartsNoSession_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("first connect") << false;
    QTest::newRow("Online after a loaded session") << true;
}

// A unit left in its bootloader answers nothing a session asks: the offer declined, no session
// starts with it. At the program's first connect the device work ends, back at the start;
// "Online" leaves the session offline. Nothing more is said either way.
void TestKq57kPlugin::declinedFirmwareOfferStartsNoSession()
{
    QFETCH(bool, online);
    using Mode = kq57ksim::SimulatedUnit::Mode;
    PluginRig rig;
    // The "Online" row needs a working session first, so its unit starts in the application and is
    // put into the bootloader after the disconnect. The other row meets the bootloader at once.
    kq57ksim::SimulatedUnit& unit = rig.addUnit(QString(), online ? Mode::Application : Mode::Bootloader);
    // The same identification holds during the quiet first session of the "Online" row, so what
    // brings the offer later is the bootloader mode.
    unit.setApplicationIdentification("TV47290\r\n");
    if (online) {
        ModalAnswerer quiet;
        QVERIFY(rig.connectFirst());
        QVERIFY(rig.load());
        QVERIFY2(quiet.records().isEmpty(), qPrintable(problems(quiet)));
        rig.plugin->disconnectDevice();
        unit.setMode(Mode::Bootloader);
    }
    // The spies are created after the first session of the "Online" row; otherwise its state
    // changes would be counted with those of the connect under test.
    QSignalSpy close(rig.plugin.get(), &KQ_57K::close);
    QSignalSpy state(rig.plugin.get(), &KQ_57K::connectionStateChangedSignal);
    ModalAnswerer answerer;
    // The answer has to be queued before the connect, because the box is modal and the call
    // doesn't return until it is closed.
    answerer.press(QMessageBox::No);
    const bool connected = online ? rig.plugin->connectDevice(SourceLocal) : rig.connectFirst();
    QVERIFY(!connected);
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?"));
    QCOMPARE(close.size(), online ? 0 : 1);
    if (!online)
        QCOMPARE(close.first(), (QVariantList{false, true}));
    // The connector goes away some time after the failed call has returned, so the check repeats
    // until it is null instead of looking once.
    QTRY_VERIFY(!rig.plugin->connector());
    QVERIFY(!state.isEmpty());
    QCOMPARE(state.last().first().value<ConnectionState>(), ConnectionNone);
    QTest::qWait(300); // a box of a read or poll that failed would come now
    QCOMPARE(answerer.records().size(), 1);
    // Declining must leave the unit untouched: no firmware body has reached it and it is still in
    // the bootloader.
    QVERIFY(unit.programmedBody().isEmpty());
    QCOMPARE(unit.mode(), Mode::Bootloader);
}

void TestKq57kPlugin::silentUnitGetsTheBoxAndFalse()
{
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    // The unit must answer the search and fall silent before the connect. That is why the search,
    // the widget and the copying of the record are separate steps here instead of one
    // connectFirst().
    const QList<DeviceInfo> found = rig.search();
    QCOMPARE(found.size(), 1);
    rig.buildWidget();
    *rig.plugin->deviceInfo() = found.first();
    kq57ksim::Faults silent;
    silent.silent = true;
    unit.setFaults(silent);
    {
        // The program's first connect: the host reports the failure as it ends the device work.
        ModalAnswerer answerer;
        QSignalSpy state(rig.plugin.get(), &KQ_57K::connectionStateChangedSignal);
        QVERIFY(!rig.plugin->connectDevice(SourceLocal));
        QCOMPARE(answerer.records().size(), 0);
        QVERIFY(!state.isEmpty());
        QTRY_VERIFY(!rig.plugin->connector()); // the session's connector is gone with its thread
    }
    // A connect again within a session that has shown a configuration: the plug-in says it.
    rig.plugin->connectDevice(SourceOffline);
    // This load makes the difference between the two parts: the connect after it fails in the same
    // way as the first one, but now the plug-in raises the box itself.
    QVERIFY(rig.load());
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QVERIFY(!rig.plugin->connectDevice(SourceLocal));
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Zařízení neodpovídá!"));
}

void TestKq57kPlugin::offlineAndUnknownSources()
{
    PluginRig rig;
    rig.buildWidget();
    // An offline connect has no unit to ask, so the table can be filled from the record alone. The
    // values are therefore set before the connect.
    rig.plugin->deviceInfo()->serialNumber = QStringLiteral("57K00000000007");
    rig.plugin->deviceInfo()->hardwareVersion = QStringLiteral("HW3");
    rig.plugin->deviceInfo()->vorx.phone = QStringLiteral("+420777000111");
    QVERIFY(rig.plugin->connectDevice(SourceOffline));
    QVERIFY(!rig.plugin->connector());
    QCOMPARE(rig.information(Serial), QStringLiteral("57K00000000007"));
    QCOMPARE(rig.information(Hardware), QStringLiteral("HW3"));
    // Row 11, which has no name in InformationRow, shows the phone number of the tunnel
    // parameters.
    QCOMPARE(rig.information(11), QStringLiteral("+420777000111"));

    QVERIFY(!rig.plugin->connectDevice(SourceNone));
    QVERIFY(!rig.plugin->connector());
}

// ---- live values -----------------------------------------------------------------------

void TestKq57kPlugin::liveValuesFillTheCells()
{
    // No unit is added: the slots are called directly, so the test covers the way from a reported
    // value to the text of a cell and needs no link.
    PluginRig rig;
    rig.buildWidget();
    KQ_57K& p = *rig.plugin;
    struct Case
    {
        const char* what;
        std::function<void()> emitValue;
        Framework::Model* model;
        // Column comes before row, as in rig.cell(); swapping them in a case would check another
        // cell without any error from the compiler.
        int column;
        int row;
        QString expected;
    };
    // Voltages come in thousandths of a volt and are cut, not rounded: 12680 gives 12.6V, where
    // rounding would give 12.7V. The supply has no space before the unit, the inputs have one. A
    // negative signal is shown as 0%.
    const QList<Case> cases = {
        {"rssi below zero", [&] { p.rssiChanged(-5); }, rig.informations(), 1, Rssi, QStringLiteral("0%")},
        {"rssi", [&] { p.rssiChanged(21); }, rig.informations(), 1, Rssi, QStringLiteral("21%")},
        {"supply under half a volt", [&] { p.voltageChanged(499); }, rig.informations(), 1, Voltage,
         QStringLiteral("0V")},
        {"supply cut to tenths", [&] { p.voltageChanged(12680); }, rig.informations(), 1, Voltage,
         QStringLiteral("12.6V")},
        {"input voltage",
         [&] {
             p.inputVoltageChanged(Connector::Inputs{5000, 0, 0, 0});
         },
         rig.inputs(), 9, 0, QStringLiteral("5 V")},
        {"input voltage D",
         [&] {
             // The place in the structure decides the row: the fourth value belongs to row 3, and
             // 12345 is cut to 12.3 V.
             p.inputVoltageChanged(Connector::Inputs{0, 0, 0, 12345});
         },
         rig.inputs(), 9, 3, QStringLiteral("12.3 V")},
        {"input counter C",
         [&] {
             // The four counters all differ, so a value put into the wrong row can't pass by
             // chance.
             p.inputCountersChanged(Connector::Inputs{1, 2, 33, 4});
         },
         rig.inputs(), 8, 2, QStringLiteral("33")},
        {"output counter Y",
         [&] {
             p.outputCountersChanged(Connector::Outputs{5, 66});
         },
         rig.outputs(), 10, 1, QStringLiteral("66")},
        {"operator", [&] { p.operatorChanged(QStringLiteral("Operator CZ")); }, rig.informations(), 1,
         Operator, QStringLiteral("Operator CZ")},
        {"credit", [&] { p.lastCreditChanged(250); }, rig.informations(), 1, Credit, QStringLiteral("250")},
        {"sms sent", [&] { p.smsSentChanged(7); }, rig.informations(), 1, SmsSent, QStringLiteral("7")},
        {"service sms sent", [&] { p.serviceSmsSentChanged(2); }, rig.informations(), 1, ServiceSmsSent,
         QStringLiteral("2")},
        {"imei", [&] { p.imeiChanged(QStringLiteral("356938035643809")); }, rig.informations(), 1, 7,
         QStringLiteral("356938035643809")},
        {"input active",
         [&] {
             // States come as a list whose index is the row: entry 1 is active and fills row 1,
             // and the next case checks row 0 of the same list.
             p.inputStatesChanged({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive});
         },
         rig.inputs(), 5, 1, QStringLiteral("Aktivní")},
        {"input inactive",
         [&] {
             p.inputStatesChanged({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive});
         },
         rig.inputs(), 5, 0, QStringLiteral("Neaktivní")},
        {"output on",
         [&] {
             p.outputStatesChanged({IoStateInactive, IoStateActive});
         },
         rig.outputs(), 8, 1, QStringLiteral("Zapnut")},
        {"output off",
         [&] {
             p.outputStatesChanged({IoStateInactive, IoStateActive});
         },
         rig.outputs(), 8, 0, QStringLiteral("Vypnut")},
    };
    // The cases share one rig and run in list order, each checked right after its slot. What the
    // last ones leave in the tables is the starting point of the checks after the loop.
    for (const Case& c : cases) {
        c.emitValue();
        QVERIFY2(rig.cell(c.model, c.column, c.row) == c.expected,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what),
                                                         rig.cell(c.model, c.column, c.row))));
    }
    // Live values are the unit's, never an edit.
    QVERIFY(!p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
    // The colours follow the last input states of the list above: row 1 active in red, row 0
    // inactive in dark green.
    QCOMPARE(qvariant_cast<QColor>(rig.inputs()->data(5, 1, Qt::ForegroundRole)), QColor(Qt::red));
    QCOMPARE(qvariant_cast<QColor>(rig.inputs()->data(5, 0, Qt::ForegroundRole)), QColor(Qt::darkGreen));

    // The test button of Y stays off until the next state of the outputs.
    p.testOutput(1);
    QCOMPARE(rig.outputs()->data(9, 1, Framework::Model::EnabledRole).toBool(), false);
    p.outputStatesChanged({IoStateInactive, IoStateInactive});
    QCOMPARE(rig.outputs()->data(9, 1, Framework::Model::EnabledRole).toBool(), true);

    // State 3 keeps the row; an unknown state is logged and keeps it too.
    p.inputStatesChanged({IoStateUnknown, IoStateUnknown, IoStateUnknown, IoStateUnknown});
    QCOMPARE(rig.cell(rig.inputs(), 5, 1), QStringLiteral("Aktivní"));
    // The expected message has to be announced before the call that logs it. Qt Test then also
    // fails the test if the message doesn't come.
    QTest::ignoreMessage(QtDebugMsg, "Unknown input state! 1");
    p.inputStatesChanged({IoStateInactive, IoStateWarning, IoStateInactive, IoStateInactive});
    QCOMPARE(rig.cell(rig.inputs(), 5, 1), QStringLiteral("Aktivní"));
}

void TestKq57kPlugin::sessionWiringIsUniqueShortListsReachTheHost()
{
    PluginRig rig;
    rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    auto* link = qobject_cast<LocalConnector*>(p.connector());
    QVERIFY(link);
    p.showActual(); // a third connectStatus, which also asks for every value again
    // The answers to the values just asked for get time to arrive before the spies exist, so they
    // aren't counted as the signals sent by hand below.
    QTest::qWait(300);
    QCoreApplication::processEvents();

    QSignalSpy inputs(&p, &KQ_57K::inputStatesSignal);
    QSignalSpy outputs(&p, &KQ_57K::outputStatesSignal);
    const QString before = rig.cell(rig.inputs(), 5, 0);
    // Three states for a table of four inputs: the host gets the list as it is, while the table
    // leaves its rows alone. The signal is emitted in the test's own thread and handled before
    // emit returns, so the checks need no waiting.
    emit link->inputStatesChanged({IoStateActive, IoStateActive, IoStateActive});
    emit link->outputStatesChanged({IoStateActive});
    QCOMPARE(inputs.size(), 1); // once, however often the status was wired
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(inputs.first().first().value<QList<IoState>>().size(), 3);
    QCOMPARE(rig.cell(rig.inputs(), 5, 0), before); // too short for the table
    emit link->rssiChanged(30);
    QCOMPARE(rig.information(Rssi), QStringLiteral("30%"));

    // Leaving the live view removes every live connection and empties the live values.
    emit link->inputStatesChanged({IoStateActive, IoStateInactive, IoStateInactive, IoStateInactive});
    // Row 0 is made active first; the inactive state sent after showHistory() would change it if a
    // live connection were left.
    QCOMPARE(rig.cell(rig.inputs(), 5, 0), QStringLiteral("Aktivní"));
    p.showHistory();
    // Cleared after the switch to the history, so the spy holds nothing but what gets through
    // afterwards.
    inputs.clear();
    emit link->inputStatesChanged({IoStateInactive, IoStateInactive, IoStateInactive, IoStateInactive});
    emit link->rssiChanged(40);
    emit link->inputsCountersChanged(Connector::Inputs{9, 9, 9, 9});
    QVERIFY(inputs.isEmpty());
    QCOMPARE(rig.cell(rig.inputs(), 5, 0), QStringLiteral("Aktivní")); // states are kept
    for (int row : {Voltage, Rssi, Operator, Credit, SmsSent, ServiceSmsSent})
        QVERIFY2(rig.information(row).isEmpty(), qPrintable(QString::number(row)));
    for (int row = 0; row < 4; ++row) {
        QVERIFY(rig.cell(rig.inputs(), 8, row).isEmpty());
        QVERIFY(rig.cell(rig.inputs(), 9, row).isEmpty());
    }
    QVERIFY(rig.cell(rig.outputs(), 10, 0).isEmpty());
    QVERIFY(!rig.information(Serial).isEmpty()); // identity stays
}

void TestKq57kPlugin::deviceRecordKeepsHeldAccessCodeAndTunnelParameters()
{
    PluginRig rig;
    rig.buildWidget();
    KQ_57K& p = *rig.plugin;
    // The reported record below carries no access code. The one held here must survive it, and the
    // difference is what sets the flag and the state checked at the end.
    p.deviceInfo()->accessCode = QStringLiteral("1234");
    p.deviceInfo()->vorx.phone = QStringLiteral("+420777000111");
    DeviceInfo reported;
    reported.serialNumber = QStringLiteral("57K99");
    reported.firmwareVersion = QStringLiteral("TV70216");
    // A phone number that differs from the held one shows that tunnel parameters are not taken
    // over from a report, unlike the firmware version, which reaches the table.
    reported.vorx.phone = QStringLiteral("+1");
    p.onDeviceInfoChange(reported);
    QCOMPARE(p.deviceInfo()->accessCode, QStringLiteral("1234"));
    QVERIFY(p.accessCodeChanged);
    QCOMPARE(p.deviceInfo()->type, QStringLiteral("KQ-57K"));
    QCOMPARE(p.deviceInfo()->vorx.phone, QStringLiteral("+420777000111"));
    QCOMPARE(rig.information(Firmware), QStringLiteral("TV70216"));
    QVERIFY(p.configurationState().testFlag(AccessCodeChanged));
}

// Stands once for the whole class: the test functions defined in the suite's other source files
// run from this same program.
MORVANE_TEST_MAIN(TestKq57kPlugin)

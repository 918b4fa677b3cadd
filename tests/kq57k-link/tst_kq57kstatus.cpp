// Status poll, device-information helpers, clock and the connector's meta-object
// of the KQ-57K link.
#include "linkfixture.h"
#include "linktiming.h"
#include "remoteconnector.h"
#include "testenvironment.h"

#include <QtTest>

using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
using moduleKQ_57K::LocalConnector;
using IoMap = QMap<QString, IoState>;

namespace {
// Turns the states into plain ints, the form in which the tests compare recorded arguments, with
// one entry for each input or output in order.
QVariantList states(std::initializer_list<IoState> list)
{
    QVariantList result;
    for (IoState state : list)
        result += int(state);
    return result;
}

// A connected link whose status was already read once.
struct PolledLink
{
    // The fixture has to stay the first member, because the initialisers of the two references
    // below call it and members are built in the order of their declaration.
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    LocalConnector& link = fixture.connector();

    // Ends the process when the connection fails, since a constructor has no result by which the
    // calling test could learn of it. The forced read then gives the link a set of known values,
    // so a later unforced poll has something to compare with.
    PolledLink()
    {
        if (fixture.connectTo(unit) != Connector::Connected)
            qFatal("no connection");
        ping(true);
    }
    // Runs one poll in the link's own thread. The record is cleared first, so afterwards it holds
    // just what this poll emitted. The tests read it straight after this returns and so rely on
    // the signals having arrived by then.
    void ping(bool force)
    {
        fixture.recorder().clear();
        fixture.inWorker([&] { link.ping(force); });
    }
    kq57ktest::Recorder& record() { return fixture.recorder(); }
};
} // namespace

class TestKq57kStatus : public QObject
{
    Q_OBJECT
private slots:
    void serialNumber_data();
    void serialNumber();
    void ioSummary_data();
    void ioSummary();
    void zoneSuffix_data();
    void zoneSuffix();

    void forcedPollEmitsEverything();
    void pollEmitsOnlyChanges();
    void emptyStatusEndsPoll();
    void loadStartsPollAndDisconnectStopsIt();

    void clock_data();
    void clock();

    void connectorMetaObject();
    void queuedDeliveryOfRegisteredTypes();
};

void TestKq57kStatus::serialNumber_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // The text is cut after 4, 6 and 10 characters: 57K1, 23, 4567, 8901. The rows with 13 and 15
    // characters show that a length one off is passed through unchanged and not cut at the same
    // places.
    QTest::newRow("14 characters") << "57K12345678901"
                                   << "57K1-23-4567-8901";
    QTest::newRow("13 characters") << "57K1234567890"
                                   << "57K1234567890";
    QTest::newRow("15 characters") << "57K123456789012"
                                   << "57K123456789012";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKq57kStatus::serialNumber()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(LocalConnector::formatSerialNumber(raw), shown);
}

void TestKq57kStatus::ioSummary_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<IoMap>("inputs");
    QTest::addColumn<IoMap>("outputs");

    const IoMap in{
        {"A", IoStateInactive}, {"B", IoStateActive}, {"C", IoStateActive}, {"D", IoStateInactive}};
    // Six pairs and five blanks make 17 characters, the length at which the outputs are decoded
    // too. Here C2 is expected as active just like B1, so a digit of 2 counts as active.
    QTest::newRow("all six") << "A0 B1 C2 D0 X1 Y0" << in
                             << IoMap{{"X", IoStateActive}, {"Y", IoStateInactive}};
    // One character short of 17, so no output is reported at all, not even X, whose pair is
    // complete.
    QTest::newRow("16 characters: inputs only") << "A0 B1 C2 D0 X1 Y" << in << IoMap{};
    QTest::newRow("13 characters: inputs only") << "A0 B1 C2 D0 X" << in << IoMap{};
    // The four input pairs are complete after 11 characters, but at 12 nothing is decoded yet. The
    // inputs need 13, as the row above shows.
    QTest::newRow("12 characters: nothing") << "A0 B1 C2 D0 " << IoMap{} << IoMap{};
    QTest::newRow("empty") << "" << IoMap{} << IoMap{};
}

void TestKq57kStatus::ioSummary()
{
    QFETCH(QString, summary);
    QFETCH(IoMap, inputs);
    QFETCH(IoMap, outputs);
    const auto decoded = LocalConnector::decodeIoSummary(summary);
    QCOMPARE(decoded.first, inputs);
    QCOMPARE(decoded.second, outputs);
}

void TestKq57kStatus::zoneSuffix_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plus two digits") << "2026-12-17,08:15:00+04"
                                     << "2026-12-17,08:15:00";
    // The date contains -12 and -17, which look like a sign and two digits as well. They have to
    // survive, so the suffix may be matched at the end of the text only.
    QTest::newRow("minus two digits") << "2026-12-17,08:15:00-20"
                                      << "2026-12-17,08:15:00";
    QTest::newRow("sign and one digit stays") << "2026-12-17,08:15:00+4"
                                              << "2026-12-17,08:15:00+4";
    // With three digits after the sign the whole text is kept, so neither +12 nor the last digits
    // may be cut off.
    QTest::newRow("three digits keep the first") << "08:15:00+123"
                                                 << "08:15:00+123";
    QTest::newRow("no zone") << "08:15:00"
                             << "08:15:00";
}

void TestKq57kStatus::zoneSuffix()
{
    QFETCH(QString, time);
    QFETCH(QString, shown);
    QCOMPARE(LocalConnector::removeZoneSuffix(time), shown);
}

void TestKq57kStatus::forcedPollEmitsEverything()
{
    // The constructor has already done one forced read, so all values are known to the link when
    // the second one starts. Whatever is recorded here comes from the force flag and not from a
    // change.
    PolledLink p;
    p.ping(true); // nothing changed since the first read
    kq57ktest::Recorder& r = p.record();

    const QStringList groups{"inputStatesChanged", "inputsCountersChanged", "outputStatesChanged",
                             "outputsCountersChanged", "inputsVoltageChanged"};
    // The single-value signals are filtered out, so the comparison fixes the order of the five
    // groups among themselves and also that each is sent exactly once.
    QStringList groupOrder;
    for (const QString& name : r.names()) {
        if (groups.contains(name))
            groupOrder += name;
    }
    QCOMPARE(groupOrder, groups);
    // The recorder lays a list argument out as separate arguments, one for each input or output,
    // so the whole list of arguments is compared and not just the first.
    QCOMPARE(r.named("inputStatesChanged").at(0).args,
             states({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive}));
    QCOMPARE(r.named("inputsCountersChanged").at(0).args, (QVariantList{101, 102, 103, 104}));
    QCOMPARE(r.named("outputStatesChanged").at(0).args, states({IoStateInactive, IoStateInactive}));
    QCOMPARE(r.named("outputsCountersChanged").at(0).args, (QVariantList{10, 20}));
    QCOMPARE(r.named("inputsVoltageChanged").at(0).args, (QVariantList{1201, 1202, 1203, 1204}));

    const QList<QPair<QString, QVariant>> singles{{"rssiChanged", 21},
                                                  {"operatorChanged", "Operator CZ"},
                                                  {"lastCreditChanged", 250},
                                                  {"smsSentChanged", 7},
                                                  {"serviceSmsSentChanged", 2},
                                                  {"voltageChanged", 12150},
                                                  {"imeiChanged", "356938035643809"},
                                                  {"timeChanged", "2026-12-17,08:15:00"},
                                                  {"protocolVersionChanged", "1.4"},
                                                  {"firmwareChanged", "TV70215"}};
    for (const auto& single : singles) {
        // The count comes first because QCOMPARE leaves the test on a mismatch, so the at(0) in
        // the next line is never reached with an empty list.
        QCOMPARE(r.count(single.first), 1);
        QCOMPARE(r.named(single.first).at(0).args.at(0), single.second);
    }
    QCOMPARE(r.count("flashIndicator"), 1);
    // The indicator flashes once for the whole poll and after the value signals, not once for each
    // value.
    QCOMPARE(r.names().last(), QStringLiteral("flashIndicator"));
}

void TestKq57kStatus::pollEmitsOnlyChanges()
{
    PolledLink p;
    // This is a reference to the fixture's recorder, which each ping clears, so it shows the
    // latest poll at every step. The steps build on each other: the unit keeps what earlier steps
    // set, and the link compares with the values it read last.
    kq57ktest::Recorder& r = p.record();

    p.ping(false);
    QVERIFY2(r.events.isEmpty(), qPrintable(r.names().join(' ')));

    // The value is set as the unit sends it, in quotes and with a zone suffix. The signal carries
    // it without either, as 2026-12-17,08:15:01.
    p.unit.setStatus("status.system.time", "\"2026-12-17,08:15:01-04\"");
    p.ping(false);
    QCOMPARE(r.names(), QStringList{"timeChanged"});
    QCOMPARE(r.events.at(0).args.at(0), QVariant("2026-12-17,08:15:01"));

    // Voltages and the supply voltage do not flash either.
    p.unit.setStatus("status.input_voltage[3]", "900");
    p.unit.setStatus("status.system.voltage", "11800");
    p.ping(false);
    // The signals follow the link's own order and not the order of the changes: the supply voltage
    // was set second but is reported first.
    QCOMPARE(r.names(), (QStringList{"voltageChanged", "inputsVoltageChanged"}));
    // The index in the key counts from 1, so input_voltage[3] is the third value. The other three
    // are sent along unchanged.
    QCOMPARE(r.named("inputsVoltageChanged").at(0).args, (QVariantList{1201, 1202, 900, 1204}));

    // One relay changes: the whole group goes out, and the indicator flashes.
    p.unit.setStatus("status.relay[2]", "true");
    p.unit.setStatus("status.relay_counter[2]", "21");
    p.ping(false);
    QCOMPARE(r.names(), (QStringList{"outputStatesChanged", "outputsCountersChanged", "flashIndicator"}));
    // Key relay[2] is the second output, so the list goes from inactive, inactive to inactive,
    // active. The counters likewise go from 10, 20 to 10, 21.
    QCOMPARE(r.events.at(0).args, states({IoStateInactive, IoStateActive}));
    QCOMPARE(r.events.at(1).args, (QVariantList{10, 21}));

    // A missing member of a group counts as inactive or 0.
    p.unit.removeStatus("status.input[2]");
    p.unit.setStatus("status.input[4]", "true");
    p.ping(false);
    QCOMPARE(r.names(), (QStringList{"inputStatesChanged", "flashIndicator"}));
    QCOMPARE(r.events.at(0).args, states({IoStateInactive, IoStateActive, IoStateInactive, IoStateActive}));

    // An unknown key is kept, but says nothing.
    p.unit.setStatus("status.gsm.band", "900");
    p.ping(false);
    QVERIFY(r.events.isEmpty());
    // The values are fetched in the worker thread, where the link lives and where its polls change
    // them. Reading them directly from the test's thread could meet a poll halfway.
    QCOMPARE(p.fixture.inWorker([&] { return p.link.lastStatusValues(); }).value("status.gsm.band"),
             QVariant(900));
}

void TestKq57kStatus::emptyStatusEndsPoll()
{
    PolledLink p;
    // The timer has to run before the unit falls silent, since here the failing read must come
    // from the poll itself and not from a call of the test.
    p.fixture.inWorker([&] { p.link.startPolling(); });
    Faults quiet;
    quiet.silent = true;
    p.unit.setFaults(quiet);

    QVERIFY(p.record().waitFor("communicationError"));
    QVERIFY(!p.fixture.inWorker([&] { return p.link.isConnected(); }));
    // The count is taken after the error was received. A timer still running would raise it during
    // the wait below.
    const int asked = p.unit.log().count("status?");
    QTest::qWait(200); // four poll intervals
    QCOMPARE(p.unit.log().count("status?"), asked);
    // The failure is reported once when the poll ends and not again for each further interval.
    QCOMPARE(p.record().count("communicationError"), 1);

    // A ping while not connected does nothing.
    p.unit.setFaults(Faults());
    p.ping(true);
    QVERIFY(p.record().events.isEmpty());
    QCOMPARE(p.unit.log().count("status?"), asked);
}

void TestKq57kStatus::loadStartsPollAndDisconnectStopsIt()
{
    PolledLink p;
    // The log and the record both start empty here, so the counts below include the two loads but
    // not the connection and the first read.
    p.unit.clearLog();
    p.record().clear();
    p.fixture.inWorker([&] { p.link.load(nullptr); });
    p.fixture.inWorker([&] { p.link.load(nullptr); }); // one timer connection only
    QCOMPARE(p.record().count("rssiChanged"), 2);      // each load forces a full poll
    // Two requests belong to the two loads, so a count of five is reached only if the timer adds
    // its own. The macro keeps checking until then or until its timeout.
    QTRY_VERIFY(p.unit.log().count("status?") >= 5);

    // Commands pause the poll and it goes on afterwards.
    p.fixture.inWorker([&] { p.link.resetSentSms(); });
    // The count is taken after the command has returned, so a higher one later proves that the
    // poll was taken up again.
    const int beforeChange = p.unit.log().count("status?");
    p.unit.setStatus("status.gsm.rssi", "9");
    // The two forced polls have already recorded two of these signals, so the wait is for the
    // third. Clearing the record in between would make it wait for too many.
    QVERIFY(p.record().waitFor("rssiChanged", 3));
    QCOMPARE(p.record().named("rssiChanged").last().args.at(0), QVariant(9));
    QVERIFY(p.unit.log().count("status?") > beforeChange);
    QVERIFY(p.unit.log().contains("status.gsm.sms_sent = 0"));

    // The count is read after disconnectDevice() has finished in the worker thread, so no request
    // of a poll still under way can slip in between the two readings.
    p.fixture.inWorker([&] { p.link.disconnectDevice(); });
    const int asked = p.unit.log().count("status?");
    QTest::qWait(200);
    QCOMPARE(p.unit.log().count("status?"), asked);
}

void TestKq57kStatus::clock_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QStringList>("lines");

    const QDate day(2026, 12, 17);
    // Hour, minute and second are all below ten, so the expected 08:05:09 also checks that each is
    // padded with a zero.
    const QTime at(8, 5, 9);
    const QString sync0 = "config.system.clock_sync_source = 0";
    QTest::newRow("UTC") << QDateTime(day, at, Qt::UTC)
                         << QStringList{sync0, "status.system.time = \"2026-12-17,08:05:09+00\""};
    // The zone is sent in quarter hours: 3600 s / 900 s = 4, written as +04.
    QTest::newRow("one hour east") << QDateTime(day, at, Qt::OffsetFromUTC, 3600)
                                   << QStringList{sync0, "status.system.time = \"2026-12-17,08:05:09+04\""};
    // Here -3600 / 900 = -4, and the text has no zero in front of the digit, unlike +04.
    QTest::newRow("one hour west") << QDateTime(day, at, Qt::OffsetFromUTC, -3600)
                                   << QStringList{sync0, "status.system.time = \"2026-12-17,08:05:09-4\""};
    // Half hours come out whole because of the quarters: 19800 / 900 = 22, and in the row below
    // -12600 / 900 = -14.
    QTest::newRow("five and a half hours east")
        << QDateTime(day, at, Qt::OffsetFromUTC, 19800)
        << QStringList{sync0, "status.system.time = \"2026-12-17,08:05:09+22\""};
    QTest::newRow("three and a half hours west")
        << QDateTime(day, at, Qt::OffsetFromUTC, -12600)
        << QStringList{sync0, "status.system.time = \"2026-12-17,08:05:09-14\""};
    // A null time sends no time line at all, just the sync source with 1 in place of 0.
    QTest::newRow("null time") << QDateTime() << QStringList{"config.system.clock_sync_source = 1"};
}

void TestKq57kStatus::clock()
{
    QFETCH(QDateTime, time);
    QFETCH(QStringList, lines);
    PolledLink p;
    p.unit.clearLog();
    p.record().clear();

    // The time measured covers the whole call in the worker thread. A setTime() that returned at
    // once and hid the overlay later would fail the check.
    QElapsedTimer shown;
    shown.start();
    p.fixture.inWorker([&] { p.link.setTime(time); });
    QVERIFY2(shown.elapsed() >= moduleKQ_57K::LinkTiming::current().clockOverlayMinMs,
             qPrintable(QString::number(shown.elapsed())));
    // The unit may log the lines a little after the call has returned, so the comparison is
    // repeated until it holds. It is exact in content and order: the sync source goes out before
    // the time, and a status request in between would fail it.
    QTRY_COMPARE(p.unit.log(), lines);
    QCOMPARE(p.record().names(), (QStringList{"showLoaderSignal", "showLoaderSignal"}));
    QCOMPARE(p.record().events.at(0).args, (QVariantList{true, "Ukládání konfigurace"}));
    QCOMPARE(p.record().events.at(1).args, (QVariantList{false, QString()}));
    // The lines' confirmations do not disturb the next read.
    QCOMPARE(
        p.fixture.inWorker([&] { return p.link.readValues("status.gsm.rssi"); }).value("status.gsm.rssi"),
        QVariant(21));
}

void TestKq57kStatus::connectorMetaObject()
{
    const QMetaObject& base = Connector::staticMetaObject;
    QStringList slotOrder;
    // Starting at methodOffset() leaves out the inherited methods. Signals are skipped by their
    // type, so the list holds the connector's own slots in the order of their index, and a slot
    // added or moved changes it.
    for (int i = base.methodOffset(); i < base.methodCount(); ++i) {
        if (base.method(i).methodType() == QMetaMethod::Slot)
            slotOrder += QString::fromLatin1(base.method(i).methodSignature());
    }
    QCOMPARE(slotOrder, (QStringList{"testOutput(int)", "load(Framework::Item*)", "save(Framework::Item*)",
                                     "resetInputCounter(int)", "resetOutputCounter(int)",
                                     "disconnectDevice()", "connectDevice()", "resetSentSms()",
                                     "resetSentServiceSms()", "resetDevice()", "ping(bool)"}));
    QVERIFY(base.indexOfSignal("showLoaderSignal(bool)") >= 0);
    QVERIFY(base.indexOfSignal("showLoaderSignal(bool,QString)") >= 0);
    QVERIFY(base.indexOfSignal("connectionResult(ConnectionResult)") >= 0);

    // The device object connects the live values by these texts.
    LocalConnector link;
    QObject receiver;
    // The order matters: the first twelve entries, up to eventsLoaded(bool), are also looked up in
    // the remote link below. An entry added among them needs the number there raised too.
    const char* const live[] = {SIGNAL(inputStatesChanged(QList<IoState>)),
                                SIGNAL(outputStatesChanged(QList<IoState>)),
                                SIGNAL(outputsCountersChanged(Connector::Outputs)),
                                SIGNAL(inputsCountersChanged(Connector::Inputs)),
                                SIGNAL(imeiChanged(QString)),
                                SIGNAL(voltageChanged(int)),
                                SIGNAL(rssiChanged(int)),
                                SIGNAL(operatorChanged(QString)),
                                SIGNAL(lastCreditChanged(qint32)),
                                SIGNAL(smsSentChanged(int)),
                                SIGNAL(serviceSmsSentChanged(int)),
                                SIGNAL(eventsLoaded(bool)),
                                SIGNAL(inputsVoltageChanged(Connector::Inputs)),
                                SIGNAL(timeChanged(QString)),
                                SIGNAL(protocolVersionChanged(QString)),
                                SIGNAL(firmwareChanged(QString)),
                                SIGNAL(firmwareWasUploaded(LocalConnector::FirmwareUploadResult)),
                                SIGNAL(deviceSelectionResult(bool, DeviceInfo))};
    // The slot deleteLater() takes no argument, so a signal with any parameters fits it and a
    // failed connect means that the signal's text is not known. None of these signals is emitted
    // here, which matters because the receiver lives on the stack.
    for (const char* signal : live)
        QVERIFY2(QObject::connect(&link, signal, &receiver, SLOT(deleteLater())), signal);
    // They leave the worker thread queued, and a queued signal whose argument type is not
    // registered is dropped; the first twelve the remote link declares under the same texts.
    moduleKQ_57K::registerLinkMetaTypes();
    const QMetaObject& remote = moduleKQ_57K::RemoteConnector::staticMetaObject;
    const int shared = 12;
    for (int i = 0; i < int(std::size(live)); ++i) {
        // SIGNAL() puts one code character in front of the text, hence the + 1. Normalising
        // removes the blanks, as in (bool, DeviceInfo), without which the lookup would miss.
        const QByteArray signature = QMetaObject::normalizedSignature(live[i] + 1);
        // The connects above have shown that each signal exists, so the index is never -1. An
        // invalid method would have no parameters and would pass the loop below unchecked.
        const QMetaMethod method = link.metaObject()->method(link.metaObject()->indexOfSignal(signature));
        for (const QByteArray& type : method.parameterTypes())
            QVERIFY2(QMetaType::type(type) != QMetaType::UnknownType, qPrintable(signature + ": " + type));
        if (i < shared)
            QVERIFY2(remote.indexOfSignal(signature) >= 0, signature.constData());
    }
    // The base class list above has ping(bool) but no ping(), so this connect depends on the link
    // offering the form without an argument as well.
    QVERIFY(QObject::connect(&receiver, SIGNAL(objectNameChanged(QString)), &link, SLOT(ping())));
}

void TestKq57kStatus::queuedDeliveryOfRegisteredTypes()
{
    // Every name a queued signature uses resolves to a registered type.
    moduleKQ_57K::registerLinkMetaTypes();
    // The lookup goes by the exact text, so a type used under two spellings, such as
    // ConnectionResult with and without its class, needs both registered.
    for (const char* name :
         {"ConnectionResult", "Connector::ConnectionResult", "Connector::Inputs", "Connector::Outputs",
          "QList<IoState>", "LocalConnector::FirmwareUploadResult", "DeviceInfo", "Framework::Item*"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    // Emitted in the worker thread, received in this one.
    kq57ktest::LinkFixture fixture;
    LocalConnector& link = fixture.connector();
    DeviceInfo info;
    info.serialNumber = "57K1-23-4567-8901";
    // The signals are emitted directly and no unit is connected, so the test covers just the way
    // from one thread to the other. One of each kind of argument is sent: enums, counter lists, a
    // state list, a structure and a negative number.
    fixture.inWorker([&] {
        emit link.connectionResult(Connector::UnsupportedFirmware);
        emit link.inputsCountersChanged(Connector::Inputs{1, 2, 3, 4});
        emit link.outputsCountersChanged(Connector::Outputs{5, 6});
        emit link.inputStatesChanged({IoStateActive, IoStateInactive, IoStateInactive, IoStateActive});
        emit link.firmwareWasUploaded(LocalConnector::UploadChecksumError);
        emit link.deviceFound(info);
        emit link.lastCreditChanged(-3);
    });
    kq57ktest::Recorder& r = fixture.recorder();
    // Queued calls from one thread to one receiver arrive in the order they were posted. A dropped
    // signal would be missing here and would shift the indexes used below.
    QCOMPARE(r.names(),
             (QStringList{"connectionResult", "inputsCountersChanged", "outputsCountersChanged",
                          "inputStatesChanged", "firmwareWasUploaded", "deviceFound", "lastCreditChanged"}));
    QCOMPARE(r.events.at(0).args.at(0).toInt(), int(Connector::UnsupportedFirmware));
    QCOMPARE(r.events.at(1).args, (QVariantList{1, 2, 3, 4}));
    QCOMPARE(r.events.at(2).args, (QVariantList{5, 6}));
    QCOMPARE(r.events.at(3).args, states({IoStateActive, IoStateInactive, IoStateInactive, IoStateActive}));
    QCOMPARE(r.events.at(4).args.at(0).toInt(), int(LocalConnector::UploadChecksumError));
    QCOMPARE(r.events.at(5).args.at(0).value<DeviceInfo>().serialNumber, info.serialNumber);
    QCOMPARE(r.events.at(6).args.at(0).toInt(), -3);
}

// The .moc file has to be included after this because the test class with its Q_OBJECT is defined
// in a source file and not in a header.
MORVANE_TEST_GUILESS_MAIN(TestKq57kStatus)
#include "tst_kq57kstatus.moc"

// The remote link's packet layer, status decoding, authorisation and commands, with the
// unit's packets handed to receivePacket() directly.
#include "authorisationdialog.h"
#include "modalanswerer.h"
#include "remoteconnector.h"
#include "remotetesthelpers.h"
#include "testenvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using moduleKQ_57K::RemoteConnector;
using namespace remotetest;

namespace {

// Harness for one connector. The connector works on this same info object: firstCode() sets the
// access code after construction and the connector uses it, and an accepted code shows up here.
// Since members are built in declaration order, info has to stay above connector. No transport is
// behind it, so a test plays the unit by calling answerLast(), which needs at least one packet in
// sent.
struct Link
{
    DeviceInfo info;
    RemoteConnector connector{info};
    QList<QByteArray> sent;
    QStringList signalOrder;

    Link()
    {
        // Keeps outgoing packets in the order they were emitted, repeats included, so the tests
        // can count traffic as well as check its bytes.
        QObject::connect(&connector, &RemoteConnector::sendCmdSignal,
                         [this](QByteArray p) { sent.append(p); });
    }

    // Starts logging the names of the change signals from this call on. Call it after any packet
    // that merely sets up state, as forcedPing() does, or the signals of that packet end up in the
    // log too.
    void recordLiveSignals()
    {
        auto& c = connector;
        // Builds a slot without parameters, which Qt accepts for a signal with any arguments. The
        // name is captured as a bare pointer, so pass string literals, which outlive the
        // connection.
        auto note = [this](const char* name) {
            return [this, name] { signalOrder.append(QLatin1String(name)); };
        };
        QObject::connect(&c, &RemoteConnector::inputStatesChanged, note("inputStates"));
        QObject::connect(&c, &RemoteConnector::outputStatesChanged, note("outputStates"));
        QObject::connect(&c, &RemoteConnector::outputsCountersChanged, note("outputsCounters"));
        QObject::connect(&c, &RemoteConnector::inputsCountersChanged, note("inputsCounters"));
        QObject::connect(&c, &RemoteConnector::imeiChanged, note("imei"));
        QObject::connect(&c, &RemoteConnector::voltageChanged, note("voltage"));
        QObject::connect(&c, &RemoteConnector::rssiChanged, note("rssi"));
        QObject::connect(&c, &RemoteConnector::operatorChanged, note("operator"));
        QObject::connect(&c, &RemoteConnector::lastCreditChanged, note("lastCredit"));
        QObject::connect(&c, &RemoteConnector::smsSentChanged, note("smsSent"));
        QObject::connect(&c, &RemoteConnector::serviceSmsSentChanged, note("serviceSmsSent"));
    }

    // Answers the packet sent last with the given result.
    void answerLast(quint8 result) { connector.receivePacket(ack(counterOf(sent.last()), result)); }
};

// A status block with a distinct value in nearly every field, so that a wrong offset shows up as a
// wrong value. Numbers of two bytes are stored low byte first: E8 03 is 0x03E8, or 1000, and BA 04
// is 0x04BA, or 1210. Each text replaces exactly as many bytes as it has, which keeps all later
// offsets in place, and the zero fill ends the shorter texts.
QByteArray block()
{
    QByteArray b(RemoteConnector::statusBlockSize, '\0');
    b[0] = 3;           // output X counter
    b[8] = 9;           // input A counter
    // 0x21 is 0x01 for output X plus 0x20 for input B. Output Y is 0x02, as the rows of
    // commands_data() use it.
    b[24] = char(0x21); // X on, input B active
    b[25] = 17;         // rssi
    b[26] = char(0xE8); // credit 1000
    b[27] = 0x03;
    b[30] = 4;          // sms
    b[32] = 2;          // service sms
    b[34] = char(0xBA); // 1210
    b[35] = 0x04;
    b.replace(38, 15, "356938035643809");
    b.replace(54, 5, "Oskar");
    b.replace(75, 8, "KQ57K123");
    b.replace(83, 3, "HW2");
    b.replace(91, 14, "57K0A1B2C3D4E5");
    return b;
}

// Wraps a block as command 4. The counter need not match a packet that was sent: the block is
// decoded either way, which lets tests set up device state with an arbitrary counter such as
// 0x1234.
QByteArray statusOf(quint16 counter, const QByteArray& b)
{
    return packet(counter, 4, b);
}

// Writes the factory code setting, or removes the key when given an invalid QVariant, so that the
// connector falls back to its built-in code.
void setFactoryCode(const QVariant& code)
{
    // The format, scope and both names select the settings file, so they have to agree with the
    // ones the connector reads. Otherwise the setting row of firstCode() would see the built-in
    // code.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    if (code.isValid())
        settings.setValue(QStringLiteral("KQ-57K/programmingCode"), code);
    else
        settings.remove(QStringLiteral("KQ-57K/programmingCode"));
    settings.sync();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init() and cleanup(), and feeds a test from
// the slot of the same name ending in _data.
class RemotePacketsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Removing the factory code here stops a value
    // written by one row of firstCode() from reaching the next row or test.
    void init()
    {
        useShortTiming();
        setFactoryCode(QVariant());
    }
    // Qt Test calls this after a failed test as well, so the shortened timing does not outlast the
    // test that asked for it.
    void cleanup() { moduleKQ_57K::LinkTiming::reset(); }

    void counterRules();
    void onlyTheNewestPacketIsResent();
    void acknowledgementsAndShortPackets();
    void refusalAuthorisesBeforeReceiversSeeIt();
    void refusalDuringPollSendsOnlyTheCode();
    void packetNames_data();
    void packetNames();
    void statusDecoding();
    void forcedPing();
    void deviceInfoFromStatus_data();
    void deviceInfoFromStatus();
    void commands_data();
    void commands();
    void disconnectStopsTraffic();
    void firstCode_data();
    void firstCode();
    void onlyTheCodesOwnAnswerAcceptsIt();
    void promptsUntilAccepted();
    void dialogMasksAndValidates();
};

// Follows the counter through a whole exchange. The test never returns to the event loop, so no Qt
// timer can fire and each packet counted here was sent directly by a call.
void RemotePacketsTest::counterRules()
{
    Link link;
    link.connector.ping(false);
    // The counter starts at 0x8001 and travels low byte first, followed by the command byte, 3 for
    // a status read.
    QCOMPARE(link.sent.value(0), QByteArray("\x01\x80\x03", 3));

    link.answerLast(0);
    QCOMPARE(link.connector.packetCounter(), quint16(0x8002));
    QVERIFY(!link.connector.isResending());

    // With the poll running, an answered command is followed by a status read one further on.
    link.connector.receiveBulkUploadResult(true);
    // A successful bulk upload result starts the poll but sends nothing itself, so the next
    // command is still the second packet.
    QVERIFY(link.connector.isPolling());
    link.connector.resetSentSms();
    QCOMPARE(counterOf(link.sent.last()), quint16(0x8002));
    // The answer to 0x8002 moves the counter to 0x8003, and the follow-up read then goes out as
    // 0x8004. The three packets are the ping, the command and this read.
    link.answerLast(0);
    QCOMPARE(link.sent.size(), 3);
    QCOMPARE(link.sent.last(), QByteArray("\x04\x80\x03", 3));
    // ...and that read is never resent.
    link.connector.retrySend();
    QCOMPARE(link.sent.size(), 3);

    // A status answer moves the counter but asks for nothing more.
    link.connector.receivePacket(statusOf(0x8004, block()));
    // The status carried the counter of the pending read, 0x8004, so the counter advances by one
    // to 0x8005.
    QCOMPARE(link.connector.packetCounter(), quint16(0x8005));
    QCOMPARE(link.sent.size(), 3);
}

// Two commands are sent without an answer between them. The second takes over the resend, and the
// first is not repeated.
void RemotePacketsTest::onlyTheNewestPacketIsResent()
{
    Link link;
    link.connector.resetSentSms();
    link.connector.resetSentServiceSms();
    QCOMPARE(counterOf(link.sent.at(0)), quint16(0x8001));
    QCOMPARE(counterOf(link.sent.at(1)), quint16(0x8002));
    // This macro runs the event loop while it waits, which lets the resend timer fire. Four
    // packets are the two commands plus two repeats, and a repeat is byte for byte the same,
    // counter included.
    QTRY_COMPARE_WITH_TIMEOUT(link.sent.size(), 4, 2000);
    QCOMPARE(link.sent.at(2), link.sent.at(1));
    QCOMPARE(link.sent.at(3), link.sent.at(1));

    // An answer with another counter is dispatched but leaves the resend running.
    QSignalSpy acks(&link.connector, &RemoteConnector::ackRecievedSignal);
    link.connector.receivePacket(ack(0x8001, 0));
    QCOMPARE(acks.size(), 1);
    QVERIFY(link.connector.isResending());
    QCOMPARE(link.connector.packetCounter(), quint16(0x8002));
}

// Every incoming packet flashes the indicator, even one that is too short or has an unknown
// command, while only a recognised command is dispatched.
void RemotePacketsTest::acknowledgementsAndShortPackets()
{
    Link link;
    QSignalSpy flashes(&link.connector, &RemoteConnector::flashIndicator);
    QSignalSpy acks(&link.connector, &RemoteConnector::ackRecievedSignal);
    QSignalSpy statuses(&link.connector, &RemoteConnector::statusRecievedSignal);

    // Two bytes hold a counter but no command, so nothing is dispatched and the counter stays
    // where it was.
    link.connector.receivePacket(QByteArray("\x01\x80", 2));
    QCOMPARE(flashes.size(), 1);
    QCOMPARE(acks.size() + statuses.size() + link.sent.size(), 0);
    QCOMPARE(link.connector.packetCounter(), quint16(0x8001));

    // An acknowledgement without a result byte is reported as result 0. Its name stays plain,
    // though, whereas an explicit zero byte adds the ERR_OK text, as the "ok" row of
    // packetNames_data() shows.
    link.connector.receivePacket(QByteArray("\x01\x80\x07", 3));
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks.at(0).at(0).value<quint8>(), quint8(0));
    QCOMPARE(RemoteConnector::packetName(QByteArray("\x01\x80\x07", 3)), QStringLiteral("CMD_ACK"));

    link.connector.receivePacket(packet(0x9000, 0x42));
    QCOMPARE(flashes.size(), 3);
    QCOMPARE(acks.size(), 1);
    QCOMPARE(statuses.size(), 0);
    QVERIFY(link.sent.isEmpty());
}

void RemotePacketsTest::refusalAuthorisesBeforeReceiversSeeIt()
{
    Link link;
    link.connector.resetSentSms();
    QByteArray lastSentWhenSeen;
    // The slot runs inside receivePacket(), at the moment the signal is emitted. If the code were
    // sent after the signal, this would capture the refused command 0x8001 instead of the
    // authorisation packet 0x8002.
    QObject::connect(&link.connector, &RemoteConnector::ackRecievedSignal,
                     [&](quint8) { lastSentWhenSeen = link.sent.last(); });
    link.answerLast(0xF1);
    QCOMPARE(lastSentWhenSeen, QByteArray("\x02\x80\x08\x02XJ", 6));
}

void RemotePacketsTest::refusalDuringPollSendsOnlyTheCode()
{
    Link link;
    link.connector.receiveBulkUploadResult(true); // the poll runs
    link.connector.ping(false);
    link.answerLast(0xF1);
    // The read and the code make two packets. With the poll running, an answered command would be
    // followed by a status read, but a refusal must not add one, as the unit has to accept the
    // code first.
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(link.sent.at(1), QByteArray("\x02\x80\x08\x02XJ", 6));
    QVERIFY(!link.connector.isPolling());
    link.answerLast(0);
    QVERIFY(link.connector.isPolling()); // the accepted code resumes it
    // Accepting the code restarts the poll without an immediate read, so the count is unchanged.
    QCOMPARE(link.sent.size(), 2);
}

// The explicit lengths matter: they let a packet end in a zero byte, and they tell a missing
// result from a result of zero.
void RemotePacketsTest::packetNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << QByteArray("\x01\x80", 2) << QString();
    QTest::newRow("write") << QByteArray("\x01\x80\x01", 3) << "CMD_CONFIG_WRITE";
    QTest::newRow("read") << QByteArray("\x01\x80\x02", 3) << "CMD_CONFIG_READ";
    QTest::newRow("status read") << QByteArray("\x01\x80\x03", 3) << "CMD_STATUS_READ";
    QTest::newRow("status") << QByteArray("\x01\x80\x04", 3) << "CMD_STATUS";
    QTest::newRow("log") << QByteArray("\x01\x80\x05", 3) << "CMD_LOG_READ";
    QTest::newRow("command") << QByteArray("\x01\x80\x06", 3) << "CMD_COMMAND";
    // The name covers the command alone, so the code in the payload does not appear in it.
    QTest::newRow("auth") << QByteArray("\x01\x80\x08\x02XJ", 6) << "CMD_AUTH";
    QTest::newRow("ok") << QByteArray("\x01\x80\x07\x00", 4) << "CMD_ACK \tERR_OK";
    QTest::newRow("error") << QByteArray("\x01\x80\x07\x01", 4) << "CMD_ACK \tERR_COMMAND_ERROR";
    QTest::newRow("refused") << QByteArray("\x01\x80\x07\xF1", 4) << "CMD_ACK \tERR_NOT_AUTHORISED";
    // A result without a known text leaves the bare command name, with no tab after it.
    QTest::newRow("unknown result") << QByteArray("\x01\x80\x07\x33", 4) << "CMD_ACK";
    QTest::newRow("not known") << QByteArray("\x01\x80\x07\xFF", 4) << "CMD_ACK \tERR_UNKNOWN_COMMAND";
    // The command byte is printed as a signed number: 0xFE is 254 unsigned, but -2 as a signed
    // byte.
    QTest::newRow("unknown command") << QByteArray("\x01\x80\xFE", 3) << "unknown command: -2";
}

void RemotePacketsTest::packetNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QCOMPARE(RemoteConnector::packetName(bytes), name);
}

// A status is compared with the values held so far, and a signal is emitted just for what changed.
// The order of the signals is part of the expectation.
void RemotePacketsTest::statusDecoding()
{
    Link link;
    link.recordLiveSignals();
    QSignalSpy credit(&link.connector, SIGNAL(lastCreditChanged(qint32)));
    QSignalSpy imei(&link.connector, &RemoteConnector::imeiChanged);
    QSignalSpy outputs(&link.connector, &RemoteConnector::outputStatesChanged);
    QSignalSpy inputCounters(&link.connector, &RemoteConnector::inputsCountersChanged);

    // The connector is fresh, so each field of the block differs from its initial value and all
    // eleven signals fire.
    link.connector.receivePacket(statusOf(0x1234, block()));
    QCOMPARE(link.signalOrder,
             QStringList({"voltage", "rssi", "operator", "lastCredit", "smsSent", "serviceSmsSent", "imei",
                          "inputsCounters", "outputsCounters", "inputStates", "outputStates"}));
    QCOMPARE(credit.at(0).at(0).toInt(), 1000);
    QCOMPARE(imei.at(0).at(0).toString(), QStringLiteral("356938035643809"));
    QCOMPARE(outputs.at(0).at(0).value<QList<IoState>>(), QList<IoState>({IoStateActive, IoStateInactive}));
    QCOMPARE(inputCounters.at(0).at(0).value<moduleKQ_57K::Connector::Inputs>().a, 9);
    QCOMPARE(link.connector.inputStates(),
             QList<IoState>({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive}));

    link.signalOrder.clear();
    // The same block again changes nothing and so must stay silent.
    link.connector.receivePacket(statusOf(0x1235, block()));
    QByteArray flagTwo = block();
    // Sets one more bit in the flag byte. It belongs to none of the observed input or output
    // states, so no signal may follow.
    flagTwo[24] = char(0x21 | 0x04);
    link.connector.receivePacket(statusOf(0x1236, flagTwo));
    // Bytes beyond the block are not part of it.
    link.connector.receivePacket(statusOf(0x1237, flagTwo + QByteArray(13, char(0x77))));
    QCOMPARE(link.signalOrder, QStringList());

    // A short block: the missing fields read as zero.
    link.connector.receivePacket(statusOf(0x1238, block().left(30)));
    // The first 30 bytes still hold the counters, flags, rssi and credit, so those stay quiet. The
    // message counts, voltage, IMEI and operator lie beyond the cut, drop to zero or empty, and
    // are reported as changes.
    QCOMPARE(link.signalOrder, QStringList({"voltage", "operator", "smsSent", "serviceSmsSent", "imei"}));
    QCOMPARE(imei.last().at(0).toString(), QString());
}

// A forced ping sends a status read and also emits all the held values again, changed or not,
// which lets a new view fill itself without waiting for the unit.
void RemotePacketsTest::forcedPing()
{
    Link link;
    link.connector.receivePacket(statusOf(0x1234, block()));
    link.recordLiveSignals();
    link.connector.ping(true);
    QCOMPARE(link.sent.size(), 1);
    // The states come first here, an order different from the one used when a status is decoded.
    QCOMPARE(link.signalOrder,
             QStringList({"inputStates", "outputStates", "outputsCounters", "inputsCounters", "imei",
                          "voltage", "rssi", "operator", "lastCredit", "smsSent", "serviceSmsSent"}));

    link.signalOrder.clear();
    link.connector.ping(true); // the first read is still unanswered
    // While a read is pending, even a forced ping does nothing: it neither sends a second read nor
    // repeats the signals.
    QCOMPARE(link.sent.size(), 1);
    QCOMPARE(link.signalOrder, QStringList());
}

// The serial is cut into groups of 4, 2 and 4 characters and a remainder. Missing characters in
// the first three groups become blanks, while the last group takes whatever is left, so 16
// characters end in the six of KLMNOP. Firmware gets a "b" between its seventh and eighth
// characters: KQ57K123 becomes KQ57K12b3, and a text of seven characters or fewer stays as it is.
void RemotePacketsTest::deviceInfoFromStatus_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<QString>("expectedSerial");
    QTest::addColumn<QString>("expectedFirmware");
    QTest::newRow("14 characters") << QByteArray("57K0A1B2C3D4E5") << QByteArray("KQ57K12")
                                   << "57K0-A1-B2C3-D4E5"
                                   << "KQ57K12";
    QTest::newRow("empty") << QByteArray() << QByteArray("KQ57K123") << "    -  -    -"
                           << "KQ57K12b3";
    QTest::newRow("short") << QByteArray("57K0A") << QByteArray("1.0") << "57K0-A -    -"
                           << "1.0";
    QTest::newRow("16 characters") << QByteArray("ABCDEFGHIJKLMNOP") << QByteArray("12345678")
                                   << "ABCD-EF-GHIJ-KLMNOP"
                                   << "1234567b8";
}

void RemotePacketsTest::deviceInfoFromStatus()
{
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, firmware);
    QFETCH(QString, expectedSerial);
    QFETCH(QString, expectedFirmware);
    QByteArray b = block();
    // Clears bytes 75 to 90 so that a shorter firmware leaves no tail of the old one. That range
    // includes the hardware version at 83, which is why it is written again below.
    b.replace(75, 16, QByteArray(16, '\0'));
    // Eight characters fill bytes 75 to 82 right up to the hardware version, with no zero between
    // them, so the decoder has to stop by length.
    b.replace(75, firmware.size(), firmware);
    b.replace(83, 3, "HW2");
    b.replace(91, 16, QByteArray(16, '\0'));
    b.replace(91, serial.size(), serial);
    const DeviceInfo info = RemoteConnector::deviceInfoFromStatus(b);
    QCOMPARE(info.serialNumber, expectedSerial);
    QCOMPARE(info.firmwareVersion, expectedFirmware);
    QCOMPARE(info.hardwareVersion, QStringLiteral("HW2"));
    QCOMPARE(info.outputs.value("X"), IoStateActive);
    QCOMPARE(info.outputs.value("Y"), IoStateInactive);
    QCOMPARE(info.inputs.value("B"), IoStateActive);
    QCOMPARE(info.inputs.keys(), QStringList({"A", "B", "C", "D"}));
    // The block carries neither an access code nor a type, so both must come back empty.
    QVERIFY(info.accessCode.isEmpty());
    QVERIFY(info.type.isEmpty());
}

// The flags column is the output state the unit reports beforehand. testOutput switches to the
// opposite of it: with 0x02 output X is off and sub-code 1 turns it on, with 0x01 it is on and
// sub-code 2 turns it off.
void RemotePacketsTest::commands_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("subCode"); // -1: nothing is sent
    QTest::newRow("X on") << "testOutput" << 0 << 0x02 << 1;
    QTest::newRow("X off") << "testOutput" << 0 << 0x01 << 2;
    QTest::newRow("Y on") << "testOutput" << 1 << 0x01 << 3;
    QTest::newRow("Y off") << "testOutput" << 1 << 0x02 << 4;
    // testOutput treats an index other than 0 as Y, whereas the counter resets ignore an index out
    // of range.
    QTest::newRow("other index is Y") << "testOutput" << 7 << 0x02 << 4;
    QTest::newRow("X counter") << "resetOutputCounter" << 0 << 0 << 5;
    QTest::newRow("Y counter") << "resetOutputCounter" << 1 << 0 << 6;
    QTest::newRow("no output 2") << "resetOutputCounter" << 2 << 0 << -1;
    QTest::newRow("A counter") << "resetInputCounter" << 0 << 0 << 7;
    // Input counters use sub-code 7 plus the index, so index 3 gives 10.
    QTest::newRow("D counter") << "resetInputCounter" << 3 << 0 << 10;
    QTest::newRow("no input 4") << "resetInputCounter" << 4 << 0 << -1;
    QTest::newRow("no input -1") << "resetInputCounter" << -1 << 0 << -1;
    QTest::newRow("sms") << "resetSentSms" << 0 << 0 << 11;
    QTest::newRow("service sms") << "resetSentServiceSms" << 0 << 0 << 12;
    QTest::newRow("reset device") << "resetDevice" << 0 << 0 << -1;
}

void RemotePacketsTest::commands()
{
    QFETCH(QString, call);
    QFETCH(int, argument);
    QFETCH(int, flags);
    QFETCH(int, subCode);
    Link link;
    QByteArray b = block();
    b[24] = char(flags);
    // The state has to be known before the call, since testOutput picks its sub-code from it. The
    // foreign counter 0x1234 leaves the connector's own at 0x8001, which the expected packet
    // relies on.
    link.connector.receivePacket(statusOf(0x1234, b));

    const QByteArray name = call.toLatin1();
    const bool withArgument =
        call != "resetSentSms" && call != "resetSentServiceSms" && call != "resetDevice";
    const bool invoked =
        withArgument ? QMetaObject::invokeMethod(&link.connector, name.constData(), Q_ARG(int, argument))
                     : QMetaObject::invokeMethod(&link.connector, name.constData());
    // invokeMethod returns false when no invokable method has this name and signature. Without
    // this check, a renamed method would pass the rows that expect nothing to be sent.
    QVERIFY(invoked);
    if (subCode < 0) {
        QVERIFY(link.sent.isEmpty());
        return;
    }
    QCOMPARE(link.sent.size(), 1);
    // The payload is the sub-code followed by the same two bytes, 01 10, for every command.
    QCOMPARE(link.sent.at(0), packet(0x8001, 6, QByteArray(1, char(subCode)) + QByteArray("\x01\x10", 2)));
    QVERIFY(link.connector.isResending());
}

void RemotePacketsTest::disconnectStopsTraffic()
{
    Link link;
    QSignalSpy closes(&link.connector, &RemoteConnector::closeVorxSignal);
    link.connector.receiveBulkUploadResult(true); // the poll runs
    link.connector.resetSentSms();                // a packet waits for its answer
    link.connector.disconnectDevice();
    QCOMPARE(closes.size(), 1);
    QTest::qWait(1000); // more than two resend and poll periods
    // qWait runs the event loop, so a timer still active would have added a repeat or a poll read
    // to the one command.
    QCOMPARE(link.sent.size(), 1);
}

// Shows which code answers the first refusal: the stored one wins over the setting, and the
// setting over the built-in code. The payload is a length byte followed by the code.
void RemotePacketsTest::firstCode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("factory code") << QString() << QVariant() << QByteArray("\x02XJ", 3);
    QTest::newRow("factory code of the setting") << QString() << QVariant("AB9")
                                                 << QByteArray("\x03"
                                                               "AB9",
                                                               4);
    QTest::newRow("stored code") << QString("7788") << QVariant("AB9")
                                 << QByteArray("\x04"
                                               "7788",
                                               5);
    // The text has four characters, but ó takes two bytes in UTF-8, so the length byte is 5 and
    // the payload 6 bytes long.
    QTest::newRow("length counts bytes") << QString::fromUtf8("Kód1") << QVariant()
                                         << QByteArray("\x05K\xC3\xB3"
                                                       "d1",
                                                       6);
}

void RemotePacketsTest::firstCode()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, setting);
    QFETCH(QByteArray, payload);
    // The setting is in place before the connector exists, so the test holds whether it is read at
    // construction or later.
    setFactoryCode(setting);
    Link link;
    link.info.accessCode = stored;
    link.connector.ping(false);
    link.answerLast(0xF1);
    QCOMPARE(link.sent.size(), 2);
    QCOMPARE(link.sent.at(1), packet(0x8002, 8, payload));
}

void RemotePacketsTest::onlyTheCodesOwnAnswerAcceptsIt()
{
    Link link;
    link.connector.ping(false);
    link.answerLast(0xF1);
    const quint16 codeCounter = counterOf(link.sent.last());
    // A success result with counter 0x8007 does not belong to the code sent as 0x8002, so the code
    // stays unaccepted and the attempt still counts. The cast is needed because the sum is an int.
    link.connector.receivePacket(ack(quint16(codeCounter + 5), 0)); // late answer of another packet
    QVERIFY(link.info.accessCode.isEmpty());
    QCOMPARE(link.connector.authorisationAttempts(), 1);
    link.connector.receivePacket(ack(codeCounter, 0));
    // Acceptance stores the code that was sent, and the attempt count starts again from zero.
    QCOMPARE(link.info.accessCode, QStringLiteral("XJ"));
    QCOMPARE(link.connector.authorisationAttempts(), 0);
}

void RemotePacketsTest::promptsUntilAccepted()
{
    Link link;
    testsupport::ModalAnswerer answerer;
    // The replies are queued up front because the prompts open within answerLast(), before control
    // returns to the test.
    answerer.run(typeCode("AB")).run(typeCode("CD"));
    link.connector.ping(false);
    link.answerLast(0xF1); // XJ goes out
    link.answerLast(0xF1); // first prompt
    link.answerLast(0xF1); // second prompt
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Autorizace"));
    // The built-in code was refused without the user having typed anything, so the first prompt
    // shows no error. The second follows a typed code and does.
    QVERIFY(!answerer.records().at(0).labels.contains(QStringLiteral("Chybný kód!")));
    QVERIFY(answerer.records().at(1).labels.contains(QStringLiteral("Chybný kód!")));
    // Skips the two counter bytes and compares the command, the length and the code typed last.
    QCOMPARE(link.sent.last().mid(2), QByteArray("\x08\x02"
                                                 "CD",
                                                 4));
    link.answerLast(0);
    QCOMPARE(link.info.accessCode, QStringLiteral("CD"));
    QCOMPARE(link.connector.authorisationAttempts(), 0);
}

void RemotePacketsTest::dialogMasksAndValidates()
{
    moduleKQ_57K::AuthorisationDialog dialog(false);
    // Widgets are looked up by object name, and findChild returns null when the name does not
    // match, so renaming one in the dialog means changing it here.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("pcEdit"));
    auto* ok = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->maxLength(), 30);
    QCOMPARE(dialog.objectName(), QStringLiteral("moduleKQ_57K__AuthorisationDialog"));
    QVERIFY(!ok->isEnabled());
    edit->setText(QStringLiteral("A"));
    // One character is not enough; the button is enabled from two characters on.
    QVERIFY(!ok->isEnabled());
    edit->setText(QStringLiteral("AB"));
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog.code(), QStringLiteral("AB"));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
MORVANE_TEST_MAIN(RemotePacketsTest)
#include "tst_remotepackets.moc"

/*
 * Checks a single exchange with a simulated KQ-31 unit: a command text goes into getAnswer(), and
 * the decoded payload or the acknowledgement comes back, or an empty array when the exchange
 * fails. Every test and data row starts with a new bus, one unit on it and a link that has already
 * opened that unit. The tests then disturb the exchange, either by a fault set on the unit or by
 * bytes queued on the bus beside the unit's own reply. Durations are read from the virtual clock
 * of the bus, so they can be compared as fixed numbers without real waiting.
 */
#include "kq31command.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"
#include "simcodec.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QTest>

using namespace moduleKQ_31;
using kq31sim::Fault;
using kq31sim::SimBus;
using kq31sim::SimUnit;

namespace {
// The link with its exchange reachable; its slots are not part of these tests and fail when called.
class LinkHarness final : public LocalConnector
{
public:
    // The port is opened and selected here because connectDevice() is overridden to fail. Index 0
    // is the first device found, so a unit must already be on the bus when the link is made.
    explicit LinkHarness(std::shared_ptr<SimBus> bus)
        : LocalConnector(std::move(bus), testsupport::sandboxPath() + QStringLiteral("/link.log"))
    {
        port.openAll(port.listDevices());
        port.select(0);
    }
    QTFTDI::FTDIEnc& ftdi() { return port; }

    void testOutput(int, bool) override { unexpected("testOutput"); }
    void load(Framework::Item*) override { unexpected("load"); }
    void save(Framework::Item*) override { unexpected("save"); }
    void resetCounters() override { unexpected("resetCounters"); }
    void disconnectDevice() override { unexpected("disconnectDevice"); }
    void connectDevice() override { unexpected("connectDevice"); }
    void resetDevice() override { unexpected("resetDevice"); }
    void ping(bool) override { unexpected("ping"); }

private:
    // qFail() marks the running test as failed but does not leave it, so the code after an
    // unexpected slot call still runs.
    static void unexpected(const char* slot) { QTest::qFail(slot, __FILE__, __LINE__); }
};

// A Qt message handler is a plain function without a context argument, so the collected lines have
// to live outside the test class.
QStringList captured;
// Takes messages of every type and passes none on, so while it is installed nothing appears in the
// normal output.
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}
} // namespace

class TestKq31Exchange : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimBus> bus;
    // Points to the unit that addUnit() returned and is set again by init() for each row. It must
    // not be used after cleanup() has released the bus.
    SimUnit* unit = nullptr;
    std::unique_ptr<LinkHarness> link;

private slots:
    // Runs before every test function and every data row. The unit is added before the link is
    // built, since the link's constructor lists and selects the devices present at that moment.
    void init()
    {
        // The timing is shared by all links, and repliesAreBounded() changes it without restoring
        // it. Without this reset its bound would carry over into later tests.
        LinkTiming::reset();
        bus = std::make_shared<SimBus>();
        unit = &bus->addUnit("FT01", "KQ31AB12345678");
        link = std::make_unique<LinkHarness>(bus);
    }

    // The link holds a share of the bus, so it goes first and the bus is then released with its
    // last owner.
    void cleanup()
    {
        link.reset();
        bus.reset();
    }

    // An empty faultOn means that no fault is set, and the number beside it is then not used. The
    // fault travels as an int and is turned back into the enumeration in classification().
    void classification_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("faultOn");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QList<int>>("splitAt");
        QTest::addColumn<QString>("unitSetting");
        QTest::addColumn<QByteArray>("expected"); // "<status>", "<sysinfo>", "<config>": the unit's image
        QTest::addColumn<double>("elapsedMs");    // virtual time the exchange took

        const QString none;
        const QList<int> whole;
        const QByteArray empty;
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // 100 ms is the time of an exchange whose reply is complete at the first read. Longer
        // times in the rows below show further reads or waiting.
        row("status") << "$RD_STATUS$" << none << 0 << whole << none << QByteArray("<status>") << 100.0;
        row("system information") << "$RD_SYSINFO$" << none << 0 << whole << none << QByteArray("<sysinfo>")
                                  << 100.0;
        // The configuration image is 1024 bytes, thus 2048 hex characters and its frame, which
        // takes a second read and 200 ms.
        row("configuration, two reads")
            << "$RD_CONFIG$" << none << 0 << whole << none << QByteArray("<config>") << 200.0;
        row("lower-case check accepted")
            << "$RD_STATUS$"
            << "RD_STATUS" << int(Fault::LowerCaseCrc) << whole << none << QByteArray("<status>") << 100.0;
        row("carriage returns removed")
            << "$RD_STATUS$"
            << "RD_STATUS" << int(Fault::InsertCr) << whole << none << QByteArray("<status>") << 100.0;
        // Cuts after 30 and 120 characters make three pieces. The link must join them before it
        // looks at the check.
        row("split in three") << "$RD_SYSINFO$"
                              << "RD_SYSINFO" << int(Fault::Split) << QList<int>({30, 120}) << none
                              << QByteArray("<sysinfo>") << 400.0;
        // A complete frame with a wrong check ends the exchange at once, in the same 100 ms as a
        // good one. The link neither waits for more nor asks again.
        row("wrong check") << "$RD_STATUS$"
                           << "RD_STATUS" << int(Fault::WrongCrc) << whole << none << empty << 100.0;
        row("empty check") << "$RD_STATUS$"
                           << "RD_STATUS" << int(Fault::EmptyCheck) << whole << none << empty << 100.0;
        row("odd payload") << "$RD_STATUS$"
                           << "RD_STATUS" << int(Fault::OddPayload) << whole << none << empty << 100.0;
        // A payload of half the length with a matching check is returned as it is. getAnswer()
        // does not judge the length, so this is left to whoever decodes the payload.
        row("short payload passes") << "$RD_STATUS$"
                                    << "RD_STATUS" << int(Fault::ShortPayload) << whole << none
                                    << QByteArray("<status-half>") << 100.0;
        // The error text has no frame and must be recognised by itself, or the exchange would run
        // on until the silence limit.
        row("ERROR: at once") << "$RD_CONFIG$"
                              << "RD_CONFIG" << int(Fault::Error) << whole << none << empty << 100.0;
        // With no byte at all the link gives up after 6100 ms of virtual time.
        row("silence") << "$RD_STATUS$"
                       << "RD_STATUS" << int(Fault::Silence) << whole << none << empty << 6100.0;
        row("late reply is silence") << "$RD_STATUS$"
                                     << "RD_STATUS" << int(Fault::Late) << whole << none << empty << 6100.0;
        // All but the closing byte has arrived, yet the incomplete frame is not returned. The
        // exchange ends later than plain silence, at 6300 ms, because something was received
        // first.
        row("last byte alone") << "$RD_STATUS$"
                               << "RD_STATUS" << int(Fault::LastByteAlone) << whole << none << empty
                               << 6300.0;
        row("unknown command") << "$NONSENSE$" << none << 0 << whole << none << empty << 100.0;
        // An unplugged unit ends the exchange at the first poll, not after the silence limit.
        row("unplugged") << "$RD_STATUS$" << none << 0 << whole << "unplugged" << empty << 100.0;
        // The clock command has no closing dollar sign, and its answer is a bare acknowledgement
        // without payload or check.
        row("time") << "$SET_TIME:2402011345" << none << 0 << whole << none << QByteArray("$TIME_OK$")
                    << 100.0;
        // The cut after six characters leaves "$TIME_", which is neither an acknowledgement nor a
        // refusal yet. The link must wait for "OK$", hence two polls.
        row("time split after its prefix")
            << "$SET_TIME:2402011345"
            << "SET_TIME" << int(Fault::Split) << QList<int>({6}) << none << QByteArray("$TIME_OK$") << 200.0;
        row("time refused") << "$SET_TIME:" << none << 0 << whole << none << empty << 100.0;
        row("language") << "$LANG_DEF|CZ|$" << none << 0 << whole << none << QByteArray("$LANG_OK$") << 100.0;
        // A unit set to the combined reply answers with two acknowledgements in a row, and both
        // are returned as one text.
        row("language with defaults") << "$LANG_DEF|EN|$" << none << 0 << whole << "combined"
                                      << QByteArray("$LANG_DEF_OK$$LOAD_DEFAULT_VALUES_OK$") << 100.0;
        // The first 13 characters are "$LANG_DEF_OK$", which looks finished. The link must still
        // wait for the second half.
        row("language with defaults, split")
            << "$LANG_DEF|EN|$"
            << "LANG_DEF" << int(Fault::Split) << QList<int>({13}) << "combined"
            << QByteArray("$LANG_DEF_OK$$LOAD_DEFAULT_VALUES_OK$") << 200.0;
        row("defaults") << "$LOAD_DEFAULT_VALUES$" << none << 0 << whole << none
                        << QByteArray("$LOAD_DEFAULT_VALUES_OK$") << 100.0;
        row("password sent") << "$SEND_PASSWORD$" << none << 0 << whole << none
                             << QByteArray("$SEND_PASSWORD_OK$") << 100.0;
        row("password refused") << "$SEND_PASSWORD$" << none << 0 << whole << "password-fails" << empty
                                << 100.0;
        // Without a special setting the unit gives no reply to a relay command, so the empty
        // result after 6100 ms is the ordinary end. The result alone does not tell it from a lost
        // reply.
        row("relay: silence") << "$REL1_ON$" << none << 0 << whole << none << empty << 6100.0;
        // If a reply to a relay command does come, it is framed and carries the status image.
        row("relay: framed reply") << "$REL2_OFF$" << none << 0 << whole << "relay-framed"
                                   << QByteArray("<status>") << 100.0;
        row("relay: ERROR:") << "$REL1_OFF$" << none << 0 << whole << "relay-error" << empty << 100.0;
    }

    void classification()
    {
        QFETCH(QString, command);
        QFETCH(QString, faultOn);
        QFETCH(int, fault);
        QFETCH(QList<int>, splitAt);
        QFETCH(QString, unitSetting);
        QFETCH(QByteArray, expected);
        QFETCH(double, elapsedMs);

        if (!faultOn.isEmpty())
            unit->setFault(faultOn, kq31sim::FaultSpec{Fault(fault), splitAt});
        // Each name in the row switches one property of the simulated unit. A name that matches no
        // branch changes nothing, so a misspelt one would run as an ordinary row.
        if (unitSetting == "relay-framed")
            unit->relayReply = SimUnit::RelayReply::Framed;
        else if (unitSetting == "relay-error")
            unit->relayReply = SimUnit::RelayReply::Error;
        else if (unitSetting == "combined")
            unit->languageReply = SimUnit::LanguageReply::Combined;
        else if (unitSetting == "password-fails")
            unit->passwordSendSucceeds = false;
        else if (unitSetting == "unplugged")
            bus->unplug(*unit);

        // The status image holds the unit's clock, which may pass a second during the exchange.
        const QByteArray marker = expected;
        // Turns the row's marker into the unit's image at the moment of the call, and any other
        // text stands for itself. The marker is kept apart from expected, which is overwritten, so
        // that the image can be taken a second time.
        const auto image = [&] {
            if (marker == "<status>")
                return unit->statusImage();
            if (marker == "<status-half>")
                return unit->statusImage().left(34);
            if (marker == "<sysinfo>")
                return unit->sysInfoImage();
            if (marker == "<config>")
                return unit->configMemory();
            return marker;
        };
        expected = image();

        const double start = bus->nowMs();
        const QByteArray result = link->getAnswer(command);
        // If the clock passed a second, the image is taken once more after the exchange. Only
        // status rows get this second chance, since the other images hold no running clock.
        if (result != expected && marker.startsWith("<status"))
            expected = image();
        // The bytes are compared as hex, so that a failure prints readable text for binary data.
        QCOMPARE(result.toHex(), expected.toHex());
        QCOMPARE(bus->nowMs() - start, elapsedMs);
        // An unplugged unit has received nothing, and last() must not be called on an empty list.
        if (unitSetting != "unplugged")
            QCOMPARE(unit->received.last(), command.toLatin1());
    }

    // Writes 500 bytes in five frames of 100 bytes and checks the acknowledgement, the pause and
    // the resulting memory.
    void configurationFramesReachTheUnit()
    {
        QByteArray image(500, '\0');
        // The pattern differs from block to block: the first begins with 0, the second with 700
        // modulo 256 = 188. A block written to the wrong place would therefore show.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        // The earlier memory is kept to show that the bytes from 500 on stay as they were.
        const QByteArray before = unit->configMemory();
        const double start = bus->nowMs();
        for (int block = 0; block < 5; ++block) {
            // The acknowledgement repeats the block number, so each frame is matched with its own
            // answer.
            const QByteArray ack = link->getAnswer(LocalConnector::configFrame(image, block));
            QCOMPARE(ack, QByteArray("$WR_CONFIG|") + QByteArray::number(block) + "|OK|$");
        }
        QCOMPARE(bus->nowMs() - start, 5 * (100.0 + 300.0)); // every acknowledgement is followed by the pause
        QCOMPARE(unit->configMemory().left(500), image);
        QCOMPARE(unit->configMemory().mid(500), before.mid(500));
        QCOMPARE(unit->configFrames.size(), 5);

        unit->setFault("WR_CONFIG", Fault::Refuse);
        const double refusedAt = bus->nowMs();
        // A refused frame gives an empty result, as other failures do.
        QVERIFY(link->getAnswer(LocalConnector::configFrame(image, 0)).isEmpty());
        QCOMPARE(bus->nowMs() - refusedAt, 400.0); // the pause also follows a refusal
    }

    void deviceClockIsSet()
    {
        // The command carries no seconds and the simulated clock goes on running, so the
        // comparison allows a few seconds.
        const QDateTime wanted(QDate(2031, 7, 4), QTime(9, 15));
        QCOMPARE(link->getAnswer("$SET_TIME:" + wanted.toString("yyMMddHHmm")), QByteArray("$TIME_OK$"));
        QVERIFY(qAbs(unit->deviceTime().secsTo(wanted)) < 5);
    }

    // Sends values set on the simulator through the exchange and the decoders, which ties the
    // simulator's layout to the one that the decoders expect.
    void simulatorSettingsReachTheDecoders()
    {
        unit->setPasswordAtStart(true);
        unit->setCounterHistory(0, 5000, 400, 5, 3, 24);
        unit->setClockOffsetSecs(-3600);
        QVERIFY(KQ31Command::parseConfig(link->getAnswer("$RD_CONFIG$")).passwordToStart);
        const KQ31SysInfo info = KQ31Command::parseSysInfo(link->getAnswer("$RD_SYSINFO$"));
        // The decoder adds the dashes: the unit holds the serial number as KQ31AB12345678.
        QCOMPARE(info.serialNumber, QString("KQ31-AB-1234-5678"));
        // Day 5, month 3 and year 24 give this text without leading zeros, and 5000 pulses at 400
        // a unit give 12.5.
        QCOMPARE(info.history[0].dateText, QString("5.3.2024"));
        QCOMPARE(info.history[0].value, 12.5);
        const KQ31StatusData status = KQ31Command::parseStatus(link->getAnswer("$RD_STATUS$"));
        QVERIFY(qAbs(status.deviceTime.secsTo(QDateTime::currentDateTime().addSecs(-3600))) < 5);
        QCOMPARE(status.counterValue, 12.5);
    }

    void repliesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("piece"); // empty: the unit's own reply, two bytes a piece
        QTest::addColumn<double>("gapMs");
        QTest::addColumn<double>("endsAtMs");   // virtual time the exchange took, at most
        QTest::addColumn<bool>("afterTimeout"); // measured: the exchange after one that timed out
        // 20000 bytes in one piece are more than any reply, so the exchange ends by size at the
        // first poll and not by time.
        QTest::newRow("one long burst") << QByteArray(20000, 'x') << 0.0 << 100.0 << false;
        QTest::newRow("endless text, a piece every poll") << QByteArray("ab") << 100.0 << 12000.0 << false;
        // A gap of 5 s is shorter than the silence limit, so silence alone would not end this
        // exchange. Only the bound on the whole reply does.
        QTest::newRow("endless text, a piece every 5 s") << QByteArray("ab") << 5000.0 << 12000.0 << false;
        QTest::newRow("own reply trickling, a piece every 5 s") << QByteArray() << 5000.0 << 12000.0 << false;
        // Getting back in step is part of the next exchange's bound, not a bound of its own.
        QTest::newRow("next exchange, text still coming every poll")
            << QByteArray("ab") << 100.0 << 12000.0 << true;
    }

    // Text that completes no reply ends the exchange at the time bound, however slowly it comes.
    void repliesAreBounded()
    {
        QFETCH(QByteArray, piece);
        QFETCH(double, gapMs);
        QFETCH(double, endsAtMs);
        QFETCH(bool, afterTimeout);
        // The bound is lowered to 12 s for all links of the program, and init() takes it back
        // before the next row.
        LinkTiming timing;
        timing.replyMaxMs = 12000;
        LinkTiming::set(timing);
        if (piece.isEmpty()) {
            unit->trickleGapMs = gapMs;
            unit->setFault("RD_STATUS", Fault::Trickle);
        } else {
            // The unit itself stays silent, because its own reply would complete the exchange
            // among the queued pieces.
            unit->setFault("RD_STATUS", Fault::Silence);
            // 400 pieces with 100 ms between them last 40 s, enough to cover two exchanges of 12
            // s. A gap of 0 means a single burst.
            for (int i = 0; i < (gapMs > 0 ? 400 : 1); ++i)
                bus->queueBytes(*unit, piece, 10 + gapMs * i);
        }
        // The first exchange runs into its bound while text is still arriving. Only the second is
        // measured, and it must clear the line and finish within the same 12 s.
        if (afterTimeout)
            QVERIFY(link->getAnswer("$RD_STATUS$").isEmpty());
        const double start = bus->nowMs();
        QVERIFY(link->getAnswer("$RD_STATUS$").isEmpty());
        const double elapsed = bus->nowMs() - start;
        // The lower limit matters as well: the link must not give up more than 3 s before the
        // bound. For the burst it is below zero and has no effect.
        QVERIFY2(elapsed <= endsAtMs && elapsed > endsAtMs - 3000, qPrintable(QString::number(elapsed)));
    }

    void splitReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("data") << "$RD_STATUS|0A1B|BB3D|$" << QStringList({"$RD_STATUS", "0A1B", "BB3D"});
        // Only the first bar and the last two divide the text, so bars within the payload stay in
        // the middle field.
        QTest::newRow("bars in the payload") << "$H|a|b|C|$" << QStringList({"$H", "a|b", "C"});
        QTest::newRow("acknowledgement") << "$WR_CONFIG|3|OK|$" << QStringList({"$WR_CONFIG", "3", "OK"});
        // With two bars there is no middle part. The payload is empty and OK still lands in the
        // last field, where the three-bar form has it.
        QTest::newRow("two bars") << "$WR_CONFIG|OK|$" << QStringList({"$WR_CONFIG", "", "OK"});
        // With fewer bars the list still has three entries, so a caller can read them by index
        // without checking the size.
        QTest::newRow("one bar") << "abc|$" << QStringList({"abc", "", ""});
        QTest::newRow("no bar") << "abc" << QStringList({"abc", "", ""});
    }

    void splitReply()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, fields);
        QCOMPARE(LocalConnector::splitReply(reply), fields);
        // Each character is cut to its low byte: U+0141 becomes 0x41, the letter A.
        QCOMPARE(LocalConnector::textToBytes(QString::fromUtf8("A\u0141")), QByteArray("A\x41"));
    }

    void twoBarAcknowledgementAccepted()
    {
        // The delay of 10 ms puts the text on the line after the command has gone out. Text that
        // waits there beforehand is not taken as an answer.
        bus->queueBytes(*unit, "$WR_CONFIG|OK|$", 10);
        QCOMPARE(link->getAnswer("NOP") /* ignored by the unit */, QByteArray("$WR_CONFIG|OK|$"));
    }

    void acknowledgementsFromQueuedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<double>("elapsedMs");
        // This is only the first half of the combined reply, so the link waits for the rest and
        // returns nothing when it does not come.
        QTest::newRow("combined cut short") << QByteArray("$LANG_DEF_OK$") << QByteArray() << 6200.0;
        QTest::newRow("prefix only") << QByteArray("$TIME_") << QByteArray() << 6200.0;
        // Once the text after the prefix is known not to be OK, the exchange ends at once without
        // waiting for silence.
        QTest::newRow("other text after the prefix") << QByteArray("$TIME_NO$") << QByteArray() << 100.0;
        QTest::newRow("trailing carriage return")
            << QByteArray("$TIME_OK$\r") << QByteArray("$TIME_OK$") << 100.0;
        // A frame with an empty payload gives an empty result, which a caller cannot tell from a
        // failure.
        QTest::newRow("empty framed payload") << QByteArray("$X||0000|$") << QByteArray() << 100.0;
    }

    void acknowledgementsFromQueuedText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QFETCH(double, elapsedMs);
        bus->queueBytes(*unit, text, 10);
        const double start = bus->nowMs();
        QCOMPARE(link->getAnswer("NOP"), expected);
        QCOMPARE(bus->nowMs() - start, elapsedMs);
    }

    void staleTextNeverAnswers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("stale"); // on the line just before the unit's own reply ...
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("waiting"); // ... or already waiting when the command goes out
        // The payload of 0x11 bytes differs from the unit's own status, so the comparison shows it
        // if the old reply is taken for the answer.
        const QByteArray status = kq31sim::framedReply("$RD_STATUS", QByteArray(68, '\x11'));
        QTest::newRow("status reply, system information asked")
            << "$RD_SYSINFO$" << status << QByteArray("<sysinfo>") << false;
        QTest::newRow("write acknowledgement, status asked")
            << "$RD_STATUS$" << QByteArray("$WR_CONFIG|4|OK|$") << QByteArray("<status>") << false;
        QTest::newRow("password acknowledgement, status asked")
            << "$RD_STATUS$" << QByteArray("$SEND_PASSWORD_OK$") << QByteArray("<status>") << false;
        // Only the end of an earlier reply is left. It has a bar and a closing dollar sign but no
        // known beginning, so it must be skipped.
        QTest::newRow("tail of a reply, status asked")
            << "$RD_STATUS$" << QByteArray("A1B2C3|BEEF|$") << QByteArray("<status>") << false;
        QTest::newRow("clock acknowledgement, password asked")
            << "$SEND_PASSWORD$" << QByteArray("$TIME_OK$") << QByteArray("$SEND_PASSWORD_OK$") << false;
        QTest::newRow("language acknowledgement, clock asked")
            << "$SET_TIME:2402011345" << QByteArray("$LANG_OK$") << QByteArray("$TIME_OK$") << false;
        QTest::newRow("another frame's acknowledgement")
            << "<frame 0>" << QByteArray("$WR_CONFIG|4|OK|$") << QByteArray("$WR_CONFIG|0|OK|$") << false;
        // The refusal names block 4 and must not end the exchange for block 0, whose own
        // acknowledgement follows.
        QTest::newRow("another frame's refusal")
            << "<frame 0>" << QByteArray("$WR_CONFIG|4|ER|$") << QByteArray("$WR_CONFIG|0|OK|$") << false;
        // Left over from the same command, with other content: it must not pass for the answer.
        QTest::newRow("status reply waiting, status asked")
            << "$RD_STATUS$" << status << QByteArray("<status>") << true;
        // Here command and block number both match, so the text cannot tell the old refusal from a
        // new one. Only its arrival before the command does, which is why it is already waiting.
        QTest::newRow("refusal of the same frame waiting")
            << "<frame 0>" << QByteArray("$WR_CONFIG|0|ER|$") << QByteArray("$WR_CONFIG|0|OK|$") << true;
    }

    // A reply left over from an exchange that gave up on it is no answer: the command gets its own.
    void staleTextNeverAnswers()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, stale);
        QFETCH(QByteArray, expected);
        QFETCH(bool, waiting);
        // The placeholder in the row stands for the first frame of an all-zero image, which is
        // built here.
        if (command == QLatin1String("<frame 0>"))
            command = LocalConnector::configFrame(QByteArray(500, '\0'), 0);
        if (expected == "<status>")
            expected = unit->statusImage();
        else if (expected == "<sysinfo>")
            expected = unit->sysInfoImage();
        // Delay 0 puts the text on the line before the command goes out, and 1 ms places it after
        // the command but ahead of the unit's reply.
        bus->queueBytes(*unit, stale, waiting ? 0 : 1);
        QCOMPARE(link->getAnswer(command).toHex(), expected.toHex());
    }

    void secretsNeverReachTheLog()
    {
        // Password "9876" and SIM PIN "4321" in the unit, as hex in every configuration payload.
        unit->setConfigBytes(0x014, "9876");
        unit->setConfigBytes(0x183, "4321");
        unit->registrationCode = "QX7RK2MZW9TPLV";
        // The image is copied after the secrets were set, so the frames written below carry them:
        // the password at byte 20 lies in frame 0, the PIN at byte 387 in frame 3.
        QByteArray image = unit->configMemory().left(500);
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        const QByteArray read = link->getAnswer("$RD_CONFIG$");
        link->getAnswer(LocalConnector::configFrame(image, 0));
        link->getAnswer(LocalConnector::configFrame(image, 3));
        unit->setFault("RD_CONFIG", Fault::WrongCrc);
        link->getAnswer("$RD_CONFIG$");
        // The 900 characters before the cut already include both secrets, since the PIN starts at
        // 11 + 2 * 387 = 785. An incomplete reply must therefore be masked too.
        unit->setFault("RD_CONFIG", kq31sim::FaultSpec{Fault::Split, {900}});
        link->getAnswer("$RD_CONFIG$");
        // A configuration reply that comes late, in front of another command's reply.
        unit->clearFaults();
        bus->queueBytes(*unit, kq31sim::framedReply("$RD_CONFIG", unit->configMemory()), 1);
        QVERIFY(!link->getAnswer("$RD_STATUS$").isEmpty());
        // The registration code: whole, split inside the code, with a wrong check, and late.
        const QByteArray info = link->getAnswer("$RD_SYSINFO$");
        // The cut falls after the 12 characters of "$RD_SYSINFO|" and 50 hex digits, thus after 25
        // payload bytes.
        unit->setFault("RD_SYSINFO", kq31sim::FaultSpec{Fault::Split, {12 + 50}});
        link->getAnswer("$RD_SYSINFO$");
        unit->setFault("RD_SYSINFO", Fault::WrongCrc);
        link->getAnswer("$RD_SYSINFO$");
        unit->clearFaults();
        bus->queueBytes(*unit, kq31sim::framedReply("$RD_SYSINFO", unit->sysInfoImage()), 1);
        QVERIFY(!link->getAnswer("$RD_STATUS$").isEmpty());
        qInstallMessageHandler(previous);

        // The password must really have been in the data read, and the code in the system
        // information. Otherwise its absence from the log would prove nothing.
        QCOMPARE(read.mid(0x014, 4), QByteArray("9876"));
        const QByteArray code = unit->registrationCode;
        QVERIFY(info.contains(code));
        const QString log = captured.join('\n');
        // Each secret is searched as text and as hex, in either case. The first and last five
        // characters of the code are searched separately, because a split reply could log only a
        // part of it.
        for (const QByteArray& secret :
             {QByteArray("9876"), QByteArray("4321"), code, code.left(5), code.right(5)})
            QVERIFY2(!log.contains(secret, Qt::CaseInsensitive) &&
                         !log.contains(secret.toHex(), Qt::CaseInsensitive),
                     secret.constData());
        // The log must still show that the exchanges took place, with the content replaced by its
        // length: 2048 characters for the whole configuration, 200 for one frame of 100 bytes.
        QVERIFY(log.contains("$RD_SYSINFO|"));
        QVERIFY(log.contains("$RD_CONFIG|<2048 characters>|"));
        QVERIFY(log.contains("$WR_CONFIG|0|<200 characters>|"));
        QVERIFY(log.contains("Error response:"));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated moc
// code has to be included at the end.
MORVANE_TEST_GUILESS_MAIN(TestKq31Exchange)
#include "tst_kq31exchange.moc"

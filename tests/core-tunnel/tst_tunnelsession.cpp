/*
 * Runs the whole tunnel of core::Vorx against a simulated relay over UDP sockets on loopback. A
 * Rig holds the relay, the hub, the connection parameters and the tunnel: a test sets faults,
 * parameters or timing first, then rig.open() walks through INIT, CON1 and CON2, and the outcome
 * is read from the relay's frames and events, the hub's timer list, the tunnel's signals and the
 * log. Keys, timing and the quit state belong to the process, so init and cleanup put them right
 * around each row. Datagrams need a running event loop, which is why many checks poll.
 */
#include "logcapture.h"
#include "lossyproxy.h"
#include "testenvironment.h"
#include "tunnelfixture.h"
#include "tunnelprotocol.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using core::Vorx;
using namespace tunneltest;
namespace proto = core::tunnel;

// init and cleanup run around each data row, not just once per test function, so a row may change
// keys or timing without touching the next one. Tests that need other waits copy
// RemoteTiming::current(), change the copy and set it before they build the Rig.
class TunnelSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingFramesAndProof();
    void alternativeKeyForItsTunnelOnly();
    void phoneMasking_data();
    void phoneMasking();
    void sessionHack_data();
    void sessionHack();
    void initAnswers_data();
    void initAnswers();
    void datagramFaultsOnTheOpening_data();
    void datagramFaultsOnTheOpening();
    void strayDatagramsDuringTheOpeningWaits_data();
    void strayDatagramsDuringTheOpeningWaits();
    void missingKeySendsNothing_data();
    void missingKeySendsNothing();
    void unknownRelayHostFailsAfterInitWait();
    void emptyPhoneFailsAfterPhoneWait();
    void answerDuringOverlayIsNotWaitedFor();
    void quitEndsTheOpeningAtOnce_data();
    void quitEndsTheOpeningAtOnce();
    void tunnelDeletedDuringItsWait_data();
    void tunnelDeletedDuringItsWait();
    void packetAlreadyPendingAtOpenIsDelivered();
    void talkLengthRules();
    void foreignFramesAreDropped_data();
    void foreignFramesAreDropped();
    void openStateFramesAreOnlyLogged();
    void closeFrames();
};

void TunnelSessionTest::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the tests at all, instead of letting
    // them fail one by one for want of a public key.
    QVERIFY(!keyPair().publicPem.isEmpty());
}

void TunnelSessionTest::init()
{
    useTestKeys();
    shortenTiming();
}

void TunnelSessionTest::cleanup()
{
    // Without these two calls the long waits of one row, or the quit asked for by
    // quitEndsTheOpeningAtOnce, would reach into the next row.
    core::RemoteTiming::reset();
    clearQuit();
}

void TunnelSessionTest::openingFramesAndProof()
{
    // Each frame once: a busy machine's pause is no reason for a resend here.
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.openResendMs = timing.initWaitMs;
    core::RemoteTiming::set(timing);
    Rig rig;
    QVERIFY(rig.listening);
    LogCapture log;
    QVERIFY(rig.open());

    const auto frames = rig.relay.frames();
    QCOMPARE(frames.size(), 3);
    QCOMPARE(frames.at(0).frame.type(), int(proto::Init));
    // A frame is its payload plus 12 bytes of header and trailer, so the three wire sizes mean
    // payloads of 255, 4 and 17 bytes.
    QCOMPARE(frames.at(0).frame.wireSize, 267);
    QCOMPARE(frames.at(1).frame.type(), int(proto::Con1));
    QCOMPARE(frames.at(1).frame.wireSize, 16);
    QCOMPARE(frames.at(2).frame.type(), int(proto::Con2));
    QCOMPARE(frames.at(2).frame.wireSize, 29);
    QCOMPARE(rig.relay.events(), (QStringList{"INIT ok", "CON1 ok", "CON2 ok"}));
    QCOMPARE(rig.relay.lastInitRegistration(), registration);
    // One hub timer for each wait of the opening, first INIT and then phone. Tests further down
    // read from the length of this list how far an opening got.
    QCOMPARE(rig.hub.timerIntervals, (QList<int>{1000, 1000}));
    QVERIFY(rig.hub.uploadedBytes == 267 + 16 + 29);

    // The registration code travels only encrypted: never in the log, nor the key texts.
    const QString all = log.lines().join('\n');
    QVERIFY(!all.contains(QString::fromLatin1(registration)));
    QVERIFY(!all.contains(QString::fromLatin1(keyText)));
    QVERIFY(log.contains("Init OK"));

    // The session works: an echoed packet comes back.
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    rig.tunnel->sendData("\x01\x00\x03");
    QVERIFY(talk.wait(2000));
    QCOMPARE(talk.first().first().toByteArray(), QByteArray("\x01\x00\x03"));
}

void TunnelSessionTest::alternativeKeyForItsTunnelOnly()
{
    {
        // The alternative key goes with relay port 8082 itself. Each try takes another random
        // address of 127/8, so parallel runs and other programs on 127.0.0.1:8082 never meet it.
        std::unique_ptr<Rig> rig;
        for (int attempt = 0; attempt < 16 && !(rig && rig->listening); ++attempt) {
            const quint32 random = QRandomGenerator::global()->bounded(1u, 0xFFFFFEu);
            rig = std::make_unique<Rig>(proto::alternativeKeyPort, QHostAddress(0x7F000000u | random));
        }
        // A port held by others says nothing about the tunnel, so the test is skipped and not
        // failed; the second half below is skipped with it.
        if (!rig->listening)
            QSKIP("UDP port 8082 is held on every loopback address (a socket bound to 0.0.0.0:8082?)");
        QVERIFY(rig->open());
        QCOMPARE(rig->relay.lastInitKeyText(), keyText8082);
        QCOMPARE(rig->relay.frames().at(2).frame.wireSize, 29);
    }
    // A second tunnel in the same process, on the rig's default port, must use the common key text
    // again: the choice hangs on the port and is not remembered.
    Rig rig;
    QVERIFY(rig.open());
    QCOMPARE(rig.relay.lastInitKeyText(), keyText);
}

// Each of the first 16 positions has its own shift, added to the digit there modulo 10. For this
// key text the shifts begin 8, 6, 4, 6, so 1234 becomes 9870. A plus takes up position 0 and stays
// as it is; the 420 behind it therefore gets 6, 4, 6 and becomes 066.
void TunnelSessionTest::phoneMasking_data()
{
    QTest::addColumn<QByteArray>("phone");
    QTest::addColumn<QByteArray>("masked");
    // Worked out by hand for the key text "Kq7Tx2mB".
    QTest::newRow("gets a plus") << QByteArray("420123456789") << QByteArray("+066367634363");
    QTest::newRow("has a plus") << QByteArray("+420123456789") << QByteArray("+066367634363");
    // In this row and the next three no plus is put in front: a zero in first or second place
    // prevents it, and so does a length of only nine characters.
    QTest::newRow("two zeros") << QByteArray("00420123456789") << QByteArray("86882565232523");
    QTest::newRow("leading zero") << QByteArray("0123456789") << QByteArray("8769690967");
    QTest::newRow("nine characters") << QByteArray("123456789") << QByteArray("987070107");
    QTest::newRow("second zero") << QByteArray("1012345678") << QByteArray("9658589856");
    // The added plus counts as one of the 16 masked characters, so the masking ends after fifteen
    // digits and the last five, 67890, go through unchanged.
    QTest::newRow("past sixteen") << QByteArray("12345678901234567890")
                                  << QByteArray("+76969096769672767890");
    // The letter stays but uses up its position: the 4 behind it still gets the fourth shift, 4 +
    // 6 = 10, and becomes 0.
    QTest::newRow("non-digits stay") << QByteArray("12a4") << QByteArray("98a0");
}

void TunnelSessionTest::phoneMasking()
{
    QFETCH(QByteArray, phone);
    QFETCH(QByteArray, masked);
    // Published results of 64-bit FNV-1a, the first being the start value, which empty input
    // leaves as it is. Checked ahead of the masking, they tell a broken hash from a broken mask.
    QCOMPARE(Vorx::fnv1a64(""), 0xcbf29ce484222325ULL);
    QCOMPARE(Vorx::fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    QCOMPARE(Vorx::maskPhoneNumber(phone, keyText), masked);
}

void TunnelSessionTest::sessionHack_data()
{
    QTest::addColumn<bool>("hack");
    QTest::addColumn<bool>("zeroByte");
    QTest::addColumn<int>("expected"); // -1: the relay's own byte
    QTest::newRow("hack, zero") << true << true << 1;
    QTest::newRow("no hack, zero") << false << true << 0;
    QTest::newRow("hack, non-zero") << true << false << -1;
}

// The relay's heartbeat hands the tunnel its session byte. With the hack a 0 there is replaced by
// 1, while other values are kept; without it the 0 is used as it came. The Talk frame sent after
// the opening shows which byte the tunnel really works with.
void TunnelSessionTest::sessionHack()
{
    QFETCH(bool, hack);
    QFETCH(bool, zeroByte);
    QFETCH(int, expected);
    Rig rig;
    rig.parameters.sessionHack = hack;
    rig.relay.faults.zeroSessionInHeartbeat = zeroByte;
    LogCapture log;
    QVERIFY(rig.open());
    QCOMPARE(log.contains("session changed to 1"), hack && zeroByte);
    rig.tunnel->sendData("x");
    QTRY_COMPARE(rig.relay.framesOfType(proto::Talk).size(), 1);
    const int used = rig.relay.framesOfType(proto::Talk).first().sessionByte;
    QCOMPARE(used, expected < 0 ? int(rig.relay.sessionByte()) : expected);
}

void TunnelSessionTest::initAnswers_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QStringList>("log");
    // 10 is the code that protocolName calls PROTO_CFG_AUTH; an answer under it must open the
    // tunnel too.
    QTest::newRow("type code 10") << int(sim::RelayServer::AuthShape::Type10) << true
                                  << QStringList{"Init OK"};
    QTest::newRow("short") << int(sim::RelayServer::AuthShape::Short) << false
                           << QStringList{"Wrong init packet size!"};
    // The first line comes from the wait that ran out, the second from the opening that gives up
    // because of it.
    QTest::newRow("none") << int(sim::RelayServer::AuthShape::Missing) << false
                          << QStringList{"Init timed out!", "Init failed!"};
}

void TunnelSessionTest::initAnswers()
{
    QFETCH(int, shape);
    QFETCH(bool, connects);
    QFETCH(QStringList, log);
    Rig rig;
    rig.relay.faults.auth = sim::RelayServer::AuthShape(shape);
    LogCapture capture;
    QCOMPARE(rig.open(), connects);
    for (const QString& line : log)
        QVERIFY2(capture.contains(line), qPrintable(line));
    // A refused opening goes no further than INIT.
    QCOMPARE(rig.relay.framesOfType(proto::Con1).size(), connects ? 1 : 0);
}

void TunnelSessionTest::datagramFaultsOnTheOpening_data()
{
    QTest::addColumn<QStringList>("lost");    // rules of the proxy between tunnel and relay
    QTest::addColumn<QStringList>("doubled"); // the same, for datagrams that go twice
    QTest::addColumn<QString>("late");        // AUTH or HB: that answer comes after a resend
    QTest::addColumn<bool>("connects");
    const QStringList none;
    QTest::newRow("INIT lost") << QStringList{"to-relay:type=INIT"} << none << QString() << true;
    QTest::newRow("AUTH lost") << QStringList{"to-program:type=AUTH"} << none << QString() << true;
    QTest::newRow("CON1 lost") << QStringList{"to-relay:type=CON1"} << none << QString() << true;
    QTest::newRow("CON2 lost") << QStringList{"to-relay:type=CON2"} << none << QString() << true;
    QTest::newRow("HB lost") << QStringList{"to-program:type=HB"} << none << QString() << true;
    QTest::newRow("HB lost twice") << QStringList{"to-program:type=HB*2"} << none << QString() << true;
    QTest::newRow("every second datagram lost each way")
        << QStringList{"both:every=2"} << none << QString() << true;
    // every=1 matches each datagram towards the program, so not only AUTH and HB but later the
    // echoed talk packet comes twice.
    QTest::newRow("every answer doubled") << none << QStringList{"to-program:every=1"} << QString() << true;
    QTest::newRow("AUTH later than a resend") << none << none << "AUTH" << true;
    QTest::newRow("HB later than a resend") << none << none << "HB" << true;
    QTest::newRow("every answer lost") << QStringList{"to-program:every=1"} << none << QString() << false;
}

// Each row: the opening ends within its two waits; a request that went again opened no second
// session at the relay; an answer that came twice was taken once; an opened session carries talk.
void TunnelSessionTest::datagramFaultsOnTheOpening()
{
    QFETCH(QStringList, lost);
    QFETCH(QStringList, doubled);
    QFETCH(QString, late);
    QFETCH(bool, connects);
    Rig rig;
    sim::LossyProxy proxy;
    QVERIFY(proxy.listen());
    proxy.setRelay(QHostAddress(QHostAddress::LocalHost), rig.relay.port());
    // Both columns use the same rule text; only the flag tells the proxy whether a matching
    // datagram is lost or sent twice.
    for (const auto& [texts, duplicate] : {std::pair{lost, false}, std::pair{doubled, true}}) {
        for (const QString& text : texts) {
            sim::LossyProxy::Rule rule;
            QString error;
            QVERIFY2(sim::LossyProxy::parse(text, duplicate, &rule, &error), qPrintable(error));
            proxy.rules.append(rule);
        }
    }
    // The tunnel talks to the proxy and the proxy to the relay. The port has to be changed before
    // make() builds the tunnel.
    rig.parameters.port = proxy.port();
    const int resendMs = core::RemoteTiming::current().openResendMs;
    // AUTH answers INIT and HB answers CON2, so the answer to be delayed is recognised by the
    // request that calls for it. 0 means that nothing is delayed.
    const int lateAnswer = late == QLatin1String("AUTH") ? proto::Init
                           : late == QLatin1String("HB") ? proto::Con2
                                                         : 0;
    QObject::connect(&rig.relay, &sim::RelayServer::frameDecoded, &rig.relay,
                     [&rig, lateAnswer, resendMs](const sim::RelayFrame& frame) {
                         // A delayMs other than 0 doubles as the mark that the delay is already
                         // set up, so the resent request does not arm it again.
                         if (frame.type() != lateAnswer || rig.relay.faults.toHost.delayMs)
                             return;
                         rig.relay.faults.toHost.delay = 1; // the answer to the first request only
                         // Two and a half resend intervals: with an interval of 40 ms the answer
                         // leaves after 100 ms, when resends have fallen due at 40 and 80.
                         rig.relay.faults.toHost.delayMs = resendMs * 5 / 2;
                     });
    QSignalSpy opened(&rig.relay, &sim::RelayServer::sessionOpened);
    // make() is called ahead of open() so that the spy is in place before the first signal can be
    // sent.
    QSignalSpy results(rig.make(), &Vorx::connected);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.open(), connects);
    const core::RemoteTiming& t = core::RemoteTiming::current();
    // Both waits together are the longest an opening may take; the 2000 ms on top are slack for a
    // busy machine.
    QVERIFY2(clock.elapsed() < t.initWaitMs + t.phoneWaitMs + 2000,
             qPrintable(QString::number(clock.elapsed())));
    // A rule that matched nothing would let the row pass without any fault having happened.
    if (!lateAnswer)
        QVERIFY2(!proxy.events().isEmpty(), "no rule was applied");
    if (!connects) {
        // Sent again while its wait lasted, and no longer.
        const int inits = rig.relay.framesOfType(proto::Init).size();
        // The first INIT and at most one more for each full interval: a wait of 300 ms with an
        // interval of 100 ms would allow 2 to 4.
        QVERIFY2(inits >= 2 && inits <= t.initWaitMs / resendMs + 1, qPrintable(QString::number(inits)));
    }
    // The late answer comes too, and changes nothing.
    QTest::qWait(lateAnswer ? resendMs * 3 : 0);
    // connected is emitted exactly once per opening, for a failed one as well.
    QCOMPARE(results.size(), 1);
    QCOMPARE(rig.relay.events().count("INIT ok"), 1);
    QCOMPARE(opened.size(), connects ? 1 : 0);
    if (lateAnswer == proto::Init)
        QVERIFY(rig.relay.events().contains("INIT repeated"));
    if (lateAnswer == proto::Con2)
        QVERIFY(rig.relay.events().contains("CON2 repeated"));
    if (!connects)
        return;

    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    rig.tunnel->sendData("after");
    // Talk may be lost on the way too; the plug-in sends its packets again, and so does this.
    for (int i = 0; i < 4 && talk.isEmpty(); ++i) {
        if (!talk.wait(500))
            rig.tunnel->sendData("after");
    }
    QVERIFY(!talk.isEmpty());
    QCOMPARE(talk.first().first().toByteArray(), QByteArray("after"));
    // Repeats are dropped only while opening: the doubled echo reaches the receiver as two talk
    // packets.
    if (!doubled.isEmpty())
        QTRY_COMPARE(talk.size(), 2);
}

void TunnelSessionTest::strayDatagramsDuringTheOpeningWaits_data()
{
    QTest::addColumn<int>("during"); // the host frame whose answer is awaited: INIT or CON2
    QTest::addColumn<QString>("stray");
    QTest::addColumn<QString>("logLine");
    const QString foreign = QStringLiteral("Datagram from a foreign sender dropped");
    const QString duplicate = QStringLiteral("Duplicate datagram dropped");
    QTest::newRow("INIT wait, foreign sender") << int(proto::Init) << "foreign" << foreign;
    QTest::newRow("INIT wait, bad trailer") << int(proto::Init) << "crc"
                                            << "Wrong CRC!";
    QTest::newRow("INIT wait, AUTH twice") << int(proto::Init) << "duplicate" << duplicate;
    QTest::newRow("phone wait, foreign sender") << int(proto::Con2) << "foreign" << foreign;
    QTest::newRow("phone wait, bad trailer") << int(proto::Con2) << "crc"
                                             << "Wrong CRC!";
    QTest::newRow("phone wait, AUTH again") << int(proto::Con2) << "duplicate" << duplicate;
}

void TunnelSessionTest::strayDatagramsDuringTheOpeningWaits()
{
    QFETCH(int, during);
    QFETCH(QString, stray);
    QFETCH(QString, logLine);
    Rig rig;
    // The stray datagram arrives just before the relay's answer to the awaited frame.
    using Stray = sim::RelayServer::Stray;
    const int answer = during == proto::Init ? proto::Auth : proto::Heartbeat;
    if (stray == QLatin1String("foreign"))
        rig.relay.faults.stray = {Stray::ForeignSender, answer};
    else if (stray == QLatin1String("crc"))
        rig.relay.faults.stray = {Stray::BadTrailer, answer};
    else if (during == proto::Init)
        rig.relay.faults.toHost.duplicate = 1; // the AUTH goes out twice
    else
        rig.relay.faults.stray = {Stray::RepeatLast, answer}; // the AUTH once more
    LogCapture log;
    QVERIFY2(rig.open(), qPrintable(log.lines().join('|')));
    QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('|')));
    // The wait has to outlive the stray datagram. No timeout means that it went on to the real
    // answer, and two timers in all mean that it was not started afresh.
    QVERIFY(!log.contains("timed out"));
    QCOMPARE(rig.hub.timerIntervals, (QList<int>{1000, 1000}));
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    rig.tunnel->sendData("after");
    QVERIFY(talk.wait(2000));
    QCOMPARE(talk.first().first().toByteArray(), QByteArray("after"));
}

void TunnelSessionTest::missingKeySendsNothing_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("pem");
    QTest::newRow("no key text") << QByteArray() << keyPair().publicPem;
    QTest::newRow("no public key") << keyText << QByteArray();
    // A key that is present but cannot be read counts as not configured, just like an empty one.
    QTest::newRow("unreadable public key") << keyText << QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n");
}

void TunnelSessionTest::missingKeySendsNothing()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, pem);
    // The alternative key text stays set in all rows and must not step in for an empty common one.
    // init puts the usual keys back before the next row.
    setRemoteSettings(key, keyText8082, pem);
    Rig rig;
    LogCapture log;
    QVERIFY(!rig.open());
    QVERIFY(log.contains("Relay key not configured"));
    QVERIFY(rig.hub.timerIntervals.isEmpty());
    // The relay sees a datagram only once the event loop has run; without this pause the empty
    // list would prove nothing.
    QTest::qWait(20);
    QVERIFY(rig.relay.frames().isEmpty());
}

void TunnelSessionTest::unknownRelayHostFailsAfterInitWait()
{
    Rig rig;
    // The top-level domain .invalid is reserved and does not resolve, so sending fails. The tunnel
    // still waits out the INIT time, and the single timer shows that it never got to the phone
    // wait.
    rig.parameters.address = QStringLiteral("relay.invalid");
    LogCapture log;
    QVERIFY(!rig.open());
    QVERIFY(log.contains("writeDatagram failed!"));
    // indexOf gives -1 for a line that is not there, which would pass as the earlier one; the next
    // check rules that out.
    QVERIFY(log.lines().indexOf("Init timed out!") < log.lines().indexOf("Init failed!"));
    QVERIFY(log.lines().contains("Init timed out!"));
    QCOMPARE(rig.hub.timerIntervals, QList<int>{1000});
}

void TunnelSessionTest::emptyPhoneFailsAfterPhoneWait()
{
    Rig rig;
    // INIT is still answered, but without a number no CON2 leaves. The phone wait is started all
    // the same and runs to its end, hence the second timer.
    rig.parameters.phone.clear();
    LogCapture log;
    QVERIFY(!rig.open());
    QVERIFY(log.contains("Phone number is empty!"));
    QVERIFY(log.contains("AuthPhone timed out!"));
    QCOMPARE(rig.relay.framesOfType(proto::Con2).size(), 0);
    QCOMPARE(rig.hub.timerIntervals.size(), 2);
}

void TunnelSessionTest::answerDuringOverlayIsNotWaitedFor()
{
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.phoneWaitMs = 60000; // never reached if the early answer is remembered
    core::RemoteTiming::set(timing);
    Rig rig;
    // A tunnel that began to listen for the heartbeat only after this pause would miss it and sit
    // out the 60 seconds set above.
    rig.hub.settleMs = 50; // the relay's answers arrive while the overlay takes the timer
    LogCapture log;
    QVERIFY(rig.open());
    QVERIFY(!log.contains("timed out"));
}

// Once the program is ending no wait of the opening starts or goes on, whatever its time limit:
// after a quit every event loop returns at once, and a wait that tried again would spin.
void TunnelSessionTest::quitEndsTheOpeningAtOnce_data()
{
    QTest::addColumn<int>("quitAtTimer"); // 0: before the opening
    QTest::addColumn<bool>("relayAddress");
    QTest::newRow("before an opening with no relay address") << 0 << false;
    QTest::newRow("during the INIT wait") << 1 << true;
    QTest::newRow("during the phone wait") << 2 << true;
}

void TunnelSessionTest::quitEndsTheOpeningAtOnce()
{
    QFETCH(int, quitAtTimer);
    QFETCH(bool, relayAddress);
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.initWaitMs = 30000;
    timing.phoneWaitMs = 30000;
    core::RemoteTiming::set(timing);
    Rig rig;
    if (!relayAddress)
        rig.parameters.address.clear();
    rig.parameters.phone.clear(); // the INIT is answered, the phone wait is not
    // With no answer from the relay the first wait is still going on when the quit comes.
    if (quitAtTimer == 1)
        rig.relay.faults.silent = true;
    // The hub passes the number of the timer being started: 1 for the INIT wait, 2 for the phone
    // wait. The 50 ms put the quit inside that wait. The row with 0 quits directly below, before
    // the opening.
    rig.hub.onTimer = [quitAtTimer](int count) {
        if (count == quitAtTimer)
            QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    };
    rig.make();
    if (quitAtTimer == 0)
        QCoreApplication::quit();

    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    {
        // A wait that spins would not return to the checks below, so the watchdog has to cover the
        // opening itself.
        Watchdog watchdog(10, "the opening after a quit");
        QVERIFY(!rig.open());
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.count("Program ending, tunnel wait given up"), 1);
    // A quit before the opening still leaves the INIT timer in the list, so that row expects 1,
    // the same as a quit during the INIT wait; the phone row expects 2.
    QCOMPARE(rig.hub.timerIntervals.size(), qMax(1, quitAtTimer));
}

void TunnelSessionTest::tunnelDeletedDuringItsWait_data()
{
    QTest::addColumn<QString>("wait");
    QTest::newRow("INIT answer") << "init";
    QTest::newRow("phone answer") << "phone";
    // A talk packet's receiver waits (a prompt) and the device work ends meanwhile.
    QTest::newRow("receiver of a talk packet") << "talk";
}

// The host deletes the tunnel with deleteLater when the device work ends; from a slot that a
// wait runs, the deletion happens inside that wait, and the tunnel must not touch itself after.
void TunnelSessionTest::tunnelDeletedDuringItsWait()
{
    QFETCH(QString, wait);
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.initWaitMs = 30000;
    timing.phoneWaitMs = 30000;
    core::RemoteTiming::set(timing);
    Rig rig;
    // release() takes the tunnel from the rig, which would otherwise delete it a second time. From
    // then on rig.tunnel is empty and must not be used.
    const auto endWork = [&rig] { rig.tunnel.release()->deleteLater(); };
    if (wait == QLatin1String("init"))
        rig.relay.faults.silent = true;
    if (wait == QLatin1String("phone"))
        rig.parameters.phone.clear(); // the INIT is answered, the phone wait is not
    const int timerCount = wait == QLatin1String("init") ? 1 : 2;
    if (wait != QLatin1String("talk")) {
        rig.hub.onTimer = [timerCount, endWork](int count) {
            if (count == timerCount)
                QTimer::singleShot(50, endWork);
        };
    }
    // QPointer turns null when the object is deleted, so the test can ask about the tunnel after
    // it is gone.
    QPointer<Vorx> tunnel = rig.make();
    int opened = 0;
    QObject::connect(tunnel, &Vorx::connected, [&opened] { ++opened; });

    Watchdog watchdog(10, "a tunnel deleted in its wait");
    if (wait != QLatin1String("talk")) {
        // The owning pointer is emptied while this call is still running. On return the tunnel
        // must already be gone, which shows that the deletion took place inside the wait and not
        // in some later event loop.
        rig.tunnel->connectToDevice();
        QVERIFY(!tunnel);
        QCOMPARE(opened, 0); // nobody is left to tell
        return;
    }

    QVERIFY(rig.open());
    int handled = 0;
    // The nested loop runs endWork and then carries out the deferred deletion, so the tunnel dies
    // while it is still emitting talkPacket. The loop ends after 50 ms and control returns into
    // code of an object that no longer exists.
    QObject::connect(tunnel, &Vorx::talkPacket, [&](const QByteArray&) {
        ++handled;
        QEventLoop prompt;
        QTimer::singleShot(0, endWork);
        QTimer::singleShot(50, &prompt, &QEventLoop::quit);
        prompt.exec();
    });
    const quint8 talkType = 0x50 + proto::Talk;
    // Two frames in one read: the second must not be read through the deleted tunnel.
    rig.relay.sendCustomFrame(rig.relay.sessionByte(), rig.relay.deviceId(), talkType, "a", 1);
    rig.relay.sendCustomFrame(rig.relay.sessionByte(), rig.relay.deviceId(), talkType, "b", 1);
    QTRY_VERIFY(!tunnel);
    // Gives the second frame time to turn up, in case it is still handed on; handled must stay at
    // 1.
    QTest::qWait(100);
    QCOMPARE(handled, 1);
}

void TunnelSessionTest::packetAlreadyPendingAtOpenIsDelivered()
{
    Rig rig;
    // The relay sends "early" as soon as it opens the session, while the hub holds the opening up
    // for 50 ms. The packet arrives before the tunnel counts as open and has to be delivered
    // afterwards, not lost.
    rig.hub.settleMs = 50;
    QObject::connect(&rig.relay, &sim::RelayServer::sessionOpened, &rig.relay,
                     [&] { rig.relay.sendFrame(0x50 + proto::Talk, "early"); });
    rig.make();
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    QVERIFY(rig.open());
    QTRY_COMPARE(talk.size(), 1);
    QCOMPARE(talk.first().first().toByteArray(), QByteArray("early"));
}

void TunnelSessionTest::talkLengthRules()
{
    Rig rig;
    QVERIFY(rig.open());
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    LogCapture log;
    const quint8 talkType = 0x50 + proto::Talk;
    // The last argument is the length field, set apart from the 6 real payload bytes: 7 claims too
    // much, so the frame is dropped with a log line; 3 cuts the packet to "abc"; 0 gives an empty
    // packet, which is still delivered.
    rig.relay.sendCustomFrame(rig.relay.sessionByte(), rig.relay.deviceId(), talkType, "abcdef", 7);
    rig.relay.sendCustomFrame(rig.relay.sessionByte(), rig.relay.deviceId(), talkType, "abcdef", 3);
    rig.relay.sendCustomFrame(rig.relay.sessionByte(), rig.relay.deviceId(), talkType, "", 0);
    QTRY_COMPARE(talk.size(), 2);
    QCOMPARE(talk.at(0).first().toByteArray(), QByteArray("abc"));
    QCOMPARE(talk.at(1).first().toByteArray(), QByteArray());
    QCOMPARE(log.count("Wrong data length!"), 1);
}

void TunnelSessionTest::foreignFramesAreDropped_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("session byte") << "session";
    QTest::newRow("device id") << "device";
    QTest::newRow("type pattern") << "pattern";
    QTest::newRow("other sender") << "sender";
    QTest::newRow("bad trailer") << "crc";
}

void TunnelSessionTest::foreignFramesAreDropped()
{
    QFETCH(QString, fault);
    Rig rig;
    QVERIFY(rig.open());
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    QSignalSpy counted(rig.tunnel.get(), &Vorx::recieved);
    const quint8 session = rig.relay.sessionByte();
    const quint32 id = rig.relay.deviceId();
    const quint8 talkType = 0x50 + proto::Talk;
    if (fault == "session") {
        rig.relay.sendCustomFrame(quint8(session + 1), id, talkType, "bad");
    } else if (fault == "device") {
        rig.relay.sendCustomFrame(session, id ^ 1, talkType, "bad");
    } else if (fault == "pattern") {
        // The low half of the byte still says Talk, but the high half is 6 and not 5, so the low
        // half alone must not be enough.
        rig.relay.sendCustomFrame(session, id, 0x60 + proto::Talk, "bad");
    } else if (fault == "sender") {
        rig.relay.faults.answerFromOtherSocket = true;
        rig.relay.sendFrame(talkType, "bad");
        // Taken back at once, so that "good" leaves from the relay's own socket again.
        rig.relay.faults.answerFromOtherSocket = false;
    } else {
        QByteArray wire = sim::relaycodec::encode(proto::flagsNibble, session, id, talkType, "bad");
        // Changed after encoding, so the trailer no longer fits the frame.
        wire[wire.size() - 1] = char(wire.at(wire.size() - 1) ^ 1);
        rig.relay.sendDatagram(wire);
    }
    // The good frame goes last: once recieved has counted two datagrams the bad one has been read
    // as well, and a single talk packet proves that it was dropped and not merely late.
    rig.relay.sendFrame(talkType, "good");
    QTRY_COMPARE(counted.size(), 2); // every datagram counts
    QTest::qWait(20);
    QCOMPARE(talk.size(), 1);
    QCOMPARE(talk.first().first().toByteArray(), QByteArray("good"));
}

void TunnelSessionTest::openStateFramesAreOnlyLogged()
{
    Rig rig;
    QVERIFY(rig.open());
    QSignalSpy talk(rig.tunnel.get(), &Vorx::talkPacket);
    QSignalSpy bulkFile(rig.tunnel.get(), &Vorx::recievedBulkFile);
    LogCapture log;
    // A CLOSE from the relay does not end the tunnel. The talk packet sent last must still come
    // through, and its arrival also shows that the frames ahead of it have been handled.
    rig.relay.sendClose();
    rig.relay.sendFrame(0x50 + proto::Heartbeat, "");
    rig.relay.sendFrame(0x50 + proto::Cfg, "");
    // 0x5B is 0x50 + 11, a code without a name, logged with its number.
    rig.relay.sendFrame(0x5B, "");
    rig.relay.sendFrame(0x50 + proto::Bulk, "");             // no payload at all
    rig.relay.sendFrame(0x50 + proto::Bulk, "\x04\x01\x07"); // no transfer announced
    rig.relay.sendFrame(0x50 + proto::Talk, "still open");
    QTRY_COMPARE(talk.size(), 1);
    for (const char* line : {"PROTO_CLOSE", "PROTO_HB", "PROTO_CFG", "Unknown protocol:11", "BULK_EOF"})
        QVERIFY2(log.contains(line), line);
    QVERIFY(log.contains("Bulk frame without payload"));
    // Neither bulk frame may produce a file: one is empty, the other ends a transfer that was
    // never announced.
    QCOMPARE(bulkFile.size(), 0);
}

void TunnelSessionTest::closeFrames()
{
    {
        // Never connected: one CLOSE with the opening identity and the proof of 0.
        Rig rig;
        rig.make();
        // Destroying the tunnel sends the CLOSE, even when no opening was tried. Its 16 bytes are
        // the usual 12 plus a proof of 4.
        rig.tunnel.reset();
        QTRY_COMPARE(rig.relay.framesOfType(proto::Close).size(), 1);
        const sim::RelayFrame close = rig.relay.framesOfType(proto::Close).first();
        QCOMPARE(close.sessionByte, quint8(0x4D));
        QCOMPARE(close.deviceId, 0u);
        QCOMPARE(close.payload, rig.relay.expectedProof(0));
        QCOMPARE(close.wireSize, 16);
    }
    // The host's disconnect: its own close, then the destructor's.
    Rig rig;
    QVERIFY(rig.open());
    QSignalSpy uploaded(rig.tunnel.get(), &Vorx::uploaded);
    // closeSession sends and reports one CLOSE but leaves the tunnel alive, so the destructor
    // sends another. Both must carry the proof of the current session value, not the proof of 0
    // used before an opening.
    rig.tunnel->closeSession();
    QCOMPARE(uploaded.size(), 1);
    rig.tunnel.reset();
    QTRY_COMPARE(rig.relay.closeProofs().size(), 2);
    const QByteArray proof = rig.relay.expectedProof(rig.relay.currentSessionValue());
    QCOMPARE(rig.relay.closeProofs(), (QList<QByteArray>{proof, proof}));
}

// As in the codec test, the moc output follows the class because Q_OBJECT is used in a .cpp.
MORVANE_TEST_GUILESS_MAIN(TunnelSessionTest)
#include "tst_tunnelsession.moc"

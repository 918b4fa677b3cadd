// Whole exchanges of the remote link: the connector on a real tunnel, the relay simulator
// and the simulated remote unit, all in this process on loopback ports.
#include "linkfixture.h"
#include "logcapture.h"
#include "modalanswerer.h"
#include "remoterig.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using kq57ktest::DescriptionTree;
using moduleKQ_57K::Connector;
using moduleKQ_57K::RemoteConnector;
using namespace remotetest;

// Needed for the result column of authorisation_data, which QtTest stores in a QVariant.
Q_DECLARE_METATYPE(Connector::ConnectionResult)

namespace {

// Stands in a list of typed codes for a prompt that is to be rejected instead of filled in.
const QString cancel = QStringLiteral("<cancel>");

// Overwrites text inside a configuration image without changing its size: as many bytes are
// replaced as are put in, then a zero ends the text. "8642" at 6282 fills 6282 to 6285 and puts
// the zero at 6286, which must still lie within the image.
void putText(QByteArray& image, int offset, const QByteArray& text)
{
    image.replace(offset, text.size(), text);
    image[offset + text.size()] = '\0';
}

// Ends the session from a slot that the link's running wait dispatches: late enough that the
// overlay's own event processing, which comes before the wait, has passed.
void endSoon(RemoteRig& rig)
{
    // The lambda holds the rig by reference, so the rig has to live until the timer fires.
    QTimer::singleShot(100, [&rig] { rig.endSession(); });
}

QString textAt(const QByteArray& image, int offset)
{
    // Reads up to the first zero byte, so the text has to be terminated within the image.
    return QString::fromUtf8(image.constData() + offset);
}

} // namespace

// QtTest runs initTestCase() once and init() and cleanup() around each data row; a slot ending in
// _data supplies the rows for the slot of the same name. The tests build their own RemoteRig,
// steer the simulated unit through its knobs, and judge the link by its results, by the packets
// the unit received and sent, and by the relay's close proofs.
class RemoteLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectsWithoutCode();
    void authorisation_data();
    void authorisation();
    void firstPingUnanswered_data();
    void firstPingUnanswered();
    void refusalAfterConnect_data();
    void refusalAfterConnect();
    void refusalDuringLoadEndsIt();
    void loadSizes_data();
    void loadSizes();
    void editedTreeIsSaved();
    void refusedWriteUploadsNothing_data();
    void refusedWriteUploadsNothing();
    void refusedReadEndsAtOnce_data();
    void refusedReadEndsAtOnce();
    void saveEndsWithItsUpload_data();
    void saveEndsWithItsUpload();
    void uploadResultNobodyWaitsForStartsNothing();
    void saveWithItsLastMapLost_data();
    void saveWithItsLastMapLost();
    void commandsActOnTheUnit();
    void noTrafficAfterDisconnect();
    void logHoldsNoSecret();
    void sessionEndsDuringAWait_data();
    void sessionEndsDuringAWait();
};

void RemoteLinkTest::initTestCase()
{
    // Gets the key pair once, ahead of the tests. If this fails, QtTest skips the tests instead of
    // letting each one fail at its tunnel.
    QVERIFY(!tunneltest::keyPair().publicPem.isEmpty());
}

void RemoteLinkTest::init()
{
    // Keys and times are set before a test builds its rig; a test that needs another limit changes
    // it on top of these.
    tunneltest::useTestKeys();
    tunneltest::shortenTiming();
    useShortTiming();
}

void RemoteLinkTest::cleanup()
{
    // Undoes the times of init() and the changes made by the test itself, also when the test has
    // failed.
    core::RemoteTiming::reset();
    moduleKQ_57K::LinkTiming::reset();
}

void RemoteLinkTest::connectsWithoutCode()
{
    RemoteRig rig;
    QVERIFY(rig.listening);
    QCOMPARE(rig.connect(), Connector::Connected);

    const auto& in = rig.unit.received();
    const auto& out = rig.unit.sent();
    QVERIFY(in.size() >= 2 && out.size() >= 2);
    // Bytes 0 and 1 are the counter, low byte first, and byte 2 is the command: counter 0x8001,
    // command 3. The unit answers under the same counter with command 7 and a zero.
    QCOMPARE(in.at(0), QByteArray("\x01\x80\x03", 3));
    QCOMPARE(out.at(0), QByteArray("\x01\x80\x07\x00", 4));
    // The second request takes the next counter, 0x8002, and its answer repeats it, followed by
    // command 4 and 107 bytes of data.
    QCOMPARE(in.at(1), QByteArray("\x02\x80\x03", 3));
    QCOMPARE(out.at(1).left(3), QByteArray("\x02\x80\x04", 3));
    QCOMPARE(out.at(1).size(), 3 + 107);
    // 0x8001 and 0x8002 have been used, so the counter now stands at 0x8003.
    QCOMPARE(rig.connector->packetCounter(), quint16(0x8003));
    // The device information has to come first, so that whoever acts on the connection result
    // already has it.
    QCOMPARE(rig.order, QStringList({"deviceInfoChanged", "connectionResult"}));
    QCOMPARE(rig.connectedInfo.serialNumber, QStringLiteral("57K0-A1-B2C3-D4E5"));
    QCOMPARE(rig.connectedInfo.firmwareVersion, QStringLiteral("KQ57K12b3"));
    QCOMPARE(rig.connectedInfo.hardwareVersion, QStringLiteral("HW2"));
    QCOMPARE(rig.connectedInfo.inputs.value("A"), IoStateActive);
    // A close proof at the relay would mean that the tunnel had been closed; here it has to stay
    // open.
    QVERIFY(rig.relay.closeProofs().isEmpty());
}

void RemoteLinkTest::authorisation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("required");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<Connector::ConnectionResult>("result");
    QTest::addColumn<QList<QByteArray>>("offered");
    QTest::addColumn<QString>("accessCode");
    QTest::addColumn<bool>("refusalsRepeated"); // the unit's refusals arrive twice

    QTest::newRow("stored code") << "7788" << QByteArray("7788") << QStringList() << Connector::Connected
                                 << QList<QByteArray>{"7788"} << "7788" << false;
    // With no code stored, "XJ" is offered without a prompt.
    QTest::newRow("factory code") << QString() << QByteArray("XJ") << QStringList() << Connector::Connected
                                  << QList<QByteArray>{"XJ"} << "XJ" << false;
    // The code tried without asking is refused, then so is "zz"; "AB12" is accepted and becomes
    // the access code kept in the info.
    QTest::newRow("two prompts") << QString() << QByteArray("AB12") << QStringList({"zz", "AB12"})
                                 << Connector::Connected << QList<QByteArray>{"XJ", "zz", "AB12"} << "AB12"
                                 << false;
    // A copy of a refusal whose code has gone out asks for nothing.
    QTest::newRow("stored code, refusal repeated")
        << "7788" << QByteArray("7788") << QStringList() << Connector::Connected << QList<QByteArray>{"7788"}
        << "7788" << true;
    QTest::newRow("two prompts, refusals repeated")
        << QString() << QByteArray("AB12") << QStringList({"zz", "AB12"}) << Connector::Connected
        << QList<QByteArray>{"XJ", "zz", "AB12"} << "AB12" << true;
    // The stored code and ten typed ones make eleven offers, each refused. No further prompt
    // follows the eleventh refusal, and the stored "7788" stays because no typed code was
    // accepted.
    QStringList wrong;
    QList<QByteArray> offered{"7788"};
    for (int i = 0; i < 10; ++i) {
        wrong << QStringLiteral("w%1").arg(i);
        offered << QStringLiteral("w%1").arg(i).toLatin1();
    }
    QTest::newRow("eleven refusals") << "7788" << QByteArray("NEVER") << wrong
                                     << Connector::AuthorisationRefused << offered << "7788" << false;
    // Cancelling has a result of its own, apart from a refusal, and leaves the access code empty.
    QTest::newRow("cancel") << QString() << QByteArray("Q1") << QStringList({cancel})
                            << Connector::AuthorisationCancelled << QList<QByteArray>{"XJ"} << QString()
                            << false;
}

void RemoteLinkTest::authorisation()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, required);
    QFETCH(QStringList, typed);
    QFETCH(Connector::ConnectionResult, result);
    QFETCH(QList<QByteArray>, offered);
    QFETCH(QString, accessCode);
    QFETCH(bool, refusalsRepeated);

    RemoteRig rig;
    rig.info.accessCode = stored;
    rig.unit.knobs.requiredCode = required;
    rig.unit.knobs.repeatRefusals = refusalsRepeated;
    testsupport::ModalAnswerer answerer;
    // One answer is queued for each expected prompt, in order, because connect() returns only
    // after the prompts are done.
    for (const QString& code : typed) {
        if (code == cancel)
            answerer.reject();
        else
            answerer.run(typeCode(code));
    }

    QCOMPARE(rig.connect(), result);
    // A prompt that was expected but did not appear leaves an answer over and fails here.
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    // With repeated refusals the list stays the same: a second copy of a refusal must not send the
    // code again or use up a typed one.
    QCOMPARE(rig.unit.offeredCodes(), offered);
    for (int i = 0; i < offered.size(); ++i)
        QCOMPARE(rig.unit.codeLengthBytes().at(i), offered.at(i).size());
    QCOMPARE(rig.info.accessCode, accessCode);
    // The count of attempts is back at zero after success, refusal and cancelling alike, so the
    // next connection starts with its full number.
    QCOMPARE(rig.connector->authorisationAttempts(), 0);
    // The first prompt must not speak of a wrong code, as the user has not typed one yet; the
    // later ones must.
    for (int i = 0; i < answerer.records().size(); ++i)
        QCOMPARE(answerer.records().at(i).labels.contains(QStringLiteral("Chybný kód!")), i > 0);
    // A connection that fails closes its tunnel, exactly once.
    QCOMPARE(rig.relay.closeProofs().size(), result == Connector::Connected ? 0 : 1);
    // A failure while connecting is told by the result alone and not a second time as a
    // communication error.
    QCOMPARE(rig.communicationErrors, 0);
    if (result != Connector::Connected)
        QCOMPARE(rig.order, QStringList({"connectionResult"}));
}

void RemoteLinkTest::firstPingUnanswered_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("statusAtOnce");
    QTest::newRow("no answer") << true << false;
    // A status does not stand in for the acknowledgement: the unit sends something, yet the
    // attempt still ends as unanswered.
    QTest::newRow("status without acknowledgement") << false << true;
}

void RemoteLinkTest::firstPingUnanswered()
{
    QFETCH(bool, silent);
    QFETCH(bool, statusAtOnce);
    // Takes the current times, changes one and sets them all again, so the shortened values from
    // init() remain.
    moduleKQ_57K::LinkTiming t = moduleKQ_57K::LinkTiming::current();
    t.remoteFirstAnswerMs = 700;
    moduleKQ_57K::LinkTiming::set(t);
    RemoteRig rig;
    rig.unit.knobs.silent = silent;
    rig.unit.knobs.statusAtOnce = statusAtOnce;
    LogCapture log;
    QCOMPARE(rig.connect(), Connector::NoAnswer);
    QVERIFY(log.contains(QStringLiteral("Initial ping timed out!")));
    QCOMPARE(rig.relay.closeProofs().size(), 1);
    // The last timer interval seen by the hub is the limit set above, so the wait follows the
    // setting. value() gives 0 for an empty list, where at() would stop the test.
    QCOMPARE(rig.hub.timerIntervals.value(rig.hub.timerIntervals.size() - 1), 700);
    QCOMPARE(rig.order, QStringList({"connectionResult"}));
}

void RemoteLinkTest::refusalAfterConnect_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("cancelled") << cancel;
    QTest::newRow("new code accepted") << "CD";
}

void RemoteLinkTest::refusalAfterConnect()
{
    QFETCH(QString, answer);
    RemoteRig rig;
    rig.info.accessCode = QStringLiteral("AB");
    rig.unit.knobs.requiredCode = "AB";
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    // The load is what brings the link to polling, and a poll is what will meet the changed code.
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    QVERIFY(rig.connector->isPolling());

    // The unit's code was changed meanwhile: the stored one is refused, the user is asked.
    rig.unit.knobs.requiredCode = "CD";
    // Changing the required code does not by itself disturb the session; this makes the unit ask
    // for it again.
    rig.unit.requireCodeAgain();
    testsupport::ModalAnswerer answerer;
    if (answer == cancel)
        answerer.reject();
    else
        answerer.run(typeCode(answer));
    // Nothing here blocks on the link, so the test runs the event loop itself until a poll is
    // refused and the prompt appears.
    QVERIFY(answerer.waitForRecords(1));
    QTRY_VERIFY(answerer.allAnswered());

    if (answer == cancel) {
        // Cancelling ends the session with one communication error. The packet count taken
        // afterwards must not move, which shows that polling and resending have both stopped.
        QTRY_COMPARE(rig.communicationErrors, 1);
        const int sent = rig.unit.received().size();
        QTest::qWait(1000); // several poll and resend periods
        QCOMPARE(rig.unit.received().size(), sent);
        QCOMPARE(rig.communicationErrors, 1);
        // The old code stays stored, since no other was accepted.
        QCOMPARE(rig.info.accessCode, QStringLiteral("AB"));
    } else {
        QTRY_COMPARE(rig.info.accessCode, QStringLiteral("CD"));
        QTRY_VERIFY(rig.connector->isPolling());
        const int statuses = rig.unit.sent().size();
        // Two more packets are awaited instead of one, because a single packet could still be the
        // answer to the code.
        QTRY_VERIFY(rig.unit.sent().size() > statuses + 1);
        QCOMPARE(rig.unit.sent().last().at(2), char(4));
        QCOMPARE(rig.communicationErrors, 0);
    }
    // "AB" appears twice: once when connecting, and once more when the unit asked again. The
    // stored code is tried before the user is troubled.
    QCOMPARE(rig.unit.offeredCodes().mid(0, 2), QList<QByteArray>({"AB", "AB"}));
}

void RemoteLinkTest::refusalDuringLoadEndsIt()
{
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    // The connection was made without a code, so it is the load that runs into the request for
    // one.
    rig.unit.knobs.requiredCode = "CD";
    rig.unit.requireCodeAgain();
    testsupport::ModalAnswerer answerer;
    answerer.reject();
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(false));
    // Only the code prompt: the load did not wait for its own time-out and its box.
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Autorizace"));
    QCOMPARE(rig.communicationErrors, 1);
}

void RemoteLinkTest::loadSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("loads");
    // 7186 bytes is the least a load accepts: 7185 fails by one byte, while the 14 surplus bytes
    // of 7200 do no harm.
    QTest::newRow("7186 bytes") << 7186 << true;
    QTest::newRow("7185 bytes") << 7185 << false;
    QTest::newRow("7200 bytes") << 7200 << true;
    QTest::newRow("empty") << 0 << false;
}

void RemoteLinkTest::loadSizes()
{
    QFETCH(int, size);
    QFETCH(bool, loads);
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    rig.unit.knobs.configFileSize = size;
    testsupport::ModalAnswerer answerer;
    DescriptionTree tree;
    LogCapture log;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(loads));
    // A failed read is the device object's to report, in its one box.
    QVERIFY2(answerer.records().isEmpty(), qPrintable(answerer.problems().join('\n')));
    if (loads) {
        // The link holds the same image as the unit, which save() later relies on as the base for
        // the edited fields.
        QCOMPARE(rig.connector->image(), rig.unit.image);
        QCOMPARE(tree.cell(0, 1, 0)->value().toString(), QStringLiteral("Správce"));
        QCOMPARE(tree.cell(2, 5, 1)->value().toInt(), 2000);
        QVERIFY(rig.connector->isPolling());
        QVERIFY(rig.relay.closeProofs().isEmpty());
    } else {
        // A failed load gives the session up. The close reaches the relay through the event loop,
        // hence the waiting comparison.
        QTRY_COMPARE(rig.relay.closeProofs().size(), 1);
        QVERIFY(!rig.connector->isPolling());
    }
    // The message is checked for the file that is one byte short, not for the empty one.
    if (size == 7185)
        QVERIFY(log.contains(QStringLiteral("Recieved configuration is smaller than config struct")));
}

void RemoteLinkTest::editedTreeIsSaved()
{
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    // Taken before the edits, to tell at the end which bytes the save has changed.
    const QByteArray before = rig.unit.image;

    // One edit or more in each of five sections, covering text, flags and numbers, so that each
    // kind of field passes through the writing code.
    tree.cell(0, 1, 4)->setCurrentValue(QStringLiteral("Nový uživatel"));
    tree.cell(0, 13, 4)->setCurrentValue(true);
    tree.cell(2, 5, 0)->setCurrentValue(4500);
    tree.cell(1, 6, 2)->setCurrentValue(1200);
    tree.cell(4, 1, 7)->setCurrentValue(QStringLiteral("STAV ZARIZENI"));
    tree.named(3, QStringLiteral("apn"))->setCurrentValue(QStringLiteral("firma.apn"));
    QCOMPARE(rig.save(&tree.top), std::optional<bool>(true));

    QCOMPARE(rig.unit.appliedImages(), 1);
    QCOMPARE(rig.unit.image, rig.connector->image());
    // A single upload has to carry the whole image; a second init would mean that it had been
    // started again.
    const QList<QByteArray> inits = rig.uploadInits();
    QCOMPARE(inits.size(), 1);
    // Numbers have their low byte first: 80 00 is 128 and 39 00 is 57. An image of 7186 bytes
    // needs 57 blocks, as 56 hold only 7168.
    QCOMPARE(inits.at(0).mid(3, 5),
             QByteArray("\x01\x80\x00\x39\x00", 5)); // type 1, 128-byte blocks, 57 of them
    QVERIFY(rig.connector->isPolling());

    // What the unit now holds reads back as the edited tree.
    DescriptionTree reread;
    QCOMPARE(rig.load(&reread.top), std::optional<bool>(true));
    // Compares one cell of the edited tree with the same cell of the tree read back from the unit.
    const auto same = [&](int section, int column, int row) {
        return tree.cell(section, column, row)->value() == reread.cell(section, column, row)->value();
    };
    for (int row = 0; row < 100; ++row) {
        for (int column = 1; column <= 16; ++column)
            QVERIFY2(same(0, column, row),
                     qPrintable(QStringLiteral("user %1 column %2").arg(row).arg(column)));
    }
    // Column 5 is left out because it may lose its fraction of a second; it is checked by its own
    // line below.
    for (int column : {1, 3, 4, 6, 7})
        QVERIFY(same(2, column, 0) && same(2, column, 1));
    // 4500 ms is stored as one byte of seconds with the fraction cut off: 4500 / 1000 gives 4,
    // which reads back as 4000.
    QCOMPARE(reread.cell(2, 5, 0)->value().toInt(), 4000); // whole seconds
    for (int column : {1, 2, 3, 4, 6, 7})
        for (int row = 0; row < 4; ++row)
            QVERIFY(same(1, column, row));
    for (int row = 0; row < 10; ++row)
        QVERIFY(same(4, 1, row));
    QCOMPARE(reread.named(3, QStringLiteral("apn"))->value().toString(), QStringLiteral("firma.apn"));
    // A user takes 56 bytes, so row 4 starts at 224, and its name 35 bytes later at 259.
    QCOMPARE(textAt(rig.unit.image, 4 * 56 + 35), QStringLiteral("Nový uživatel"));
    QCOMPARE(quint8(rig.unit.image.at(5600 + 93)), quint8(4));

    // Bytes outside the edited fields are as the unit sent them.
    QByteArray expected = before;
    // Starts of the stretches where an edit may show. Each is given 21 bytes, so the name at 259
    // excuses 259 to 279 and the byte at 280 must be unchanged again.
    const int changedFrom[] = {4 * 56 + 1, 4 * 56 + 35, 5600 + 93, 5796 + 2 * 111 + 101, 6416 + 31 * 9, 7103};
    for (int i = 0; i < expected.size(); ++i) {
        bool inEdit = false;
        for (int start : changedFrom)
            inEdit = inEdit || (i >= start && i < start + 21);
        if (!inEdit && i != 7183)
            QVERIFY2(rig.unit.image.at(i) == expected.at(i), qPrintable(QStringLiteral("byte %1").arg(i)));
    }
}

void RemoteLinkTest::refusedWriteUploadsNothing_data()
{
    QTest::addColumn<bool>("codeAskedAgain");
    QTest::newRow("command error") << false;
    QTest::newRow("code asked again") << true;
}

void RemoteLinkTest::refusedWriteUploadsNothing()
{
    QFETCH(bool, codeAskedAgain);
    // Set before the rig is built. With polls a minute apart, it is the write itself that meets
    // the refusal.
    useShortTiming(400, 60000); // no poll meets the refusal first
    RemoteRig rig;
    rig.info.accessCode = QStringLiteral("AB");
    rig.unit.knobs.requiredCode = "AB";
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    if (codeAskedAgain)
        rig.unit.requireCodeAgain();
    else
        rig.unit.knobs.commandErrors = {1};
    // The upload may begin only after the unit has acknowledged the write command, so a refused
    // write ends the save with no upload init sent.
    QCOMPARE(rig.save(&tree.top), std::optional<bool>(false));
    QVERIFY(rig.uploadInits().isEmpty());
    QTRY_VERIFY(rig.connector->isPolling());
    QTRY_VERIFY(rig.unit.isAuthorised());
    // In the second row the stored code is offered once more and accepted, so no prompt appears
    // and the session goes on.
    QCOMPARE(rig.unit.offeredCodes().size(), codeAskedAgain ? 2 : 1);

    // A later acknowledgement of another packet starts no upload.
    rig.unit.knobs.commandErrors.clear();
    // The acknowledgement of this command must not be taken for that of the refused write, which
    // would start the abandoned upload.
    rig.connector->testOutput(0);
    QTRY_VERIFY(rig.unit.status.flags & 0x01);
    // Leaves time for an upload started by mistake to show itself.
    QTest::qWait(300);
    QVERIFY(rig.uploadInits().isEmpty());
    QCOMPARE(rig.unit.appliedImages(), 0);

    // The next save goes through.
    QCOMPARE(rig.save(&tree.top), std::optional<bool>(true));
    QCOMPARE(rig.unit.appliedImages(), 1);
    QCOMPARE(rig.communicationErrors, 0);
}

// A read the unit refuses sends no file: the wait ends with the refusal, not at its time limit.
void RemoteLinkTest::refusedReadEndsAtOnce_data()
{
    QTest::addColumn<bool>("eventLog");
    QTest::newRow("configuration") << false;
    QTest::newRow("event log") << true;
}

void RemoteLinkTest::refusedReadEndsAtOnce()
{
    QFETCH(bool, eventLog);
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    // The event log is read in a loaded session; in the other row the load is itself the read
    // under test.
    if (eventLog)
        QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    // Limits of 20 s, set after the first load, make the two endings easy to tell apart: a finish
    // within 5 s can come only from the refusal.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.remoteConfigReadMs = 20000;
    timing.remoteLogReadMs = 20000;
    moduleKQ_57K::LinkTiming::set(timing);
    // The unit answers the command with this number with an error: 5 reads the event log, 2 reads
    // the configuration.
    rig.unit.knobs.commandErrors = {quint8(eventLog ? 5 : 2)};
    testsupport::ModalAnswerer answerer;
    // The event log read shows a box that has to be answered; in the configuration row this answer
    // stays unused.
    answerer.press(QMessageBox::Ok);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    if (eventLog) {
        Framework::Item* events = tree.section(6);
        QVERIFY(events);
        QCOMPARE(rig.loadEvents(events), std::optional<bool>(false));
    } else {
        QCOMPARE(rig.load(&tree.top), std::optional<bool>(false));
    }
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Exactly one line, so the refused read was not quietly repeated.
    QCOMPARE(log.count(QStringLiteral("Read refused by the unit: 1")), 1);
    QCOMPARE(answerer.records().size(), eventLog ? 1 : 0); // the load's box is the device object's
}

// Once the upload runs, the save waits for it, however long its own bounded waits take, and
// reports what the upload reports: the unit and the saved state agree.
void RemoteLinkTest::saveEndsWithItsUpload_data()
{
    QTest::addColumn<bool>("unitAnswers");
    QTest::newRow("upload longer than the write wait") << true;
    QTest::newRow("upload fails after the write wait") << false;
}

void RemoteLinkTest::saveEndsWithItsUpload()
{
    QFETCH(bool, unitAnswers);
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    // Changed only after the load, which leaves connecting and loading with their usual limits.
    // 500 ms is deliberately shorter than the upload that follows.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.remoteConfigWriteMs = 500;
    moduleKQ_57K::LinkTiming::set(timing);
    // Three maps, each held back 300 ms: the upload succeeds after about 900 ms. Without maps
    // it fails after two BULK_INIT, 2 s.
    core::RemoteTiming tunnelTiming = core::RemoteTiming::current();
    tunnelTiming.bulkUploadMs = 1000;
    core::RemoteTiming::set(tunnelTiming);
    rig.unit.uploadFaults().mapDelayMs = 300;
    // Losing a block once forces another round, which adds a map and so lengthens the upload.
    rig.unit.uploadFaults().dropOnce = {3};
    rig.unit.uploadFaults().noMap = !unitAnswers;
    tree.cell(0, 1, 4)->setCurrentValue(QStringLiteral("Nový uživatel"));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(rig.save(&tree.top), std::optional<bool>(unitAnswers));
    // More than the 500 ms of the write wait, so the save outlasted that limit. The 800 leaves
    // some room below the expected 900 ms.
    QVERIFY2(clock.elapsed() >= 800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.unit.appliedImages(), unitAnswers ? 1 : 0);
    QVERIFY(!rig.connector->saveOutcomeUnknown()); // the unit's image says it was not taken
    if (unitAnswers)
        QCOMPARE(rig.unit.image, rig.connector->image());
    QVERIFY(rig.connector->isPolling());
    QCOMPARE(rig.communicationErrors, 0);
}

// The unit takes every block and applies the image, but its final map is lost. Asked again, or
// read back, the save is taken; when neither tells, the outcome is said to be unknown.
void RemoteLinkTest::saveWithItsLastMapLost_data()
{
    QTest::addColumn<int>("lostMaps"); // -1: every one
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<int>("reads"); // configuration reads during the save
    // The map is lost once and asked for again, so the upload itself reports success and no read
    // is needed.
    QTest::newRow("lost once") << 1 << false << true << false << 0;
    // No map ever arrives, so the link reads the configuration once and finds its own image there,
    // which settles the save as taken.
    QTest::newRow("lost every time, read back") << -1 << false << true << false << 1;
    // The read is refused too. The save returns false although the image was applied, and the
    // unknown flag tells this from a plain failure.
    QTest::newRow("lost every time, unit unreadable") << -1 << true << false << true << 1;
}

void RemoteLinkTest::saveWithItsLastMapLost()
{
    QFETCH(int, lostMaps);
    QFETCH(bool, unreadable);
    QFETCH(bool, saved);
    QFETCH(bool, unknown);
    QFETCH(int, reads);
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    rig.unit.uploadFaults().loseFinalMaps = lostMaps;
    // Set after the load, which needs the same command 2 and would otherwise fail first.
    if (unreadable)
        rig.unit.knobs.commandErrors = {2};
    tree.cell(0, 1, 4)->setCurrentValue(QStringLiteral("Nový uživatel"));
    // Counts packets with command 2 seen by the unit. It is called before and after the save, and
    // the difference leaves out the read made by the load.
    const auto configReads = [&rig] {
        return std::count_if(rig.unit.received().cbegin(), rig.unit.received().cend(),
                             [](const QByteArray& p) { return p.size() > 2 && p.at(2) == 2; });
    };
    const auto readsBefore = configReads();

    QCOMPARE(rig.save(&tree.top), std::optional<bool>(saved));
    // Applied exactly once in all three rows: asking again for a lost map must not make the unit
    // take the image twice.
    QCOMPARE(rig.unit.appliedImages(), 1);
    QCOMPARE(rig.unit.image, rig.connector->image());
    QCOMPARE(rig.connector->saveOutcomeUnknown(), unknown);
    QCOMPARE(configReads() - readsBefore, reads);
    QCOMPARE(rig.communicationErrors, 0);
    QTRY_VERIFY(rig.connector->isPolling());
}

// The late result of an upload whose session has failed restarts no poll.
void RemoteLinkTest::uploadResultNobodyWaitsForStartsNothing()
{
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    // Cancelling the prompt during the load fails the session, which leaves a link that exists but
    // no longer polls.
    rig.unit.knobs.requiredCode = "CD";
    rig.unit.requireCodeAgain();
    testsupport::ModalAnswerer answerer;
    answerer.reject();
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(false));
    QCOMPARE(rig.communicationErrors, 1);
    QVERIFY(!rig.connector->isPolling());
    // Called directly in place of a late result. Even a successful one must not set a failed
    // session polling again.
    rig.connector->receiveBulkUploadResult(true);
    QVERIFY(!rig.connector->isPolling());
}

void RemoteLinkTest::commandsActOnTheUnit()
{
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    // The spies start after the load, so the signals of connecting and loading are not among those
    // counted.
    QSignalSpy outputs(rig.connector.get(), &RemoteConnector::outputStatesChanged);
    QSignalSpy inputCounters(rig.connector.get(), &RemoteConnector::inputsCountersChanged);

    // The output number counts from 0, so 1 is the second of the two. The command toggles: sent
    // again below, it turns the same output off.
    rig.connector->testOutput(1);
    QTRY_VERIFY(!outputs.isEmpty());
    QCOMPARE(outputs.last().at(0).value<QList<IoState>>(), QList<IoState>({IoStateInactive, IoStateActive}));
    rig.connector->resetInputCounter(2);
    QTRY_VERIFY(!inputCounters.isEmpty());
    // Counter 2 is the third one, c. The neighbouring d keeps its 13, so the reset touched nothing
    // beside it.
    QCOMPARE(inputCounters.last().at(0).value<Connector::Inputs>().c, 0);
    QCOMPARE(inputCounters.last().at(0).value<Connector::Inputs>().d, 13);
    rig.connector->testOutput(1);
    // The second signal belongs to the second command; the polls in between must not have reported
    // an unchanged state.
    QTRY_COMPARE(outputs.size(), 2);
    QCOMPARE(outputs.last().at(0).value<QList<IoState>>(),
             QList<IoState>({IoStateInactive, IoStateInactive}));
}

void RemoteLinkTest::noTrafficAfterDisconnect()
{
    RemoteRig rig;
    QCOMPARE(rig.connect(), Connector::Connected);
    DescriptionTree tree;
    QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    // With no answer coming, the next packet stays in the resending state, so disconnecting has
    // both a poll and a resend to stop.
    rig.unit.knobs.silent = true; // leaves a packet waiting for its answer
    rig.connector->resetSentSms();
    QTRY_VERIFY(rig.connector->isResending());
    rig.connector->disconnectDevice();
    QTRY_COMPARE(rig.relay.closeProofs().size(), 1);
    // Counted once the relay has seen the close, so packets already on their way are not mistaken
    // for new traffic.
    const int received = rig.unit.received().size();
    QTest::qWait(1000); // several poll and resend periods
    QCOMPARE(rig.unit.received().size(), received);
}

void RemoteLinkTest::logHoldsNoSecret()
{
    // Stands outside the block, so that lines logged while the rig is taken down are captured as
    // well.
    LogCapture log;
    {
        RemoteRig rig;
        // The secrets go into the unit's image before connecting, so they pass through both the
        // load and the save. The first is read back below as the pinCode field.
        putText(rig.unit.image, 6282, "8642");
        putText(rig.unit.image, 7145, "apnTajne9");
        rig.unit.knobs.requiredCode = "Qk7Zp";
        testsupport::ModalAnswerer answerer;
        // No code is stored, so the required one has to be typed, which puts the prompt's path
        // under the same check.
        answerer.run(typeCode("Qk7Zp"));
        QCOMPARE(rig.connect(), Connector::Connected);
        DescriptionTree tree;
        QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
        QCOMPARE(tree.named(3, QStringLiteral("pinCode"))->value().toString(), QStringLiteral("8642"));
        QCOMPARE(rig.save(&tree.top), std::optional<bool>(true));
        rig.connector->disconnectDevice();
    }
    // Shows that the authorisation was logged at all; without it an empty log would pass the
    // search for secrets.
    QVERIFY(log.contains(QStringLiteral("CMD_AUTH")));
    for (const QString& secret :
         {QStringLiteral("Qk7Zp"), QStringLiteral("8642"), QStringLiteral("apnTajne9"),
          QString::fromLatin1(tunneltest::registration)}) {
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void RemoteLinkTest::sessionEndsDuringAWait_data()
{
    QTest::addColumn<QString>("wait");
    // The host ends the device work while the link waits for a unit that no longer answers.
    QTest::newRow("first answer") << "connect";
    QTest::newRow("configuration read") << "load";
    QTest::newRow("configuration write") << "save";
    QTest::newRow("after the write") << "settle";
    QTest::newRow("event log") << "events";
    QTest::newRow("code prompt") << "prompt";
    // The answer ends the session and leaves the prompt open: the link's end closes it.
    QTest::newRow("code prompt left open") << "prompt left open";
    // The unit refuses the code during the read, the prompt is cancelled, and the plug-in ends
    // the session on the communication error.
    QTest::newRow("code refused") << "refused";
}

// Whatever the link waits for when its session ends, it goes inside that wait and must touch
// nothing of itself afterwards.
void RemoteLinkTest::sessionEndsDuringAWait()
{
    // Each branch puts the link into one kind of wait and ends the session from inside it. The
    // call must then return an empty optional, which is neither success nor failure, and both the
    // link and its tunnel must be gone.
    QFETCH(QString, wait);
    moduleKQ_57K::LinkTiming t = moduleKQ_57K::LinkTiming::current();
    t.remoteFirstAnswerMs = 30000; // only the session's end can end these waits in time
    t.remoteConfigReadMs = 30000;
    t.remoteConfigWriteMs = 30000;
    t.remoteLogReadMs = 30000;
    t.remoteSaveSettleMs = 30000;
    moduleKQ_57K::LinkTiming::set(t);
    RemoteRig rig;
    // These pointers turn null when their objects are destroyed, so they can be asked after the
    // rig has let go of both.
    QPointer<RemoteConnector> link = rig.connector.get();
    QPointer<core::Vorx> tunnel = rig.tunnel.get();
    DescriptionTree tree;
    testsupport::ModalAnswerer answerer;

    // The waiting link's overlay text starts the end, from the wait's own loop.
    const auto endOnOverlay = [&](const QString& text) {
        // The link is also the context of the connection, so the handler disappears with it. The
        // text is captured by value because it is used long after this helper has returned.
        QObject::connect(link, &Connector::showLoaderSignal, link,
                         [&rig, text](bool shown, const QString& shownText) {
                             if (shown && shownText == text)
                                 endSoon(rig);
                         });
    };
    if (wait == QLatin1String("connect")) {
        rig.unit.knobs.silent = true;
        endOnOverlay(QStringLiteral("Čekání na odpověď zařízení"));
    } else {
        QCOMPARE(rig.connect(), Connector::Connected);
        // A save needs a loaded configuration. The load happens while the unit still answers; it
        // is silenced afterwards.
        if (wait == QLatin1String("save") || wait == QLatin1String("settle"))
            QCOMPARE(rig.load(&tree.top), std::optional<bool>(true));
    }

    QElapsedTimer clock;
    clock.start();
    if (wait == QLatin1String("connect")) {
        QCOMPARE(rig.connect(), std::nullopt);
    } else if (wait == QLatin1String("load")) {
        rig.unit.knobs.silent = true;
        endOnOverlay(QStringLiteral("Stahování nastavení"));
        QCOMPARE(rig.load(&tree.top), std::nullopt);
    } else if (wait == QLatin1String("save")) {
        rig.unit.knobs.silent = true;
        // Starts the end when the write command goes out, so that it falls into the wait for the
        // acknowledgement.
        QObject::connect(link, &RemoteConnector::sendCmdSignal, link, [&rig](const QByteArray& packet) {
            if (packet.size() > 2 && packet.at(2) == char(RemoteConnector::CMD_CONFIG_WRITE))
                endSoon(rig);
        });
        QCOMPARE(rig.save(&tree.top), std::nullopt);
    } else if (wait == QLatin1String("settle")) {
        // The unit answers normally here. The upload has finished when the end is started, so the
        // wait that is interrupted is the one after the write.
        QObject::connect(link, &RemoteConnector::bulkUploadResult, link, [&rig] { endSoon(rig); });
        QCOMPARE(rig.save(&tree.top), std::nullopt);
        // Ending the session at this point does not undo the save: the unit has already taken the
        // image.
        QCOMPARE(rig.unit.appliedImages(), 1);
    } else if (wait == QLatin1String("events")) {
        rig.unit.knobs.logSilent = true;
        QObject::connect(link, &RemoteConnector::bulkDownloadToBeStartedSignal, link,
                         [&rig] { endSoon(rig); });
        // A bare item is enough as the table, because no file arrives to fill it.
        Framework::Item events(QStringLiteral("events"));
        QCOMPARE(rig.loadEvents(&events), std::nullopt);
    } else if (wait == QLatin1String("prompt")) {
        rig.unit.knobs.requiredCode = "CD";
        rig.unit.requireCodeAgain();
        // Runs inside the prompt's own event loop. The session ends first and the prompt closes
        // afterwards, so the link's code behind the prompt resumes when the session is already
        // over.
        answerer.run([&rig](QWidget* dialog) {
            rig.endSession();
            dialog->close();
        });
        QCOMPARE(rig.load(&tree.top), std::nullopt);
        QCOMPARE(answerer.records().size(), 1);
    } else if (wait == QLatin1String("prompt left open")) {
        rig.unit.knobs.requiredCode = "CD";
        rig.unit.requireCodeAgain();
        answerer.run([&rig](QWidget*) { rig.endSession(); });
        QCOMPARE(rig.load(&tree.top), std::nullopt);
        // Met again while still open, it would find no answer left.
        QCOMPARE(answerer.records().size(), 1);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    } else if (wait == QLatin1String("refused")) {
        rig.unit.knobs.requiredCode = "CD";
        rig.unit.requireCodeAgain();
        answerer.reject();
        // Ends the session straight from the signal's handler, without the delay of endSoon, so
        // the link must not rely on itself once the signal has returned.
        QObject::connect(link, &Connector::communicationError, link, [&rig] { rig.endSession(); });
        QCOMPARE(rig.load(&tree.top), std::nullopt);
        QCOMPARE(answerer.records().size(), 1);
    }
    // The limits above are 30 s, so a finish within 10 s shows that the end of the session, not a
    // time-out, ended the wait.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Destroyed, not merely disconnected: a link kept alive by its interrupted wait would fail
    // here.
    QVERIFY(!link);
    QVERIFY(!tunnel);
    // The session's end closed the tunnel; nothing of the ended link follows.
    QTRY_VERIFY(!rig.relay.closeProofs().isEmpty());
    // Counted after the close has been seen; 300 ms without another packet shows that no timer of
    // the old link is still running.
    const int received = rig.unit.received().size();
    QTest::qWait(300);
    QCOMPARE(rig.unit.received().size(), received);
}

MORVANE_TEST_MAIN(RemoteLinkTest)
#include "tst_remotelink.moc"

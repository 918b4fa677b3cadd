// The KQ-57K link against a unit that answers late, refuses or goes away: whatever the fault,
// the command after it gets its own answer or fails cleanly, and the unit's memory afterwards
// is its old configuration or exactly the new one.
#include "firmwarefile.h"
#include "linkfixture.h"
#include "linktiming.h"
#include "testenvironment.h"

#include <QtEndian>
#include <QtTest>

#include <atomic>

using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
using moduleKQ_57K::LocalConnector;
using Memory = QMap<QString, QString>;

namespace {

Faults faults(std::function<void(Faults&)> change)
{
    Faults f;
    change(f);
    return f;
}

// Longer than the link's wait for a reply (400 ms in the tests).
const int Late = 700;

const QByteArray FirmwareBody = [] {
    QByteArray body;
    for (int i = 0; i < 300; ++i)
        body += char((i * 37 + 11) & 0xff);
    return body;
}();

// Every block line of that body is late ("program init" is not).
QMap<QString, int> lateBlocks()
{
    QMap<QString, int> late;
    for (int at = 0; at < FirmwareBody.size(); at += 128)
        late.insert(QStringLiteral("program ") + QString::fromLatin1(FirmwareBody.mid(at, 1).toHex()), Late);
    return late;
}

QByteArray firmwareFile(const QByteArray& head, const QByteArray& body)
{
    QByteArray data = head.leftJustified(8, '\0', true) + QByteArray(8, '\x5a') + QByteArray(4, '\0') + body;
    qToLittleEndian(moduleKQ_57K::firmwareCrc32(data), data.data() + 16);
    return data;
}

// One unit, connected and polled once, whose user 1 is called Alice.
struct Run
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    LocalConnector& link = fixture.connector();
    QTemporaryDir dir;

    Run()
    {
        unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Alice\""));
        if (fixture.connectTo(unit) != Connector::Connected)
            qFatal("no connection");
        fixture.inWorker([this] { link.ping(true); });
        fixture.recorder().clear();
    }

    // What a read answered: its own keys and all of them, some of them, another command's, or nothing.
    QString read(const QString& key)
    {
        const QHash<QString, QVariant> values = fixture.inWorker([&] { return link.readValues(key); });
        if (values.isEmpty())
            return QStringLiteral("failed");
        int own = 0;
        for (auto it = unit.status().constBegin(); it != unit.status().constEnd(); ++it)
            own += it.key() == key || it.key().startsWith(key + QLatin1Char('.'));
        const Memory config = unit.configuration();
        for (auto it = config.constBegin(); it != config.constEnd(); ++it)
            own += it.key() == key || it.key().startsWith(key + QLatin1Char('.'));
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (it.key() != key && !it.key().startsWith(key + QLatin1Char('.')))
                return QStringLiteral("foreign");
        }
        return values.size() == own ? QStringLiteral("own") : QStringLiteral("partial");
    }

    QString command(const QString& line)
    {
        return fixture.inWorker([&] { return link.sendCommand(line, true); }) ? QStringLiteral("ok")
                                                                              : QStringLiteral("failed");
    }

    // The unit's memory once a save was taken whole.
    Memory edited;

    QString save(int users = 1)
    {
        kq57ktest::DescriptionTree tree;
        edited = unit.storedConfiguration();
        tree.cell(0, 1, 0)->setCurrentValue(QStringLiteral("Bob")); // user 1
        edited.insert(QStringLiteral("config.user[1].name"), QStringLiteral("\"Bob\""));
        for (int row = 1; row < users; ++row) {
            tree.cell(0, 1, row)->setCurrentValue(QStringLiteral("User %1").arg(row + 1));
            edited.insert(QStringLiteral("config.user[%1].name").arg(row + 1),
                          QStringLiteral("\"User %1\"").arg(row + 1));
        }
        tree.cell(1, 1, 0)->setCurrentValue(QStringLiteral("Door")); // input A
        edited.insert(QStringLiteral("config.input[1].name"), QStringLiteral("\"Door\""));
        const std::optional<bool> saved = fixture.save(&tree.top);
        return !saved   ? QStringLiteral("no answer")
               : *saved ? QStringLiteral("saved")
                        : QStringLiteral("failed");
    }

    QString load()
    {
        kq57ktest::DescriptionTree tree;
        const std::optional<bool> loaded = fixture.load(&tree.top);
        if (!loaded)
            return QStringLiteral("no answer");
        if (!*loaded)
            return QStringLiteral("failed");
        return tree.cell(0, 1, 0)->value() == QVariant(QStringLiteral("Alice"))
                   ? QStringLiteral("loaded")
                   : QStringLiteral("loaded wrong");
    }

    // The event log of 100 records read into the events table.
    QString events()
    {
        QStringList records;
        for (int n = 0; n < 100; ++n)
            records +=
                QStringLiteral("A3%1000000040D").arg(n, 2, 16, QLatin1Char('0')).leftJustified(120, '0');
        unit.setEventLog(records);
        kq57ktest::DescriptionTree tree;
        kq57ktest::Recorder& r = fixture.recorder();
        const int before = r.count(QStringLiteral("eventsLoaded"));
        // Queued, as the device object asks: the rows are written in this thread meanwhile.
        QMetaObject::invokeMethod(&link, "loadEvents", Qt::QueuedConnection,
                                  Q_ARG(Framework::Item*, tree.section(6)));
        if (!r.waitFor(QStringLiteral("eventsLoaded"), before + 1))
            return QStringLiteral("no answer");
        if (!r.named(QStringLiteral("eventsLoaded")).last().args.at(0).toBool())
            return QStringLiteral("failed");
        return tree.section(6)->rowCount() == records.size() ? QStringLiteral("loaded")
                                                             : QStringLiteral("loaded wrong");
    }

    // One status poll: whether the session goes on, or ends and says so.
    QString poll()
    {
        fixture.inWorker([&] { link.ping(false); });
        const bool on = fixture.inWorker([&] { return link.isConnected(); });
        const bool reported = fixture.recorder().count(QStringLiteral("communicationError")) > 0;
        if (on && !reported)
            return QStringLiteral("goes on");
        return reported ? QStringLiteral("ended") : QStringLiteral("ended unreported");
    }

    // The link let go and taken up again, then a read.
    QString reconnect()
    {
        fixture.inWorker([&] { link.disconnectDevice(); });
        const Connector::ConnectionResult result = fixture.inWorker([&] {
            link.connectDevice();
            return link.isConnected() ? Connector::Connected : Connector::NoAnswer;
        });
        const auto answers = fixture.recorder().named(QStringLiteral("connectionResult"));
        if (result != Connector::Connected || answers.isEmpty() ||
            answers.last().args.at(0).toInt() != Connector::Connected)
            return QStringLiteral("no connection");
        return QStringLiteral("connected, ") + read(QStringLiteral("status"));
    }

    // The answers of the upload, and whether the link called the session broken on the way.
    QString upload()
    {
        unit.expectImage(FirmwareBody, QStringLiteral("TV70216"));
        const QString path = dir.filePath(QStringLiteral("KQ-57K.gwp"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(firmwareFile("TV70216", FirmwareBody)) != FirmwareBody.size() + 20)
            qFatal("Cannot write %s", qPrintable(path));
        file.close();
        fixture.inWorker([&] { link.uploadFirmware(path); });
        QStringList answers;
        for (const auto& e : fixture.recorder().named(QStringLiteral("firmwareWasUploaded")))
            answers += QString::number(e.args.at(0).toInt());
        QString result = answers.join(QLatin1Char(','));
        if (fixture.recorder().count(QStringLiteral("communicationError")))
            result += QStringLiteral(" + communication error");
        return result;
    }

    // What runs in the unit once it has settled.
    QString mode()
    {
        QTest::qWait(3 * Late);
        if (unit.mode() == SimulatedUnit::Mode::Bootloader)
            return QStringLiteral("bootloader");
        return QStringLiteral("application ") +
               unit.status().value(QStringLiteral("status.system.fw_version"));
    }

    // Reads while the unit hears nothing; the switches are given back afterwards.
    QString readsWhileDeaf(const QString& key, int count)
    {
        const Faults before = unit.faults();
        Faults deaf = before;
        deaf.silent = true;
        unit.setFaults(deaf);
        QStringList answers;
        for (int n = 0; n < count; ++n)
            answers += read(key);
        unit.setFaults(before);
        return answers.join(QStringLiteral(", "));
    }

    QString perform(const QString& action)
    {
        if (action == QLatin1String("run mode")) {
            const Connector::ConnectionResult result = fixture.inWorker([&] { return link.checkRunMode(); });
            return result == Connector::Connected ? QStringLiteral("connected") : QStringLiteral("no answer");
        }
        if (action == QLatin1String("two reads of status.gsm.rssi while deaf"))
            return readsWhileDeaf(QStringLiteral("status.gsm.rssi"), 2);
        if (action == QLatin1String("four reads of status.gsm.rssi")) {
            QStringList answers;
            for (int n = 0; n < 4; ++n)
                answers += read(QStringLiteral("status.gsm.rssi"));
            return answers.join(QStringLiteral(", "));
        }
        if (action.startsWith(QLatin1String("read ")))
            return read(action.mid(5));
        if (action == QLatin1String("commit"))
            return command(QStringLiteral("config.commit=1"));
        if (action == QLatin1String("check"))
            return command(QStringLiteral("check"));
        if (action == QLatin1String("three writes")) {
            for (int n = 0; n < 3; ++n)
                fixture.inWorker(
                    [&] { return link.sendCommand(QStringLiteral("status.gsm.sms_sent = 0"), false); });
            return QStringLiteral("sent");
        }
        if (action == QLatin1String("three writes, then a poll")) {
            perform(QStringLiteral("three writes"));
            return poll();
        }
        if (action == QLatin1String("save"))
            return save();
        if (action == QLatin1String("save 100 users"))
            return save(100);
        if (action.startsWith(QLatin1String("two reads of "))) {
            const QString firstRead = read(action.mid(13));
            return firstRead + QStringLiteral(", ") + read(action.mid(13));
        }
        if (action == QLatin1String("status, commit")) {
            const QString status = read(QStringLiteral("status"));
            return status + QStringLiteral(", ") + command(QStringLiteral("config.commit=1"));
        }
        if (action == QLatin1String("status, events")) {
            const QString status = read(QStringLiteral("status"));
            return status + QStringLiteral(", ") + events();
        }
        if (action == QLatin1String("status, status, load")) {
            const QString firstStatus = read(QStringLiteral("status"));
            const QString secondStatus = read(QStringLiteral("status"));
            return firstStatus + QStringLiteral(", ") + secondStatus + QStringLiteral(", ") + load();
        }
        if (action == QLatin1String("events"))
            return events();
        if (action == QLatin1String("poll"))
            return poll();
        if (action == QLatin1String("reconnect"))
            return reconnect();
        if (action == QLatin1String("load"))
            return load();
        if (action == QLatin1String("upload"))
            return upload();
        if (action == QLatin1String("mode"))
            return mode();
        qFatal("unknown action %s", qPrintable(action));
        return QString();
    }
};

} // namespace

class TestKq57kFaults : public QObject
{
    Q_OBJECT
private slots:
    void commandAfterAFault_data();
    void commandAfterAFault();
    void unitThatKeepsTalking_data();
    void unitThatKeepsTalking();
    void commitAnswerMissing_data();
    void commitAnswerMissing();
    void stopDuringTheSaveCommitsNothing();
    void boundGrowsWithTheWork_data();
    void boundGrowsWithTheWork();
    void chatterEndsWithinTheBound_data();
    void chatterEndsWithinTheBound();
};

void TestKq57kFaults::commandAfterAFault_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<QString>("operatorName"); // of the unit's status, when set
    QTest::addColumn<QString>("first");        // the command that meets the fault
    QTest::addColumn<QString>("firstAnswer");
    QTest::addColumn<QString>("then"); // the command after it
    QTest::addColumn<QString>("thenAnswer");
    QTest::addColumn<QString>("memory"); // the unit's stored configuration afterwards: old or new

    const auto row = [](const char* name, const Faults& f, const QString& first, const QString& firstAnswer,
                        const QString& then, const QString& thenAnswer, const QString& memory,
                        const QString& operatorName = QString()) {
        QTest::newRow(name) << f << operatorName << first << firstAnswer << then << thenAnswer << memory;
    };
    const Faults lateRssi = faults([](Faults& f) { f.lateReplies = {{"status.gsm.rssi?", Late}}; });
    const Faults lateCommit = faults([](Faults& f) { f.lateReplies = {{"config.commit", Late}}; });
    const Faults lateBlocksRefusedCheck = faults([](Faults& f) {
        f.lateReplies = lateBlocks();
        f.checkFails = true;
    });
    const QString newVersion = QStringLiteral("application \"TV70216\"");

    row("late reply, then a read of other keys", lateRssi, "read status.gsm.rssi", "failed",
        "read config.system", "own", "old");
    // The question that brings the line back in step is answered without its "OK".
    const Faults lateRssiNoOk = faults([](Faults& f) {
        f.lateReplies = {{"status.gsm.rssi?", Late}};
        f.runModeWithoutOk = true;
    });
    row("late reply from a unit whose run-mode answer has no OK, then a read", lateRssiNoOk,
        "read status.gsm.rssi", "failed", "read config.system", "own", "old");
    // The answer to an earlier question for getting back in step comes first: only the latest
    // question's own answer brings the line back in step.
    row("late answers to the questions for getting back in step", faults([](Faults& f) {
            f.lateReplies = {{"status.gsm.rssi?", Late}};
            f.lateRepliesInTurn = {{"status.runmode?", {600, 200}}};
        }),
        "read status.gsm.rssi", "failed", "two reads of config.system", "failed, own", "old");
    // The line was taken as in step once its latest question's answer came and nothing followed
    // for a piece wait; the answer of a question asked after it, come later still, is no reply.
    row("late answers to the questions for getting back in step, one after the count was cleared",
        faults([](Faults& f) {
            f.lateReplies = {{"status.gsm.rssi?", Late}};
            f.lateRepliesInTurn = {{"status.runmode?", {600, 600}}};
        }),
        "read status.gsm.rssi", "failed", "status, status, load", "failed, own, loaded", "old");
    const Faults lateProbeAnswers = faults([](Faults& f) {
        f.lateReplies = {{"status.gsm.rssi?", Late}};
        f.lateRepliesInTurn = {{"status.runmode?", {600, 600}}};
    });
    row("late answers to the questions for getting back in step, one after the count was cleared, "
        "then a commit",
        lateProbeAnswers, "read status.gsm.rssi", "failed", "status, commit", "failed, ok", "old");
    row("late answers to the questions for getting back in step, one after the count was cleared, "
        "then the event log",
        lateProbeAnswers, "read status.gsm.rssi", "failed", "status, events", "failed, loaded", "old");
    // The second read's question for getting back in step is never heard: it costs that read only.
    row("a question for getting back in step lost, then reads", Faults(),
        "two reads of status.gsm.rssi while deaf", "failed, failed", "four reads of status.gsm.rssi",
        "own, own, own, own", "old");
    // A line of the unit's own that arrives alone is no value.
    const Faults ownLineFirst = faults([](Faults& f) { f.ownLineBeforeRead = true; });
    row("a line of the unit's own before the run mode, then a read", ownLineFirst, "run mode", "connected",
        "read status", "own", "old");
    row("a line of the unit's own before the status, then a read", ownLineFirst, "read status", "own",
        "read config.system", "own", "old");
    row("a line of the unit's own before the configuration, then a read", ownLineFirst, "read config.system",
        "own", "read status.gsm.rssi", "own", "old");
    // Still on its way when the load begins, and no answer to the load's first read.
    const Faults laterSystem = faults([](Faults& f) { f.lateReplies = {{"config.system?", Late * 7 / 4}}; });
    row("late reply, then a load", laterSystem, "read config.system", "failed", "load", "loaded", "old");
    // Hundreds of lines after the wait ran out, still coming when the next command begins: it
    // waits for them, bounded by time.
    const auto lateAndLong = [](const QString& line) {
        return faults([line](Faults& f) {
            f.lateReplies = {{line, Late}};
            f.cuts = {1000, 2000, 3000, 4000, 5000};
            f.pieceDelayMs = 200;
        });
    };
    const Faults lateConfig = lateAndLong("config?");
    row("late configuration reply, then a read", lateConfig, "read config", "failed", "read status", "own",
        "old");
    row("late event log, then a status poll", lateAndLong("status.log_data"), "events", "failed", "poll",
        "goes on", "old");
    // The tail of a reply given up on belongs to the connection before.
    row("late configuration reply, then a new connection", lateConfig, "read config", "failed", "reconnect",
        "connected, own", "old");
    // The unit's own lines are no answer, and "ERROR: ... OK" is no success.
    const Faults ownLines = faults([](Faults& f) { f.unsolicitedLine = true; });
    row("a line of the unit's own before the commit's OK", ownLines, "commit", "ok", "read status", "own",
        "old");
    row("a line of the unit's own before every confirmation of a long save", ownLines, "save 100 users",
        "saved", "read status", "own", "new");
    // The log must not show a secret whose key came in the piece before.
    row("reply stalled right after the SIM PIN's key, then a read", faults([](Faults& f) {
            f.cutAfter = "config.system.sim_pin";
            f.pieceDelayMs = Late;
        }),
        "read config.system", "failed", "read status", "own", "old");
    // The part of the value that came before the stall must not show either.
    row("reply stalled inside the service password, then a read", faults([](Faults& f) {
            f.cutAfter = "config.system.service_pwd = \"svc-se";
            f.pieceDelayMs = Late;
        }),
        "read config.system", "failed", "read status", "own", "old");
    // One write lost on its way while the unit answers on: nothing may be committed.
    row("one configuration write lost, then a read", faults([](Faults& f) { f.dropWrite = 1; }), "save",
        "failed", "read status", "own", "old");
    row("late commit, then a check the unit refuses", lateCommit, "commit", "failed", "check", "failed",
        "old");
    row("own lines among the confirmations, then a read", faults([](Faults& f) { f.unsolicitedLine = true; }),
        "three writes", "sent", "read status", "own", "old");
    row("error prefix split inside a value, then the next read",
        faults([](Faults& f) { f.cutAfter = "ERROR:"; }), "read status", "own", "read status", "own", "old",
        "\"ERROR: no credit\"");
    row("every write refused, then a read", faults([](Faults& f) { f.refuseWrites = true; }), "save",
        "failed", "read config.system", "own", "old");
    row("commit refused, then a read", faults([](Faults& f) { f.refuseCommit = true; }), "save", "failed",
        "read status", "own", "old");
    // The unit took the commit and said so after the wait: its late answer and the configuration it
    // answers with tell the save taken.
    row("late commit confirmation, then a read", lateCommit, "save", "saved", "read config.system", "own",
        "new");
    row("unit stops mid-save, then a read", faults([](Faults& f) { f.stopAfterWrites = 1; }), "save",
        "failed", "read status", "failed", "old");
    // The check's own refusal counts: "run" is never sent, the unit stays in its bootloader.
    row("late block replies and a refused check", lateBlocksRefusedCheck, "upload", "3,3", "mode",
        "bootloader", "old");
    row("late block replies", faults([](Faults& f) { f.lateReplies = lateBlocks(); }), "upload", "0", "mode",
        newVersion, "old");
    // The port failed: nothing more goes into it, and the broken link is reported once.
    row("unit gone in the middle of the blocks, then writes and a poll",
        faults([](Faults& f) { f.goneAtBlock = 1; }), "upload", "3", "three writes, then a poll", "ended",
        "old");
    // The port came back, but the application does not answer: not started.
    const Faults lateStatus = faults([](Faults& f) { f.lateReplies = {{"status?", Late}}; });
    row("no status after the restart", lateStatus, "upload", "3", "mode", newVersion, "old");
}

void TestKq57kFaults::commandAfterAFault()
{
    QFETCH(Faults, unitFaults);
    QFETCH(QString, operatorName);
    QFETCH(QString, first);
    QFETCH(QString, firstAnswer);
    QFETCH(QString, then);
    QFETCH(QString, thenAnswer);
    QFETCH(QString, memory);
    kq57ktest::LogCapture log;
    Run run;
    if (!operatorName.isEmpty())
        run.unit.setStatus(QStringLiteral("status.gsm.operator_name"), operatorName);
    const Memory old = run.unit.storedConfiguration();
    run.unit.setFaults(unitFaults);

    QCOMPARE(run.perform(first), firstAnswer);
    QTest::qWait(Late); // whatever comes late has come
    QCOMPARE(run.perform(then), thenAnswer);
    const Memory stored = run.unit.storedConfiguration();
    QVERIFY(stored == old || stored == run.edited);
    QCOMPARE(stored == old ? QStringLiteral("old") : QStringLiteral("new"), memory);
    QCOMPARE(log.secretsFound({QStringLiteral("svc-se")}), QStringList());
    // A port whose line dropped is closed, though the link lives on.
    QCOMPARE(kq57ktest::droppedTerminalHeldOpen(run.unit), QString());
}

void TestKq57kFaults::unitThatKeepsTalking_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("getting back in step gives up in time") << false;
    QTest::newRow("a stop ends getting back in step") << true;
}

void TestKq57kFaults::unitThatKeepsTalking()
{
    QFETCH(bool, stop);
    Run run;
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.resyncMaxMs = 1500;
    moduleKQ_57K::LinkTiming::set(timing);
    // A reply given up on: the next command first gets back in step.
    run.unit.setFaults(faults([](Faults& f) { f.lateReplies = {{"status.gsm.rssi?", Late}}; }));
    QCOMPARE(run.read(QStringLiteral("status.gsm.rssi")), QStringLiteral("failed"));
    QTest::qWait(Late);
    // Never quiet for as long as the link waits for quiet, and with lines that may be answers.
    run.unit.setFaults(faults([&](Faults& f) {
        f.talkEveryMs = timing.settleMs / 3;
        f.talkStatus = true;
    }));

    std::atomic<bool> done{false};
    QHash<QString, QVariant> values;
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(
        &run.link,
        [&] {
            values = run.link.readValues(QStringLiteral("status"));
            done = true;
        },
        Qt::QueuedConnection);
    if (stop) {
        QTest::qWait(300);
        clock.restart();
        run.fixture.requestWorkerStop();
    }
    const int bound = stop ? 200 : timing.resyncMaxMs + 700;
    while (!done && clock.elapsed() < bound)
        QThread::msleep(5);
    const qint64 took = clock.elapsed();
    // Quiet again, a wait without its own end is over too.
    run.unit.setFaults(Faults());
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY2(took < bound, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(values.isEmpty());
}

void TestKq57kFaults::commitAnswerMissing_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<bool>("changedMeanwhile"); // user 1 renamed in the unit once it took the commit
    QTest::addColumn<QString>("answer");        // saved, failed, or unknown (failed, saying so)
    QTest::addColumn<QString>("memory");        // the unit's stored configuration: old, new or other

    // Late, but before the question that gets the line back in step has waited out its own wait.
    const Faults late = faults([](Faults& f) { f.lateReplies = {{"config.commit", Late}}; });
    QTest::newRow("answered late") << late << false << "saved"
                                   << "new";
    QTest::newRow("refused late") << faults([](Faults& f) {
        f.lateReplies = {{"config.commit", Late}};
        f.refuseCommit = true;
    }) << false << "failed"
                                  << "old";
    // Taken, but what the unit answers with is no longer what was written.
    QTest::newRow("answered late, the unit holding other values by then") << late << true << "failed"
                                                                          << "other";
    // The written lines are answered alike whether committed or not.
    QTest::newRow("lost on its way, the unit answering on")
        << faults([](Faults& f) { f.dropCommit = true; }) << false << "unknown"
        << "old";
    QTest::newRow("answered after the read back gave up") << faults([](Faults& f) {
        f.lateReplies = {{"config.commit", 6 * Late}};
    }) << false << "unknown"
                                                          << "new";
}

// The commit's answer does not come within its wait: what the unit then says and answers with
// decides whether the save was taken, refused, or cannot be told.
void TestKq57kFaults::commitAnswerMissing()
{
    QFETCH(Faults, unitFaults);
    QFETCH(bool, changedMeanwhile);
    QFETCH(QString, answer);
    QFETCH(QString, memory);
    Run run;
    const Memory old = run.unit.storedConfiguration();
    run.unit.setFaults(unitFaults);
    QTimer meddler; // another hand at the unit, while its answer to the commit is on its way
    meddler.setInterval(5);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
        if (run.unit.commits() > 0) {
            run.unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Mallory\""));
            meddler.stop();
        }
    });
    if (changedMeanwhile)
        meddler.start();

    const QString saved = run.save();
    kq57ktest::Recorder& r = run.fixture.recorder();
    QCOMPARE(r.count(QStringLiteral("saveOutcomeKnown")), 1);
    // The box of a failed save is chosen when the answer arrives: the outcome comes first.
    QCOMPARE(r.names().indexOf(QStringLiteral("saveOutcomeKnown")) + 1,
             r.names().indexOf(QStringLiteral("savedSignal")));
    const bool known = r.named(QStringLiteral("saveOutcomeKnown")).first().args.at(0).toBool();
    QCOMPARE(saved == QLatin1String("failed") && !known ? QStringLiteral("unknown") : saved, answer);
    QVERIFY(saved != QLatin1String("saved") || known);
    Memory other = run.edited;
    other.insert(QStringLiteral("config.user[1].name"), QStringLiteral("\"Mallory\""));
    const Memory stored = run.unit.storedConfiguration();
    QCOMPARE(stored == old          ? QStringLiteral("old")
             : stored == run.edited ? QStringLiteral("new")
             : stored == other      ? QStringLiteral("other")
                                    : QStringLiteral("mixed"),
             memory);

    // Whatever came late has come: the line is in step for the next command.
    QTest::qWait(7 * Late);
    QCOMPARE(run.read(QStringLiteral("config.system")), QStringLiteral("own"));
}

// The session ends (the program quits) while the unit confirms the lines: the save ends there,
// failed, and the unit is not told to commit what the database will never hold.
void TestKq57kFaults::stopDuringTheSaveCommitsNothing()
{
    Run run;
    const Memory old = run.unit.storedConfiguration();
    // Every line within the link's wait, the lines together (5 s) well past the stop.
    run.unit.setFaults(faults([](Faults& f) { f.lateMs = 250; }));
    kq57ktest::DescriptionTree tree;
    for (int row = 0; row < 20; ++row)
        tree.cell(0, 1, row)->setCurrentValue(QStringLiteral("User %1").arg(row + 1));
    kq57ktest::Recorder& r = run.fixture.recorder();
    QMetaObject::invokeMethod(&run.link, "save", Qt::QueuedConnection, Q_ARG(Framework::Item*, &tree.top));
    QTRY_VERIFY_WITH_TIMEOUT(run.unit.log().filter(QStringLiteral("config.user[1].name")).size() == 1, 10000);
    run.fixture.requestWorkerStop();
    QVERIFY(r.waitFor(QStringLiteral("savedSignal"), 1, 20000));
    QCOMPARE(r.named(QStringLiteral("savedSignal")).first().args.at(0).toBool(), false);
    QCOMPARE(run.unit.log().filter(QStringLiteral("config.commit")), QStringList());
    QCOMPARE(run.unit.commits(), 0);
    QVERIFY(run.unit.storedConfiguration() == old);
}

void TestKq57kFaults::boundGrowsWithTheWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<Faults>("unitFaults");
    // Every answer within the link's wait for it (400 ms), the whole longer than one exchange may take.
    const Faults slowLines = faults([](Faults& f) { f.lateMs = 250; });
    QTest::newRow("save of 2 lines") << "save" << slowLines;
    QTest::newRow("save of 21 lines") << "save 20 users" << slowLines;
    // 100 records, one piece each, 50 ms apart.
    QTest::newRow("event log of 100 records") << "events" << faults([](Faults& f) {
        for (int at = 122; at < 100 * 122; at += 122)
            f.cuts += at;
        f.pieceDelayMs = 50;
    });
}

// A unit that answers each line within its wait is served, however many lines the work has.
void TestKq57kFaults::boundGrowsWithTheWork()
{
    QFETCH(QString, work);
    QFETCH(Faults, unitFaults);
    Run run;
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.exchangeMaxMs = 1000;
    moduleKQ_57K::LinkTiming::set(timing);
    run.unit.setFaults(unitFaults);
    QElapsedTimer clock;
    clock.start();
    QString outcome;
    if (work == QLatin1String("events"))
        outcome = run.events();
    else
        outcome = work == QLatin1String("save") ? run.save() : run.save(20);
    const qint64 took = clock.elapsed();
    QCOMPARE(outcome, work == QLatin1String("events") ? QStringLiteral("loaded") : QStringLiteral("saved"));
    if (work != QLatin1String("save")) // the row's work is larger than one exchange's bound
        QVERIFY2(took > timing.exchangeMaxMs, qPrintable(QStringLiteral("%1 ms").arg(took)));
    if (work != QLatin1String("events"))
        QCOMPARE(run.unit.storedConfiguration(), run.edited);
}

void TestKq57kFaults::chatterEndsWithinTheBound_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("partLines"); // else lines that look like a read's answer
    for (const char* work : {"read config", "events", "save"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, part-lines").arg(QLatin1String(work))))
            << QString::fromLatin1(work) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, answer-like lines").arg(QLatin1String(work))))
            << QString::fromLatin1(work) << false;
    }
}

// A unit that never answers and never falls quiet: each exchange ends within its own bound,
// which grows with the lines or records of the work, and fails.
void TestKq57kFaults::chatterEndsWithinTheBound()
{
    QFETCH(QString, work);
    QFETCH(bool, partLines);
    Run run;
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.exchangeMaxMs = 1000;
    timing.lineAllowanceMs = 5;
    moduleKQ_57K::LinkTiming::set(timing);
    const Memory old = run.unit.storedConfiguration();
    run.unit.setFaults(faults([&](Faults& f) {
        f.silent = true;
        f.talkEveryMs = 40; // more often than the link waits for a piece
        f.talkInPieces = partLines;
        f.talkStatus = !partLines;
    }));
    const qint64 bound =
        timing.exchangeMaxMs + (work == QLatin1String("events") ? 384 * timing.lineAllowanceMs
                                : work == QLatin1String("save") ? 2 * timing.lineAllowanceMs
                                                                : 0);
    QElapsedTimer clock;
    clock.start();
    const QString outcome = run.perform(work);
    const qint64 took = clock.elapsed();
    QCOMPARE(outcome, QStringLiteral("failed"));
    // Loose above: the machine may be busy; without a bound the work would not end at all.
    QVERIFY2(took < bound + 2000, qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(took).arg(bound)));
    QCOMPARE(run.unit.storedConfiguration(), old);

    run.unit.setFaults(Faults());
    QCOMPARE(run.read(QStringLiteral("config.system")), QStringLiteral("own"));
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kFaults)
#include "tst_kq57kfaults.moc"

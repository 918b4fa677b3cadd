#include "firmwarefile.h"
#include "firmwarefolder.h"
#include "modalanswerer.h"
#include "model.h"
#include "pluginrig.h"
#include "testenvironment.h"
#include "testfirmware.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

// Every fault switch of the simulated unit against every operation of a local session, driven
// through the device object as the host drives it. Whatever the fault, each operation ends
// within its bound with at most one box, a failure is told in that box and never passes for
// success, and once the fault is cleared (the unit plugged in again where it went) the next
// operation works; a unit left in its bootloader is offered the update.

using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using kq57ktest::HostStandIn;
using kq57ktest::LinkHold;
using kq57ktest::PluginRig;
using moduleKQ_57K::KQ_57K;
using testsupport::ModalAnswerer;

namespace {

enum class Operation
{
    Connect,
    Read,
    Save,
    Poll,
    Events,
    Firmware
};

// Longer than the link's wait for a piece of a reply (400 ms in the tests).
const int Late = 700;
// Every operation ends within this, also when the link gives up on each of its exchanges.
const int BoundMs = 30000;
// How long a status poll is watched.
const int PollWatchMs = 2000;

const QString UpdateOffer = QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?");
const QString UnknownOutcome =
    QStringLiteral("Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. "
                   "Po novém připojení zkontrolujte nastavení zařízení.");
const QString HistoryNotice = QStringLiteral("Nastavení zařízení se liší od posledního záznamu v Historii");

// The box of each operation that failed.
QString failureText(Operation op)
{
    switch (op) {
    case Operation::Connect:
        return QStringLiteral("Zařízení neodpovídá!");
    case Operation::Read:
        return QStringLiteral("Chyba načítání konfigurace!");
    case Operation::Save:
        return QStringLiteral("Chyba ukládání konfigurace!");
    case Operation::Firmware:
        return QStringLiteral("Aktualizace firmware selhala!");
    case Operation::Poll:
        return QStringLiteral("Chyba komunikace se zařízením!");
    case Operation::Events:
        break; // a log that did not come has no box of its own
    }
    return QString();
}
const QString NewVersion = QStringLiteral("TV70216");

QByteArray firmwareBody()
{
    return kq57ktest::firmwareBody(300, 11);
}

QByteArray firmwareFile(const QByteArray& body)
{
    QByteArray data =
        NewVersion.toLatin1().leftJustified(8, '\0') + QByteArray(8, '\x5a') + QByteArray(4, '\0') + body;
    qToLittleEndian(moduleKQ_57K::firmwareCrc32(data), data.data() + 16);
    return data;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qPrintable(path));
}

QStringList unitEventLog()
{
    QStringList records;
    for (int n = 0; n < 20; ++n)
        records += QStringLiteral("A3%1000000040D").arg(n, 2, 16, QLatin1Char('0')).leftJustified(120, '0');
    return records;
}

// A switch of the hand-run simulator's --faults, as it applies to one operation: a value that
// hits it where the switch takes one; and the link's waits the row shortens, if any.
struct Switch
{
    const char* name;
    std::function<void(Faults&, Operation)> set;
    std::function<void(moduleKQ_57K::LinkTiming&)> timing = nullptr;
};

// A unit that never answers and never falls quiet: its exchanges end by their bounds alone, kept
// short here, so that every operation of the row ends soon.
void chattering(Faults& f)
{
    f.silent = true;
    f.talkEveryMs = 40; // more often than the link waits for a piece of a reply
}
void shortBounds(moduleKQ_57K::LinkTiming& t)
{
    t.exchangeMaxMs = 1500;
    t.lineAllowanceMs = 10;
}

const QList<Switch>& switches()
{
    static const QList<Switch> table = {
        {"refuse-writes", [](Faults& f, Operation) { f.refuseWrites = true; }},
        {"refuse-commit", [](Faults& f, Operation) { f.refuseCommit = true; }},
        {"stop-after-writes", [](Faults& f, Operation) { f.stopAfterWrites = 1; }},
        {"silent", [](Faults& f, Operation) { f.silent = true; }},
        {"late-reply",
         [](Faults& f, Operation op) {
             static const QMap<Operation, QString> key = {
                 {Operation::Connect, QStringLiteral("status.system.serial_number?")},
                 {Operation::Read, QStringLiteral("config?")},
                 {Operation::Save, QStringLiteral("config.commit")},
                 {Operation::Poll, QStringLiteral("status?")},
                 {Operation::Events, QStringLiteral("status.log_data")},
                 {Operation::Firmware, QStringLiteral("program init")}};
             f.lateReplies.insert(key.value(op), Late);
         }},
        {"late", [](Faults& f, Operation) { f.lateMs = Late; }},
        {"error-replies", [](Faults& f, Operation) { f.errorReplies = true; }},
        {"bad-value", [](Faults& f, Operation) { f.badValue = true; }},
        {"unsolicited-line", [](Faults& f, Operation) { f.unsolicitedLine = true; }},
        {"own-line-first", [](Faults& f, Operation) { f.ownLineBeforeRead = true; }},
        // More often than the link waits for a piece of a reply, and than it waits for quiet.
        {"keeps-talking", [](Faults& f, Operation) { f.talkEveryMs = 40; }},
        {"byte-by-byte",
         [](Faults& f, Operation) {
             f.byteByByte = true;
             f.pieceDelayMs = 0;
         }},
        {"log-silent", [](Faults& f, Operation) { f.logSilent = true; }},
        {"log-read-error", [](Faults& f, Operation) { f.logReadError = true; }},
        {"never-comes-back", [](Faults& f, Operation) { f.neverComesBack = true; }},
        {"gone-at-block", [](Faults& f, Operation) { f.goneAtBlock = 1; }},
        {"refuse-check", [](Faults& f, Operation) { f.checkFails = true; }},
        {"silent,keeps-talking,talk-in-pieces",
         [](Faults& f, Operation) {
             chattering(f);
             f.talkInPieces = true;
         },
         shortBounds},
        {"silent,keeps-talking,talk-status",
         [](Faults& f, Operation) {
             chattering(f);
             f.talkStatus = true;
         },
         shortBounds},
    };
    return table;
}

// Answers every box: its default way out (No to the update offer), or, with yesToUpdate, Yes to
// the offer and OK to the rest.
void answerBoxes(ModalAnswerer& answerer, bool yesToUpdate)
{
    for (int n = 0; n < 4; ++n) {
        answerer.answer([yesToUpdate](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return QStringLiteral("not a message box");
            QAbstractButton* button = box->button(yesToUpdate ? QMessageBox::Yes : QMessageBox::No);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (!button)
                return QStringLiteral("no button to press");
            button->click();
            return QString();
        });
    }
}

// Whether a file descriptor of this process still refers to the terminal.
bool heldOpen(const QString& terminal)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[512];
        const ssize_t n = ::readlink(QFile::encodeName(fd.filePath()).constData(), target, sizeof target);
        const QString path = n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
        if (path == terminal || path.startsWith(terminal + QLatin1Char(' ')))
            return true;
    }
    return false;
}

QString boxTexts(const ModalAnswerer& answerer)
{
    QStringList texts = answerer.problems();
    for (const auto& r : answerer.records())
        texts << r.title + QStringLiteral(": ") + r.text;
    return texts.join(QStringLiteral(" | "));
}

// A local session with a loaded configuration, as the host holds it.
class Session
{
public:
    PluginRig rig;
    SimulatedUnit& unit = rig.addUnit();
    HostStandIn host{rig.plugin.get()};
    KQ_57K& plugin = *rig.plugin;
    QSignalSpy saveDone{rig.plugin.get(), &KQ_57K::configurationSaveDoneSignal};
    QSignalSpy history{rig.plugin.get(), &KQ_57K::historyAvaliable};
    QTemporaryDir dir;
    QString firmwarePath = dir.filePath(QStringLiteral("fw.gwp"));
    int edits = 0;

    bool start()
    {
        unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Alice\""));
        unit.setEventLog(unitEventLog());
        writeFile(firmwarePath, firmwareFile(firmwareBody()));
        ModalAnswerer quiet;
        if (!rig.connectFirst() || !rig.load())
            return false;
        // The unit's factory texts are put into the program's language and saved at the first load.
        if (!QTest::qWaitFor([this] { return saveDone.size() == 1 && rig.frame->isEnabled(); }, 10000))
            return false;
        QTest::qWait(100);
        return quiet.records().isEmpty();
    }

    bool live() const { return plugin.connector(); }

    // What the operation did: "done", or what went wrong.
    QString perform(Operation op)
    {
        switch (op) {
        case Operation::Connect:
            plugin.disconnectDevice();
            return online();
        case Operation::Read:
            return read();
        case Operation::Save:
            return save();
        case Operation::Poll: {
            QTest::qWait(PollWatchMs);
            return live() ? QStringLiteral("done") : QStringLiteral("session ended");
        }
        case Operation::Events: {
            const int before = history.size();
            plugin.loadEvents();
            if (!QTest::qWaitFor([&] { return history.size() > before; }, BoundMs + 1000))
                return QStringLiteral("no answer");
            if (!history.last().first().toBool())
                return QStringLiteral("failed");
            return plugin.configuration()->events->rowCount() == unitEventLog().size()
                       ? QStringLiteral("done")
                       : QStringLiteral("loaded wrong");
        }
        case Operation::Firmware: {
            unit.expectImage(firmwareBody(), NewVersion);
            if (!plugin.uploadFirmware(firmwarePath))
                return QStringLiteral("failed");
            return unit.status().value(QStringLiteral("status.system.fw_version")) ==
                               '"' + NewVersion + '"' &&
                           unit.mode() == SimulatedUnit::Mode::Application
                       ? QStringLiteral("done")
                       : QStringLiteral("not flashed");
        }
        }
        return QString();
    }

    // "Online": the unit named in the host's record, connected and read.
    QString online()
    {
        if (!plugin.connectDevice(SourceLocal) || !live())
            return QStringLiteral("not connected");
        return read();
    }

    QString read()
    {
        if (!rig.load(host.stored.toUtf8(), BoundMs + 1000))
            return QStringLiteral("failed");
        // What the unit answers (a write it did not commit included), under an edit that may be
        // kept over the read.
        return rig.cell(plugin.configuration()->usersModel, 1, 0, Framework::Model::StoredValueRole) ==
                       unitUser(unit.configuration())
                   ? QStringLiteral("done")
                   : QStringLiteral("loaded wrong");
    }

    QString save()
    {
        const int before = saveDone.size();
        const QString name = QStringLiteral("Bob %1").arg(++edits);
        if (!plugin.configuration()->usersModel->setData(1, 0, name, Qt::EditRole))
            return QStringLiteral("not edited");
        const int taken = host.taken;
        plugin.configurationSaveRequest();
        if (!QTest::qWaitFor([&] { return saveDone.size() > before; }, BoundMs + 1000))
            return QStringLiteral("no answer");
        if (host.taken == taken)
            return QStringLiteral("failed");
        return unitUser() == name ? QStringLiteral("done") : QStringLiteral("not taken");
    }

    // User 1 as the unit keeps it in its memory, or as given.
    QString unitUser() const { return unitUser(unit.storedConfiguration()); }
    static QString unitUser(const QMap<QString, QString>& configuration)
    {
        const QString name = configuration.value(QStringLiteral("config.user[1].name"));
        return name.mid(1, name.size() - 2);
    }

    // The fault cleared: the unit answers again, plugged in again where it went.
    void clearFault()
    {
        unit.setFaults(Faults());
        if (!QFile::exists(unit.linkPath())) {
            unit.stop();
            QString error;
            if (!unit.start(&error))
                qFatal("%s", qPrintable(error));
        }
    }
};

} // namespace

class TestKq57kFaultTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        moduleKQ_57K::registerLinkMetaTypes();
        // The file an update offered at a connect takes.
        writeFile(platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp"), firmwareFile(firmwareBody()));
    }
    void cleanupTestCase() { QDir(platform::firmwareFolder()).removeRecursively(); }

    void connecting_data() { rows(); }
    void connecting() { run(Operation::Connect); }
    void reading_data() { rows(); }
    void reading() { run(Operation::Read); }
    void saving_data() { rows(); }
    void saving() { run(Operation::Save); }
    void polling_data() { rows(); }
    void polling() { run(Operation::Poll); }
    void eventLog_data() { rows(); }
    void eventLog() { run(Operation::Events); }
    void firmwareUpdate_data() { rows(); }
    void firmwareUpdate() { run(Operation::Firmware); }

    // Save pressed while a status poll waits for an answer that does not come, the unit sending
    // lines of its own all the while: the poll gives up within its bound and the save is tried,
    // and once the unit falls quiet one failure is told once.
    void savePressedDuringPollOfTalkingUnit()
    {
        Watchdog watchdog(120, "a save during a poll of a talking unit");
        Session s;
        QVERIFY(s.start());
        moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
        timing.exchangeMaxMs = 1500;
        moduleKQ_57K::LinkTiming::set(timing);
        // The poll under way and each exchange of the failed save, with its question for getting
        // back in step, end within their bounds.
        const int boundMs = 4 * timing.exchangeMaxMs + 1000;
        const QMap<QString, QString> before = s.unit.storedConfiguration();

        Faults talking;
        talking.silent = true;
        talking.talkEveryMs = 40; // more often than the link waits for a piece of a reply
        s.unit.setFaults(talking);
        s.unit.clearLog();
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& line : s.unit.log())
                    if (line.startsWith(QLatin1String("status")))
                        return true;
                return false;
            },
            5000));

        ModalAnswerer answerer;
        answerBoxes(answerer, false);
        const int savesBefore = s.saveDone.size();
        QVERIFY(s.plugin.configuration()->usersModel->setData(1, 0, QStringLiteral("Bob 1"), Qt::EditRole));
        const QString record = s.host.stored;
        const int taken = s.host.taken;
        QElapsedTimer clock;
        clock.start();
        s.plugin.configurationSaveRequest();
        const bool ended = QTest::qWaitFor([&] { return s.saveDone.size() > savesBefore; }, boundMs);
        const qint64 took = clock.elapsed();
        // The unit falls quiet: whatever was still waiting for it gives up now.
        Faults quiet;
        quiet.silent = true;
        s.unit.setFaults(quiet);
        QVERIFY(QTest::qWaitFor([&] { return s.saveDone.size() > savesBefore; }, BoundMs));
        QTest::qWait(3 * timing.pieceWaitMs + 1000);
        const QString context = QStringLiteral("after %1 ms; boxes: %2").arg(took).arg(boxTexts(answerer));
        QVERIFY2(ended, qPrintable(QStringLiteral("over its bound: ") + context));
        QCOMPARE(s.host.taken, taken);
        QVERIFY2(answerer.records().size() == 1, qPrintable(context));
        QCOMPARE(answerer.records().first().text, failureText(Operation::Save));
        QCOMPARE(s.unit.storedConfiguration(), before);
        QCOMPARE(s.host.stored, record);

        // The unit answers again: back online, and the save goes through.
        s.clearFault();
        ModalAnswerer next;
        answerBoxes(next, true);
        if (!s.live())
            QCOMPARE(s.online(), QStringLiteral("done"));
        QCOMPARE(s.save(), QStringLiteral("done"));
        QVERIFY2(next.records().isEmpty(), qPrintable(boxTexts(next)));
    }

    // The commit's answer does not come and whether the unit took the save cannot be found out:
    // one box says so, the write counts as failed (the host keeps its previous record) and the
    // edit stays marked. It is told for that save only.
    void saveWhoseOutcomeCannotBeFoundOut_data()
    {
        QTest::addColumn<Faults>("unitFaults");
        Faults lateBeyondReadBack;
        lateBeyondReadBack.lateReplies.insert(QStringLiteral("config.commit"), 6 * Late);
        QTest::newRow("answered after the read back gave up") << lateBeyondReadBack;
        Faults lost;
        lost.dropCommit = true;
        QTest::newRow("lost on its way, the unit answering on") << lost;
    }
    void saveWhoseOutcomeCannotBeFoundOut()
    {
        QFETCH(Faults, unitFaults);
        Watchdog watchdog(120, "a save whose outcome cannot be found out");
        Session s;
        QVERIFY(s.start());
        s.unit.setFaults(unitFaults);
        {
            ModalAnswerer answerer;
            answerBoxes(answerer, false);
            QCOMPARE(s.save(), QStringLiteral("failed"));
            QTest::qWait(1500);
            QCOMPARE(answerer.records().size(), 1);
            QCOMPARE(answerer.records().first().text, UnknownOutcome);
            QVERIFY(s.plugin.configurationState().testFlag(Changed));
        }

        QTest::qWait(6 * Late); // the late answer is through
        s.clearFault();
        ModalAnswerer answerer;
        answerBoxes(answerer, true);
        QCOMPARE(s.online(), QStringLiteral("done"));
        Faults refused;
        refused.refuseCommit = true;
        s.unit.setFaults(refused);
        const int before = answerer.records().size();
        QCOMPARE(s.save(), QStringLiteral("failed"));
        QTest::qWait(1500);
        QCOMPARE(answerer.records().size(), before + 1);
        QCOMPARE(answerer.records().last().text, failureText(Operation::Save));
    }

private:
    void rows()
    {
        QTest::addColumn<int>("switchIndex");
        for (int i = 0; i < switches().size(); ++i)
            QTest::newRow(switches().at(i).name) << i;
    }

    void run(Operation op)
    {
        QFETCH(int, switchIndex);
        Watchdog watchdog(120, "a fault table row");
        Session s;
        QVERIFY(s.start());
        const QMap<QString, QString> before = s.unit.storedConfiguration();
        Faults faults;
        const Switch& faultSwitch = switches().at(switchIndex);
        faultSwitch.set(faults, op);
        if (faultSwitch.timing) {
            moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
            faultSwitch.timing(timing);
            moduleKQ_57K::LinkTiming::set(timing);
        }
        s.unit.setFaults(faults);

        // The fault: within the bound, or the fault is taken away so that the row can go on.
        bool overBound = false;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, [&] {
            overBound = true;
            s.unit.setFaults(Faults());
        });
        auto answerer = std::make_unique<ModalAnswerer>();
        answerBoxes(*answerer, false);
        std::unique_ptr<LinkHold> hold;
        if (op == Operation::Read)
            hold = std::make_unique<LinkHold>(s.plugin);
        QElapsedTimer clock;
        clock.start();
        bound.start(BoundMs);
        const QString outcome = s.perform(op);
        const qint64 took = clock.elapsed();
        bound.stop();
        hold.reset();
        // A second box of the same failure, or the status poll finding the unit gone, would come now.
        QTest::qWait(1500 + (faultSwitch.timing ? moduleKQ_57K::LinkTiming::current().exchangeMaxMs : 0));
        const QString context =
            QStringLiteral("%1 after %2 ms; boxes: %3").arg(outcome).arg(took).arg(boxTexts(*answerer));
        QVERIFY2(!overBound, qPrintable(QStringLiteral("over its bound: ") + context));
        const QList<ModalAnswerer::Record> boxes = answerer->records();
        answerer.reset(); // what comes from here on is the next operation's
        QVERIFY2(boxes.size() <= 1, qPrintable(context));
        // A failure is told, and a success is not called one (a link lost after it may be told).
        if (outcome == QLatin1String("done"))
            QVERIFY2(boxes.isEmpty() || boxes.first().text != failureText(op), qPrintable(context));
        else if (op != Operation::Events)
            QVERIFY2(boxes.size() == 1, qPrintable(context));
        QVERIFY2(!outcome.startsWith(QLatin1String("loaded wrong")) &&
                     outcome != QLatin1String("not taken") && outcome != QLatin1String("not flashed"),
                 qPrintable(context));
        // The unit keeps its old configuration or takes the edit whole.
        QMap<QString, QString> edited = before;
        edited.insert(QStringLiteral("config.user[1].name"), QStringLiteral("\"Bob 1\""));
        const QMap<QString, QString> stored = s.unit.storedConfiguration();
        QVERIFY2(stored == before || (op == Operation::Save && stored == edited), qPrintable(context));
        // A save the unit took is never told as failed: taken, or its outcome unknown in its box.
        if (op == Operation::Save && stored == edited && outcome != QLatin1String("done"))
            QVERIFY2(boxes.size() == 1 && boxes.first().text == UnknownOutcome,
                     qPrintable(QStringLiteral("the unit took a save told as failed: ") + context));
        // A port whose line dropped is closed: nothing more is sent down a line that is gone. (A new
        // terminal of the unit may take the number of the one it dropped.)
        for (const QString& terminal : s.unit.droppedTerminals()) {
            QVERIFY2(terminal == s.unit.terminalPath() || !heldOpen(terminal),
                     qPrintable(QStringLiteral("still open: ") + terminal + QStringLiteral("; ") + context));
        }

        // The fault cleared: back online where the session ended, and the operation once more.
        s.clearFault();
        ModalAnswerer next;
        answerBoxes(next, true);
        if (!s.live()) {
            const bool inBootloader = s.unit.mode() == SimulatedUnit::Mode::Bootloader;
            const QString online = s.online();
            const QString told = boxTexts(next);
            QVERIFY2(online == QLatin1String("done"), qPrintable(online + QStringLiteral("; ") + told));
            // A unit left in its bootloader may be offered the update, and a unit that took a write
            // its save could not confirm is said to differ from the record; nothing else is said.
            int offers = 0, notices = 0;
            for (const auto& r : next.records()) {
                offers += r.text == UpdateOffer;
                notices += r.text == HistoryNotice;
            }
            QVERIFY2(offers + notices == next.records().size() && offers <= 1 && notices <= 1,
                     qPrintable(told));
            QVERIFY2(!offers || inBootloader, qPrintable(told));
        }
        const int boxesBefore = next.records().size();
        QCOMPARE(s.perform(op), QStringLiteral("done"));
        QVERIFY2(next.records().size() == boxesBefore, qPrintable(boxTexts(next)));
    }
};

MORVANE_TEST_MAIN(TestKq57kFaultTable)
#include "tst_kq57kfaulttable.moc"

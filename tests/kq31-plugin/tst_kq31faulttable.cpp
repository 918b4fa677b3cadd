#include "firmwarefolder.h"
#include "intelhex.h"
#include "kq31testbus.h"
#include "linktiming.h"
#include "programfixture.h"
#include "simfaulttext.h"
#include "testenvironment.h"
#include "watchdog.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTableView>
#include <QtTest>

// Every fault switch of the simulated KQ-31 (the ones MORVANE_KQ31SIM_FAULTS takes, the
// bootloader's included) against every operation of the whole program. Each row holds the same
// rules: the operation ends within its bound, the user sees at most one box, a failure is never
// taken for success (the unit, the database, the pages and the exported file agree with what was
// said), and once the fault is gone the same operation works again.

namespace {

using moduleKQ_31::LinkTiming;

enum class Op
{
    Connect,
    Read,
    Save,
    Poll,
    Export,
    Firmware
};

// The command whose replies each operation's fault spoils; the firmware update gets it on every
// command, so that the unit's re-read after the bootloader fails too.
const char* commandOf(Op op)
{
    switch (op) {
    case Op::Connect:
    case Op::Export:
        return "RD_SYSINFO";
    case Op::Read:
        return "RD_CONFIG";
    case Op::Save:
        return "WR_CONFIG";
    case Op::Poll:
        return "RD_STATUS";
    case Op::Firmware:
        return "*";
    }
    return "*";
}

constexpr int ReportOffset = 0x07E; // IN1's activation report in the unit's memory
constexpr int RealBoundMs = 20000;  // what any one operation may take on the wall clock here
const QByteArray NewFirmware = "KQ31V20";
const QString Differs =
    QStringLiteral("Varování|Nastavení zařízení se liší od posledního záznamu v Historii");
const QString UpdateOffer = QStringLiteral("Varování|Nalezen nepodporovaný firmware, aktualizovat?");

// The longest the link may spend in one operation, on the unit's (simulated) clock: its exchanges,
// each bounded by replyMaxMs, and its fixed pauses.
double boundMs(Op op)
{
    const LinkTiming& t = LinkTiming::current();
    const double exchange = t.replyMaxMs;
    const double read = 3 * exchange + t.loadPauseMs; // status, system information, configuration
    switch (op) {
    case Op::Connect:
        return exchange + read + t.setTimeBeforeMs + exchange + t.setTimeAfterMs; // search, read, clock
    case Op::Read:
    case Op::Export:
        return read;
    case Op::Save:
        return 5 * (exchange + t.writeFramePauseMs) + read;
    case Op::Poll:
        return 2 * exchange;
    case Op::Firmware: {
        // Up to four starts of the sequence, each at most a BREAK and, per frame, a full
        // synchronisation and a reply read; then the start block, the run frame and the re-read.
        const double frame =
            t.syncTries * t.syncIntervalMs + (t.frameIdleLimit + 2) * t.readPollMs + 2 * t.bootFrameWaitMs;
        const double attempt = t.breakHoldMs + t.breakReleaseMs + 22 * frame + t.uploadStartMs +
                               t.uploadClearMs + t.uploadWriteMs + t.uploadVerifyMs + t.bootReadSyncWaitMs;
        return t.firmwareFileMs + t.firmwareBeforeMs + 4 * attempt + 2 * frame + t.uploadWriteStartMs +
               t.uploadRunMs + read + t.firmwareAfterMs;
    }
    }
    return 0;
}

struct Program : ProgramBase
{
    QModelIndex reportCell() const
    {
        auto* view = hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Inputs"));
        return view ? view->model()->index(0, 2) : QModelIndex();
    }
    QString report() const { return reportCell().data().toString(); }
    bool setReport(const QString& text)
    {
        return const_cast<QAbstractItemModel*>(reportCell().model())->setData(reportCell(), text);
    }
    QAction* action(const char* name) const { return hub->window().findChild<QAction*>(QLatin1String(name)); }
    bool online() const { return plugin() && action("actionLocally")->isChecked(); }
    bool inSession() const { return plugin() && frame() && frame()->isVisible(); }

    // Nothing on screen in the way and nothing under way that the user waits for.
    bool settled() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        return (!modal || modal->inherits("core::InitialDialog")) && !controller->isSearching() &&
               (!inSession() || frame()->isEnabled());
    }

    bool save()
    {
        QSignalSpy done(plugin(), SIGNAL(configurationSaveDoneSignal()));
        controller->configurationSaveRequest(false);
        return QTest::qWaitFor([&] { return !done.isEmpty(); }, RealBoundMs);
    }

    // The start dialog's search and a click on the unit; false when it was not listed.
    bool searchAndConnect()
    {
        auto* button = start().findChild<QPushButton*>(QStringLiteral("localButton"));
        auto* list = start().findChild<QListWidget*>(QStringLiteral("listWidget"));
        if (!button || !list)
            return false;
        if (!start().isVisible())
            return false;
        button->click();
        (void)QTest::qWaitFor([&] { return list->count() > 0 || !controller->isSearching(); }, RealBoundMs);
        if (list->count() == 0)
            return false;
        start().itemClicked(list->item(0));
        return true;
    }

    // The boxes since a point; the note that the unit differs from the database's last record is
    // about the database, not about the operation, and comes once a session: not counted here.
    QStringList boxesSince(int from) const
    {
        QStringList out;
        const auto& records = answerer.records();
        for (int i = from; i < records.size(); ++i) {
            const QString box = records.at(i).title + QLatin1Char('|') + records.at(i).text;
            if (records.at(i).className == QLatin1String("QMessageBox") && box != Differs)
                out << box;
        }
        return out;
    }
    int differsNotes() const
    {
        int count = 0;
        for (const auto& record : answerer.records())
            count += record.title + QLatin1Char('|') + record.text == Differs;
        return count;
    }
};

QByteArray reportBytes(const char* text)
{
    return QByteArray(text).leftJustified(20, '\0');
}

} // namespace

class tst_Kq31FaultTable : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;
    QString firmwarePath;

    QString writeFirmware(const QByteArray& lineEnd = "\r\n")
    {
        QByteArray data(5000, '\0'); // two blocks: a fault at block 1 is met
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((i * 13 + 7) & 0xFF);
        data.replace(0, 4, QByteArray::fromHex("0c945c00"));
        QByteArray text;
        for (int at = 0; at < data.size(); at += 32)
            text += testsupport::hexLine(0, at, data.mid(at, 32));
        text += testsupport::hexLine(1, 0, QByteArray());
        text.replace("\r\n", lineEnd);
        const QString path = platform::firmwareFolder() + QStringLiteral("table%1.hfe").arg(lineEnd.size());
        QDir().mkpath(platform::firmwareFolder());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return QString();
        return path;
    }

    void resetUnit()
    {
        kq31TestBus()->restoreUnit(*unit);
        kq31TestBus()->setStatusFails(*unit, false);
        unit->clearFaults();
        unit->resetToDefaults();
        unit->firmwareId = "KQ31V12";
        unit->configFrames.clear();
        unit->forgetReceived();
    }

    // What the operation did, as far as the row's rules need it.
    struct Outcome
    {
        bool connected = false;
        QString csv;
    };

    // Runs one operation in a program that stands where the operation starts.
    Outcome run(Program& p, Op op, const QString& tag)
    {
        Outcome out;
        switch (op) {
        case Op::Connect:
            out.connected = p.searchAndConnect();
            break;
        case Op::Read:
            p.action("actionReloadConfiguration")->trigger();
            break;
        case Op::Save:
            p.setReport(QStringLiteral("ULOZENO-") + tag);
            p.save();
            break;
        case Op::Poll: {
            unit->forgetReceived();
            const int before = p.answerer.records().size();
            (void)QTest::qWaitFor(
                [&] {
                    return p.answerer.records().size() > before ||
                           unit->receivedSoFar().count("$RD_STATUS$") >= 3;
                },
                RealBoundMs);
            break;
        }
        case Op::Export: {
            p.action("actionReloadConfiguration")->trigger();
            (void)QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs);
            QAction* exportAction = p.action("actionExportEvents");
            if (!exportAction->isEnabled())
                break;
            const QString path = p.tmp.filePath(QStringLiteral("history-%1.csv").arg(tag));
            p.answerer.chooseFile(path, QStringLiteral("CSV (oddělený středníkem)(*.csv)"));
            exportAction->trigger();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out.csv = QString::fromUtf8(file.readAll());
            break;
        }
        case Op::Firmware:
            p.answerer.chooseFile(firmwarePath);
            p.controller->checkFirmware();
            break;
        }
        (void)QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs);
        return out;
    }

private slots:
    void initTestCase()
    {
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
        LinkTiming timing;
        timing.statusPollMs = 100; // a real timer: the poll rows wait for it
        LinkTiming::set(timing);
        firmwarePath = writeFirmware();
        QVERIFY(!firmwarePath.isEmpty());
    }

    void init() { resetUnit(); }

    void table_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("entry");
        const QList<QPair<Op, const char*>> ops{{Op::Connect, "connect"},
                                                {Op::Read, "read"},
                                                {Op::Save, "save"},
                                                {Op::Poll, "status poll"},
                                                {Op::Export, "history export"},
                                                {Op::Firmware, "firmware update"}};
        const char* const commandFaults[] = {"silence", "crc", "lowercrc", "nocheck", "odd",  "short",
                                             "error",   "cr",  "late",     "refuse",  "stop", "trickle"};
        const char* const bootloaderFaults[] = {"nosync", "dropreply=1", "corrupt=1", "unplug=1"};
        for (const auto& op : ops) {
            QStringList entries;
            for (const char* fault : commandFaults)
                entries << QLatin1String(commandOf(op.first)) + QLatin1Char(':') + QLatin1String(fault);
            for (const char* fault : bootloaderFaults)
                entries << QStringLiteral("BOOTLOADER:") + QLatin1String(fault);
            for (const QString& entry : entries)
                QTest::addRow("%s, %s", op.second, qPrintable(entry)) << int(op.first) << entry;
        }
    }

    void table()
    {
        QFETCH(int, op);
        QFETCH(QString, entry);
        const Op operation = Op(op);
        Watchdog watchdog(240);
        Program p;
        QVERIFY(p.installed);
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));

        // Where the operation starts: a session with a database for everything but the connect.
        if (operation != Op::Connect) {
            QVERIFY(p.searchAndConnect());
            QVERIFY(QTest::qWaitFor([&] { return p.settled() && p.inSession(); }, RealBoundMs));
            p.setReport(QStringLiteral("PRVNI"));
            p.answerer.chooseFile(db);
            QVERIFY(p.save());
            QVERIFY(QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs));
            QVERIFY(p.boxesSince(0).isEmpty());
            QVERIFY(unit->configMemory().mid(ReportOffset, 5) == "PRVNI");
        }
        // What the unit holds now, so that a read shows whether it came.
        unit->setConfigBytes(ReportOffset, reportBytes("NOVE"));
        unit->setCounterHistory(0, 123400, 400, 3, 4, 26);
        unit->setCounterHistory(1, 5600, 400, 9, 10, 26);
        kq31TestBus()->bootloader(*unit).newFirmwareId = NewFirmware;

        QString error;
        QVERIFY2(kq31sim::applyFaultEntry(*kq31TestBus(), *unit, entry, &error), qPrintable(error));
        const int before = p.answerer.records().size();
        const double virtualStart = kq31TestBus()->nowMs();
        QElapsedTimer wall;
        wall.start();
        const Outcome outcome = run(p, operation, QStringLiteral("fault"));
        const qint64 wallMs = wall.elapsed();
        const double virtualMs = kq31TestBus()->nowMs() - virtualStart;
        qInfo("%s: %lld ms, %.0f ms on the unit's clock", qPrintable(entry), wallMs, virtualMs);

        // It ended, within its bound.
        QVERIFY2(p.settled(), "the operation did not end");
        QVERIFY2(wallMs < RealBoundMs, qPrintable(QString::number(wallMs)));
        QVERIFY2(virtualMs <= boundMs(operation),
                 qPrintable(QStringLiteral("%1 ms > %2 ms").arg(virtualMs).arg(boundMs(operation))));
        // At most one box, and a failure is never silent.
        const QStringList boxes = p.boxesSince(before);
        QVERIFY2(boxes.size() <= 1, qPrintable(boxes.join(QLatin1String(" / "))));
        const bool told = !boxes.isEmpty();
        const QString shown = p.inSession() ? p.report() : QString();
        switch (operation) {
        case Op::Connect:
            // A unit that does not answer its search is not listed; one that is listed and taken
            // shows what it holds, or the user hears why not.
            if (outcome.connected && !told) {
                QVERIFY(p.online());
                QCOMPARE(shown, QStringLiteral("NOVE"));
            }
            break;
        case Op::Read:
            QVERIFY2(shown == QLatin1String("NOVE") || (told && shown == QLatin1String("PRVNI")),
                     qPrintable(shown));
            break;
        case Op::Save: {
            const bool taken = unit->configMemory().mid(ReportOffset, 13) == "ULOZENO-fault";
            const QByteArray stored = p.stored(db);
            if (!told) {
                QVERIFY2(taken, "a save the unit did not take was not said");
                QVERIFY(stored.contains("ULOZENO-fault"));
            }
            if (!taken) {
                // The record stays the unit's, and the edit stays on the page.
                QVERIFY(!stored.contains("ULOZENO-fault"));
                QCOMPARE(shown, QStringLiteral("ULOZENO-fault"));
            }
            break;
        }
        case Op::Poll:
            if (!p.online())
                QVERIFY2(told, "the session ended without a word");
            break;
        case Op::Export:
            if (!told)
                QVERIFY2(!outcome.csv.isEmpty(), "no history, and nothing said");
            break;
        case Op::Firmware:
            if (!told) {
                QCOMPARE(unit->firmwareId, NewFirmware);
                QVERIFY(p.online());
            }
            break;
        }

        // The fault is gone: the same operation works, from wherever the program stands now.
        const bool leftInBootloader = kq31TestBus()->inBootloader(*unit);
        unit->clearFaults();
        kq31TestBus()->bootloader(*unit).faults = kq31sim::BootloaderFaults();
        kq31TestBus()->replug(*unit);
        unit->setConfigBytes(ReportOffset, reportBytes("ZNOVU"));
        kq31TestBus()->bootloader(*unit).newFirmwareId = "KQ31V21";
        const int afterFault = p.answerer.records().size();
        // A unit left in its bootloader hears nothing but an upload: the connect offers the update,
        // which flashes the default file.
        const QString defaultFile = platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe");
        if (leftInBootloader) {
            QFile::remove(defaultFile);
            QVERIFY(QFile::copy(firmwarePath, defaultFile));
            p.answerer.press(QMessageBox::Yes);
        }
        if (!p.inSession()) {
            QVERIFY(QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs));
            QVERIFY2(p.searchAndConnect(), "the unit is not found again");
        } else if (!p.online()) {
            p.action("actionLocally")->trigger();
        } else if (operation != Op::Save) {
            // Over a kept edit "Načti" would ask first; the save below reads the unit anyway.
            p.action("actionReloadConfiguration")->trigger();
        }
        QVERIFY(QTest::qWaitFor([&] { return p.settled() && p.inSession(); }, RealBoundMs));
        if (leftInBootloader) {
            QFile::remove(defaultFile);
            QCOMPARE(p.boxesSince(afterFault), QStringList{UpdateOffer});
            QCOMPARE(p.answerer.pendingAnswers(), 0);
            QCOMPARE(unit->firmwareId, QByteArray("KQ31V21"));
        } else {
            QVERIFY2(p.boxesSince(afterFault).isEmpty(), qPrintable(p.boxesSince(afterFault).join(" / ")));
        }
        QVERIFY(p.online());
        if (operation != Op::Save)
            QCOMPARE(p.report(), QStringLiteral("ZNOVU"));
        if (operation == Op::Connect || operation == Op::Read)
            return;
        const int beforeAgain = p.answerer.records().size();
        const Outcome again = run(p, operation, QStringLiteral("again"));
        QVERIFY2(p.boxesSince(beforeAgain).isEmpty(), qPrintable(p.boxesSince(beforeAgain).join(" / ")));
        QVERIFY(p.online());
        switch (operation) {
        case Op::Save:
            QCOMPARE(unit->configMemory().mid(ReportOffset, 13), QByteArray("ULOZENO-again"));
            QVERIFY(p.stored(db).contains("ULOZENO-again"));
            break;
        case Op::Export:
            QVERIFY(!again.csv.isEmpty());
            // What the faulty read let through is the unit's history, or nothing. An image cut
            // short under a check that matches is the unit's own word: its missing bytes read as
            // zeros, so no history.
            if (entry.endsWith(QLatin1String(":short")))
                QVERIFY2(outcome.csv == again.csv || QString(outcome.csv).remove(';').trimmed().isEmpty(),
                         qPrintable(outcome.csv));
            else if (!outcome.csv.isEmpty())
                QCOMPARE(outcome.csv, again.csv);
            break;
        case Op::Firmware:
            QCOMPARE(unit->firmwareId, QByteArray("KQ31V21"));
            break;
        default:
            break;
        }
        QVERIFY(p.differsNotes() <= 1);
    }

    // A plain Intel-HEX file with LF line ends flashes as one with CR LF does.
    void lineFeedFirmwareFile()
    {
        Watchdog watchdog(120);
        Program p;
        QVERIFY(p.searchAndConnect());
        QVERIFY(QTest::qWaitFor([&] { return p.settled() && p.inSession(); }, RealBoundMs));
        kq31TestBus()->bootloader(*unit).newFirmwareId = NewFirmware;
        const int before = p.answerer.records().size();
        p.answerer.chooseFile(writeFirmware("\n"));
        p.controller->checkFirmware();
        QVERIFY(QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs));
        QVERIFY2(p.boxesSince(before).isEmpty(), qPrintable(p.boxesSince(before).join(" / ")));
        QCOMPARE(unit->firmwareId, NewFirmware);
        QVERIFY(p.online());
    }

    // A database of a model whose plug-in is not installed: one box that names the model, the
    // start dialog stays, and the unit is found and read from there.
    void databaseOfAModelWithoutItsPlugin()
    {
        Watchdog watchdog(120);
        Program p;
        const QString db = p.tmp.filePath(QStringLiteral("kq57k.kqb"));
        DeviceInfo record;
        record.type = QStringLiteral("KQ-57K");
        record.serialNumber = QStringLiteral("57K1-23-4567-8901");
        QVERIFY(
            core::Configuration::writeInfoArchive(db, record, core::InstalationInfoDialog::Installation()));
        const int before = p.answerer.records().size();
        p.controller->offlineConfigurationSelected(db);
        QVERIFY(QTest::qWaitFor([&] { return p.settled(); }, RealBoundMs));
        QCOMPARE(p.boxesSince(before),
                 QStringList{QStringLiteral("Chyba|Program pro dané zařízení nelze načíst: KQ-57K")});
        QVERIFY(p.start().isVisible());
        QVERIFY(!p.plugin());

        unit->setConfigBytes(ReportOffset, reportBytes("ZNOVU"));
        QVERIFY(p.searchAndConnect());
        QVERIFY(QTest::qWaitFor([&] { return p.settled() && p.inSession(); }, RealBoundMs));
        QCOMPARE(p.report(), QStringLiteral("ZNOVU"));
        QCOMPARE(p.boxesSince(before).size(), 1);
    }
};

MORVANE_TEST_MAIN(tst_Kq31FaultTable)
#include "tst_kq31faulttable.moc"

/*
 * Runs the whole program with the installed plug-in against a simulated unit while a script plays
 * the user. A test prepares the settings, the unit and a firmware file, sets up the dialog
 * answers, and hands run() a list of steps; a step waits for its condition and then acts, for
 * instance by triggering the menu's check. The conditions read the state of the program and the
 * unit, so an action comes after the work it depends on. When run() has returned, the collected
 * boxes, the unit's contents and, where it matters, the database and user settings are compared.
 */
#include "configuration.h"
#include "core.h"
#include "firmwarefolder.h"
#include "gui.h"
#include "localunit.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testfirmware.h"
#include "testplugins.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program with the built KQ-57K plug-in: firmware found in the firmware folder is
// flashed after connecting and from the device menu.

namespace {

using programscript::Script;
using programscript::userSettings;

using kq57ktest::firmwareBody;

// Writes a firmware file or ends the run: a test without its file proves nothing.
void writeFirmware(const QString& path, const QByteArray& head, const QByteArray& body)
{
    if (!kq57ktest::writeFirmware(path, head, body))
        qFatal("Cannot write %s", qPrintable(path));
}

// Answers every dialog for as long as it lives: message boxes with Ok (else Yes), a save dialog
// with the database, an open dialog with the firmware file, the unsaved-changes question
// without saving.
void answerAll(testsupport::ModalAnswerer& answerer, QStringList& boxes, const QString& db,
               const QString& firmware)
{
    // One answer() call serves one dialog, so the handler registers its successor before anything
    // else: the click or accept below may open the next dialog before this one is done. It returns
    // a complaint, or an empty string when the dialog was answered. The two paths are copied, but
    // answerer and boxes are held by reference and have to outlive the run.
    answerer.answer([&answerer, &boxes, db, firmware](QDialog* dialog) {
        answerAll(answerer, boxes, db, firmware);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            // A box's further line is its informative text.
            boxes << (box->informativeText().isEmpty() ? box->text()
                                                       : box->text() + '\n' + box->informativeText());
            // Ok is tried before Yes, so a plain message is closed and a question with Yes and No
            // is accepted. A box with neither is reported as a problem instead of being left open.
            QAbstractButton* button = box->button(QMessageBox::Ok);
            if (!button)
                button = box->button(QMessageBox::Yes);
            if (!button)
                return QStringLiteral("box without Ok or Yes: ") + box->text();
            button->click();
            return QString();
        }
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            const QString path = files->acceptMode() == QFileDialog::AcceptSave ? db : firmware;
            files->selectFile(path);
            // The name field is filled as well, because Qt's own file dialog takes the path from
            // it on accept(). It is found by its object name and skipped if the dialog has none.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            dialog->accept();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            ignore->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog");
    });
}

// The box after a save without a connected unit. Seeing it shows that the save took the offline
// way.
const QString DatabaseOnly = QStringLiteral(
    "Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.");
// answerAll() joins a box's text and its informative text with a line break, so the whole failure
// box is one string here.
const QString UploadFailedOffline =
    QStringLiteral("Aktualizace firmware selhala!\nSpojení se zařízením bylo ukončeno.");

// A firmware file whose CRC-32 does not match its bytes.
void writeDamagedFirmware(const QString& path, const QByteArray& head, const QByteArray& body)
{
    writeFirmware(path, head, body);
    // The last body byte is replaced after the CRC was stored, so head and length stay right and
    // just the sum is off. The byte has to differ from 0x7f beforehand, or the file would remain
    // intact.
    QFile file(path);
    // ReadWrite keeps the contents; WriteOnly alone would empty the file before the seek.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() - 1) || file.write("\x7f", 1) != 1)
        qFatal("Cannot damage %s", qPrintable(path));
}

// The value comes with the quotation marks the unit keeps around strings, so callers compare with
// "\"TV70216\"" and not with the bare version.
QString unitVersion(const kq57ksim::SimulatedUnit& unit)
{
    return unit.status().value(QStringLiteral("status.system.fw_version"));
}

} // namespace

// The base Program supplies the running program and its surroundings, such as hub, controller, tmp
// and run(). This class adds the conditions and steps that several tests use. The tests run one
// after another in one object, so what a test leaves in a member is seen by the next unless
// cleanup() resets it.
class TestKq57kFirmwareProgram : public QObject, public programscript::Program
{
    Q_OBJECT

    QString app;

    // Conditions are also polled while the program is still starting, so hub may be null and the
    // frame absent; both count as not idle. The frame is looked up on each call rather than kept.
    // A disabled or hidden frame is taken as work under way.
    bool idle() const
    {
        auto* frame = hub ? hub->window().findChild<QWidget*>(QStringLiteral("Framework__Widget")) : nullptr;
        return frame && frame->isEnabled() && frame->isVisible();
    }

    // Idle for half a second: the first load's own save of the texts has ended too.
    bool settled()
    {
        // A poll that finds the frame busy throws the measured time away, so the 500 ms have to be
        // unbroken. The first idle poll starts the clock and still answers false; a frame that is
        // enabled for a moment between two operations therefore does not pass.
        if (!idle()) {
            idleSince.invalidate();
            return false;
        }
        if (!idleSince.isValid())
            idleSince.start();
        return idleSince.hasExpired(500);
    }
    // Belongs to settled(), which starts and clears it; invalid means that the last poll found the
    // frame busy.
    QElapsedTimer idleSince;
    // Counts on over all tests and is not reset by cleanup(): a repeated number would give a unit
    // the serial of an earlier one and with it that unit's database.
    int units = 0;
    // The first load's save of the texts, which ends with a read of the unit.
    std::unique_ptr<QSignalSpy> textsSaved;

    // The device menu's firmware check, from the event loop: the script's later steps run
    // while the upload waits.
    void checkFirmwareSoon()
    {
        // The zero timer lets the calling step return first. The action is the timer's context as
        // well, so nothing is triggered if it is gone by then.
        QTimer::singleShot(0, hub->window().form().actionCheckFirmwareUpdate, &QAction::trigger);
    }

    // With ownSerial, a serial of its own: no database of an earlier test is found for it.
    std::unique_ptr<kq57ksim::SimulatedUnit> startUnit(const QString& name, bool ownSerial = false)
    {
        QString error;
        auto unit = kq57ktest::startLocalUnit(
            tmp.filePath(name),
            [&](kq57ksim::SimulatedUnit& u) {
                // TV70215 is the version the tests start from; the files they flash are newer, so
                // an update is due. The inner quotation marks are part of the value.
                u.setStatus(QStringLiteral("status.system.fw_version"), QStringLiteral("\"TV70215\""));
                // The number is padded to four digits: the first unit with a serial of its own
                // ends in 0001, the second in 0002.
                if (ownSerial)
                    u.setStatus(QStringLiteral("status.system.serial_number"),
                                QStringLiteral("\"57K1-23-4567-%1\"").arg(++units, 4, 10, QLatin1Char('0')));
            },
            &error);
        // QVERIFY returns without a value and so cannot stand in a function that returns the unit.
        // Ending the run also spares waiting for steps that could not come true without a unit.
        if (!unit)
            qFatal("%s", qPrintable(error));
        return unit;
    }

    // The start dialog's step: the first unit found is connected, then `after` runs.
    programscript::Script::Step startStep(const std::function<void()>& after = {})
    {
        // hub is null until the program is up, so it is tested before the dialog. The fourth field
        // of a step is given where a dialog is still open while the step acts: the start dialog
        // here, core::Loader for the step that stops the unit in the middle of an upload.
        return {QStringLiteral("start dialog"), [this] { return hub && hub->startDialog().isVisible(); },
                [this, after] {
                    // The lambda holds its own copy of after, because the step runs long after
                    // startStep() has returned. A default-made function is empty and is skipped.
                    connectFirstFound();
                    if (after)
                        after();
                },
                programscript::StartDialog};
    }

    // The start step, watching for the end of the first load's save of the texts.
    programscript::Script::Step startStepWatchingTheTextsSave()
    {
        // The spy is made from within the step, right behind the connect, since the program is not
        // yet running when the list of steps is built. The signal is named by string and looked up
        // at run time in the object that plugin() returns.
        return startStep([this] {
            textsSaved = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
        });
    }

    // Chooses the way the menu's check takes: with updates on, a newer KQ-57K.gwp is offered after
    // connecting and from the menu; with them off, the menu asks for a file. It has to be called
    // before run(), and the tests set it themselves so that none depends on the one before.
    void setAutoUpdate(bool on)
    {
        auto user = userSettings();
        user->setValue(QStringLiteral("autoUpdate"), on);
        user->remove(QStringLiteral("Update/serverUrl"));
    }

private slots:
    void initTestCase()
    {
        app = tmp.filePath(QStringLiteral("app"));
        // The plug-in is installed once for the whole class, and cleanupTestCase() takes it away
        // again.
        QVERIFY(install(app));
        waits = programscript::localWaits();
        // insert() replaces a value that is already there for the key, so this and the next line
        // win over what localWaits() returns.
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
        waits.insert(QStringLiteral("afterRunModeZeroPauseMs"), 60);
        programscript::resetUserSettings(); // each test sets the update check itself
    }

    void cleanupTestCase() { uninstall(); }

    void cleanup()
    {
        // A default file left over would be offered in the next test that has updates on.
        QDir(platform::firmwareFolder()).removeRecursively();
        // The spy watched the plug-in of the run just ended. Reset to null, it makes the
        // "connected" steps of a later test wait until that test's own start step has made a new
        // one.
        textsSaved.reset();
    }

    // With updates on, a newer KQ-57K.gwp in the firmware folder is flashed right after connecting
    // and again from the device menu's check.
    void newerFileIsFlashedAfterConnectAndFromTheMenu()
    {
        setAutoUpdate(true);
        auto unit = startUnit(QStringLiteral("unit-auto"));
        const QString defaultFile = platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp");
        // The two bodies differ in length, so the one in the unit tells which of the two uploads
        // it came from.
        const QByteArray first = firmwareBody(300, 11);
        const QByteArray second = firmwareBody(200, 5);
        writeFirmware(defaultFile, "TV70216", first);
        unit->expectImage(first, QStringLiteral("TV70216"));
        testsupport::ModalAnswerer answerer;
        // The answerer has to leave these two alone: the script itself serves the start dialog,
        // and the loader goes away with the work it stands for.
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, tmp.filePath(QStringLiteral("auto.kqb")), QString());
        Script script;
        script.steps = {
            startStep(),
            {QStringLiteral("flashed after connect"),
             [&] {
                 // The parts of the first update end at different times, so four things are
                 // awaited: the body in the unit, the new version reported, an idle frame, and the
                 // database written to disk. A menu check started earlier would meet a session
                 // still being loaded.
                 return unit->programmedBody() == first && unitVersion(*unit) == "\"TV70216\"" && idle() &&
                        QFileInfo::exists(tmp.filePath(QStringLiteral("auto.kqb")));
             },
             [&] {
                 // File and expected image change together, and before the check is triggered.
                 // Otherwise the unit would measure the second body against the first image and
                 // refuse it.
                 writeFirmware(defaultFile, "TV70217", second);
                 unit->expectImage(second, QStringLiteral("TV70217"));
                 hub->window().form().actionCheckFirmwareUpdate->trigger();
             }},
            {QStringLiteral("flashed from the menu"),
             [&] {
                 // The unit still holds the first body until the second upload is through, so this
                 // cannot come true too early.
                 return unit->programmedBody() == second && unitVersion(*unit) == "\"TV70217\"" && idle();
             },
             [&] { hub->window().close(); }},
        };
        const int code = run(script);
        // Compared before the exit code, as it names the step at which a stuck script stopped.
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        // The two messages also show that the session knows its new version: the first goes from
        // TV70215 to TV70216, and the second starts from TV70216.
        QVERIFY2(boxes.contains(QStringLiteral("Firmware TV70215 bude aktualizován na TV70216")),
                 qPrintable(boxes.join('\n')));
        QVERIFY2(boxes.contains(QStringLiteral("Firmware TV70216 bude aktualizován na TV70217")),
                 qPrintable(boxes.join('\n')));
        QVERIFY2(!boxes.contains(QStringLiteral("Aktualizace firmware selhala!")),
                 qPrintable(boxes.join('\n')));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // With updates off, the device menu opens its file dialog in the firmware folder and flashes
    // the chosen file.
    void menuFileDialogOpensInTheFirmwareFolder()
    {
        setAutoUpdate(false);
        auto unit = startUnit(QStringLiteral("unit-menu"));
        // The name differs from KQ-57K.gwp on purpose: the upload can reach this file just through
        // the dialog's choice.
        const QString chosen = platform::firmwareFolder() + QStringLiteral("other.gwp");
        const QByteArray body = firmwareBody(260, 3);
        // The eighth character is the beta number, so the head TV702161 comes back from the unit
        // as TV70216b1.
        writeFirmware(chosen, "TV702161", body);
        unit->expectImage(body, QStringLiteral("TV70216b1"));
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, tmp.filePath(QStringLiteral("menu.kqb")), chosen);
        Script script;
        script.steps = {
            startStep(),
            {QStringLiteral("connected"), [&] { return idle(); },
             [&] { hub->window().form().actionCheckFirmwareUpdate->trigger(); }},
            {QStringLiteral("flashed"),
             [&] {
                 return unit->programmedBody() == body && unitVersion(*unit) == "\"TV70216b1\"" && idle();
             },
             [&] { hub->window().close(); }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        // The firmware's dialog comes last, after the database's.
        QString folder;
        // The loop has no early exit: a later file dialog overwrites the folder of an earlier one,
        // which leaves that of the last.
        for (const auto& record : answerer.records()) {
            if (record.className == QLatin1String("QFileDialog"))
                folder = record.directory;
        }
        QVERIFY(!folder.isEmpty());
        // The canonical form resolves links, dots and a trailing separator, so two spellings of
        // one folder compare equal.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(platform::firmwareFolder()).canonicalPath());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The unit goes away in the middle of the blocks; it is back when "Online" is pressed. One
    // box says the upload failed and the session ended, and "Online" connects, the second time too.
    void unitGoneMidUploadThenOnlineTwice()
    {
        setAutoUpdate(false);
        auto unit = startUnit(QStringLiteral("unit-gone"), true);
        const QString chosen = platform::firmwareFolder() + QStringLiteral("gone.gwp");
        // 128 * 12 makes 1536 bytes, long enough that blocks are still to come when the script
        // stops the unit after the second one.
        writeFirmware(chosen, "TV70216", firmwareBody(128 * 12, 7));
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, tmp.filePath(QStringLiteral("gone.kqb")), chosen);
        QAction* online = nullptr;
        int connects = 0;
        Script script;
        script.steps = {
            startStepWatchingTheTextsSave(),
            {QStringLiteral("connected"), [&] { return textsSaved && textsSaved->size() == 1 && settled(); },
             [&] {
                 kq57ksim::Faults slow;
                 // Holding back the reply to each program command by 40 ms stretches the transfer,
                 // so the script's polling gets in while blocks are still being sent.
                 slow.lateReplies.insert(QStringLiteral("program "), 40);
                 unit->setFaults(slow);
                 online = hub->window().form().actionLocally;
                 // Deferred, because the next step has to stop the unit during the upload; a
                 // direct trigger would keep this step, and the script with it, until the upload
                 // had ended.
                 checkFirmwareSoon();
             }},
            {QStringLiteral("blocks under way"), [&] { return unit->programmedBlockSizes().size() >= 2; },
             [&] { unit->stop(); }, QStringLiteral("core::Loader")},
            {QStringLiteral("upload failed"),
             [&] { return !boxes.isEmpty() && hub->currentConnectionState() == ConnectionNone && idle(); },
             [&] {
                 // Started again as the simulator starts: in its application.
                 unit->setMode(kq57ksim::SimulatedUnit::Mode::Application);
                 // Default faults take the 40 ms delay away again, so the reconnects meet a unit
                 // that answers promptly.
                 unit->setFaults(kq57ksim::Faults());
                 QString error;
                 // Inside a lambda the macro leaves just the lambda: a failed start marks the test
                 // as failed and "Online" is not pressed.
                 QVERIFY2(unit->start(&error), qPrintable(error));
                 online->trigger();
             }},
            {QStringLiteral("first online"),
             [&] { return hub->currentConnectionState() == ConnectionLocal && idle(); },
             [&] {
                 ++connects;
                 // The action works as a toggle. Ending the session on purpose and connecting anew
                 // shows that the failed upload left nothing behind that a single successful
                 // connect would hide.
                 online->trigger(); // off
                 online->trigger(); // on again
             }},
            {QStringLiteral("second online"),
             [&] { return hub->currentConnectionState() == ConnectionLocal && idle(); },
             [&] {
                 ++connects;
                 hub->window().close();
             }},
        };
        const int code = run(script, 90000);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        // Counted in the steps themselves, so 2 means that both connects reached a local session
        // with an idle frame.
        QCOMPARE(connects, 2);
        // The whole list is compared, not searched, so a second box of any kind fails the test as
        // well.
        QVERIFY2(boxes == QStringList{UploadFailedOffline}, qPrintable(boxes.join(" | ")));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // A damaged file is refused before anything is sent: one box, and one "Online" connects.
    void damagedFileThenOneOnlineConnects()
    {
        setAutoUpdate(false);
        auto unit = startUnit(QStringLiteral("unit-damaged"), true);
        const QString chosen = platform::firmwareFolder() + QStringLiteral("damaged.gwp");
        // The CRC no longer fits, so the refusal comes from reading the file, and the unit is not
        // involved.
        writeDamagedFirmware(chosen, "TV70216", firmwareBody(300, 2));
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, tmp.filePath(QStringLiteral("damaged.kqb")), chosen);
        bool connected = false;
        Script script;
        script.steps = {
            startStepWatchingTheTextsSave(),
            {QStringLiteral("connected"), [&] { return textsSaved && textsSaved->size() == 1 && settled(); },
             [&] { checkFirmwareSoon(); }},
            {QStringLiteral("upload failed"), [&] { return !boxes.isEmpty() && idle(); },
             [&] { hub->window().form().actionLocally->trigger(); }},
            {QStringLiteral("online"),
             [&] { return !hub->window().form().actionLocally->isChecked() || idle(); },
             [&] {
                 // The step runs as soon as the action is no longer ticked or the frame is idle,
                 // so a failed connect gets here too and is noted as false instead of leaving the
                 // script stuck. The state is read before the window closes, since the checks come
                 // after the program has ended.
                 connected = hub->currentConnectionState() == ConnectionLocal;
                 hub->window().close();
             }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QVERIFY2(boxes == QStringList{UploadFailedOffline}, qPrintable(boxes.join(" | ")));
        QVERIFY(connected);
        // An empty body shows that no image reached the unit.
        QVERIFY(unit->programmedBody().isEmpty());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Started with a unit in its bootloader, the offer to update taken with a damaged default
    // file: one box for the one failure, then the start dialog.
    void bootloaderAtStartWithADamagedDefaultFileOneBox()
    {
        setAutoUpdate(false);
        // Built by hand instead of through startUnit(), because mode and identification have to be
        // set before start() and the unit needs no version of a running application.
        auto unit = std::make_unique<kq57ksim::SimulatedUnit>(tmp.filePath(QStringLiteral("unit-boot")));
        unit->setMode(kq57ksim::SimulatedUnit::Mode::Bootloader);
        unit->setApplicationIdentification("TV47290\r\n");
        QString error;
        QVERIFY2(unit->start(&error), qPrintable(error));
        // Tells the plug-in which port to search. It has to be set before run(), as the search
        // begins from the start dialog.
        qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());
        writeDamagedFirmware(platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp"), "TV70216",
                             firmwareBody(200, 4));
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, tmp.filePath(QStringLiteral("boot.kqb")), QString());
        // The start dialog is visible at the beginning as well; this flag, set by the first step,
        // tells its return from its first showing.
        bool started = false;
        Script script;
        script.steps = {
            startStep([&] { started = true; }),
            {QStringLiteral("back at the start"),
             [&] {
                 // Two boxes are due, the offer and the failure. The last test makes sure that the
                 // second is closed before the script goes on, as the start dialog can be visible
                 // beneath it.
                 return started && boxes.size() >= 2 && hub->startDialog().isVisible() &&
                        !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             },
             [&] {
                 // Anything more would have come by now.
                 QTest::qWait(300);
                 // There is no session and so no main window to close; rejecting the start dialog
                 // is what ends the run.
                 hub->startDialog().reject();
             },
             programscript::StartDialog},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        // Content and order are both fixed: first the offer, then one failure box, and nothing
        // after it.
        QVERIFY2(boxes == (QStringList{QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?"),
                                       UploadFailedOffline}),
                 qPrintable(boxes.join(" | ")));
        QVERIFY(unit->programmedBody().isEmpty());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Started with a unit in its bootloader, the offer to update declined: no session starts with
    // a unit that answers nothing a session asks; back at the start, nothing read or stored.
    void bootloaderAtStartUpdateDeclined()
    {
        setAutoUpdate(false);
        auto unit = std::make_unique<kq57ksim::SimulatedUnit>(tmp.filePath(QStringLiteral("unit-declined")));
        unit->setMode(kq57ksim::SimulatedUnit::Mode::Bootloader);
        unit->setApplicationIdentification("TV47290\r\n");
        QString error;
        QVERIFY2(unit->start(&error), qPrintable(error));
        qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());
        writeFirmware(platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp"), "TV70216",
                      firmwareBody(200, 4));
        const QString db = tmp.filePath(QStringLiteral("declined.kqb"));
        // Removed beforehand, so that its absence at the end speaks for this run alone.
        QFile::remove(db);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        // The first dialog gets an answer of its own, because answerAll() would accept the offer
        // with Yes.
        answerer.answer([&](QDialog* dialog) {
            // Registered before the click, since No may bring up another dialog at once. A further
            // box would be answered and collected, and the exact comparison of boxes below would
            // show it.
            answerAll(answerer, boxes, db, QString());
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // If something other than the offer comes first, the returned text turns up among the
            // answerer's problems and fails the test.
            if (!box || !box->button(QMessageBox::No))
                return QStringLiteral("not the offer");
            boxes << box->text();
            box->button(QMessageBox::No)->click();
            return QString();
        });
        bool started = false;
        bool leftTheWork = false;
        Script script;
        script.steps = {
            startStep([&] { started = true; }),
            {QStringLiteral("back at the start"),
             [&] {
                 return started && !boxes.isEmpty() && hub->startDialog().isVisible() &&
                        !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             },
             [&] {
                 QTest::qWait(500); // a box would come now
                 // No current device means that the controller has let go of the device work. It
                 // is asked here because the program has to be running for that.
                 leftTheWork = !controller->currentDevice();
                 hub->startDialog().reject();
             },
             programscript::StartDialog},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(boxes, QStringList{QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?")});
        QVERIFY(leftTheWork);
        QVERIFY(!QFile::exists(db));
        QVERIFY(unit->programmedBody().isEmpty());
        // Declining must leave the unit as it was found: nothing programmed and not sent on into
        // its application.
        QCOMPARE(unit->mode(), kq57ksim::SimulatedUnit::Mode::Bootloader);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The update offered right after connecting fails: one box, then the start dialog. Nothing of
    // the unit was read, so no pages of the description's defaults stand for it: no database comes
    // into being, nothing is registered, and the unit holds what it held.
    void failedUploadAtTheFirstConnect_data()
    {
        // The strings are matched by name in failedUploadAtTheFirstConnect(). A new row needs a
        // branch there, or it would run without a fault.
        QTest::addColumn<QString>("fault");
        QTest::newRow("unit away after status.runmode=0") << "never-comes-back";
        QTest::newRow("image check refused") << "refuse-check";
        QTest::newRow("unit gone at a block") << "gone-at-block";
        QTest::newRow("damaged file") << "damaged";
    }

    void failedUploadAtTheFirstConnect()
    {
        QFETCH(QString, fault);
        setAutoUpdate(true);
        // The row's tag gives the unit a path of its own and ownSerial a new serial, so no row
        // meets the database of the one before.
        auto unit = startUnit(QStringLiteral("unit-first-") + QTest::currentDataTag(), true);
        // Taken before the program touches the unit, for the comparison at the end.
        const QMap<QString, QString> held = unit->storedConfiguration();
        kq57ksim::Faults faults;
        // At most one of the three is set. The row "damaged" sets none of them, because there the
        // file is at fault and the unit is in order.
        faults.neverComesBack = fault == QLatin1String("never-comes-back");
        faults.checkFails = fault == QLatin1String("refuse-check");
        // -1 stands for no such block; the row "gone-at-block" names block 1, so the unit leaves
        // once the transfer is under way.
        faults.goneAtBlock = fault == QLatin1String("gone-at-block") ? 1 : -1;
        unit->setFaults(faults);
        const QString file = platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp");
        if (fault == QLatin1String("damaged"))
            writeDamagedFirmware(file, "TV70216", firmwareBody(300, 9));
        else
            writeFirmware(file, "TV70216", firmwareBody(300, 9));
        const QString db = tmp.filePath(QStringLiteral("first.kqb"));
        QFile::remove(db);
        // Called on the spot, so that the settings object and its open group are gone before the
        // program starts, and just the list of keys is kept.
        const QStringList registered = [] {
            auto user = userSettings();
            user->beginGroup(QStringLiteral("Configurations"));
            return user->allKeys();
        }();
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, db, QString());
        bool started = false;
        bool leftTheWork = false;
        Script script;
        script.steps = {
            startStep([&] { started = true; }),
            {QStringLiteral("back at the start"),
             [&] {
                 // The announcement of the update and the failure make two boxes; with fewer the
                 // start dialog may still be the one from the beginning.
                 return started && boxes.size() >= 2 && hub->startDialog().isVisible() &&
                        !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             },
             [&] {
                 QTest::qWait(500); // a second box or a question would come now
                 // Taken after the wait, so that work which ends a little later than the box still
                 // counts as ended.
                 leftTheWork = !controller->currentDevice();
                 hub->startDialog().reject();
             },
             programscript::StartDialog},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(boxes == (QStringList{QStringLiteral("Firmware TV70215 bude aktualizován na TV70216"),
                                       UploadFailedOffline}),
                 qPrintable(boxes.join(" | ")));
        QVERIFY(leftTheWork);
        QVERIFY(!QFile::exists(db));
        auto user = userSettings();
        user->beginGroup(QStringLiteral("Configurations"));
        // The same keys as before the run: the failed session has not been entered among the known
        // configurations.
        QCOMPARE(user->allKeys(), registered);
        QCOMPARE(unit->storedConfiguration(), held);
        // Together with the unchanged configuration above, this excludes a write that happened to
        // store the old values again.
        QCOMPARE(unit->commits(), 0);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Offline after a firmware upload from the menu failed, with user 2 edited to "Svoboda"
    // before it: every road out keeps the edit marked over what was last read, writes the unit
    // only with it, and stores nothing the unit did not take as its own.
    void offlineAfterAFailedUpload_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Online, then Save") << "online";
        QTest::newRow("Save without the unit") << "save";
        QTest::newRow("leaving") << "leave";
    }

    void offlineAfterAFailedUpload()
    {
        QFETCH(QString, road);
        setAutoUpdate(false);
        // The road is part of the unit's name and of the database's name below, which keeps the
        // three rows apart.
        auto unit = startUnit(QStringLiteral("unit-offline-") + road, true);
        const QString chosen = platform::firmwareFolder() + QStringLiteral("damaged.gwp");
        writeDamagedFirmware(chosen, "TV70216", firmwareBody(300, 2));
        const QString db = tmp.filePath(QStringLiteral("offline-%1.kqb").arg(road));
        QFile::remove(db);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        answerAll(answerer, boxes, db, chosen);
        // Reads the database from disk on each call, so dbBefore keeps the state before the
        // failure and later calls show what the road made of it.
        const auto stored = [&db] {
            auto user = userSettings();
            return core::Configuration::readFile(*user, db, false, true, nullptr, nullptr);
        };
        // The model is fetched anew for each use, since connecting again may replace it; a kept
        // pointer could outlive its model.
        const auto users = [this] { return pageModel("moduleKQ_57K::Users"); };
        // Rows count from 0 and the unit's users from 1, so row 1 with column 1 is
        // config.user[2].name.
        const auto userName = [&](int row) { return users()->index(row, 1).data().toString(); };
        const auto changed = [this] {
            return controller->currentDevice()->configurationState().testFlag(Changed);
        };
        QAction* online = nullptr;
        QByteArray dbBefore;
        QMap<QString, QString> held;
        // Snapshots taken by the steps while the program runs. Models and window can no longer be
        // asked when run() has returned, so the checks below read these.
        struct
        {
            QString name;
            bool marked = false;
            bool offline = false;
        } afterFailure, afterOnline;
        Script script;
        script.steps = {
            startStepWatchingTheTextsSave(),
            {QStringLiteral("read and stored"),
             [&] { return textsSaved && textsSaved->size() == 1 && settled(); },
             [&] {
                 online = hub->window().form().actionLocally;
                 // Entered through the model, as an edit on the page would be, and left unsaved:
                 // the name exists just in the program when the upload fails.
                 QVERIFY(users()->setData(users()->index(1, 1), QStringLiteral("Svoboda"), Qt::EditRole));
                 // The database and the unit's configuration are recorded after the edit and
                 // before the upload, so both still hold the old name.
                 dbBefore = stored();
                 held = unit->storedConfiguration();
                 // The first load saved its texts to the unit. Emptying the log keeps those writes
                 // out of the list compared at the end.
                 unit->clearLog();
                 checkFirmwareSoon();
             }},
            {QStringLiteral("upload failed"),
             [&] { return !boxes.isEmpty() && hub->currentConnectionState() == ConnectionNone && idle(); },
             [&] {
                 // Captured before the road is taken, because the actions below already change the
                 // state. An action that is not ticked counts as offline.
                 afterFailure = {userName(1), changed(), !online->isChecked()};
                 // Closing with an unsaved edit brings up the question that answerAll() settles
                 // through its ignoreButton, so the edit is dropped.
                 if (road == QLatin1String("leave"))
                     hub->window().close();
                 else if (road == QLatin1String("save"))
                     hub->window().form().actionSave->trigger();
                 else
                     online->trigger();
             }},
            {QStringLiteral("road taken"),
             [&] {
                 // Saving without a unit ends in a second box and no session, so it has a
                 // condition of its own; the way through "Online" is done when the local session
                 // has settled.
                 if (road == QLatin1String("save"))
                     return boxes.size() >= 2 && idle();
                 return hub->currentConnectionState() == ConnectionLocal && settled();
             },
             [&] {
                 if (road == QLatin1String("online")) {
                     afterOnline = {userName(1), changed(), !online->isChecked()};
                     // Emptied once more after the reconnect, so that the log holds what the save
                     // sends and nothing of the connect itself.
                     unit->clearLog();
                     hub->window().form().actionSave->trigger();
                 }
             }},
            {QStringLiteral("saved"),
             [&] { return road != QLatin1String("online") || (!changed() && settled()); },
             [&] { hub->window().close(); }},
        };
        // On this road the third step closes the window and the program ends. The two steps behind
        // it would stay pending, so just start, read and failure are kept.
        if (road == QLatin1String("leave"))
            script.steps.erase(script.steps.begin() + 3, script.steps.end());
        const int code = run(script, 90000);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QCOMPARE(boxes.value(0), UploadFailedOffline);
        QCOMPARE(afterFailure.name, QStringLiteral("Svoboda"));
        QVERIFY(afterFailure.marked);
        QVERIFY(afterFailure.offline);
        QVERIFY(unit->programmedBody().isEmpty());
        QStringList written;
        for (const QString& line : unit->log()) {
            // Keeps the assignments: a read has no equals sign, and a commit stores without naming
            // a value, so neither counts as written.
            if (line.startsWith(QLatin1String("config.")) && line.contains(QLatin1Char('=')) &&
                !line.startsWith(QLatin1String("config.commit")))
                written << line;
        }
        if (road == QLatin1String("online")) {
            // Read again with the edit kept over it; the save wrote that edit and nothing else.
            QCOMPARE(afterOnline.name, QStringLiteral("Svoboda"));
            QVERIFY(afterOnline.marked);
            QVERIFY(!afterOnline.offline);
            // The exact list shows that the save sent the one edited field and not the whole page.
            // The log has the value as it was sent, without the quotation marks that the stored
            // value below carries.
            QCOMPARE(written, QStringList{QStringLiteral("config.user[2].name = Svoboda")});
            QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[2].name")),
                     QStringLiteral("\"Svoboda\""));
            QVERIFY(stored().contains("Svoboda"));
        } else {
            // Without a new session the unit must not be touched, whether the edit was saved to
            // the database or dropped.
            QCOMPARE(written, QStringList());
            QCOMPARE(unit->storedConfiguration(), held);
            if (road == QLatin1String("save")) {
                QCOMPARE(boxes.value(1), DatabaseOnly);
                QVERIFY(stored().contains("Svoboda"));
            } else {
                // Leaving gave the edit up, so the database reads as it did before the upload.
                QCOMPARE(stored(), dbBefore);
            }
        }
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }
};

MORVANE_TEST_MAIN(TestKq57kFirmwareProgram)
#include "tst_kq57kfwprogram.moc"

/*
 * Starts the program inside the test process and works it through scripts of steps, each with a
 * condition to wait for and an action to take, while a ModalAnswerer deals with the dialogs. A
 * simulated unit stands at the other end, so a test can compare three places: the pages, the
 * unit's configuration and the database file. The tests are not independent: the first one creates
 * the database that the next two read, so they have to run in the order they are declared. The
 * last test leaves the program out and drives the plug-in's root object directly, down to
 * unloading its library.
 */
#include "../core-tunnel/logcapture.h"
#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "localunit.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program, started as main() starts it, with the built KQ-57K plug-in in its folder
// and a simulated unit listed for it.

namespace {

// startUnit() puts this same value into the unit, so a PIN that the program read and logged would
// be found by leakedSecrets().
const QString Pin = QStringLiteral("7391");
// What must never reach the log: programming code, SIM PIN, APN password, registration code.
const QStringList Secrets = {QStringLiteral("svc-secret"), Pin, QStringLiteral("gprs-secret"),
                             QStringLiteral("rk-secret-0042")};

using programscript::keepAnswering;
using programscript::PluginFile;
using programscript::Script;
using programscript::userSettings;

} // namespace

class TestKq57kProgram : public QObject, public programscript::Program
{
    Q_OBJECT

    QString app;
    // Only the path is set in initTestCase(); the file itself comes from the first save in
    // localWorkFromSearchToStoredReload().
    QString db;

    // Gives an empty string both for an empty cell and while the page has no model yet. Conditions
    // that wait for a particular text therefore also wait for the page. Rows count from 0 and the
    // unit's entries from 1: Users row 0 is config.user[1].
    QString cell(const char* page, int row, int column, int role = Qt::DisplayRole) const
    {
        QAbstractItemModel* model = pageModel(page);
        return model ? model->index(row, column).data(role).toString() : QString();
    }

    // Writes through the model with the edit role, as a view's editor would, so the program sees a
    // user's change. False means that the page has no model or that the model refused the value.
    bool edit(const char* page, int row, int column, const QString& value) const
    {
        QAbstractItemModel* model = pageModel(page);
        return model && model->setData(model->index(row, column), value, Qt::EditRole);
    }

    // Qt checks SIGNAL()/SLOT() connections only at run time; a mismatch logs a warning and the
    // program runs on. The captured log is thus where such a mistake shows.
    static bool connectionWarnings(const LogCapture& log)
    {
        return log.contains(QStringLiteral("No such signal")) ||
               log.contains(QStringLiteral("No such slot")) ||
               log.contains(QStringLiteral("No such connection"));
    }

    // Compares each secret with each captured line, so a line with two secrets is listed twice.
    // Lines are cut to 200 characters to keep the failure message short; an empty result means no
    // match.
    static QString leakedSecrets(const LogCapture& log)
    {
        QStringList found;
        for (const QString& secret : Secrets) {
            for (const QString& line : log.lines()) {
                if (line.contains(secret))
                    found << line.left(200);
            }
        }
        return found.join(QLatin1Char('\n'));
    }

    // The caller owns the unit and must keep it alive as long as the program talks to it. A failed
    // start ends the whole run through qFatal(), because QVERIFY contains a plain return and
    // cannot be used in a function that returns a value.
    std::unique_ptr<kq57ksim::SimulatedUnit> startUnit(const QString& name)
    {
        QString error;
        auto unit = kq57ktest::startLocalUnit(
            tmp.filePath(name),
            [](kq57ksim::SimulatedUnit& u) {
                // The unit's configuration holds text values with their quotation marks, so they
                // are part of the value set here; the secret searched for in the log is the bare
                // PIN.
                u.setConfiguration(QStringLiteral("config.system.sim_pin"),
                                   QLatin1Char('"') + Pin + QLatin1Char('"'));
            },
            &error);
        if (!unit)
            qFatal("%s", qPrintable(error));
        return unit;
    }

private slots:
    void initTestCase()
    {
        app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("site.kqb"));
        QVERIFY(install(app));
        waits = programscript::localWaits();
        programscript::resetUserSettings();
    }

    void cleanupTestCase() { uninstall(); }

    // Found, connected, read, edited on three pages, saved into the database and the unit, read
    // again; a second save during which the unit goes away keeps the edit in the database.
    void localWorkFromSearchToStoredReload()
    {
        // The script's lambdas capture the locals of this function by reference. They stay valid
        // because run() is called, and returns, within the same function.
        auto unit = startUnit(QStringLiteral("unit-a"));
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QString storedName;
        QStringList lostSaveBox;
        std::unique_ptr<QSignalSpy> saves; // each local save ends after the unit was read again
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // The first read puts the unit's factory texts into the program's language and
                 // saves them: the new database is chosen then.
                 answerer.chooseFile(db);
                 connectFirstFound();
                 // Created only now because it needs the plug-in object, and before the first save
                 // ends, so that save counts as 1 and the one made by the script as 2. The signal
                 // is given as a string, which Qt looks up in the object's meta-object, so no
                 // plug-in header is needed.
                 saves = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
             },
             programscript::StartDialog},
            {QStringLiteral("texts saved"),
             [&] {
                 // The save counter alone would not show where the text arrived, so the file, the
                 // unit and the page are checked too. The unit holds the text in quotation marks,
                 // the page shows it without them.
                 return saves && saves->size() == 1 && idle() && QFileInfo::exists(db) &&
                        unit->configuration().value(QStringLiteral("config.system.text.program_ok")) ==
                            QStringLiteral("\"PROGRAMOVANI OK\"") &&
                        cell("moduleKQ_57K::Texts", 0, 1, Qt::DisplayRole) ==
                            QStringLiteral("PROGRAMOVANI OK") &&
                        idle();
             },
             [&] {
                 // Row 0, column 1 is the first entry's name on all three pages; the next step
                 // looks for them in config.user[1], config.input[1] and config.relay[1]. A
                 // QVERIFY that fails here leaves only this lambda, not the test function.
                 QVERIFY(edit("moduleKQ_57K::Users", 0, 1, QStringLiteral("Novák")));
                 QVERIFY(edit("moduleKQ_57K::Inputs", 0, 1, QStringLiteral("Dveře")));
                 QVERIFY(edit("moduleKQ_57K::Outputs", 0, 1, QStringLiteral("Brána")));
                 auto* save = hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"));
                 // The edits alone must have enabled Save; clicking a disabled button would do
                 // nothing and the next step would wait in vain.
                 QVERIFY(save && save->isEnabled());
                 save->click();
             }},
            {QStringLiteral("unit written and read again"),
             [&] {
                 // Two finished saves are expected, the one for the texts and this one. Waiting
                 // for the disabled button as well makes sure the values read back are no longer
                 // taken for unsaved edits.
                 const auto c = unit->configuration();
                 return c.value(QStringLiteral("config.user[1].name")) == QStringLiteral("\"Novák\"") &&
                        c.value(QStringLiteral("config.input[1].name")) == QStringLiteral("\"Dveře\"") &&
                        c.value(QStringLiteral("config.relay[1].name")) == QStringLiteral("\"Brána\"") &&
                        saves->size() == 2 && idle() &&
                        !hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled();
             },
             [&] {
                 // The reload shows them as the unit's values (Save is off: nothing is an edit).
                 storedName = cell("moduleKQ_57K::Users", 0, 1);
                 // A second edit, saved while the unit goes away.
                 QVERIFY(edit("moduleKQ_57K::Users", 1, 1, QStringLiteral("Svoboda")));
                 // Set before Save is clicked, so that the save runs against a slow unit and the
                 // next step has time to see user 2's line in the unit's log and stop the unit
                 // before the save is through.
                 unit->setFaults([] {
                     kq57ksim::Faults f;
                     f.lateMs = 300;
                     return f;
                 }());
                 // Has to be in place before the click: message boxes are modal and would hold up
                 // the script. The texts gathered in lostSaveBox are also what the last step waits
                 // for.
                 keepAnswering(answerer, lostSaveBox);
                 hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
             }},
            {QStringLiteral("save under way"),
             [&] { return !unit->log().filter(QStringLiteral("config.user[2].name")).isEmpty(); },
             [&] { unit->stop(); }, QStringLiteral("core::Loader")},
            {QStringLiteral("user informed"), [&] { return !lostSaveBox.isEmpty() && idle(); },
             [&] {
                 // Leaving without saving again: the database holds the last save the unit took.
                 hub->window().close();
             }},
        };
        const int code = run(script);
        // Compared before the exit code because it names the step the script got stuck at, which
        // says more than a wrong code.
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QCOMPARE(storedName, QStringLiteral("Novák"));
        // Gone once the commit went out, the unit cannot say whether it took it: the box says so.
        QVERIFY2(lostSaveBox.contains(QStringLiteral("Chyba komunikace se zařízením!")) ||
                     lostSaveBox.contains(QStringLiteral("Chyba načítání konfigurace!")) ||
                     lostSaveBox.contains(QStringLiteral("Chyba ukládání konfigurace!")) ||
                     lostSaveBox.contains(QStringLiteral(
                         "Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. "
                         "Po novém připojení zkontrolujte nastavení zařízení.")),
                 qPrintable(lostSaveBox.join('\n')));
        // Reads the file directly once the program has ended, so the check does not depend on what
        // the pages showed. "Novák" and "Brána" come from the second save; "Svoboda" belonged to
        // the interrupted one and must not be there.
        auto user = userSettings();
        const QByteArray stored = core::Configuration::readFile(*user, db, false, true, nullptr, nullptr);
        QVERIFY(stored.contains("Novák") && stored.contains("Brána"));
        QVERIFY2(!stored.contains("Svoboda"), "the edit the unit never took stands in the database");
        QVERIFY2(!connectionWarnings(log), "a string connection failed");
        const QString leaked = leakedSecrets(log);
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The next start opens that database offline and imports another one over it.
    void offlineDatabaseAndImport()
    {
        // Fails at once when this test is run without the one before it, which makes the file.
        QVERIFY(QFileInfo::exists(db));
        const QString other = tmp.filePath(QStringLiteral("other.kqb"));
        {
            // The block ends the life of this answerer and of the settings object before the
            // program starts and a second answerer takes over.
            auto user = userSettings();
            DeviceInfo record;
            const QByteArray stored = core::Configuration::readFile(*user, db, false, true, &record, nullptr);
            QVERIFY(stored.contains("Novák"));
            QCOMPARE(record.type, QStringLiteral("KQ-57K"));
            record.serialNumber = QStringLiteral("57K00000000999"); // another unit's database
            testsupport::ModalAnswerer answerer;
            // Queued before save() is called, since the file dialog blocks inside that call;
            // allAnswered() below then confirms that the choice was used.
            answerer.chooseFile(other);
            QVERIFY(core::Configuration::save(
                *user, record,
                QString::fromUtf8(stored).replace(QStringLiteral("Novák"), QStringLiteral("Importováno")),
                core::InstalationInfoDialog::Installation(), true));
            QVERIFY(answerer.allAnswered());
        }

        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList offlineNames;
        QString imported;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // "Offline nastavení" / "Otevřít", then the database.
                 answerer.chooseFile(db);
                 // Several menus may carry the object name "menu", so the right one is recognised
                 // by the text of its second action, and its first action is the one triggered.
                 // The size check keeps at(1) within range.
                 QMenu* offline = nullptr;
                 for (QMenu* m : hub->startDialog().findChildren<QMenu*>(QStringLiteral("menu"))) {
                     if (m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit"))
                         offline = m;
                 }
                 QVERIFY(offline);
                 offline->actions().at(0)->trigger();
             },
             programscript::StartDialog},
            {QStringLiteral("offline loaded"),
             [&] { return plugin() && idle() && !cell("moduleKQ_57K::Users", 0, 1).isEmpty(); },
             [&] {
                 // Taken before the import, which replaces these cells. The expected list is
                 // "Novák", empty, "Brána": user 2 is empty because the "Svoboda" edit never
                 // reached the file.
                 offlineNames << cell("moduleKQ_57K::Users", 0, 1) << cell("moduleKQ_57K::Users", 1, 1)
                              << cell("moduleKQ_57K::Outputs", 0, 1);
                 // Both answers are queued in the order the import asks for them, first the
                 // confirmation, then the file, because triggering the action does not return
                 // until its dialogs are closed.
                 answerer.press(QMessageBox::Yes).chooseFile(other);
                 hub->window().findChild<QAction*>(QStringLiteral("actionImport"))->trigger();
             }},
            {QStringLiteral("imported"),
             [&] { return cell("moduleKQ_57K::Users", 0, 1) == QStringLiteral("Importováno"); },
             [&] {
                 imported = cell("moduleKQ_57K::Users", 0, 1);
                 // The imported data is not saved, so closing the window asks about it. Discarding
                 // it leaves "Novák" in the database, which unitGoneDuringReadLosesNothing() still
                 // expects to find.
                 answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
                 hub->window().close();
             }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QCOMPARE(offlineNames, (QStringList{QStringLiteral("Novák"), QString(), QStringLiteral("Brána")}));
        QCOMPARE(imported, QStringLiteral("Importováno"));
        QVERIFY2(!connectionWarnings(log), "a string connection failed");
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    }

    // A unit that goes away while it is read, in any part of the read: the user is told once,
    // nothing is written back, and the database keeps what it held.
    void unitGoneDuringReadLosesNothing_data()
    {
        // Each value is a complete entry of the unit's log, not a part of one: the test looks it
        // up with contains() on the list, which compares whole strings.
        QTest::addColumn<QString>("goneAfter");
        QTest::newRow("configuration") << "config?";
        QTest::newRow("event log") << "status.log_data=384";
        QTest::newRow("status") << "status?";
    }

    void unitGoneDuringReadLosesNothing()
    {
        QFETCH(QString, goneAfter);
        auto unit = startUnit(QStringLiteral("unit-b"));
        kq57ksim::Faults slow;
        slow.lateMs = 300;
        // The log breaks off on the unit's side, so that a busy machine cannot let it finish first.
        slow.logReadError = goneAfter.startsWith(QLatin1String("status.log_data"));
        // Set before the program starts, so the read is slow from its first request and the unit
        // can be stopped while it is still going on.
        unit->setFaults(slow);
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] { connectFirstFound(); }, programscript::StartDialog},
            {QStringLiteral("read under way"),
             [&] {
                 // Both entries are required: a "status?" logged before the configuration was
                 // asked for does not yet count as being in the middle of the read. In the
                 // "configuration" row the two conditions are the same.
                 return unit->log().contains(QStringLiteral("config?")) && unit->log().contains(goneAfter);
             },
             [&] {
                 keepAnswering(answerer, boxes);
                 unit->stop();
             },
             QStringLiteral("core::Loader")},
            {QStringLiteral("user informed"), [&] { return !boxes.isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        // The read's own failure or the link's, whichever the break hit first: one box, not both
        // (a partly read unit may differ from the database, which the history notice says).
        boxes.removeAll(QStringLiteral("Nastavení zařízení se liší od posledního záznamu v Historii"));
        // Compares whole lists, so two different boxes fail, and so does the same box shown twice.
        // The history notice has to be removed first, or it would count as a second box.
        QVERIFY2(boxes == QStringList{QStringLiteral("Chyba načítání konfigurace!")} ||
                     boxes == QStringList{QStringLiteral("Chyba komunikace se zařízením!")},
                 qPrintable(boxes.join('\n')));
        auto user = userSettings();
        const QByteArray stored = core::Configuration::readFile(*user, db, false, true, nullptr, nullptr);
        QVERIFY(stored.contains("Novák") && stored.contains("Brána"));
        // Recognises a save by the function's name in the log text, so this string has to follow
        // if the function is renamed.
        QVERIFY2(!log.contains(QStringLiteral("core::Core::saveConfiguration")), "a save was started");
        QVERIFY2(!connectionWarnings(log), "a string connection failed");
        const QString leaked = leakedSecrets(log);
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The host deletes the root object right after a disconnect and unloads the library: nothing
    // of the plug-in may run after that (under AddressSanitizer this also checks every access).
    void teardownAfterDisconnectWithTheLibraryUnloaded()
    {
        auto unit = startUnit(QStringLiteral("unit-c"));
        // A copy in a folder of its own, apart from the one the program loads. Qt unloads a
        // library only when no other loader still uses the same file, and unload() below must
        // really succeed.
        const QString copy =
            testsupport::installBuiltPlugin(tmp.filePath(QStringLiteral("teardown")), PluginFile);
        QVERIFY(!copy.isEmpty());
        QPluginLoader loader(copy);
        QObject* root = loader.instance();
        QVERIFY(root);
        QVERIFY(shortenWaits(root));
        auto* device = qobject_cast<Module::Device*>(root);
        QVERIFY(device);
        const DeviceInfo* found = device->findConnected();
        QVERIFY(found);
        // Copied before the search goes on, so that nothing depends on the pointer once
        // findConnected() is called again. The loop then runs the search to its end, marked by a
        // null result.
        const DeviceInfo chosen = *found;
        while (device->findConnected()) {
        }
        std::unique_ptr<QWidget> frame(device->createWidget());
        *device->deviceInfo() = chosen;
        QVERIFY(device->connectDevice(SourceLocal));
        device->disconnectDevice();
        // The order matters: the widget and the root object both have code in the library, so both
        // must be destroyed while it is loaded. Deleting the root here, rather than leaving it to
        // unload(), follows the order the host uses.
        frame.reset();
        delete device;
        QVERIFY(loader.unload());
        // processEvents() does not carry out deleteLater() requests, so these are sent explicitly.
        // An event still queued for an object of the plug-in would now call code that is no longer
        // in memory, and the test would crash here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included below, after the class definition.
MORVANE_TEST_MAIN(TestKq57kProgram)
#include "tst_kq57kprogram.moc"

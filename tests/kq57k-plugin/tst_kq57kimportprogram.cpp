/*
 * Runs the complete application inside one test function and drives it by a list of steps, each
 * pairing a condition to wait for with an action that leads to the next condition. Modal dialogs
 * are answered by a queue that has to be filled before the action that opens them. The steps only
 * copy what they see into local variables, because the window and its models belong to the run;
 * the comparisons follow once the application has returned. A simulated unit supplies the
 * configuration, receives the saved one and keeps the log that is searched at the end.
 */
#include "../core-tunnel/logcapture.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "item.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "model.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QListWidget>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program with the built KQ-57K plug-in and a simulated unit: a page of the web
// service imported through the host's import dialog, shown, saved into the unit; a broken page.

namespace {

const QString PageFilter = QStringLiteral("Nastavení MyQUORVALEN (*.txt)");

using programscript::Script;

// Every further dialog: message boxes accepted (a question with Yes) with their texts kept, an import saved
// into database and unit, the unsaved-work question left without saving.
void keepAnswering(testsupport::ModalAnswerer& answerer, QStringList& boxes)
{
    // An armed answer serves one dialog, so the handler arms itself again each time it is used.
    answerer.answer([&answerer, &boxes](QDialog* dialog) {
        // Re-arming comes before any click, since a click can open the next dialog before it
        // returns.
        keepAnswering(answerer, boxes);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            boxes << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click(); // the import's question
            else
                box->accept();
            return QString();
        }
        // An imported configuration goes into the database and the unit.
        if (auto* both = dialog->findChild<QAbstractButton*>(QStringLiteral("toDeviceAndDatabaseButton"))) {
            both->click();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            ignore->click();
            return QString();
        }
        // The class name in the text shows which unplanned dialog turned up when the problems are
        // printed.
        return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
    });
}

} // namespace

class TestKq57kImportProgram : public QObject, public programscript::Program
{
    Q_OBJECT

    // The cell of a page showing that text; invalid when none does.
    QModelIndex findCell(const char* page, const QString& text) const
    {
        // A null model counts as "not found", so step conditions may call this while the page is
        // still missing.
        QAbstractItemModel* model = pageModel(page);
        if (!model)
            return QModelIndex();
        // Searches top-level rows from the top, each from left to right, and returns the first
        // cell whose whole text is equal. Callers may read data() from an invalid result: it gives
        // an empty string or 0.
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (index.data().toString() == text)
                    return index;
            }
        }
        return QModelIndex();
    }

    void triggerImport()
    {
        auto* action = hub->window().findChild<QAction*>(QStringLiteral("actionImport"));
        // QVERIFY leaves only this function when it fails; the calling step carries on.
        QVERIFY(action && action->isEnabled());
        action->trigger();
    }

private slots:
    void initTestCase()
    {
        const QString app = tmp.filePath(QStringLiteral("app"));
        QVERIFY(install(app));
        waits = programscript::localWaits();
        // Replaces the search wait from the local set for this test.
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
        programscript::resetUserSettings();
    }

    void cleanupTestCase() { uninstall(); }

    void webPageImportedShownAndSaved()
    {
        kq57ksim::SimulatedUnit unit(tmp.filePath(QStringLiteral("unit")));
        unit.setRestartMs(200);
        QString error;
        QVERIFY2(unit.start(&error), qPrintable(error));
        // Has to be set before the application starts below, and needs the link path of a unit
        // already started.
        qputenv("MORVANE_KQ57K_PORTS", unit.linkPath().toLocal8Bit());
        const QString db = tmp.filePath(QStringLiteral("site.kqb"));
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        const QString broken = testsupport::fixturePath(QStringLiteral("kq57k-webimport/broken-page.txt"));

        // Created before the application so that the log of the whole run can be searched at the
        // end.
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        // Stays null until the first step, because the plug-in to spy on is reachable only once
        // the program runs; the second step's condition checks for that.
        std::unique_ptr<QSignalSpy> saves;
        int changedFlags = 0;
        bool offCommandChanged = false;
        QString storedOffText;
        QString afterBroken;
        QString brokenStatus;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // The first read saves the unit's texts in the program's language: the database.
                 answerer.chooseFile(db);
                 // The database file is queued first, so the answer is ready if connecting opens
                 // the file dialog.
                 connectFirstFound();
                 saves = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
             },
             programscript::StartDialog},
            {QStringLiteral("unit read"), [&] { return saves && saves->size() == 1 && idle(); },
             [&] {
                 // Answers are used in order: Yes for the question, then the page file, then the
                 // general handler for whatever follows. All are queued before the import is
                 // triggered.
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 keepAnswering(answerer, boxes);
                 triggerImport();
             }},
            {QStringLiteral("page shown"),
             [&] { return findCell("moduleKQ_57K::Outputs", "ZAP X").isValid(); },
             [&] {
                 changedFlags = findCell("moduleKQ_57K::Outputs", QStringLiteral("ZAP X"))
                                    .data(Framework::Model::FlagsRole)
                                    .toInt();
                 // Validity is checked separately so that a missing cell gives false.
                 const QModelIndex off = findCell("moduleKQ_57K::Outputs", QStringLiteral("VYPX"));
                 offCommandChanged = off.isValid() && (off.data(Framework::Model::FlagsRole).toInt() &
                                                       Framework::Item::Changed);
                 auto* save = hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"));
                 QVERIFY(save && save->isEnabled());
                 save->click();
             }},
            {QStringLiteral("unit written"),
             [&] {
                 // The unit keeps texts with their quotes, so the expected value includes them.
                 // idle() is needed as well, since this one value can arrive while other work is
                 // still going on.
                 return unit.configuration().value(QStringLiteral("config.relay[1].on_text")) ==
                            QStringLiteral("\"ZAP X\"") &&
                        idle();
             },
             [&] {
                 storedOffText = unit.configuration().value(QStringLiteral("config.relay[1].off_text"));
                 // The answers armed before take the question; the file is next.
                 answerer.chooseFile(broken, PageFilter);
                 // The queue now holds the general handler, then the file. The question takes the
                 // handler, which re-arms behind the file, so the file dialog gets the file and
                 // later boxes get the handler again.
                 triggerImport();
             }},
            {QStringLiteral("broken page refused"),
             [&] { return boxes.contains(QStringLiteral("Chyba importu!")) && idle(); },
             [&] {
                 // Gives an empty string if the cell is gone, which fails the comparison after the
                 // run.
                 afterBroken = findCell("moduleKQ_57K::Outputs", QStringLiteral("ZAP X")).data().toString();
                 brokenStatus = findCell("moduleKQ_57K::Settings", QStringLiteral("STAV")).data().toString();
                 hub->window().close();
             }},
        };
        // Without this limit a condition that never comes true would keep the application, and the
        // test, running. The warning names the step that was waiting.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [&] {
            qWarning() << "script stuck at" << script.pending();
            QCoreApplication::quit();
        });
        guard.start(60000);
        core::runApplication(*qApp, QString(), factory);
        // Both pointers belong to the run that has just ended, so they are cleared before anything
        // else could use them.
        controller = nullptr;
        hub = nullptr;
        unit.stop();
        // Checked first, because the values collected by the steps mean nothing if the script
        // stopped early. The message adds the box texts and dialog problems.
        QVERIFY2(script.pending() == QStringLiteral("none"),
                 qPrintable(script.pending() + QStringLiteral(": ") + boxes.join('|') +
                            answerer.problems().join('|')));
        QVERIFY2(changedFlags & Framework::Item::Changed, "imported values are not marked changed");
        QVERIFY(offCommandChanged);
        // A multi-line text reaches the unit on one command line, whole, as the pages showed it.
        QCOMPARE(storedOffText, QStringLiteral("\"VYPX\""));
        // Without a logged command for this text the loop below could pass with nothing to look
        // at.
        QVERIFY(!unit.log().filter(QStringLiteral("config.relay[1].off_text")).isEmpty());
        // A line ending in VYP would be the text cut off before its X.
        for (const QString& line : unit.log().filter(QStringLiteral("off_text")))
            QVERIFY2(!line.trimmed().endsWith(QStringLiteral("VYP")), qPrintable(line));
        QCOMPARE(afterBroken, QStringLiteral("ZAP X")); // the stored configuration is back
        // Empty means that no cell on the settings page reads STAV after the refused import.
        QVERIFY(brokenStatus.isEmpty());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY2(log.lines().filter(QStringLiteral("8642")).isEmpty(),
                 qPrintable(log.lines().filter(QStringLiteral("8642")).join('\n')));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it.
MORVANE_TEST_MAIN(TestKq57kImportProgram)
#include "tst_kq57kimportprogram.moc"

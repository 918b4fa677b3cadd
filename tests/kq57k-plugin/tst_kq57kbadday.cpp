#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "jsonvalue.h"
#include "localunit.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program on a bad day with a simulated KQ-57K: a read that does not come, a write the
// unit does not take or does not finish, an import looked at and left. Each row checks the boxes
// the user sees and what the unit and the database file hold afterwards: the old configuration,
// or exactly the user's edits, never defaults nobody chose. Pictures in the build folder's
// kq57k-badday/.

namespace {

const QString PageFilter = QStringLiteral("Nastavení MyQUORVALEN (*.txt)");
const QString ReadFailed = QStringLiteral("Chyba načítání konfigurace!");
const QString LinkLost = QStringLiteral("Chyba komunikace se zařízením!");
const QString WriteFailed = QStringLiteral("Chyba ukládání konfigurace!");
const QString ImportQuestion = QStringLiteral("Import nahradí současnou konfiguraci. Pokračovat?");
const QString Unreadable =
    QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");
const QString FirstUserName = QStringLiteral("users/names/name");
const QString ProgrammingCode = QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");
const QString UnitCode = QStringLiteral("\"svc-secret\""); // the simulated unit's programming code

using programscript::Script;
using programscript::userSettings;

// Answers the program's dialogs, leaving the start dialog and the busy overlay to the script.
class Answerer : public testsupport::ModalAnswerer
{
public:
    Answerer()
    {
        ignore(QStringLiteral("core::InitialDialog"));
        ignore(QStringLiteral("core::Loader"));
    }
};

using testsupport::valueIn;

// Every further dialog: a message box accepted (a question with Yes) and its text kept; the
// unsaved-work question is recorded as a text of its own and left without saving; an imported
// configuration goes into the database and the unit.
void keepAnswering(testsupport::ModalAnswerer& answerer, QStringList& seen)
{
    answerer.answer([&answerer, &seen](QDialog* dialog) {
        keepAnswering(answerer, seen);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return QString();
        }
        if (auto* both = dialog->findChild<QAbstractButton*>(QStringLiteral("toDeviceAndDatabaseButton"))) {
            both->click();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            seen << QStringLiteral("(unsaved-work question)");
            ignore->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
    });
}

// As keepAnswering, with the unsaved-work question answered by the buttons of `leave` in turn
// ("stornoButton", "ignoreButton", ...), then by "ignoreButton".
void answerLeavingWith(testsupport::ModalAnswerer& answerer, QStringList& seen, QStringList leave)
{
    answerer.answer([&answerer, &seen, leave](QDialog* dialog) {
        QStringList rest = leave;
        if (dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            const QString button = rest.isEmpty() ? QStringLiteral("ignoreButton") : rest.takeFirst();
            answerLeavingWith(answerer, seen, rest);
            seen << QStringLiteral("(unsaved-work question)");
            dialog->findChild<QAbstractButton*>(button)->click();
            return QString();
        }
        answerLeavingWith(answerer, seen, rest);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen << box->text();
            box->accept();
            return QString();
        }
        if (auto* both = dialog->findChild<QAbstractButton*>(QStringLiteral("toDeviceAndDatabaseButton"))) {
            both->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
    });
}

// What the device tells the host of its saves, in order: "taken" (the host stores) and "done".
class WriteRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList* results = nullptr;
    void follow(QObject* plugin)
    {
        QObject::connect(plugin, SIGNAL(configurationTakenSignal()), this, SLOT(taken()));
        QObject::connect(plugin, SIGNAL(configurationSaveDoneSignal()), this, SLOT(done()));
    }
public slots:
    void taken() { *results << QStringLiteral("taken"); }
    void done() { *results << QStringLiteral("done"); }
};

const QString CannotConnect = QStringLiteral("Se zařízením se nelze spojit!");
const QString DatabaseOnly = QStringLiteral(
    "Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.");

} // namespace

class TestKq57kBadDay : public QObject, public programscript::Program
{
    Q_OBJECT

    std::unique_ptr<kq57ksim::SimulatedUnit> unit;

    // The unit read and shown, and the load's own tail (its box-free host calls) done: the
    // pages show the unit's first user for a moment.
    bool settled()
    {
        if (!plugin() || !idle() || userName(0) != QStringLiteral("Novák")) {
            settling.invalidate();
            return false;
        }
        if (!settling.isValid())
            settling.start();
        return settling.hasExpired(300);
    }
    QElapsedTimer settling;
    bool locked() const { return frame() && !frame()->findChild<QTabWidget*>()->isEnabled(); }
    // The line above the pages that says what they show in place of the unit's configuration.
    QString notice() const
    {
        auto* label = frame() ? frame()->findChild<QLabel*>(QStringLiteral("storedNotice")) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    }
    ConfigurationState state() const { return controller->currentDevice()->configurationState(); }

    QString userName(int row) const
    {
        QAbstractItemModel* users = pageModel("moduleKQ_57K::Users");
        return users ? users->index(row, 1).data().toString() : QStringLiteral("(no page)");
    }
    bool setUserName(int row, const QString& name) const
    {
        QAbstractItemModel* users = pageModel("moduleKQ_57K::Users");
        return users && users->setData(users->index(row, 1), name, Qt::EditRole);
    }
    QAction* action(const char* name) const { return hub->window().findChild<QAction*>(QLatin1String(name)); }
    void shoot(const QString& name) const
    {
        const QString folder = testsupport::buildPath(QStringLiteral("kq57k-badday"));
        QDir().mkpath(folder);
        hub->window().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QString db() const { return tmp.filePath(QStringLiteral("site.kqb")); }
    QByteArray stored() const
    {
        auto user = userSettings();
        return core::Configuration::readFile(*user, db(), false, true, nullptr, nullptr);
    }
    // Configuration lines the unit was sent since its log was last cleared.
    QStringList written() const
    {
        QStringList lines;
        for (const QString& line : unit->log()) {
            if (line.startsWith(QLatin1String("config.")) && line.contains(QLatin1Char('=')) &&
                !line.startsWith(QLatin1String("config.commit")))
                lines << line;
        }
        return lines;
    }

    void startUnit()
    {
        QString error;
        unit = kq57ktest::startLocalUnit(
            tmp.filePath(QStringLiteral("unit")),
            [](kq57ksim::SimulatedUnit& u) {
                u.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Novák\""));
            },
            &error);
        if (!unit)
            qFatal("%s", qPrintable(error));
    }

    // The first step of a run: the start dialog, driven by `drive`.
    Script::Step startStep(const std::function<void()>& drive)
    {
        return {QStringLiteral("start dialog"), [this] { return hub && hub->startDialog().isVisible(); },
                drive, programscript::StartDialog};
    }
    // The first unit found, every further dialog answered by keepAnswering; `found` runs once the
    // unit is found.
    Script::Step connectStep(testsupport::ModalAnswerer& answerer, QStringList& seen,
                             const std::function<void()>& found = nullptr)
    {
        return startStep([this, &answerer, &seen, found] {
            keepAnswering(answerer, seen);
            connectFirstFound(found);
        });
    }

    // Once the unit is read: user 2 becomes "Svoboda", the unit refuses writes, and Save.
    Script::Step refusedSaveStep()
    {
        return {QStringLiteral("read"), [this] { return settled(); },
                [this] {
                    QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                    refuseWrites();
                    action("actionSave")->trigger();
                }};
    }

    // "Offline nastavení" / "Otevřít", then the database.
    void openOffline(testsupport::ModalAnswerer& answerer)
    {
        answerer.chooseFile(db());
        for (QMenu* m : hub->startDialog().findChildren<QMenu*>(QStringLiteral("menu"))) {
            if (m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit")) {
                m->actions().at(0)->trigger();
                return;
            }
        }
        QFAIL("no offline menu");
    }

    // The unit answers everything but its configuration, whose reply comes too late for the read.
    void configurationReplyLate()
    {
        kq57ksim::Faults late;
        late.lateReplies.insert(QStringLiteral("config?"), 3000);
        unit->setFaults(late);
    }

    // The unit takes no configuration line it is sent.
    void refuseWrites()
    {
        kq57ksim::Faults refuse;
        refuse.refuseWrites = true;
        unit->setFaults(refuse);
    }

    // A first session: the unit read, its texts saved in the program's language into a new
    // database, which then holds the unit.
    void firstSession()
    {
        Answerer answerer;
        std::unique_ptr<QSignalSpy> saves;
        Script script;
        script.steps = {
            startStep([&] {
                answerer.chooseFile(db());
                connectFirstFound();
                saves = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
            }),
            {QStringLiteral("texts saved"), [&] { return saves && saves->size() == 1 && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY(stored().contains("Novák"));
    }

private slots:
    void initTestCase()
    {
        const QString app = tmp.filePath(QStringLiteral("app"));
        QVERIFY(install(app));
        waits = programscript::localWaits();
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
    }

    void init()
    {
        programscript::resetUserSettings();
        QFile::remove(db());
        startUnit();
    }

    void cleanup()
    {
        if (unit)
            unit->stop();
        unit.reset();
    }

    void cleanupTestCase() { uninstall(); }

    // A new unit whose first read does not come: nothing can be saved, no database comes into
    // being, the unit is not written, and leaving asks nothing.
    void silentFirstRead()
    {
        Answerer answerer;
        QStringList seen;
        bool wasLocked = false;
        ConfigurationState afterRead = ConfigurationState(0xFF);
        Script script;
        script.steps = {
            connectStep(answerer, seen, [this] { configurationReplyLate(); }),
            {QStringLiteral("user told"), [&] { return seen.contains(ReadFailed) && idle(); },
             [&] {
                 wasLocked = locked();
                 afterRead = state();
                 shoot(QStringLiteral("1-silent-first-read"));
                 // Open pages would take the save below: the run ends here, and the check fails.
                 if (!wasLocked) {
                     QCoreApplication::quit();
                     return;
                 }
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("save refused"), [&] { return seen.contains(Unreadable) && idle(); },
             [&] { hub->window().close(); }},
        };
        const int code = run(script);
        QVERIFY(wasLocked);
        QCOMPARE(code, 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(afterRead, ConfigurationState());
        QCOMPARE(seen, (QStringList{ReadFailed, Unreadable}));
        QVERIFY(!QFileInfo::exists(db()));
        QCOMPARE(written(), QStringList());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The first read does not come, but the database holds the unit: its configuration shows,
    // unmarked; leaving changes nothing.
    void silentFirstReadWithADatabase()
    {
        firstSession();
        const QByteArray before = stored();
        Answerer answerer;
        QStringList seen;
        QString shownName;
        QString shownNotice;
        bool wasLocked = true;
        ConfigurationState afterRead = ConfigurationState(0xFF);
        unit->clearLog();
        Script script;
        script.steps = {
            connectStep(answerer, seen, [this] { configurationReplyLate(); }),
            {QStringLiteral("user told"), [&] { return seen.contains(ReadFailed) && idle(); },
             [&] {
                 shownName = userName(0);
                 shownNotice = notice();
                 wasLocked = locked();
                 afterRead = state();
                 shoot(QStringLiteral("1-silent-first-read-database"));
                 hub->window().close();
             }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(shownName, QStringLiteral("Novák"));
        // Said so, with the date the first session stored it.
        const QDateTime storedAt = QDateTime::fromString(
            QJsonDocument::fromJson(before).object().value(QStringLiteral("_stored")).toString(),
            Qt::ISODate);
        QVERIFY(storedAt.isValid());
        QCOMPARE(shownNotice, QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují "
                                             "konfiguraci uloženou v databázi %1.")
                                  .arg(storedAt.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm"))));
        QVERIFY(!wasLocked);
        QCOMPARE(afterRead, ConfigurationState());
        QCOMPARE(seen, QStringList{ReadFailed});
        QCOMPARE(stored(), before);
        QCOMPARE(written(), QStringList());
    }

    // A reload that fails after an edit ends the session and keeps the edit; saved offline, the
    // database holds exactly that edit with the unit's values, and the unit is not written.
    void readFailsAfterAnEdit()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        QString kept;
        QString keptNotice = QStringLiteral("(not seen)");
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 unit->clearLog();
                 configurationReplyLate();
                 action("actionReloadConfiguration")->trigger();
             }},
            {QStringLiteral("user told"), [&] { return seen.contains(ReadFailed) && idle(); },
             [&] {
                 kept = userName(1);
                 keptNotice = notice();
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("saved"), [&] { return stored().contains("Svoboda") && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(kept, QStringLiteral("Svoboda"));
        // The pages still show what was read from the unit, not the database's record.
        QCOMPARE(keptNotice, QString());
        const QByteArray json = stored();
        QCOMPARE(valueIn(json, FirstUserName).toString(), QStringLiteral("Novák"));
        QCOMPARE(valueIn(json, ProgrammingCode).toString(), QStringLiteral("svc-secret"));
        QCOMPARE(written(), QStringList());
        // The reload asks first; the save says it reached the database only.
        QCOMPARE(seen, (QStringList{QStringLiteral("(unsaved-work question)"), ReadFailed, DatabaseOnly}));
    }

    // A read that breaks off after the pages were filled (the unit drops off in its event log):
    // the pages show again what they held, the edit still marked, and a save stores that, not
    // the broken read's values.
    void readBreaksOffPartWay()
    {
        unit->setConfiguration(QStringLiteral("config.user[3].name"), QStringLiteral("\"Třetí\""));
        firstSession();
        Answerer answerer;
        QStringList seen;
        QString third;
        QString edited;
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            {QStringLiteral("read"), [&] { return settled() && userName(2) == QStringLiteral("Třetí"); },
             [&] {
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 unit->clearLog();
                 kq57ksim::Faults drop;
                 drop.logReadError = true;
                 unit->setFaults(drop);
                 action("actionReloadConfiguration")->trigger();
             }},
            {QStringLiteral("user told"), [&] { return seen.contains(ReadFailed) && idle(); },
             [&] {
                 third = userName(2);
                 edited = userName(1);
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("saved"), [&] { return stored().contains("Svoboda") && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(third, QStringLiteral("Třetí"));
        QCOMPARE(edited, QStringLiteral("Svoboda"));
        QVERIFY(stored().contains("Třetí"));
        QCOMPARE(written(), QStringList());
    }

    // The unit takes none of the written lines: the database and the unit keep what they held.
    void refusedWrite()
    {
        firstSession();
        const QByteArray before = stored();
        Answerer answerer;
        QStringList seen;
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            refusedSaveStep(),
            {QStringLiteral("user told"), [&] { return !seen.isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        // The edit stays in the pages, not written to the unit: leaving asks about it.
        QCOMPARE(seen, (QStringList{WriteFailed, QStringLiteral("(unsaved-work question)")}));
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[2].name")),
                 QStringLiteral("\"\""));
        QCOMPARE(stored(), before);
    }

    // A refused save, then "Online": the unit is read again and the edit stays over it, marked
    // and unsaved; the unit and the database keep what they held, and leaving asks about it.
    void refusedSaveThenOnlineKeepsTheEdit()
    {
        firstSession();
        const QByteArray before = stored();
        Answerer answerer;
        QStringList seen;
        QString afterOnline = QStringLiteral("(not seen)");
        ConfigurationState stateAfterOnline;
        bool online = false;
        bool canSaveOffline = false;
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            refusedSaveStep(),
            {QStringLiteral("refused"), [&] { return seen.contains(WriteFailed) && idle(); },
             [&] {
                 // Offline with the edit still marked: the frame's Save can still store it.
                 auto* save = hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"));
                 canSaveOffline = save && save->isEnabled();
                 unit->setFaults(kq57ksim::Faults());
                 unit->clearLog();
                 action("actionLocally")->trigger();
             }},
            {QStringLiteral("read again"), [&] { return settled(); },
             [&] {
                 online = action("actionLocally")->isChecked();
                 afterOnline = userName(1);
                 stateAfterOnline = state();
                 hub->window().close();
             }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY(canSaveOffline);
        QVERIFY(online);
        QCOMPARE(afterOnline, QStringLiteral("Svoboda"));
        QVERIFY(stateAfterOnline.testFlag(Changed));
        QCOMPARE(seen, (QStringList{WriteFailed, QStringLiteral("(unsaved-work question)")}));
        QCOMPARE(written(), QStringList());
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[2].name")),
                 QStringLiteral("\"\""));
        QCOMPARE(stored(), before);
    }

    // The unit goes away in the middle of a save: the user is told, and the database and the unit
    // keep what they held.
    void unitGoneMidSave()
    {
        firstSession();
        const QByteArray storedBefore = stored();
        Answerer answerer;
        QStringList seen;
        const QMap<QString, QString> before = unit->storedConfiguration();
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 QVERIFY(setUserName(2, QStringLiteral("Dvořák")));
                 unit->clearLog();
                 kq57ksim::Faults stops;
                 stops.stopAfterWrites = 1;
                 unit->setFaults(stops);
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("user told"), [&] { return !seen.isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(!seen.isEmpty() && seen.first() == WriteFailed, qPrintable(seen.join('\n')));
        QCOMPARE(stored(), storedBefore);
        // Nothing was committed: the unit holds what it held.
        QCOMPARE(unit->storedConfiguration(), before);
    }

    // A refused edit of user 2, left without saving: the next session shows the unit's user 2,
    // whether the first read fails or the database is opened offline.
    void refusedWriteInTheNextSession()
    {
        firstSession();
        const QByteArray before = stored();
        Answerer answerer;
        QStringList seen;
        Script refused;
        refused.steps = {
            connectStep(answerer, seen),
            refusedSaveStep(),
            {QStringLiteral("user told"), [&] { return seen.contains(WriteFailed) && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(refused), 0);
        QCOMPARE(refused.pending(), QStringLiteral("none"));
        QCOMPARE(seen, (QStringList{WriteFailed, QStringLiteral("(unsaved-work question)")}));
        QCOMPARE(stored(), before);

        seen.clear();
        QString afterFailedRead = QStringLiteral("(not seen)");
        ConfigurationState stateAfterFailedRead = ConfigurationState(0xFF);
        Script failedRead;
        failedRead.steps = {
            startStep([&] {
                unit->setFaults(kq57ksim::Faults());
                keepAnswering(answerer, seen);
                connectFirstFound([this] { configurationReplyLate(); });
            }),
            {QStringLiteral("first read failed"), [&] { return seen.contains(ReadFailed) && idle(); },
             [&] {
                 afterFailedRead = userName(1);
                 stateAfterFailedRead = state();
                 hub->window().close();
             }},
        };
        QCOMPARE(run(failedRead), 0);
        QCOMPARE(failedRead.pending(), QStringLiteral("none"));
        QCOMPARE(seen, QStringList{ReadFailed});
        QCOMPARE(afterFailedRead, QString());
        QCOMPARE(stateAfterFailedRead, ConfigurationState());

        QString offline = QStringLiteral("(not seen)");
        Answerer offlineAnswerer;
        Script offlineOpen;
        offlineOpen.steps = {
            startStep([&] { openOffline(offlineAnswerer); }),
            {QStringLiteral("offline loaded"), [&] { return settled(); },
             [&] {
                 offline = userName(1);
                 hub->window().close();
             }},
        };
        QCOMPARE(run(offlineOpen), 0);
        QCOMPARE(offlineOpen.pending(), QStringLiteral("none"));
        QCOMPARE(offline, QString());
        QVERIFY2(offlineAnswerer.allAnswered(), qPrintable(offlineAnswerer.problems().join('\n')));
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[2].name")),
                 QStringLiteral("\"\""));
        QCOMPARE(stored(), before);
    }

    // A web-service page imported, left for "Aktuální", one edit saved: the unit gets that edit
    // alone, the database the unit's values with it.
    void importThenActualThenSave()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        std::unique_ptr<QSignalSpy> saveDone;
        QString afterActual;
        ConfigurationState stateAfterActual = ConfigurationState(0xFF);
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        Script script;
        script.steps = {
            startStep([&] { connectFirstFound(); }),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 action("actionImport")->trigger();
             }},
            {QStringLiteral("page shown"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 keepAnswering(answerer, seen);
                 shoot(QStringLiteral("3-import"));
                 hub->window().viewTabBar()->setCurrentIndex(0);
                 afterActual = userName(0);
                 stateAfterActual = state() & Changed;
                 shoot(QStringLiteral("3-import-then-actual"));
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 unit->clearLog();
                 saveDone = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
                 action("actionSave")->trigger();
             }},
            // A local save ends once the unit has been read again.
            {QStringLiteral("saved"), [&] { return saveDone && !saveDone->isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(afterActual, QStringLiteral("Novák"));
        QCOMPARE(stateAfterActual, ConfigurationState());
        QCOMPARE(written().join('|'), QStringLiteral("config.user[2].name = Svoboda"));
        QCOMPARE(unit->configuration().value(QStringLiteral("config.system.service_pwd")), UnitCode);
        const QByteArray json = stored();
        QCOMPARE(valueIn(json, FirstUserName).toString(), QStringLiteral("Novák"));
        QCOMPARE(valueIn(json, ProgrammingCode).toString(), QStringLiteral("svc-secret"));
        QCOMPARE(answerer.records().value(0).text, ImportQuestion);
        QCOMPARE(seen.join('|'), QString());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Edits made in "Aktuální" outlive a look at "Historie", and leaving the connection asks about
    // them first: "Storno" keeps the connection and the edit, "Ignorovat" lets both go.
    void editsOutliveHistoryAndLeavingAsks()
    {
        firstSession();
        unit->setConfiguration(QStringLiteral("config.user[3].name"), QStringLiteral("\"Dvořák\""));
        const QByteArray before = stored();
        unit->clearLog();
        Answerer answerer;
        QStringList seen;
        QString inHistory, afterHistory, afterStorno, afterOffline;
        bool onlineAfterStorno = false, onlineAfterIgnore = true;
        QAction* online = nullptr;
        Script script;
        script.steps = {
            startStep([&] {
                answerLeavingWith(answerer, seen, {QStringLiteral("stornoButton")});
                connectFirstFound();
            }),
            {QStringLiteral("read"), [&] { return settled() && hub->window().viewTabBar()->isTabEnabled(1); },
             [&] {
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 hub->window().viewTabBar()->setCurrentIndex(1);
                 inHistory = userName(1);
                 hub->window().viewTabBar()->setCurrentIndex(0);
                 afterHistory = userName(1);
                 online = action("actionLocally");
                 online->trigger(); // off: asked, "Storno"
                 onlineAfterStorno = online->isChecked();
                 afterStorno = userName(1);
                 online->trigger(); // off again: asked, "Ignorovat"
                 onlineAfterIgnore = online->isChecked();
                 afterOffline = userName(1);
                 hub->window().close(); // nothing more to ask: the edit was let go with the unit
             }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(inHistory, QString());
        QCOMPARE(afterHistory, QStringLiteral("Svoboda"));
        QVERIFY(onlineAfterStorno);
        QCOMPARE(afterStorno, QStringLiteral("Svoboda"));
        QVERIFY(!onlineAfterIgnore);
        QCOMPARE(seen.count(QStringLiteral("(unsaved-work question)")), 3);
        QCOMPARE(written(), QStringList());
        QCOMPARE(stored(), before);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // A web-service page saved from the import view into a unit that refuses it: the import stays
    // as the user's edits, shown and marked, the unit is told nothing, the host hears the write
    // failed, and leaving asks about the edits.
    void refusedImportStaysAsEdits()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        QStringList results;
        WriteRecorder recorder;
        recorder.results = &results;
        QString shownCode;
        int view = -1;
        ConfigurationState afterFailure;
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        Script script;
        script.steps = {
            startStep([&] { connectFirstFound(); }),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 recorder.follow(plugin());
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 action("actionImport")->trigger();
             }},
            {QStringLiteral("page shown"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 keepAnswering(answerer, seen);
                 refuseWrites();
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("user told"), [&] { return seen.contains(WriteFailed) && idle(); },
             [&] {
                 view = hub->window().viewTabBar()->currentIndex();
                 shownCode = frame()->findChild<QLineEdit*>(QStringLiteral("programmingCode"))->text();
                 afterFailure = state();
                 shoot(QStringLiteral("4-refused-import"));
                 hub->window().close();
             }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(results, QStringList{QStringLiteral("done")});
        QCOMPARE(view, 0);
        QCOMPARE(shownCode, QStringLiteral("8642"));
        QVERIFY(afterFailure.testFlag(Changed));
        QCOMPARE(seen, (QStringList{WriteFailed, QStringLiteral("(unsaved-work question)")}));
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.system.service_pwd")), UnitCode);
    }

    // After a write the unit refused the session has no unit: a further Save stores the edit in
    // the database, tells the user that it went there only, and tells the host the unit was not
    // written.
    void saveAfterARefusedWriteSaysWhereItWent()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        QStringList results;
        WriteRecorder recorder;
        recorder.results = &results;
        Script script;
        script.steps = {
            connectStep(answerer, seen),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 recorder.follow(plugin());
                 QVERIFY(setUserName(1, QStringLiteral("Svoboda")));
                 refuseWrites();
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("refused"),
             [&] { return results.size() == 1 && seen.contains(WriteFailed) && idle(); },
             [&] { action("actionSave")->trigger(); }},
            {QStringLiteral("saved again"), [&] { return results.size() == 3 && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        // The refused write stores nothing; the save to the database only is true at once.
        QCOMPARE(results, (QStringList{"done", "taken", "done"}));
        QCOMPARE(seen, (QStringList{WriteFailed, DatabaseOnly}));
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[2].name")),
                 QStringLiteral("\"\""));
        QVERIFY(stored().contains("Svoboda"));
    }

    // A unit that stops answering when the program connects to it: one box.
    void unitSilentAtConnectOneBox()
    {
        Answerer answerer;
        QStringList seen;
        bool back = false;
        Script script;
        script.steps = {
            connectStep(answerer, seen,
                        [this] {
                            kq57ksim::Faults silent;
                            silent.silent = true;
                            unit->setFaults(silent);
                        }),
            {QStringLiteral("back at the start"),
             [&] {
                 return !seen.isEmpty() && hub->startDialog().isVisible() &&
                        !qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             },
             [&] {
                 back = true;
                 hub->startDialog().reject();
             },
             programscript::StartDialog},
        };
        QCOMPARE(run(script), 0);
        QVERIFY(back);
        QCOMPARE(seen, QStringList{CannotConnect});
    }

    // A web-service page saved from the import view replaces the configuration: a value the page
    // does not mention (the first user's name) takes its default in the unit and in the database
    // alike, and the read after the save finds both the same.
    void importSavedFromTheImportViewLeavesUnitAndDatabaseAlike()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        std::unique_ptr<QSignalSpy> saveDone;
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        Script script;
        script.steps = {
            startStep([&] { connectFirstFound(); }),
            {QStringLiteral("read"), [&] { return settled(); },
             [&] {
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 action("actionImport")->trigger();
             }},
            {QStringLiteral("page shown"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 keepAnswering(answerer, seen);
                 unit->clearLog();
                 saveDone = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("saved"), [&] { return saveDone && !saveDone->isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        const QByteArray json = stored();
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.system.service_pwd")),
                 QStringLiteral("\"8642\""));
        QCOMPARE(valueIn(json, ProgrammingCode).toString(), QStringLiteral("8642"));
        QCOMPARE(unit->storedConfiguration().value(QStringLiteral("config.user[1].name")),
                 QStringLiteral("\"\""));
        QCOMPARE(valueIn(json, FirstUserName).toString(), QString());
        QVERIFY2(!seen.contains(WriteFailed), qPrintable(seen.join('\n')));
    }

    // A web-service page imported into the database opened offline: "Aktuální" shows the
    // database again; imported anew and saved, the database holds the page's values.
    void offlineImport()
    {
        firstSession();
        Answerer answerer;
        QStringList seen;
        QString actualName;
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        unit->clearLog();
        Script script;
        script.steps = {
            startStep([&] { openOffline(answerer); }),
            {QStringLiteral("offline loaded"), [&] { return settled(); },
             [&] {
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 action("actionImport")->trigger();
             }},
            {QStringLiteral("page shown"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 shoot(QStringLiteral("2-offline-import"));
                 hub->window().viewTabBar()->setCurrentIndex(0);
                 actualName = userName(0);
                 answerer.press(QMessageBox::Yes).chooseFile(page, PageFilter);
                 action("actionImport")->trigger();
             }},
            {QStringLiteral("page shown again"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 answerer.run(testsupport::clickButton(QStringLiteral("toDeviceAndDatabaseButton")));
                 action("actionSave")->trigger();
             }},
            {QStringLiteral("saved"),
             [&] {
                 return valueIn(stored(), ProgrammingCode).toString() == QStringLiteral("8642") && idle();
             },
             [&] { hub->window().close(); }},
        };
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(actualName, QStringLiteral("Novák"));
        QCOMPARE(written(), QStringList());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    }
};

MORVANE_TEST_MAIN(TestKq57kBadDay)
#include "tst_kq57kbadday.moc"

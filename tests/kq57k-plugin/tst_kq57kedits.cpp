#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "testenvironment.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include <functional>
#include <memory>

// What a save writes after each road by which "Online" comes back to a KQ-57K that changed behind
// the program's back: from the unit's own view, after a first read that did not come, from the
// import and the history views, after a save the unit refused, after a save that reached the
// database only. On every road the unit's first user is renamed "Dvořák" while the program still
// holds "Novák", and the user names user 2 "Svoboda" (or not). Each row then checks the same
// things: the pages show the unit's values, unmarked, with the user's edit alone over them; the
// database holds nothing the unit did not take; Save writes the user's edit and nothing else.

namespace {

using programscript::Script;

const QString PageFilter = QStringLiteral("Nastavení MyQUORVALEN (*.txt)");
const QString ReadFailed = QStringLiteral("Chyba načítání konfigurace!");
const QString WriteFailed = QStringLiteral("Chyba ukládání konfigurace!");
const QString DatabaseOnly = QStringLiteral(
    "Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.");
const QString Question = QStringLiteral("(unsaved-work question)");
const QString UserName = QStringLiteral("config.user[%1].name");
const QString Differs = QStringLiteral("Nastavení zařízení se liší od posledního záznamu v Historii");
const QString ImportQuestion = QStringLiteral("Import nahradí současnou konfiguraci. Pokračovat?");

QJsonValue valueIn(const QByteArray& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestKq57kEdits;
// A road: the steps from the start dialog to "Online" pressed again; they leave in `edit` the name
// of user 2 that is still the user's marked edit (empty: none).
using Road = std::function<QList<Script::Step>(TestKq57kEdits* t, QString* edit)>;
Q_DECLARE_METATYPE(Road)

class TestKq57kEdits : public QObject, public programscript::Program
{
    Q_OBJECT

public:
    std::unique_ptr<kq57ksim::SimulatedUnit> unit;
    testsupport::ModalAnswerer answerer;
    QStringList seen;
    // The file the next file dialog takes.
    QString file;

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
    bool online() const { return action("actionLocally")->isChecked(); }
    int view() const { return hub->window().viewTabBar()->currentIndex(); }
    ConfigurationState state() const { return controller->currentDevice()->configurationState(); }
    void renameUnit() { unit->setConfiguration(UserName.arg(1), quoted(QStringLiteral("Dvořák"))); }

    // Idle, with the first user shown as `name` (any, when empty) for a moment: the load's own tail
    // has run.
    bool settledOn(const QString& name)
    {
        if (!plugin() || !idle() || (!name.isEmpty() && userName(0) != name)) {
            settling.invalidate();
            return false;
        }
        if (!settling.isValid())
            settling.start();
        return settling.hasExpired(300);
    }
    QElapsedTimer settling;
    QElapsedTimer lateReplyGone;

    QString db() const { return tmp.filePath(QStringLiteral("site.kqb")); }
    QByteArray stored() const
    {
        auto user = programscript::userSettings();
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

    // Every dialog for as long as the test runs: a message box accepted (a question with Yes), its
    // text kept; the unsaved-work question left with "Ignorovat"; a file dialog given `file`; an
    // imported configuration saved into the database and the unit.
    void answerAll()
    {
        answerer.answer([this](QDialog* dialog) {
            answerAll();
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                seen << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
                return QString();
            }
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                if (files->nameFilters().contains(PageFilter))
                    files->selectNameFilter(PageFilter);
                files->selectFile(file);
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(file);
                dialog->accept();
                return QString();
            }
            if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
                seen << Question;
                ignore->click();
                return QString();
            }
            if (auto* both =
                    dialog->findChild<QAbstractButton*>(QStringLiteral("toDeviceAndDatabaseButton"))) {
                both->click();
                return QString();
            }
            return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
        });
    }

    Script::Step startStep(const std::function<void()>& found = nullptr)
    {
        return {QStringLiteral("start dialog"), [this] { return hub && hub->startDialog().isVisible(); },
                [this, found] { connectFirstFound(found); }, programscript::StartDialog};
    }
    Script::Step step(const QString& name, const std::function<bool()>& ready,
                      const std::function<void()>& run)
    {
        return {name, ready, run};
    }

    // A first session: the unit read, its texts saved in the program's language into a new
    // database, which then holds the unit.
    bool firstSession()
    {
        file = db();
        std::unique_ptr<QSignalSpy> saves;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [this] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 connectFirstFound();
                 saves = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
             },
             programscript::StartDialog},
            step(
                QStringLiteral("texts saved"), [&] { return saves && saves->size() == 1 && idle(); },
                [&] { hub->window().close(); }),
        };
        const int code = run(script);
        return code == 0 && script.pending() == QLatin1String("none") &&
               valueIn(stored(), QStringLiteral("users/names/name")).toString() == QStringLiteral("Novák");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(install(tmp.filePath(QStringLiteral("app"))));
        waits = programscript::localWaits();
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        answerAll();
    }

    void init()
    {
        programscript::resetUserSettings();
        QFile::remove(db());
        seen.clear();
        unit = std::make_unique<kq57ksim::SimulatedUnit>(tmp.filePath(QStringLiteral("unit")));
        unit->setRestartMs(200);
        unit->setConfiguration(UserName.arg(1), quoted(QStringLiteral("Novák")));
        QString error;
        QVERIFY2(unit->start(&error), qPrintable(error));
        qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());
    }

    void cleanup()
    {
        if (unit)
            unit->stop();
        unit.reset();
    }

    void cleanupTestCase() { uninstall(); }

    void onlineThenSave_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("unit's view: Online off, edit, unit changed, Online on")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{Differs};
        QTest::newRow("offline after a failed read: the database shown and edited, Online")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep([t] {
                           t->renameUnit();
                           kq57ksim::Faults late;
                           late.lateReplies.insert(QStringLiteral("config?"), 3000);
                           t->unit->setFaults(late);
                       }),
                       t->step(
                           QStringLiteral("read failed"),
                           [t] {
                               return t->seen.contains(ReadFailed) && t->settledOn(QStringLiteral("Novák"));
                           },
                           [t, edit] {
                               QVERIFY(!t->online());
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->unit->setFaults(kq57ksim::Faults());
                               t->lateReplyGone.start();
                           }),
                       // The late reply, which the unit still sends, has come and gone.
                       t->step(
                           QStringLiteral("late reply gone"),
                           [t] { return t->lateReplyGone.hasExpired(3500); },
                           [t] { t->action("actionLocally")->trigger(); }),
                   };
               })
            << QStringList{ReadFailed, Differs};
        QTest::newRow("import view: own edit, Online off, import, Online on")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->action("actionLocally")->trigger();
                           }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               t->renameUnit();
                               t->file = testsupport::fixturePath(
                                   QStringLiteral("kq57k-webimport/service-page.txt"));
                               t->action("actionImport")->trigger();
                           }),
                       t->step(
                           QStringLiteral("page shown"), [t] { return t->view() == 2 && t->idle(); },
                           [t] {
                               QCOMPARE(t->userName(0), QString());
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{Question, ImportQuestion, Differs};
        QTest::newRow("history view: edit, Online off, history, Online on")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep([t] {
                           // The unit no longer holds the database's record: the history is offered.
                           t->unit->setConfiguration(UserName.arg(3), quoted(QStringLiteral("Novotný")));
                       }),
                       t->step(
                           QStringLiteral("read"),
                           [t] {
                               return t->hub->window().viewTabBar()->isTabEnabled(1) &&
                                      t->settledOn(QStringLiteral("Novák"));
                           },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->action("actionLocally")->trigger();
                           }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               t->renameUnit();
                               t->hub->window().viewTabBar()->setCurrentIndex(1);
                           }),
                       t->step(
                           QStringLiteral("history shown"),
                           [t] { return t->view() == 1 && t->idle() && t->userName(2).isEmpty(); },
                           [t] { t->action("actionLocally")->trigger(); }),
                   };
               })
            << QStringList{Differs, Question, Differs};
        QTest::newRow("offline after a failed save: refused, unit changed, Online")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               kq57ksim::Faults refuse;
                               refuse.refuseWrites = true;
                               t->unit->setFaults(refuse);
                               t->action("actionSave")->trigger();
                           }),
                       t->step(
                           QStringLiteral("refused"),
                           [t] { return t->seen.contains(WriteFailed) && t->idle(); },
                           [t] {
                               QVERIFY(!t->online());
                               QVERIFY(!t->stored().contains("Svoboda"));
                               t->unit->setFaults(kq57ksim::Faults());
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{WriteFailed, Differs};
        QTest::newRow("database only: Online off, edit stored, unit changed, Online on")
            << Road([](TestKq57kEdits* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               QVERIFY(t->setUserName(1, QStringLiteral("Svoboda")));
                               t->action("actionSave")->trigger();
                           }),
                       t->step(
                           QStringLiteral("stored"),
                           [t] { return t->seen.contains(DatabaseOnly) && t->idle(); },
                           [t, edit] {
                               QVERIFY(t->stored().contains("Svoboda"));
                               // Stored, it is no longer marked: the read shows the unit's user 2.
                               edit->clear();
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{DatabaseOnly, Differs};
    }

    void onlineThenSave()
    {
        QFETCH(Road, road);
        QFETCH(QStringList, boxes);
        QVERIFY(firstSession());
        seen.clear();
        QString edit = QStringLiteral("(not set by the road)");
        Script script;
        script.steps = road(this, &edit);

        // What every row holds once "Online" has read the unit again.
        QString shownFirst, shownSecond;
        ConfigurationState shownState = ConfigurationState(0xFF);
        int shownView = -1;
        QByteArray beforeSave;
        QStringList boxesBeforeSave;
        std::unique_ptr<QSignalSpy> saveDone;
        script.steps << step(
                            QStringLiteral("read again"), [this] { return online() && settledOn(QString()); },
                            [&] {
                                shownFirst = userName(0);
                                shownSecond = userName(1);
                                shownState = state();
                                shownView = view();
                                beforeSave = stored();
                                boxesBeforeSave = seen;
                                unit->clearLog();
                                saveDone = std::make_unique<QSignalSpy>(
                                    plugin(), SIGNAL(configurationSaveDoneSignal()));
                                action("actionSave")->trigger();
                            })
                     << step(
                            QStringLiteral("saved"),
                            [&] { return saveDone && !saveDone->isEmpty() && settledOn(QString()); },
                            [&] { hub->window().close(); });
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxesBeforeSave, boxes);

        // The pages: the unit's values, the user's edit alone over them, in "Aktuální".
        QCOMPARE(shownFirst, QStringLiteral("Dvořák"));
        QCOMPARE(shownSecond, edit);
        QCOMPARE(shownState.testFlag(Changed), !edit.isEmpty());
        QCOMPARE(shownView, 0);
        // Nothing in the database as the unit's that the unit did not take.
        QCOMPARE(valueIn(beforeSave, QStringLiteral("users/names/name")).toString(), QStringLiteral("Novák"));
        if (!edit.isEmpty())
            QVERIFY(!beforeSave.contains(edit.toUtf8()));
        // The save: the edit alone to the unit, the unit's values with it to the database.
        QStringList expected;
        if (!edit.isEmpty())
            expected << UserName.arg(2) + QStringLiteral(" = ") + edit;
        QCOMPARE(written(), expected);
        QCOMPARE(unit->storedConfiguration().value(UserName.arg(1)), quoted(QStringLiteral("Dvořák")));
        QCOMPARE(unit->storedConfiguration().value(UserName.arg(2)), quoted(edit));
        const QByteArray after = stored();
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name")).toString(), QStringLiteral("Dvořák"));
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name01")).toString(), edit);
    }
};

MORVANE_TEST_MAIN(TestKq57kEdits)
#include "tst_kq57kedits.moc"

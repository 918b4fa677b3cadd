#pragma once

#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "jsonvalue.h"
#include "localunit.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "testenvironment.h"
#include "treemarks.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QtTest>

#include <functional>
#include <memory>

// The rows of "Online" coming back to a KQ-57K that changed behind the program's back. A row is a
// road: from the start dialog, with a database that holds the unit as a first session stored it,
// the unit's first user is renamed "Dvořák" while the program still holds "Novák", the user edits
// one value of every kind the pages edit (or not), and "Online" is pressed again.
// checkOnlineThenSave then checks what every row must hold: the pages show the unit's values,
// unmarked, with the user's edits alone marked over them, in "Aktuální"; the database holds
// nothing the unit did not take; Save writes the user's edits and nothing else, and the unit's
// memory is what it held with exactly the edits.
namespace kq57kedits {

using programscript::Script;
using testsupport::valueIn;

const QString PageFilter = QStringLiteral("Nastavení MyQUORVALEN (*.txt)");
const QString ReadFailed = QStringLiteral("Chyba načítání konfigurace!");
const QString WriteFailed = QStringLiteral("Chyba ukládání konfigurace!");
const QString DatabaseOnly = QStringLiteral(
    "Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.");
const QString Question = QStringLiteral("(unsaved-work question)");
const QString UserName = QStringLiteral("config.user[%1].name");
const QString Differs = QStringLiteral("Nastavení zařízení se liší od posledního záznamu v Historii");
// User 3's "Report aktivace" A, which editEveryKind() ticks.
const QString TickKey = QStringLiteral("config.user[3].input_permissions[1].report_on");
const QString ImportQuestion = QStringLiteral("Import nahradí současnou konfiguraci. Pokračovat?");

inline QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// One value of each kind a page edits, as editEveryKind() sets it: the item it marks (by names
// from the root), and the unit's key and value text once a save took it. The function has no key
// of its own: it goes with the on-time. The radio group's choice is the unit's remote logging.
struct PageEdit
{
    QString mark;
    QString key;
    QString unitValue;
};

inline const QList<PageEdit>& everyKind()
{
    static const QList<PageEdit> edits{
        {QStringLiteral("users/names/name01"), UserName.arg(2), quoted(QStringLiteral("Svoboda"))},
        // A tick whose cell has a child of its own.
        {QStringLiteral("users/inputsOnReportsA/inputsOnReportA02"), TickKey, QStringLiteral("true")},
        {QStringLiteral("users/smssX/smsX02"), QStringLiteral("config.user[3].relay_permissions[1].can_sms"),
         QStringLiteral("true")},
        {QStringLiteral("users/limitsX/limitX02"),
         QStringLiteral("config.user[3].relay_permissions[1].usage_limit"), QStringLiteral("5")},
        {QStringLiteral("outputs/functions/function"), QString(), QString()},
        {QStringLiteral("outputs/onTimes/onTime"), QStringLiteral("config.relay[1].on_time"),
         QStringLiteral("5")},
        {QStringLiteral("settings/settings/serviceNumber1Label/serviceNumber1"),
         QStringLiteral("config.system.service_phone_number[1]"), quoted(QStringLiteral("+420777111222"))},
        {QStringLiteral("settings/credit/creditPeriodLabel/period"),
         QStringLiteral("config.system.ussd.period"), QStringLiteral("7")},
        {QStringLiteral("settings/settings/confirmSms"),
         QStringLiteral("config.system.dip.reply_to_user_commands"), QStringLiteral("true")},
        {QStringLiteral("settings/communication/remoteLogEnabled"),
         QStringLiteral("config.system.gprs.enable_logging"), QStringLiteral("true")},
    };
    return edits;
}

class EditsRig;
// A road: the steps from the start dialog to "Online" pressed again. The edits of editEveryKind()
// are still the user's marked edits afterwards unless the road says otherwise in `edited`.
using Road = std::function<QList<Script::Step>(EditsRig* t)>;

class EditsRig : public programscript::Program
{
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
    // What the pages hold: one value of every kind edited (true), or none.
    bool edited = false;
    bool editEveryKind()
    {
        QAbstractItemModel* users = pageModel("moduleKQ_57K::Users");
        QAbstractItemModel* outputs = pageModel("moduleKQ_57K::Outputs");
        auto* serviceNumber = frame()->findChild<QLineEdit*>(QStringLiteral("serviceNumber1"));
        auto* period = frame()->findChild<QSpinBox*>(QStringLiteral("period"));
        auto* confirmSms = frame()->findChild<QCheckBox*>(QStringLiteral("confirmSms"));
        auto* cloud = frame()->findChild<QRadioButton*>(QStringLiteral("communicationCloud"));
        if (!users || !outputs || !serviceNumber || !period || !confirmSms || !cloud)
            return false;
        edited = true;
        const bool set =
            setUserName(1, QStringLiteral("Svoboda")) && users->setData(users->index(2, 3), true) &&
            users->setData(users->index(2, 11), true) && users->setData(users->index(2, 15), 5) &&
            outputs->setData(outputs->index(0, 2), 1) &&
            // What the page does when its function choice changes.
            QMetaObject::invokeMethod(pageView("moduleKQ_57K::Outputs"), "functionChanged", Q_ARG(int, 0),
                                      Q_ARG(int, 1)) &&
            outputs->setData(outputs->index(0, 5), 5000);
        serviceNumber->setText(QStringLiteral("+420777111222"));
        period->setValue(7);
        confirmSms->setChecked(true);
        cloud->setChecked(true);
        return set;
    }
    QTableView* pageView(const char* className) const
    {
        for (QTableView* view : hub->window().findChildren<QTableView*>()) {
            if (qstrcmp(view->metaObject()->className(), className) == 0)
                return view;
        }
        return nullptr;
    }
    // Every item whose own value shows a mark, by names from the root (reached through a page's model).
    QStringList marks() const
    {
        return testsupport::treeMarks(pageView("moduleKQ_57K::Outputs"), QStringLiteral("(no outputs page)"));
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
    QStringList written() const { return kq57ktest::configWrites(*unit); }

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

    // Once per suite: the program folder, and every dialog answered.
    void setUp()
    {
        QVERIFY(install(tmp.filePath(QStringLiteral("app"))));
        waits = programscript::localWaits();
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        answerAll();
    }

    // Before each row: new settings, no database, the unit started with its first user "Novák".
    void startUnit()
    {
        programscript::resetUserSettings();
        QFile::remove(db());
        seen.clear();
        edited = false;
        QString error;
        unit = kq57ktest::startLocalUnit(
            tmp.filePath(QStringLiteral("unit")),
            [](kq57ksim::SimulatedUnit& u) {
                u.setConfiguration(UserName.arg(1), quoted(QStringLiteral("Novák")));
            },
            &error);
        QVERIFY2(unit, qPrintable(error));
    }

    void stopUnit()
    {
        if (unit)
            unit->stop();
        unit.reset();
    }

    // A row: its road, then the checks every row makes; `boxes` are the texts of the boxes the road
    // shows up to the read that follows "Online".
    void checkOnlineThenSave(const Road& road, const QStringList& boxes)
    {
        QVERIFY(firstSession());
        seen.clear();
        Script script;
        script.steps = road(this);

        // What every row holds once "Online" has read the unit again.
        QString shownFirst, shownSecond;
        QStringList shownMarks;
        ConfigurationState shownState = ConfigurationState(0xFF);
        int shownView = -1;
        QByteArray beforeSave;
        QMap<QString, QString> unitBeforeSave;
        QStringList boxesBeforeSave;
        QStringList marksAfterSave{QStringLiteral("(not saved)")};
        ConfigurationState stateAfterSave = ConfigurationState(0xFF);
        std::unique_ptr<QSignalSpy> saveDone;
        script.steps << step(
                            QStringLiteral("read again"),
                            // The read's own notice comes after the read has settled: the row waits for
                            // its boxes, not for a time.
                            [this, &boxes] {
                                return online() && settledOn(QString()) && seen.size() >= boxes.size();
                            },
                            [&] {
                                shownFirst = userName(0);
                                shownSecond = userName(1);
                                shownMarks = marks();
                                shownState = state();
                                shownView = view();
                                beforeSave = stored();
                                unitBeforeSave = unit->storedConfiguration();
                                boxesBeforeSave = seen;
                                unit->clearLog();
                                saveDone = std::make_unique<QSignalSpy>(
                                    plugin(), SIGNAL(configurationSaveDoneSignal()));
                                action("actionSave")->trigger();
                            })
                     << step(
                            QStringLiteral("saved"),
                            [&] { return saveDone && !saveDone->isEmpty() && settledOn(QString()); },
                            [&] {
                                marksAfterSave = marks();
                                stateAfterSave = state();
                                hub->window().close();
                            });
        QCOMPARE(run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxesBeforeSave, boxes);

        // The pages: the unit's values, the user's edits alone marked over them, in "Aktuální".
        const QString edit = edited ? QStringLiteral("Svoboda") : QString();
        QStringList expectedMarks;
        QStringList expectedKeys;
        QMap<QString, QString> expectedUnit = unitBeforeSave;
        for (const PageEdit& e : everyKind()) {
            if (!edited)
                break;
            expectedMarks << e.mark;
            if (!e.key.isEmpty()) {
                expectedKeys << e.key;
                expectedUnit.insert(e.key, e.unitValue);
            }
        }
        expectedMarks.sort();
        expectedKeys.sort();
        QCOMPARE(shownFirst, QStringLiteral("Dvořák"));
        QCOMPARE(shownSecond, edit);
        QCOMPARE(shownMarks.join(QStringLiteral(", ")), expectedMarks.join(QStringLiteral(", ")));
        QCOMPARE(shownState.testFlag(Changed), edited);
        QCOMPARE(shownView, 0);
        // Nothing in the database as the unit's that the unit did not take.
        QCOMPARE(valueIn(beforeSave, QStringLiteral("users/names/name")).toString(), QStringLiteral("Novák"));
        if (edited)
            QVERIFY(!beforeSave.contains(edit.toUtf8()));
        // The save: the edits alone to the unit, which then holds what it held with exactly them;
        // the unit's values with them to the database.
        QStringList keys;
        for (const QString& line : written())
            keys << line.left(line.indexOf(QLatin1Char('='))).trimmed();
        keys.sort();
        QCOMPARE(keys.join(QStringLiteral(", ")), expectedKeys.join(QStringLiteral(", ")));
        QCOMPARE(unitBeforeSave.value(UserName.arg(1)), quoted(QStringLiteral("Dvořák")));
        QCOMPARE(unit->storedConfiguration(), expectedUnit);
        // Taken by the unit, they are its values: nothing is marked any more.
        QCOMPARE(marksAfterSave, QStringList());
        QCOMPARE(stateAfterSave, ConfigurationState());
        const QByteArray after = stored();
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name")).toString(), QStringLiteral("Dvořák"));
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name01")).toString(), edit);
    }
};

} // namespace kq57kedits

Q_DECLARE_METATYPE(kq57kedits::Road)

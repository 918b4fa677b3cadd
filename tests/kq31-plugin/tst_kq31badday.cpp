#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "jsonvalue.h"
#include "keyboardmodifiers.h"
#include "kq31testbus.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programfixture.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The whole program on a bad day with a simulated KQ-31: a read that does not come, a write the
// unit refuses or does not finish, an import looked at and left. Each row checks the boxes the
// user sees and what the unit's memory and the database file hold afterwards: the old
// configuration, or exactly the user's edits, never defaults nobody chose. The pages of each row
// leave a picture in the build folder (kq31-badday/).

namespace {

using kq31sim::Fault;

const QString Kq3Filter = QStringLiteral("Soubor KQ-31 Config (*.kq3)");
const QString NamePath = QStringLiteral("settings/gbPasswords/lName/leName");
const QString PasswordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
const QString ReadFailed = QStringLiteral("Chyba|Čtení konfigurace ze zařízení selhalo!");
const QString WriteFailed = QStringLiteral("Chyba|Zápis konfigurace do zařízení selhal!");
const QString ImportQuestion = QStringLiteral("Varování|Import nahradí současnou konfiguraci. Pokračovat?");
const QString DatabaseOnly =
    QStringLiteral("Informace|Zařízení není připojeno: nastavení bylo uloženo jen do "
                   "databáze, do zařízení zapsáno nebylo.");
const QString Differs =
    QStringLiteral("Varování|Nastavení zařízení se liší od posledního záznamu v Historii");
const QByteArray NoFile = QByteArrayLiteral("(no file)");
const QString Unreadable = QStringLiteral(
    "Varování|Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");

using testsupport::valueIn;

// The database's storing date as the pages give it.
QString storedDateText(const QByteArray& json)
{
    const QString text = QJsonDocument::fromJson(json).object().value(QStringLiteral("_stored")).toString();
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")) : QString();
}

QStringList boxes(const testsupport::ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records()) {
        if (record.className == QLatin1String("QMessageBox"))
            out << record.title + QLatin1Char('|') + record.text;
    }
    return out;
}

// The program with the KQ-31 plug-in in its folder, its controller and hub.
struct Program : ProgramBase
{
    ConfigurationState state() const { return controller->currentDevice()->configurationState(); }

    QAbstractItemModel* table(const char* page) const
    {
        auto* view = hub->window().findChild<QTableView*>(QLatin1String(page));
        return view ? view->model() : nullptr;
    }
    // The inputs table: IN1's activation report.
    QString report() const { return table("moduleKQ_31::Inputs")->index(0, 2).data().toString(); }
    bool setReport(const QString& text)
    {
        QAbstractItemModel* model = table("moduleKQ_31::Inputs");
        return model->setData(model->index(0, 2), text);
    }
    QString field(const char* name) const
    {
        auto* edit = frame()->findChild<QLineEdit*>(QLatin1String(name));
        return edit ? edit->text() : QStringLiteral("(no field)");
    }
    bool pagesLocked() const { return !frame()->findChild<QTabWidget*>()->isEnabled(); }
    // The line above the pages that says what they show in place of the unit's configuration.
    QString notice() const
    {
        auto* label = frame()->findChild<QLabel*>(QStringLiteral("storedNotice"));
        return label && label->isVisible() ? label->text() : QString();
    }
    static QString noticeFor(const QByteArray& json)
    {
        return QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci "
                              "uloženou v databázi %1.")
            .arg(storedDateText(json));
    }

    // Accepts the next message box, having noted what the database file held while it was up.
    void pressOkNotingDatabase(const QString& db, QByteArray* heldWhileUp)
    {
        answerer.run([this, db, heldWhileUp](QWidget* dialog) {
            *heldWhileUp = QFile::exists(db) ? stored(db) : NoFile;
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->button(QMessageBox::Ok)->click();
        });
    }

    // The host's Save; true once the plug-in reported its end. `lastTaken`: the plug-in said the
    // save was true (the unit took it, or it went to the database only), so the host stored it.
    bool save()
    {
        QSignalSpy done(plugin(), SIGNAL(configurationSaveDoneSignal()));
        QSignalSpy taken(plugin(), SIGNAL(configurationTakenSignal()));
        controller->configurationSaveRequest(false);
        const bool ended = QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000);
        lastTaken = !taken.isEmpty();
        return ended;
    }
    bool lastTaken = false;

    // The main window's "Načti".
    void reload() { window().findChild<QAction*>(QStringLiteral("actionReloadConfiguration"))->trigger(); }
    QAction* action(const char* name) const { return hub->window().findChild<QAction*>(QLatin1String(name)); }

    // The outputs table: REL1's note, which only the database keeps.
    QModelIndex noteCell() const
    {
        QAbstractItemModel* model = table("moduleKQ_31::Outputs");
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Poznámka"))
                return model->index(0, column);
        }
        return QModelIndex();
    }
    QString note() const { return noteCell().data().toString(); }
    bool setNote(const QString& text)
    {
        const QModelIndex cell = noteCell();
        return cell.isValid() && const_cast<QAbstractItemModel*>(cell.model())->setData(cell, text);
    }

    // Imports a file through the host's Import, as a user does; a box that follows is accepted.
    void import(const QString& path, const QString& filter, bool boxFollows = false)
    {
        answerer.press(QMessageBox::Yes).chooseFile(path, filter);
        if (boxFollows)
            answerer.press(QMessageBox::Ok);
        QMetaObject::invokeMethod(controller.get(), "configurationImportRequested");
    }

    // The view tab "Aktuální" of the main window.
    void showActual() { window().viewTabBar()->setCurrentIndex(0); }

    // Back to the start dialog; a question on the way is recorded as unexpected.
    void leave()
    {
        platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
        window().close();
        platform::clearKeyboardModifiersOverride();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shoot(const QString& name)
    {
        const QString folder = testsupport::buildPath(QStringLiteral("kq31-badday"));
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        window().grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace

class tst_Kq31BadDay : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;
    QByteArray factory;

    // A configuration file of the unit holding another site: name, password, IN1's report.
    QString siteFile(const QString& folder)
    {
        QByteArray image = factory;
        image.replace(0x000, 20, QByteArray("SKLEP").leftJustified(20, '\0'));
        image.replace(0x014, 4, "5555");
        image[0x150] = 30;
        image[0x151] = 5;
        image.append(QByteArray(1024 - image.size(), '\0'));
        const QString path = folder + QStringLiteral("/site.kq3");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image.toHex().toUpper()) != 2048)
            return QString();
        return path;
    }

    // A database of the unit as a first session stores it, with IN1's report edited.
    QString storedDatabase(Program& p)
    {
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        if (!p.connectLocally() || !p.setReport(QStringLiteral("POPLACH")))
            return QString();
        p.answerer.chooseFile(db);
        if (!p.save() || !p.waitForPages())
            return QString();
        p.leave();
        return p.stored(db).contains("POPLACH") ? db : QString();
    }

    // A session whose first read does not come: connected, and the box that follows answered.
    bool connectWithSilentRead(Program& p)
    {
        unit->setFault(kq31sim::Command::Config, Fault::Silence);
        const int seen = p.answerer.records().size();
        p.answerer.press(QMessageBox::Ok);
        return p.connectLocally() && p.answerer.waitForRecords(seen + 1);
    }

    // The program in its English interface.
    static bool inEnglish(Program& p)
    {
        const QString languages = p.tmp.filePath(QStringLiteral("languages"));
        return QDir().mkpath(languages) &&
               QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/en.qm")),
                           languages + QStringLiteral("/en.qm")) &&
               p.controller->changeLanguage(QStringLiteral("en"), true) == QLatin1String("en");
    }

private slots:
    void initTestCase()
    {
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
        unit->resetToDefaults();
        factory = unit->configMemory();
    }

    void init()
    {
        unit->resetToDefaults();
        unit->clearFaults();
        unit->configFrames.clear();
    }

    // The first read of a new unit does not come: the session goes offline, nothing can be saved,
    // nothing asks to be saved, and no database comes into being. "Online" reads the unit again.
    void silentFirstRead()
    {
        Program p;
        QVERIFY(p.installed);
        QVERIFY(connectWithSilentRead(p));
        QCOMPARE(boxes(p.answerer), QStringList{ReadFailed});
        QVERIFY(p.pagesLocked());
        QAction* online = p.action("actionLocally");
        QVERIFY(!online->isChecked());
        QCOMPARE(p.state(), ConfigurationState());
        p.shoot(QStringLiteral("1-silent-first-read"));

        p.answerer.press(QMessageBox::Ok);
        QVERIFY(p.save());
        QCOMPARE(boxes(p.answerer), (QStringList{ReadFailed, Unreadable}));
        QVERIFY(QDir(p.tmp.path()).entryList({QStringLiteral("*.kqb")}).isEmpty());
        QVERIFY(unit->configFrames.isEmpty());
        QCOMPARE(unit->configMemory(), factory);

        unit->clearFaults();
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTRY_VERIFY(!p.pagesLocked());
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton"))); // never stored
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // The first read does not come, but the database holds the unit: the session goes offline and
    // the pages show the stored configuration, unmarked, saying so with its date. An edit made then
    // stays over the next try of "Online", which fails again, and over the read of the one after.
    void silentFirstReadWithADatabase()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray before = p.stored(db);
        const QByteArray memory = unit->configMemory();
        QVERIFY(connectWithSilentRead(p));
        QCOMPARE(boxes(p.answerer), QStringList{ReadFailed});
        QAction* online = p.action("actionLocally");
        QVERIFY(!online->isChecked());
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QVERIFY(!p.pagesLocked());
        QCOMPARE(p.state(), ConfigurationState());
        QVERIFY(!storedDateText(before).isEmpty());
        QCOMPARE(p.notice(), Program::noticeFor(before));
        p.shoot(QStringLiteral("1-silent-first-read-database"));

        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        p.answerer.press(QMessageBox::Ok);
        const int seen = p.answerer.records().size();
        online->trigger();
        QVERIFY(p.answerer.waitForRecords(seen + 1, 10000));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer), (QStringList{ReadFailed, ReadFailed}));
        QVERIFY(!online->isChecked());
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.notice(), Program::noticeFor(before));

        unit->clearFaults();
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTRY_COMPARE(p.notice(), QString());
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QVERIFY(p.state().testFlag(Changed));
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(p.stored(db), before);
        QCOMPARE(unit->configMemory(), memory);
    }

    // A reload that fails after an edit (asked about first, and the edit not saved) keeps the
    // edit; saved, the unit and the database get exactly that edit with the unit's own values.
    void readFailsAfterAnEdit()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        unit->setFault(kq31sim::Command::Config, Fault::Silence);
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton"))).press(QMessageBox::Ok);
        p.reload();
        QVERIFY(p.answerer.waitForRecords(2));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer), QStringList{ReadFailed});
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QVERIFY(p.state().testFlag(Changed));

        unit->clearFaults();
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        const QByteArray json = p.stored(db);
        QVERIFY(json.contains("POPLACH"));
        QCOMPARE(valueIn(json, NamePath).toString(), QStringLiteral("KQ31"));
        QCOMPARE(valueIn(json, PasswordPath).toString(), QStringLiteral("1234"));
        QVERIFY(unit->configMemory().contains("POPLACH"));
        QCOMPARE(unit->configMemory().left(0x18), factory.left(0x18));
        QCOMPARE(boxes(p.answerer), QStringList{ReadFailed});
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // The unit refuses the write: its memory stays as it was, and the database it would have been
    // the first record in is gone before the box says so; the edit stays marked.
    void refusedWrite()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QByteArray whileUp;
        p.pressOkNotingDatabase(db, &whileUp);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QVERIFY(p.answerer.waitForRecords(2));
        QCOMPARE(boxes(p.answerer), QStringList{WriteFailed});
        QCOMPARE(whileUp, NoFile);
        QCOMPARE(unit->configMemory(), factory);
        QVERIFY(!QFile::exists(db));
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QVERIFY(p.state().testFlag(Changed));
        unit->clearFaults();
        p.leave();
    }

    // The unit goes away as its configuration is written: the user is told, the unit's memory is
    // what it held, and no database claims otherwise.
    void unitGoneMidSave()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        // Two frames taken, then nothing more heard from the unit.
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Stop);
        unit->forgetReceived();
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QByteArray whileUp;
        p.pressOkNotingDatabase(db, &whileUp);
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(2, 10000));
        QTest::qWait(100);
        QCOMPARE(whileUp, NoFile);
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        // One box, and nothing more sent after the frame the unit did not answer.
        QCOMPARE(boxes(p.answerer), QStringList{WriteFailed});
        int frames = 0;
        for (const QByteArray& bytes : unit->receivedSoFar())
            frames += bytes.startsWith("$WR_CONFIG|") ? 1 : 0;
        QCOMPARE(frames, 3);
        QVERIFY(unit->receivedSoFar().last().startsWith("$WR_CONFIG|2|"));
        QVERIFY(!p.lastTaken);
        QVERIFY(!p.action("actionLocally")->isChecked());
        QVERIFY(!p.action("actionReloadConfiguration")->isEnabled());
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(unit->configMemory(), factory);
        QVERIFY(!QFile::exists(db));
        unit->clearFaults();
        p.leave();
    }

    // A write the unit refuses, from the toolbar's Save or from the question on leaving: the
    // database keeps the unit's configuration, leaving without the edit keeps the unit's, and the
    // next session shows it whether the first read fails or the database is opened offline.
    void refusedWriteLeavesTheUnitsRecord_data()
    {
        QTest::addColumn<bool>("onLeaving");
        QTest::newRow("toolbar Save") << false;
        QTest::newRow("save on leaving") << true;
    }

    void refusedWriteLeavesTheUnitsRecord()
    {
        QFETCH(bool, onLeaving);
        Program p;
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        QVERIFY(p.connectLocally());
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        p.leave();
        const QByteArray before = p.stored(db);
        QVERIFY(!before.isEmpty() && !before.contains("POPLACH"));

        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        QByteArray whileUp;
        if (onLeaving) {
            // The unit did not take it: the user stays with the edit, still marked.
            p.answerer.run(testsupport::clickButton(QStringLiteral("saveButton")));
            p.pressOkNotingDatabase(db, &whileUp);
            p.leave();
            QVERIFY(p.answerer.waitForRecords(2));
            QVERIFY(p.waitForPages());
            QTRY_VERIFY(p.window().isVisible());
            QVERIFY(!p.hub->isInitialDialogVisible());
        } else {
            p.pressOkNotingDatabase(db, &whileUp);
            QVERIFY(p.save());
            QVERIFY(p.waitForPages());
        }
        QCOMPARE(boxes(p.answerer), QStringList{WriteFailed});
        QCOMPARE(whileUp, before);
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.stored(db), before);
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
        unit->clearFaults();
        QCOMPARE(unit->configMemory(), factory);
        QCOMPARE(p.stored(db), before);

        QVERIFY(connectWithSilentRead(p));
        QCOMPARE(boxes(p.answerer).last(), ReadFailed);
        QCOMPARE(p.report(), QString());
        QCOMPARE(p.state(), ConfigurationState());
        p.leave();
        unit->clearFaults();

        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        QCOMPARE(p.report(), QString());
        QCOMPARE(p.state(), ConfigurationState());
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(p.stored(db), before);
    }

    // A save the unit refuses or breaks off, then "Online" (left first where the refusal kept the
    // connection): the edit is still shown and marked over the unit's read, and neither the unit
    // nor the database took it.
    void onlineAfterAFailedSaveKeepsTheEdit_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("refused") << int(Fault::Refuse);
        QTest::newRow("broken off") << int(Fault::Stop);
    }

    void onlineAfterAFailedSaveKeepsTheEdit()
    {
        QFETCH(int, fault);
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray before = p.stored(db);
        const QByteArray memory = unit->configMemory();
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        unit->setFault(kq31sim::Command::WriteConfig, Fault(fault));
        p.answerer.press(QMessageBox::Ok);
        const int seen = p.answerer.records().size();
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(seen + 1, 10000));
        QVERIFY(p.waitForPages());
        unit->clearFaults(); // back, or restarted
        QAction* online = p.action("actionLocally");
        if (online->isChecked()) {
            p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
            online->trigger();
            QVERIFY(!online->isChecked());
        }
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTest::qWait(200);
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(unit->configMemory(), memory);
        QCOMPARE(p.stored(db), before);
        p.shoot(QStringLiteral("5-online-after-failed-save-") + QTest::currentDataTag());
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{WriteFailed});
        QCOMPARE(p.stored(db), before);
        QCOMPARE(unit->configMemory(), memory);
    }

    // A factory reset the unit refuses: the database keeps the customer's configuration, and a
    // next session whose first read fails shows it, not the factory defaults.
    void refusedFactoryResetLeavesTheRecord()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray before = p.stored(db);
        const QByteArray memory = unit->configMemory();

        QVERIFY(p.connectLocally());
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        // Every box accepted (the reload after the failure may add a notice), then the
        // unsaved-work question on leaving answered with "Ignorovat".
        p.answerer.press(QMessageBox::Yes);
        testsupport::acceptBoxesThenIgnore(p.answerer);
        p.window().form().actionDefault->trigger();
        QVERIFY(p.answerer.waitForRecords(2));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer).mid(0, 2),
                 (QStringList{QStringLiteral("Otázka|Opravdu chcete resetovat nastavení zařízení?"),
                              WriteFailed}));
        QCOMPARE(p.stored(db), before);
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
        unit->clearFaults();
        QCOMPARE(unit->configMemory(), memory);
        QCOMPARE(p.stored(db), before);

        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(connectWithSilentRead(p));
        QCOMPARE(boxes(p.answerer).last(), ReadFailed);
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.field("lePassword"), QStringLiteral("1234"));
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        p.leave();
        unit->clearFaults();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // An imported file saved into the database and the unit, which refuses it: the database keeps
    // the unit's configuration, and the import is still the user's to decide on when leaving.
    void refusedImportSaveLeavesTheRecord()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray before = p.stored(db);
        const QByteArray memory = unit->configMemory();

        QVERIFY(p.connectLocally());
        const QString file = siteFile(p.tmp.path());
        p.import(file, Kq3Filter);
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        const int seen = p.answerer.records().size();
        p.answerer.run(testsupport::clickButton(QStringLiteral("toDeviceAndDatabaseButton")))
            .press(QMessageBox::Ok);
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(seen + 2));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer).last(), WriteFailed);
        QCOMPARE(p.stored(db), before);
        QCOMPARE(unit->configMemory(), memory);
        QVERIFY(p.state().testFlag(Changed));
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        unit->clearFaults();
        QCOMPARE(p.stored(db), before);
    }

    // An import looked at and left for "Aktuální": the pages show the unit; an edit saved then
    // reaches the unit and the database with the unit's other values, not the file's.
    void importThenActualThenSave()
    {
        Program p;
        QVERIFY(p.connectLocally());
        const QString file = siteFile(p.tmp.path());
        QVERIFY(!file.isEmpty());
        p.import(file, Kq3Filter);
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        p.shoot(QStringLiteral("3-import"));
        p.showActual();
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.state() & Changed, ConfigurationState());
        p.shoot(QStringLiteral("3-import-then-actual"));
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        const QByteArray json = p.stored(db);
        QCOMPARE(valueIn(json, NamePath).toString(), QStringLiteral("KQ31"));
        QCOMPARE(valueIn(json, PasswordPath).toString(), QStringLiteral("1234"));
        QVERIFY(json.contains("POPLACH"));
        QCOMPARE(unit->configMemory().left(0x18), factory.left(0x18));
        QVERIFY(unit->configMemory().contains("POPLACH"));
        QCOMPARE(boxes(p.answerer), QStringList{ImportQuestion});
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A configuration file chosen while the dialog showed the database filter is still read as
    // what its name says it is.
    void importOfAKq3UnderTheDatabaseFilter()
    {
        Program p;
        QVERIFY(p.connectLocally());
        const QString file = siteFile(p.tmp.path());
        QVERIFY(!file.isEmpty());
        p.import(file, QStringLiteral("Databáze Morvane (*.kqb)"));
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        QCOMPARE(p.field("lePassword"), QStringLiteral("5555"));
        QCOMPARE(p.window().viewTabBar()->currentIndex(), 2);
        QCOMPARE(boxes(p.answerer), QStringList{ImportQuestion});
        p.showActual();
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A file that is not a configuration: one box, and the live view as it was.
    void importOfAFileThatIsNoConfiguration()
    {
        Program p;
        QVERIFY(p.connectLocally());
        const QString garbage = p.tmp.filePath(QStringLiteral("garbage.kq3"));
        {
            QFile file(garbage);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no configuration");
        }
        p.import(garbage, Kq3Filter, true);
        QVERIFY2(p.answerer.waitForRecords(3),
                 qPrintable(boxes(p.answerer).join('\n') + p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer),
                 (QStringList{ImportQuestion, QStringLiteral("Chyba|Chybná délka dat souboru.")}));
        QTRY_COMPARE(p.window().viewTabBar()->currentIndex(), 0);
        QVERIFY(!p.window().viewTabBar()->isTabEnabled(2));
        QVERIFY(p.window().findChild<QAction*>(QStringLiteral("actionReloadConfiguration"))->isEnabled());
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QVERIFY(p.frame()->findChild<QWidget*>(QStringLiteral("moduleKQ_31__Settings"))->isEnabled());
        QAbstractItemModel* users = p.table("moduleKQ_31::Users");
        QVERIFY(users->flags(users->index(0, 1)).testFlag(Qt::ItemIsEditable));
        p.shoot(QStringLiteral("4-failed-import"));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A configuration file imported into a database opened offline: the file's values, saved
    // into the database; "Aktuální" before the save shows the database again.
    void offlineImport()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const int frames = unit->configFrames.size();
        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        const QString file = siteFile(p.tmp.path());
        p.import(file, Kq3Filter);
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        QCOMPARE(p.field("lePassword"), QStringLiteral("5555"));
        QCOMPARE(p.report(), QString()); // the file's, not the database's
        p.shoot(QStringLiteral("2-offline-import"));
        p.showActual();
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));

        p.import(file, Kq3Filter);
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        p.answerer.run(testsupport::clickButton(QStringLiteral("toDeviceAndDatabaseButton")));
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        const QByteArray json = p.stored(db);
        QCOMPARE(valueIn(json, NamePath).toString(), QStringLiteral("SKLEP"));
        QCOMPARE(valueIn(json, PasswordPath).toString(), QStringLiteral("5555"));
        QVERIFY(!json.contains("POPLACH"));
        QCOMPARE(unit->configFrames.size(), frames);
        QCOMPARE(boxes(p.answerer), (QStringList{ImportQuestion, ImportQuestion}));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // Edits made in "Aktuální" survive a look at "Historie" and the way back, and leaving the
    // connection asks about them first: "Storno" keeps the connection and the edit. Once the
    // connection is left, going online again asks nothing more.
    void leavingTheConnectionAsksAboutEdits()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        // The unit changed behind the database: the history view opens.
        unit->setConfigBytes(0x07E, QByteArray("JINDE").leftJustified(20, '\0'));
        p.answerer.press(QMessageBox::Ok);
        p.reload();
        QVERIFY(p.answerer.waitForRecords(2));
        QVERIFY(p.waitForPages());
        QTRY_VERIFY(p.window().viewTabBar()->isTabEnabled(1));
        QCOMPARE(p.report(), QStringLiteral("JINDE"));

        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        p.window().viewTabBar()->setCurrentIndex(1);
        QTRY_COMPARE(p.report(), QStringLiteral("POPLACH"));
        p.showActual();
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));

        QAction* online = p.action("actionLocally");
        p.answerer.run(testsupport::clickButton(QStringLiteral("stornoButton")));
        online->trigger();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(online->isChecked());
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));

        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        online->trigger();
        QVERIFY(!online->isChecked());
        QVERIFY(!p.action("actionReloadConfiguration")->isEnabled());
        QVERIFY(!p.action("actionDefault")->isEnabled());
        QVERIFY(!p.action("actionCheckFirmwareUpdate")->isEnabled());
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        // Going online again asks nothing, and the edit stays marked over the unit's read.
        const int asked = p.answerer.records().size();
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTest::qWait(200);
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.answerer.records().size(), asked);
        QVERIFY(p.action("actionReloadConfiguration")->isEnabled());
        QCOMPARE(p.stored(db).contains("ZMENA"), false);
        QVERIFY(unit->configMemory().contains("JINDE"));
        // Discarded, it gives way to what the unit holds.
        p.frame()->findChild<QAbstractButton*>(QStringLiteral("discardButton"))->click();
        QTRY_COMPARE(p.report(), QStringLiteral("JINDE"));
        QVERIFY(p.waitForPages());
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A note kept only in the database, then an import of a file without it: back in
    // "Aktuální" the note is the one from before, and it is what the next session shows.
    void importLeavesTheNoteAsItWas()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setNote(QStringLiteral("u brány")));
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QCOMPARE(p.note(), QStringLiteral("u brány"));

        const QString file = siteFile(p.tmp.path());
        p.import(file, Kq3Filter);
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        QCOMPARE(p.note(), QString());
        p.showActual();
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.note(), QStringLiteral("u brány"));
        QCOMPARE(p.state(), ConfigurationState());
        p.leave();
        QVERIFY(p.stored(db).contains("u brány"));

        QVERIFY(p.connectLocally());
        QCOMPARE(p.note(), QStringLiteral("u brány"));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // The first read fails, the stored configuration is shown and edited and saved: without the
    // unit the save reaches the database only and says so, and the pages give the new date. Nothing
    // is marked, leaving asks nothing, and the next session finds the unit as it was and the edit
    // in the database.
    void saveAfterAFailedFirstReadStoresOnly()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray memory = unit->configMemory();
        QVERIFY(connectWithSilentRead(p));
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        QTest::qWait(1100); // a storing date of another second
        p.answerer.press(QMessageBox::Ok);
        int seen = p.answerer.records().size();
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(seen + 1));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer), (QStringList{ReadFailed, DatabaseOnly}));
        QVERIFY(p.lastTaken);
        QCOMPARE(unit->configMemory(), memory);
        const QByteArray json = p.stored(db);
        QVERIFY(json.contains("ZMENA"));
        QTRY_COMPARE(p.notice(), Program::noticeFor(json));
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QCOMPARE(p.state(), ConfigurationState());
        p.leave(); // a question here would be recorded as unanswered
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));

        // The unit's values, and the edit in the database's history.
        unit->clearFaults();
        p.answerer.press(QMessageBox::Ok);
        seen = p.answerer.records().size();
        QVERIFY(p.connectLocally());
        QVERIFY(p.answerer.waitForRecords(seen + 1));
        QCOMPARE(boxes(p.answerer), (QStringList{ReadFailed, DatabaseOnly, Differs}));
        QCOMPARE(p.notice(), QString());
        QCOMPARE(p.report(), QStringLiteral("POPLACH"));
        QTRY_VERIFY(p.window().viewTabBar()->isTabEnabled(1));
        p.window().viewTabBar()->setCurrentIndex(1);
        QTRY_COMPARE(p.report(), QStringLiteral("ZMENA"));
        p.showActual();
        QCOMPARE(unit->configMemory(), memory);
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A factory reset writes factory values, but the unit's own information stays as read: the
    // reload finds the unit as the database holds it, now and in the next session.
    void factoryResetKeepsTheUnitsInformation()
    {
        Program p;
        QVERIFY(p.connectLocally());
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.press(QMessageBox::Yes).chooseFile(db);
        QSignalSpy done(p.plugin(), SIGNAL(configurationSaveDoneSignal()));
        QSignalSpy taken(p.plugin(), SIGNAL(configurationTakenSignal()));
        p.action("actionDefault")->trigger();
        QTRY_VERIFY(!done.isEmpty());
        QVERIFY(p.waitForPages());
        QTest::qWait(200);
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{"Otázka|Opravdu chcete resetovat nastavení zařízení?"});
        QCOMPARE(taken.size(), 1);
        QCOMPARE(p.field("leName"), QStringLiteral("KQ-31"));
        QCOMPARE(unit->configMemory().left(5), QByteArray("KQ-31"));
        const QByteArray json = p.stored(db);
        QCOMPARE(valueIn(json, QStringLiteral("informations/values/imei")).toString(), QString(unit->imei));
        QCOMPARE(p.state(), ConfigurationState());
        p.leave();

        QVERIFY(p.connectLocally());
        QTest::qWait(200);
        QCOMPARE(p.field("leName"), QStringLiteral("KQ-31"));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // An offline save reaches only the database, stored at once: no unit is written.
    void offlineSaveWritesNoUnit()
    {
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const int frames = unit->configFrames.size();
        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QVERIFY(p.lastTaken);
        QVERIFY(p.stored(db).contains("ZMENA"));
        QCOMPARE(unit->configFrames.size(), frames);
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // In the English interface the settings page keeps its English texts after an import was
    // looked at and left, and after the reload that follows.
    void importKeepsTheInterfaceLanguage()
    {
        Program p;
        QVERIFY(inEnglish(p));
        QVERIFY(p.connectLocally());
        const auto texts = [&] {
            QStringList out;
            for (const char* name : {"gbPasswords", "lName", "lPassword"}) {
                QWidget* widget = p.frame()->findChild<QWidget*>(QLatin1String(name));
                if (auto* box = qobject_cast<QGroupBox*>(widget))
                    out << box->title();
                else if (auto* label = qobject_cast<QLabel*>(widget))
                    out << label->text();
                else
                    out << QStringLiteral("(none)");
            }
            return out;
        };
        const QStringList english = texts();
        QCOMPARE(english.first(), QStringLiteral("General"));
        p.answerer.press(QMessageBox::Yes)
            .chooseFile(siteFile(p.tmp.path()), QStringLiteral("KQ-31 Config file (*.kq3)"));
        QMetaObject::invokeMethod(p.controller.get(), "configurationImportRequested");
        QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
        QCOMPARE(texts(), english);
        p.showActual();
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(texts(), english);
        p.reload();
        QVERIFY(p.waitForPages());
        QCOMPARE(texts(), english);
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton"))); // never stored
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // The history export offers its file types in the interface's language; a name typed without
    // an ending gets the chosen type's.
    void historyExportInTheInterfaceLanguage()
    {
        Program p;
        QVERIFY(inEnglish(p));
        QVERIFY(p.connectLocally());
        QAction* export_ = p.action("actionExportEvents");
        QTRY_VERIFY(export_->isEnabled());
        const QString base = p.tmp.filePath(QStringLiteral("events"));
        p.answerer.chooseFile(base, QStringLiteral("CSV (semicolon separated)(*.csv)"));
        export_->trigger();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(p.answerer.records().last().nameFilters,
                 (QStringList{"PDF format (*.pdf)", "CSV (semicolon separated)(*.csv)",
                              "Web page (*.htm;*.html)"}));
        QFile csv(base + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF"));
        QVERIFY(!QFile::exists(base));

        p.answerer.chooseFile(base, QStringLiteral("Web page (*.htm;*.html)"));
        export_->trigger();
        QFile html(base + QStringLiteral(".html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QVERIFY(html.readAll().contains("<table"));
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton"))); // never stored
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // A save after "Online" was switched off, or after the unit was lost, cannot reach the unit:
    // it stores into the database and says so, the host hears that no unit was written, and the
    // edit is no longer marked.
    void saveWithoutTheUnitStoresOnly_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("Online switched off") << false;
        QTest::newRow("unit lost") << true;
    }

    void saveWithoutTheUnitStoresOnly()
    {
        QFETCH(bool, lost);
        Program p;
        const QString db = storedDatabase(p);
        QVERIFY(!db.isEmpty());
        const QByteArray memory = unit->configMemory();
        QVERIFY(p.connectLocally());
        QAction* online = p.action("actionLocally");
        QStringList expected;
        int seen = p.answerer.records().size();
        if (lost) {
            p.answerer.press(QMessageBox::Ok);
            kq31TestBus()->setStatusFails(*unit, true);
            QVERIFY(p.answerer.waitForRecords(++seen, 10000));
            kq31TestBus()->setStatusFails(*unit, false);
            expected << QStringLiteral("Chyba|Chyba komunikace se zařízením!");
        } else {
            online->trigger();
        }
        QTRY_VERIFY(!online->isChecked());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        p.answerer.press(QMessageBox::Ok);
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(seen + 1));
        QTest::qWait(200);
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), expected << DatabaseOnly);
        QVERIFY(p.lastTaken);
        QVERIFY(p.stored(db).contains("ZMENA"));
        QCOMPARE(unit->configMemory(), memory);
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QCOMPARE(p.state(), ConfigurationState());
        QVERIFY(!online->isChecked());
        QVERIFY(!p.action("actionReloadConfiguration")->isEnabled());
        p.shoot(QStringLiteral("8-save-without-the-unit-") + QTest::currentDataTag());
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(unit->configMemory(), memory);
    }
};

MORVANE_TEST_MAIN(tst_Kq31BadDay)
#include "tst_kq31badday.moc"

#include "configuration.h"
#include "core.h"
#include "device.h"
#include "firmwarefolder.h"
#include "gui.h"
#include "initialdialog.h"
#include "intelhex.h"
#include "keyboardmodifiers.h"
#include "kq31testbus.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programfixture.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"
#include "watchdog.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

// The whole program, as a user runs it against a simulated KQ-31: the host finds the unit
// through the plug-in, connects, reads it into the pages, stores the configuration and writes
// the unit; databases open offline and import.

namespace {

using kq31sim::Fault;

const QString Kq3Filter = QStringLiteral("Soubor KQ-31 Config (*.kq3)");

// A program folder with the KQ-31 plug-in, its settings, and the program's controller and hub.
struct Program : ProgramBase
{
    // The inputs table: row IN1, column of its activation report.
    QModelIndex report() const
    {
        auto* view = hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Inputs"));
        return view ? view->model()->index(0, 2) : QModelIndex();
    }
    QString reportText() const { return report().data().toString(); }
    bool setReport(const QString& text)
    {
        return const_cast<QAbstractItemModel*>(report().model())->setData(report(), text);
    }

    // The host's save; true once the plug-in reported its end.
    bool save()
    {
        QSignalSpy done(plugin(), SIGNAL(configurationSaveDoneSignal()));
        controller->configurationSaveRequest(false);
        return QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000);
    }

    // Leaves the device work without questions, back to the start dialog.
    void leave()
    {
        platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
        window().close();
        platform::clearKeyboardModifiersOverride();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QStringList boxes(const testsupport::ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records()) {
        if (record.className == QLatin1String("QMessageBox"))
            out << record.title + QLatin1Char('|') + record.text;
    }
    return out;
}

} // namespace

class tst_Kq31Program : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;

private slots:
    void initTestCase()
    {
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
    }

    void init()
    {
        unit->resetToDefaults();
        unit->clearFaults();
        unit->configFrames.clear();
    }

    // Found, connected, read, edited, stored into a new database, written; then the database
    // opens offline with the edit, and imports into a local session.
    void localSaveThenOfflineAndImport()
    {
        Program p;
        QVERIFY(p.installed && p.hub);
        QVERIFY(p.connectLocally());
        QCOMPARE(p.plugin()->metaObject()->className(), "moduleKQ_31::KQ_31");
        QCOMPARE(p.reportText(), QString()); // the unit leaves it empty
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));

        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(p.stored(db).contains("POPLACH"));
        QCOMPARE(unit->configFrames.size(), 5);
        QVERIFY(p.waitForPages()); // the reload after the write
        QCOMPARE(p.reportText(), QStringLiteral("POPLACH"));
        QVERIFY(boxes(p.answerer).isEmpty());
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());

        // The database on its own, without the unit.
        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        QCOMPARE(p.reportText(), QStringLiteral("POPLACH"));
        p.leave();

        // A configuration file of the unit, then the database, into a session with the unit.
        unit->resetToDefaults();
        QByteArray image = unit->configMemory();
        p.answerer.press(QMessageBox::Ok); // the unit no longer holds what the database does
        QVERIFY(p.connectLocally());
        QVERIFY(p.answerer.waitForRecords(2));
        const QString kq3 = p.tmp.filePath(QStringLiteral("import.kq3"));
        {
            QFile file(kq3);
            QVERIFY(file.open(QIODevice::WriteOnly));
            image.append(QByteArray(1024 - image.size(), '\0'));
            image.replace(0x07E, 20, QByteArray("ZE SOUBORU").leftJustified(20, '\0'));
            file.write(image.toHex().toUpper());
        }
        p.answerer.press(QMessageBox::Yes).chooseFile(kq3, Kq3Filter);
        QMetaObject::invokeMethod(p.controller.get(), "configurationImportRequested");
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QTRY_COMPARE(p.reportText(), QStringLiteral("ZE SOUBORU"));

        p.answerer.press(QMessageBox::Yes).chooseFile(db);
        QMetaObject::invokeMethod(p.controller.get(), "configurationImportRequested");
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QTRY_COMPARE(p.reportText(), QStringLiteral("POPLACH"));
        QVERIFY(boxes(p.answerer).filter(QStringLiteral("Chyba|")).isEmpty());
        p.leave();
    }

    // An edit on every page, as a user makes it: saved, written, read back without a warning,
    // and the same again from the database offline. Each page leaves a picture in the build
    // folder (kq31-pages-run/).
    void everyPageKeepsItsEdit()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QWidget* frame = p.frame();
        auto table = [&](const char* name) {
            auto* view = frame->findChild<QAbstractItemView*>(QLatin1String(name));
            return view ? view->model() : nullptr;
        };
        auto widget = [&](const char* name) { return frame->findChild<QWidget*>(QLatin1String(name)); };
        auto type = [&](const char* name, const QString& text) {
            auto* edit = qobject_cast<QLineEdit*>(widget(name));
            if (!edit || !edit->isEnabled())
                return false;
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            return edit->text() == text;
        };
        QVERIFY(table("moduleKQ_31::Users")
                    ->setData(table("moduleKQ_31::Users")->index(0, 1), QStringLiteral("+420777111222")));
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        QVERIFY(table("moduleKQ_31::Outputs")
                    ->setData(table("moduleKQ_31::Outputs")->index(1, 7), QStringLiteral("RELE2 VYP")));
        auto* thermometer = qobject_cast<QAbstractButton*>(widget("cbActFun"));
        QVERIFY(thermometer && thermometer->isEnabled());
        thermometer->click();
        QVERIFY(type("leSMSThermAct", QStringLiteral("ZIMA")));
        auto* thermostat = qobject_cast<QAbstractButton*>(widget("cbActTermostat"));
        QVERIFY(thermostat && thermostat->isEnabled());
        thermostat->click();
        QVERIFY(type("leSMSTE", QStringLiteral("USPORA")));
        QVERIFY(type("leName", QStringLiteral("CHATA")));
        QVERIFY(type("lePINSIM", QStringLiteral("4321")));
        QVERIFY(
            table("tableView")->setData(table("tableView")->index(15, 1), QStringLiteral("+420777333444")));

        const auto check = [&] {
            QCOMPARE(table("moduleKQ_31::Users")->index(0, 1).data().toString(),
                     QStringLiteral("+420777111222"));
            QCOMPARE(p.reportText(), QStringLiteral("POPLACH"));
            QCOMPARE(table("moduleKQ_31::Outputs")->index(1, 7).data().toString(),
                     QStringLiteral("RELE2 VYP"));
            QVERIFY(thermometer->isChecked());
            QCOMPARE(qobject_cast<QLineEdit*>(widget("leSMSThermAct"))->text(), QStringLiteral("ZIMA"));
            QVERIFY(thermostat->isChecked());
            QCOMPARE(qobject_cast<QLineEdit*>(widget("leSMSTE"))->text(), QStringLiteral("USPORA"));
            QCOMPARE(table("moduleKQ_31::Outputs")->index(0, 3).data().toString(), QStringLiteral("USPORA"));
            QCOMPARE(qobject_cast<QLineEdit*>(widget("leName"))->text(), QStringLiteral("CHATA"));
            QCOMPARE(qobject_cast<QLineEdit*>(widget("lePINSIM"))->text(), QStringLiteral("4321"));
            QCOMPARE(table("tableView")->index(15, 1).data().toString(), QStringLiteral("+420777333444"));
            QVERIFY(!p.controller->currentDevice()->configurationState().testFlag(Changed));
        };

        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QTest::qWait(200);
        QVERIFY2(boxes(p.answerer).isEmpty(), qPrintable(boxes(p.answerer).join('\n')));
        const QByteArray memory = unit->configMemory();
        QVERIFY(memory.contains("CHATA"));
        QVERIFY(memory.contains("USPORA"));
        QVERIFY(memory.contains("ZIMA"));
        QVERIFY(memory.contains("RELE2 VYP"));
        QCOMPARE(memory.mid(0x183, 4), QByteArray("4321"));
        check();
        const QString shots = testsupport::buildPath(QStringLiteral("kq31-pages-run"));
        QDir(shots).removeRecursively();
        QVERIFY(QDir().mkpath(shots));
        auto shoot = [&](const QString& prefix) {
            auto* tabs = frame->findChild<QTabWidget*>();
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                p.window().grab().save(shots + QStringLiteral("/%1-%2.png").arg(prefix).arg(i));
            }
        };
        shoot(QStringLiteral("local"));
        p.leave();

        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        frame = p.frame();
        thermometer = qobject_cast<QAbstractButton*>(widget("cbActFun"));
        thermostat = qobject_cast<QAbstractButton*>(widget("cbActTermostat"));
        check();
        shoot(QStringLiteral("offline"));
        QVERIFY2(boxes(p.answerer).isEmpty(), qPrintable(boxes(p.answerer).join('\n')));
        p.leave();
    }

    // The unit refuses the write: the user is told, the database keeps the edit and so do the pages.
    // The temperature reports to the service numbers are switched in the service-SMS dialog and
    // on the thermometer page alike, online and offline; the last switch made is what is kept.
    void serviceReportsFollowTheThermometerPage()
    {
        Program p;
        QVERIFY(p.connectLocally());
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        auto overHigh = [&] { return p.frame()->findChild<QAbstractButton*>(QStringLiteral("cbOverATH")); };
        auto tickInDialog = [&](bool on) {
            bool shown = false;
            p.answerer.run([&](QWidget* dialog) {
                auto* box = dialog->findChild<QAbstractButton*>(QStringLiteral("cbSMSReportTempHigh"));
                shown = box && box->isChecked() != on;
                if (shown)
                    box->click();
            });
            p.answerer.press(QMessageBox::Ok);
            QAbstractButton* opener = nullptr;
            for (auto* button : p.window().findChildren<QAbstractButton*>()) {
                if (button->text() == QStringLiteral("Nastavení servisních SMS"))
                    opener = button;
            }
            if (!opener)
                return false;
            QTest::mouseClick(opener, Qt::LeftButton);
            return shown && p.answerer.allAnswered();
        };
        QVERIFY(!overHigh()->isChecked());
        QVERIFY(tickInDialog(true));
        // Online the link carries the dialog's switch to the page through the unit's record, from
        // its own thread.
        QTRY_VERIFY(overHigh()->isChecked());
        p.answerer.chooseFile(db);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QVERIFY(overHigh()->isChecked());
        QVERIFY2(boxes(p.answerer).isEmpty(), qPrintable(boxes(p.answerer).join('\n')));
        p.leave();

        p.controller->offlineConfigurationSelected(db);
        QVERIFY(p.waitForPages());
        QVERIFY(overHigh()->isChecked());
        QVERIFY(tickInDialog(false));
        QTRY_VERIFY(!overHigh()->isChecked());
        overHigh()->click();
        QVERIFY(tickInDialog(false));
        QVERIFY(p.save());
        p.leave();
        QVERIFY(boxes(p.answerer).isEmpty());

        // The database imported into a session with the unit, then written to it.
        p.answerer.press(QMessageBox::Ok); // the unit still holds the first save
        QVERIFY(p.connectLocally());
        QTRY_VERIFY(p.answerer.allAnswered());
        QVERIFY(overHigh()->isChecked());
        p.answerer.press(QMessageBox::Yes).chooseFile(db);
        QMetaObject::invokeMethod(p.controller.get(), "configurationImportRequested");
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QTRY_VERIFY(!overHigh()->isChecked());
        p.answerer.run(testsupport::clickButton(QStringLiteral("toDeviceButton")));
        QVERIFY(p.save());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(p.waitForPages());
        QCOMPARE(unit->configMemory().at(0x17A), '0');
        p.leave();
    }

    // The toolbar's "Online", off and on again, reaches the same unit without a new search; so
    // does going online again after a communication error ended the session.
    void onlineToggleReconnects()
    {
        Watchdog watchdog(120);
        Program p;
        QVERIFY(p.connectLocally());
        auto* online = p.window().findChild<QAction*>(QStringLiteral("actionLocally"));
        QVERIFY(online && online->isChecked());
        const auto setFirstReport = [&](const char* text) {
            unit->setConfigBytes(0x07E, QByteArray(text).leftJustified(20, '\0'));
        };

        // The unit's configuration was never stored: the host asks whether to store it when it goes
        // offline, and not again when it goes online (the session is no longer a local one).
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        online->trigger();
        QVERIFY(!online->isChecked());
        QVERIFY(p.answerer.allAnswered());
        setFirstReport("ZNOVU");
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTRY_COMPARE(p.reportText(), QStringLiteral("ZNOVU"));
        QVERIFY(boxes(p.answerer).isEmpty());

        const int shown = p.answerer.records().size();
        p.answerer.press(QMessageBox::Ok);
        kq31TestBus()->setStatusFails(*unit, true);
        QVERIFY(p.answerer.waitForRecords(shown + 1, 10000));
        kq31TestBus()->setStatusFails(*unit, false);
        QTRY_VERIFY(!online->isChecked());
        setFirstReport("POTRETI");
        online->trigger();
        QVERIFY(online->isChecked());
        QTRY_COMPARE(p.reportText(), QStringLiteral("POTRETI"));
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{"Chyba|Chyba komunikace se zařízením!"});
        p.leave();
    }

    // A lost link tells the user once: an error of the same link that comes after the box was
    // answered (a read or ping still under way) shows no second box.
    void lostLinkIsReportedOnce()
    {
        Program p;
        QVERIFY(p.connectLocally());
        p.answerer.press(QMessageBox::Ok);
        for (int error = 0; error < 2; ++error)
            QVERIFY(QMetaObject::invokeMethod(p.plugin(), "bailOut"));
        auto* online = p.window().findChild<QAction*>(QStringLiteral("actionLocally"));
        QTRY_VERIFY(!online->isChecked());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{"Chyba|Chyba komunikace se zařízením!"});
        p.leave();
    }

    void failedWriteLosesNothing()
    {
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        // The database the save began is not left holding what the unit refused.
        p.answerer.chooseFile(db).press(QMessageBox::Ok);
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QVERIFY(p.answerer.waitForRecords(2));
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{"Chyba|Zápis konfigurace do zařízení selhal!"});
        QVERIFY(!QFile::exists(db));
        QTRY_COMPARE(p.reportText(), QStringLiteral("POPLACH"));
        QVERIFY(p.controller->currentDevice()->configurationState().testFlag(Changed));
        p.leave();
    }

    // The unit stops in the middle of the write: the user is told once, the unit keeps its old
    // configuration, no database claims the edit and the session ends. Once the unit is back,
    // "Online" reaches it again and shows the edit that it never took, still marked, over what it
    // holds.
    void unitStopsMidSave()
    {
        Watchdog watchdog(120);
        Program p;
        QVERIFY(p.connectLocally());
        const QByteArray before = unit->configMemory();
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        unit->setFault(kq31sim::Command::WriteConfig, Fault::Stop);
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.chooseFile(db).press(QMessageBox::Ok);
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(2, 10000));
        auto* online = p.window().findChild<QAction*>(QStringLiteral("actionLocally"));
        QTRY_VERIFY(!online->isChecked());
        QVERIFY(!QFile::exists(db));
        QCOMPARE(unit->configMemory(), before);
        // It took two frames and heard nothing from the third on.
        QCOMPARE(unit->configFrames.size(), 3);

        unit->clearFaults(); // the unit restarts
        online->trigger();
        QVERIFY(online->isChecked());
        QVERIFY(p.waitForPages());
        QTRY_COMPARE(p.reportText(), QStringLiteral("POPLACH"));
        QVERIFY(p.controller->currentDevice()->configurationState().testFlag(Changed));
        QVERIFY2(p.answerer.allAnswered(),
                 qPrintable(p.answerer.problems().join('\n') + " after " + boxes(p.answerer).join('\n')));
        QCOMPARE(boxes(p.answerer), QStringList{"Chyba|Zápis konfigurace do zařízení selhal!"});
        QCOMPARE(unit->configMemory(), before);
        p.leave();
    }

    // The update offered at connect names both versions. A damaged default file is refused before
    // the unit hears of it; nothing of the unit was read, so the one box ends the work, back at the
    // start, and the unit chosen again is read.
    void damagedFirmwareAtConnect()
    {
        Watchdog watchdog(60);
        unit->firmwareId = "KQ31V12";
        const QString path = platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe");
        QVERIFY(QDir().mkpath(platform::firmwareFolder()));
        {
            QByteArray text =
                testsupport::hexLine(0, 0, QByteArray::fromHex("0c945c00") + QByteArray(28, '\x11'));
            text += testsupport::hexLine(0, 32, QByteArray(32, '\x22'));
            text[text.size() - 4] = text.at(text.size() - 4) == 'A' ? 'B' : 'A'; // a wrong checksum
            text += testsupport::hexLine(1, 0, QByteArray());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(text), qint64(text.size()));
        }
        const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
        Program p;
        p.controller->setAutoUpdate(true);
        p.answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
        auto* button = p.start().findChild<QPushButton*>(QStringLiteral("localButton"));
        auto* list = p.start().findChild<QListWidget*>(QStringLiteral("listWidget"));
        button->click();
        QVERIFY(QTest::qWaitFor([&] { return list->count() > 0; }, 10000));
        p.start().itemClicked(list->item(0));
        QVERIFY(p.answerer.waitForRecords(2, 10000));
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), (QStringList{"Informace|Firmware KQ31V12 bude aktualizován na TW38514",
                                                 "Chyba|Nahrávání firmware selhalo!"}));
        QCOMPARE(kq31TestBus()->bootloader(*unit).entries, 0);
        QTRY_VERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(!p.plugin());

        QFile::remove(path);
        unit->setConfigBytes(0x07E, QByteArray("ZNOVU").leftJustified(20, '\0'));
        QVERIFY(p.connectLocally());
        QTRY_COMPARE(p.reportText(), QStringLiteral("ZNOVU"));
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer).size(), 2);
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton"))); // never stored
        p.leave();
    }

    // Leaving with unsaved edits: the host saves, the plug-in reloads the unit, and the host
    // destroys it while that reload waits for its fill pass.
    void leavingRightAfterSave()
    {
        Watchdog watchdog(60);
        Program p;
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("POPLACH")));
        const QString db = p.tmp.filePath(QStringLiteral("kq31.kqb"));
        p.answerer.run(testsupport::clickButton(QStringLiteral("saveButton"))).chooseFile(db);
        QPointer<QObject> plugin = p.plugin();
        platform::setKeyboardModifiersOverride(Qt::ShiftModifier); // back to the start dialog
        p.window().close();
        platform::clearKeyboardModifiersOverride();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY2(QTest::qWaitFor([&] { return plugin.isNull(); }, 10000),
                 qPrintable(boxes(p.answerer).join('\n') + p.answerer.problems().join('\n')));
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(p.stored(db).contains("POPLACH"));
        QCOMPARE(unit->configFrames.size(), 5);
    }
};

MORVANE_TEST_MAIN(tst_Kq31Program)
#include "tst_kq31program.moc"

/*
 * Drives the start dialog through its pages, lists and menus and watches the signals it emits.
 * Every test gets a new dialog over a plain parent widget and an emptied settings file, so no
 * choice or registered path leaks from one test to the next. Tests feed the dialog as its host
 * would, with found devices, progress steps, language codes and recent paths, then press, click or
 * trigger entries and count the signals with spies. File dialogs opened by a menu action block the
 * test, so their answer is armed beforehand on a timer.
 */
#include "initialdialog.h"
#include "recordingtaskbar.h"
#include "richtextpushbutton.h"
#include "testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using core::InitialDialog;
using testsupport::lastTaskbarProgress;

namespace {

// Answers the next modal dialog once it is up (the code under test is inside exec()).
void answerNextModal(std::function<void(QWidget*)> answer)
{
    // The timer has no parent and outlives this function; it deletes itself after the first modal
    // it meets. Call this before the action that opens the dialog: that action returns only when
    // the dialog closes, and the timer fires in the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, so an answer that spins the event loop cannot be
            // called a second time. deleteLater is used because the timer is still emitting its
            // signal here.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// Sets just the two fields the dialog's entries are checked by; the others keep their defaults.
DeviceInfo device(const QString& type, const QString& serial)
{
    DeviceInfo di;
    di.type = type;
    di.serialNumber = serial;
    return di;
}

// Texts come in menu order, so comparing the list checks order, number and wording at once.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (const QAction* a : actions)
        texts << a->text();
    return texts;
}

// Presses a list entry the way a user does: on the viewport, at the entry's centre.
void pressEntry(QListWidget* list, int row)
{
    // visualItemRect is in viewport coordinates, which is why the events go to the viewport and
    // not to the list itself.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class TestInitialDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir files;
    // The dialog holds a pointer to the settings and is a child of mainWindow. Declared in this
    // order, the members are destroyed in reverse, dialog first.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<InitialDialog> dialog;

    // Finds a child by type and object name. A miss ends the program through qFatal, so callers
    // use the result without a null check.
    template <typename T> T* child(const char* name)
    {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }

    // Opening for writing is enough to create an empty file. The offline menu tests need paths
    // that exist, as entries whose file is missing are dropped there.
    QString makeFile(const QString& name)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // The two hover menus (both named "menu"), told apart by the offline menu's "Vytvořit".
    QMenu* menuOf(const char* button)
    {
        const bool offline = QLatin1String(button) == QLatin1String("offlineButton");
        const QList<QMenu*> menus = dialog->findChildren<QMenu*>(QStringLiteral("menu"));
        // A menu matches when having "Vytvořit" second agrees with what was asked for. For
        // "remoteButton", offline is false, so the first menu without that entry is returned. The
        // size check keeps at(1) within range for a menu with a single entry.
        for (QMenu* m : menus) {
            const bool hasCreate =
                m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit");
            if (hasCreate == offline)
                return m;
        }
        qFatal("no menu for %s", button);
        return nullptr;
    }

private slots:
    // The recorder is set up once, before the first dialog attaches its taskbar button in init().
    void initTestCase()
    {
        QVERIFY(files.isValid());
        testsupport::recordTaskbarProgress();
    }

    // Runs before each test. The settings file has the same path every time, so it is cleared
    // before the dialog can read it. The parent's fixed geometry is what showCenteredOverParent()
    // computes from.
    void init()
    {
        settings =
            std::make_unique<QSettings>(testsupport::sandboxPath() + "/settings.ini", QSettings::IniFormat);
        settings->clear();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(100, 100, 800, 600);
        dialog = std::make_unique<InitialDialog>(settings.get(), mainWindow.get());
        dialog->attachTaskbarButton();
        dialog->reloadStyle();
    }

    void cleanup()
    {
        // The dialog goes first: deleting mainWindow would delete it as a child, and the
        // unique_ptr would then delete it again. The settings go last, since the dialog was given
        // a raw pointer to them.
        dialog.reset();
        mainWindow.reset();
        settings.reset();
    }

    // The bar starts at -1, so a search is complete when the steps add up to at least 101. Two
    // steps of 51 give 50, then 101 capped to 100; three of 34 give 33, 67, then 101 capped to
    // 100. A lone step of 1 reaches 0 and leaves the maximum at 0, and a step of 0 must leave -1
    // as it is.
    void progressArithmetic_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("finished");

        QTest::newRow("one plug-in") << QList<int>{101} << QList<int>{100} << 100 << true;
        QTest::newRow("two plug-ins, capped") << QList<int>{51, 51} << QList<int>{50, 100} << 100 << true;
        QTest::newRow("three plug-ins") << QList<int>{34, 34, 34} << QList<int>{33, 67, 100} << 100 << true;
        QTest::newRow("step to zero stays busy") << QList<int>{1} << QList<int>{0} << 0 << false;
        QTest::newRow("zero step does not wrap") << QList<int>{0} << QList<int>{-1} << 0 << false;
        QTest::newRow("beyond the end") << QList<int>{101, 101} << QList<int>{100, 100} << 100 << true;
    }

    // Checks the value after every step, so a wrong middle value is not hidden by the cap at the
    // end.
    void progressArithmetic()
    {
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, values);
        QFETCH(int, maximum);
        QFETCH(bool, finished);

        auto* bar = child<QProgressBar>("progressBar");
        auto* bottom = child<QStackedWidget>("localBottomStackedWidget");
        dialog->showLocal();
        QCOMPARE(bar->value(), -1);
        // A range of 0 to 0 makes QProgressBar show its busy animation; the rows that finish
        // expect the maximum to become 100.
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bottom->currentIndex(), 0);

        for (int i = 0; i < steps.size(); ++i) {
            dialog->addProgress(static_cast<quint8>(steps.at(i)));
            QCOMPARE(bar->value(), values.at(i));
        }
        QCOMPARE(bar->maximum(), maximum);
        // Bottom page 0 belongs to the running search, page 1 to the finished one.
        QCOMPARE(bottom->currentIndex(), finished ? 1 : 0);
        QVERIFY(lastTaskbarProgress());
        // The taskbar progress shows exactly as long as the search is unfinished. Its value is
        // compared from 0 up; the row that stays at -1 is left out.
        QCOMPARE(lastTaskbarProgress()->isVisible(), !finished);
        if (values.last() >= 0)
            QCOMPARE(lastTaskbarProgress()->value(), values.last());
    }

    void nothingFoundShowsRedMessageAndReload()
    {
        // The dialog has to be shown, because isVisible() on the label below is false while its
        // window is hidden.
        dialog->show();
        // The device-type prompt first, then a search that finds nothing.
        dialog->showDeviceTypes({QStringLiteral("KQ-31")});
        auto* error = child<QLabel>("errorLabel");
        QCOMPARE(error->text(), QStringLiteral("Vyberte typ zařízení:"));
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(Qt::black));

        dialog->showLocal();
        QVERIFY(error->isHidden());
        // One step of 101 takes the bar from -1 to 100 and ends the search with no device added.
        dialog->addProgress(101);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Nebylo nalezeno žádné podporované zařízení"));
        QCOMPARE(error->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(child<QStackedWidget>("localTopStackedWidget")->currentIndex(), 0);
        QCOMPARE(child<QStackedWidget>("localBottomStackedWidget")->currentIndex(), 1);

        // "Načíst znovu" starts the search over.
        QSignalSpy local(dialog.get(), &InitialDialog::switchedToLocal);
        QTest::mouseClick(child<QPushButton>("reloadButton"), Qt::LeftButton);
        // The reload has to announce the switch again through switchedToLocal, besides putting the
        // list page and the bar back to their starting state.
        QCOMPARE(local.count(), 1);
        QCOMPARE(child<QStackedWidget>("localTopStackedWidget")->currentIndex(), 1);
        QCOMPARE(child<QProgressBar>("progressBar")->value(), -1);
    }

    // The counterpart of the empty search: one device found before the last step keeps the list
    // page up and the message hidden.
    void foundDeviceKeepsListAtEnd()
    {
        dialog->showLocal();
        dialog->addFoundDevice(device("KQ-31", "123456"));
        dialog->addProgress(101);
        QVERIFY(child<QLabel>("errorLabel")->isHidden());
        QCOMPARE(child<QStackedWidget>("localTopStackedWidget")->currentIndex(), 1);
        QCOMPARE(child<QListWidget>("listWidget")->count(), 1);
    }

    // Restarts the search twice before a device is chosen. If a restart connected the list's
    // handler once more, a single press would emit localDeviceSelected several times, and the
    // count of 1 would fail.
    void reloadTwiceThenOnePressSelectsOnce()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->showLocal();
        QTest::mouseClick(child<QPushButton>("localBackButton"), Qt::LeftButton); // hidden: nothing
        dialog->addProgress(101);
        QTest::mouseClick(child<QPushButton>("reloadButton"), Qt::LeftButton);
        dialog->addProgress(101);
        QTest::mouseClick(child<QPushButton>("reloadButton"), Qt::LeftButton);

        dialog->addFoundDevice(device("KQ-31", "111111"));
        dialog->addFoundDevice(device("KQ-57K", "A:22"));
        dialog->addFoundDevice(device("KQ-57K", "333333"));
        dialog->addProgress(101);

        QSignalSpy selected(dialog.get(), &InitialDialog::localDeviceSelected);
        auto* list = child<QListWidget>("listWidget");
        // Row 2 is the third device added, so this also expects found devices to stay in the order
        // they were added.
        pressEntry(list, 2);
        QCOMPARE(selected.count(), 1);
        const DeviceInfo chosen = selected.at(0).at(0).value<DeviceInfo>();
        QCOMPARE(chosen.serialNumber, QStringLiteral("333333"));
        QCOMPARE(chosen.type, QStringLiteral("KQ-57K"));
        // A chosen device locks the list, so a second press by the user cannot choose another one.
        QVERIFY(!list->isEnabled());
    }

    // Checks that a serial number with a colon in it survives the way through the list entry:
    // "A:22" must come back whole, not cut at the colon.
    void entrySerialParsing()
    {
        dialog->showLocal();
        dialog->addFoundDevice(device("KQ-57K", "A:22"));
        auto* list = child<QListWidget>("listWidget");
        QSignalSpy selected(dialog.get(), &InitialDialog::localDeviceSelected);
        // Emitting the list's signal directly reaches the handlers without a shown window or a
        // mouse position.
        emit list->itemPressed(list->item(0));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<DeviceInfo>().serialNumber, QStringLiteral("A:22"));

        // A type entry has no serial number: the device handler ignores it, the type handler takes it.
        dialog->showLocal();
        QSignalSpy type(dialog.get(), &InitialDialog::deviceTypeSelected);
        dialog->showDeviceTypes({QStringLiteral("KQ-31")});
        emit list->itemPressed(list->item(0));
        // The count is still 1 from the device press above, which shows that the type entry did
        // not reach this signal.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(type.count(), 1);
        QVERIFY(list->isEnabled());
    }

    // Once a device is chosen the dialog is busy, and neither Escape nor close() may hide it or
    // emit rejected. showInitial() ends that state, after which Escape works and emits the signal
    // once.
    void escapeIgnoredWhileBusy()
    {
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->showLocal();
        dialog->addFoundDevice(device("KQ-31", "111111"));
        auto* list = child<QListWidget>("listWidget");
        emit list->itemPressed(list->item(0));

        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog->isVisible());
        QCOMPARE(rejected.count(), 0);

        // Back on the initial page the dialog may be left again.
        dialog->showInitial();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(rejected.count(), 1);
    }

    // Here rejected does not mean the dialog is gone: the button emits the signal while the dialog
    // stays on screen, so a listener has to hide it if that is wanted.
    void endButtonEmitsRejectedWithoutClosing()
    {
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        dialog->show();
        QTest::mouseClick(child<QPushButton>("endButton"), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QVERIFY(dialog->isVisible());
    }

    void pageMoves()
    {
        QSignalSpy local(dialog.get(), &InitialDialog::switchedToLocal);
        QSignalSpy initial(dialog.get(), &InitialDialog::switchedToInitial);
        auto* pages = child<QStackedWidget>("stackedWidget");
        dialog->show();
        QCOMPARE(pages->currentIndex(), 0);

        QTest::mouseClick(child<QPushButton>("localButton"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(local.count(), 1);

        // The back button is hidden while a search runs, so the search is finished first;
        // otherwise the click would do nothing.
        dialog->addProgress(101);
        QTest::mouseClick(child<QPushButton>("localBackButton"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(initial.count(), 1);

        // After going back, a press on a stale entry selects nothing.
        QSignalSpy selected(dialog.get(), &InitialDialog::localDeviceSelected);
        dialog->addFoundDevice(device("KQ-31", "111111"));
        auto* list = child<QListWidget>("listWidget");
        // The last entry is the device added just above, after the dialog had gone back to the
        // initial page.
        emit list->itemPressed(list->item(list->count() - 1));
        QCOMPARE(selected.count(), 0);
    }

    // The types are handed over as KQ-57K, KQ-31 and expected as KQ-31, KQ-57K, so the list is
    // sorted. Unlike a device, a chosen type leaves the list enabled, and each further press
    // counts as a new choice.
    void deviceTypes()
    {
        QSignalSpy chosen(dialog.get(), &InitialDialog::deviceTypeSelected);
        dialog->showDeviceTypes({QStringLiteral("KQ-57K"), QStringLiteral("KQ-31")});
        auto* list = child<QListWidget>("listWidget");
        QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
        QCOMPARE(child<QStackedWidget>("localBottomStackedWidget")->currentIndex(), 1);
        QCOMPARE(list->count(), 2);

        emit list->itemPressed(list->item(0));
        emit list->itemPressed(list->item(1));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("KQ-31"));
        QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("KQ-57K"));
        QVERIFY(list->isEnabled());

        // Shown twice, one press still gives one choice; a language switch keeps the prompt.
        dialog->showDeviceTypes({QStringLiteral("KQ-31")});
        // A second call must replace the entries without connecting the handler again: the total
        // goes from 2 to 3, not 4.
        emit list->itemPressed(list->item(0));
        QCOMPARE(chosen.count(), 3);
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers at once, so the event may live on the stack and the text can be
        // checked on the next line.
        QApplication::sendEvent(dialog.get(), &change);
        QCOMPARE(child<QLabel>("errorLabel")->text(), QStringLiteral("Vyberte typ zařízení:"));

        // Not busy: the dialog can still be left.
        dialog->show();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
    }

    // The offline menu shows its two fixed actions and at most four registered databases whose
    // files exist. The missing file under 0000 takes no place and loses its key, so db1 to db4 are
    // shown. db5, under 1004, finds no room but stays registered.
    void offlineMenuFromRegistry()
    {
        QStringList existing;
        for (int i = 1; i <= 5; ++i)
            existing << makeFile(QStringLiteral("db%1.kqb").arg(i));
        QFile::remove(files.filePath("gone.kqb"));
        settings->beginGroup("Configurations");
        settings->setValue("0000", files.filePath("gone.kqb"));
        for (int i = 0; i < existing.size(); ++i)
            settings->setValue(QStringLiteral("100%1").arg(i), existing.at(i));
        // The group must be closed here, or the full keys checked below would be looked up inside
        // "Configurations".
        settings->endGroup();

        dialog->showInitial();
        QMenu* menu = menuOf("offlineButton");
        QCOMPARE(actionTexts(menu),
                 (QStringList{"Otevřít", "Vytvořit", "db1.kqb", "db2.kqb", "db3.kqb", "db4.kqb"}));
        // The entry's text is the bare file name; the full path is in the tooltip.
        QCOMPARE(menu->actions().at(2)->toolTip(), existing.at(0));
        QVERIFY(!settings->contains("Configurations/0000"));
        QVERIFY(settings->contains("Configurations/1004"));

        // A database deleted meanwhile drops out the next time the initial page shows.
        QFile::remove(existing.at(0));
        // The menu pointer from before is used again, so the entries must be rebuilt within the
        // same QMenu. With db1 gone, db5 moves up into the fourth place.
        dialog->showInitial();
        QCOMPARE(actionTexts(menu),
                 (QStringList{"Otevřít", "Vytvořit", "db2.kqb", "db3.kqb", "db4.kqb", "db5.kqb"}));
        QVERIFY(!settings->contains("Configurations/1000"));
    }

    // Follows one running count through four choices: create gives 1 with an empty path, a
    // cancelled open adds nothing, a chosen file gives 2 and the recent entry 3. The last two also
    // accept the dialog, while create leaves it open.
    void offlineMenuChoices()
    {
        const QString db = makeFile("chosen.kqb");
        settings->setValue("Configurations/1", db);
        dialog->showInitial();
        QMenu* menu = menuOf("offlineButton");
        QSignalSpy selected(dialog.get(), &InitialDialog::configurationSelected);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);

        dialog->show();
        menu->actions().at(1)->trigger(); // "Vytvořit"
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QString());
        QVERIFY(dialog->isVisible());

        // Armed before the trigger, which does not return until the file dialog is closed.
        answerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        menu->actions().at(0)->trigger(); // "Otevřít", cancelled
        QCOMPARE(selected.count(), 1);
        QVERIFY(dialog->isVisible());

        answerNextModal([db](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            QVERIFY(fd);
            // selectFile() leaves the name field alone while it has the focus; type the path in.
            auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(db);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(fd, "accept");
        });
        menu->actions().at(0)->trigger(); // "Otevřít", a file chosen
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).toString(), db);
        QCOMPARE(accepted.count(), 1);

        // Accepting hid the dialog, so it is shown again before the next choice.
        dialog->show();
        menu->actions().at(2)->trigger(); // the recent entry
        QCOMPARE(selected.count(), 3);
        QCOMPARE(selected.at(2).at(0).toString(), db);
        QCOMPARE(accepted.count(), 2);
    }

    // The paths need not exist: remote entries are listed without a file check, unlike the offline
    // ones. The second call passes remote2 to remote6, and the limit of four leaves remote6 out.
    void remoteMenu()
    {
        QStringList paths;
        for (int i = 1; i <= 6; ++i)
            paths << QStringLiteral("/nowhere/remote%1.kqb").arg(i);
        dialog->setRemoteRecentConfigurations(paths);
        dialog->setRemoteRecentConfigurations(paths.mid(1)); // replaces, never piles up
        QMenu* menu = menuOf("remoteButton");
        QCOMPARE(actionTexts(menu),
                 (QStringList{"Otevřít", "remote2.kqb", "remote3.kqb", "remote4.kqb", "remote5.kqb"}));

        QSignalSpy path(dialog.get(), &InitialDialog::remotePathSelected);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        dialog->show();
        menu->actions().at(2)->trigger();
        // Armed only now, since the recent entry triggered above opens no file dialog.
        answerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        menu->actions().at(0)->trigger(); // a cancelled open passes the empty path on
        QCOMPARE(path.count(), 2);
        QCOMPARE(path.at(0).at(0).toString(), QStringLiteral("/nowhere/remote3.kqb"));
        QCOMPARE(path.at(1).at(0).toString(), QString());
        // Neither choice accepts the dialog; both just hand the path on, and an empty one stands
        // for a cancelled open.
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog->isVisible());
    }

    // The language button is usable only while there are languages to offer: disabled at first,
    // enabled once codes are set, and disabled again with an empty menu when the list is empty.
    void languageMenu()
    {
        auto* button = child<QPushButton>("languagesButton");
        QVERIFY(!button->isEnabled());
        QMenu* menu = button->menu();
        QVERIFY(menu);

        // The codes as the host lists them from its languages folder; "xx" has no flag.
        const QStringList codes = {"cs", "en", "xx"};
        dialog->setLanguages(codes, "en");
        dialog->setLanguages(codes, "en"); // again: the old entries go
        QVERIFY(button->isEnabled());
        QCOMPARE(actionTexts(menu), (QStringList{"cs", "en", "xx"}));
        QVERIFY(menu->actions().at(1)->isChecked());
        QVERIFY(!menu->actions().at(0)->icon().isNull());
        QVERIFY(menu->actions().at(2)->icon().isNull());

        // languageSelected is overloaded, so qOverload has to name the variant the spy listens to.
        QSignalSpy selected(dialog.get(), qOverload<QString>(&InitialDialog::languageSelected));
        menu->actions().at(0)->trigger();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("cs"));
        // The marks exclude each other: choosing "cs" takes the mark off "en".
        QVERIFY(!menu->actions().at(1)->isChecked());

        dialog->checkLanguage("en");
        QVERIFY(menu->actions().at(1)->isChecked());
        QVERIFY(!menu->actions().at(0)->isChecked());
        // checkLanguage() moves the mark without emitting languageSelected, so a host can set it
        // without setting off another language change.
        QCOMPARE(selected.count(), 1);

        dialog->setLanguages({}, QString());
        QVERIFY(!button->isEnabled());
        QVERIFY(menu->actions().isEmpty());
    }

    // The flags are read from the program's resources, so a missing file or a wrong name shows up
    // as a null image. Each must be exactly 24 by 16 pixels.
    void flagsAreDrawn()
    {
        for (const char* code :
             {"da", "cs", "de", "en", "es", "fi", "fr", "it", "nl", "no", "pl", "pt", "ru", "sk", "sv"}) {
            const QImage flag(QStringLiteral(":/icons/flags/%1.png").arg(QLatin1String(code)));
            QVERIFY2(!flag.isNull(), code);
            QCOMPARE(flag.size(), QSize(24, 16));
        }
    }

    // The check box writes to the settings as soon as it is switched, and a second dialog on the
    // same settings starts out with the stored state.
    void autoConnectSetting()
    {
        QCOMPARE(child<QCheckBox>("autoConnectCheckBox")->isChecked(), false);
        child<QCheckBox>("autoConnectCheckBox")->setChecked(true);
        QCOMPARE(settings->value("autoconnect").toBool(), true);

        InitialDialog second(settings.get());
        QCOMPARE(second.findChild<QCheckBox*>("autoConnectCheckBox")->isChecked(), true);

        // Changed elsewhere (the main window's menu) while the dialog was hidden: shown as stored,
        // and showing it writes nothing back.
        dialog->show();
        dialog->hide();
        settings->setValue("autoconnect", false);
        dialog->show();
        QCOMPARE(child<QCheckBox>("autoConnectCheckBox")->isChecked(), false);
        QCOMPARE(settings->value("autoconnect").toBool(), false);
    }

    void showCenteredOverParent()
    {
        dialog->resize(300, 200);
        // If the dialog keeps its 300 by 200 size, the parent at (100, 100) with 800 by 600 gives
        // x = 100 + 400 - 150 = 350 and y = 100 + 300 - 100 = 300. The check uses the dialog's
        // real size, in case its layout demands more.
        core::showCentered(dialog.get());
        QVERIFY(dialog->isVisible());
        const QRect parent = mainWindow->geometry();
        QCOMPARE(dialog->pos(), QPoint(parent.x() + parent.width() / 2 - dialog->width() / 2,
                                       parent.y() + parent.height() / 2 - dialog->height() / 2));
    }

    // Saves both pages as PNG files and probes their pixels; without drawn text the blue and dark
    // counts would stay too low.
    void screenshots()
    {
        dialog->setLanguages({"cs", "en"}, "cs");
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QDir().mkpath(testsupport::buildPath("screenshots"));

        const QImage initial = dialog->grab().toImage();
        QVERIFY(initial.save(testsupport::buildPath("screenshots/initialdialog-initial.png")));
        // The link-blue titles are drawn (fonts present) on each main button.
        for (const char* name : {"localButton", "remoteButton", "offlineButton", "endButton"}) {
            auto* b = child<QWidget>(name);
            const QRect r(b->mapTo(dialog.get(), QPoint(0, 0)), b->size());
            int blue = 0;
            // The loops include bottom and right because QRect counts them as the last row and
            // column inside the rectangle. The leftmost 18 columns of each button are not counted.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left() + 18; x <= r.right(); ++x) {
                    const QColor c = initial.pixelColor(x, y);
                    if (c.blue() > 150 && c.red() < 80 && c.green() > 60 && c.green() < 140)
                        ++blue;
                }
            QVERIFY2(blue > 100, name);
        }

        dialog->showLocal();
        dialog->addFoundDevice(device("KQ-31", "123456"));
        dialog->addFoundDevice(device("KQ-57K", "654321"));
        // One step of 51 leaves the bar at 50, so the picture shows a search still running.
        dialog->addProgress(51);
        // Lets pending layout and paint events run, so the grab shows the new entries.
        QCoreApplication::processEvents();
        const QImage local = dialog->grab().toImage();
        QVERIFY(local.save(testsupport::buildPath("screenshots/initialdialog-local.png")));
        auto* list = child<QListWidget>("listWidget");
        // Ten pixels in from the bottom right corner is meant to be empty list background below
        // the two entries, so the colour is compared exactly.
        const QPoint inList = list->mapTo(dialog.get(), QPoint(list->width() - 10, list->height() - 10));
        QCOMPARE(local.pixelColor(inList), QColor("#AAE0FF"));
        // Device entries carry dark text on the list's blue.
        const QRect entry = list->visualItemRect(list->item(0))
                                .translated(list->viewport()->mapTo(dialog.get(), QPoint(0, 0)));
        // The entry's rectangle was moved from viewport to dialog coordinates to match the
        // picture. Pixels with a lightness under 80 count as text; the list's blue is far lighter.
        int dark = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = entry.left(); x <= entry.right(); ++x)
                if (local.pixelColor(x, y).lightness() < 80)
                    ++dark;
        QVERIFY(dark > 50);
    }
};

MORVANE_TEST_MAIN(TestInitialDialog)
#include "tst_initialdialog.moc"

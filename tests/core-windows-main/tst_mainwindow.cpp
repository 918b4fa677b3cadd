/*
 * Drives a real core::MainWindow through its menu actions, tabs and setters, then checks the
 * result in emitted signals, child widgets found by object name, and stored settings. Qt Test
 * calls init() and cleanup() around each test function and each data row, so every run starts with
 * an emptied INI file, default timing and no keyboard override. Windows are locals of the tests
 * and use the shared settings object, which therefore has to outlive them. Modal boxes block the
 * call that opens them, so their answer is queued before the action is triggered.
 */
#include "keyboardmodifiers.h"
#include "mainwindow.h"
#include "taskbarprogress.h"
#include "testenvironment.h"
#include "windowtiming.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

using core::MainWindow;

namespace {

// Answers the next modal message box with the given button and keeps what it showed.
struct BoxAnswer
{
    QString title;
    QString text;
    // Stays false when no box came up, which tells a missing box from one with empty texts.
    bool seen = false;
};

// Has to be called before the action that opens the box. The zero timer cannot fire until an event
// loop runs, and the first one to run is the box's own, inside the blocked trigger() call. The
// lambda keeps the raw pointer, so the answer must live until the timer has fired.
void answerNextBox(BoxAnswer* answer, QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [answer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box of another kind, or none at all, leaves the answer untouched and is not clicked
        // away.
        if (!box)
            return;
        answer->seen = true;
        answer->title = box->windowTitle();
        answer->text = box->text();
        // The box must offer this button, as button() returns null for one it lacks. The click
        // ends the modal loop, so the texts are read first.
        box->button(button)->click();
    });
}

// Gives the texts in child order, which is the order of creation unless a widget is restacked.
// Buttons nested deeper in the row are left out.
QStringList buttonTexts(QWidget* row)
{
    QStringList texts;
    const auto buttons = row->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton* b : buttons)
        texts << b->text();
    return texts;
}

// Leaves the input and output maps unset; tests that need indicators fill them in afterwards.
DeviceInfo device(const QString& type, const QString& fw, const QString& hw, const QString& sn)
{
    DeviceInfo di;
    di.type = type;
    di.firmwareVersion = fw;
    di.hardwareVersion = hw;
    di.serialNumber = sn;
    return di;
}

} // namespace

// Slots ending in _data supply the rows for the slot with the same name before it, and Qt Test
// runs that slot once per row. QFETCH must name the same type as the column, which is why enums
// and flags travel as int and are cast back.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: created in init() and deleted in cleanup(), after the windows local to
    // the test are gone.
    QSettings* settings = nullptr;

    // Searches the whole widget tree and returns null if nothing has that object name, so the
    // names used in the tests must match those the window gives its children.
    QWidget* statusChild(MainWindow& w, const char* name)
    {
        return w.findChild<QWidget*>(QLatin1String(name));
    }
    // Also null when the child exists but is not a QLabel.
    QLabel* statusLabel(MainWindow& w, const char* name)
    {
        return qobject_cast<QLabel*>(statusChild(w, name));
    }

private slots:
    void init()
    {
        // activityLightGoesOff() shortens the global timing and does not put it back itself.
        core::WindowTiming::reset();
        platform::clearKeyboardModifiersOverride();
        settings = new QSettings(testsupport::sandboxPath() + "/main.ini", QSettings::IniFormat);
        // Every test opens the same file, so a geometry or option stored by an earlier window
        // would otherwise change how the next one starts.
        settings->clear();
    }
    void cleanup()
    {
        // A failed check returns from the test at once, but cleanup() still runs, so the override
        // cannot leak into the next test.
        platform::clearKeyboardModifiersOverride();
        delete settings;
        settings = nullptr;
    }

    void constructionFollowsSettings()
    {
        // Stored before the window is built, because the checks below expect the constructor to
        // have read both values.
        settings->setValue("showTooltips", false);
        settings->setValue("autoconnect", true);
        MainWindow w(settings, true);
        const auto& f = w.form();
        QCOMPARE(w.objectName(), QStringLiteral("core__MainWindow"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Morvane"));
        QVERIFY(f.actionAutoUpdates->isChecked());
        QVERIFY(!f.actionEnableTooltips->isChecked());
        QVERIFY(f.actionOpenSingleDeviceOnStart->isChecked());
        QVERIFY(!f.actionExportEvents->isEnabled());
        QVERIFY(!f.actionExport->isVisible());
        QCOMPARE(f.actionSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(f.actionExit->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
        QVERIFY(!f.actionReloadConfiguration->icon().isNull());
        // The window is never shown here, so isVisible() would be false for each child. isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(w.viewTabBar()->isHidden());
        QVERIFY(!w.viewTabBar()->isTabEnabled(1));
        QVERIFY(!w.viewTabBar()->isTabEnabled(2));
        QCOMPARE(w.viewTabBar()->tabText(1), QStringLiteral("Historie"));
        QVERIFY(statusChild(w, "trafficWidget")->isHidden());
        QVERIFY(w.overlay().taskbar());

        f.actionOpenSingleDeviceOnStart->trigger(); // unchecks and stores
        QCOMPARE(settings->value("autoconnect").toBool(), false);

        // The start dialog's check box changed the setting meanwhile: the menu shows what is stored.
        settings->setValue("autoconnect", true);
        // Emitting the signal by hand runs the refresh without opening a popup menu.
        emit f.menuMorvane->aboutToShow();
        QVERIFY(f.actionOpenSingleDeviceOnStart->isChecked());
    }

    void menusInOrder()
    {
        MainWindow w(settings, false);
        const auto& f = w.form();
        // Writes a separator as "|" and an action without an object name as an empty string, which
        // is how the language entries appear below.
        auto names = [](QMenu* menu) {
            QStringList list;
            const auto actions = menu->actions();
            for (QAction* a : actions)
                list << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
            return list;
        };
        QCOMPARE(names(f.menuFile), QStringList({"actionSave", "actionSaveAs", "|", "actionImport",
                                                 "actionExport", "actionExportEvents", "|", "actionExit"}));
        QCOMPARE(names(f.menuZa_zen),
                 QStringList({"actionDefault", "actionCheckFirmwareUpdate", "actionInstalationInfo"}));

        // Language entries go in front of the automatic updates, and a second call replaces them.
        w.setLanguages({"cs", "en"}, "en");
        // The first call adds two entries and this one three. Were the old ones kept, five empty
        // names would stand between the separators instead of three.
        w.setLanguages({"cs", "en", "de"}, "cs");
        QCOMPARE(names(f.menuMorvane),
                 QStringList({"|", "", "", "", "|", "actionAutoUpdates", "actionOpenSingleDeviceOnStart",
                              "actionEnableTooltips", "actionClearGeometry", "|", "actionAbout"}));
        QCOMPARE(f.menuMorvane->title(), QStringLiteral("Mor&vane"));
        QCOMPARE(f.menuMorvane->actions().at(1)->text(), QStringLiteral("cs"));
        QVERIFY(f.menuMorvane->actions().at(1)->isChecked());
    }

    void languageEntries()
    {
        MainWindow w(settings, false);
        QSignalSpy selected(&w, &MainWindow::languageSelected);
        w.setLanguages({"cs", "en", "sk"}, "cs");
        // Index 0 is the separator in front of the languages, so cs, en and sk are at 1, 2 and 3.
        QAction* en = w.form().menuMorvane->actions().at(2);
        QAction* sk = w.form().menuMorvane->actions().at(3);

        en->trigger();
        QCOMPARE(selected.count(), 1);
        // takeFirst() also empties the spy, so the zero count further down covers just the
        // setLanguage() calls.
        QCOMPARE(selected.takeFirst().at(0).toString(), QStringLiteral("en"));

        w.setLanguage("sk"); // checks without telling anyone
        QVERIFY(sk->isChecked());
        QVERIFY(!en->isChecked());
        // Neither an empty nor an unknown code may clear the current check mark.
        w.setLanguage(QString());
        w.setLanguage("xx");
        QVERIFY(sk->isChecked());
        QCOMPARE(selected.count(), 0);

        w.disableLanguages({"en"});
        QVERIFY(!en->isEnabled());
        QVERIFY(sk->isEnabled());
        // The list replaces the previous one rather than adding to it, so an empty list enables en
        // again.
        w.disableLanguages({});
        QVERIFY(en->isEnabled());
    }

    // Exactly Shift returns to the start dialog; anything else ends the program.
    void closeWithModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("quit");
        QTest::newRow("none") << int(Qt::NoModifier) << true;
        // The only row that expects false. The next two rows hold Shift plus another key, so
        // testing for the Shift bit alone would not be enough.
        QTest::newRow("shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("shift+ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier) << true;
        QTest::newRow("shift+alt") << int(Qt::ShiftModifier | Qt::AltModifier) << true;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << true;
    }
    void closeWithModifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, quit);
        // Replaces the real keyboard state, so the outcome does not depend on keys held while the
        // tests run.
        platform::setKeyboardModifiersOverride(Qt::KeyboardModifiers(modifiers));

        MainWindow w(settings, false);
        w.show();
        QSignalSpy closing(&w, &MainWindow::closeSignal);
        QVERIFY(!w.close()); // the hub decides; the window stays
        QVERIFY(w.isVisible());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.at(0).at(0).toBool(), quit);

        // A second window is needed because the first one already counts as closing and would not
        // emit again.
        MainWindow viaMenu(settings, false);
        QSignalSpy menuClosing(&viaMenu, &MainWindow::closeSignal);
        viaMenu.form().actionExit->trigger();
        viaMenu.form().actionClose->trigger(); // already closing: nothing more
        QCOMPARE(menuClosing.count(), 1);
        QCOMPARE(menuClosing.at(0).at(0).toBool(), quit);
    }

    // Follows the closing state through three attempts: the first close() is refused and emits,
    // clearClosing() makes the second do the same, and the third, with the state still set, is
    // accepted silently. The count therefore goes 1, 2, 2.
    void refusedLeaveAsksAgain()
    {
        MainWindow w(settings, false);
        w.show();
        QSignalSpy closing(&w, &MainWindow::closeSignal);
        QVERIFY(!w.close());
        w.clearClosing(); // the user kept the window
        QVERIFY(!w.close());
        QCOMPARE(closing.count(), 2);
        QVERIFY(w.close()); // the hub closes the window it agreed to close
        QVERIFY(!w.isVisible());
        QCOMPARE(closing.count(), 2);
    }

    void deviceInfoText_data()
    {
        QTest::addColumn<QString>("fw");
        QTest::addColumn<QString>("hw");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all") << "1.2"
                             << "3"
                             << "0012"
                             << " FW: 1.2 HW: 3 SN: 0012 ";
        // The expected strings fix the spacing exactly: a text with firmware starts with a space,
        // one with just a serial number does not, and both end with one.
        QTest::newRow("serial only") << ""
                                     << ""
                                     << "0012"
                                     << "SN: 0012 ";
        QTest::newRow("firmware only") << "1.2"
                                       << ""
                                       << ""
                                       << " FW: 1.2 ";
        // With all three fields empty the label is not rewritten, so the serial number 9 of the
        // device set first remains.
        QTest::newRow("none keeps old") << ""
                                        << ""
                                        << ""
                                        << "SN: 9 ";
    }
    void deviceInfoText()
    {
        QFETCH(QString, fw);
        QFETCH(QString, hw);
        QFETCH(QString, sn);
        QFETCH(QString, expected);
        MainWindow w(settings, false);
        // Gives the label and the header an earlier value, so the row shows what the second device
        // replaces: the label follows it, the header does not.
        w.setDeviceInfo(device("KQ-31", "", "", "9"));
        w.setDeviceInfo(device("KQ-57K", fw, hw, sn));
        QCOMPARE(statusLabel(w, "infoLabel")->text(), expected);
        QCOMPARE(w.form().instalationLabel->text(), QStringLiteral("KQ-31")); // header set once

        w.setConfigurationPath("/home/user/Documents/chata.kqb");
        // Only the file name is shown, separated from the device type by a tab.
        QCOMPARE(w.form().instalationLabel->text(), QStringLiteral("KQ-31:\tchata.kqb"));
    }

    void indicators()
    {
        MainWindow w(settings, false);
        QWidget* inputs = statusChild(w, "inputsWidget");
        DeviceInfo di = device("KQ-31", "1", "", "");
        // Entered out of order on purpose: the indicators are expected sorted by name, IN1 before
        // IN2.
        di.inputs = {{"IN2", IoStateActive}, {"IN1", IoStateInactive}};
        di.outputs = {{"OUT1", IoStateWarning}};
        w.setDeviceInfo(di);
        w.setDeviceInfo(di); // the same inputs again: still one set
        QCOMPARE(buttonTexts(inputs), QStringList({"IN1", "IN2"}));
        QCOMPARE(buttonTexts(statusChild(w, "outputsWidget")), QStringList({"OUT1"}));

        DeviceInfo noIo = device("KQ-31", "2", "", "");
        w.setDeviceInfo(noIo); // empty maps keep what is shown
        QCOMPARE(buttonTexts(inputs), QStringList({"IN1", "IN2"}));

        // Child order matches the names checked above, so in[0] is IN1 and in[1] is IN2.
        // updateInputs() assigns its states by that same position.
        auto in = inputs->findChildren<QPushButton*>();
        const QString in1Before = in[0]->styleSheet();
        QVERIFY(in1Before.endsWith("#68FF69, stop:1 #C0FFC1);"));
        // One state for two indicators cannot be matched by position, so nothing may be
        // recoloured. The empty list in the next call is treated alike.
        w.updateInputs({IoStateActive}); // wrong length: ignored
        w.updateInputs({});
        QCOMPARE(in[0]->styleSheet(), in1Before);
        w.updateInputs({IoStateUnknown, IoStateWarning});
        QVERIFY(in[0]->styleSheet().endsWith("#E7E7E7, stop:1 #BBBBBB);"));
        QVERIFY(in[1]->styleSheet().endsWith("#C27409, stop:1 #F5A12D);"));
        // Two states for the single output: ignored as well, so OUT1 keeps its warning colour.
        w.updateOutputs({IoStateActive, IoStateActive});
        QVERIFY(statusChild(w, "outputsWidget")->findChild<QPushButton*>()->styleSheet().contains("#C27409"));
    }

    void indicatorStyle_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("colours");
        QTest::newRow("inactive") << 0 << "#68FF69, stop:1 #C0FFC1);";
        QTest::newRow("warning") << 1 << "#C27409, stop:1 #F5A12D);";
        QTest::newRow("active") << 2 << "#FF6968, stop:1 #FFC1C0);";
        QTest::newRow("unknown") << 3 << "#E7E7E7, stop:1 #BBBBBB);";
        // A state outside the enum adds no colours, which leaves the gradient unfinished and the
        // style sheet unparsable.
        QTest::newRow("out of range") << 7 << "";
    }
    void indicatorStyle()
    {
        QFETCH(int, state);
        QFETCH(QString, colours);
        QPushButton button;
        // Has to be registered before the warning is printed. Qt Test also fails the row if the
        // announced message never comes.
        if (colours.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not parse stylesheet"));
        MainWindow::setIoButtonStyle(&button, IoState(state));
        QCOMPARE(button.styleSheet(),
                 "padding-left: 1px; padding-right: 1px; background: qlineargradient(x0:1, "
                 "y0:0.5, x1:0, y1:0.5, stop:0 " +
                     colours);
        QCOMPARE(button.font().weight(), 75);
        // The button is never shown, so polishing is forced here to make Qt parse the style sheet,
        // and print the expected warning, within this row.
        button.ensurePolished();
    }

    // Totals are kilobytes cut to two decimals per datagram.
    void trafficTexts_data()
    {
        QTest::addColumn<QList<qint64>>("datagrams");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.5 KiB") << QList<qint64>{1536} << "1.50 KB";
        // 10 / 1024 is 0.0097, which is cut to 0.00 before it is added, so the total stays at
        // 1.50.
        QTest::newRow("10 bytes more are cut") << QList<qint64>{1536, 10} << "1.50 KB";
        QTest::newRow("half") << QList<qint64>{512} << "0.50 KB";
        // 12288 / 1024 is exactly 12, and whole totals are written without decimals.
        QTest::newRow("whole") << QList<qint64>{12288} << "12 KB";
        QTest::newRow("two decimals") << QList<qint64>{3328} << "3.25 KB";
        // 1000 / 1024 is 0.976, cut to 0.97, and three of those make 2.91. Adding the bytes first
        // would give 3000 / 1024, or 2.92.
        QTest::newRow("sum of cuts") << QList<qint64>{1000, 1000, 1000} << "2.91 KB";
        // The total is 2048000 KB, whose seven digits come out in exponent form.
        QTest::newRow("huge") << QList<qint64>{qint64(2048000) * 1024} << "2.048e+06 KB";
    }
    void trafficTexts()
    {
        QFETCH(QList<qint64>, datagrams);
        QFETCH(QString, expected);
        MainWindow w(settings, false);
        for (qint64 bytes : datagrams) {
            w.addDownloaded(bytes);
            // Uploads are twice as large, so swapping the two counters would show up in the
            // download label.
            w.addUploaded(bytes * 2);
        }
        QCOMPARE(statusLabel(w, "downloadLabel")->text(), expected);
        // The constructor hides the counters; the first traffic brings them up.
        QVERIFY(!statusChild(w, "trafficWidget")->isHidden());
    }

    void connectionStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("deviceCommands");
        QTest::addColumn<bool>("indicators");
        QTest::addColumn<bool>("traffic");
        // Traffic is true because the counters shown earlier stay on without a connection. Only
        // the local state hides them.
        QTest::newRow("none") << 0 << false << false << false << false << false << true;
        QTest::newRow("local") << 1 << true << false << true << true << true << false;
        QTest::newRow("remote") << 2 << false << true << true << false << true << true;
    }
    void connectionStates()
    {
        QFETCH(int, state);
        QFETCH(bool, local);
        QFETCH(bool, remote);
        QFETCH(bool, reload);
        QFETCH(bool, deviceCommands);
        QFETCH(bool, indicators);
        QFETCH(bool, traffic);
        MainWindow w(settings, false);
        const auto& f = w.form();
        w.addDownloaded(100); // the counters are showing
        // Starting from remote means the none and local rows have to undo something: a checked
        // action, visible indicators and an enabled reload.
        w.setConnectionState(ConnectionRemote);
        QSignalSpy locally(&w, &MainWindow::locallyToggledSignal);
        QSignalSpy remotely(&w, &MainWindow::remotelyToggledSignal);
        w.setConnectionState(ConnectionState(state));
        QCOMPARE(f.actionLocally->isChecked(), local);
        QCOMPARE(f.actionRemotely->isChecked(), remote);
        QCOMPARE(f.actionReloadConfiguration->isEnabled(), reload);
        QCOMPARE(f.actionDefault->isEnabled(), deviceCommands);
        QCOMPARE(f.actionCheckFirmwareUpdate->isEnabled(), deviceCommands);
        QCOMPARE(!statusChild(w, "inputsWidget")->isHidden(), indicators);
        QCOMPARE(!statusChild(w, "outputsWidget")->isHidden(), indicators);
        QCOMPARE(!statusChild(w, "trafficWidget")->isHidden(), traffic);
        // Checking the actions from code must not be reported as a choice by the user.
        QCOMPARE(locally.count() + remotely.count(), 0);

        w.setConnectionState(ConnectionState(9)); // unknown: nothing changes
        QCOMPARE(f.actionLocally->isChecked(), local);
        QCOMPARE(f.actionReloadConfiguration->isEnabled(), reload);

        f.actionRemotely->toggle(); // the user's own toggle is relayed
        QCOMPARE(remotely.count(), 1);
    }

    void viewTabs()
    {
        MainWindow w(settings, false);
        // Reload is enabled in this state, so finding it disabled in the history and import views
        // is the work of the tab change.
        w.setConnectionState(ConnectionLocal);
        QTabBar* tabs = w.viewTabBar();
        // Construction leaves the history and import tabs disabled.
        tabs->setTabEnabled(1, true);
        tabs->setTabEnabled(2, true);
        QSignalSpy actual(&w, &MainWindow::actualSelected);
        QSignalSpy history(&w, &MainWindow::historySelected);
        QSignalSpy imported(&w, &MainWindow::importSelected);

        tabs->setCurrentIndex(1);
        QCOMPARE(history.count(), 1);
        QVERIFY(!w.form().actionReloadConfiguration->isEnabled());
        w.showImportView();
        QCOMPARE(imported.count(), 1);
        QCOMPARE(w.currentTabIndex(), 2);
        QVERIFY(!w.form().actionReloadConfiguration->isEnabled());
        w.showActualView();
        QCOMPARE(actual.count(), 1);
        QVERIFY(w.form().actionReloadConfiguration->isEnabled());
        // No tab has index 5, so no signal follows and the sum stays at one for each of the three
        // views.
        w.historyTabChanged(5);
        QCOMPARE(actual.count() + history.count() + imported.count(), 3);
    }

    // Back from the history or the import view, by the tab or by the controller, "Načti" is
    // enabled only when a unit is reached.
    void reloadBackFromAViewFollowsTheConnection_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("reload");
        // Leaving a view must not simply enable the action: without a connection it has to stay
        // disabled.
        QTest::newRow("offline") << int(ConnectionNone) << false;
        QTest::newRow("local") << int(ConnectionLocal) << true;
        QTest::newRow("remote") << int(ConnectionRemote) << true;
    }

    void reloadBackFromAViewFollowsTheConnection()
    {
        QFETCH(int, state);
        QFETCH(bool, reload);
        MainWindow w(settings, false);
        w.setConnectionState(ConnectionState(state));
        QTabBar* tabs = w.viewTabBar();
        tabs->setTabEnabled(1, true);
        tabs->setTabEnabled(2, true);
        // First round trip, through the tab bar as a user would do it; the second one below uses
        // the window's own methods.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        QCOMPARE(w.form().actionReloadConfiguration->isEnabled(), reload);
        w.showImportView();
        w.showActualView();
        QCOMPARE(w.form().actionReloadConfiguration->isEnabled(), reload);
    }

    void relayedCommands()
    {
        MainWindow w(settings, false);
        const auto& f = w.form();
        QSignalSpy saves(&w, &MainWindow::configurationSaveRequest);
        QSignalSpy loads(&w, &MainWindow::loadConfigurationSignal);
        QSignalSpy imports(&w, &MainWindow::configurationImportRequested);
        QSignalSpy exports(&w, &MainWindow::configurationExportRequested);
        QSignalSpy firmware(&w, &MainWindow::checkFirmware);
        QSignalSpy tooltips(&w, &MainWindow::enableTooltipsChanged);
        QSignalSpy installation(&w, &MainWindow::showInstalationInfo);
        QSignalSpy events(&w, &MainWindow::exportHistorySelected);
        f.actionSave->trigger();
        f.actionSaveAs->trigger();
        f.actionReloadConfiguration->trigger();
        f.actionImport->trigger();
        f.actionExport->trigger();
        f.actionCheckFirmwareUpdate->trigger();
        f.actionEnableTooltips->trigger();
        f.actionInstalationInfo->trigger();
        // The action starts out disabled, and trigger() does nothing on a disabled action.
        f.actionExportEvents->setEnabled(true);
        f.actionExportEvents->trigger();
        QCOMPARE(saves.count(), 2);
        // The argument tells the two commands apart: false for save, true for save as.
        QCOMPARE(saves.at(0).at(0).toBool(), false);
        QCOMPARE(saves.at(1).at(0).toBool(), true);
        // Six commands were triggered once each, and each is expected to arrive as one signal.
        QCOMPARE(loads.count() + imports.count() + exports.count() + firmware.count() + installation.count() +
                     events.count(),
                 6);
        QCOMPARE(tooltips.count(), 1);
        QCOMPARE(tooltips.at(0).at(0).toBool(), false); // was checked by default
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("resets");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << int(QMessageBox::No) << 0;
    }
    void resetAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, resets);
        MainWindow w(settings, false);
        w.show();
        QSignalSpy reset(&w, &MainWindow::configurationResetRequested);
        BoxAnswer box;
        // Queued first, because the trigger below does not return until the box has been answered.
        answerNextBox(&box, QMessageBox::StandardButton(answer));
        w.form().actionDefault->trigger();
        // Without this the "no" row could pass even if no question had been asked, since no reset
        // is expected there anyway.
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Otázka"));
        QCOMPARE(box.text, QStringLiteral("Opravdu chcete resetovat nastavení zařízení?"));
        QCOMPARE(reset.count(), resets);
    }

    void geometry()
    {
        {
            MainWindow w(settings, false);
            // With nothing stored the window prints this message and opens maximized.
            QTest::ignoreMessage(QtDebugMsg, "Unable to restore geometry");
            w.restoreAndShow();
            QVERIFY(w.isMaximized());
        }
        QVERIFY(!settings->contains("Geometry/core__MainWindow")); // no device widget was shown

        {
            // The inner scope matters: the geometry is stored by the time the window has been
            // destroyed, so it can be checked only after the closing brace. Setting a device
            // widget is what makes this window store it, unlike the one before.
            MainWindow w(settings, false);
            w.setWidget(new QWidget);
            w.resize(640, 480);
        }
        QVERIFY(settings->contains("Geometry/core__MainWindow"));

        MainWindow w(settings, false);
        w.restoreAndShow();
        QVERIFY(!w.isMaximized());

        BoxAnswer box;
        answerNextBox(&box, QMessageBox::Ok);
        w.form().actionClearGeometry->trigger();
        QCOMPARE(box.title, QStringLiteral("Informace"));
        QCOMPARE(box.text, QStringLiteral("Změny se projeví s příštím startem aplikace"));
        // The action leaves a mark in the settings and the open window as it is, in line with the
        // message that the change shows at the next start.
        QCOMPARE(settings->value("Geometry/reset").toBool(), true);
    }

    // A geometry stored by a run without a window manager, or on a screen that is gone, is not
    // restored: the window opens as it does without one.
    void unusableGeometryIsNotRestored_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("normal");
        // Both rectangles have a negative size. The other row has a usable size but a position far
        // from any screen, so size and position are each tested alone.
        QTest::newRow("no window manager") << QRect(0, 0, -2, -2) << QRect(0, 0, -2, -2);
        QTest::newRow("off-screen") << QRect(-9000, -9000, 640, 480) << QRect(-9000, -9000, 640, 480);
    }

    void unusableGeometryIsNotRestored()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, normal);
        // The layout restoreGeometry() reads: magic, version 3.0, frame, normal geometry, screen,
        // maximized, full screen, screen width.
        QByteArray stored;
        {
            QDataStream out(&stored, QIODevice::WriteOnly);
            // restoreGeometry() reads with this stream version; another one could encode the
            // values differently.
            out.setVersion(QDataStream::Qt_4_0);
            out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0) << quint8(0)
                << quint8(0) << qint32(800);
        }
        settings->setValue("Geometry/core__MainWindow", stored);
        MainWindow w(settings, false);
        w.setWidget(new QWidget);
        w.restoreAndShow();
        // Maximized is the same fallback that geometry() sees with empty settings.
        QVERIFY(w.isMaximized());
    }

    void restoreRecentresVisibleOverlay()
    {
        MainWindow w(settings, false);
        {
            // A plain widget produces valid geometry data without building a second main window,
            // and it never has to be shown.
            QWidget sized;
            sized.setGeometry(120, 80, 640, 480);
            settings->setValue("Geometry/core__MainWindow", sized.saveGeometry());
        }
        // Puts the visible overlay away from the centre, so only the restore can bring it to the
        // expected place.
        w.overlay().move(1, 1);
        w.overlay().show();
        w.restoreAndShow();
        QVERIFY(w.overlay().isVisible());
        const QRect area = w.geometry();
        QCOMPARE(area.size(), QSize(640, 480));
        // The overlay is 300 by 233 and placed in screen coordinates. For a window at 120, 80 that
        // gives x = 120 + 170 = 290 and y = 80 + 123 = 203, the half pixel being dropped. The
        // position is read from the window because the platform may place it elsewhere.
        QCOMPARE(w.overlay().pos(), QPoint(area.x() + (640 - 300) / 2, area.y() + (480 - 233) / 2));
    }

    void pluginWidgetPage()
    {
        MainWindow w(settings, false);
        // isVisible() on the page is true only when the window around it is shown too.
        w.show();
        auto* page = new QLabel("device");
        w.setWidget(page);
        auto* stack = w.findChild<QStackedWidget*>("stackedWidget");
        QCOMPARE(stack->currentWidget(), page);
        QVERIFY(page->isVisible());

        auto* hiddenPage = new QWidget;
        hiddenPage->hide(); // hidden on purpose by its plug-in
        w.setWidget(hiddenPage);
        // Making a page current in a stacked widget shows it, so a page hidden by its plug-in must
        // not be selected; the stack is on its first page instead.
        QCOMPARE(stack->currentIndex(), 0);
        QVERIFY(hiddenPage->isHidden());
    }

    // Ending device work forgets that device; the traffic totals stay.
    void releaseClearsDevice()
    {
        MainWindow w(settings, false);
        // QPointer turns null when the widget is deleted, which lets the test see that the window
        // disposed of it.
        QPointer<QWidget> page = new QLabel("device");
        w.setWidget(page);
        DeviceInfo di = device("KQ-31", "1.0", "2", "123");
        di.inputs = {{"IN1", IoStateActive}};
        di.outputs = {{"OUT1", IoStateActive}};
        w.setDeviceInfo(di);
        w.setConfigurationPath("/tmp/a.kqb");
        w.addDownloaded(2048);

        w.releaseWidget();
        // deleteLater() takes effect in an event loop, and none runs here, so the pending
        // deletions are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.isNull());
        QVERIFY(w.form().instalationLabel->text().isEmpty());
        QVERIFY(statusLabel(w, "infoLabel")->text().isEmpty());
        QVERIFY(buttonTexts(statusChild(w, "inputsWidget")).isEmpty());
        QVERIFY(buttonTexts(statusChild(w, "outputsWidget")).isEmpty());
        w.updateInputs({IoStateInactive}); // no indicators left to colour
        QCOMPARE(statusLabel(w, "downloadLabel")->text(), QStringLiteral("2 KB"));

        // The header accepts a new type again after a release, although a second device without
        // one leaves it alone, as deviceInfoText() shows.
        w.setDeviceInfo(device("KQ-57K", "", "", ""));
        QCOMPARE(w.form().instalationLabel->text(), QStringLiteral("KQ-57K"));
        w.setConfigurationPath("/tmp/b.kqb");
        QCOMPARE(w.form().instalationLabel->text(), QStringLiteral("KQ-57K:\tb.kqb"));
        // The page is already gone, so releasing twice has to be harmless.
        w.releaseWidget(); // nothing left to release
    }

    void activityLightGoesOff()
    {
        core::WindowTiming timing;
        timing.flashMs = 20;
        // Set before the window is built, so the short flash applies however early the window
        // reads it.
        core::WindowTiming::set(timing);
        MainWindow w(settings, false);
        QLabel* light = statusLabel(w, "activityIndicator");
        QCOMPARE(light->size(), QSize(15, 15));
        w.flashIndicator();
        QVERIFY(!light->pixmap(Qt::ReturnByValue).isNull());
        // Keeps events running while it waits, which the timer that switches the light off needs.
        QTRY_VERIFY(light->pixmap(Qt::ReturnByValue).isNull());
    }

    void titleSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        // The rows spell out the full version, so they have to change together with it.
        QTest::newRow("local") << 0 << "Morvane 2.1.0.035 [po USB]";
        QTest::newRow("remote") << 1 << "Morvane 2.1.0.035 [vzdálený]";
        QTest::newRow("offline") << 2 << "Morvane 2.1.0.035 [offline]";
        // A source without a label still leaves the space after the version.
        QTest::newRow("none") << 3 << "Morvane 2.1.0.035 ";
    }
    void titleSource()
    {
        QFETCH(int, source);
        QFETCH(QString, name);
        MainWindow w(settings, false);
        w.setTitleSource(ConfigurationSource(source));
        // The title goes to the application object, not to the window, and outlives the test. Each
        // row sets its own before reading it.
        QCOMPARE(QGuiApplication::applicationDisplayName(), name);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output is included after it;
// without that the meta-object code would be missing at link time.
MORVANE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

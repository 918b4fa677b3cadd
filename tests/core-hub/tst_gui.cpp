/*
 * Checks the hub, core::Gui, by driving its two windows and its own methods and comparing what
 * arrives at the controller. RecordingCore stands in for the controller: its slots append a line
 * of text to `calls`, and its fields hold the answers it gives the hub. A test emits a window
 * signal or calls the hub, then reads `calls`, the widgets and the settings. The fixture builds
 * folder, settings and controller in that order for a test and takes them down in reverse, because
 * the later ones use the earlier ones. Modal questions are answered by handlers queued beforehand,
 * since the asking call blocks until its dialog closes.
 */
#include "recordingcore.h"

#include "device.h"
#include "modalanswerer.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPluginLoader>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using core::Gui;

namespace {

// QCoreApplication::quit() outside the main loop leaves a request that makes every later
// event loop return at once. Reports whether one is pending and clears it.
bool takeQuitRequest()
{
    // The probe loop tells the two cases apart by its return value. If it really runs, the timer
    // fires and it returns 1; with a quit request pending, exec() returns before the timer is
    // handled and gives another value. The probe is also the timer's context object, so a timer
    // that never fired cannot call into the destroyed loop.
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    if (probe.exec() == 1)
        return false;
    // The main loop clears the request when it starts and when it ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The quit was queued by a timer because exec() would otherwise block: the loop has to be
    // entered first and then told to end. After that, later tests get working event loops again.
    qApp->exec();
    return true;
}

// Walks up the QObject parent chain, starting with the object itself, so an object counts as
// inside itself. A null object gives false.
bool isInside(const QObject* object, const QObject* ancestor)
{
    for (; object; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

// The language entry `code` of the main window's menu (inside == false) or of the start dialog's.
QAction* languageAction(Gui& hub, const QString& code, bool inStartDialog)
{
    // The start dialog is a child of the main window, so this search returns the actions of both
    // language menus. Text and checkable state pick the candidates, and isInside() then decides
    // which of the two menus an entry belongs to. Null means that the menu has no such entry.
    const QList<QAction*> actions = hub.window().findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->text() == code && action->isCheckable() &&
            isInside(action, &hub.startDialog()) == inStartDialog)
            return action;
    return nullptr;
}

// Counts the tool tip events that really reach a widget. An event swallowed by an event filter on
// the way never gets to event(), so the count stays as it was.
class ToolTipProbe : public QWidget
{
public:
    int seen = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++seen;
        return QWidget::event(event);
    }
};

// sendEvent() delivers synchronously and passes through the application's event filters, so the
// count can be compared right after it. With `seen` at 0 before, a delivered event makes it 1 and
// the result is true; a filtered one leaves 0 and gives false.
bool deliverToolTip(ToolTipProbe& probe)
{
    const int before = probe.seen;
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), probe.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&probe, &event);
    return probe.seen > before;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no row
// sees the settings, windows or recorded calls of another.
class TestGui : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<RecordingCore> core;
    // Not owned here: the controller deletes the hub in its destructor. The pointer is stale after
    // core.reset() until makeCore() or cleanup() sets it again.
    Gui* hub = nullptr;

    // Also called by a test that has changed the settings and needs a hub that starts with them. A
    // failed check in here returns from this helper only, not from the test that called it.
    void makeCore()
    {
        // The old controller has to go first. Assigning the result of make_unique alone would
        // build the new one while the old one and its hub still exist on the same settings.
        core.reset();
        core = std::make_unique<RecordingCore>(settings.get());
        hub = core->hub();
        QVERIFY(hub);
        // Drops what was recorded while controller and hub were being built, so that a test
        // compares only the calls it caused itself.
        core->calls.clear();
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // An INI file in the test's temporary folder keeps the user's real settings out of the
        // test and makes it start without stored values.
        settings =
            std::make_unique<QSettings>(dir->filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        makeCore();
    }

    void cleanup()
    {
        // The controller and its hub hold the raw settings pointer, so they are destroyed before
        // the settings, and the settings before the folder with their file.
        core.reset();
        hub = nullptr;
        // Objects given to deleteLater() wait for a DeferredDelete event, which a test without a
        // running event loop would not deliver. Flushing here destroys them now instead of during
        // a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settings.reset();
        dir.reset();
    }

    void constructionAppliesStyleAndLeavesStartDialogModalButHidden()
    {
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("QWidget#centralwidget")));
        QVERIFY(hub->startDialog().isModal());
        QVERIFY(!hub->isInitialDialogVisible());
        QCOMPARE(hub->startDialog().parentWidget(), static_cast<QWidget*>(&hub->window()));
        QCOMPARE(hub->installationDialog().parentWidget(), static_cast<QWidget*>(&hub->window()));
        QCOMPARE(hub->currentConnectionState(), ConnectionNone);

        // The program's controller gets this hub, as its child.
        core::Core program(qApp, settings.get(), nullptr, nullptr, QStringLiteral("cs"), true, nullptr);
        // Unlike RecordingCore, this controller is built without the function that supplies a hub,
        // so it makes its own.
        core::Gui* programHub = program.findChild<core::Gui*>();
        QVERIFY(programHub);
        QCOMPARE(programHub->hubObject(), static_cast<QObject*>(programHub));
    }

    // Each row names an action, performs it and gives the one controller call it must cause.
    // Signal and slot names do not always match: the main window's loadConfigurationSignal must
    // arrive as reloadConfiguration(), and the start dialog's configurationSelected as
    // offlineConfigurationSelected().
    void userActionsReachTheController()
    {
        core::InitialDialog* start = &hub->startDialog();
        core::MainWindow* main = &hub->window();
        DeviceInfo found;
        found.type = QStringLiteral("KQ-31");
        found.serialNumber = QStringLiteral("SN42");

        // The lambdas capture by value, so they hold copies of the window pointers and of the
        // found device.
        const struct
        {
            const char* what;
            std::function<void()> act;
            QString expected;
        } cases[] = {
            {"end button", [=] { emit start->rejected(); }, "quit()"},
            {"local page", [=] { emit start->switchedToLocal(); }, "switchedToLocal()"},
            {"back to start", [=] { emit start->switchedToInitial(); }, "switchedToInitial()"},
            {"database", [=] { emit start->configurationSelected("/d/a.kqb"); },
             "offlineConfigurationSelected(/d/a.kqb)"},
            {"found device", [=] { emit start->localDeviceSelected(found); }, "localDeviceSelected(SN42)"},
            {"reload", [=] { emit main->loadConfigurationSignal(); }, "reloadConfiguration()"},
            {"actual tab", [=] { emit main->actualSelected(); }, "showActual()"},
            {"history tab", [=] { emit main->historySelected(); }, "showHistory()"},
            {"import tab", [=] { emit main->importSelected(); }, "showImport()"},
            {"save as", [=] { emit main->configurationSaveRequest(true); }, "configurationSaveRequest(true)"},
            {"default", [=] { emit main->configurationResetRequested(); }, "resetDevice()"},
            {"import", [=] { emit main->configurationImportRequested(); }, "configurationImportRequested()"},
            {"export", [=] { emit main->configurationExportRequested(); }, "configurationExportRequested()"},
            {"style", [=] { hub->reloadStyleClicked(); }, "applyPluginStyle()"},
        };
        for (const auto& c : cases) {
            core->calls.clear();
            c.act();
            // The whole list is compared, so a second call caused by the same action fails the row
            // just as a missing one does. The message names the row and shows what was recorded.
            QVERIFY2(core->calls == QStringList{c.expected},
                     qPrintable(QStringLiteral("%1: %2").arg(c.what, core->calls.join(' '))));
        }

        // Automatic updates go to the controller, which stores them.
        emit main->autoUpdatesToggled(false);
        QCOMPARE(settings->value(QStringLiteral("autoUpdate")).toBool(), false);
        QVERIFY(!core->isAutoUpdate());
    }

    // These three signals have to leave the hub as signals of its own, for whoever is connected to
    // it, without causing a recorded controller call.
    void windowSignalsAreRelayed()
    {
        QSignalSpy types(hub, &Gui::remoteDeviceTypeSelected);
        QSignalSpy firmware(hub, &Gui::checkFirmware);
        QSignalSpy history(hub, &Gui::exportHistorySelected);

        emit hub->startDialog().deviceTypeSelected(QStringLiteral("KQ-57K"));
        emit hub->window().checkFirmware();
        emit hub->window().exportHistorySelected();

        QCOMPARE(types.count(), 1);
        QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("KQ-57K"));
        QCOMPARE(firmware.count(), 1);
        QCOMPARE(history.count(), 1);
        QVERIFY(core->calls.isEmpty());
    }

    // In the expected text the first number is the configuration source, 0 for the local toggle
    // and 1 for the remote one, and the second is the attempt. loadConfiguration() may follow only
    // a connection that succeeded. In the rows that switch off, `connects` has no effect because
    // nothing is connected.
    void connectionToggles_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("local on, connected")
            << false << true << true << QStringList{"connectSelectedDevice(0,0)", "loadConfiguration()"};
        QTest::newRow("local on, failed")
            << false << true << false << QStringList{"connectSelectedDevice(0,0)"};
        QTest::newRow("local off") << false << false << true << QStringList{"disconnectDevice()"};
        QTest::newRow("remote on, connected")
            << true << true << true << QStringList{"connectSelectedDevice(1,0)", "loadConfiguration()"};
        QTest::newRow("remote off") << true << false << true << QStringList{"disconnectDevice()"};
    }

    void connectionToggles()
    {
        QFETCH(bool, remote);
        QFETCH(bool, on);
        QFETCH(bool, connects);
        QFETCH(QStringList, expected);

        // Set before the signal, because the hub asks for the connection inside the emit and acts
        // on the returned value at once.
        core->connectResult = connects;
        if (remote)
            emit hub->window().remotelyToggledSignal(on);
        else
            emit hub->window().locallyToggledSignal(on);
        QCOMPARE(core->calls, expected);
    }

    // `quit` selects the final call, quit() or switchedToInitial(), and `force` leaves out the
    // question before it. The forced rows set `mayLeave` to false to show that the answer is not
    // consulted: the work ends all the same.
    void closeAsksUnlessForced_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<bool>("ended");

        QTest::newRow("quit, may leave")
            << true << false << true << QStringList{"askSaveBeforeLeave()", "quit()"} << true;
        QTest::newRow("quit, stays") << true << false << false << QStringList{"askSaveBeforeLeave()"}
                                     << false;
        QTest::newRow("back, may leave")
            << false << false << true << QStringList{"askSaveBeforeLeave()", "switchedToInitial()"} << true;
        QTest::newRow("back, stays") << false << false << false << QStringList{"askSaveBeforeLeave()"}
                                     << false;
        // A plug-in ending the work (a wrong password) asks nothing.
        QTest::newRow("back, forced") << false << true << false << QStringList{"switchedToInitial()"} << true;
        QTest::newRow("quit, forced") << true << true << false << QStringList{"quit()"} << true;
    }

    // Sets up a session with a page, a unit and a local connection, closes it and checks that
    // either all of it is gone or all of it is still there, depending on `ended`.
    void closeAsksUnlessForced()
    {
        QFETCH(bool, quit);
        QFETCH(bool, force);
        QFETCH(bool, mayLeave);
        QFETCH(QStringList, expectedCalls);
        QFETCH(bool, ended);

        core->mayLeave = mayLeave;
        hub->showMainWindow(true);
        // The start dialog is closed first, so that finding it visible at the end can only be the
        // work of close().
        hub->acceptInitialDialog();
        // QPointer turns null when the widget is destroyed, which is how the test sees whether the
        // hub got rid of the page.
        QPointer<QWidget> page = new QWidget;
        hub->setWidget(page);
        DeviceInfo di;
        di.type = QStringLiteral("KQ-31");
        di.serialNumber = QStringLiteral("SN1");
        hub->setDeviceInfo(di);
        hub->setConnectionState(ConnectionLocal);

        hub->close(quit, force);
        // The controller ends the program, not the hub.
        QVERIFY(!takeQuitRequest());
        // The page may only be scheduled for deletion at this point; delivering the deferred
        // deletes makes the null check below meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(core->calls, expectedCalls);
        QCOMPARE(page.isNull(), ended);
        QVERIFY(hub->window().isVisible());
        // Back to the start dialog: shown over the main window on its first page.
        QCOMPARE(hub->isInitialDialogVisible(), ended && !quit);
        // The tool bar shows the connection that is true: none once the work has ended.
        const auto& form = hub->window().form();
        QCOMPARE(form.actionLocally->isChecked(), !ended);
        QCOMPARE(form.actionReloadConfiguration->isEnabled(), !ended);
        QCOMPARE(hub->currentConnectionState(), ended ? ConnectionNone : ConnectionLocal);
    }

    // close() returns false when the window refuses to close. The second attempt must ask again,
    // so a refusal may not leave the hub believing that a question is still open or already
    // answered.
    void refusedLeaveLetsTheNextCloseAskAgain()
    {
        hub->showMainWindow(true);
        core->mayLeave = false;

        QVERIFY(!hub->window().close());
        QVERIFY(!hub->window().close());
        QCOMPARE(core->calls, (QStringList{"askSaveBeforeLeave()", "askSaveBeforeLeave()"}));
        QVERIFY(hub->window().isVisible());
        QVERIFY(!takeQuitRequest());
    }

    // Escape in the start dialog means leaving the program only as long as no unit has been
    // chosen. Once one has been clicked, the dialog must stay open and the key must have no
    // effect.
    void escapeWhileTakingOverADeviceDoesNotEndTheProgram()
    {
        core::InitialDialog& start = hub->startDialog();
        hub->showInitialDialog();
        QVERIFY(start.isVisible());

        // Before anything is chosen, Escape ends the program.
        QTest::keyClick(&start, Qt::Key_Escape);
        QCOMPARE(core->calls, QStringList{"quit()"});

        core->calls.clear();
        hub->showInitialDialog();
        DeviceInfo di;
        di.type = QStringLiteral("KQ-31");
        di.serialNumber = QStringLiteral("77");
        hub->addFoundDevice(di);
        auto* list = start.findChild<QListWidget*>(QStringLiteral("listWidget"));
        QVERIFY(list && list->count() == 1);
        start.itemClicked(list->item(0));
        QCOMPARE(core->calls, QStringList{"localDeviceSelected(77)"});

        // The recorded list must still hold just the selection: a quit() added here would end the
        // program while the unit is being taken over.
        QTest::keyClick(&start, Qt::Key_Escape);
        QCOMPARE(core->calls, QStringList{"localDeviceSelected(77)"});
        QVERIFY(start.isVisible());
    }

    // The start dialog's remote database reaches the controller; the question for remote
    // parameters runs the remote-connection dialog over the main window: confirmed, its two
    // texts and an empty third; cancelled, three empty texts.
    void remoteChoiceAndQuestion()
    {
        emit hub->startDialog().remotePathSelected(QStringLiteral("/d/remote.kqb"));
        QCOMPARE(core->calls, QStringList{"remotePathSelected(/d/remote.kqb)"});

        DeviceInfo di;
        di.vorx.rk = QStringLiteral("ABCDE-FGHIJ-KLMN");
        testsupport::ModalAnswerer answerer;
        QWidget* parent = nullptr;
        // The handler is queued before askRemoteAccess(), which does not return until the dialog
        // is closed. The parent is noted while the dialog exists and later only compared.
        answerer.run([&parent](QWidget* dialog) {
            parent = dialog->parentWidget();
            dialog->findChild<QLineEdit*>(QStringLiteral("phoneEdit"))->setText(QStringLiteral("+420777"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(hub->askRemoteAccess(di, true),
                 (QStringList{QStringLiteral("ABCDE-FGHIJ-KLMN"), QStringLiteral("+420777"), QString()}));
        // Queues a cancel for the second question, so the same device now yields three empty texts
        // although it carries a value for the first field.
        answerer.reject();
        QCOMPARE(hub->askRemoteAccess(di, true), (QStringList{QString(), QString(), QString()}));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records().at(0).className, QStringLiteral("core::RemoteConnectionDialog"));
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Nastavení vzdálené komunikace"));
        QCOMPARE(parent, &hub->window());
    }

    void tooltipsFollowTheSetting()
    {
        // The setting is written before the hub is rebuilt, because this part checks the state a
        // hub starts in, not a change while it runs.
        settings->setValue(QStringLiteral("showTooltips"), false);
        makeCore();
        QVERIFY(!hub->areTooltipsEnabled());
        QVERIFY(!hub->window().form().actionEnableTooltips->isChecked());

        ToolTipProbe probe;
        probe.setToolTip(QStringLiteral("tip"));
        QVERIFY(!deliverToolTip(probe));

        // Other events pass untouched.
        QSignalSpy spy(&probe, &QWidget::windowTitleChanged);
        probe.setWindowTitle(QStringLiteral("x"));
        QCOMPARE(spy.count(), 1);

        // Triggering the menu action flips three things together: the hub's state, the delivery of
        // tool tips and the stored setting.
        hub->window().form().actionEnableTooltips->trigger();
        QVERIFY(hub->areTooltipsEnabled());
        QVERIFY(deliverToolTip(probe));
        QCOMPARE(settings->value(QStringLiteral("showTooltips")).toBool(), true);

        hub->window().form().actionEnableTooltips->trigger();
        QVERIFY(!deliverToolTip(probe));
        QCOMPARE(settings->value(QStringLiteral("showTooltips")).toBool(), false);
    }

    // Tab 0 is the actual view, 1 history and 2 import. The bar is shown only while history or
    // import is offered, since with the actual view alone there is nothing to choose.
    void viewTabs()
    {
        QTabBar* bar = hub->window().viewTabBar();
        hub->showMainWindow(true);
        QVERIFY(bar->isHidden());

        hub->enableHistory(true);
        QVERIFY(!bar->isHidden());
        bar->setCurrentIndex(1);
        // Selecting a tab may itself be reported to the controller, so the list is emptied to
        // leave only what disabling the view causes.
        core->calls.clear();

        // Disabling the current view goes back to the actual one, and the controller hears of it.
        hub->enableHistory(false);
        QCOMPARE(bar->currentIndex(), 0);
        QCOMPARE(core->calls, QStringList{"showActual()"});
        QVERIFY(!bar->isTabEnabled(1));
        QVERIFY(bar->isHidden());

        // Disabling a view that is not current leaves the current one alone.
        hub->enableHistory(true);
        hub->enableImport(true);
        bar->setCurrentIndex(1);
        core->calls.clear();
        // Switching import off moves the selection from 1 to 0, although history, the view at 1,
        // is still offered.
        hub->enableImport(false);
        QCOMPARE(bar->currentIndex(), 0); // made current first, as specified
        QVERIFY(!bar->isHidden());        // history is still offered
        hub->enableHistory(false);
        QVERIFY(bar->isHidden());

        // Reloading needs a connected unit, so without this the action would be disabled in both
        // views and the checks below could not tell them apart.
        hub->setConnectionState(ConnectionLocal);
        hub->enableImport(true);
        hub->showImportView();
        QCOMPARE(hub->currentTabIndex(), 2);
        QVERIFY(!hub->window().form().actionReloadConfiguration->isEnabled());
        hub->showActualView();
        QCOMPARE(hub->currentTabIndex(), 0);
        QVERIFY(hub->window().form().actionReloadConfiguration->isEnabled());
    }

    // The source travels as an int and is cast back in the test. Without a source there is no
    // bracketed suffix, but the space in front of it remains, so the last title ends in a space.
    void titleSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("title");
        QTest::newRow("local") << int(SourceLocal) << QStringLiteral("Morvane 2.1.0.035 [po USB]");
        QTest::newRow("remote") << int(SourceRemote) << QStringLiteral("Morvane 2.1.0.035 [vzdálený]");
        QTest::newRow("offline") << int(SourceOffline) << QStringLiteral("Morvane 2.1.0.035 [offline]");
        QTest::newRow("none") << int(SourceNone) << QStringLiteral("Morvane 2.1.0.035 ");
    }

    void titleSource()
    {
        QFETCH(int, source);
        QFETCH(QString, title);
        hub->setTitleSource(ConfigurationSource(source));
        // The title is read from the application's display name, not from a window.
        QCOMPARE(QGuiApplication::applicationDisplayName(), title);
    }

    void languageMenusAgree()
    {
        hub->setLanguages({"cs", "de", "en"}, QStringLiteral("cs"));
        // Both menus hold an entry with the same text, so the test first makes sure that it has
        // found two different actions.
        QAction* mainDe = languageAction(*hub, QStringLiteral("de"), false);
        QAction* startDe = languageAction(*hub, QStringLiteral("de"), true);
        QVERIFY(mainDe && startDe && mainDe != startDe);
        QVERIFY(languageAction(*hub, QStringLiteral("cs"), false)->isChecked());
        QVERIFY(languageAction(*hub, QStringLiteral("cs"), true)->isChecked());

        // A choice in the main window ticks the start dialog's menu too.
        mainDe->trigger();
        QCOMPARE(core->calls, QStringList{"changeLanguage(de,true)"});
        QVERIFY(startDe->isChecked());
        QVERIFY(mainDe->isChecked());

        // The main window shows what the controller applied, not what was asked for.
        core->calls.clear();
        core->echoLanguage = false;
        core->languageAnswer = QStringLiteral("en");
        startDe->setChecked(false);
        // The start dialog asks for "cs" and the controller answers "en", so the main window has
        // to tick "en".
        languageAction(*hub, QStringLiteral("cs"), true)->trigger();
        QCOMPARE(core->calls, QStringList{"changeLanguage(cs,true)"});
        QVERIFY(languageAction(*hub, QStringLiteral("en"), false)->isChecked());

        // The blacklist greys out the main window's entries only.
        hub->disableLanguages({QStringLiteral("de")});
        QVERIFY(!mainDe->isEnabled());
        QVERIFY(startDe->isEnabled());
        QVERIFY(languageAction(*hub, QStringLiteral("en"), false)->isEnabled());
    }

    void busyOverlay()
    {
        core::Loader& overlay = hub->window().overlay();
        auto* message = overlay.form().messageLabel;
        hub->showMainWindow(true);

        hub->showLoader(true, QStringLiteral("Čtení konfigurace"));
        QVERIFY(overlay.isVisible());
        QVERIFY(message->text().contains(QStringLiteral("Čtení konfigurace")));

        // Without a message the previous one stays.
        hub->showLoader(false);
        QVERIFY(!overlay.isVisible());
        hub->showLoader(true);
        QVERIFY(overlay.isVisible());
        QVERIFY(message->text().contains(QStringLiteral("Čtení konfigurace")));
        // A null text counts as no message, so the earlier one survives this call as well.
        hub->showLoader(true, QString());
        QVERIFY(message->text().contains(QStringLiteral("Čtení konfigurace")));

        QProgressBar* bar = overlay.form().progressBar;
        hub->setLoaderMax(10);
        hub->setLoaderValue(4);
        QCOMPARE(bar->maximum(), 10);
        QCOMPARE(bar->value(), 4);
        QVERIFY(!bar->isHidden());
        // Reaching the maximum hides the bar: 4 of 10 leaves it visible, 10 of 10 does not.
        hub->setLoaderValue(10);
        QVERIFY(bar->isHidden());

        // Only the timer handed over last is followed.
        auto* first = new QTimer;
        first->setInterval(5000);
        auto* second = new QTimer;
        second->setInterval(8000);
        hub->setLoaderTimer(first);
        hub->setLoaderTimer(second);
        // The timer's interval becomes the bar's maximum, here the second timer's 8000 and not the
        // first one's 5000. Neither timer is started.
        QCOMPARE(bar->maximum(), 8000);
        QVERIFY(!bar->isHidden());
        // Deleting the replaced timer must not touch the bar. Deleting the followed one hides it,
        // so the hub has to notice that a timer it does not own has gone.
        delete first;
        QVERIFY(!bar->isHidden());
        delete second;
        QVERIFY(bar->isHidden());
        hub->showLoader(false);
    }

    void loaderCallsDeliverPendingEvents()
    {
        // A queued answer (a socket's data, in the tunnel) must arrive inside the call.
        bool delivered = false;
        // A queued call runs only when events are processed. The test does not process them
        // itself, so `delivered` can turn true only if the hub call does so before it returns.
        QMetaObject::invokeMethod(
            this, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        QTimer timer;
        timer.setInterval(1000);
        hub->setLoaderTimer(&timer);
        QVERIFY(delivered);

        delivered = false;
        QMetaObject::invokeMethod(
            this, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        hub->showLoader(false);
        QVERIFY(delivered);
    }

    // The numbers are the codes callers act on. For unsaved changes the ignore button gives 1 and
    // rejecting the dialog gives 2; for an import, the button for device and database gives 1.
    void questionsAnswerWithTheirCodes()
    {
        hub->showMainWindow(true);
        {
            testsupport::ModalAnswerer answerer;
            answerer.run([](QWidget* dialog) {
                auto* button = dialog->findChild<QPushButton*>(QStringLiteral("ignoreButton"));
                QVERIFY(button);
                button->click();
            });
            QCOMPARE(hub->askSaveChanges(ConfigurationState(Changed)), 1);
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            // Built for the state it was given, over the main window.
            QCOMPARE(answerer.records().at(0).className, QStringLiteral("core::ConfigurationSaveQuery"));
            QVERIFY(
                answerer.records().at(0).labels.contains(QStringLiteral("Byly provedeny změny v nastavení")));
        }
        {
            testsupport::ModalAnswerer answerer;
            answerer.reject();
            QCOMPARE(hub->askSaveChanges(ConfigurationState(Changed)), 2);
        }

        // The overlay would block the import question; it steps aside and comes back.
        core::Loader& overlay = hub->window().overlay();
        hub->showLoader(true, QStringLiteral("Import"));
        // Starts as true so that the check below also fails when the handler never ran.
        bool overlayShownDuringQuestion = true;
        testsupport::ModalAnswerer answerer;
        answerer.run([&](QWidget* dialog) {
            overlayShownDuringQuestion = overlay.isVisible();
            auto* button = dialog->findChild<QPushButton*>(QStringLiteral("toDeviceAndDatabaseButton"));
            QVERIFY(button);
            button->click();
        });
        QCOMPARE(hub->askImportSave(), 1);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(!overlayShownDuringQuestion);
        QVERIFY(overlay.isVisible());
        hub->showLoader(false);
    }

    void forwardingOperations()
    {
        const core::MainWindow::Form& form = hub->window().form();

        // Only 1 and 2 name a connection action.
        hub->hideConnectionAction(0);
        // Numbers outside the known ones must be ignored, so both actions are still visible after
        // 0 and 3. 1 stands for the local action and 2 for the remote one.
        hub->hideConnectionAction(3);
        QVERIFY(form.actionLocally->isVisible() && form.actionRemotely->isVisible());
        hub->hideConnectionAction(1);
        QVERIFY(!form.actionLocally->isVisible() && form.actionRemotely->isVisible());
        hub->hideConnectionAction(2);
        QVERIFY(!form.actionRemotely->isVisible());
        hub->showConnectionAction(1);
        hub->showConnectionAction(2);
        QVERIFY(form.actionLocally->isVisible() && form.actionRemotely->isVisible());

        hub->enableReload(false);
        QVERIFY(!form.actionReloadConfiguration->isEnabled());
        // A plug-in's save end asks for it; without a unit there is nothing to read again.
        hub->setConnectionState(ConnectionNone);
        hub->enableReload(true);
        QVERIFY(!form.actionReloadConfiguration->isEnabled());
        // With a unit connected the request counts again: false disables the action and true
        // enables it.
        hub->setConnectionState(ConnectionLocal);
        hub->enableReload(false);
        QVERIFY(!form.actionReloadConfiguration->isEnabled());
        hub->enableReload(true);
        QVERIFY(form.actionReloadConfiguration->isEnabled());
        hub->enableHistoryExport(true);
        QVERIFY(form.actionExportEvents->isEnabled());
        hub->enableHistoryExport(false);
        QVERIFY(!form.actionExportEvents->isEnabled());
        // Export is offered by showing or hiding its action, whereas the history export stays
        // visible and is enabled or disabled.
        hub->enableExport(true);
        QVERIFY(form.actionExport->isVisible());
        hub->enableExport(false);
        QVERIFY(!form.actionExport->isVisible());

        hub->setConnectionState(ConnectionLocal);
        QCOMPARE(hub->currentConnectionState(), ConnectionLocal);

        auto* remoteButton = hub->startDialog().findChild<QAbstractButton*>(QStringLiteral("remoteButton"));
        QVERIFY(remoteButton);
        hub->setRemoteEnabled(false);
        QVERIFY(!remoteButton->isEnabled());
        hub->setRemoteEnabled(true);
        QVERIFY(remoteButton->isEnabled());

        // A missing widget keeps the page that is shown.
        QPointer<QWidget> page = new QWidget;
        hub->setWidget(page);
        // The message must really appear: Qt Test fails a test whose announced message never came.
        // This ties the check to the hub's exact text.
        QTest::ignoreMessage(QtDebugMsg, "Widget is NULL!");
        hub->setWidget(nullptr);
        QVERIFY(page && isInside(page, &hub->window()));

        // The argument sets the tick of the automatic update action and does not decide whether
        // the window is shown; false shows it too.
        hub->showMainWindow(false);
        QVERIFY(hub->window().isVisible());
        QVERIFY(!form.actionAutoUpdates->isChecked());
        hub->showMainWindow(true);
        QVERIFY(form.actionAutoUpdates->isChecked());
    }

    void startDialogComesAndGoes()
    {
        hub->window().resize(800, 600);
        // A connection is set first so that the checks below prove that showing the start dialog
        // ends it, both in the tool bar and in the hub's state.
        hub->setConnectionState(ConnectionLocal);
        hub->showInitialDialog();
        QVERIFY(!hub->window().form().actionLocally->isChecked());
        QCOMPARE(hub->currentConnectionState(), ConnectionNone);
        core::InitialDialog& start = hub->startDialog();
        QVERIFY(hub->window().isVisible());
        QVERIFY(hub->isInitialDialogVisible());
        const QPoint centre = hub->window().geometry().center();
        // Within the few pixels the platform's window frame may move the main window by.
        QVERIFY(qAbs(start.geometry().center().x() - centre.x()) <= 4);
        QVERIFY(qAbs(start.geometry().center().y() - centre.y()) <= 4);

        hub->acceptInitialDialog();
        QVERIFY(!hub->isInitialDialogVisible());
        QCOMPARE(start.result(), int(QDialog::Accepted));
    }

    void installationRecordPassesThrough()
    {
        core::InstalationInfoDialog::Installation record;
        record.installerName = QStringLiteral("Jana Nováková");
        record.address = QStringLiteral("Hlavní 1");
        hub->setInstallation(&record);
        // A null record leaves the stored one alone, so the data set just before must still come
        // back, and as unchanged.
        hub->setInstallation(nullptr);
        QCOMPARE(hub->installation(), record);
        QVERIFY(!hub->isInstallationChanged());
    }

    // The controller wires a plug-in's signals to the hub by signature; every one must land.
    void pluginSignalsReachTheHub()
    {
        QPluginLoader loader(testsupport::testPluginPath());
        QObject* plugin = loader.instance();
        QVERIFY2(plugin, qPrintable(loader.errorString()));

        // SIGNAL and SLOT produce plain text that is matched only at run time. A changed parameter
        // type or name therefore still compiles, and the connection simply fails.
        const char* const wiring[][2] = {
            {SIGNAL(inputStatesSignal(QList<IoState>)), SLOT(updateInputs(QList<IoState>))},
            {SIGNAL(outputStatesSignal(QList<IoState>)), SLOT(updateOutputs(QList<IoState>))},
            {SIGNAL(enableReload(bool)), SLOT(enableReload(bool))},
            {SIGNAL(setLoaderTimer(const QTimer*)), SLOT(setLoaderTimer(const QTimer*))},
            {SIGNAL(showInstallationInfo()), SLOT(showInstalationInfoDialog())},
            {SIGNAL(flashIndicator()), SLOT(flashIndicator())},
            {SIGNAL(close(bool, bool)), SLOT(close(bool, bool))},
            {SIGNAL(showLoaderSignal(bool, QString)), SLOT(showLoader(bool, QString))},
            {SIGNAL(setLoaderMax(int)), SLOT(setLoaderMax(int))},
            {SIGNAL(setLoaderValue(int)), SLOT(setLoaderValue(int))},
            {SIGNAL(connectionStateChangedSignal(ConnectionState)),
             SLOT(setConnectionState(ConnectionState))},
            {SIGNAL(enableHistorySignal(bool)), SLOT(enableHistory(bool))},
            {SIGNAL(enableImportSignal(bool)), SLOT(enableImport(bool))},
            {SIGNAL(deviceInfoChanged(DeviceInfo)), SLOT(setDeviceInfo(DeviceInfo))},
            {SIGNAL(historyAvaliable(bool)), SLOT(enableHistoryExport(bool))},
        };
        // connect() returns false when either signature is unknown, so each pair is checked, and
        // the slot's text in the message tells which one failed.
        for (const auto& w : wiring)
            QVERIFY2(QObject::connect(plugin, w[0], hub, w[1]), w[1]);

        hub->showMainWindow(true);
        auto* device = qobject_cast<Module::Device*>(plugin);
        QVERIFY(device);
        hub->setWidget(device->createWidget());

        // The plug-in's methods are called by name through the meta-object system. Plug-in and
        // test share a thread, so the call and the signal it emits are finished when it returns
        // and the result can be checked at once.
        QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, true), Q_ARG(QString, "Zápis"));
        QVERIFY(hub->window().overlay().isVisible());
        QMetaObject::invokeMethod(plugin, "emitSetLoaderTimer", Q_ARG(int, 400));
        QCOMPARE(hub->window().overlay().form().progressBar->maximum(), 400);
        QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, false), Q_ARG(QString, QString()));
        QVERIFY(!hub->window().overlay().isVisible());

        QMetaObject::invokeMethod(plugin, "emitConnectionStateChanged",
                                  Q_ARG(ConnectionState, ConnectionLocal));
        QCOMPARE(hub->currentConnectionState(), ConnectionLocal);
        QMetaObject::invokeMethod(plugin, "emitEnableImport", Q_ARG(bool, true));
        QVERIFY(!hub->window().viewTabBar()->isHidden());
        QMetaObject::invokeMethod(plugin, "emitHistoryAvaliable", Q_ARG(bool, true));
        QVERIFY(hub->window().form().actionExportEvents->isEnabled());

        // A plug-in that ends the work after a wrong password: no question, back to the start.
        QPointer<QWidget> page = hub->window().findChild<QWidget*>(QStringLiteral("testDeviceWidget"));
        QVERIFY(page);
        core->calls.clear();
        // The arguments are `quit` false and `force` true, so the only call expected is the return
        // to the start, with no askSaveBeforeLeave() before it.
        QMetaObject::invokeMethod(plugin, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
        QCOMPARE(core->calls, QStringList{"switchedToInitial()"});
        QVERIFY(hub->isInitialDialogVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.isNull());
        QVERIFY(!takeQuitRequest());

        // The controller and its hub go before the plug-in is unloaded, because widgets made by
        // the plug-in run code from its library and must not outlive it. The reset in cleanup()
        // then finds an empty pointer and does nothing.
        core.reset();
        loader.unload();
    }
};

MORVANE_TEST_MAIN(TestGui)
#include "tst_gui.moc"

/*
 * Stands between the controller and the windows: it owns the start dialog, the main window and the
 * installation dialog, passes the user's signals to the controller and the controller's requests
 * to the windows. Some controller operations are typed calls, others are looked up by name at run
 * time, and a failed lookup gives a warning instead of a compile error. The connection state is
 * kept here and in the main window, and setConnectionState changes both. Leaving a session goes
 * through close(), which asks about unsaved changes before anything is taken down. Several methods
 * process events or run a dialog, so other slots may run before they return.
 */
#include "gui.h"

#include "configurationsavequery.h"
#include "core.h"
#include "importsavedialog.h"
#include "remoteconnectiondialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextStream>

namespace core {

namespace {
const QString defaultStyleResource = QStringLiteral(":/styles/defaultStyle.qss");
// Read once in the constructor and written by enableTooltips; both must use the same key.
const QString tooltipsKey = QStringLiteral("showTooltips");

// Operations of the controller that the hub calls by name, so that a missing one is
// reported plainly instead of silently doing nothing.
void reportMissing(const char* operation)
{
    qWarning() << "The controller has no operation" << operation;
}
} // namespace

// Without settings, or without a stored value, tooltips start enabled. The main window is built
// before the two dialogs that are handed its address.
Gui::Gui(QApplication* app, QSettings* settings, Core* core, bool autoUpdates, QObject* parent)
    : QObject(parent), app(app), core(core), mainWindow(settings, autoUpdates, nullptr),
      initialDialog(settings, &mainWindow), settings(settings),
      tooltipsEnabled(settings ? settings->value(tooltipsKey, true).toBool() : true),
      connectionState(ConnectionNone), instalationInfoDialog(&mainWindow)
{
    // A filter on the application sees the events of its widgets before they do, so one place can
    // silence the tooltips of all windows.
    if (app)
        app->installEventFilter(this);
    makeConnections();
    initialDialog.attachTaskbarButton();
    // Modal even when shown without exec(), so the main window behind it takes no input while the
    // start dialog is up.
    initialDialog.setModal(true);
}

// The filter is removed before the members go: destroying the windows can still send events
// through the application, and eventFilter reads a member. An application passed in must therefore
// outlive this object.
Gui::~Gui()
{
    if (app)
        app->removeEventFilter(this);
}

// Connects by text, so the controller's slots are matched only at run time. SIGNAL() and SLOT()
// put one code digit before the name, as in "2rejected()"; adding 1 skips it in the message. A
// null controller is reported in the same way as a slot that does not exist.
void Gui::connectToController(const QObject* sender, const char* signal, const char* slot)
{
    if (!core || !QObject::connect(sender, signal, core, slot))
        qWarning() << "Unable to connect" << signal + 1 << "to the controller's" << slot + 1;
}

// Signals that need work here go to a slot of this class; the rest go straight to the controller.
// Renaming a controller slot named in a SLOT() still compiles and shows only as a warning when
// this runs, so change both together.
void Gui::makeConnections()
{
    InitialDialog* start = &initialDialog;
    MainWindow* main = &mainWindow;

    connect(start, &InitialDialog::localDeviceSelected, this, &Gui::localDeviceSelected);
    connectToController(start, SIGNAL(rejected()), SLOT(quit()));
    connectToController(start, SIGNAL(switchedToLocal()), SLOT(switchedToLocal()));
    connectToController(start, SIGNAL(switchedToInitial()), SLOT(switchedToInitial()));
    // The signal is overloaded, and qOverload picks the version that takes a QString.
    connect(start, qOverload<QString>(&InitialDialog::languageSelected), this, &Gui::languageSelected);
    connect(start, &InitialDialog::configurationSelected, this, &Gui::configurationSelected);
    connectToController(start, SIGNAL(remotePathSelected(QString)), SLOT(remotePathSelected(QString)));
    connect(start, &InitialDialog::deviceTypeSelected, this, &Gui::remoteDeviceTypeSelected);

    connectToController(main, SIGNAL(loadConfigurationSignal()), SLOT(reloadConfiguration()));
    // The lambda passes on the one flag and leaves force at its default, so a close from the
    // window always asks about unsaved changes.
    connect(main, &MainWindow::closeSignal, this, [this](bool quit) { close(quit); });
    connect(main, &MainWindow::remotelyToggledSignal, this, &Gui::remotelyToggled);
    connect(main, &MainWindow::locallyToggledSignal, this, &Gui::locallyToggled);
    connect(main, &MainWindow::languageSelected, this, &Gui::languageSelected);
    connectToController(main, SIGNAL(actualSelected()), SLOT(showActual()));
    connectToController(main, SIGNAL(historySelected()), SLOT(showHistory()));
    connectToController(main, SIGNAL(importSelected()), SLOT(showImport()));
    connectToController(main, SIGNAL(configurationSaveRequest(bool)), SLOT(configurationSaveRequest(bool)));
    connectToController(main, SIGNAL(configurationResetRequested()), SLOT(resetDevice()));
    connectToController(main, SIGNAL(configurationImportRequested()), SLOT(configurationImportRequested()));
    connectToController(main, SIGNAL(configurationExportRequested()), SLOT(configurationExportRequested()));
    connect(main, &MainWindow::checkFirmware, this, &Gui::checkFirmware);
    connect(main, &MainWindow::autoUpdatesToggled, this, &Gui::setAutoUpdates);
    connect(main, &MainWindow::enableTooltipsChanged, this, &Gui::enableTooltips);
    connect(main, &MainWindow::exportHistorySelected, this, &Gui::exportHistorySelected);
    connect(main, &MainWindow::showInstalationInfo, this, &Gui::showInstalationInfoDialog);
}

bool Gui::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the widget never shows its tooltip; other events go
    // on as usual.
    if (event->type() == QEvent::ToolTip && !tooltipsEnabled)
        return true;
    return QObject::eventFilter(watched, event);
}

// --- slots -----------------------------------------------------------------------------

void Gui::setDeviceInfo(DeviceInfo di)
{
    mainWindow.setDeviceInfo(di);
}

void Gui::updateInitialProgressBar(quint8 step)
{
    initialDialog.addProgress(step);
}

void Gui::setWidget(QWidget* widget)
{
    if (!widget) {
        qDebug() << "Widget is NULL!";
        return;
    }
    mainWindow.setWidget(widget);
}

// If the resource cannot be opened, the application keeps the sheet it had, and the start dialog
// still reloads its own style.
void Gui::reloadStyle()
{
    QFile file(defaultStyleResource);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString sheet = QTextStream(&file).readAll();
        if (app)
            app->setStyleSheet(sheet);
        file.close();
    } else {
        qDebug().noquote() << QStringLiteral("Unable to open default style file! ") + defaultStyleResource;
    }
    initialDialog.reloadStyle();
}

void Gui::reloadStyleClicked()
{
    // A direct call by name runs before invokeMethod returns, and gives false when the controller
    // has no such method.
    if (!core || !QMetaObject::invokeMethod(core, "applyPluginStyle", Qt::DirectConnection))
        reportMissing("applyPluginStyle()");
}

// An empty message keeps the overlay's previous text. Processing events at the end means that
// other slots, even ones started by the user, can run inside this call, so the caller should not
// count on its state being unchanged afterwards.
void Gui::showLoader(bool show, QString message)
{
    Loader& overlay = mainWindow.overlay();
    if (show) {
        if (!message.isEmpty())
            overlay.setMessage(message);
        overlay.showOverlay();
    } else {
        overlay.hideOverlay();
    }
    // Paint the change before the caller goes on with its long operation.
    QCoreApplication::processEvents();
}

void Gui::setLoaderTimer(const QTimer* timer)
{
    mainWindow.overlay().setTimer(timer);
    // Lets an answer that is already waiting (a socket's data) arrive inside the sender's call.
    QCoreApplication::processEvents();
}

void Gui::setLoaderMax(int max)
{
    mainWindow.overlay().setMax(max);
}

void Gui::setLoaderValue(int value)
{
    mainWindow.overlay().setValue(value);
}

// With quit the program ends, otherwise the start dialog comes back; force skips the question
// about unsaved changes. The question has to come first, since a refusal returns while the
// controller, the widget and the connection state are all still untouched.
void Gui::close(bool quit, bool force)
{
    if (!force) {
        // Starts as true, so leaving goes on when there is no controller or it lacks the
        // operation.
        bool mayLeave = true;
        if (!core || !QMetaObject::invokeMethod(core, "askSaveBeforeLeave", Qt::DirectConnection,
                                                Q_RETURN_ARG(bool, mayLeave)))
            reportMissing("askSaveBeforeLeave()");
        if (!mayLeave) {
            // A refusal also clears the window's closing mark, so the window is no longer taken to
            // be on its way out.
            mainWindow.clearClosing();
            return;
        }
    }

    if (quit) {
        // The controller ends the program: it stops starting work of the device from then on.
        if (!core || !QMetaObject::invokeMethod(core, "quit", Qt::DirectConnection))
            reportMissing("quit()");
    } else {
        initialDialog.resetLocalPage();
    }

    mainWindow.releaseWidget();
    // The device work has ended: no connection is left for the tool bar to show.
    setConnectionState(ConnectionNone);

    if (quit) {
        initialDialog.close();
    } else {
        showCentered(&initialDialog);
        initialDialog.showInitial();
    }
}

void Gui::updateInputs(QList<IoState> states)
{
    mainWindow.updateInputs(states);
}

void Gui::updateOutputs(QList<IoState> states)
{
    mainWindow.updateOutputs(states);
}

// Switching on connects first and loads the configuration only if that succeeded; switching off
// just disconnects. The calls are direct, so each step is finished before the next one starts.
void Gui::toggleConnection(ConfigurationSource source, bool on)
{
    if (!core) {
        reportMissing("connectSelectedDevice(ConfigurationSource,int)");
        return;
    }
    if (!on) {
        if (!QMetaObject::invokeMethod(core, "disconnectDevice", Qt::DirectConnection))
            reportMissing("disconnectDevice()");
        return;
    }
    // Receives the controller's result, which is possible only with a direct call. invokeMethod's
    // own return value says something else: whether the method was found and called, not whether
    // the device connected.
    bool connected = false;
    if (!QMetaObject::invokeMethod(core, "connectSelectedDevice", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, connected), Q_ARG(ConfigurationSource, source),
                                   Q_ARG(int, 0))) {
        reportMissing("connectSelectedDevice(ConfigurationSource,int)");
        return;
    }
    // A failed connection ends here quietly: nothing is loaded, and no missing operation is
    // reported.
    if (connected && !QMetaObject::invokeMethod(core, "loadConfiguration", Qt::DirectConnection))
        reportMissing("loadConfiguration()");
}

void Gui::locallyToggled(bool on)
{
    toggleConnection(SourceLocal, on);
}

void Gui::remotelyToggled(bool on)
{
    toggleConnection(SourceRemote, on);
}

// Tab 1 is the history and tab 2 the import; tab 0 is the one to fall back on. Disabling either
// goes back to tab 0 first, even if the other one was showing. The bar is hidden only when both
// are disabled: after enableView(1, false) with tab 2 still enabled it stays visible.
void Gui::enableView(int tab, bool enable)
{
    QTabBar* bar = mainWindow.viewTabBar();
    if (!enable)
        bar->setCurrentIndex(0);
    bar->setTabEnabled(tab, enable);
    bar->setVisible(bar->isTabEnabled(1) || bar->isTabEnabled(2));
}

void Gui::enableHistory(bool enable)
{
    enableView(1, enable);
}

void Gui::enableImport(bool enable)
{
    enableView(2, enable);
}

void Gui::enableReload(bool enable)
{
    // A plug-in's save end enables it whatever the connection; a session without a unit has
    // nothing to read again.
    mainWindow.form().actionReloadConfiguration->setEnabled(enable && mainWindow.isConnected());
}

void Gui::incrementUpload(qint64 bytes)
{
    mainWindow.addUploaded(bytes);
}

void Gui::incrementDownload(qint64 bytes)
{
    mainWindow.addDownloaded(bytes);
}

// Keeps the copy here and the window's in step; setting only one of them would let the tool bar
// show a state the rest does not have.
void Gui::setConnectionState(ConnectionState state)
{
    connectionState = state;
    mainWindow.setConnectionState(state);
}

void Gui::enableHistoryExport(bool enable)
{
    mainWindow.form().actionExportEvents->setEnabled(enable);
}

// Hides the action altogether, while enableHistoryExport only greys out its own.
void Gui::enableExport(bool enable)
{
    mainWindow.form().actionExport->setVisible(enable);
}

// The dialog is a member, so what the user entered can still be read through installation() and
// isInstallationChanged() after exec() returns.
void Gui::showInstalationInfoDialog()
{
    instalationInfoDialog.exec();
}

void Gui::flashIndicator()
{
    mainWindow.flashIndicator();
}

// A typed call, checked by the compiler, so only a missing controller needs a test; the operations
// called by name also have to report a failed lookup.
void Gui::configurationSelected(QString path)
{
    if (core)
        core->offlineConfigurationSelected(path);
}

void Gui::localDeviceSelected(DeviceInfo di)
{
    if (core)
        core->localDeviceSelected(di);
}

void Gui::languageSelected(QString lang)
{
    // Both language menus show the same choice.
    if (sender() == &mainWindow)
        initialDialog.checkLanguage(lang);

    QString applied;
    if (!core ||
        !QMetaObject::invokeMethod(core, "changeLanguage", Qt::DirectConnection,
                                   Q_RETURN_ARG(QString, applied), Q_ARG(QString, lang), Q_ARG(bool, true)))
        reportMissing("changeLanguage(QString,bool)");
    // The window shows the language the controller returned, which need not be the one asked for.
    mainWindow.setLanguage(applied);
}

void Gui::setAutoUpdates(bool on)
{
    if (core)
        core->setAutoUpdate(on);
}

// Takes effect with the next tooltip event, and is stored at once so that the constructor finds it
// at the next start.
void Gui::enableTooltips(bool on)
{
    tooltipsEnabled = on;
    if (settings)
        settings->setValue(tooltipsKey, on);
}

// --- plain operations ----------------------------------------------------------------------

void Gui::acceptInitialDialog()
{
    initialDialog.accept();
}

void Gui::setRemoteRecentConfigurations(QStringList paths)
{
    initialDialog.setRemoteRecentConfigurations(paths);
}

int Gui::currentTabIndex()
{
    return mainWindow.currentTabIndex();
}

void Gui::addFoundDevice(const DeviceInfo& di)
{
    initialDialog.addFoundDevice(di);
}

// 1 stands for the local connection and 2 for the remote one. Other numbers give null, which
// hideConnectionAction and showConnectionAction ignore.
QAction* Gui::connectionAction(int which) const
{
    switch (which) {
    case 1:
        return mainWindow.form().actionLocally;
    case 2:
        return mainWindow.form().actionRemotely;
    default:
        return nullptr;
    }
}

void Gui::hideConnectionAction(int which)
{
    if (QAction* action = connectionAction(which))
        action->setVisible(false);
}

void Gui::showConnectionAction(int which)
{
    if (QAction* action = connectionAction(which))
        action->setVisible(true);
}

void Gui::setRemoteEnabled(bool enable)
{
    // Found by its object name, so renaming the button in the start dialog breaks this without a
    // compile error; only the warning tells.
    if (auto* button = initialDialog.findChild<QAbstractButton*>(QStringLiteral("remoteButton")))
        button->setEnabled(enable);
    else
        qWarning() << "The start dialog has no remote button";
}

int Gui::askImportSave()
{
    // The overlay stays on top and is application-modal; it would block the question.
    Loader& overlay = mainWindow.overlay();
    overlay.hideOverlay();
    ImportSaveDialog dialog;
    dialog.exec();
    // The overlay comes back whatever the answer was, with the message it had, so the caller's
    // operation goes on behind it.
    overlay.showOverlay();
    // The answer is the dialog's code field, not the result of exec(); askSaveChanges does the
    // same.
    return dialog.code;
}

// A cancelled dialog gives three empty strings rather than an empty list, so a caller has to look
// at the contents, not the size. On acceptance one empty string is added after the dialog's own
// values.
QStringList Gui::askRemoteAccess(const DeviceInfo& di, bool phoneRequired)
{
    RemoteConnectionDialog dialog(di, phoneRequired, &mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return {QString(), QString(), QString()};
    return dialog.values() << QString();
}

void Gui::disableLanguages(QSet<QString> blacklist)
{
    mainWindow.disableLanguages(blacklist);
}

bool Gui::isInitialDialogVisible()
{
    return initialDialog.isVisible();
}

InstalationInfoDialog::Installation Gui::installation()
{
    return instalationInfoDialog.installation();
}

bool Gui::isInstallationChanged()
{
    return instalationInfoDialog.changed();
}

int Gui::askSaveChanges(ConfigurationState state)
{
    ConfigurationSaveQuery query(int(state), &mainWindow);
    query.exec();
    return query.code;
}

void Gui::setConfigurationPath(QString path)
{
    mainWindow.setConfigurationPath(path);
}

void Gui::setLanguage(QString lang)
{
    mainWindow.setLanguage(lang);
}

// A null record changes nothing: the dialog keeps the installation it has.
void Gui::setInstallation(const InstalationInfoDialog::Installation* record)
{
    if (record)
        instalationInfoDialog.setInstallation(*record);
}

// Both windows have a language menu, and they must offer the same list with the same current
// entry.
void Gui::setLanguages(QStringList languages, QString current)
{
    initialDialog.setLanguages(languages, current);
    mainWindow.setLanguages(languages, current);
}

// The update mark is set before the window appears, and raising comes last so that it ends up
// above the other windows.
void Gui::showMainWindow(bool autoUpdates)
{
    mainWindow.setAutoUpdatesChecked(autoUpdates);
    mainWindow.restoreAndShow();
    mainWindow.activateWindow();
    mainWindow.raise();
}

void Gui::showInitialDialog()
{
    // The start dialog stands for no device work, whatever the tool bar showed before.
    setConnectionState(ConnectionNone);
    mainWindow.restoreAndShow();
    // Lets the main window's show events be handled before the dialog is placed and raised in
    // front of it.
    QCoreApplication::processEvents();
    showCentered(&initialDialog);
    initialDialog.raise();
}

void Gui::showDeviceTypes(QSet<QString> types)
{
    initialDialog.showDeviceTypes(types);
}

void Gui::showActualView()
{
    // The window's tab signals reach the controller directly: a silenced hub silences them too.
    const QSignalBlocker quiet(signalsBlocked() ? &mainWindow : nullptr);
    mainWindow.showActualView();
}

void Gui::showImportView()
{
    // Given a null pointer the blocker does nothing. Otherwise the window stays silent until this
    // function returns, when the blocker's destructor restores the earlier state.
    const QSignalBlocker quiet(signalsBlocked() ? &mainWindow : nullptr);
    mainWindow.showImportView();
}

void Gui::setTitleSource(ConfigurationSource source)
{
    mainWindow.setTitleSource(source);
}

} // namespace core

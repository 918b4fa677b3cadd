#pragma once

#include "configuration.h"
#include "deviceinfo.h"
#include "instalationinfodialog.h"
#include "pluginteardown.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class QEventLoop;
class QPluginLoader;
class QSettings;
class QTranslator;
class QWidget;

namespace Module {
class Device;
}

namespace core {

class GuiInterface;
class Vorx;

// The host's controller. It finds and loads the device plug-ins, keeps one per device
// type, prepares the start dialog's choices and searches for local devices; then it carries
// the work on one device: choosing its plug-in, wiring it to the hub, connecting, moving
// configurations between the plug-in and the database, and the firmware check.
// Its parts live in their own files: core.cpp (life cycle and configuration traffic),
// corepluginscan.cpp, corechoices.cpp, coredevicework.cpp, corefirmware.cpp; the deferred
// teardown of a plug-in is PluginTeardown's.
class Core : public QObject
{
    Q_OBJECT

public:
    // Builds the hub (application, settings, controller, automatic updates); the default builds the
    // program's.
    using GuiFactory = std::function<GuiInterface*(QApplication*, QSettings*, Core*, bool)>;

    Core(QApplication* application, QSettings* settings, QTranslator* appTranslator,
         QTranslator* qtTranslator, const QString& language, bool autoUpdate, const QString* startPath,
         const GuiFactory& guiFactory = GuiFactory());
    ~Core() override;

    void returnToInitial();
    void scanPlugins(QList<QPluginLoader*>& out);
    bool comparePluginVersions(QPluginLoader* newLoader, QPluginLoader* heldLoader);
    int searchLocalDevices();
    void buildLanguageMenu();

    // Read-only views for the hub and for tests.
    const QList<QPluginLoader*>& pluginLoaders() const { return loaders; }
    const QList<QPluginLoader*>& remotePluginLoaders() const { return remoteLoaders; }
    const QStringList& availableLanguages() const { return languages; }
    const QString& currentLanguage() const { return language; }
    bool isSearching() const { return searching; }
    bool isAutoUpdate() const { return autoUpdate; }
    Module::Device* currentDevice() const { return device; }
    ConfigurationSource currentSource() const { return source; }
    bool isFirmwareDeclined() const { return firmwareDeclined; }
    // An ended device work waits for the event loop to be destroyed; the scan follows it.
    bool isReloadPending() const { return teardown.isPending(); }
    bool areCredentialsChanged() const { return credentialsChanged; }

    // Runs the update client over the installed plug-ins; true when it started an installer.
    bool checkUpdatesAtStart();

signals:
    void allLocalDevicesFound();

public slots:
    void start();
    void switchedToInitial();
    void switchedToLocal();
    bool loadPlugins();
    // A device picked in the start dialog. While a search runs the choice waits for its end.
    virtual void localDeviceSelected(DeviceInfo info);
    // A database to work on offline (the command line's, or one picked in the start dialog).
    virtual void offlineConfigurationSelected(QString path);
    void remoteDeviceTypeSelected(QString type);
    void remotePathSelected(QString path);
    void offlineDeviceTypeSelected(QString type);
    void processSelectedDevice(DeviceInfo& info, const InstalationInfoDialog::Installation* installation);
    void quit();
    void setAutoUpdate(bool on);
    void deleteAllPlugins();

    // Device work, also reached by name from the hub.
    bool connectSelectedDevice(ConfigurationSource newSource, int attempt);
    void disconnectDevice();
    bool askSaveBeforeLeave();
    void saveAndWait();
    void onCloseSaveDone();
    QString changeLanguage(QString lang, bool notify);
    void applyPluginStyle();
    void showActual();
    void showHistory();
    void showImport();
    void resetDevice();

    // Configuration traffic.
    void loadConfiguration();
    // The main window's "Načti": marked edits are asked about first, as on leaving.
    void reloadConfiguration();
    void configurationSaveRequest(bool saveAs);
    void saveConfiguration(QString data);
    void configurationImportRequested();
    void configurationExportRequested();
    // The plug-in's word that what it handed over for the running save is now true: the unit
    // took the write, or the save goes to the database only. The held record is written.
    void onConfigurationTaken();
    // The end of every save the plug-in ran: a record still held is dropped.
    void onSaveDone();

    // The firmware check from the device menu (the hub's checkFirmware() signal) and the one
    // after a local connect. False: the device work is being ended, or leaving was cancelled.
    bool checkFirmware();
    bool checkFirmwareAfterConnect();

    // The tunnel's answer to its opening: a failure forgets newly entered credentials.
    void onDeviceConnection(bool successful);

private:
    // A call into the chosen plug-in, made as `plugin()->operation(...)`: ending the device work
    // meanwhile leaves the plug-in alive until the outermost such call has returned.
    PluginTeardown::Call plugin() { return teardown.call(device); }
    // Forgets the chosen plug-in at once and destroys it (its widget first) from the event loop,
    // never while a call into it or an emit from it may still be on the stack; the scan follows.
    void endDeviceWork();
    // After an ended device work is destroyed: the scan, then a choice that waited for it.
    void afterTeardown();

    // A choice from the start dialog that arrives while the plug-ins cannot be handed over (a search
    // is still inside one of them, or an ended device work is not torn down yet) waits until they
    // are loaded again; the latest choice counts. True when it was parked.
    bool parkChoice(std::function<void()> choice);
    void runParkedChoice();

    // False, after telling the user (unless the reader did) and showing the start dialog, when
    // reading a database gave no record.
    bool databaseOpened(const DeviceInfo& record, const QString& path, bool toldUser);

    void unloadLoaders(QList<QPluginLoader*>& list);
    void collectRemoteChoices();
    // Points the hub's device-type list at one of the two type slots, and only at that one.
    void routeDeviceTypeChoice(const char* slot);
    // The start dialog's type list of these plug-ins; a pick goes to `slot`.
    void showDeviceTypes(const QList<QPluginLoader*>& offered, const char* slot);
    // Reads a database chosen at the start dialog; false (and said) when it yields no device.
    bool readDatabase(const QString& path, DeviceInfo& record,
                      InstalationInfoDialog::Installation& installation);
    void wirePlugin(QObject* plugin);
    // False when the user chose to stay connected.
    bool leaveConnection();
    bool connectRemote(DeviceInfo& record, int attempt);
    // The Remote settings a connection to this record needs that are empty, by their keys.
    QStringList missingRemoteSettings(const DeviceInfo& record) const;
    void findRelay(DeviceInfo& record) const;
    void openTunnel(QObject* plugin, const VorxParameters& parameters);
    // Closes the tunnel's session and deletes it.
    void closeTunnel();
    bool runFirmwareCheck(bool fromMenu);
    // The plug-in's import filter whose patterns take the file's name (a catch-all one only when
    // no other does, the chosen one first); empty when none does.
    static QString importFilterFor(const QStringList& filters, const QString& path, const QString& chosen);
    // Writes the held record; a failure is told (unitTookIt: the unit has what the file has not).
    void writeHeldRecord(bool unitTookIt);
    void showConfigurationPath(const QString& path);

    std::unique_ptr<GuiInterface> gui;
    QApplication* application = nullptr;
    QList<QPluginLoader*> loaders;
    QList<QPluginLoader*> remoteLoaders;
    QPluginLoader* selectedLoader = nullptr;
    Module::Device* device = nullptr;
    QSettings* settings = nullptr;
    QTranslator* appTranslator = nullptr;
    QTranslator* qtTranslator = nullptr;
    QStringList languages;
    QString language;
    ConfigurationSource source = SourceNone;
    std::unique_ptr<DeviceInfo> pendingSelection;
    std::function<void()> pendingChoice; // any other choice made while the plug-ins were busy
    bool searching = false;
    bool searchStopped = false;
    bool autoUpdate = true;
    const QString* startPath = nullptr;
    bool firmwareDeclined = false;
    QString offlinePath;
    bool saveAs = false;
    bool saveSilently = false;
    bool storeFailed = false; // the last database write failed (not a cancelled file dialog)
    bool credentialsChanged = false;
    bool waitingForSave = false;
    // The record the running save stores once the plug-in says it is true; never on disk before.
    std::unique_ptr<Configuration::Record> held;
    // The plug-in was asked to write and has neither said the save was taken nor ended it.
    bool writePending = false;
    bool writeRefused = false;      // the last save ended without the unit taking it
    QSet<QString> passwordTold;     // databases of this device work whose password mismatch was told
    QString shownPath;              // the database path the hub shows
    bool quitting = false;          // the program has decided to end
    QPointer<QWidget> pluginWidget; // the chosen plug-in's widget, given to the hub
    QList<QEventLoop*> saveLoops;   // saveAndWait's waits, innermost last
    PluginTeardown teardown{this, [this] { afterTeardown(); }};
    bool searchAfterReload = false; // the local page was opened while the plug-ins were reloading
    QPointer<Vorx> tunnel;          // the remote session's tunnel, a child of the controller
};

} // namespace core

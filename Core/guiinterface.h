#pragma once

#include "deviceinfo.h"
#include "instalationinfodialog.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QApplication;
class QObject;
class QSettings;
class QWidget;

namespace core {

class Core;

// What the controller asks of the interface hub while it loads plug-ins and
// searches for devices. The hub implements it; tests put a recording fake in its place.
class GuiInterface
{
public:
    virtual ~GuiInterface() = default;

    virtual void setLanguages(QStringList languages, QString current) = 0;
    virtual void reloadStyle() = 0;
    virtual void setRemoteEnabled(bool enable) = 0;
    virtual void setRemoteRecentConfigurations(QStringList paths) = 0;
    virtual bool isInitialDialogVisible() = 0;
    virtual void showInitialDialog() = 0;
    virtual void showLoader(bool show, QString message = QString()) = 0;
    virtual void addFoundDevice(const DeviceInfo& di) = 0;
    virtual void updateInitialProgressBar(quint8 step) = 0;

    // Device work.

    // The hub as a QObject: the controller connects plug-in signals to its slots, and the hub's
    // signals remoteDeviceTypeSelected(QString), checkFirmware() and exportHistorySelected() to
    // its own, by signature. Null leaves every such connection unmade (each one is logged).
    virtual QObject* hubObject() = 0;
    virtual void setTitleSource(ConfigurationSource source) = 0;
    virtual void setLanguage(QString lang) = 0;
    virtual void disableLanguages(QSet<QString> blacklist) = 0;
    virtual void setWidget(QWidget* widget) = 0;
    virtual void enableExport(bool enable) = 0;
    // The import view's tab.
    virtual void enableImport(bool enable) = 0;
    virtual void acceptInitialDialog() = 0;
    virtual void showMainWindow(bool autoUpdates) = 0;
    virtual void hideConnectionAction(int which) = 0;
    virtual void showConnectionAction(int which) = 0;
    virtual void setConnectionState(ConnectionState state) = 0;
    // The indicator last given to setConnectionState.
    virtual ConnectionState currentConnectionState() = 0;
    virtual void setDeviceInfo(DeviceInfo di) = 0;
    virtual void setInstallation(const InstalationInfoDialog::Installation* record) = 0;
    virtual bool isInstallationChanged() = 0;
    virtual InstalationInfoDialog::Installation installation() = 0;
    // Registration code, phone number and an empty third text; three empty texts when cancelled.
    virtual QStringList askRemoteAccess(const DeviceInfo& record, bool phoneRequired) = 0;
    // The unsaved-changes question: 0 write, 1 ignore, 2 cancel.
    virtual int askSaveChanges(ConfigurationState state) = 0;
    // The import question: 0 device only, 1 database and device, 2 cancel.
    virtual int askImportSave() = 0;
    virtual void showDeviceTypes(QSet<QString> types) = 0;
    virtual void showActualView() = 0;
    virtual void showImportView() = 0;
    // 0 actual, 1 history, 2 import.
    virtual int currentTabIndex() = 0;
    virtual void setConfigurationPath(QString path) = 0;
    // Ends device work: asks first unless forced; quits the program or returns to the start dialog.
    virtual void close(bool quit, bool force) = 0;
};

// Builds the program's hub for a controller (application, settings, controller, automatic updates).
GuiInterface* createGui(QApplication* app, QSettings* settings, Core* core, bool autoUpdate);

} // namespace core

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

    // Device work. The defaults do nothing, so that a hub built before these existed still
    // compiles; the program's hub overrides every one of them.

    // The hub as a QObject: the controller connects plug-in signals to its slots, and the hub's
    // signals remoteDeviceTypeSelected(QString), checkFirmware() and exportHistorySelected() to
    // its own, by signature. Null leaves every such connection unmade (each one is logged).
    virtual QObject* hubObject() { return nullptr; }
    virtual void setTitleSource(ConfigurationSource source) { Q_UNUSED(source) }
    virtual void setLanguage(QString lang) { Q_UNUSED(lang) }
    virtual void disableLanguages(QSet<QString> blacklist) { Q_UNUSED(blacklist) }
    virtual void setWidget(QWidget* widget) { Q_UNUSED(widget) }
    virtual void enableExport(bool enable) { Q_UNUSED(enable) }
    // The import view's tab.
    virtual void enableImport(bool enable) { Q_UNUSED(enable) }
    virtual void acceptInitialDialog() {}
    virtual void showMainWindow(bool autoUpdates) { Q_UNUSED(autoUpdates) }
    virtual void hideConnectionAction(int which) { Q_UNUSED(which) }
    virtual void showConnectionAction(int which) { Q_UNUSED(which) }
    virtual void setConnectionState(ConnectionState state) { Q_UNUSED(state) }
    // The indicator last given to setConnectionState.
    virtual ConnectionState currentConnectionState() { return ConnectionNone; }
    virtual void setDeviceInfo(DeviceInfo di) { Q_UNUSED(di) }
    virtual void setInstallation(const InstalationInfoDialog::Installation* record) { Q_UNUSED(record) }
    virtual bool isInstallationChanged() { return false; }
    virtual InstalationInfoDialog::Installation installation() { return {}; }
    // Registration code, phone number and an empty third text; three empty texts when cancelled.
    virtual QStringList askRemoteAccess(const DeviceInfo& record, bool phoneRequired)
    {
        Q_UNUSED(record)
        Q_UNUSED(phoneRequired)
        return {QString(), QString(), QString()};
    }
    // The unsaved-changes question: 0 write, 1 ignore, 2 cancel.
    virtual int askSaveChanges(ConfigurationState state)
    {
        Q_UNUSED(state)
        return 2;
    }
    // The import question: 0 device only, 1 database and device, 2 cancel.
    virtual int askImportSave() { return 2; }
    virtual void showDeviceTypes(QSet<QString> types) { Q_UNUSED(types) }
    virtual void showActualView() {}
    virtual void showImportView() {}
    // 0 actual, 1 history, 2 import.
    virtual int currentTabIndex() { return 0; }
    virtual void setConfigurationPath(QString path) { Q_UNUSED(path) }
    // Ends device work: asks first unless forced; quits the program or returns to the start dialog.
    virtual void close(bool quit, bool force) { Q_UNUSED(quit) Q_UNUSED(force) }
};

// Builds the program's hub for a controller (application, settings, controller, automatic updates).
GuiInterface* createGui(QApplication* app, QSettings* settings, Core* core, bool autoUpdate);

} // namespace core

#pragma once

#include "deviceinfo.h"

#include <QString>
#include <QStringList>

class QApplication;
class QSettings;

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
};

// Builds the program's hub for a controller (application, settings, controller, automatic updates).
GuiInterface* createGui(QApplication* app, QSettings* settings, Core* core, bool autoUpdate);

} // namespace core

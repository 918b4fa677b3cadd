#pragma once

#include "core.h"
#include "gui.h"
#include "recordinggui.h"

#include <QApplication>
#include <QStringList>

// The controller's own calls of the hub are not under test here; they go to this stand-in.
using SilentGui = testsupport::RecordingGui;

// A controller that records what the hub asks of it and answers from its fields. Its slots
// take the controller's names, so the hub's connections and calls by name reach them. The hub
// under test is made once this object is complete, so that it connects to these slots.
class RecordingCore : public core::Core
{
    Q_OBJECT

public:
    explicit RecordingCore(QSettings* settings, bool autoUpdate = true)
        : core::Core(qobject_cast<QApplication*>(QCoreApplication::instance()), settings, nullptr, nullptr,
                     QStringLiteral("cs"), autoUpdate, nullptr,
                     [](QApplication*, QSettings*, core::Core*, bool) { return new SilentGui; })
    {
        realHub = new core::Gui(qobject_cast<QApplication*>(QCoreApplication::instance()), settings, this,
                                autoUpdate, this);
        realHub->reloadStyle();
    }

    ~RecordingCore() override { delete realHub; }

    core::Gui* hub() const { return realHub; }

    QStringList calls;
    bool mayLeave = true;
    bool connectResult = true;
    bool echoLanguage = true; // changeLanguage applies what it is asked for
    QString languageAnswer;   // ... otherwise answers this

private:
    core::Gui* realHub = nullptr;

public slots:
    void quit() { calls << QStringLiteral("quit()"); }
    void switchedToLocal() { calls << QStringLiteral("switchedToLocal()"); }
    void switchedToInitial() { calls << QStringLiteral("switchedToInitial()"); }
    void remotePathSelected(QString path) { calls << QStringLiteral("remotePathSelected(%1)").arg(path); }
    void loadConfiguration() { calls << QStringLiteral("loadConfiguration()"); }
    void reloadConfiguration() { calls << QStringLiteral("reloadConfiguration()"); }
    void showActual() { calls << QStringLiteral("showActual()"); }
    void showHistory() { calls << QStringLiteral("showHistory()"); }
    void showImport() { calls << QStringLiteral("showImport()"); }
    void configurationSaveRequest(bool saveAs)
    {
        calls << QStringLiteral("configurationSaveRequest(%1)").arg(saveAs ? "true" : "false");
    }
    void resetDevice() { calls << QStringLiteral("resetDevice()"); }
    void configurationImportRequested() { calls << QStringLiteral("configurationImportRequested()"); }
    void configurationExportRequested() { calls << QStringLiteral("configurationExportRequested()"); }
    void disconnectDevice() { calls << QStringLiteral("disconnectDevice()"); }
    bool connectSelectedDevice(ConfigurationSource source, int attempt)
    {
        calls << QStringLiteral("connectSelectedDevice(%1,%2)").arg(int(source)).arg(attempt);
        return connectResult;
    }
    bool askSaveBeforeLeave()
    {
        calls << QStringLiteral("askSaveBeforeLeave()");
        return mayLeave;
    }
    QString changeLanguage(QString lang, bool notify)
    {
        calls << QStringLiteral("changeLanguage(%1,%2)").arg(lang, notify ? "true" : "false");
        return echoLanguage ? lang : languageAnswer;
    }
    void applyPluginStyle() { calls << QStringLiteral("applyPluginStyle()"); }
    void localDeviceSelected(DeviceInfo info) override
    {
        calls << QStringLiteral("localDeviceSelected(%1)").arg(info.serialNumber);
    }
    void offlineConfigurationSelected(QString path) override
    {
        calls << QStringLiteral("offlineConfigurationSelected(%1)").arg(path);
    }
};

#pragma once

#include "deviceinfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class QPluginLoader;
class QSettings;
class QTranslator;

namespace Module {
class Device;
}

namespace core {

class GuiInterface;

// The host's controller. This half finds and loads the device plug-ins, keeps one per
// device type, prepares the start dialog's choices and searches for local devices.
class Core : public QObject
{
    Q_OBJECT

public:
    // Builds the hub (application, settings, controller, automatic updates); the default builds the program's.
    using GuiFactory = std::function<GuiInterface*(QApplication*, QSettings*, Core*, bool)>;

    Core(QApplication* application, QSettings* settings, QTranslator* appTranslator, QTranslator* qtTranslator,
         const QString& language, bool autoUpdate, const QString* startPath,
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
    void quit();
    void setAutoUpdate(bool on);
    void deleteAllPlugins();

private:
    void unloadLoaders(QList<QPluginLoader*>& list);
    void collectRemoteChoices();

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
    bool searching = false;
    bool searchStopped = false;
    bool autoUpdate = true;
    const QString* startPath = nullptr;
    bool firmwareDeclined = false;
};

} // namespace core

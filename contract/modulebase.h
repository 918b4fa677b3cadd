#pragma once

#include "device.h"

#include <QObject>
#include <QPointer>

namespace Framework {
class Widget;
}

namespace Module {

class ConnectorBase;

// The QObject side of ModuleBase. moc makes qt_metacast answer "DEVICE" (the interface id)
// and "Device" (the base as spelled), but not the qualified "Module::Device"; this answers it.
class DeviceObject : public QObject
{
public:
    void* qt_metacast(const char* className) override;
};

// Partial implementation of the device interface for plug-in authors. A subclass supplies at
// least isRemoteCapable(), deviceType() and reserved(); the rest has harmless defaults.
class ModuleBase : public DeviceObject, public Device
{
    Q_OBJECT
    // qt_metacast answers the interface id "DEVICE", from the base spelled above "Device", and
    // through DeviceObject "Module::Device".
    Q_INTERFACES(Module::Device)
public:
    // The connector is not owned.
    explicit ModuleBase(ConnectorBase* connector);
    ~ModuleBase() override;

    const DeviceInfo* findConnected() override;
    QWidget* createWidget() override;
    void loadStyle(const QString& rootPath) override;
    void loadConfiguration(const QByteArray& data, bool import, const QString& path) override;
    void disconnectDevice() override;
    bool connectDevice(ConfigurationSource source) override;
    QString version() override;
    DeviceInfo* deviceInfo() override;
    void saveConfigurationToDevice() override;
    void configurationWasNotSaved() override;
    void languageChanged() override;
    void showActual() override;
    void showHistory() override;
    void showImport() override;
    bool requiresPhoneNumber() override;
    void resetDevice() override;
    ConfigurationState configurationState() override;
    QStringList importFilters() override;
    QStringList exportFilters() override;
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath) override;
    bool listFirst() override;
    QSet<QString> languageBlacklist() override;

    // Nothing calls it; it keeps the class abstract for its authors.
    virtual void reserved() = 0;

public slots:
    void vorxTalkRecieved(const QByteArray& recieved) override;
    void vorxOpenResult(bool opened) override;
    void vorxBulkFileRecieved(const QByteArray& file) override;
    void vorxBulkFileUploaded(bool state) override;
    void exportHistory() override;
    bool uploadFirmware(QString path) override;
    bool uploadFirmware();
    void configurationSaveRequest() override;

protected:
    // The host's main window takes the widget over and may delete it; a guarded pointer
    // lets createWidget() build a fresh one instead of handing out a dead one.
    QPointer<Framework::Widget> widget;
    ConnectorBase* connector;
    int reservedValue = 0;
};

} // namespace Module

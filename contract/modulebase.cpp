/*
 * Answers the device interface with neutral defaults, so a plug-in overrides just what its device
 * supports. The working parts share info, the module's own device record, and the connector, which
 * may be null. connectDevice() takes the serial number from info, so that must be filled in first,
 * and findConnected() copies three vorx fields from info into the record it returns.
 */
#include "modulebase.h"

#include "connectorbase.h"
#include "widget.h"

#include <QDebug>

#include <cstring>

namespace Module {

void* DeviceObject::qt_metacast(const char* className)
{
    // The cast crosses from the QObject side to the Device base and yields that base's own
    // address, which a caller turning the void pointer back into a Device needs.
    if (className && std::strcmp(className, "Module::Device") == 0)
        return dynamic_cast<Device*>(this);
    return QObject::qt_metacast(className);
}

ModuleBase::ModuleBase(ConnectorBase* connector) : connector(connector) {}

ModuleBase::~ModuleBase()
{
    // A widget the host never took over is still ours.
    if (widget && !widget->parent())
        delete widget.data();
}

const DeviceInfo* ModuleBase::findConnected()
{
    qDebug() << Q_FUNC_INFO;
    if (!connector)
        return nullptr;
    DeviceInfo* device = connector->findNextConnected();
    if (device) {
        // The connector's record is changed in place: with enc 2 in info and 0 in the record, the
        // caller sees 2, while port stays as the connector set it.
        device->vorx.enc = info.vorx.enc;
        device->vorx.ms = info.vorx.ms;
        device->vorx.sessionHack = info.vorx.sessionHack;
    }
    return device;
}

QWidget* ModuleBase::createWidget()
{
    if (!widget)
        widget = new Framework::Widget(false, nullptr);
    return widget.data();
}

void ModuleBase::loadStyle(const QString&) {}

void ModuleBase::loadConfiguration(const QByteArray&, bool, const QString&) {}

void ModuleBase::disconnectDevice() {}

bool ModuleBase::connectDevice(ConfigurationSource source)
{
    return connector && connector->connectDevice(source, info.serialNumber);
}

QString ModuleBase::version()
{
    return QString();
}

DeviceInfo* ModuleBase::deviceInfo()
{
    // This is the member itself, not a copy, so a caller's edits reach the next connectDevice()
    // and findConnected().
    return &info;
}

void ModuleBase::saveConfigurationToDevice() {}

void ModuleBase::configurationWasNotSaved() {}

void ModuleBase::languageChanged() {}

void ModuleBase::showActual() {}

void ModuleBase::showHistory() {}

void ModuleBase::showImport() {}

bool ModuleBase::requiresPhoneNumber()
{
    return false;
}

void ModuleBase::resetDevice() {}

ConfigurationState ModuleBase::configurationState()
{
    return ConfigurationState();
}

QStringList ModuleBase::importFilters()
{
    return QStringList();
}

QStringList ModuleBase::exportFilters()
{
    return QStringList();
}

FirmwareCheckResult ModuleBase::checkFirmware(QString&, QString&, QString)
{
    return FirmwareUpToDate;
}

bool ModuleBase::listFirst()
{
    return false;
}

QSet<QString> ModuleBase::languageBlacklist()
{
    return QSet<QString>();
}

void ModuleBase::vorxTalkRecieved(const QByteArray&) {}

void ModuleBase::vorxOpenResult(bool) {}

void ModuleBase::vorxBulkFileRecieved(const QByteArray&) {}

void ModuleBase::vorxBulkFileUploaded(bool) {}

void ModuleBase::exportHistory() {}

bool ModuleBase::uploadFirmware(QString)
{
    return true;
}

bool ModuleBase::uploadFirmware()
{
    // The call is virtual, so a subclass's override of the path version runs, with an empty path.
    return uploadFirmware(QString());
}

void ModuleBase::configurationSaveRequest() {}

} // namespace Module

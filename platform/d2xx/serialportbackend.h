#pragma once

#include "ftdidriver.h"

#include <QHash>
#include <QList>
#include <QString>

class QSerialPort;

namespace ftdidriver {

// Real units on Linux: the kernel's USB-serial driver exposes each unit as a serial port,
// whose USB description and serial number QSerialPortInfo reports.
class SerialPortBackend : public Backend
{
public:
    explicit SerialPortBackend(int writeTimeoutMs);
    ~SerialPortBackend() override;

    // A port the system list does not show (a pseudo-terminal), opened by its path.
    void addPort(const QString& path, const QString& description, const QString& serialNumber);

    Status createDeviceInfoList(quint32* count) override;
    Status getDeviceInfoList(DeviceNode* nodes, quint32* count) override;
    Status openBySerialNumber(const char* serialNumber, Handle* handle) override;
    Status setBaudRate(Handle handle, quint32 baudRate) override;
    Status write(Handle handle, const void* data, quint32 length, quint32* written) override;
    Status getStatus(Handle handle, quint32* rxBytes, quint32* txBytes, quint32* events) override;
    Status read(Handle handle, void* buffer, quint32 length, quint32* returned) override;
    Status setBreakOn(Handle handle) override;
    Status setBreakOff(Handle handle) override;
    Status getDeviceInfo(Handle handle, quint32* type, quint32* id, char* serialNumber,
                         char* description) override;
    Status close(Handle handle) override;
    Status getLibraryVersion(quint32* version) override;
    void sleepMs(int ms) override;

private:
    struct PortEntry
    {
        QString path;
        QString description;
        QString serialNumber;
    };
    struct OpenPort
    {
        QSerialPort* port = nullptr;
        PortEntry entry;
    };

    QList<PortEntry> enumerate() const;
    OpenPort* find(Handle handle);
    static bool lost(QSerialPort* port);

    int writeTimeoutMs;
    QList<PortEntry> extraPorts;
    QList<PortEntry> listed;
    QHash<quintptr, OpenPort> ports;
    quintptr nextHandle = 1;
};

} // namespace ftdidriver

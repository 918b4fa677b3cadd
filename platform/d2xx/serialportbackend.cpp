/*
 * Offers serial ports through the driver interface. Listing takes a snapshot that the following
 * node query copies from, while opening enumerates afresh and stores the port under a numeric
 * handle. Later calls look that handle up and refuse it once the port is lost. The calling thread
 * runs no event loop during an exchange, so write and getStatus move the bytes themselves with
 * QSerialPort's waiting calls.
 */
#include "serialportbackend.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <cstring>

namespace ftdidriver {

namespace {
// Zeroes the whole field, then copies at most size bytes. A serial number of 16 or more characters
// fills its field and leaves no terminator, so readers must limit the length.
void copyText(char* target, int size, const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(size);
    std::memset(target, 0, size_t(size));
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
}
} // namespace

SerialPortBackend::SerialPortBackend(int writeTimeoutMs) : writeTimeoutMs(writeTimeoutMs) {}

// Deleting a QSerialPort also closes it, so handles left open by the caller end here.
SerialPortBackend::~SerialPortBackend()
{
    for (OpenPort& open : ports)
        delete open.port;
}

// Shows up in the device list only after the next createDeviceInfoList, but can be opened at once.
void SerialPortBackend::addPort(const QString& path, const QString& description, const QString& serialNumber)
{
    extraPorts.append({path, description, serialNumber});
}

QList<SerialPortBackend::PortEntry> SerialPortBackend::enumerate() const
{
    QList<PortEntry> entries;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        // Devices are opened by serial number, so a port without one could not be addressed.
        if (!info.serialNumber().isEmpty())
            entries.append({info.systemLocation(), info.description(), info.serialNumber()});
    }
    // Added ports come last, so a system port with the same serial number wins when opening.
    entries.append(extraPorts);
    return entries;
}

// The handle is a number, not an address. The returned pointer refers into the container and must
// not be kept after close() removes the entry.
SerialPortBackend::OpenPort* SerialPortBackend::find(Handle handle)
{
    auto it = ports.find(reinterpret_cast<quintptr>(handle));
    return it == ports.end() ? nullptr : &it.value();
}

// QSerialPort reports ResourceError when a device disappears, and the port object may still count
// as open then.
bool SerialPortBackend::lost(QSerialPort* port)
{
    return !port->isOpen() || port->error() == QSerialPort::ResourceError;
}

Status SerialPortBackend::createDeviceInfoList(quint32* count)
{
    // Keeps the snapshot, so that the count reported here and the nodes copied later describe the
    // same devices.
    listed = enumerate();
    *count = quint32(listed.size());
    return StatusOk;
}

Status SerialPortBackend::getDeviceInfoList(DeviceNode* nodes, quint32* count)
{
    // The incoming count is the capacity of nodes: room for 2 with 5 devices listed fills 2, and
    // before any listing the result is 0.
    const quint32 n = qMin(*count, quint32(listed.size()));
    for (quint32 i = 0; i < n; ++i) {
        nodes[i] = DeviceNode();
        copyText(nodes[i].serialNumber, SerialNumberSize, listed.at(int(i)).serialNumber);
        copyText(nodes[i].description, DescriptionSize, listed.at(int(i)).description);
    }
    *count = n;
    return StatusOk;
}

// Needs a terminated serial number, which a DeviceNode field does not guarantee. The first match
// decides: if it cannot be opened, no later entry is tried.
Status SerialPortBackend::openBySerialNumber(const char* serialNumber, Handle* handle)
{
    *handle = nullptr;
    const QString wanted = QString::fromLatin1(serialNumber);
    const auto entries = enumerate();
    for (const PortEntry& entry : entries) {
        if (entry.serialNumber != wanted)
            continue;
        auto* port = new QSerialPort;
        port->setPortName(entry.path);
        // The driver library's defaults, which the link never changes: 8N1, no flow control.
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::ReadWrite)) {
            delete port;
            return StatusDeviceNotOpened;
        }
        const quintptr id = nextHandle++;
        ports.insert(id, {port, entry});
        *handle = reinterpret_cast<Handle>(id);
        return StatusOk;
    }
    return StatusDeviceNotFound;
}

Status SerialPortBackend::setBaudRate(Handle handle, quint32 baudRate)
{
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    return open->port->setBaudRate(qint32(baudRate)) ? StatusOk : StatusInvalidParameter;
}

// The timeout applies to each wait, so a slow write continues as long as bytes keep leaving. With
// an empty queue before, 10 bytes accepted and 4 still queued at the timeout give 6 with StatusOk,
// so callers must compare written with length.
Status SerialPortBackend::write(Handle handle, const void* data, quint32 length, quint32* written)
{
    *written = 0;
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    QSerialPort* port = open->port;
    const qint64 accepted = port->write(static_cast<const char*>(data), qint64(length));
    if (accepted < 0)
        return StatusIoError;
    // QSerialPort sends only from an event loop or a wait; the link's thread is blocked in its exchange.
    while (port->bytesToWrite() > 0 && port->waitForBytesWritten(writeTimeoutMs)) {
    }
    *written = quint32(accepted - port->bytesToWrite());
    return lost(port) ? StatusIoError : StatusOk;
}

Status SerialPortBackend::getStatus(Handle handle, quint32* rxBytes, quint32* txBytes, quint32* events)
{
    *rxBytes = *txBytes = *events = 0;
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    QSerialPort* port = open->port;
    // Pull what the kernel holds into the port's buffer: nothing else fills it while the thread is blocked.
    port->waitForReadyRead(0);
    // Checked again because the wait above can be what discovers the removal. It must precede
    // clearError(), which would erase that evidence.
    if (lost(port))
        return StatusIoError;
    // A wait of 0 ms with no data ends in a timeout error; it is normal when polling and is
    // cleared.
    if (port->error() != QSerialPort::NoError)
        port->clearError();
    *rxBytes = quint32(qMin<qint64>(port->bytesAvailable(), 0xFFFFFFFF));
    *txBytes = quint32(qMin<qint64>(port->bytesToWrite(), 0xFFFFFFFF));
    return StatusOk;
}

// Does not wait: it takes what the port has buffered, possibly less than length or nothing.
// Polling getStatus first is what brings new bytes in.
Status SerialPortBackend::read(Handle handle, void* buffer, quint32 length, quint32* returned)
{
    *returned = 0;
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    const qint64 got = open->port->read(static_cast<char*>(buffer), qint64(length));
    if (got < 0)
        return StatusIoError;
    *returned = quint32(got);
    return StatusOk;
}

Status SerialPortBackend::setBreakOn(Handle handle)
{
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    return open->port->setBreakEnabled(true) ? StatusOk : StatusIoError;
}

Status SerialPortBackend::setBreakOff(Handle handle)
{
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    return open->port->setBreakEnabled(false) ? StatusOk : StatusIoError;
}

// Null outputs are skipped. The texts come from the entry stored at opening, so they need no new
// enumeration.
Status SerialPortBackend::getDeviceInfo(Handle handle, quint32* type, quint32* id, char* serialNumber,
                                        char* description)
{
    OpenPort* open = find(handle);
    if (!open || lost(open->port))
        return StatusInvalidHandle;
    if (type)
        *type = 0;
    if (id)
        *id = 0;
    if (serialNumber)
        copyText(serialNumber, SerialNumberSize, open->entry.serialNumber);
    if (description)
        copyText(description, DescriptionSize, open->entry.description);
    return StatusOk;
}

// Skips the lost() check, so that a port whose device was removed can still be released. The port
// is deleted before the erase, which invalidates the iterator holding it.
Status SerialPortBackend::close(Handle handle)
{
    auto it = ports.find(reinterpret_cast<quintptr>(handle));
    if (it == ports.end())
        return StatusInvalidHandle;
    it->port->close();
    delete it->port;
    ports.erase(it);
    return StatusOk;
}

Status SerialPortBackend::getLibraryVersion(quint32* version)
{
    *version = quint32(QT_VERSION);
    return StatusOk;
}

void SerialPortBackend::sleepMs(int ms)
{
    QThread::msleep(ulong(qMax(0, ms)));
}

} // namespace ftdidriver

#pragma once

// Our own small USB-serial driver interface with the semantics the KQ-31 port needs:
// a device list with USB descriptions, open by USB serial, reads polled through the
// receive-queue count, line BREAK. Backends: QtSerialPort (real units), a simulated
// bus (sim/kq31), or one loaded from a shared library named by MORVANE_D2XX_LIBRARY.

#include <QtGlobal>

#include <memory>

namespace ftdidriver {

using Status = quint32;
using Handle = void*; // opaque: never dereferenced outside the backend that made it

enum : Status
{
    StatusOk = 0,
    StatusInvalidHandle = 1,
    StatusDeviceNotFound = 2,
    StatusDeviceNotOpened = 3,
    StatusIoError = 4,
    StatusInvalidParameter = 6,
    StatusOtherError = 18
};

constexpr int SerialNumberSize = 16;
constexpr int DescriptionSize = 64;

struct DeviceNode
{
    quint32 flags = 0;
    quint32 type = 0;
    quint32 id = 0;
    quint32 locationId = 0;
    char serialNumber[SerialNumberSize] = {}; // not always terminated
    char description[DescriptionSize] = {};   // not always terminated
    Handle handle = nullptr;
};

class Backend
{
public:
    virtual ~Backend();

    // Number of attached devices; on failure the count is left untouched.
    virtual Status createDeviceInfoList(quint32* count) = 0;
    // Fills up to *count nodes and sets *count to the number filled.
    virtual Status getDeviceInfoList(DeviceNode* nodes, quint32* count) = 0;
    virtual Status openBySerialNumber(const char* serialNumber, Handle* handle) = 0;
    virtual Status setBaudRate(Handle handle, quint32 baudRate) = 0;
    virtual Status write(Handle handle, const void* data, quint32 length, quint32* written) = 0;
    virtual Status getStatus(Handle handle, quint32* rxBytes, quint32* txBytes, quint32* events) = 0;
    virtual Status read(Handle handle, void* buffer, quint32 length, quint32* returned) = 0;
    virtual Status setBreakOn(Handle handle) = 0;
    virtual Status setBreakOff(Handle handle) = 0;
    // serialNumber holds SerialNumberSize bytes, description DescriptionSize bytes.
    virtual Status getDeviceInfo(Handle handle, quint32* type, quint32* id, char* serialNumber,
                                 char* description) = 0;
    virtual Status close(Handle handle) = 0;
    virtual Status getLibraryVersion(quint32* version) = 0;

    // Every fixed wait of the port and the link goes through here, so that a simulated
    // backend can run them on its virtual clock.
    virtual void sleepMs(int ms) = 0;
};

// Name of the C function a backend library exports; it returns the library's backend,
// which stays owned by the library.
constexpr const char* BackendEntryName = "morvaneD2xxBackend";
using BackendEntry = Backend* (*)();

// Environment variable that names a backend library.
constexpr const char* BackendLibraryVariable = "MORVANE_D2XX_LIBRARY";

// The backend the program uses: the library named by MORVANE_D2XX_LIBRARY when it is set
// (a library that cannot be loaded gives a backend without devices and a log line),
// otherwise the QtSerialPort backend. writeTimeoutMs bounds the flush of one write.
std::shared_ptr<Backend> systemBackend(int writeTimeoutMs);

// Loads a backend library; null (with a warning) when it cannot be loaded.
std::shared_ptr<Backend> loadBackendLibrary(const QString& path);

} // namespace ftdidriver

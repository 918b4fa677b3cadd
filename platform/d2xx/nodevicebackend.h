#pragma once

#include "ftdidriver.h"

namespace ftdidriver {

// The backend of a program whose driver library could not be loaded: it lists no device
// and refuses every handle.
class NoDeviceBackend : public Backend
{
public:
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
};

} // namespace ftdidriver

/*
 * Answers driver calls without any hardware. Listing succeeds with a count of zero, so callers see
 * an ordinary empty bus, while opening finds nothing and gives a null handle. Calls that take a
 * handle are therefore refused.
 */
#include "nodevicebackend.h"

#include <QThread>

namespace ftdidriver {

Status NoDeviceBackend::createDeviceInfoList(quint32* count)
{
    *count = 0;
    return StatusOk;
}

Status NoDeviceBackend::getDeviceInfoList(DeviceNode*, quint32* count)
{
    *count = 0;
    return StatusOk;
}

Status NoDeviceBackend::openBySerialNumber(const char*, Handle* handle)
{
    *handle = nullptr;
    return StatusDeviceNotFound;
}

Status NoDeviceBackend::setBaudRate(Handle, quint32)
{
    return StatusInvalidHandle;
}

Status NoDeviceBackend::write(Handle, const void*, quint32, quint32* written)
{
    *written = 0;
    return StatusInvalidHandle;
}

Status NoDeviceBackend::getStatus(Handle, quint32* rxBytes, quint32* txBytes, quint32* events)
{
    *rxBytes = *txBytes = *events = 0;
    return StatusInvalidHandle;
}

Status NoDeviceBackend::read(Handle, void*, quint32, quint32* returned)
{
    *returned = 0;
    return StatusInvalidHandle;
}

Status NoDeviceBackend::setBreakOn(Handle)
{
    return StatusInvalidHandle;
}
Status NoDeviceBackend::setBreakOff(Handle)
{
    return StatusInvalidHandle;
}
// Leaves the output arguments untouched, unlike read and write, which zero their counts before
// refusing.
Status NoDeviceBackend::getDeviceInfo(Handle, quint32*, quint32*, char*, char*)
{
    return StatusInvalidHandle;
}
Status NoDeviceBackend::close(Handle)
{
    return StatusInvalidHandle;
}

Status NoDeviceBackend::getLibraryVersion(quint32* version)
{
    *version = 0;
    return StatusOtherError;
}

// Still waits in real time. A negative value becomes 0, since converting it to unsigned would give
// an enormous wait.
void NoDeviceBackend::sleepMs(int ms)
{
    QThread::msleep(ulong(qMax(0, ms)));
}

} // namespace ftdidriver

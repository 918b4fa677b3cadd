#pragma once

#include "deviceinfo.h"

#include <QObject>
#include <QString>

namespace Module {

// The local device link that a ConnectorBase drives; it may live in a worker thread.
class LocalConnectorBase : public QObject
{
    Q_OBJECT
public:
    explicit LocalConnectorBase(QObject* parent = nullptr);
    ~LocalConnectorBase() override;

    // Starts enumerating local devices: one deviceFound() per device, then allDevicesFound().
    virtual void searchDevices() = 0;
    // Opens the device with that serial number.
    virtual bool connectDevice(QString serialNumber) = 0;

signals:
    void deviceFound(DeviceInfo device);
    void allDevicesFound();
};

} // namespace Module

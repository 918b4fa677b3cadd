#pragma once

#include "deviceinfo.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QEventLoop;

namespace Module {

class LocalConnectorBase;

// Device search over one local connector, for plug-in authors.
// findNextConnected() hands out the devices of one search one by one and null at its end;
// each call waits at most waitTime ms (ContractTiming::searchWaitMs) for the next event.
class ConnectorBase : public QObject
{
    Q_OBJECT
public:
    ConnectorBase();
    ~ConnectorBase() override;

    // Next device of the current search, or null when the search is over (the next call starts a
    // new one). The record stays valid until the search is over; copy it before the next call.
    virtual DeviceInfo* findNextConnected();
    // SourceLocal: opens the device through the local connector. SourceRemote and SourceOffline
    // release the local connector (deferred) and answer false, as does any other source.
    virtual bool connectDevice(ConfigurationSource source, QString serialNumber);
    // Factory of the local connector; called once, on first use.
    virtual LocalConnectorBase* createLocalConnector() = 0;

    // The local connector, created on first use.
    LocalConnectorBase* localConnector();

protected:
    QPointer<LocalConnectorBase> localConnectorObject;
    QList<DeviceInfo> foundDevices; // a QList keeps the addresses of its large elements on append
    QTimer waitTimer;
    int nextIndex = 0;
    int waitTime;
    bool searchStarted = false;
    bool allFound = false;

private:
    void onDeviceFound(const DeviceInfo& device);
    void onAllDevicesFound();
    void endWait();
    void resetSearch();

    bool eventDuringCall = false; // a handler ran during the current call
    QEventLoop* waitLoop = nullptr;
    QMetaObject::Connection foundConnection;
    QMetaObject::Connection allFoundConnection;
};

} // namespace Module

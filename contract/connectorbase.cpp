/*
 * Turns the local connector's asynchronous search reports into a blocking, one-at-a-time call. The
 * first findNextConnected() of a search connects the two signals and starts the search; its
 * handlers store the result, set eventDuringCall and quit the nested event loop the call waits in.
 * Running out of devices, by report or by timeout, resets the state for a new search.
 */
#include "connectorbase.h"

#include "contracttiming.h"
#include "localconnectorbase.h"

#include <QDebug>
#include <QEventLoop>
#include <QThread>

namespace Module {

ConnectorBase::ConnectorBase()
    : QObject(nullptr), waitTimer(this), waitTime(ContractTiming::current().searchWaitMs)
{
    waitTimer.setSingleShot(true);
    connect(&waitTimer, &QTimer::timeout, this, &ConnectorBase::endWait);
}

ConnectorBase::~ConnectorBase()
{
    qDebug() << Q_FUNC_INFO;
    if (localConnectorObject) {
        // An object living in another thread must be deleted there.
        if (localConnectorObject->thread() == QThread::currentThread())
            delete localConnectorObject.data();
        else
            localConnectorObject->deleteLater();
    }
}

LocalConnectorBase* ConnectorBase::localConnector()
{
    // The QPointer turns null once the connector is destroyed, so the next use calls the factory
    // again.
    if (!localConnectorObject)
        localConnectorObject = createLocalConnector();
    return localConnectorObject.data();
}

DeviceInfo* ConnectorBase::findNextConnected()
{
    qDebug() << Q_FUNC_INFO;
    // Cleared before the search starts: a connector in this thread may report inside invokeMethod,
    // when no loop exists yet to quit, and the flag then skips the wait.
    eventDuringCall = false;
    waitTimer.start(waitTime);

    if (!searchStarted) {
        LocalConnectorBase* local = localConnector();
        if (local) {
            foundConnection =
                connect(local, &LocalConnectorBase::deviceFound, this, &ConnectorBase::onDeviceFound);
            allFoundConnection =
                connect(local, &LocalConnectorBase::allDevicesFound, this, &ConnectorBase::onAllDevicesFound);
            searchStarted = true;
            // Runs at once in this thread, or queued in the connector's own thread.
            QMetaObject::invokeMethod(local, [local] { local->searchDevices(); });
        } else {
            qWarning() << "No local connector; the search ends at once";
            allFound = true;
        }
    }

    if (!eventDuringCall && !allFound) {
        qDebug() << "loop start";
        QEventLoop loop;
        // Event handlers run inside the loop and may call this method again, so the outer loop is
        // put back afterwards.
        QEventLoop* outer = waitLoop;
        waitLoop = &loop;
        loop.exec();
        waitLoop = outer;
        qDebug() << "loop end";
    }
    waitTimer.stop();

    // With two devices found, calls return index 0 and 1; the third sees 2 >= 2 and clears the
    // list, which ends the life of the records handed out.
    if (nextIndex >= foundDevices.size()) {
        resetSearch();
        return nullptr;
    }
    return &foundDevices[nextIndex++];
}

bool ConnectorBase::connectDevice(ConfigurationSource source, QString serialNumber)
{
    switch (source) {
    case SourceLocal: {
        LocalConnectorBase* local = localConnector();
        if (!local)
            return false;
        // A blocking queued call would deadlock within one thread and never return from a stopped
        // one.
        if (local->thread() == QThread::currentThread() || !local->thread()->isRunning())
            return local->connectDevice(serialNumber);
        bool connected = false;
        QMetaObject::invokeMethod(
            local, [local, serialNumber] { return local->connectDevice(serialNumber); },
            Qt::BlockingQueuedConnection, &connected);
        return connected;
    }
    case SourceRemote:
    case SourceOffline:
        if (localConnectorObject)
            localConnectorObject->deleteLater();
        return false;
    default:
        return false;
    }
}

void ConnectorBase::onDeviceFound(const DeviceInfo& device)
{
    foundDevices.append(device);
    eventDuringCall = true;
    endWait();
    qDebug() << "deviceFound";
}

void ConnectorBase::onAllDevicesFound()
{
    allFound = true;
    eventDuringCall = true;
    endWait();
    qDebug() << "alldevicesFound";
}

void ConnectorBase::endWait()
{
    if (waitLoop)
        waitLoop->quit();
}

void ConnectorBase::resetSearch()
{
    searchStarted = false;
    foundDevices.clear();
    nextIndex = 0;
    waitTime = ContractTiming::current().searchWaitMs;
    allFound = false;
    // Left connected, the next search would append each device twice.
    disconnect(foundConnection);
    disconnect(allFoundConnection);
}

} // namespace Module

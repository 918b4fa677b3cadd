/*
 * Replays a script of timed search results in place of a real device search and records calls and
 * threads for the tests. FakeConnector copies its steps into the FakeLocalConnector it creates, so
 * steps and thread must be set before that happens. Each searchDevices() call then plays the whole
 * script again from the start.
 */
#pragma once

// Scripted stand-ins for a plug-in's local connector and connector.

#include "connectorbase.h"
#include "localconnectorbase.h"

#include <QThread>
#include <QTimer>

// {-1, false, "A"} reports device A inside the call; {10, true, {}} ends the search 10 ms after
// its start.
struct SearchStep
{
    int atMs; // < 0: emitted inside searchDevices() itself; else on a timer after the start
    bool end; // allDevicesFound() instead of a device
    QString serial;
};

class FakeLocalConnector : public Module::LocalConnectorBase
{
    Q_OBJECT
public:
    QList<SearchStep> steps;
    bool connectResult = true;
    int searches = 0;
    QThread* searchThread = nullptr;
    QThread* connectThread = nullptr;
    QStringList connected;

    void searchDevices() override
    {
        ++searches;
        searchThread = QThread::currentThread();
        for (const SearchStep& step : qAsConst(steps)) {
            // Times count from the start of the search, not from the previous step. With this as
            // context, fire() runs in the connector's own thread and is dropped if the connector
            // is deleted.
            if (step.atMs < 0)
                fire(step);
            else
                QTimer::singleShot(step.atMs, this, [this, step] { fire(step); });
        }
    }

    bool connectDevice(QString serialNumber) override
    {
        connectThread = QThread::currentThread();
        connected.append(serialNumber);
        return connectResult;
    }

private:
    void fire(const SearchStep& step)
    {
        if (step.end) {
            emit allDevicesFound();
            return;
        }
        DeviceInfo d;
        d.type = "KQ-FAKE";
        d.serialNumber = step.serial;
        // Derived from the serial, so a test can tell whose value it sees: "A" gives "RK-A".
        d.vorx.rk = "RK-" + step.serial;
        d.vorx.address = "relay.example";
        emit deviceFound(d);
    }
};

class FakeConnector : public Module::ConnectorBase
{
    Q_OBJECT
public:
    QList<SearchStep> steps;
    QThread* thread = nullptr; // the local connector is moved there
    int created = 0;

    // Null until a local connector exists. The cast holds because createLocalConnector() makes no
    // other type.
    FakeLocalConnector* fake() { return static_cast<FakeLocalConnector*>(localConnectorObject.data()); }
    bool hasLocalConnector() const { return !localConnectorObject.isNull(); }
    bool searchEnded() const { return allFound; }
    int currentWaitTime() const { return waitTime; }
    void setWaitTime(int ms) { waitTime = ms; }

    Module::LocalConnectorBase* createLocalConnector() override
    {
        ++created;
        // Created without a parent, since moveToThread() refuses an object that has one.
        auto* local = new FakeLocalConnector;
        local->steps = steps;
        if (thread)
            local->moveToThread(thread);
        return local;
    }
};

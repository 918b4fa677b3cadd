#pragma once

// The KQ-57K link on the simulated unit's pseudo-terminal.

#include "localconnector.h"
#include "portlister.h"

namespace bench {

// A port list of exactly that pseudo-terminal.
class OnePortLister : public moduleKQ_57K::PortLister
{
public:
    explicit OnePortLister(QString path) : path(std::move(path)) {}
    QList<moduleKQ_57K::SerialPortEntry> availablePorts() const override
    {
        return {{path, QString::fromLatin1(moduleKQ_57K::LocalConnector::portDescription)}};
    }

private:
    QString path;
};

// Lists the one port at `path` and selects the unit found on it.
inline void selectUnitAt(moduleKQ_57K::LocalConnector& link, const QString& path)
{
    link.setPortLister(std::make_shared<OnePortLister>(path));
    DeviceInfo found;
    // The search reports at once; later reports must not reach this frame.
    const QMetaObject::Connection report =
        QObject::connect(&link, &moduleKQ_57K::LocalConnector::deviceFound, [&](DeviceInfo d) { found = d; });
    link.getSerialDevices();
    QObject::disconnect(report);
    link.deviceSelected(found);
}

} // namespace bench

#pragma once

// A port list of exactly the simulated unit's pseudo-terminal.

#include "localconnector.h"
#include "portlister.h"

namespace bench {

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

} // namespace bench

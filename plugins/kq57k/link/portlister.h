#pragma once

#include <QList>
#include <QString>

namespace moduleKQ_57K {

// One serial port as the link sees it: the name it is opened by (a system location
// or a path) and its USB description.
struct SerialPortEntry
{
    QString portName;
    QString description;
};

// Lists the computer's serial ports. Qt's own list leaves out ports such as
// pseudo-terminals, which a lister may add.
class PortLister
{
public:
    virtual ~PortLister();
    virtual QList<SerialPortEntry> availablePorts() const = 0;
};

} // namespace moduleKQ_57K

#pragma once

#include "portlister.h"

#include <QStringList>

namespace moduleKQ_57K {

// Qt's port list plus the paths named by the setting "KQ-57K/serialPorts" of the host's
// user settings or the variable MORVANE_KQ57K_PORTS (separated by ':'), described as a KQ-57K:
// Qt lists no pseudo-terminals.
class LinuxPortLister : public PortLister
{
public:
    static const char* const settingKey;
    static const char* const environmentVariable;

    QList<SerialPortEntry> availablePorts() const override;

    // The extra paths that exist, in the order given, each once.
    static QStringList extraPaths();
};

} // namespace moduleKQ_57K

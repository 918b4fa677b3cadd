/*
 * Registers the connector's value types with Qt's meta-type system, once however many connectors
 * are built, so that queued signals and slots can carry them.
 */
#include "connector.h"

#include "item.h"
#include "localconnector.h"

#include <mutex>

namespace moduleKQ_57K {

Connector::Connector(QObject* parent) : QObject(parent)
{
    registerLinkMetaTypes();
}

Connector::~Connector() = default;

void registerLinkMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerContractMetaTypes();
        qRegisterMetaType<Connector::ConnectionResult>("Connector::ConnectionResult");
        // Qt finds a queued argument's type by its spelled name, so the short spelling is
        // registered as well.
        qRegisterMetaType<Connector::ConnectionResult>("ConnectionResult");
        qRegisterMetaType<Connector::Inputs>("Connector::Inputs");
        qRegisterMetaType<Connector::Outputs>("Connector::Outputs");
        qRegisterMetaType<LocalConnector::FirmwareUploadResult>("LocalConnector::FirmwareUploadResult");
        qRegisterMetaType<const QTimer*>("const QTimer*");
        qRegisterMetaType<Framework::Item*>("Framework::Item*");
    });
}

} // namespace moduleKQ_57K

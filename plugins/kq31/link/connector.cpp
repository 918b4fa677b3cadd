/*
 * Registers the link's types by name so that queued signals can copy them between threads; lookup
 * goes by the spelling in the signature, hence KQ31_Config both bare and qualified.
 */
#include "connector.h"

#include "item.h"
#include "kq31config.h"
#include "kq31status.h"

namespace moduleKQ_31 {

Connector::Connector(QObject* parent) : QObject(parent) {}

Connector::~Connector() = default;

void registerLinkMetaTypes()
{
    qRegisterMetaType<KQ31_Config>("KQ31_Config");
    qRegisterMetaType<KQ31_Config>("moduleKQ_31::KQ31_Config");
    qRegisterMetaType<KQ31Status>("moduleKQ_31::KQ31Status");
    qRegisterMetaType<ConnectionResult>("ConnectionResult");
    qRegisterMetaType<FirmwareUploadResult>("moduleKQ_31::FirmwareUploadResult");
    qRegisterMetaType<Framework::Item*>("Framework::Item*");
}

} // namespace moduleKQ_31

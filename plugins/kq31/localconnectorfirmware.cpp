// The firmware update slot of the link.
#include "localconnector.h"

#include <QDebug>

namespace moduleKQ_31 {

void LocalConnector::uploadFirmware(QString path)
{
    // The bootloader sequence comes with the firmware update; until then an upload fails cleanly.
    qDebug().noquote() << "uploadFirmware" << path << "not available";
    emit firmwareWasUploaded(FirmwareSequenceFailed);
}

} // namespace moduleKQ_31

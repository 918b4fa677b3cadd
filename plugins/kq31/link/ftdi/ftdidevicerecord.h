#pragma once

#include "ftdidriver.h"

#include <QString>

namespace QTFTDI {

// One opened unit of the port.
struct FTDIDeviceRecord
{
    QString deviceSerial; // the serial the unit reports in its system information; empty until probed
    QString usbSerial;    // the USB serial of its converter, by which it was opened
    ftdidriver::Handle handle = nullptr; // null once closed
};

} // namespace QTFTDI

#include "firmwarefolder.h"

#include <QStandardPaths>

namespace platform {

QString firmwareFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvalen/Morvane/firmware/");
}

} // namespace platform

/*
 * Appends a fixed subfolder to the generic data location; the folder itself is not created here.
 */
#include "datafolder.h"

#include <QStandardPaths>

namespace platform {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvalen/Morvane/");
}

} // namespace platform

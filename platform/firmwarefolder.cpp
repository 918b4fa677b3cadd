/*
 * Puts the firmware folder beneath dataFolder(), whose trailing slash lets the name follow
 * directly.
 */
#include "firmwarefolder.h"

#include "datafolder.h"

namespace platform {

QString firmwareFolder()
{
    return dataFolder() + QStringLiteral("firmware/");
}

} // namespace platform

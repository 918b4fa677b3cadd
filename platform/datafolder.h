#pragma once

#include <QString>

namespace platform {

// The program's data folder in the user's data folder, ending in "/": the firmware files, the
// KQ-31 link's USB log.
QString dataFolder();

} // namespace platform

#pragma once

#include <QString>

namespace platform {

// Folder of the device firmware files that the update client downloads and the plug-ins read,
// ending in "/". It lies in the user's data folder, where the program may write without root.
QString firmwareFolder();

} // namespace platform

#pragma once

#include <QString>
#include <functional>

namespace platform {

// Hands a downloaded program installer to the desktop, which runs it as a program of its own.
// True when the desktop took it.
bool openInstaller(const QString& path);

// Tests put a recording opener in place (one that can also fail); an empty one restores the desktop.
using InstallerOpener = std::function<bool(const QString& path)>;
void setInstallerOpener(const InstallerOpener& opener);

} // namespace platform

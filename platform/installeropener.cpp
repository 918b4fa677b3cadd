/*
 * Sends an installer's path to the replacement opener when one is set and otherwise to the
 * desktop's file handling.
 */
#include "installeropener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
InstallerOpener& opener()
{
    static InstallerOpener current;
    return current;
}
} // namespace

bool openInstaller(const QString& path)
{
    // An empty std::function tests false here; calling it would throw.
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setInstallerOpener(const InstallerOpener& replacement)
{
    opener() = replacement;
}

} // namespace platform

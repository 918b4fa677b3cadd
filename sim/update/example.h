#pragma once

#include <QString>
#include <QStringList>

namespace updatesim {

// A folder for trying the update check by hand: manifest.json offering a newer version of the
// KQ-57K plug-in (the built plug-in under the next version's file name) with a firmware file
// that is newer than the simulated unit's, and a change log. Addresses point at baseUrl.
struct Example
{
    QStringList written; // file names inside the folder
    QString offeredPlugin;
    QString offeredVersion;
    QString firmwareVersion;
    QString error; // empty when the folder was written

    static Example write(const QString& folder, const QString& baseUrl, const QString& pluginsFolder,
                         const QString& programVersion);
};

} // namespace updatesim

/*
 * Lists the serial ports on offer, Qt's own first and then the configured paths that exist, with
 * nothing kept between calls.
 */
#include "linuxportlister.h"

#include "localconnector.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

namespace moduleKQ_57K {

const char* const LinuxPortLister::settingKey = "KQ-57K/serialPorts";
const char* const LinuxPortLister::environmentVariable = "MORVANE_KQ57K_PORTS";

QStringList LinuxPortLister::extraPaths()
{
    QStringList given;
    // The host's per-user settings file, where the plug-in keeps its group.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                             QStringLiteral("Morvane"));
    // A plain string comes back as a one-element list and a comma-separated INI value as several,
    // so "/dev/pts/3:/dev/pts/4, /dev/pts/5" gives two entries and, once split, three paths.
    const QStringList fromSetting = settings.value(QLatin1String(settingKey)).toStringList();
    for (const QString& entry : fromSetting)
        given += entry.split(':', Qt::SkipEmptyParts);
    // An unset variable reads as an empty string and adds nothing.
    given += qEnvironmentVariable(environmentVariable).split(':', Qt::SkipEmptyParts);

    QStringList paths;
    for (const QString& raw : qAsConst(given)) {
        const QString path = raw.trimmed();
        // Duplicates are compared as trimmed text, so a symbolic link and its target both stay; a
        // dangling link counts as missing.
        if (!path.isEmpty() && !paths.contains(path) && QFileInfo::exists(path))
            paths += path;
    }
    return paths;
}

QList<SerialPortEntry> LinuxPortLister::availablePorts() const
{
    QList<SerialPortEntry> result;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    // systemLocation() gives the full device path, the same form as the extra paths.
    for (const QSerialPortInfo& info : infos)
        result += SerialPortEntry{info.systemLocation(), info.description()};
    const QStringList paths = extraPaths();
    for (const QString& path : paths)
        result += SerialPortEntry{path, QString::fromLatin1(LocalConnector::portDescription)};
    return result;
}

} // namespace moduleKQ_57K

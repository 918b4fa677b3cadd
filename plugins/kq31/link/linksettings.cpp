/*
 * Looks up one value under the KQ-31 group of the user's INI file, returning defaultValue when the
 * key is absent.
 */
#include "linksettings.h"

#include <QSettings>

namespace moduleKQ_31 {

QVariant linkSetting(const QString& key, const QVariant& defaultValue)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                             QStringLiteral("Morvane"));
    return settings.value(QStringLiteral("KQ-31/") + key, defaultValue);
}

} // namespace moduleKQ_31

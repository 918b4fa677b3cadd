#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace Framework {

// Reads a plug-in's parameter description into `description`; false, with the reason in the
// log, when the file is missing, unreadable, not JSON, not an object or empty.
bool readDescriptionFile(const QString& path, QJsonObject* description);

// Writes `value` as the default of the description member at `path` (keys from the top); a
// description without that member is left as it is and false returned.
bool setDescriptionDefault(QJsonObject& description, const QStringList& path, const QString& value);

} // namespace Framework

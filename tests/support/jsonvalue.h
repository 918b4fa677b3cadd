#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace testsupport {

// The value a configuration JSON holds at a path of object names ("users/names/name").
inline QJsonValue valueIn(const QByteArray& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
}

inline QJsonValue valueIn(const QString& json, const QString& path)
{
    return valueIn(json.toUtf8(), path);
}

} // namespace testsupport

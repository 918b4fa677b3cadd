#include "storeddate.h"

#include "item.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Framework {
namespace StoredDate {

namespace {
const char* const Key = "_stored";
}

QString jsonToStore(const Item& root, const QDateTime& date)
{
    QString json = root.toJsonString();
    // The first member, in the key order the text keeps ('_' sorts before the names).
    const int open = json.indexOf(QLatin1Char('{'));
    if (open < 0 || root.children().isEmpty())
        return json;
    json.insert(
        open + 1,
        QStringLiteral("\n    \"%1\": \"%2\",").arg(QLatin1String(Key), date.toUTC().toString(Qt::ISODate)));
    return json;
}

QDateTime of(const QByteArray& json)
{
    if (json.isEmpty())
        return QDateTime();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    return QDateTime::fromString(object.value(QLatin1String(Key)).toString(), Qt::ISODate);
}

} // namespace StoredDate
} // namespace Framework

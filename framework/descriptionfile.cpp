/*
 * Loads a JSON description and changes defaults inside it. The reader checks from the outside in,
 * from the file's existence to an empty object, and stops at the first failure; the writer walks
 * nested objects by key.
 */
#include "descriptionfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace Framework {

namespace {

// QJsonObject is a value, so member is a copy and each level must be inserted back into its
// parent. A missing key returns before any insert, which leaves the description untouched.
bool setDefaultAt(QJsonObject& object, const QStringList& path, int depth, const QString& value)
{
    const QString& key = path.at(depth);
    if (!object.value(key).isObject())
        return false;
    QJsonObject member = object.value(key).toObject();
    if (depth + 1 == path.size())
        member.insert(QStringLiteral("_default_value"), value);
    else if (!setDefaultAt(member, path, depth + 1, value))
        return false;
    object.insert(key, member);
    return true;
}

} // namespace

bool readDescriptionFile(const QString& path, QJsonObject* description)
{
    QFile file(path);
    if (!file.exists()) {
        qDebug() << "Cannot find configuration file!";
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open json file!";
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Json parse error!" << error.errorString() << error.offset;
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "Json is not an object!";
        return false;
    }
    *description = document.object();
    // The caller's object is already overwritten here, even if false follows; the earlier failures
    // leave it alone.
    if (description->isEmpty()) {
        qDebug() << "Json object is empty!";
        return false;
    }
    return true;
}

bool setDescriptionDefault(QJsonObject& description, const QStringList& path, const QString& value)
{
    // An empty path has no first key to look up.
    return !path.isEmpty() && setDefaultAt(description, path, 0, value);
}

} // namespace Framework

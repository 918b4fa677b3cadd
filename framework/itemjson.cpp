// The JSON form of an item tree: written as indented text or as an object, and read back.
#include "item.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace Framework {

namespace {

bool writesValue(Item::Role role)
{
    return role == Item::DYNAMIC || role == Item::DYNAMICONLY || role == Item::DYNAMICSTATE;
}

// The JSON form of a configuration value; null for what has none.
QJsonValue jsonOf(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    default:
        return QJsonValue::fromVariant(value);
    }
}

// The text below is what QJsonDocument writes in its indented form, made without building
// a QJsonObject per item first.

char hexDigit(uint digit)
{
    return char(digit < 10 ? '0' + digit : 'a' + digit - 10);
}

void appendEscaped(QByteArray& json, const QString& text)
{
    const ushort* src = text.utf16();
    const ushort* const end = src + text.size();
    while (src != end) {
        const ushort u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                json += char(u);
                continue;
            }
            json += '\\';
            switch (u) {
            case '"':
                json += '"';
                break;
            case '\\':
                json += '\\';
                break;
            case '\b':
                json += 'b';
                break;
            case '\f':
                json += 'f';
                break;
            case '\n':
                json += 'n';
                break;
            case '\r':
                json += 'r';
                break;
            case '\t':
                json += 't';
                break;
            default:
                json += "u00";
                json += hexDigit(u >> 4);
                json += hexDigit(u & 0xf);
                break;
            }
        } else if (u < 0x800) {
            json += char(0xc0 | (u >> 6));
            json += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            json += char(0xe0 | (u >> 12));
            json += char(0x80 | ((u >> 6) & 0x3f));
            json += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            const uint code = QChar::surrogateToUcs4(u, *src++);
            json += char(0xf0 | (code >> 18));
            json += char(0x80 | ((code >> 12) & 0x3f));
            json += char(0x80 | ((code >> 6) & 0x3f));
            json += char(0x80 | (code & 0x3f));
        } else {
            // A lone half of a pair has no UTF-8 form.
            json += "\\u";
            for (int shift : {12, 8, 4, 0})
                json += hexDigit((u >> shift) & 0xf);
        }
    }
}

void appendDouble(QByteArray& json, double number)
{
    if (!std::isfinite(number)) {
        json += "null";
        return;
    }
    const double magnitude = std::abs(number);
    const bool whole = magnitude == std::floor(magnitude) && magnitude < 18446744073709551616.0;
    json += QByteArray::number(number, whole ? 'f' : 'g', QLocale::FloatingPointShortest);
}

// Values of other types (lists, maps) are rare: Qt writes them, and the lines it writes
// after the first are moved to this depth.
void appendThroughDocument(QByteArray& json, const QJsonValue& value, int indent)
{
    // "[\n    <value>\n]\n": the value's own lines carry the array's four spaces.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Indented);
    QByteArray inner = text.mid(6, text.size() - 9);
    inner.replace("\n    ", QByteArray("\n") + QByteArray(4 * indent, ' '));
    json += inner;
}

void appendValue(QByteArray& json, const QVariant& value, const QJsonValue& other, int indent)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        json += value.toBool() ? "true" : "false";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // A JSON number is a double: Qt writes a large integer rounded to one.
        appendDouble(json, double(value.toLongLong()));
        break;
    case QMetaType::Double:
        appendDouble(json, value.toDouble());
        break;
    case QMetaType::QString:
        json += '"';
        appendEscaped(json, value.toString());
        json += '"';
        break;
    default:
        appendThroughDocument(json, other, indent);
        break;
    }
}

} // namespace

// A JSON object keeps its members sorted by key, so they are written in that order; inserting
// in that order also keeps each insert at the end instead of shifting the members behind it.
// Names never change, so the order is kept until the children do.
const QVector<Item*>& Item::childrenByName() const
{
    if (!m_byNameValid) {
        QVector<std::pair<QString, Item*>> sorted;
        sorted.reserve(m_children.size());
        for (Item* child : m_children)
            sorted.append({child->objectName(), child});
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_byName.clear();
        m_byName.reserve(sorted.size());
        for (const auto& entry : qAsConst(sorted))
            m_byName.append(entry.second);
        m_byNameValid = true;
    }
    return m_byName;
}

// Of two children with one name the one with the higher index is inserted last and stays.
void Item::writeChildren(QJsonObject& object) const
{
    for (const Item* child : childrenByName())
        object.insert(child->objectName(), child->toJsonObject());
}

void Item::writeJsonText(QByteArray& json, int indent, bool withOwnMembers) const
{
    // The members: "_role" and "_value" of the item itself and one per child, in key order;
    // of equal keys the one a QJsonObject would get last (a child, a higher index) is kept.
    struct Member
    {
        QString key;
        const Item* child;
    };
    const Role effective = withOwnMembers ? role() : NONE;
    QVariant value;
    QJsonValue other;
    bool hasValue = false;
    if (writesValue(effective)) {
        value = m_currentValue.isValid() ? m_currentValue : m_storedValue;
        other = jsonOf(value);
        hasValue = !other.isNull() && !other.isUndefined();
    }
    QVarLengthArray<Member, 2> own;
    if (effective == DYNAMICSTATE)
        own.append({QStringLiteral("_role"), nullptr});
    if (hasValue)
        own.append({QStringLiteral("_value"), nullptr});

    const QVector<Item*>& children = childrenByName();
    QVector<Member> members;
    members.reserve(children.size() + own.size());
    int next = 0;
    for (Item* child : children) {
        const QString name = child->objectName();
        while (next < own.size() && !(name < own[next].key))
            members.append(own[next++]);
        members.append({name, child});
    }
    while (next < own.size())
        members.append(own[next++]);

    const QByteArray inner(4 * (indent + 1), ' ');
    json += "{\n";
    for (int i = 0; i < members.size(); ++i) {
        const Member& member = members.at(i);
        if (i + 1 < members.size() && members.at(i + 1).key == member.key)
            continue;
        json += inner;
        json += '"';
        appendEscaped(json, member.key);
        json += "\": ";
        if (member.child)
            member.child->writeJsonText(json, indent + 1, true);
        else if (member.key == QLatin1String("_role"))
            json += "\"dynamicState\"";
        else
            appendValue(json, value, other, indent + 1);
        json += i + 1 < members.size() ? ",\n" : "\n";
    }
    json += QByteArray(4 * indent, ' ');
    json += '}';
}

QString Item::toJsonString() const
{
    QByteArray json;
    writeJsonText(json, 0, false);
    json += '\n';
    return QString::fromUtf8(json);
}

QJsonObject Item::toJsonObject() const
{
    QJsonObject object;
    const Role effective = role();
    if (writesValue(effective)) {
        const QJsonValue json = jsonOf(m_currentValue.isValid() ? m_currentValue : m_storedValue);
        if (!json.isNull() && !json.isUndefined())
            object.insert(QLatin1String("_value"), json);
    }
    if (effective == DYNAMICSTATE)
        object.insert(QLatin1String("_role"), QLatin1String("dynamicState"));
    writeChildren(object);
    return object;
}

int Item::fromJson(const QJsonObject& object, bool asStored, bool asCurrentAgainstDefault)
{
    int count = 0;
    const QJsonValue json = object.value(QLatin1String("_value"));
    if (!json.isUndefined() &&
        object.value(QLatin1String("_role")).toString().toUpper() != QLatin1String("DYNAMICSTATE")) {
        const QVariant value = variantFromJson(json);
        if (asCurrentAgainstDefault) {
            setCurrentValue(value, true);
        } else if (asStored || role() == DYNAMICONLY) {
            setValue(value);
        } else if (setCurrentValue(value)) {
            ++count;
            // The values include passwords and codes: name the item only.
            // The printf form: cheaper than a debug stream, with one line per changed item.
            qDebug("Configuration changes %s", qUtf8Printable(objectName()));
        }
    }
    // The members and the children by name both run in key order, so one walk pairs them; a
    // name the walk passes without meeting it (keys ordered otherwise) is looked up instead.
    const auto end = object.constEnd();
    auto member = object.constBegin();
    QString key = member != end ? member.key() : QString();
    for (Item* child : childrenByName()) {
        const QString name = child->objectName();
        while (member != end && key < name) {
            ++member;
            if (member != end)
                key = member.key();
        }
        const auto found = member != end && key == name ? member : object.constFind(name);
        if (found != end)
            count += child->fromJson(found.value().toObject(), asStored, asCurrentAgainstDefault);
    }
    return count;
}

} // namespace Framework

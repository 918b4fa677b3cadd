// The item: construction from a description, the table rows' clones, and its properties.
// Children, values and state are in itemvalues.cpp, the JSON form in itemjson.cpp.
#include "item.h"
#include "itemdetail.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonValue>
#include <QThread>

#include <cmath>
#include <limits>

namespace Framework {

using itemdetail::PropagatedFlags;

namespace {

// Larger tables come only from broken descriptions; they would exhaust memory.
constexpr int MaxRowCount = 1000000;

// The text itself is the lookup key in the "value" context. When no translation matches, Qt hands
// back the source text, so callers get readable output either way.
QString translateValue(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate("value", text.toUtf8().constData());
}

// A description limit: truncated toward zero, kept inside 64 bits.
qint64 limitFromJson(const QJsonValue& value)
{
    // A value that is not a number reads as 0 here, and -2.7 becomes -2.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number))
        return number > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    // As a double this literal rounds up to 2^63, the first value that no longer fits, so the
    // comparison must be >=. Casting such a number to qint64 would be undefined behaviour.
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

// Index 3 turns "row" into "row03" and 12 into "row12". From 100 on the names grow a digit, so
// sorting by name follows the index only below that.
QString twoDigitName(const QString& prefix, int index)
{
    return prefix + (index >= 0 && index < 10 ? QStringLiteral("0") : QString()) + QString::number(index);
}

} // namespace

Item::Item(const QString& name, Item* parent, int index)
{
    registerMetaTypes();
    setObjectName(name);
    setParentItem(parent, index);
}

Item::Item(const QString& name, Item* parent, QJsonObject& description)
{
    build(name, parent, description);
}

Item::Item(const QString& name, Item* parent, const QJsonObject& description)
{
    QJsonObject copy = description;
    build(name, parent, copy);
}

// The order matters: readDescription strips the known underscore keys and sets m_index, which
// placing the item needs. What remains in the object is taken as children, and the row clones come
// after them because they copy finished rows.
void Item::build(const QString& name, Item* parent, QJsonObject& description)
{
    registerMetaTypes();
    setObjectName(name);
    // Must be read before readDescription, which removes the key.
    const bool bold = description.value(QLatin1String("_bold")).toBool();
    readDescription(description);
    setParentItem(parent, m_index);

    const QStringList keys = description.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1Char('_'))) {
            qDebug().noquote() << "Json contains unsupported key" << key;
            continue;
        }
        // A value that is not an object becomes an empty description, so the child still exists,
        // with just its name and a generated hint.
        QJsonObject child = description.value(key).toObject();
        Item* item = new Item(key, this, child);
        // Not placed (no key left for it): nothing else owns it.
        if (item->m_parentItem != this)
            delete item;
    }

    if (m_rowCount > 0)
        makeRowClones();

    // The flag goes to the direct children, not to this item or to deeper levels.
    if (bold) {
        for (Item* child : qAsConst(m_children))
            child->setFlags(child->flags() | Bold);
    }
}

// Role, children role and editability are copied as resolved for the prototype, so the copy no
// longer follows its parent for them. The flags are copied without Changed, Invalid, Error and
// RowChanged.
Item::Item(Item* prototype, Item* parent, int index)
{
    registerMetaTypes();
    m_command = prototype->m_command;
    m_storedValue = prototype->m_storedValue;
    // A new row starts like a row the reader built: showing its stored value.
    m_currentValue = m_storedValue;
    m_hint = prototype->hint(false);
    m_maximum = prototype->m_maximum;
    m_minimum = prototype->m_minimum;
    m_index = index;
    m_ownRole = prototype->role();
    m_ownChildrenRole = prototype->childrenRole();
    m_ownEditable = prototype->editable();
    m_defaultValue = prototype->defaultValue(true);
    // A new row has no edits, errors or row marks of its own; it takes only what the row is.
    m_state = prototype->m_state & ~State(PropagatedFlags | RowChanged);
    m_rowCount = prototype->m_rowCount;
    setParentItem(parent, index);
    // The suffix comes from m_index after the item was placed, not from the index argument.
    setObjectName(twoDigitName(prototype->objectName(), m_index));

    // Descendants go through the same constructor, so they also get a suffix from their key:
    // "limit" under key 2 is copied as "limit02".
    for (auto it = prototype->m_children.cbegin(); it != prototype->m_children.cend(); ++it)
        new Item(it.value(), this, it.key());
}

// Deletes the whole subtree. It does not take the item out of its parent's map, so an item deleted
// on its own must not be in one any more.
Item::~Item()
{
    // The map is emptied before the deletes, so code that runs while the children die finds no
    // half-destroyed items in it.
    const QMap<int, Item*> children = m_children;
    m_children.clear();
    ++m_childrenRevision;
    qDeleteAll(children);
}

void Item::registerMetaTypes()
{
    // The local static makes the registration run once, however many items are constructed. Queued
    // connections need the type registered to carry it as an argument.
    static const int id = qRegisterMetaType<Framework::Item::State>("Framework::Item::State");
    Q_UNUSED(id)
}

// Each key found is removed, so that build can report the leftover underscore keys. An absent key
// leaves the member at its initial value, such as INHERIT for a role or UnsetLimit for a limit.
void Item::readDescription(QJsonObject& description)
{
    auto take = [&description](const char* key, QJsonValue* value) {
        const QString name = QLatin1String(key);
        const QJsonValue v = description.value(name);
        if (v.isUndefined())
            return false;
        description.remove(name);
        *value = v;
        return true;
    };
    QJsonValue v;

    // Comes before the hint, whose fallback uses it: a default of 5 gives "5__hint", no default
    // gives the item's name plus "__hint".
    if (take("_default_value", &v)) {
        m_defaultValue = variantFromJson(v);
        m_storedValue = m_defaultValue;
    }
    if (take("_hint", &v))
        m_hint = v.toString();
    else
        m_hint =
            (m_defaultValue.isValid() ? m_defaultValue.toString() : objectName()) + QLatin1String("__hint");
    if (!m_currentValue.isValid() && m_storedValue.isValid())
        m_currentValue = m_storedValue;

    if (take("_command", &v))
        m_command = v.toString();
    if (take("_index", &v))
        m_index = v.toInt();
    if (take("_auto_increment", &v) && v.toBool())
        m_state |= AutoIncrement;
    // A count that is too large leaves the item at 0 rows. A negative one is stored, but build
    // makes clones only for counts above 0.
    if (take("_row_count", &v)) {
        const int rows = v.toInt();
        if (rows > MaxRowCount)
            qDebug().noquote() << "Row count out of range" << rows << "in" << objectName();
        else
            m_rowCount = rows;
    }
    if (take("_role", &v)) {
        const QString text = v.toString().toUpper();
        if (text == QLatin1String("STATIC"))
            m_ownRole = STATIC;
        else if (text == QLatin1String("DYNAMIC"))
            m_ownRole = DYNAMIC;
        else if (text == QLatin1String("DYNAMICONLY"))
            m_ownRole = DYNAMICONLY;
        else if (text == QLatin1String("DYNAMICSTATE"))
            m_ownRole = DYNAMICSTATE;
        else
            qDebug().noquote() << "Unknown role" << v.toString();
    }
    if (take("_children_role", &v)) {
        const QString text = v.toString().toUpper();
        if (text == QLatin1String("STATIC"))
            m_ownChildrenRole = STATIC;
        else if (text == QLatin1String("DYNAMIC"))
            m_ownChildrenRole = DYNAMIC;
        else if (text == QLatin1String("DYNAMICONLY"))
            m_ownChildrenRole = DYNAMICONLY;
        else if (text == QLatin1String("DYNAMICSTATE"))
            m_ownRole = DYNAMICSTATE; // marks the column itself; its cells keep inheriting
        else
            qDebug().noquote() << "Unknown children role" << v.toString();
    }
    // Any value other than true or false selects EditableAuto; without the key the item keeps
    // following its parent.
    if (take("_editable", &v))
        m_ownEditable = v.isBool() ? (v.toBool() ? EditableYes : EditableNo) : EditableAuto;
    if (take("_doNotTranslate", &v) && v.toBool())
        m_state |= DoNotTranslate;
    if (take("_max", &v))
        m_maximum = limitFromJson(v);
    if (take("_min", &v))
        m_minimum = limitFromJson(v);
    if (take("_silent", &v) && v.toBool())
        m_state |= Silent;
    if (take("_first_column_is_header", &v) && v.toBool())
        m_state |= FirstColumnIsHeader;
    // The value is not used here; taking it keeps build from reporting the key as unsupported.
    take("_bold", &v);
    if (take("_label", &v))
        m_label = v.toString();
}

// The children are the table's columns, and each column's child with key 0 is the prototype for
// its further rows. Rows already described count towards the total and are not trimmed.
void Item::makeRowClones()
{
    for (Item* column : qAsConst(m_children)) {
        int n = m_rowCount;
        Item* first = column->m_children.value(0);
        if (!first) {
            qDebug().noquote() << "First row item is missing!";
            return;
        }
        // A column's own count can only shorten it: in a table of 10 rows, 4 gives 4 rows and 20
        // still gives 10.
        if (column->m_rowCount > 0 && column->m_rowCount < n)
            n = column->m_rowCount;
        while (column->m_children.size() < n) {
            const int key = column->nextFreeKey();
            if (key < 0)
                break;
            // Fetched before the new row is placed, since afterwards last() would return the new
            // row itself.
            Item* previous = column->m_children.last();
            Item* row = new Item(first, column, key);
            // Numbering continues from the previous row's stored value: 7 in the first row gives
            // 8, 9 and so on. At the largest int the value repeats instead of overflowing.
            if (column->m_state.testFlag(AutoIncrement)) {
                const int number = previous->storedValue().toInt();
                row->setValue(number < std::numeric_limits<int>::max() ? number + 1 : number);
            }
        }
    }
}

QVariant Item::numberFromJson(double number)
{
    // 5.0 becomes the int 5, 3000000000 a qint64, and 0.5 or 1e19 stays a double. The 64-bit upper
    // bound is exclusive because 2^63 itself does not fit.
    if (std::isfinite(number) && std::trunc(number) == number) {
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(number));
        if (number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return QVariant(static_cast<qint64>(number));
    }
    return QVariant(number);
}

QVariant Item::variantFromJson(const QJsonValue& value)
{
    if (value.isDouble())
        return numberFromJson(value.toDouble());
    if (value.isNull() || value.isUndefined())
        return QVariant();
    return value.toVariant();
}

QVariant Item::value(bool translated) const
{
    if (translated && !m_state.testFlag(DoNotTranslate) && m_currentValue.userType() == QMetaType::QString)
        return translateValue(m_currentValue.toString());
    return m_currentValue;
}

QVariant Item::defaultValue(bool translated) const
{
    if (translated && !m_state.testFlag(DoNotTranslate) && m_defaultValue.userType() == QMetaType::QString)
        return translateValue(m_defaultValue.toString());
    return m_defaultValue;
}

QString Item::label() const
{
    if (m_state.testFlag(DoNotTranslate))
        return m_label;
    return translateValue(m_label);
}

QString Item::hint(bool translated) const
{
    if (!translated || m_hint.isEmpty())
        return m_hint;
    // The hint is a translation key, so an item excluded from translation has no tooltip text to
    // show.
    if (m_state.testFlag(DoNotTranslate))
        return QString();
    const QString text = QCoreApplication::translate("hint", m_hint.toUtf8().constData());
    // An untranslated generated key is no tooltip.
    if (text.endsWith(QLatin1String("__hint")))
        return QString();
    if (text.isEmpty())
        return text;
    // The tag lets Qt's rich-text detection treat the text as HTML, so markup inside a translation
    // takes effect.
    return QLatin1String("<span>") + text + QLatin1String("</span>");
}

// The parent is asked for its children role, never for its own role, and that question climbs the
// tree until an ancestor has one set.
Item::Role Item::role() const
{
    if (m_ownRole != INHERIT)
        return m_ownRole;
    if (m_parentItem)
        return m_parentItem->childrenRole();
    // NONE is written back, so an item asked before it gets a parent no longer inherits once it
    // has one.
    m_ownRole = NONE;
    return m_ownRole;
}

Item::Role Item::childrenRole() const
{
    if (m_ownChildrenRole != INHERIT)
        return m_ownChildrenRole;
    if (m_parentItem)
        return m_parentItem->childrenRole();
    m_ownChildrenRole = NONE;
    return m_ownChildrenRole;
}

Item::Editable Item::editable() const
{
    // This overwrites an own setting too, and the written value stays if the item is given a
    // parent later.
    if (!m_parentItem) {
        m_ownEditable = EditableYes;
        return m_ownEditable;
    }
    if (m_ownEditable != EditableInherit)
        return m_ownEditable;
    return m_parentItem->editable();
}

void Item::setEditable(Editable editable)
{
    m_ownEditable = editable;
}

void Item::setTextColor(const QColor& color)
{
    m_textColor = color;
}

void Item::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    emit stateChanged();
}

void Item::setFlags(State state)
{
    if (state == m_state)
        return;
    const State before = m_state;
    // A propagated bit that only the children explain does not become the item's own.
    m_ownFlags = state & PropagatedFlags & (m_ownFlags | ~childFlags());
    m_state = state & ~PropagatedFlags;
    refreshPropagated();
    // Compared after the rebuild: clearing a bit that a child still carries brings it back, and no
    // signal is sent for it.
    if (m_state != before)
        emit stateChanged();
}

void Item::setEnabled(bool on)
{
    m_enabled = on;
    emit enabled(on);
}

// Changes only the stored number; the key under which the parent's map holds the item stays as it
// was.
void Item::setIndex(int index)
{
    m_index = index;
}

void Item::assertOwnThread(const QObject* object)
{
    // Checked only in builds with assertions enabled; elsewhere the macro leaves the parameter
    // unused.
    Q_ASSERT_X(QThread::currentThread() == object->thread(), "Framework::Item",
               "items are changed only in the thread they belong to");
    Q_UNUSED(object)
}

} // namespace Framework

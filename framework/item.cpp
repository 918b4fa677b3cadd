#include "item.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Framework {

namespace {

constexpr Item::State PropagatedFlags = Item::State(Item::Changed | Item::Invalid | Item::Error);

// Larger tables come only from broken descriptions; they would exhaust memory.
constexpr int MaxRowCount = 1000000;

QString translateValue(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate("value", text.toUtf8().constData());
}

bool isIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
           type == QMetaType::ULongLong;
}

// A description limit: truncated toward zero, kept inside 64 bits.
qint64 limitFromJson(const QJsonValue& value)
{
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number))
        return number > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

// The size of a text in UTF-8, counted without encoding it.
qint64 utf8Size(const QString& text)
{
    qint64 size = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80)
            size += 1;
        else if (u < 0x800)
            size += 2;
        else if (c.isHighSurrogate())
            size += 4; // with its low half, which adds nothing
        else if (c.isLowSurrogate())
            size += 0;
        else
            size += 3;
    }
    return size;
}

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

void Item::build(const QString& name, Item* parent, QJsonObject& description)
{
    registerMetaTypes();
    setObjectName(name);
    const bool bold = description.value(QLatin1String("_bold")).toBool();
    readDescription(description);
    setParentItem(parent, m_index);

    const QStringList keys = description.keys();
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1Char('_'))) {
            qDebug().noquote() << "Json contains unsupported key" << key;
            continue;
        }
        QJsonObject child = description.value(key).toObject();
        Item* item = new Item(key, this, child);
        // Not placed (no key left for it): nothing else owns it.
        if (item->m_parentItem != this)
            delete item;
    }

    if (m_rowCount > 0)
        makeRowClones();

    if (bold) {
        for (Item* child : qAsConst(m_children))
            child->setFlags(child->flags() | Bold);
    }
}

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
    setObjectName(twoDigitName(prototype->objectName(), m_index));

    for (auto it = prototype->m_children.cbegin(); it != prototype->m_children.cend(); ++it)
        new Item(it.value(), this, it.key());
}

Item::~Item()
{
    const QMap<int, Item*> children = m_children;
    m_children.clear();
    ++m_childrenRevision;
    qDeleteAll(children);
}

void Item::registerMetaTypes()
{
    static const int id = qRegisterMetaType<Framework::Item::State>("Framework::Item::State");
    Q_UNUSED(id)
}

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
    take("_bold", &v);
    if (take("_label", &v))
        m_label = v.toString();
}

void Item::makeRowClones()
{
    for (Item* column : qAsConst(m_children)) {
        int n = m_rowCount;
        Item* first = column->m_children.value(0);
        if (!first) {
            qDebug().noquote() << "First row item is missing!";
            return;
        }
        if (column->m_rowCount > 0 && column->m_rowCount < n)
            n = column->m_rowCount;
        while (column->m_children.size() < n) {
            const int key = column->nextFreeKey();
            if (key < 0)
                break;
            Item* previous = column->m_children.last();
            Item* row = new Item(first, column, key);
            if (column->m_state.testFlag(AutoIncrement)) {
                const int number = previous->storedValue().toInt();
                row->setValue(number < std::numeric_limits<int>::max() ? number + 1 : number);
            }
        }
    }
}

QVariant Item::numberFromJson(double number)
{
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
    if (m_state.testFlag(DoNotTranslate))
        return QString();
    const QString text = QCoreApplication::translate("hint", m_hint.toUtf8().constData());
    // An untranslated generated key is no tooltip.
    if (text.endsWith(QLatin1String("__hint")))
        return QString();
    if (text.isEmpty())
        return text;
    return QLatin1String("<span>") + text + QLatin1String("</span>");
}

Item::Role Item::role() const
{
    if (m_ownRole != INHERIT)
        return m_ownRole;
    if (m_parentItem)
        return m_parentItem->childrenRole();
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
    if (m_state != before)
        emit stateChanged();
}

void Item::setEnabled(bool on)
{
    m_enabled = on;
    emit enabled(on);
}

void Item::setIndex(int index)
{
    m_index = index;
}

void Item::assertOwnThread(const QObject* object)
{
    Q_ASSERT_X(QThread::currentThread() == object->thread(), "Framework::Item",
               "items are changed only in the thread they belong to");
    Q_UNUSED(object)
}

int Item::nextFreeKey() const
{
    if (m_children.isEmpty())
        return 0;
    const int last = m_children.lastKey();
    return last < std::numeric_limits<int>::max() ? last + 1 : -1;
}

void Item::addChild(Item* child, int index)
{
    assertOwnThread(this);
    if (!child)
        return;
    if (index < 0)
        index = nextFreeKey();
    if (index < 0) {
        qDebug().noquote() << "No free index for" << child->objectName() << "in" << objectName();
        return;
    }
    const State before = m_state;
    Item* replaced = m_children.value(index);
    m_children.insert(index, child);
    ++m_childrenRevision;
    m_byNameValid = false;
    child->m_index = index;
    // The map owned the replaced item; nothing else does.
    if (replaced && replaced != child) {
        forgetChild(replaced);
        replaced->m_parentItem = nullptr;
        delete replaced;
    }
    noteChild(child);
    refreshPropagated();
    if (m_state != before)
        emit stateChanged();
}

void Item::setParentItem(Item* parent, int index)
{
    if (!parent) {
        m_parentItem = nullptr;
        return;
    }
    parent->addChild(this, index);
    if (parent->m_children.value(m_index) != this)
        return;
    m_parentItem = parent;
    // The child is bound into the connection: QObject::sender() walks every sender of the
    // receiver, which for a column is every row.
    connect(this, &Item::stateChanged, parent, [parent, this] { parent->childStateChanged(this); });
}

Item::State Item::contribution() const
{
    return m_state.testFlag(Silent) ? State() : m_state & PropagatedFlags;
}

Item::State Item::childFlags() const
{
    State flags;
    flags.setFlag(Changed, m_changedChildren > 0);
    flags.setFlag(Invalid, m_invalidChildren > 0);
    flags.setFlag(Error, m_errorChildren > 0);
    return flags;
}

void Item::noteChild(Item* child)
{
    const State now = child->contribution();
    const State was = child->m_reported;
    if (now == was)
        return;
    auto count = [now, was](StateFlag flag, int& counter) {
        if (now.testFlag(flag) != was.testFlag(flag))
            counter += now.testFlag(flag) ? 1 : -1;
    };
    count(Changed, m_changedChildren);
    count(Invalid, m_invalidChildren);
    count(Error, m_errorChildren);
    child->m_reported = now;
}

void Item::forgetChild(Item* child)
{
    const State was = child->m_reported;
    m_changedChildren -= was.testFlag(Changed) ? 1 : 0;
    m_invalidChildren -= was.testFlag(Invalid) ? 1 : 0;
    m_errorChildren -= was.testFlag(Error) ? 1 : 0;
    child->m_reported = State();
}

void Item::recountChildren()
{
    m_changedChildren = m_invalidChildren = m_errorChildren = 0;
    for (Item* child : qAsConst(m_children)) {
        child->m_reported = State();
        noteChild(child);
    }
}

void Item::refreshPropagated()
{
    m_state = (m_state & ~PropagatedFlags) | m_ownFlags | childFlags();
}

void Item::setValue(const QVariant& value)
{
    m_storedValue = value;
    if (!m_defaultValue.isValid()) {
        switch (value.userType()) {
        case QMetaType::Bool:
            m_defaultValue = false;
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            m_defaultValue = m_minimum != UnsetLimit ? static_cast<int>(m_minimum) : 0;
            break;
        case QMetaType::Double:
            m_defaultValue = m_minimum != UnsetLimit ? QVariant(m_minimum) : QVariant(0.0);
            break;
        case QMetaType::QString:
            m_defaultValue = QString(QLatin1String(""));
            break;
        default:
            break;
        }
    }
    setCurrentValue(value);
}

void Item::setCurrentValueAgainstDefault(const QVariant& value)
{
    setCurrentValue(value, true);
}

void Item::setValue(const QVariant& value, bool asCurrent)
{
    if (asCurrent)
        setCurrentValueAgainstDefault(value);
    else
        setValue(value);
}

bool Item::setCurrentValue(QVariant value)
{
    return setCurrentValue(value, false);
}

bool Item::setCurrentValue(QVariant value, bool compareToDefault)
{
    const bool changed = value != m_currentValue;
    if (changed) {
        m_currentValue = value;
        emit valueChanged(value);
    }
    validate(compareToDefault);
    return changed;
}

void Item::validate(bool compareToDefault)
{
    const State before = m_state;
    const QVariant& reference = compareToDefault ? m_defaultValue : m_storedValue;
    const int type = m_currentValue.userType();
    const bool limited = m_maximum > 0;
    if (isIntegerType(type)) {
        // Compared in 64 bits, so a large value cannot wrap below the limit.
        m_ownFlags.setFlag(Invalid, limited && m_currentValue.toLongLong() > m_maximum);
    } else if (type == QMetaType::Double) {
        m_ownFlags.setFlag(Invalid, limited && m_currentValue.toDouble() > double(m_maximum));
    } else if (type == QMetaType::QString) {
        m_ownFlags.setFlag(Invalid, limited && utf8Size(m_currentValue.toString()) > m_maximum);
    }
    m_ownFlags.setFlag(Changed, m_currentValue != reference);
    // A parent's own value (a column's header text) never hides what its children still have.
    refreshPropagated();
    if (!m_state.testFlag(Silent) && m_state != before)
        emit stateChanged();
}

void Item::childStateChanged()
{
    childStateChanged(nullptr);
}

void Item::childStateChanged(Item* child)
{
    const State before = m_state;
    // A child deleted or replaced is unlisted and disconnected first; one that names this
    // parent is listed here.
    if (child && child->m_parentItem == this)
        noteChild(child);
    else
        recountChildren(); // not told which child: one pass over them
    refreshPropagated();
    if (m_state != before)
        emit stateChanged();
}

void Item::reset(int mode)
{
    for (Item* child : qAsConst(m_children))
        child->reset(mode);
    setFlags(m_state & ~State(RowChanged));

    if (mode == 1) {
        if (role() == STATIC)
            return;
        const QVariant translated = defaultValue(true);
        // Defaults can be factory codes or passwords: name the item only.
        qDebug().noquote() << "Loading default of" << objectName();
        setValue(translated);
        m_ownFlags |= Changed;
        refreshPropagated();
        emit stateChanged();
    } else if (mode == 2) {
        if (role() == STATIC)
            return;
        setCurrentValue(defaultValue(true));
    } else if (mode == 0) {
        // Values that live only in the database keep the edit: it becomes the stored value.
        if (role() == DYNAMICONLY)
            setValue(m_currentValue);
        setCurrentValue(m_storedValue);
    }
}

void Item::apply()
{
    for (Item* child : qAsConst(m_children))
        child->apply();
    if (m_state.testFlag(Changed))
        setValue(m_currentValue);
    m_state &= ~State(RowChanged);
}

void Item::setRowCount(int count)
{
    assertOwnThread(this);
    if (count == m_rowCount)
        return;
    bool clear = false;
    if (count < 1) {
        clear = true;
        count = 1;
    }

    int hi = 0;
    int lo = std::numeric_limits<int>::max();
    for (const Item* column : qAsConst(m_children)) {
        hi = std::max(hi, column->m_children.size());
        lo = std::min(lo, column->m_children.size());
    }

    // Every new row of a column is a clone of the row that was last when the growth began,
    // so names do not lengthen with each row.
    auto grow = [](Item* column, int rows) {
        Item* last = column->m_children.last();
        bool made = false;
        while (column->m_children.size() < rows) {
            const int key = column->nextFreeKey();
            if (key < 0)
                break;
            Item* row = new Item(last, column, key);
            row->setValue(QVariant());
            made = true;
        }
        return made;
    };

    if (lo < hi) {
        bool filled = false;
        for (Item* column : qAsConst(m_children)) {
            if (!column->m_children.isEmpty())
                filled = grow(column, hi) || filled;
        }
        if (filled)
            emit rowsFilledUp();
    }

    if (count > hi) {
        emit rowsAboutToBeAdded(hi, count);
        for (Item* column : qAsConst(m_children)) {
            if (!column->m_children.isEmpty())
                grow(column, count);
        }
        emit rowsAdded();
    } else if (count < hi) {
        emit rowsAboutToBeRemoved(hi, count);
        for (Item* column : qAsConst(m_children)) {
            const State before = column->m_state;
            while (column->m_children.size() > count) {
                Item* row = column->m_children.take(column->m_children.lastKey());
                ++column->m_childrenRevision;
                column->m_byNameValid = false;
                // Flags of rows that are gone no longer count.
                column->forgetChild(row);
                delete row;
            }
            column->refreshPropagated();
            if (column->m_state != before)
                emit column->stateChanged();
        }
        emit rowsRemoved();
    }

    if (clear) {
        for (Item* column : qAsConst(m_children)) {
            if (!column->m_children.isEmpty())
                column->m_children.last()->setValue(QVariant());
        }
    }
    m_rowCount = count;
}

namespace {

} // namespace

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

// The item tree's children and the state they hand up, values and their validation, reset
// and apply, and a table's rows.
#include "item.h"
#include "itemdetail.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace Framework {

using itemdetail::PropagatedFlags;

namespace {

bool isIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
           type == QMetaType::ULongLong;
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

} // namespace

// One past the highest key, not the first gap: keys 0, 1 and 5 give 6. Returns -1 when the highest
// key is already the largest int.
int Item::nextFreeKey() const
{
    if (m_children.isEmpty())
        return 0;
    const int last = m_children.lastKey();
    return last < std::numeric_limits<int>::max() ? last + 1 : -1;
}

// A negative index appends the child after the last one; a taken index deletes the item that held
// it. With no free key left the child is not listed and nothing changes. The back pointer and the
// signal connection are not made here but in setParentItem().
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
    // addChild() lists nothing when the keys have run out; the child then gets neither parent nor
    // connection.
    if (parent->m_children.value(m_index) != this)
        return;
    m_parentItem = parent;
    // The child is bound into the connection: QObject::sender() walks every sender of the
    // receiver, which for a column is every row.
    connect(this, &Item::stateChanged, parent, [parent, this] { parent->childStateChanged(this); });
}

// What a parent counts for this item. m_state already includes the flags of the item's children,
// so a mark deep in the tree climbs level by level until a Silent item stops it.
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

// Moves the counters only by the difference from the child's last report, so repeated calls count
// it once. A child going from Changed to Changed and Invalid leaves m_changedChildren alone and
// adds 1 to m_invalidChildren.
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

// Subtracts what the child last reported, not its present state, since only that was added to the
// counters. It has to run before the child is deleted.
void Item::forgetChild(Item* child)
{
    const State was = child->m_reported;
    m_changedChildren -= was.testFlag(Changed) ? 1 : 0;
    m_invalidChildren -= was.testFlag(Invalid) ? 1 : 0;
    m_errorChildren -= was.testFlag(Error) ? 1 : 0;
    child->m_reported = State();
}

// m_reported is cleared along with the counters, because noteChild() skips a child whose report
// matches its state and would leave it uncounted.
void Item::recountChildren()
{
    m_changedChildren = m_invalidChildren = m_errorChildren = 0;
    for (Item* child : qAsConst(m_children)) {
        child->m_reported = State();
        noteChild(child);
    }
}

// m_ownFlags is kept apart so that an item's own mark survives when its last marked child loses
// its mark.
void Item::refreshPropagated()
{
    m_state = (m_state & ~PropagatedFlags) | m_ownFlags | childFlags();
}

void Item::setValue(const QVariant& value)
{
    m_storedValue = value;
    // The first value of a known type fixes the default: an Int with a minimum of 3 gets 3,
    // without a minimum 0. An invalid value, as given to new table rows, leaves the default unset.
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
    // Runs for an unchanged value too, because setValue() may just have moved the stored value it
    // is compared with. Directly connected slots of valueChanged have already run and saw the old
    // flags.
    validate(compareToDefault);
    return changed;
}

void Item::validate(bool compareToDefault)
{
    const State before = m_state;
    const QVariant& reference = compareToDefault ? m_defaultValue : m_storedValue;
    const int type = m_currentValue.userType();
    // A maximum of zero or less means no limit. For text it counts UTF-8 bytes: with 4, "abcd"
    // passes and "ééé", 6 bytes, is Invalid.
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

// Marks the item Changed even when its value equals the reference. The mark lasts only until the
// next validate(), which works the flag out from the values again.
void Item::markChanged()
{
    const State before = m_state;
    m_ownFlags |= Changed;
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

// Mode 0 returns to the stored value, mode 1 makes the default both stored and current, and mode 2
// makes it current only, so that it still compares with the old stored value. STATIC items keep
// their value in modes 1 and 2.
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
        // setValue() has just made the stored and current values equal, which clears Changed;
        // setting it by hand keeps the loaded default counted as an edit.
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
    // The children's cleared flags have come up through stateChanged by now, so an item that was
    // Changed only through them is not stored again.
    if (m_state.testFlag(Changed))
        setValue(m_currentValue);
    m_state &= ~State(RowChanged);
}

// The children are columns, and their children are the rows. Columns are first levelled to the
// longest, then grown or cut together: with 3 and 5 rows and a count of 8, the first goes to 5,
// then both to 8. A column without rows stays empty, having none to clone.
void Item::setRowCount(int count)
{
    assertOwnThread(this);
    // Tested before the count is raised to 1, so asking for 0 on a one-row table still gets
    // through and empties that row.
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

    // An empty column makes lo 0 but cannot grow, so rowsFilledUp depends on a row really having
    // been made.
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
    // Stored last, so slots run by the signals above still find the old count in m_rowCount.
    m_rowCount = count;
}

} // namespace Framework

/*
 * Decides which rows of the events table show and which background their cells get. A new filter
 * is stored and the rows are checked again: filterAcceptsRow has recordOf fetch the row's record
 * and tests it against the excluded sets and the two date limits. For that it reads the cells of
 * an item model directly and goes through the index interface of other sources. Colouring takes
 * its event type from the same first-column record.
 */
#include "eventsproxymodel.h"

#include "event.h"
#include "item.h"
#include "model.h"

#include <QDebug>

namespace moduleKQ_57K {

EventsProxyModel::EventsProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    registerEventMetaTypes();
}

void EventsProxyModel::setFilter(const EventsFilterDialog::Filter& filter)
{
    m_filter = filter;
    // One re-filter in a layout change: removing thousands of scattered rows one range at a
    // time costs seconds on a full log. Surviving rows keep their selection.
    invalidate();
}

void EventsProxyModel::setSourceModel(QAbstractItemModel* model)
{
    // Set before the base class resets the proxy, because views may ask for rows during the reset
    // and recordOf must then know the new source. Null for a source of another class, which sends
    // recordOf down its index path.
    m_items = qobject_cast<Framework::Model*>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

Event::Filter EventsProxyModel::recordOf(int sourceRow, const QModelIndex& sourceParent) const
{
    QVariant value;
    if (m_items && !sourceParent.isValid()) {
        // Straight from the cell: the record is no text, so the model would not translate it.
        if (const Framework::Item* cell = m_items->item(0, sourceRow))
            value = cell->value();
    } else {
        value = sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::DisplayRole);
    }
    // An exact type match is read without a conversion; an invalid or unconvertible value ends in
    // a default record.
    if (value.userType() == qMetaTypeId<Event::Filter>())
        return *static_cast<const Event::Filter*>(value.constData());
    return value.canConvert<Event::Filter>() ? value.value<Event::Filter>() : Event::Filter();
}

QVariant EventsProxyModel::data(const QModelIndex& index, int role) const
{
    if (colorize && role == Qt::BackgroundRole) {
        // Whichever column is painted, the colour is looked up from column 0, so the whole row
        // gets one colour.
        const QModelIndex source = mapToSource(this->index(index.row(), 0, index.parent()));
        if (source.isValid()) {
            const QVariant value = source.data(Qt::DisplayRole);
            if (value.isValid()) {
                if (value.canConvert<Event::Filter>()) {
                    const QColor colour = EventsFilterDialog::eventColour(value.value<Event::Filter>().type);
                    if (colour.isValid())
                        return colour;
                } else {
                    qDebug() << "Unable to convert to filter";
                }
            }
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

void EventsProxyModel::setColorize(bool on)
{
    if (on == colorize)
        return;
    colorize = on;
    const int rows = rowCount();
    const int columns = columnCount();
    // An empty table has no corner cells to report, hence the check on both counts.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::BackgroundRole});
}

bool EventsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Event::Filter r = recordOf(sourceRow, sourceParent);

    if (m_filter.excludedTypes.contains(r.type))
        return false;
    // The excluded sets hold char, so the field is narrowed to char before the look-up.
    if (m_filter.excludedInputs.contains(char(r.input)))
        return false;
    if (m_filter.excludedOutputs.contains(char(r.output)))
        return false;
    if (m_filter.excludedUsers.contains(char(r.user)))
        return false;
    // Both limits are inclusive: with since at 10:00, an event of exactly 10:00 stays. An enabled
    // limit with an invalid date hides nothing.
    if (m_filter.sinceEnabled && m_filter.since.isValid() && r.date < m_filter.since)
        return false;
    if (m_filter.toEnabled && m_filter.to.isValid() && m_filter.to < r.date)
        return false;
    return true;
}

} // namespace moduleKQ_57K

/*
 * Filters and colours event rows from one value, the Event::Filter that column 0 of the source
 * gives for the display role. filterAcceptsRow() tests it against m_filter, and data() turns its
 * type into a background through EventsFilterDialog::eventColour(). A new filter reruns the row
 * test, whereas switching the colours just announces changed backgrounds.
 */
#include "eventsproxymodel.h"

#include "event.h"

#include <QDebug>

namespace moduleKQ_57K {

EventsProxyModel::EventsProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    registerEventMetaTypes();
}

void EventsProxyModel::setFilter(const EventsFilterDialog::Filter& filter)
{
    // Stored first, because invalidateFilter() leads back to filterAcceptsRow(), which reads
    // m_filter.
    m_filter = filter;
    invalidateFilter();
}

QVariant EventsProxyModel::data(const QModelIndex& index, int role) const
{
    if (colorize && role == Qt::BackgroundRole) {
        // Whatever column is asked for, column 0 of the row decides, so the whole row gets one
        // colour.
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
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::BackgroundRole});
}

bool EventsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex cell = sourceModel()->index(sourceRow, 0, sourceParent);
    const QVariant value = cell.data(Qt::DisplayRole);
    // A cell holding something else is judged as a default Event::Filter, not dropped outright.
    const Event::Filter r =
        value.canConvert<Event::Filter>() ? value.value<Event::Filter>() : Event::Filter();

    if (m_filter.excludedTypes.contains(r.type))
        return false;
    if (m_filter.excludedInputs.contains(char(r.input)))
        return false;
    if (m_filter.excludedOutputs.contains(char(r.output)))
        return false;
    if (m_filter.excludedUsers.contains(char(r.user)))
        return false;
    // Both limits are inclusive: with since at 10:00, an event of exactly 10:00 stays. A limit
    // that is switched off or invalid does not restrict.
    if (m_filter.sinceEnabled && m_filter.since.isValid() && r.date < m_filter.since)
        return false;
    if (m_filter.toEnabled && m_filter.to.isValid() && m_filter.to < r.date)
        return false;
    return true;
}

} // namespace moduleKQ_57K

#pragma once

#include "event.h"
#include "eventsfilterdialog.h"

#include <QPointer>
#include <QSortFilterProxyModel>

namespace Framework {
class Model;
}

namespace moduleKQ_57K {

// Between the events table and its view: hides the rows the filter excludes and, while
// colouring is on, paints each row in its event group's colour. Keeps the source's order.
class EventsProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit EventsProxyModel(QObject* parent = nullptr);

    void setFilter(const EventsFilterDialog::Filter& filter);
    EventsFilterDialog::Filter filter() const { return m_filter; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

public slots:
    void setColorize(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // The row's filter record from the first column; a default record when it holds none.
    Event::Filter recordOf(int sourceRow, const QModelIndex& sourceParent) const;

    EventsFilterDialog::Filter m_filter;
    // Guarded: the proxy outlives a destroyed source without being told.
    QPointer<Framework::Model> m_items;
    bool colorize = false;
};

} // namespace moduleKQ_57K

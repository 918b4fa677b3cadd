#pragma once

#include "eventsfilterdialog.h"

#include <QSortFilterProxyModel>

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

public slots:
    void setColorize(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    EventsFilterDialog::Filter m_filter;
    bool colorize = false;
};

} // namespace moduleKQ_57K

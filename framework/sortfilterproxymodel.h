#pragma once

#include <QSortFilterProxyModel>

namespace Framework {

// Sort proxy: texts compare case-insensitively and by the user's locale, empty texts
// last in both orders; other values (numbers) by the base comparison.
class SortFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit SortFilterProxyModel(QObject* parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

} // namespace Framework

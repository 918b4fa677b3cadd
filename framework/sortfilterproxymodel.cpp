/*
 * Orders rows by their display texts, compared without case and by locale. sort notes the
 * requested order, and lessThan, which the base calls while sorting, reads it back to place empty
 * texts.
 */
#include "sortfilterproxymodel.h"

namespace Framework {

SortFilterProxyModel::SortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void SortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Set before the base call, because that call already runs lessThan.
    sortOrder = order;
    QSortFilterProxyModel::sort(column, order);
}

bool SortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant l = left.data(Qt::DisplayRole);
    const QVariant r = right.data(Qt::DisplayRole);
    if (l.userType() != QMetaType::QString || r.userType() != QMetaType::QString)
        return QSortFilterProxyModel::lessThan(left, right);

    const QString leftText = l.toString();
    const QString rightText = r.toString();
    // A descending sort asks lessThan(right, left); the remembered order keeps empties last.
    if (sortOrder == Qt::AscendingOrder) {
        if (leftText.isEmpty())
            return false;
        if (rightText.isEmpty())
            return true;
    } else {
        // With the arguments swapped, "less" means later, so an empty text is less than a filled
        // one.
        if (leftText.isEmpty())
            return !rightText.isEmpty();
        if (rightText.isEmpty())
            return false;
    }
    return QString::localeAwareCompare(leftText.toUpper(), rightText.toUpper()) < 0;
}

} // namespace Framework

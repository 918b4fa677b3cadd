/*
 * Puts a checkable one-to-one layer over a table model: rows and columns keep their source
 * numbers, so mapping either way just copies them. The text shown is composed from three
 * neighbouring source cells; font, text colour, alignment and check state are answered here, and
 * other roles go to the source. Check states live in checkStates, keyed by row number. setData()
 * and the three slots change that hash and announce it through dataChanged. A source model has to
 * be set before there are rows to see.
 */
#include "usersproxymodel.h"

#include "model.h"

#include <QBrush>
#include <QFont>

namespace moduleKQ_57K {

UsersProxyModel::UsersProxyModel(QObject* parent) : QAbstractProxyModel(parent) {}

QModelIndex UsersProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    // Without a source both counts are -1, so row 0 already fails row >= rowCount() and no valid
    // index is handed out.
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex UsersProxyModel::parent(const QModelIndex& child) const
{
    Q_UNUSED(child)
    // A flat list: the source is a table.
    return QModelIndex();
}

int UsersProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!sourceModel())
        return -1;
    // Cells have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : sourceModel()->rowCount();
}

int UsersProxyModel::columnCount(const QModelIndex& parent) const
{
    if (!sourceModel())
        return -1;
    return parent.isValid() ? 0 : sourceModel()->columnCount();
}

QVariant UsersProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // The stored values come from Framework::Model; over another kind of source the text stays
        // empty.
        const auto* model = qobject_cast<const Framework::Model*>(sourceModel());
        if (!model)
            return QVariant();
        const int column = index.column();
        const int row = index.row();
        // This data() overload takes the column before the row.
        const QString name = model->data(column + 1, row, Framework::Model::StoredValueRole).toString();
        const QString number = model->data(column + 2, row, Framework::Model::StoredValueRole).toString();
        // With 3, Gate and 601 in the three cells the text is "3: Gate [601]"; without the name it
        // is "3: [601]", and with name and number both empty just "3:".
        QString text =
            model->data(column, row, Framework::Model::StoredValueRole).toString() + QLatin1Char(':');
        if (!name.isEmpty() || !number.isEmpty())
            text += QLatin1Char(' ') + name;
        if (!number.isEmpty()) {
            if (!name.isEmpty())
                text += QLatin1Char(' ');
            text += QLatin1Char('[') + number + QLatin1Char(']');
        }
        return text;
    }
    case Qt::FontRole:
        return QFont();
    case Qt::TextAlignmentRole:
        return QVariant();
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    case Qt::CheckStateRole:
        // The state belongs to the row, so each column of a row answers the same.
        return checkState(index.row());
    default:
        return sourceModel() ? sourceModel()->data(mapToSource(index), role) : QVariant();
    }
}

bool UsersProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    checkStates.insert(index.row(), value.toInt());
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags UsersProxyModel::flags(const QModelIndex& index) const
{
    // The root is no item.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QModelIndex UsersProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex UsersProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    return index(sourceIndex.row(), sourceIndex.column());
}

void UsersProxyModel::selectAll()
{
    // Visiting the stored entries is enough, because a row without one already counts as checked.
    // Overwriting a value in place does not restructure the hash, so the iterator stays valid.
    for (auto it = checkStates.begin(); it != checkStates.end(); ++it) {
        if (it.value() == Qt::Unchecked) {
            it.value() = Qt::Checked;
            const QModelIndex cell = index(it.key(), 0);
            emit dataChanged(cell, cell, {Qt::CheckStateRole});
        }
    }
}

void UsersProxyModel::unselectAll()
{
    // Walks the rows rather than the hash: a row never touched has no entry yet is checked, and
    // needs one stored to become unchecked.
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (checkState(row) == Qt::Checked) {
            checkStates.insert(row, Qt::Unchecked);
            const QModelIndex cell = index(row, 0);
            emit dataChanged(cell, cell, {Qt::CheckStateRole});
        }
    }
}

void UsersProxyModel::invert()
{
    const int rows = rowCount();
    const int columns = columnCount();
    // Stops before the signal below, whose corner index(rows - 1, columns - 1) would be invalid
    // for an empty or absent source.
    if (rows <= 0 || columns <= 0)
        return;
    for (int row = 0; row < rows; ++row)
        checkStates.insert(row, checkState(row) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::CheckStateRole});
}

} // namespace moduleKQ_57K

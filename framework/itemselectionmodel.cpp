/*
 * Gives the single-index select() an empty body; range requests still reach QItemSelectionModel's
 * own overload.
 */
#include "itemselectionmodel.h"

namespace Framework {

ItemSelectionModel::ItemSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

void ItemSelectionModel::select(const QModelIndex&, QItemSelectionModel::SelectionFlags)
{
}

} // namespace Framework

#pragma once

#include <QItemSelectionModel>

namespace Framework {

// Selection model of the table pages: only range requests change the selection, so moving
// the current cell (arrow keys, setCurrentIndex) leaves a multi-row selection in place.
class ItemSelectionModel : public QItemSelectionModel
{
public:
    explicit ItemSelectionModel(QAbstractItemModel* model = nullptr, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
};

} // namespace Framework

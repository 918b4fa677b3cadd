#pragma once

#include <QAbstractProxyModel>
#include <QHash>

namespace moduleKQ_57K {

// The users table as a check list for the filter dialog: "position: name [number]" per row,
// each row checked until unchecked here. Rows without an entry count as checked.
class UsersProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit UsersProxyModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

public slots:
    void selectAll();
    void unselectAll();
    void invert();

private:
    int checkState(int row) const { return checkStates.value(row, Qt::Checked); }

    QHash<int, int> checkStates;
};

} // namespace moduleKQ_57K

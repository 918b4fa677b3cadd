#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>

namespace Framework {

class Item;

// Table model over one item of the parameter tree: the root's indexed children are the
// columns, their indexed children the cells. Its own entry points take the column first.
class Model : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Item-data roles, read and written by number by delegates, views and page code.
    enum Roles
    {
        MaximumRole = 256,
        MinimumRole = 257,
        EnabledRole = 258,
        FlagsRole = 259,
        SetFlagsRole = 260,
        ClearFlagsRole = 261,
        StoredValueRole = 262,
        HeaderModelRole = 263,
        VerticalHeaderModelRole = 264,
    };

    explicit Model(Item* root, bool extraColumn = false, QObject* parent = nullptr);
    ~Model() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setRoot(Item* item);
    Item* root() const { return m_root; }

    QVariant data(int column, int row, int role) const;
    bool setData(int column, int row, const QVariant& value, int role);
    // The cell item of a view column and row, or null.
    Item* item(int column, int row) const;
    // The item whose children, keyed by row, are the cells of a view column, or null.
    Item* columnItem(int column) const;

    void setUpdatesEnabled(bool on);
    bool updatesEnabled() const { return m_updatesEnabled; }
    void refreshAll();

    // These only store; the caller asks its views to repaint.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setBackgroundColor(const QColor& color);
    void setColumnColors(const QHash<int, QColor>& colors);
    void setCenteredColumns(const QSet<int>& columns);
    // Releases the header model it replaces (deferred) and keeps the new one, not owned.
    void setHeaderModel(QObject* headerModel);
    QObject* headerModel() const { return m_headerModel; }

public slots:
    void rowsAdded();
    void rowsRemoved();
    // A cell's value or state changed; each cell's connection names the cell.
    void itemChanged(Framework::Item* cell);
    void itemStateChanged(Framework::Item* cell);
    void rowsAboutToBeAdded(int before, int after);
    void rowsAboutToBeRemoved(int before, int after);
    // Wires the cells that a fill-up of shorter columns made.
    void rowsFilledUp();

private:
    int columnShift() const;
    // The column item and the cell at an item column (not a view column), through the indexes.
    Item* itemColumnAt(int itemColumn) const;
    Item* cellAt(int itemColumn, int row) const;
    // Connects the column's cells that are not yet wired (those after the last wired key).
    void wireCells(Item* column);
    void wireNewCells();
    void notifyItem(Item* item, const QVector<int>& roles);

    Item* m_root = nullptr;
    bool m_extraColumn = false;
    bool m_updatesEnabled = true;
    bool m_editable = true;
    QColor m_backgroundColor;
    QHash<int, QColor> m_columnColors;
    QSet<int> m_centeredColumns;
    QPointer<QObject> m_headerModel;
    // Per column, the largest row key whose cell is wired to this model.
    QHash<const Item*, int> m_wiredUpTo;

    // The root's columns and each column's cells by key, so that a cell is found in constant
    // time. Each is built again when the children revision it was built from has moved on;
    // keys too sparse for a vector leave the lookups to the items' own maps.
    static constexpr quint64 NotIndexed = ~quint64(0);
    struct RowIndex
    {
        quint64 revision = NotIndexed;
        bool dense = false;
        QVector<Item*> cells;
    };
    mutable quint64 m_columnsRevision = NotIndexed;
    mutable bool m_columnsDense = false;
    mutable QVector<Item*> m_columns;
    mutable QVector<RowIndex> m_rowIndexes;
};

} // namespace Framework

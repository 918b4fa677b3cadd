/*
 * Presents the two-level item tree under a root as a Qt table and turns the items' signals into
 * model notices. Lookups translate a view column into an item column, one higher when the first
 * column serves as the vertical header, then go through key indexes that are rebuilt lazily by
 * children revision. Writes go to the items, whose own signals come back through connections made
 * per cell and end in notifyItem(). Row changes must arrive in pairs, announcement before
 * completion, and each completion also wires the cells that are new.
 */
#include "model.h"

#include "item.h"

#include <QDebug>
#include <QFont>

namespace Framework {

namespace {

// The items of a children map in a vector at their keys; false when the keys are too sparse
// (or negative) for one.
bool indexByKey(const QMap<int, Item*>& items, QVector<Item*>& byKey)
{
    byKey.clear();
    if (items.isEmpty())
        return true;
    // The map is sorted, so its first and last keys bound all the others. Three items allow a last
    // key up to 69 (2 * 3 + 64 = 70 is refused), which caps the empty slots; the 64-bit arithmetic
    // keeps the doubled size from overflowing.
    if (items.firstKey() < 0 || qint64(items.lastKey()) >= 2 * qint64(items.size()) + 64)
        return false;
    // Keys without an item stay null, so a gap reads as a missing item.
    byKey.fill(nullptr, items.lastKey() + 1);
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        byKey[it.key()] = it.value();
    return true;
}

} // namespace

Model::Model(Item* root, bool extraColumn, QObject* parent)
    : QAbstractTableModel(parent), m_extraColumn(extraColumn)
{
    setRoot(root);
}

Model::~Model() = default;

// The difference between the two numberings: item column = view column + shift. Without a root it
// is 0.
int Model::columnShift() const
{
    return m_root && m_root->flags().testFlag(Item::FirstColumnIsHeader) ? 1 : 0;
}

Item* Model::itemColumnAt(int itemColumn) const
{
    if (!m_root)
        return nullptr;
    // The column index, the row indexes and the revision are renewed together. When the keys are
    // too sparse, m_columns stays empty and m_rowIndexes with it, and lookups use the map below.
    if (m_columnsRevision != m_root->childrenRevision()) {
        m_columnsDense = indexByKey(m_root->children(), m_columns);
        // Every column's cells are looked up afresh.
        m_rowIndexes = QVector<RowIndex>(m_columns.size());
        m_columnsRevision = m_root->childrenRevision();
    }
    if (!m_columnsDense)
        return m_root->children().value(itemColumn);
    return itemColumn >= 0 && itemColumn < m_columns.size() ? m_columns.at(itemColumn) : nullptr;
}

Item* Model::cellAt(int itemColumn, int row) const
{
    // This call has to come first: it brings m_rowIndexes to the size of m_columns, so that a
    // non-null column of a dense index is a valid subscript below.
    const Item* column = itemColumnAt(itemColumn);
    if (!column)
        return nullptr;
    if (!m_columnsDense)
        return column->children().value(row);
    RowIndex& index = m_rowIndexes[itemColumn];
    // Each column keeps its own revision and density, so one sparse column falls back to its map
    // while the others stay indexed.
    if (index.revision != column->childrenRevision()) {
        index.dense = indexByKey(column->children(), index.cells);
        index.revision = column->childrenRevision();
    }
    if (!index.dense)
        return column->children().value(row);
    return row >= 0 && row < index.cells.size() ? index.cells.at(row) : nullptr;
}

Item* Model::columnItem(int column) const
{
    return itemColumnAt(column + columnShift());
}

Item* Model::item(int column, int row) const
{
    return cellAt(column + columnShift(), row);
}

int Model::rowCount(const QModelIndex& parent) const
{
    // A table: cells have no children of their own.
    if (!m_root || parent.isValid())
        return 0;
    // Columns may differ in length; the longest sets the count, and a shorter one yields null
    // cells below its end.
    int rows = 0;
    for (const Item* column : m_root->children())
        rows = std::max(rows, column->children().size());
    return rows;
}

int Model::columnCount(const QModelIndex& parent) const
{
    if (!m_root || parent.isValid() || m_root->children().isEmpty())
        return 0;
    // The last key counts, not the number of columns, so gaps in the keys remain as empty view
    // columns. Keys 0 to 4 with a header column and an extra column give 4 + 1 + 1 - 1 = 5.
    return std::max(0, m_root->children().lastKey() + 1 + (m_extraColumn ? 1 : 0) - columnShift());
}

// A null item or one without children is refused, and the current root stays in use.
void Model::setRoot(Item* item)
{
    if (!item)
        return;
    if (item->children().isEmpty()) {
        qDebug().noquote() << QStringLiteral("Item ") + item->objectName() +
                                  QStringLiteral(" does not have any indexed children!");
        return;
    }
    // Cell connections cannot be unique ones: cells wired by an earlier call are unwired first.
    const bool rewire = m_root != nullptr;
    m_root = item;
    // Both caches describe the former root. Clearing the marks makes wireCells() start at each
    // column's first cell, and NotIndexed forces a rebuild even if the new root's revision happens
    // to equal the old one.
    m_wiredUpTo.clear();
    m_columnsRevision = NotIndexed;
    emit layoutAboutToBeChanged();

    connect(m_root, &Item::rowsAboutToBeAdded, this, &Model::rowsAboutToBeAdded, Qt::UniqueConnection);
    connect(m_root, &Item::rowsAdded, this, &Model::rowsAdded, Qt::UniqueConnection);
    connect(m_root, &Item::rowsAboutToBeRemoved, this, &Model::rowsAboutToBeRemoved, Qt::UniqueConnection);
    connect(m_root, &Item::rowsRemoved, this, &Model::rowsRemoved, Qt::UniqueConnection);
    connect(m_root, &Item::rowsFilledUp, this, &Model::rowsFilledUp, Qt::UniqueConnection);
    for (Item* column : m_root->children()) {
        connect(column, &Item::rowsAboutToBeAdded, this, &Model::rowsAboutToBeAdded, Qt::UniqueConnection);
        connect(column, &Item::rowsAdded, this, &Model::rowsAdded, Qt::UniqueConnection);
        // Naming this model as receiver cuts the lambda connections too, because it is their
        // context object. A cell wired before would otherwise report each change twice.
        if (rewire) {
            for (Item* cell : column->children())
                disconnect(cell, nullptr, this, nullptr);
        }
        wireCells(column);
    }

    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {});
    if (columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    emit layoutChanged();
}

void Model::wireCells(Item* column)
{
    const QMap<int, Item*>& cells = column->children();
    if (cells.isEmpty())
        return;
    const auto wired = m_wiredUpTo.constFind(column);
    // Keys up to the mark are wired already. With a mark of 9 and keys 0 to 11, upperBound()
    // starts at 10, and only cells 10 and 11 are connected.
    auto it = wired == m_wiredUpTo.constEnd() ? cells.cbegin() : cells.upperBound(wired.value());
    // The cell is bound into the connection: QObject::sender() walks every sender of the
    // receiver, which for this model is every cell of the table.
    for (; it != cells.cend(); ++it) {
        Item* cell = it.value();
        connect(cell, &Item::valueChanged, this, [this, cell] { itemChanged(cell); });
        connect(cell, &Item::stateChanged, this, [this, cell] { itemStateChanged(cell); });
    }
    m_wiredUpTo.insert(column, cells.lastKey());
}

void Model::wireNewCells()
{
    if (!m_root)
        return;
    for (Item* column : m_root->children()) {
        // Rows removed since: keys above the last one may come back as new cells.
        const auto wired = m_wiredUpTo.find(column);
        // With a mark of 9 and rows cut back to last key 4, the mark drops to 4, so that new cells
        // at 5 to 9 are connected later. Under the old mark they would stay silent.
        if (wired != m_wiredUpTo.end() && !column->children().isEmpty() &&
            column->children().lastKey() < wired.value())
            wired.value() = column->children().lastKey();
        if (column->children().isEmpty())
            m_wiredUpTo.remove(column);
        wireCells(column);
    }
}

void Model::rowsFilledUp()
{
    // No row insertion is announced, since rowCount() goes by the longest column and it is the
    // shorter ones that grow here.
    wireNewCells();
}

void Model::rowsAboutToBeAdded(int before, int after)
{
    // Qt wants the first and last new row, both inclusive: going from 3 rows to 5 announces 3 to
    // 4.
    beginInsertRows(QModelIndex(), before, after - 1);
}

void Model::rowsAdded()
{
    endInsertRows();
    // New rows report their changes like the rows that were there at the start.
    wireNewCells();
}

void Model::rowsAboutToBeRemoved(int before, int after)
{
    // Rows go from the end, so the smaller number comes first here: shrinking from 5 to 3
    // announces 3 to 4.
    beginRemoveRows(QModelIndex(), after, before - 1);
}

void Model::rowsRemoved()
{
    endRemoveRows();
    wireNewCells();
}

void Model::itemChanged(Item* cell)
{
    // With updates off the notice is dropped, not queued; setUpdatesEnabled(true) makes up for it
    // by refreshing the whole table.
    if (m_updatesEnabled && cell)
        notifyItem(cell, {Qt::DisplayRole, Qt::EditRole});
}

void Model::itemStateChanged(Item* cell)
{
    // An empty role list tells views that any role may have changed; the flags affect font and
    // colours alike.
    if (m_updatesEnabled && cell)
        notifyItem(cell, {});
}

void Model::notifyItem(Item* cell, const QVector<int>& roles)
{
    // The position comes from the tree: the cell's index is the row, its parent's index the item
    // column. With a header column, item column 3 is announced as view column 2, while item column
    // 0 goes to the vertical header. A cell without a parent gets -1 and ends in the log message.
    const int row = cell->index();
    const Item* parent = cell->parentItem();
    const int itemColumn = parent ? parent->index() : -1;
    const int shift = columnShift();
    if (shift == 1 && itemColumn == 0 && row >= 0 && row < rowCount()) {
        // That column is the vertical header.
        emit headerDataChanged(Qt::Vertical, row, row);
        return;
    }
    const int column = itemColumn - shift;
    if (row >= 0 && column >= 0 && row < rowCount() && column < columnCount()) {
        const QModelIndex cellIndex = index(row, column);
        emit dataChanged(cellIndex, cellIndex, roles);
        return;
    }
    qDebug() << "Item column or row out of range!"
             << "row:" << row << "column:" << column;
}

QVariant Model::data(const QModelIndex& index, int role) const
{
    // The overload takes the column first; both arguments are ints, so the compiler would accept a
    // swap.
    return data(index.column(), index.row(), role);
}

bool Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return setData(index.column(), index.row(), value, role);
}

QVariant Model::data(int column, int row, int role) const
{
    // Answered before any lookup, so the cell need not exist.
    if (role == HeaderModelRole)
        return QVariant::fromValue<QObject*>(m_headerModel);

    // Other roles return here before the cost of a cell lookup. A role handled in the second
    // switch must be listed in this one too, or it yields an empty value.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case MaximumRole:
    case MinimumRole:
    case EnabledRole:
    case FlagsRole:
    case StoredValueRole:
        break;
    default:
        return QVariant();
    }

    const Item* cell = item(column, row);
    if (!cell)
        return QVariant();
    const Item::State state = cell->flags();
    const int itemColumn = column + columnShift();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell->value(true);
    case Qt::ToolTipRole:
        return cell->hint(true);
    case Qt::FontRole: {
        QFont font;
        // Bold covers edits, errors and Item::Bold alike; italics are kept for edits, in the cell
        // itself or elsewhere in its row.
        font.setBold(state & (Item::Changed | Item::RowChanged | Item::Invalid | Item::Error | Item::Bold));
        font.setItalic(state & (Item::Changed | Item::RowChanged));
        return font;
    }
    case Qt::TextAlignmentRole:
        // The set holds item columns, not view columns, as do the column colours below: with a
        // header column, view column 0 is looked up as 1.
        return int(m_centeredColumns.contains(itemColumn) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The first match wins: gray for a read-only model or a disabled cell, then the column's
        // colour, then the model-wide one. An empty variant leaves the choice to the view.
        if (!m_editable || !cell->isEnabled())
            return QColor(Qt::lightGray);
        if (m_columnColors.contains(itemColumn))
            return m_columnColors.value(itemColumn);
        if (m_backgroundColor.isValid())
            return m_backgroundColor;
        return QVariant();
    case Qt::ForegroundRole: {
        // A fully transparent colour hides the text, and returning at once keeps an edit or error
        // colour from bringing it back.
        if (state.testFlag(Item::HideText))
            return QColor(0, 0, 0, 0);
        QColor color = state.testFlag(Item::Changed) ? QColor(Qt::black) : cell->textColor();
        if (state & (Item::Changed | Item::RowChanged))
            color = QColor(Qt::blue);
        // Tested last so that red overrides the blue of an edit: a cell both changed and invalid
        // is red.
        if (state & (Item::Invalid | Item::Error))
            color = QColor(Qt::red);
        // No colour of its own: the view's palette decides.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case MaximumRole:
        return cell->maximum();
    case MinimumRole:
        return cell->minimum();
    case EnabledRole:
        return cell->isEnabled();
    case FlagsRole:
        return uint(state);
    case StoredValueRole:
        return cell->storedValue();
    default:
        return QVariant();
    }
}

bool Model::setData(int column, int row, const QVariant& value, int role)
{
    // Both roles share the lookups and the closing notice, but only an edit that setCurrentValue()
    // accepts touches the marks of the row.
    if (role == Qt::EditRole || role == StoredValueRole) {
        if (!columnItem(column)) {
            qDebug() << "column out of range!" << column + columnShift();
            return false;
        }
        Item* cell = item(column, row);
        if (!cell) {
            qDebug() << "row out of range!" << row;
            return false;
        }
        if (role == StoredValueRole) {
            cell->setValue(value);
        } else if (cell->setCurrentValue(value)) {
            // Mark the rest of the row while the edited cell differs from its stored value.
            const int markRole = cell->flags().testFlag(Item::Changed) ? SetFlagsRole : ClearFlagsRole;
            const int cellRow = cell->index();
            // These calls enter the flag branch below, so the recursion is one level deep. With
            // four columns and an edit in column 1, columns 0, 2 and 3 are marked or cleared; a
            // missing cell just returns false.
            for (int i = 0; i < columnCount(); ++i) {
                if (i != column)
                    setData(i, cellRow, QVariant(int(Item::RowChanged)), markRole);
            }
        }
        if (m_updatesEnabled) {
            // Deliberately more than one cell: the table view copies an edit to the selection
            // only on one-cell notices, which come from the item's own value change.
            const int rows = rowCount();
            const int columns = columnCount();
            // The range takes in one neighbour: below if there is one, else above, right or left.
            // Row 4 of 5 is announced as rows 3 to 4, with `from` moved so that it stays the top
            // left corner. A table of a single cell has no neighbour to add.
            QModelIndex from = index(row, column);
            QModelIndex to = from;
            if (row + 1 < rows)
                to = index(row + 1, column);
            else if (row > 0)
                from = index(row - 1, column);
            else if (column + 1 < columns)
                to = index(row, column + 1);
            else if (column > 0)
                from = index(row, column - 1);
            emit dataChanged(from, to, {role});
        }
        return true;
    }

    if (role == Qt::ForegroundRole) {
        Item* cell = item(column, row);
        if (!cell)
            return false;
        cell->setTextColor(qvariant_cast<QColor>(value));
        return true;
    }

    if (role == EnabledRole) {
        if (!value.canConvert<bool>())
            return false;
        Item* cell = item(column, row);
        if (!cell)
            return false;
        cell->setEnabled(value.toBool());
        if (m_updatesEnabled) {
            const QModelIndex cellIndex = index(row, column);
            emit dataChanged(cellIndex, cellIndex, {});
        }
        return true;
    }

    if (role == SetFlagsRole || role == ClearFlagsRole) {
        if (!value.canConvert<int>())
            return false;
        Item* cell = item(column, row);
        if (!cell)
            return false;
        // The value is a raw bit mask; setting adds its bits, clearing removes them, and the other
        // flags stay. Clearing RowChanged from Changed and RowChanged leaves Changed.
        const int bits = value.toInt();
        const Item::State mask = Item::State(QFlag(bits));
        cell->setFlags(role == SetFlagsRole ? cell->flags() | mask : cell->flags() & ~mask);
        if (m_updatesEnabled) {
            QVector<int> roles{Qt::DisplayRole};
            if (bits == Item::HideText)
                roles.append(Qt::ForegroundRole);
            const QModelIndex cellIndex = index(row, column);
            emit dataChanged(cellIndex, cellIndex, roles);
        }
        return true;
    }

    return false;
}

Qt::ItemFlags Model::flags(const QModelIndex& index) const
{
    // A read-only model gives its cells no flags at all, so they cannot be selected either.
    if (!m_editable || !index.isValid())
        return Qt::NoItemFlags;
    // The extra column and gaps in the column keys have no item behind them: selectable, but not
    // editable.
    if (!columnItem(index.column()))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Item* cell = item(index.column(), index.row());
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    if (!cell)
        return result;
    // This replaces the whole set and so drops the enabled flag too, which makes
    // PushButtonDelegate ignore clicks on such a cell.
    if (cell->editable() == Item::EditableNo)
        result = Qt::ItemIsSelectable;
    if (!cell->isEnabled())
        result &= ~Qt::ItemIsEnabled;
    return result;
}

QVariant Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_root)
        return QVariant();
    // A horizontal header is the column item itself; a vertical one is the cell of item column 0,
    // provided that column serves as header. Otherwise the vertical sections stay empty.
    const Item* header = nullptr;
    if (orientation == Qt::Horizontal)
        header = itemColumnAt(section + columnShift());
    else if (columnShift() == 1)
        header = cellAt(0, section);
    if (!header)
        return QVariant();
    if (role == Qt::DisplayRole)
        return header->value(true);
    if (role == Qt::ToolTipRole)
        return header->hint(true);
    return QVariant();
}

void Model::setUpdatesEnabled(bool on)
{
    // Notices dropped while updates were off are lost, so the step from off to on reports every
    // cell as changed. Switching on again when already on does nothing.
    if (on && !m_updatesEnabled)
        refreshAll();
    m_updatesEnabled = on;
}

void Model::refreshAll()
{
    const int rows = rowCount();
    const int columns = columnCount();
    // An empty table has no valid corner index to announce.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {});
}

void Model::setEditable(bool editable)
{
    m_editable = editable;
}

void Model::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
}

void Model::setColumnColors(const QHash<int, QColor>& colors)
{
    m_columnColors = colors;
}

void Model::setCenteredColumns(const QSet<int>& columns)
{
    m_centeredColumns = columns;
}

void Model::setHeaderModel(QObject* headerModel)
{
    // Setting the same object again must not delete it. If the old model was destroyed elsewhere,
    // the QPointer is null by now and nothing is released.
    if (m_headerModel && m_headerModel != headerModel)
        m_headerModel->deleteLater();
    m_headerModel = headerModel;
}

} // namespace Framework

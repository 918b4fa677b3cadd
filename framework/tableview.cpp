/*
 * Runs the behaviour shared by table pages: selection, in-place editing, hidden lines and stored
 * column widths. A page fills the hidden and untouched lists; setConfigurationSource and
 * showExtended then work out through shownLines what stays visible. hiddenWidths ties hiding to
 * storing: it holds the width of a column while it is hidden, so that the column can be shown
 * again or saved at that width. Widths are loaded once the event loop runs after construction and
 * written in the destructor, both under the object name. editingIndex links edit with closeEditor,
 * which moves on to the row below.
 */
#include "tableview.h"

#include "itemselectionmodel.h"

#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTimer>

namespace Framework {

namespace {

// The caller owns the returned object; both callers hold it in a QScopedPointer.
QSettings* openSettings()
{
    auto* settings = new QSettings(QSettings::IniFormat, QSettings::UserScope,
                                   QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
    settings->sync();
    return settings;
}

const char* const GeometryGroup = "Geometry";

// The plug-in contract's ConfigurationSource values that the view tells apart. The framework
// sits below the contract and does not include it; the pages pass the contract's values in.
constexpr int SourceRemote = 1;
constexpr int SourceOffline = 2;
// Matches neither source test in shownLines, so just the always and basic sets can apply.
constexpr int SourceNone = 3;

} // namespace

TableView::TableView(QAbstractItemModel* model, QWidget* parent) : QTableView(parent), source(SourceNone)
{
    if (model)
        setModel(model);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(19);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    setToolTipDuration(0);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    // After the deriving page's constructor has set the object name and the columns.
    QTimer::singleShot(0, this, &TableView::reloadState);

    // The window context lets Escape clear the selection while another widget of the window has
    // the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QAbstractItemView::clearSelection);

    showExtended(true);

    // The same three stops as StyledItemDelegate's gradient. As the sheet has no braces,
    // makeReadOnlyCellsReadable wraps it in a rule before adding its own.
    setStyleSheet(QStringLiteral("selection-background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, "
                                 "y2:1, stop:0.0 rgb(234, 244, 255), stop:0.5 rgb(132, 182, 255), "
                                 "stop:1 rgb(146, 191, 255))"));
}

TableView::~TableView()
{
    saveWidths();
}

// "Page::Ports" becomes "Page__Ports"; saving and loading must use the same key.
QString TableView::settingsKey(const QString& objectName)
{
    QString key = objectName;
    return key.replace(QStringLiteral("::"), QStringLiteral("__"));
}

void TableView::saveWidths()
{
    if (!saveState || objectName().isEmpty())
        return;
    QScopedPointer<QSettings> settings(openSettings());
    const QHeaderView* header = horizontalHeader();
    QStringList widths;
    // Logical column order, for example "80;120;60". A hidden section reports size 0, so its
    // remembered width is written instead.
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            widths.append(QString::number(header->sectionSize(column)));
        else if (hiddenWidths.contains(column))
            widths.append(QString::number(hiddenWidths.value(column)));
        else
            qDebug() << "Width of hidden column not known, not stored:" << objectName() << column;
    }
    settings->beginGroup(QLatin1String(GeometryGroup));
    settings->setValue(settingsKey(objectName()), widths.join(QLatin1Char(';')));
    settings->endGroup();
    settings->sync();
}

void TableView::reloadState()
{
    if (objectName().isEmpty())
        return;
    QScopedPointer<QSettings> settings(openSettings());
    settings->beginGroup(QLatin1String(GeometryGroup));
    const QString stored = settings->value(settingsKey(objectName()), QString()).toString();
    settings->endGroup();

    QList<int> widths;
    const QStringList parts = stored.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int width = part.toInt(&ok, 10);
        if (!ok)
            break;
        // A stored 0 becomes 10, which keeps the column wide enough to see and drag.
        widths.append(width == 0 ? 10 : width);
    }

    QHeaderView* header = horizontalHeader();
    // All or nothing: a list for another number of columns, or one cut short at a part that is no
    // number, changes no width.
    if (widths.size() != header->count()) {
        qWarning() << "Sections was not restored!";
        return;
    }
    for (int column = 0; column < widths.size(); ++column) {
        // A column this view hid gets the width back when it is shown again.
        if (header->isSectionHidden(column) && hiddenWidths.contains(column))
            hiddenWidths.insert(column, widths.at(column));
        header->resizeSection(column, widths.at(column));
    }
}

void TableView::setModel(QAbstractItemModel* model)
{
    if (model) {
        // Unique, so setting the same model again does not make one edit run the slot twice.
        connect(model, &QAbstractItemModel::dataChanged, this, &TableView::processMultiSelection,
                Qt::UniqueConnection);
    }
    QTableView::setModel(model);
    // The base call gives a new model a plain selection model, which ItemSelectionModel replaces.
    // It is deleted later because the view still refers to it here.
    if (QItemSelectionModel* old = selectionModel())
        old->deleteLater();
    if (model)
        setSelectionModel(new ItemSelectionModel(model, model));
}

void TableView::setConfigurationSource(int configurationSource)
{
    source = configurationSource;
    applyColumnVisibility();
    applyRowVisibility();
}

void TableView::showExtended(bool on)
{
    extended = on;
    applyColumnVisibility();
    applyRowVisibility();
}

void TableView::applyColumnVisibility()
{
    QHeaderView* header = horizontalHeader();
    const int count = header->count();
    const QVector<bool> shown =
        shownLines(count, alwaysHiddenColumns, basicHiddenColumns, offlineHiddenColumns, remoteHiddenColumns);

    for (int column = 0; column < count; ++column) {
        if (untouchedColumns.contains(column))
            continue;
        if (!shown.at(column)) {
            // Only a visible column has its width noted; on a second pass the size reads 0 and
            // would overwrite the real one.
            if (!header->isSectionHidden(column))
                hiddenWidths.insert(column, header->sectionSize(column));
            setColumnHidden(column, true);
        } else {
            setColumnHidden(column, false);
            // take also forgets the width, so a later pass does not undo a width the user has
            // dragged since.
            if (hiddenWidths.contains(column))
                setColumnWidth(column, hiddenWidths.take(column));
        }
    }
}

// With 4 lines, basic mode, a remote source, basic {1} and remote {3, 9}, the result is true,
// false, true, false: 9 is out of range and skipped.
QVector<bool> TableView::shownLines(int count, const QList<int>& always, const QList<int>& basic,
                                    const QList<int>& offline, const QList<int>& remote) const
{
    QVector<bool> shown(count, true);
    const auto hide = [&shown, count](const QList<int>& lines) {
        for (int line : lines) {
            if (line >= 0 && line < count)
                shown[line] = false;
        }
    };
    hide(always);
    if (!extended)
        hide(basic);
    if (source == SourceOffline)
        hide(offline);
    else if (source == SourceRemote)
        hide(remote);
    return shown;
}

void TableView::applyRowVisibility()
{
    const int count = verticalHeader()->count();
    const QVector<bool> shown = shownLines(count, {}, basicHiddenRows, offlineHiddenRows, remoteHiddenRows);

    for (int row = 0; row < count; ++row) {
        if (!untouchedRows.contains(row))
            setRowHidden(row, !shown.at(row));
    }
    horizontalHeader()->reset();
}

// Hides the base's non-virtual slot, so a call through a QTableView pointer does not note the
// width. A second call returns early, as the width would then read 0.
void TableView::hideColumn(int column)
{
    if (isColumnHidden(column))
        return;
    hiddenWidths.insert(column, columnWidth(column));
    QTableView::hideColumn(column);
}

void TableView::showColumn(int column)
{
    hiddenWidths.remove(column);
    QTableView::showColumn(column);
}

// With rows 2, 5 and 7 selected, an edit of column 3 in row 5 writes the same value to column 3 of
// rows 2 and 7. Changes of several cells at once, and signals that do not name EditRole, are
// ignored.
void TableView::processMultiSelection(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QVector<int>& roles)
{
    if (topLeft != bottomRight || !roles.contains(Qt::EditRole) || !selectionModel())
        return;
    if (!(topLeft.flags() & Qt::ItemIsEditable))
        return;
    const QModelIndexList selected = selectedIndexes();
    if (!selected.contains(topLeft))
        return;

    auto* changedModel = const_cast<QAbstractItemModel*>(topLeft.model());
    // The copies must not come back here.
    disconnect(changedModel, &QAbstractItemModel::dataChanged, this, &TableView::processMultiSelection);

    const QVariant value = topLeft.data(Qt::DisplayRole);
    const QPersistentModelIndex changed(topLeft);
    // Persistent: a sorting proxy may move rows while the copies are written.
    QList<QPersistentModelIndex> targets;
    for (const QModelIndex& cell : selected) {
        if (cell.column() == changed.column() && cell.row() != changed.row())
            targets.append(QPersistentModelIndex(cell));
    }
    for (const QPersistentModelIndex& cell : targets) {
        // A write can make a filtering proxy drop a row, which invalidates its index.
        if (!cell.isValid())
            continue;
        if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(model())) {
            if (proxy->sourceModel())
                proxy->sourceModel()->setData(proxy->mapToSource(cell), value, Qt::EditRole);
        } else if (model()) {
            model()->setData(cell, value, Qt::EditRole);
        }
    }

    connect(changedModel, &QAbstractItemModel::dataChanged, this, &TableView::processMultiSelection,
            Qt::UniqueConnection);
}

void TableView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        horizontalHeader()->reset();
        resizeColumns();
    }
    QTableView::changeEvent(event);
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    // Qt 5.15 also selects the new current cell through a range request after a plain cursor
    // key, which would drop a multi-row selection; put the selection back.
    static const QList<int> navigationKeys{Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                                           Qt::Key_Home, Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                           Qt::Key_Tab,  Qt::Key_Backtab};
    const bool keep = selectionModel() && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
                      navigationKeys.contains(event->key());
    const QItemSelection saved = keep ? selectionModel()->selection() : QItemSelection();
    QTableView::keyPressEvent(event);
    if (keep && selectionModel() && selectionModel()->selection() != saved)
        selectionModel()->select(saved, QItemSelectionModel::ClearAndSelect);
}

bool TableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // closeEditor opens the next editor through the one-argument edit, which passes another
    // trigger, so it sets editingIndex itself.
    if (trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::EditKeyPressed)
        editingIndex = index;
    return QTableView::edit(index, trigger, event);
}

void TableView::closeOpenEditor(bool commit)
{
    // Closing must not open the next row's editor.
    editingIndex = QPersistentModelIndex();
    if (state() != QAbstractItemView::EditingState)
        return;
    const QModelIndex index = currentIndex();
    // The open editor of the current cell (closeEditor leaves a persistent one where it is).
    QWidget* editor = indexWidget(index);
    if (!editor)
        return;
    // Must come before closeEditor, which releases the editor with its text.
    if (commit)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter closes with SubmitModelCache; other hints, such as Escape's, end here.
    if (hint != QAbstractItemDelegate::SubmitModelCache || !editingIndex.isValid())
        return;
    // From row 3 this goes to row 4. The index is persistent, so if the commit re-sorted the rows,
    // the next row is counted from the new place. Below the last row the sibling is invalid and
    // the chain ends.
    const QModelIndex next = editingIndex.sibling(editingIndex.row() + 1, editingIndex.column());
    editingIndex = next;
    if (!next.isValid())
        return;
    // The old selection goes first, so the next edit is not copied to the rows selected before.
    clearSelection();
    setCurrentIndex(next);
    QAbstractItemView::edit(next);
}

} // namespace Framework

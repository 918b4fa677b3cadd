#pragma once

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QVector>

namespace Framework {

// Base of every table page: whole-row selection, Escape clears it, Enter moves the editor one
// row down, an edit of one selected cell is copied to the other selected rows of its column,
// column and row sets hidden by mode and configuration source, and column widths kept in the
// per-user settings from one run to the next.
class TableView : public QTableView
{
    Q_OBJECT
public:
    explicit TableView(QAbstractItemModel* model = nullptr, QWidget* parent = nullptr);
    ~TableView() override;

    void setModel(QAbstractItemModel* model) override;
    using QTableView::edit;

    // A ConfigurationSource value; applies the column and row sets again.
    void setConfigurationSource(int source);
    int configurationSource() const { return source; }
    bool isExtended() const { return extended; }

    void applyColumnVisibility();
    void applyRowVisibility();
    // Closes the cell editor left open, its text taken into the model first when `commit`.
    void closeOpenEditor(bool commit);

    // Every page sets its section widths here.
    virtual void resizeColumns() = 0;

    // The settings key of a view's column widths in group "Geometry".
    static QString settingsKey(const QString& objectName);

    // Filled by the page; apply the sets again after changing them.
    QList<int> basicHiddenColumns;
    QList<int> basicHiddenRows;
    QList<int> remoteHiddenColumns;
    QList<int> remoteHiddenRows;
    QList<int> offlineHiddenColumns;
    QList<int> offlineHiddenRows;
    QList<int> alwaysHiddenColumns;
    QList<int> untouchedColumns;
    QList<int> untouchedRows;

    // Cleared by a page that keeps its widths out of the settings.
    bool saveState = true;

public slots:
    void showExtended(bool extended);
    // Hide and show one column, remembering the width of a column this view hid.
    void hideColumn(int column);
    void showColumn(int column);
    void processMultiSelection(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QVector<int>& roles);
    // Restores the column widths from the settings.
    void reloadState();

protected:
    void changeEvent(QEvent* event) override;
    // Moving the current cell by keys keeps the selection where it is.
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // The cell whose editor was last opened by a double click or the edit key.
    QPersistentModelIndex editingIndex;

private:
    void saveWidths();
    // Which of count columns or rows stay shown: all but those named by the sets that apply
    // in the current mode and source (always applies in any).
    QVector<bool> shownLines(int count, const QList<int>& always, const QList<int>& basic,
                             const QList<int>& offline, const QList<int>& remote) const;

    int source;
    bool extended = true;
    // Width of each column this view hid, until it is shown again.
    QHash<int, int> hiddenWidths;
};

} // namespace Framework

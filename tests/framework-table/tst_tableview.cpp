/*
 * Runs a table view over small models and checks its column widths, its hidden rows and columns,
 * multi-row edits, key handling and painting. Widths travel through the user settings: a named
 * view has written its record by the end of its life, and a later view with the same name applies
 * it during an event loop turn. So the tests keep each view in its own block and call
 * processEvents() before they read or set widths. The settings are shared by all tests, and init()
 * empties the Geometry group before each one. The selection tests go through selectRows(), which
 * always covers whole rows.
 */
#include "deviceinfo.h"
#include "item.h"
#include "model.h"
#include "sortfilterproxymodel.h"
#include "styleditemdelegate.h"
#include "tablehelpers.h"
#include "testenvironment.h"
#include "timeeditdelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Framework;
using tablehelpers::Table;

namespace {

// QSettings cannot be copied, so the return works only because the object is built directly in the
// caller; keep it a single unnamed expression. Objects opened with the same arguments see each
// other's changes within the process, which is why a temporary is enough for one read or write.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                     QStringLiteral("Morvane"));
}

// Listed by logical column. A hidden section reports size 0, whatever width it had before.
QList<int> widthsOf(const QTableView& view)
{
    QList<int> widths;
    for (int column = 0; column < view.horizontalHeader()->count(); ++column)
        widths << view.horizontalHeader()->sectionSize(column);
    return widths;
}

// Asks the view itself, so it also finds columns hidden through QTableView's own hideColumn.
QList<int> hiddenColumns(const QTableView& view)
{
    QList<int> hidden;
    for (int column = 0; column < view.horizontalHeader()->count(); ++column) {
        if (view.isColumnHidden(column))
            hidden << column;
    }
    return hidden;
}

// The selection model returns a row here only if all its columns are selected.
QList<int> selectedRows(const QTableView& view)
{
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows << index.row();
    // Selected rows come in the order of the selection ranges, so they are sorted to compare with
    // a plain list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds to the existing selection and leaves the current index alone. The rows are those of the
// view's own model, so with a proxy the caller must map source rows first.
void selectRows(QTableView& view, const QList<int>& rows)
{
    QAbstractItemModel* model = view.model();
    for (int row : rows) {
        view.selectionModel()->select(
            QItemSelection(model->index(row, 0), model->index(row, model->columnCount() - 1)),
            QItemSelectionModel::Select);
    }
}

} // namespace

class TestTableView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so no record leaks from
    // one run into the next.
    void init() { userSettings().remove(QStringLiteral("Geometry")); }
    void restoreWidths_data();
    void restoreWidths();
    void saveWidths();
    void multiRowCopy_data();
    void multiRowCopy();
    void enterMovesTheEditorDown();
    void keysKeepTheSelection();
    void escapeClearsTheVisibleView();
    void columnAndRowSets();
    void hideAndShowKeepWidths();
    void languageChangeRelaysOut();
    void selectionGradientRendered();
};

void TestTableView::restoreWidths_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("widths"); // empty: rejected, left as they were

    QTest::newRow("plain") << QVariant("80;90;120") << QList<int>{80, 90, 120};
    QTest::newRow("zero becomes ten") << QVariant("80;0;120") << QList<int>{80, 10, 120};
    // A record counts only if it gives exactly one width per column, here three. Dropping the
    // empty part leaves 80 and 120, the next row stops at x with just 80, and the one after has
    // four.
    QTest::newRow("empty part dropped") << QVariant("80;;120") << QList<int>{};
    QTest::newRow("stops at a non-number") << QVariant("80;x;120") << QList<int>{};
    QTest::newRow("too many") << QVariant("80;90;100;110") << QList<int>{};
    // An invalid QVariant makes the test store nothing at all, which differs from storing an empty
    // value.
    QTest::newRow("no record") << QVariant() << QList<int>{};
    QTest::newRow("garbage") << QVariant("\x01;\xff") << QList<int>{};
}

void TestTableView::restoreWidths()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, widths);
    if (stored.isValid())
        userSettings().setValue(QStringLiteral("Geometry/moduleTest__Page"), stored);

    QStandardItemModel model(2, 3);
    Table view(&model);
    // Reading the record still works with saving off; the view just does not write one of its own.
    view.saveState = false;
    view.setObjectName(QStringLiteral("moduleTest::Page"));
    // The zero row expects a width of 10, which must not fall below the header's minimum.
    view.horizontalHeader()->setMinimumSectionSize(1);
    // A stretched last section would fill the spare room and no longer show the stored 120.
    view.horizontalHeader()->setStretchLastSection(false);
    const QList<int> before = widthsOf(view);
    // Must be announced before the event loop turn that triggers it. Qt Test fails the test if the
    // message never comes, so this also checks that a rejected record warns.
    if (widths.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
    QCoreApplication::processEvents();
    QCOMPARE(widthsOf(view), widths.isEmpty() ? before : widths);
}

void TestTableView::saveWidths()
{
    QStandardItemModel model(2, 4);
    {
        // The inner block matters: the record is read back only after the view has been destroyed.
        Table view(&model);
        view.setObjectName(QStringLiteral("moduleTest::Saved"));
        view.horizontalHeader()->setStretchLastSection(false);
        // init() has removed any record, so this first start has nothing to restore.
        QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
        QCoreApplication::processEvents();
        for (int column = 0; column < 4; ++column)
            view.setColumnWidth(column, 50 + 10 * column);
        view.hideColumn(1);             // the view knows its width
        // The qualified call bypasses Table's own hideColumn, so the view has no kept width for
        // this column.
        view.QTableView::hideColumn(3); // hidden behind the view's back: left out
    }
    // The widths were 50, 60, 70 and 80. Column 1 is hidden but still gives its 60, while the 80
    // of column 3 is missing without any placeholder.
    QCOMPARE(userSettings().value(QStringLiteral("Geometry/moduleTest__Saved")).toString(),
             QStringLiteral("50;60;70"));

    // Three widths for four columns: the next start rejects the record.
    {
        Table view(&model);
        view.setObjectName(QStringLiteral("moduleTest::Saved"));
        // With saving off the short record stays as it is, so the next view meets it again and
        // warns as well.
        view.saveState = false;
        QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
        QCoreApplication::processEvents();
    }

    // A complete record comes back on the next start.
    {
        Table view(&model);
        view.setObjectName(QStringLiteral("moduleTest::Saved"));
        view.horizontalHeader()->setStretchLastSection(false);
        QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
        QCoreApplication::processEvents();
        for (int column = 0; column < 4; ++column)
            view.setColumnWidth(column, 40 + column);
    }
    {
        // Now four widths, 40 to 43, meet four columns and the record is accepted.
        Table view(&model);
        view.setObjectName(QStringLiteral("moduleTest::Saved"));
        view.horizontalHeader()->setStretchLastSection(false);
        QCoreApplication::processEvents();
        QCOMPARE(widthsOf(view), (QList<int>{40, 41, 42, 43}));
    }

    // Without an object name, or with saving off, nothing is written.
    userSettings().remove(QStringLiteral("Geometry"));
    {
        Table unnamed(&model);
        Table off(&model);
        off.setObjectName(QStringLiteral("moduleTest::Off"));
        off.saveState = false;
        QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
        QCoreApplication::processEvents();
    }
    // A named object is needed here, because beginGroup() holds only for the instance it is called
    // on.
    QSettings settings = userSettings();
    settings.beginGroup(QStringLiteral("Geometry"));
    QVERIFY(settings.childKeys().isEmpty());
}

void TestTableView::multiRowCopy_data()
{
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("model") << false;
    QTest::newRow("sorting proxy") << true;
}

void TestTableView::multiRowCopy()
{
    QFETCH(bool, throughProxy);
    auto table = tablehelpers::makeTable();
    // Model's own data() and setData() take the column before the row, the reverse of index(row,
    // column).
    Model model(table.get());
    // Counts 7..0, so that sorting by them turns the rows round.
    for (int row = 0; row < 8; ++row)
        model.setData(2, row, 7 - row, Model::StoredValueRole);
    SortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(2, Qt::AscendingOrder);
    QAbstractItemModel* shown = throughProxy ? static_cast<QAbstractItemModel*>(&proxy) : &model;
    // Selections and edits below use the rows of the shown model. Sorted by count, source row 2
    // with count 5 becomes view row 5, and source row 7 with count 0 becomes view row 0. The
    // lambda asks the proxy anew on each call, so it follows any later change of order.
    const auto viewRow = [&](int sourceRow) {
        return throughProxy ? proxy.mapFromSource(model.index(sourceRow, 0)).row() : sourceRow;
    };
    Table view(shown);
    QCoreApplication::processEvents();
    selectRows(view, {viewRow(2), viewRow(3), viewRow(5)});

    // The bound editor writes the item; the table sees one cell change.
    table->children().value(0)->children().value(3)->setCurrentValue(QStringLiteral("nový"));
    // The edit went to one item of the first column; the selected rows take the new text and the
    // others still read x.
    for (int row = 0; row < 8; ++row) {
        const QString expected =
            (row == 2 || row == 3 || row == 5) ? QStringLiteral("nový") : QStringLiteral("x");
        QCOMPARE(model.data(0, row, Qt::EditRole).toString(), expected);
    }
    // Row 2 keeps its own count, 7 - 2 = 5: the copy carries the edited column, not the whole row.
    QCOMPARE(model.data(2, 2, Qt::EditRole).toInt(), 5);

    // A row outside the selection is edited alone.
    shown->setData(shown->index(viewRow(7), 0), QStringLiteral("sám"), Qt::EditRole);
    QCOMPARE(model.data(0, 7, Qt::EditRole).toString(), QStringLiteral("sám"));
    QCOMPARE(model.data(0, 2, Qt::EditRole).toString(), QStringLiteral("nový"));
    QCOMPARE(model.data(0, 6, Qt::EditRole).toString(), QStringLiteral("x"));

    // The copy reconnects itself: a second edit is copied too.
    shown->setData(shown->index(viewRow(5), 1), true, Qt::EditRole);
    for (int row = 0; row < 8; ++row)
        QCOMPARE(model.data(1, row, Qt::EditRole).toBool(), row == 2 || row == 3 || row == 5);
}

void TestTableView::enterMovesTheEditorDown()
{
    QStandardItemModel model(3, 2);
    Table view(&model);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Row 0 is selected only so that the check further down can see the selection disappear.
    selectRows(view, {0});

    QVERIFY(view.edit(model.index(1, 1), QAbstractItemView::DoubleClicked, nullptr));
    // indexWidget() also finds an open editor, so a null result means that the cell is not being
    // edited.
    QWidget* editor = view.indexWidget(model.index(1, 1));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(view.indexWidget(model.index(2, 1)));
    QCOMPARE(view.currentIndex(), model.index(2, 1));
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());

    // In the last row the editor just closes.
    QTest::keyClick(view.indexWidget(model.index(2, 1)), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Row 0 is checked too, since the editor must not wrap round to the top.
    QVERIFY(!view.indexWidget(model.index(0, 1)));
    QVERIFY(!view.indexWidget(model.index(2, 1)));
}

void TestTableView::keysKeepTheSelection()
{
    QStandardItemModel model(6, 2);
    Table view(&model);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Starting from row 1, two presses of Down end on row 3, still inside the selected block.
    view.setCurrentIndex(model.index(1, 0));
    selectRows(view, {1, 2, 3});
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentIndex().row(), 3);
    QCOMPARE(selectedRows(view), (QList<int>{1, 2, 3}));
    // With Shift the same key extends the selection, here to row 4.
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(selectedRows(view).contains(4));
}

void TestTableView::escapeClearsTheVisibleView()
{
    QStandardItemModel model(4, 2);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The layout hands both views to the window, which deletes them. The model is declared before
    // the window and therefore outlives them.
    auto* shownView = new Table(&model);
    auto* hiddenView = new Table(&model);
    layout->addWidget(shownView);
    layout->addWidget(hiddenView);
    window.show();
    hiddenView->hide();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    selectRows(*shownView, {1, 2});
    selectRows(*hiddenView, {3});
    QTest::keyClick(shownView, Qt::Key_Escape);
    QVERIFY(selectedRows(*shownView).isEmpty());
    // Both views share the model but have their own selection models, so the hidden one can keep
    // row 3.
    QCOMPARE(selectedRows(*hiddenView), QList<int>{3});
}

void TestTableView::columnAndRowSets()
{
    QStandardItemModel model(4, 6);
    Table view(&model);
    QCOMPARE(view.configurationSource(), int(SourceNone));
    // Column 99 does not exist in this model of six; such an entry must do no harm.
    view.alwaysHiddenColumns = {0, 99};
    view.basicHiddenColumns = {1};
    view.remoteHiddenColumns = {2};
    view.offlineHiddenColumns = {3};
    view.untouchedColumns = {4};
    view.basicHiddenRows = {1};
    view.remoteHiddenRows = {2};
    view.untouchedRows = {3};
    view.setColumnWidth(1, 77);
    view.setColumnWidth(2, 66);
    // Column 4 and row 3 are hidden before the sets are applied. Being listed as untouched, they
    // must stay hidden through every switch below.
    view.QTableView::hideColumn(4);
    view.setRowHidden(3, true);

    view.showExtended(false);
    view.setConfigurationSource(SourceRemote);
    // Column 0 is always hidden, 1 is basic, 2 belongs to the remote source and 4 is untouched.
    // Column 3 shows because its set applies to the offline source.
    QCOMPARE(hiddenColumns(view), (QList<int>{0, 1, 2, 4}));
    QVERIFY(view.isRowHidden(1) && view.isRowHidden(2) && view.isRowHidden(3) && !view.isRowHidden(0));

    view.showExtended(true);
    // Extended mode brings back only the basic column 1 and row 1, and the column has its old
    // width of 77.
    QCOMPARE(hiddenColumns(view), (QList<int>{0, 2, 4}));
    QCOMPARE(view.columnWidth(1), 77);
    QVERIFY(!view.isRowHidden(1) && view.isRowHidden(2));

    view.setConfigurationSource(SourceOffline);
    // The switch swaps the two source sets: column 3 goes, and column 2 returns with its 66.
    QCOMPARE(hiddenColumns(view), (QList<int>{0, 3, 4}));
    QCOMPARE(view.columnWidth(2), 66);

    view.setConfigurationSource(SourceLocal);
    // The local source has no set of its own here, so only the always hidden and the untouched
    // columns remain.
    QCOMPARE(hiddenColumns(view), (QList<int>{0, 4}));
    QVERIFY(!view.isRowHidden(2) && view.isRowHidden(3));

    // A page hides a column by hand and shows it again.
    view.setColumnWidth(5, 55);
    view.hideColumn(5);
    view.setColumnWidth(5, 10);
    view.showColumn(5);
    QVERIFY(!view.isColumnHidden(5));
}

void TestTableView::hideAndShowKeepWidths()
{
    QStandardItemModel model(2, 3);
    const QString key = QStringLiteral("Geometry/moduleTest__Hidden");
    // Runs the steps on a fresh view and returns the record that view leaves behind. The widths
    // 50, 51 and 52 are set after the restore turn, and the value is read once the inner block has
    // destroyed the view.
    auto record = [&](const std::function<void(Table&)>& steps) {
        {
            Table view(&model);
            view.setObjectName(QStringLiteral("moduleTest::Hidden"));
            view.horizontalHeader()->setStretchLastSection(false);
            view.saveState = true;
            QCoreApplication::processEvents(); // the restore turn
            for (int column = 0; column < 3; ++column)
                view.setColumnWidth(column, 50 + column);
            steps(view);
        }
        const QString stored = userSettings().value(key).toString();
        // Clearing the group makes each call start without a record, hence one warning for each of
        // the three calls.
        userSettings().remove(QStringLiteral("Geometry"));
        return stored;
    };
    QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
    QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");
    QTest::ignoreMessage(QtWarningMsg, "Sections was not restored!");

    // Hiding twice keeps the width from before the first hide, not the hidden section's.
    QCOMPARE(record([](Table& view) {
                 view.hideColumn(1);
                 view.hideColumn(1);
             }),
             QStringLiteral("50;51;52"));
    // Shown again, the column has its width back and the view no longer keeps one for it:
    // hidden behind the view's back afterwards, it is left out of the record.
    QCOMPARE(record([](Table& view) {
                 view.hideColumn(1);
                 view.showColumn(1);
                 QCOMPARE(view.columnWidth(1), 51);
                 // Neither the old 51 nor this 70 may turn up in the record, which proves that
                 // showing the column dropped the kept width.
                 view.setColumnWidth(1, 70);
                 view.QTableView::hideColumn(1);
             }),
             QStringLiteral("50;52"));
    // Showing a column the view never hid changes nothing.
    QCOMPARE(record([](Table& view) { view.showColumn(2); }), QStringLiteral("50;51;52"));
}

void TestTableView::languageChangeRelaysOut()
{
    QStandardItemModel model(2, 2);
    Table view(&model);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the counter can be read without an event loop turn.
    QCoreApplication::sendEvent(&view, &change);
    QCOMPARE(view.resizes, 1);
}

void TestTableView::selectionGradientRendered()
{
    QStandardItemModel model(4, 2);
    Table view(&model);
    // The view does not take ownership of a column delegate; the parent passed here is what
    // deletes it.
    view.setItemDelegateForColumn(1, new TimeEditDelegate(1000, false, &view));
    // Tall rows keep the top, middle and bottom samples well apart.
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(300, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    selectRows(view, {1});
    // Moves the current cell away from the sampled rows 1 and 2. Row 1 has to stay selected
    // through this.
    view.setCurrentIndex(model.index(3, 0));
    const QImage image = view.viewport()->grab().toImage();
    image.save(testsupport::buildPath(QStringLiteral("tableview-selection.png")));

    // Both the style sheet's own cells (column 0) and a delegate's (column 1) show the gradient.
    for (int column = 0; column < 2; ++column) {
        const QRect cell = view.visualRect(model.index(1, column));
        const int x = cell.left() + cell.width() * 3 / 4;
        const QColor middle = image.pixelColor(x, cell.top() + cell.height() / 2);
        // QRect::bottom() is the last pixel line inside the cell, so this and the top sample each
        // stay one line off the edge.
        const QColor bottom = image.pixelColor(x, cell.bottom() - 1);
        const QColor top = image.pixelColor(x, cell.top() + 1);
        QVERIFY2(tablehelpers::near(middle, StyledItemDelegate::selectionMiddle(), 12),
                 qPrintable(middle.name()));
        QVERIFY2(tablehelpers::near(bottom, StyledItemDelegate::selectionBottom(), 12),
                 qPrintable(bottom.name()));
        // A flat fill would pass neither this nor the bottom check together with the middle one:
        // the top must be more than 40 lightness steps above the middle.
        QVERIFY2(top.lightness() > middle.lightness() + 40, qPrintable(top.name()));
    }
    // An unselected row is not painted blue.
    const QRect plain = view.visualRect(model.index(2, 1));
    QVERIFY(!tablehelpers::near(image.pixelColor(plain.center()), StyledItemDelegate::selectionMiddle(), 12));
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
MORVANE_TEST_MAIN(TestTableView)
#include "tst_tableview.moc"

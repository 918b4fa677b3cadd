/*
 * Tests Model as a table view on a two-level Item tree: the children of the root are columns,
 * their children the cells, and the child keys give the positions. A test typically builds a small
 * tree with makeTable(), puts a Model on it, changes it through either side and reads the other,
 * with QSignalSpy recording what the model announces. The table is declared before the model, so
 * the model is destroyed first. Mind the argument order: index() takes row then column, while
 * item(), flagsAt() and the setData() overload without an index take column then row.
 */
#include "item.h"
#include "model.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Framework::Item;
using Framework::Model;

namespace {

// Columns at 0, 1 and 3 (2 is a gap); column b is one row shorter; column d is read-only.
const char* const tableDescription = R"({
    "_row_count": 3,
    "a": {"_index": 0, "_default_value": "Hodnota", "_children_role": "dynamic",
          "a": {"_index": 0, "_default_value": 1, "_max": 100}},
    "b": {"_index": 1, "_row_count": 2, "_default_value": "Text", "_children_role": "dynamic",
          "b": {"_index": 0, "_default_value": "x"}},
    "d": {"_index": 3, "_editable": false, "d": {"_index": 0, "_default_value": true}}
})";

// The caller owns the returned root. Row 0 of each column is written out in the default
// description; further rows come from _row_count.
std::unique_ptr<Item> makeTable(const char* json = tableDescription, Item* parent = nullptr)
{
    QJsonObject description = QJsonDocument::fromJson(json).object();
    return std::make_unique<Item>(QStringLiteral("table"), parent, description);
}

// One recorded dataChanged emission, unpacked so that tests can compare its range and roles by
// name.
struct Notice
{
    QModelIndex from;
    QModelIndex to;
    QVector<int> roles;
};

// Relies on the spy watching dataChanged: arguments 0 and 1 are the corners, 2 the roles. A spy on
// another signal would give meaningless entries.
QList<Notice> notices(const QSignalSpy& spy)
{
    QList<Notice> result;
    for (const QList<QVariant>& args : spy)
        result << Notice{args.at(0).toModelIndex(), args.at(1).toModelIndex(),
                         args.at(2).value<QVector<int>>()};
    return result;
}

// Swaps the order for index(): column 1, row 2 here is index(2, 1).
Qt::ItemFlags flagsAt(const Model& model, int column, int row)
{
    return model.flags(model.index(row, column));
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSignalSpy stores arguments through the meta-type system, so the types must be known
        // before the first spy is made. The orientation is an argument of headerDataChanged.
        qRegisterMetaType<QVector<int>>();
        qRegisterMetaType<Qt::Orientation>();
    }
    void passesModelTester();
    void shapeAndFlags();
    void editMarksTheRow();
    void appearance_data();
    void appearance();
    void flagWritesNotify();
    void backgroundAndAlignment();
    void updatesOffThenOnSendOneNotice();
    void rowCountChangesAreAnnounced();
    void filledUpRowsReportChanges_data();
    void filledUpRowsReportChanges();
    void itemRolesAndMissingCells();
    void headerModelRole();
    void rootWithoutChildren();
    void firstColumnAsHeader();
    void cellLookupFollowsTheTree();
    void rootSetAgainNotifiesOnce();
};

// The tester listens to the model's signals and fails the running test as soon as an announcement
// and the model's real shape disagree. The steps therefore matter for the signals they cause as
// much as for the values checked here.
void TestModel::passesModelTester()
{
    auto table = makeTable();
    Model model(table.get(), true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Edits on the last row and on other columns, flags, and row count changes.
    QVERIFY(model.setData(model.index(2, 0), 7));
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("y")));
    QVERIFY(model.setData(model.index(0, 3), 0x80, Model::SetFlagsRole));
    QVERIFY(model.setData(model.index(0, 3), false, Model::EnabledRole));
    table->setRowCount(6);
    QCOMPARE(model.rowCount(), 6);
    // Column b began with two rows, so its row 5 exists only because growing the table fills up
    // shorter columns too; setData() refuses a cell without an item.
    QVERIFY(model.setData(model.index(5, 1), QStringLiteral("z")));
    table->setRowCount(2);
    QCOMPARE(model.rowCount(), 2);
    // The value changes while the model is silent, so the tester also sees the notice that is sent
    // when updates come back.
    model.setUpdatesEnabled(false);
    table->children().value(0)->children().value(1)->setValue(9);
    model.setUpdatesEnabled(true);
    // A count of zero still leaves one row, the one from which later rows can be cloned.
    table->setRowCount(0);
    QCOMPARE(model.rowCount(), 1);
}

// Compares the same tree with and without the trailing column that the second constructor argument
// asks for.
void TestModel::shapeAndFlags()
{
    auto table = makeTable();
    Model plain(table.get(), false);
    Model extra(table.get(), true);
    // The count is the highest column key plus one: keys 0, 1 and 3 give 4, with the gap at 2
    // included. The trailing column makes it 5.
    QCOMPARE(plain.columnCount(), 4);
    QCOMPARE(extra.columnCount(), 5);
    QCOMPARE(plain.rowCount(), 3);

    const Qt::ItemFlags all = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // Gap and trailing column: no item, selectable only.
    const QList<int> roles{Qt::DisplayRole,    Qt::EditRole,       Qt::ToolTipRole,  Qt::FontRole,
                           Qt::BackgroundRole, Qt::ForegroundRole, Model::FlagsRole, Model::StoredValueRole};
    // Checks column 2, the gap, and column 4, the trailing one, for each role, because a role that
    // skipped the missing-item case would show up only here.
    for (int role : roles) {
        QVERIFY(!plain.data(plain.index(0, 2), role).isValid());
        QVERIFY(!extra.data(extra.index(1, 4), role).isValid());
    }
    QCOMPARE(flagsAt(plain, 2, 0), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(flagsAt(extra, 4, 0), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A missing cell of an existing column stays editable.
    QVERIFY(!plain.data(plain.index(2, 1), Qt::DisplayRole).isValid());
    // Column b has rows 0 and 1 only, so row 2 has no item and its flags cannot come from one.
    QCOMPARE(flagsAt(plain, 1, 2), all);
    QCOMPARE(flagsAt(plain, 0, 0), all);
    // Only column d carries "_editable": false, yet its cell is neither editable nor enabled: the
    // setting works down from the column.
    QCOMPARE(flagsAt(plain, 3, 0), Qt::ItemIsSelectable);

    // A disabled item keeps the other flags.
    QVERIFY(plain.setData(plain.index(1, 0), false, Model::EnabledRole));
    // The same cell as index(1, 0) above, here as column 0, row 1.
    QCOMPARE(flagsAt(plain, 0, 1), Qt::ItemIsSelectable | Qt::ItemIsEditable);
    QCOMPARE(plain.data(plain.index(1, 0), Model::EnabledRole), QVariant(false));

    // The horizontal header is the column item's value; there is no vertical header.
    QCOMPARE(plain.headerData(1, Qt::Horizontal), QVariant(QStringLiteral("Text")));
    QVERIFY(!plain.headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!plain.headerData(0, Qt::Vertical).isValid());
    // Row 2 is not in the description; it is a clone made for _row_count 3 and shows the default 1
    // of row 0.
    QCOMPARE(plain.data(plain.index(2, 0), Qt::DisplayRole), QVariant(1));
}

// An edit through setData() leaves RowChanged on the other cells of the row, not on the edited
// one. The test follows that mark through an edit, its undoing and an edit on the last row.
void TestModel::editMarksTheRow()
{
    auto table = makeTable();
    Model model(table.get(), true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Neighbours in row 1 of the cell edited below, in columns b and d.
    Item* b1 = model.item(1, 1);
    Item* d1 = model.item(3, 1);

    // The same value: accepted, nothing marked, still the wide notice.
    QVERIFY(model.setData(1, 0 + 1, QVariant(QStringLiteral("x")), Qt::EditRole));
    QVERIFY(!b1->flags().testFlag(Item::Changed));
    QVERIFY(!model.item(0, 1)->flags().testFlag(Item::RowChanged));
    QCOMPARE(changed.count(), 1);
    Notice wide = notices(changed).first();
    QCOMPARE(wide.from, model.index(1, 1));
    // The range reaches one row below the edited cell in the same column, so it is wider than the
    // change itself.
    QCOMPARE(wide.to, model.index(2, 1));
    // Naming only the edit role sets this notice apart from the one an item's value change causes,
    // which names display and edit.
    QCOMPARE(wide.roles, QVector<int>{Qt::EditRole});

    changed.clear();
    // The cell held 1, so 5 is a real change. Row 1 of columns b and d is marked, while row 0
    // stays clear.
    QVERIFY(model.setData(model.index(1, 0), 5));
    QVERIFY(b1->flags().testFlag(Item::RowChanged));
    QVERIFY(d1->flags().testFlag(Item::RowChanged));
    QVERIFY(!model.item(1, 0)->flags().testFlag(Item::RowChanged));
    QVERIFY(!model.item(0, 0)->flags().testFlag(Item::RowChanged));
    // One one-cell notice from the item's value change, for display and edit.
    int oneCell = 0;
    // One edit causes several notices, for the value, the marks and the wide range. Filtering by
    // range and roles shows that the value change itself is passed on exactly once.
    for (const Notice& n : notices(changed)) {
        if (n.from == model.index(1, 0) && n.to == n.from &&
            n.roles == QVector<int>{Qt::DisplayRole, Qt::EditRole})
            ++oneCell;
    }
    QCOMPARE(oneCell, 1);
    // The value of this cell is untouched; bold, italic and blue come from RowChanged alone.
    const QFont font = model.data(model.index(1, 1), Qt::FontRole).value<QFont>();
    QVERIFY(font.bold() && font.italic());
    QCOMPARE(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Editing back clears the marks, also where another cell of the row is still changed.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("y")));
    // Putting the 1 back removes RowChanged from the whole row although b1 now holds "y" instead
    // of "x". The mark follows the latest edit, while b1 keeps its own Changed.
    QVERIFY(model.setData(model.index(1, 0), 1));
    QVERIFY(!d1->flags().testFlag(Item::RowChanged));
    QVERIFY(!b1->flags().testFlag(Item::RowChanged));
    QVERIFY(b1->flags().testFlag(Item::Changed));

    // The wide notice on the last row stays inside the table.
    changed.clear();
    // Column d is read-only by its flags, but setData() does not consult them and accepts the
    // write.
    QVERIFY(model.setData(model.index(2, 3), false));
    const Notice last = notices(changed).last();
    QVERIFY(last.from.isValid() && last.to.isValid());
    // There is no row 3 for the range to end on, so one row further down would be an invalid
    // corner. It must still cover more than the edited cell.
    QVERIFY(last.from != last.to);
}

// Each row gives a set of flags and the look expected from them; the combined rows pin down which
// flag wins.
void TestModel::appearance_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("foreground");

    // Must match the colour that appearance() sets on the cell, which shows only when no flag
    // brings a colour of its own.
    const QColor own(Qt::darkGreen);
    QTest::newRow("plain: own colour") << 0 << false << false << own;
    QTest::newRow("changed") << int(Item::Changed) << true << true << QColor(Qt::blue);
    QTest::newRow("row changed") << int(Item::RowChanged) << true << true << QColor(Qt::blue);
    // Invalid decides the colour and Changed the italics, so red replaces blue while the font
    // stays bold and italic.
    QTest::newRow("changed and invalid")
        << int(Item::Changed | Item::Invalid) << true << true << QColor(Qt::red);
    QTest::newRow("error") << int(Item::Error) << true << false << QColor(Qt::red);
    QTest::newRow("bold only") << int(Item::Bold) << true << false << own;
    // The expected colour has alpha 0, so the text is invisible; Changed and Invalid still shape
    // the font but lose the colour.
    QTest::newRow("hidden text wins")
        << int(Item::HideText | Item::Changed | Item::Invalid) << true << true << QColor(0, 0, 0, 0);
}

void TestModel::appearance()
{
    QFETCH(int, flags);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QColor, foreground);

    auto table = makeTable();
    Model model(table.get(), false);
    const QModelIndex cell = model.index(0, 1);
    // The own colour goes in before the flags, so each row shows whether the flags cover it or
    // leave it.
    QVERIFY(model.setData(cell, QColor(Qt::darkGreen), Qt::ForegroundRole));
    QVERIFY(model.setData(cell, flags, Model::SetFlagsRole));
    // Equality holds because the fresh cell had no flags and SetFlagsRole adds just the given
    // ones.
    QCOMPARE(model.data(cell, Model::FlagsRole).toUInt(), uint(flags));

    const QFont font = model.data(cell, Qt::FontRole).value<QFont>();
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    const QColor color = model.data(cell, Qt::ForegroundRole).value<QColor>();
    QCOMPARE(color, foreground);
    QCOMPARE(color.alpha(), foreground.alpha());
}

void TestModel::flagWritesNotify()
{
    auto table = makeTable();
    Model model(table.get(), false);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = model.index(0, 0);

    QVERIFY(model.setData(cell, int(Item::HideText), Model::SetFlagsRole));
    bool sawHideNotice = false;
    // Hiding text changes its colour, so the notice has to name the foreground role too or a view
    // could keep painting the old colour.
    for (const Notice& n : notices(changed))
        sawHideNotice |= n.from == cell && n.roles == QVector<int>{Qt::DisplayRole, Qt::ForegroundRole};
    QVERIFY(sawHideNotice);

    changed.clear();
    // The value is a mask of flags to remove, not the new set of flags.
    QVERIFY(model.setData(cell, int(Item::HideText), Model::ClearFlagsRole));
    QVERIFY(!model.item(0, 0)->flags().testFlag(Item::HideText));
    QVERIFY(model.setData(cell, int(Item::Error), Model::SetFlagsRole));
    // Error gets a notice for the display role only, unlike HideText above.
    QCOMPARE(notices(changed).last().roles, QVector<int>{Qt::DisplayRole});
    // The error rises through the tree like any other.
    QVERIFY(table->flags().testFlag(Item::Error));

    // A QSize does not convert to a number, so it is refused instead of being taken as 0. The next
    // line is refused because the gap has no item.
    QVERIFY(!model.setData(cell, QVariant::fromValue(QSize(1, 1)), Model::SetFlagsRole));
    QVERIFY(!model.setData(model.index(0, 2), 2, Model::SetFlagsRole));
}

void TestModel::backgroundAndAlignment()
{
    auto table = makeTable();
    Model model(table.get(), true);
    // Without a configured colour the role stays invalid, which leaves the background to the view.
    QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    model.setBackgroundColor(Qt::yellow);
    // Keyed by column: column 1 gets cyan, and the others fall back to the general yellow.
    model.setColumnColors({{1, QColor(Qt::cyan)}});
    model.setCenteredColumns({3});
    QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));

    // Column 0, row 1, which is index(1, 0) below. Grey for a disabled item takes precedence over
    // the yellow set before.
    model.item(0, 1)->setEnabled(false);
    QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::lightGray));

    // A model that is not editable: nothing selectable, every cell with an item grey.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setEditable(false);
    // Switching editability sends no dataChanged, so a caller cannot count on this signal to
    // repaint a view.
    QCOMPARE(changed.count(), 0);
    // The walk covers the gap, the trailing column and the missing last row of b. Those cells stay
    // without a background although yellow and cyan are still set.
    for (int column = 0; column < model.columnCount(); ++column) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex cell = model.index(row, column);
            QCOMPARE(model.flags(cell), Qt::NoItemFlags);
            const QVariant background = model.data(cell, Qt::BackgroundRole);
            if (model.item(column, row))
                QCOMPARE(background.value<QColor>(), QColor(Qt::lightGray));
            else
                QVERIFY(!background.isValid());
        }
    }
}

void TestModel::updatesOffThenOnSendOneNotice()
{
    auto table = makeTable();
    Model model(table.get(), false);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Three kinds of change follow, an edit through the model, a value set on the item and a flag
    // write; none may get through while updates are off.
    model.setUpdatesEnabled(false);
    QVERIFY(model.setData(model.index(0, 0), 42));
    model.item(1, 1)->setValue(QStringLiteral("from device"));
    QVERIFY(model.setData(model.index(0, 0), int(Item::Error), Model::SetFlagsRole));
    QCOMPARE(changed.count(), 0);

    model.setUpdatesEnabled(true);
    // However many changes were held back, turning updates on sends a single notice, and it starts
    // at the first cell.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(notices(changed).first().from, model.index(0, 0));
    // Only the step from off to on sends the notice; a repeated on adds nothing.
    model.setUpdatesEnabled(true);
    QCOMPARE(changed.count(), 1);
}

void TestModel::rowCountChangesAreAnnounced()
{
    auto table = makeTable(R"({"_row_count": 10,
        "a": {"_index": 0, "a": {"_index": 0, "_default_value": 0}},
        "b": {"_index": 1, "b": {"_index": 0, "_default_value": 0}}})");
    Model model(table.get(), false);
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserting(&model, &QAbstractItemModel::rowsAboutToBeInserted);

    table->setRowCount(7);
    QCOMPARE(removing.count(), 1);
    // Arguments 1 and 2 are the first and last row, both inclusive: going from 10 to 7 rows
    // removes 7 to 9.
    QCOMPARE(removing.first().at(1).toInt(), 7);
    QCOMPARE(removing.first().at(2).toInt(), 9);
    QCOMPARE(model.rowCount(), 7);

    table->setRowCount(9);
    // Counted the same way, going from 7 to 9 rows inserts 7 and 8.
    QCOMPARE(inserting.first().at(1).toInt(), 7);
    QCOMPARE(inserting.first().at(2).toInt(), 8);

    // Rows made after the model was built report their changes too.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.item(1, 8)->setValue(5);
    // One notice only, since setValue() changes the stored value along with the current one and no
    // Changed mark follows.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(notices(changed).first().from, model.index(8, 1));
}

void TestModel::filledUpRowsReportChanges_data()
{
    // Column b has one row where a has three; a row count makes it catch up first.
    QTest::addColumn<int>("rows");
    // Three equals the length of column a, so b gains two rows although the table's row count
    // stays the same.
    QTest::newRow("same count, nothing announced") << 3;
    QTest::newRow("more rows") << 5;
}

void TestModel::filledUpRowsReportChanges()
{
    QFETCH(int, rows);
    auto table = makeTable(R"({
        "a": {"_index": 0, "a0": {"_index": 0, "_default_value": 1}, "a1": {"_index": 1}, "a2": {"_index": 2}},
        "b": {"_index": 1, "b0": {"_index": 0, "_default_value": "x"}}})");
    Model model(table.get(), false);
    // The rows missing in b are filled in without an announcement, so the model has to pick up the
    // new items by another way than the row signals.
    table->setRowCount(rows);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Column 1, row 2: a cell that exists only through the fill.
    Item* filled = model.item(1, 2);
    QVERIFY(filled);
    filled->setCurrentValue(QStringLiteral("nové"));
    QCOMPARE(changed.count(), 2); // the value, then the Changed mark
    QCOMPARE(notices(changed).first().from, model.index(2, 1));
    QCOMPARE(notices(changed).first().roles, (QVector<int>{Qt::DisplayRole, Qt::EditRole}));
}

void TestModel::itemRolesAndMissingCells()
{
    auto table = makeTable();
    Model model(table.get(), false);
    const QModelIndex cell = model.index(2, 0);
    // The limit was described on row 0 and is passed on to the clone in row 2, here as a qint64.
    // The minimum was never given and reads as UnsetLimit.
    QCOMPARE(model.data(cell, Model::MaximumRole), QVariant(qint64(100)));
    QCOMPARE(model.data(cell, Model::MinimumRole), QVariant(Item::UnsetLimit));

    // Writing the stored value sets the current one as well, so the two agree and the cell is not
    // marked.
    QVERIFY(model.setData(cell, 7, Model::StoredValueRole));
    QCOMPARE(model.data(cell, Model::StoredValueRole), QVariant(7));
    QCOMPARE(model.data(cell, Qt::EditRole), QVariant(7));
    QVERIFY(!model.item(0, 2)->flags().testFlag(Item::Changed));

    // The limits and the plain flags role can be read but not written; flags change through
    // SetFlagsRole and ClearFlagsRole.
    QVERIFY(!model.setData(cell, 1, Model::MaximumRole));
    QVERIFY(!model.setData(cell, 1, Model::FlagsRole));
    QVERIFY(!model.data(cell, Qt::DecorationRole).isValid());
    QVERIFY(!model.data(cell, Model::VerticalHeaderModelRole).isValid());

    // Column b exists but has no row 2, while below it is column 2 that is missing. Both writes
    // fail, each with its own message.
    QTest::ignoreMessage(QtDebugMsg, "row out of range! 2");
    QVERIFY(!model.setData(1, 2, QStringLiteral("x"), Qt::EditRole));
    QTest::ignoreMessage(QtDebugMsg, "column out of range! 2");
    QVERIFY(!model.setData(2, 0, 1, Model::StoredValueRole));
    QVERIFY(!model.setData(2, 0, QColor(Qt::red), Qt::ForegroundRole));
    QVERIFY(!model.setData(2, 0, true, Model::EnabledRole));
}

void TestModel::headerModelRole()
{
    auto table = makeTable();
    Model model(table.get(), false);
    QCOMPARE(model.data(QModelIndex(), Model::HeaderModelRole).value<QObject*>(),
             static_cast<QObject*>(nullptr));

    // No parent, so only the model can dispose of it; the QPointer turns null when that happens.
    QPointer<QObject> first = new QObject;
    auto* second = new QObject(this);
    model.setHeaderModel(first);
    QCOMPARE(model.data(QModelIndex(), Model::HeaderModelRole).value<QObject*>(), first.data());
    model.setHeaderModel(first);
    // deleteLater() takes effect only when this event is delivered. Without the call, a deletion
    // caused by setting the same object again would go unnoticed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);

    model.setHeaderModel(second);
    // The header model belongs to the whole model, so a cell index gives the same answer as the
    // invalid index above.
    QCOMPARE(model.data(model.index(1, 1), Model::HeaderModelRole).value<QObject*>(), second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Setting another header model disposes of the one before it.
    QVERIFY(!first);
}

void TestModel::rootWithoutChildren()
{
    Item lonely(QStringLiteral("lonely"));
    QTest::ignoreMessage(QtDebugMsg, "Item lonely does not have any indexed children!");
    // The trailing column is asked for here, yet a root without children still counts 0 columns.
    Model model(&lonely, true);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
}

void TestModel::firstColumnAsHeader()
{
    auto table = makeTable(R"({"_first_column_is_header": true,
        "names": {"_index": 0, "_children_role": "dynamic", "n": {"_index": 0, "_default_value": "Vstup"}},
        "values": {"_index": 1, "_default_value": "Hodnota", "v": {"_index": 0, "_default_value": 3}}})");
    Model model(table.get(), false);
    // Two columns in the tree leave one in the model: names becomes the vertical header, and
    // values moves from key 1 to model column 0.
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole), QVariant(3));
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("Hodnota")));
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(QStringLiteral("Vstup")));

    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    // The item changed lies in the header column, so the change has to arrive as a header notice
    // for the vertical side.
    table->children().value(0)->children().value(0)->setValue(QStringLiteral("Výstup"));
    QCOMPARE(header.count(), 1);
    QCOMPARE(header.first().at(0).value<Qt::Orientation>(), Qt::Vertical);
}

// Guards lookups by position against going stale: after each change to the tree, the model must
// find just what the children() maps hold.
void TestModel::cellLookupFollowsTheTree()
{
    auto table = makeTable();
    Model model(table.get(), true);
    // Every lookup, inside and around the table, finds what the items' own maps hold.
    const auto matchesTree = [&] {
        // The bounds run past the table on both sides, -1 and 5 for columns and -1 and 1002 for
        // rows, so the far row at 1000 is covered as well.
        for (int column = -1; column <= 5; ++column) {
            const Item* columnItem = table->children().value(column);
            if (model.columnItem(column) != columnItem)
                return false;
            for (int row = -1; row <= 1002; ++row) {
                // Where the column is missing, the cell must be null too.
                if (model.item(column, row) != (columnItem ? columnItem->children().value(row) : nullptr))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(matchesTree());
    table->setRowCount(9);
    QVERIFY(matchesTree());
    table->setRowCount(4);
    QVERIFY(matchesTree());
    // A cell replaced at its key, a column put into the gap, and a key far beyond the others.
    new Item(QStringLiteral("replaced"), table->children().value(1), 2);
    QVERIFY(matchesTree());
    // These items enter the tree through their constructor, which takes the parent and the key,
    // without setRowCount(). Their parents own them.
    new Item(QStringLiteral("c"), table.get(), 2);
    new Item(QStringLiteral("c0"), table->children().value(2), 0);
    QVERIFY(matchesTree());
    new Item(QStringLiteral("far"), table->children().value(0), 1000);
    // Needed beside matchesTree(), which would also pass if both sides held nothing at this key.
    QVERIFY(model.item(0, 1000));
    QVERIFY(matchesTree());
}

void TestModel::rootSetAgainNotifiesOnce()
{
    auto table = makeTable();
    Model model(table.get(), false);
    // Sets the root the model already has. If the earlier connections stayed in place beside new
    // ones, the change below would be reported twice.
    model.setRoot(table.get());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.item(0, 1)->setValue(42);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(notices(changed).first().from, model.index(1, 0));
}

MORVANE_TEST_MAIN(TestModel)
#include "tst_model.moc"

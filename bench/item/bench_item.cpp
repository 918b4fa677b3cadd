// The parameter item tree at the sizes the plug-ins use (a users table of 100 rows x 18
// columns, event logs of 5,000 and 100,000 rows x 12 columns): building it, growing it and
// writing it row by row, and its configuration JSON written and read in every mode. Prints
// the time per item and, for the JSON, the ratio to QJsonDocument parsing and writing the
// same text in the same run. Then 200 cell edits in tables of 10,000, 50,000 and 100,000
// rows x 12 columns with a table model on them (updates on), against the same edits on the
// same tree without a model, in the same run.
//
//   bench_item [runs [rows]]   runs: repetitions of the small case (the others scale down);
//                              rows: leave out the cases with more rows than that

#include "benchutil.h"
#include "item.h"
#include "model.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>

using Framework::Item;

namespace {

struct Case
{
    int rows;
    int columns;
    int runs;
};

// One cell of the table: the columns cycle through the value types a device page holds.
QVariant cellValue(int row, int column, bool other)
{
    const int shift = other ? 1 : 0;
    switch (column % 4) {
    case 0:
        return row * 7 + column + shift;
    case 1:
        return QStringLiteral("Událost %1/%2%3")
            .arg(row)
            .arg(column)
            .arg(other ? QStringLiteral("x") : QString());
    case 2:
        return ((row + column) % 2 == 0) != other;
    default:
        return row + 0.5 + shift;
    }
}

QJsonObject description(int rows, int columns)
{
    QJsonObject table{{"_index", 0}, {"_row_count", rows}, {"_children_role", "dynamic"}};
    for (int c = 0; c < columns; ++c) {
        const QVariant first = cellValue(0, c, false);
        QJsonObject cell{{"_index", 0}, {"_default_value", QJsonValue::fromVariant(first)}};
        if (c % 4 == 1)
            cell.insert("_max", 40);
        table.insert(QStringLiteral("column%1").arg(c, 2, 10, QLatin1Char('0')),
                     QJsonObject{{"_index", c}, {"cell", cell}});
    }
    return QJsonObject{{"events", table}};
}

std::unique_ptr<Item> build(const QJsonObject& pages)
{
    auto root = std::make_unique<Item>(QStringLiteral("topItem"));
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        QJsonObject page = it.value().toObject();
        new Item(it.key(), root.get(), page);
    }
    return root;
}

// The event log's way of filling a table: each cell looked up by column and row, then set.
void fill(Item* root, int rows, int columns, bool other)
{
    Item* table = root->children().value(0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            table->children().value(c)->children().value(r)->setValue(cellValue(r, c, other));
    }
}

void row(const char* name, double ms, long items, double referenceMs = 0)
{
    if (referenceMs > 0)
        std::printf("  %-34s %10.2f ms %8.3f us/item %10.2f ms %6.2fx\n", name, ms, ms * 1000 / items,
                    referenceMs, ms / referenceMs);
    else
        std::printf("  %-34s %10.2f ms %8.3f us/item\n", name, ms, ms * 1000 / items);
    std::fflush(stdout);
}

void runCase(const Case& c)
{
    const long items = long(c.rows) * c.columns;
    std::printf("%d rows x %d columns (%ld cells), median of %d\n", c.rows, c.columns, items, c.runs);
    std::printf("  %-34s %13s %16s %13s %7s\n", "operation", "time", "per cell", "QJsonDocument", "ratio");
    const auto nothing = [] {};
    const QJsonObject pages = description(c.rows, c.columns);

    std::unique_ptr<Item> tree;
    row("build from description",
        bench::medianMs(
            c.runs, [&] { tree.reset(); }, [&] { tree = build(pages); }),
        items);
    // Every timed pass changes every value.
    row("write row by row (setValue)",
        bench::medianMs(
            c.runs, [&] { fill(tree.get(), c.rows, c.columns, false); },
            [&] { fill(tree.get(), c.rows, c.columns, true); }),
        items);

    // A one-row table grown to its size, as a device read of an event log does first.
    const QJsonObject onePage = description(1, c.columns);
    std::unique_ptr<Item> grown;
    row("setRowCount from 1",
        bench::medianMs(
            c.runs, [&] { grown = build(onePage); },
            [&] { grown->children().value(0)->setRowCount(c.rows); }),
        items);
    grown.reset();

    fill(tree.get(), c.rows, c.columns, false);
    const QString same = tree->toJsonString();
    fill(tree.get(), c.rows, c.columns, true);
    const QString differing = tree->toJsonString();
    fill(tree.get(), c.rows, c.columns, false);
    const QByteArray sameBytes = same.toUtf8();
    const QByteArray differingBytes = differing.toUtf8();
    const QJsonObject sameObject = QJsonDocument::fromJson(sameBytes).object();
    const QJsonObject differingObject = QJsonDocument::fromJson(differingBytes).object();

    const double parseMs = bench::medianMs(c.runs, nothing, [&] { QJsonDocument::fromJson(sameBytes); });
    const double writeMs = bench::medianMs(c.runs, nothing, [&] {
        QString::fromUtf8(QJsonDocument(sameObject).toJson(QJsonDocument::Indented));
    });
    std::printf("  (configuration text %.1f MB)\n", sameBytes.size() / 1e6);

    row("toJsonString", bench::medianMs(c.runs, nothing, [&] { tree->toJsonString(); }), items, writeMs);
    row("toJsonObject", bench::medianMs(c.runs, nothing, [&] { tree->toJsonObject(); }), items, writeMs);

    const auto backToSame = [&] { tree->fromJson(sameObject, true, false); };
    int count = 0;
    row("fromJson plain, same values",
        bench::medianMs(c.runs, backToSame, [&] { count = tree->fromJson(sameObject, false, false); }), items,
        parseMs);
    if (count != 0)
        std::printf("  !! same values counted %d changes\n", count);
    row("fromJson plain, every value differs",
        bench::medianMs(c.runs, backToSame, [&] { count = tree->fromJson(differingObject, false, false); }),
        items, parseMs);
    if (count != items)
        std::printf("  !! %ld differing values counted %d changes\n", items, count);
    row("fromJson stored",
        bench::medianMs(c.runs, backToSame, [&] { tree->fromJson(differingObject, true, false); }), items,
        parseMs);
    row("fromJson against default",
        bench::medianMs(c.runs, backToSame, [&] { tree->fromJson(differingObject, false, true); }), items,
        parseMs);
    row("parse + fromJson plain, differs",
        bench::medianMs(
            c.runs, backToSame,
            [&] { tree->fromJson(QJsonDocument::fromJson(differingBytes).object(), false, false); }),
        items, parseMs);
    std::printf("\n");
}

// Edits spread over the table as page code makes them: each changes the value and the cell's
// Changed mark, so the model hears a value notice and a state notice per edit.
constexpr int Edits = 200;

QVariant otherThan(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::QString:
        return value.toString() + QStringLiteral("x");
    case QMetaType::Double:
        return value.toDouble() + 1;
    default:
        return value.toLongLong() + 1;
    }
}

void runEdits(int rows, int runs)
{
    constexpr int columns = 12;
    std::unique_ptr<Item> tree = build(description(rows, columns));
    Item* table = tree->children().value(0);
    std::vector<Item*> cells;
    for (int i = 0; i < Edits; ++i)
        cells.push_back(
            table->children().value(i % columns)->children().value(int(qint64(i) * rows / Edits)));
    // One pass marks every edited cell, the next takes the marks back.
    bool other = false;
    const auto edit = [&] {
        other = !other;
        for (int i = 0; i < Edits; ++i) {
            Item* cell = cells[size_t(i)];
            cell->setCurrentValue(other ? otherThan(cell->storedValue()) : cell->storedValue());
        }
    };
    const double plainMs = bench::medianMs(runs, edit);
    auto model = std::make_unique<Framework::Model>(table);
    long notices = 0;
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, [&notices] { ++notices; });
    const double modelMs = bench::medianMs(runs, edit);
    if (notices != long(runs) * Edits * 2)
        std::printf("  !! %ld notices for %d edits\n", notices, runs * Edits);
    std::printf("  %7d rows  %10.2f ms %8.3f us/edit %10.2f ms %8.2fx\n", rows, modelMs,
                modelMs * 1000 / Edits, plainMs, modelMs / plainMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The reader logs every changed item by name; keep the figures readable.
    bench::dropDebugMessages();
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 21;
    const int largest = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
    for (const Case& c : {Case{100, 18, runs}, Case{5000, 12, std::max(1, runs / 3)},
                          Case{100000, 12, std::max(1, runs / 7)}}) {
        if (c.rows <= largest)
            runCase(c);
    }
    std::printf("%d cell edits, %d columns, table model on the table (updates on), median of %d\n", Edits, 12,
                std::max(1, runs / 7));
    std::printf("  %12s %14s %16s %13s %9s\n", "table", "time", "per edit", "no model", "ratio");
    for (int rows : {10000, 50000, 100000}) {
        if (rows <= largest)
            runEdits(rows, std::max(1, runs / 7));
    }
    return 0;
}

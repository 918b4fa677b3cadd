// The events table with 100,000 rows: applying a type exclusion in the events proxy against a
// plain QSortFilterProxyModel that accepts every row refiltering the same model, and the CSV
// history export against writing the same text with QFile, in the same run. Prints medians.

#include "benchutil.h"
#include "configuration.h"
#include "event.h"
#include "eventsfilterdialog.h"
#include "eventsproxymodel.h"
#include "historyexport.h"
#include "model.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// A whole table; a smaller count may be given as the first argument.
int Rows = 100000;
// Each medianMs() call below gets this count.
constexpr int Runs = 3;

// invalidateFilter() is protected in QSortFilterProxyModel, so this subclass exists to let main()
// call it. It overrides no acceptance rule, which leaves the base class cost as the yardstick.
class PlainProxy : public QSortFilterProxyModel
{
public:
    void refilter() { invalidateFilter(); }
};

// Builds the same table every time from the row number alone. Row 105, for example, gets types[105
// % 9 = 6], which is 26, a date of 01:45 on the first day, and user 105 % 100 = 5 because 105
// divides by 7. Rows that do not divide by 7 get user -1. Rows must have its final value before
// this runs.
void fill(moduleKQ_57K::Configuration& configuration)
{
    using moduleKQ_57K::Event;
    configuration.events->setRowCount(Rows);
    Framework::Model* model = configuration.eventsModel;
    // Updates stay off for the whole loop, which sets six cells per row and so 600,000 cells at
    // the default size.
    model->setUpdatesEnabled(false);
    const int types[] = {1, 5, 10, 11, 12, 13, 26, 29, 32};
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int row = 0; row < Rows; ++row) {
        Event::Filter filter;
        filter.type = types[row % 9];
        // The product is computed as an int, so it stays in range up to about 35.7 million rows.
        filter.date = start.addSecs(row * 60);
        filter.user = row % 7 == 0 ? row % 100 : -1;
        // item() takes the column first and the row second, the reverse of
        // QAbstractItemModel::index() used in main().
        const auto set = [&](int column, const QVariant& value) {
            model->item(column, row)->setValue(value);
        };
        set(0, QVariant::fromValue(filter));
        set(1, filter.date);
        set(8, QStringLiteral("zapnutí výstupu SMS"));
        set(9, QStringLiteral("Petr Novák +420600100200"));
        set(10, QStringLiteral("výstup X"));
        set(11, QStringLiteral("kredit 80 Kč"));
    }
    model->setUpdatesEnabled(true);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, and qMax() lifts that, and negative counts, to
    // one row.
    if (argc > 1)
        Rows = qMax(1, atoi(argv[1]));
    bool ok = false;
    moduleKQ_57K::Configuration configuration(&ok);
    if (!ok) {
        std::fprintf(stderr, "the description did not load\n");
        return 1;
    }
    fill(configuration);
    QAbstractItemModel* events = configuration.eventsModel;

    moduleKQ_57K::EventsProxyModel proxy;
    proxy.setSourceModel(events);
    PlainProxy plain;
    plain.setSourceModel(events);
    moduleKQ_57K::EventsFilterDialog::Filter none;
    moduleKQ_57K::EventsFilterDialog::Filter credit;
    // Type 26 is one of the nine that fill() cycles through, so 11,111 of 100,000 rows carry it.
    credit.excludedTypes = {26};
    // Both proxies map the whole table first, so each run refilters every row.
    proxy.rowCount();
    plain.rowCount();
    // One run changes the filter twice, to none and then to credit, so each setFilter() brings a
    // real change even when runs repeat. The result is halved to give the cost of one change.
    // rowCount() makes the proxy bring its mapping up to date inside the timed part.
    const double filterMs = bench::medianMs(Runs,
                                            [&] {
                                                proxy.setFilter(none);
                                                proxy.rowCount();
                                                proxy.setFilter(credit);
                                                proxy.rowCount();
                                            }) /
                            2;
    // Two refilters per run and the same halving keep this figure comparable with filterMs.
    const double plainMs = bench::medianMs(Runs,
                                           [&] {
                                               plain.refilter();
                                               plain.rowCount();
                                               plain.refilter();
                                               plain.rowCount();
                                           }) /
                           2;

    QTemporaryDir dir;
    const QString exported = dir.filePath("events.csv");
    const QString written = dir.filePath("plain.csv");
    const double exportMs =
        bench::medianMs(Runs, [&] { moduleKQ_57K::HistoryExport::write(*events, exported, nullptr, {}); });
    // The text is built once outside the timer, so fileMs covers encoding and writing but not
    // reading the model.
    const QString text = moduleKQ_57K::HistoryExport::text(*events, moduleKQ_57K::HistoryExport::Format::Csv);
    const double fileMs = bench::medianMs(Runs, [&] {
        QFile file(written);
        file.open(QIODevice::ReadWrite | QIODevice::Truncate);
        // The stream is declared after the file and is therefore destroyed first, which flushes
        // the remaining text while the file is still open. Both destructors run inside the timed
        // lambda, so the flush and the close are counted.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream.setGenerateByteOrderMark(true);
        stream << text;
    });

    const double filterReadMs = bench::medianMs(Runs, [&] {
        int hidden = 0;
        for (int row = 0; row < Rows; ++row)
            hidden += events->index(row, 0).data().value<moduleKQ_57K::Event::Filter>().type == 26;
        // A count of rows cannot be negative, so nothing is printed. The test uses the result,
        // which gives the compiler a reason to keep the loop.
        if (hidden < 0)
            std::printf("!");
    });
    std::printf("(reading every row's filter record: %.1f ms)\n", filterReadMs);
    const double readMs = bench::medianMs(Runs, [&] {
        qint64 sum = 0;
        for (int row = 0; row < Rows; ++row)
            for (int column : {1, 8, 9, 10, 11})
                sum += events->index(row, column).data().toString().size();
        if (sum < 0)
            std::printf("!");
    });
    // Builds the text and drops it, which separates the formatting share of exportMs from the file
    // writing.
    const double textMs = bench::medianMs(
        Runs, [&] { moduleKQ_57K::HistoryExport::text(*events, moduleKQ_57K::HistoryExport::Format::Csv); });
    std::printf("(reading the five cells as text: %.1f ms; building the CSV text: %.1f ms)\n", readMs,
                textMs);
    // Each timed run ends with the credit filter, so the proxy still has the exclusion applied
    // here.
    std::printf("rows: %d (shown after the exclusion: %d)\n", Rows, proxy.rowCount());
    std::printf("type exclusion: %.1f ms, plain proxy: %.1f ms, ratio %.2f\n", filterMs, plainMs,
                filterMs / plainMs);
    std::printf("CSV export: %.1f ms, QFile write: %.1f ms, ratio %.2f\n", exportMs, fileMs,
                exportMs / fileMs);
    return 0;
}

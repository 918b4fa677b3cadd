// A whole event log of 100,000 records as the local link reads it (one hex line per record):
// every line decoded into an event and written into a row of the events table, against
// hex-decoding the same lines into byte vectors alone, in the same run. Prints medians.

#include "connector.h"
#include "event.h"
#include "item.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using Framework::Item;

namespace {

// A whole log; a smaller count may be given as the first argument.
int Records = 100000;
constexpr int Runs = 3;
constexpr int EventsSection = 6;

QByteArray text(const QByteArray& utf8)
{
    return char(utf8.size()) + utf8;
}

// A mix of the log's common records, each as the unit keeps it: 60 bytes.
QStringList hexLines()
{
    const QList<QByteArray> details = {
        QByteArray::fromHex("01 01 04 03000000") + text("+420600100200") + text("Petr Novák"),
        QByteArray::fromHex("02 00 05 32 07000000") + text("+420600100201") + text("Jana"),
        QByteArray::fromHex("0A 02 2A000000") + text("Vrata garáže"),
        QByteArray::fromHex("0B 02") + text("Vrata garáže"),
        QByteArray::fromHex("07 01"),
        QByteArray::fromHex("0D"),
        QByteArray::fromHex("0E"),
        QByteArray::fromHex("1A 01 50 000000") + text("*101#") + text("Vas kredit je 80 Kc"),
        QByteArray::fromHex("1D 28 2C 32 33 30 31 2F 2E"),
        QByteArray::fromHex("1E 14 19 15 16 17 18"),
        QByteArray::fromHex("20 00") + text("+420600100299"),
        QByteArray::fromHex("70") + text("01020304") + text("0102030"),
    };
    QStringList lines;
    lines.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        QByteArray record = QByteArray::fromHex("A3") + char(0) + char(0) + char(0) + char(0) + char(4);
        const quint32 time = 1700000000u + quint32(i) * 60u;
        for (int b = 0; b < 4; ++b)
            record[1 + b] = char((time >> (8 * b)) & 0xFF);
        record += details.at(i % details.size());
        lines += QString::fromLatin1(record.leftJustified(60, '\0').toHex().toUpper());
    }
    return lines;
}

int hexDigit(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The link's reading of one line: a byte per pair of digits, 0 for a pair that is not hex,
// an odd last digit ignored.
QVector<quint8> recordOf(const QString& line)
{
    QVector<quint8> record(line.size() / 2);
    const QChar* digits = line.constData();
    for (int i = 0; i < record.size(); ++i) {
        const int hi = hexDigit(digits[2 * i].unicode());
        const int lo = hexDigit(digits[2 * i + 1].unicode());
        record[i] = hi < 0 || lo < 0 ? 0 : quint8(hi << 4 | lo);
    }
    return record;
}

std::unique_ptr<Item> buildTree()
{
    QFile file(QStringLiteral(":/KQ57K.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the description resource is missing");
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    auto root = std::make_unique<Item>(QStringLiteral("topItem"));
    for (const char* section : {"users", "inputs", "outputs", "settings", "texts", "informations", "events"})
        new Item(QLatin1String(section), root.get(), description.value(QLatin1String(section)).toObject());
    return root;
}

// Rows cloned from each column's first cell, as the description reader makes them. The links
// call setRowCount, whose clones currently grow their names with every row (quadratic in the
// row count); its time is printed for a smaller count apart.
void addRows(Item* events, int count)
{
    for (Item* column : events->children()) {
        Item* first = column->children().value(0);
        while (column->children().size() < count)
            new Item(first, column, -1);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        Records = std::max(1, QByteArray(argv[1]).toInt());
    const QStringList lines = hexLines();

    std::vector<double> hexOnly;
    std::vector<double> decoded;
    std::vector<double> rows;
    std::vector<double> written;
    quint64 checksum = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& line : lines)
            checksum += quint64(recordOf(line).at(6));
        hexOnly.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        for (const QString& line : lines)
            checksum += quint64(moduleKQ_57K::Event(recordOf(line)).type());
        decoded.push_back(timer.nsecsElapsed() / 1e6);

        auto root = buildTree();
        Item* events = root->children().value(EventsSection);
        timer.restart();
        addRows(events, lines.size());
        rows.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        for (int i = 0; i < lines.size(); ++i) {
            moduleKQ_57K::Event event(recordOf(lines.at(i)));
            moduleKQ_57K::Connector::addEventRow(&event, events, i);
        }
        written.push_back(timer.nsecsElapsed() / 1e6);
        checksum += quint64(events->children().value(6)->children().value(Records - 1)->value().toInt());
    }

    const double hexMs = median(hexOnly);
    const double decodeMs = median(decoded);
    const double rowsMs = median(rows);
    const double writeMs = median(written);
    std::printf("records                          %d (median of %d runs)\n", Records, Runs);
    std::printf("hex-decoding alone               %8.1f ms  %6.3f us/record\n", hexMs,
                hexMs * 1000 / Records);
    std::printf("hex-decoding + Event             %8.1f ms  %6.3f us/record  ratio %.1f\n", decodeMs,
                decodeMs * 1000 / Records, decodeMs / hexMs);
    std::printf("rows cloned (12 cells each)      %8.1f ms  %6.3f us/record\n", rowsMs,
                rowsMs * 1000 / Records);
    std::printf("decode + addEventRow             %8.1f ms  %6.3f us/record  ratio %.1f\n", writeMs,
                writeMs * 1000 / Records, writeMs / hexMs);
    std::printf("whole log into the table         %8.1f ms  %6.3f us/record  ratio %.1f\n", rowsMs + writeMs,
                (rowsMs + writeMs) * 1000 / Records, (rowsMs + writeMs) / hexMs);

    // setRowCount as the links call it, on a count small enough for its growing names.
    for (int count : {1000, 2000, 4000}) {
        auto root = buildTree();
        QElapsedTimer timer;
        timer.start();
        root->children().value(EventsSection)->setRowCount(count);
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("setRowCount(%d)%*s %8.1f ms  %6.3f us/record  last name %d characters\n", count,
                    count < 10000 ? 18 : 17, "", ms, ms * 1000 / count,
                    int(root->children()
                            .value(EventsSection)
                            ->children()
                            .value(0)
                            ->children()
                            .last()
                            ->objectName()
                            .size()));
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return 0;
}

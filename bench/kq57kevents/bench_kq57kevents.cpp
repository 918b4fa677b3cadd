// A whole event log of 100,000 records as the local link reads it (one hex line per record):
// every line decoded into an event and written into a row of the events table, against
// hex-decoding the same lines into byte vectors alone, in the same run; then the link's own
// path (its records and the GUI thread's pass). Prints medians.

#include "connector.h"
#include "event.h"
#include "item.h"
#include "localconnector.h"
#include "sectionpasses.h"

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
    // The log text as the link has read it from the port.
    const QByteArray log = hexLines().join(QLatin1Char('\n')).toLatin1() + "\nOK\n";
    using moduleKQ_57K::LocalConnector;
    namespace Passes = moduleKQ_57K::SectionPasses;

    std::vector<double> hexOnly;
    std::vector<double> decoded;
    std::vector<double> rows;
    std::vector<double> written;
    std::vector<double> pass;
    quint64 checksum = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QVector<QVector<quint8>> records = LocalConnector::eventRecords(log);
        hexOnly.push_back(timer.nsecsElapsed() / 1e6);
        if (records.size() != Records)
            qFatal("%d records read", int(records.size()));

        timer.restart();
        for (const QVector<quint8>& record : records)
            checksum += quint64(moduleKQ_57K::Event(record).type());
        decoded.push_back(timer.nsecsElapsed() / 1e6);

        auto root = buildTree();
        Item* events = root->children().value(EventsSection);
        timer.restart();
        events->setRowCount(records.size());
        rows.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        for (int i = 0; i < records.size(); ++i) {
            moduleKQ_57K::Event event(records.at(i));
            moduleKQ_57K::Connector::addEventRow(&event, events, i);
        }
        written.push_back(timer.nsecsElapsed() / 1e6);
        checksum += quint64(events->children().value(6)->children().value(Records - 1)->value().toInt());

        // The local link's whole path after the port: hex lines into records in the worker,
        // then the GUI thread's pass that sizes the table and writes every row.
        root.reset(); // one whole table in memory at a time, as in the program
        root = buildTree();
        events = root->children().value(EventsSection);
        timer.restart();
        const QVector<QVector<quint8>> read = LocalConnector::eventRecords(log);
        Passes::fillEvents(events, read);
        pass.push_back(timer.nsecsElapsed() / 1e6);
        checksum += quint64(events->children().value(6)->children().value(Records - 1)->value().toInt());
    }

    const double hexMs = median(hexOnly);
    const double decodeMs = median(decoded);
    const double rowsMs = median(rows);
    const double writeMs = median(written);
    const double passMs = median(pass);
    const auto line = [&](const char* what, double ms) {
        std::printf("%-34s %8.1f ms  %6.3f us/record  ratio %.1f\n", what, ms, ms * 1000 / Records,
                    ms / hexMs);
    };
    std::printf("records                            %d (median of %d runs)\n", Records, Runs);
    line("hex lines into records alone", hexMs);
    line("Event decoding alone", decodeMs);
    line("setRowCount (12 cells a row)", rowsMs);
    line("decode + addEventRow", writeMs);
    line("whole log into the table", hexMs + rowsMs + writeMs);
    line("link path: records + GUI pass", passMs);

    // The tree is linear: setRowCount's time per row stays flat as the table grows.
    for (int count : {25000, 50000, 100000}) {
        auto root = buildTree();
        QElapsedTimer timer;
        timer.start();
        root->children().value(EventsSection)->setRowCount(count);
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("setRowCount(%d)%*s %8.1f ms  %6.3f us/row\n", count, count < 100000 ? 19 : 18, "", ms,
                    ms * 1000 / count);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return 0;
}

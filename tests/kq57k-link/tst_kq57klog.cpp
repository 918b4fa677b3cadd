// The event log read over the local link against the simulated unit, into the events table of
// the plug-in's own description.
#include "linkfixture.h"
#include "linktiming.h"
#include "sectionpasses.h"
#include "testenvironment.h"

#include <QtTest>

using Framework::Item;
using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
using moduleKQ_57K::LocalConnector;
namespace S = moduleKQ_57K::SectionPasses;

using Records = QVector<QVector<quint8>>;
Q_DECLARE_METATYPE(Records)

namespace {

const int TypeColumn = 6;

// One record as the unit keeps it: flags, time, zone, type and the type's details.
QString record(quint8 type, const QByteArray& details = {})
{
    QByteArray bytes = QByteArray::fromHex("A3") + QByteArray(4, '\0') + char(4) + char(type) + details;
    const quint32 time = 1700000000u + type;
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = char((time >> (8 * b)) & 0xFF);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Power fail, power restored, output Y off after its time.
const QStringList threeLines{record(13), record(14), record(7, QByteArray::fromHex("01"))};

// Every row's twelve values.
QList<QVariantList> table(const Item* events)
{
    QList<QVariantList> rows;
    const int count = events->children().value(TypeColumn)->children().size();
    for (int row = 0; row < count; ++row) {
        QVariantList values;
        for (const Item* column : events->children())
            values += column->children().value(row) ? column->children().value(row)->value() : QVariant();
        rows += values;
    }
    return rows;
}

QList<int> types(const Item* events)
{
    QList<int> result;
    for (const QVariantList& row : table(events))
        result += row.at(TypeColumn).toInt();
    return result;
}

// A connected link whose tree was loaded once (which starts the status poll).
struct LogLink
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    kq57ktest::DescriptionTree tree;

    LogLink()
    {
        if (!tree.isComplete() || fixture.connectTo(unit) != Connector::Connected)
            qFatal("no connection");
        if (fixture.load(&tree.top) != std::optional<bool>(true))
            qFatal("no load");
        unit.clearLog();
        fixture.recorder().clear();
    }
    Item* events() const { return tree.section(S::Events); }

    // As the device object asks for the log; the answer, or nothing when none came.
    std::optional<bool> loadEvents(Item* item)
    {
        kq57ktest::Recorder& r = fixture.recorder();
        const int before = r.count("eventsLoaded");
        QMetaObject::invokeMethod(&fixture.connector(), "loadEvents", Qt::QueuedConnection,
                                  Q_ARG(Framework::Item*, item));
        if (!r.waitFor("eventsLoaded", before + 1))
            return std::nullopt;
        return r.named("eventsLoaded").at(before).args.at(0).toBool();
    }
    std::optional<bool> loadEvents() { return loadEvents(events()); }
};

} // namespace

class TestKq57kLog : public QObject
{
    Q_OBJECT

private slots:
    void hexLinesBecomeRecords_data();
    void hexLinesBecomeRecords();
    void logFillsTheRows_data();
    void logFillsTheRows();
    void failedReadKeepsTheRows_data();
    void failedReadKeepsTheRows();
    void everyLoadReadsTheLog();
    void stopEndsTheRead_data();
    void stopEndsTheRead();
};

void TestKq57kLog::hexLinesBecomeRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Records>("records");
    QTest::newRow("lines in order") << QByteArray("0a1B\nFF\nOK\n") << Records{{0x0A, 0x1B}, {0xFF}};
    QTest::newRow("only OK") << QByteArray("OK\n") << Records{};
    QTest::newRow("nothing") << QByteArray() << Records{};
    QTest::newRow("empty lines dropped") << QByteArray("\n01\n\n02\nOK\n") << Records{{0x01}, {0x02}};
    QTest::newRow("non-hex pair is 0")
        << QByteArray("A1zz07\nA1g0\nOK\n") << Records{{0xA1, 0, 0x07}, {0xA1, 0}};
    QTest::newRow("odd last digit dropped") << QByteArray("A1B\nC\nOK\n") << Records{{0xA1}, {}};
    // Only the closing "OK" is the unit's answer; one inside the log is a (broken) line.
    QTest::newRow("inner OK is a line") << QByteArray("OK\n01\nOK\n") << Records{{0}, {0x01}};
    QTest::newRow("without closing OK") << QByteArray("01\n02") << Records{{0x01}, {0x02}};
}

void TestKq57kLog::hexLinesBecomeRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(Records, records);
    QCOMPARE(LocalConnector::eventRecords(text), records);
}

void TestKq57kLog::logFillsTheRows_data()
{
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QList<int>>("rowTypes");
    QTest::addColumn<QStringList>("typeTexts");
    const QStringList texts{"chyba napájení", "obnova napájení", "časované vypnutí výstupu"};
    QTest::newRow("three lines") << threeLines << "" << QList<int>{13, 14, 7} << texts;
    // The confirmation of a write nobody read must not be taken for the end of the log.
    QTest::newRow("after a write") << threeLines << "write first" << QList<int>{13, 14, 7} << texts;
    QTest::newRow("cut into pieces") << threeLines << "pieces" << QList<int>{13, 14, 7} << texts;
    QTest::newRow("non-hex pair") << threeLines << "non-hex pair" << QList<int>{0, 14, 7}
                                  << QStringList{"žádná událost", texts.at(1), texts.at(2)};
    QTest::newRow("odd digit") << threeLines << "odd digit" << QList<int>{13, 14, 7} << texts;
    // One cleared row stays for an empty log.
    QTest::newRow("empty log") << QStringList{} << "" << QList<int>{0} << QStringList{QString()};
}

void TestKq57kLog::logFillsTheRows()
{
    QFETCH(QStringList, log);
    QFETCH(QString, fault);
    QFETCH(QList<int>, rowTypes);
    QFETCH(QStringList, typeTexts);
    LogLink l;
    // A longer table from before shrinks to the log.
    l.events()->setRowCount(5);
    for (int row = 0; row < 5; ++row)
        l.tree.cell(S::Events, TypeColumn, row)->setValue(99);
    l.unit.setEventLog(log);
    Faults faults;
    faults.logNonHexPair = fault == "non-hex pair";
    faults.logOddDigit = fault == "odd digit";
    if (fault == "pieces")
        faults.cuts = {1, 2, 61, 62, -3, -1};
    l.unit.setFaults(faults);
    if (fault == "write first")
        l.fixture.inWorker([&] { l.fixture.connector().resetSentSms(); });

    QCOMPARE(l.loadEvents(), std::optional<bool>(true));
    QCOMPARE(types(l.events()), rowTypes);
    QVERIFY(l.unit.log().contains("status.log_data=384"));
    const QList<QVariantList> rows = table(l.events());
    QStringList shownTypes;
    for (const QVariantList& row : rows)
        shownTypes += row.at(8).toString();
    QCOMPARE(shownTypes, typeTexts);
    if (!log.isEmpty()) {
        // Output Y has no name in the unit: the row names it by its letter.
        QCOMPARE(rows.last().at(10).toString(), QStringLiteral("výstup Y"));
        QVERIFY(rows.last().at(1).toDateTime().isValid());
    } else {
        QCOMPARE(rows.first().at(8), QVariant());
    }
    // The rows are the GUI thread's items, whoever read the log.
    for (const Item* column : l.events()->children()) {
        for (const Item* cell : column->children())
            QCOMPARE(cell->thread(), QThread::currentThread());
    }
}

void TestKq57kLog::failedReadKeepsTheRows_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no answer") << "silence";
    QTest::newRow("read error") << "read error";
    QTest::newRow("not connected") << "disconnected";
    QTest::newRow("no events item") << "no item";
    QTest::newRow("more records than asked for") << "beyond count";
}

void TestKq57kLog::failedReadKeepsTheRows()
{
    QFETCH(QString, fault);
    LogLink l;
    l.unit.setEventLog(threeLines);
    QCOMPARE(l.loadEvents(), std::optional<bool>(true));
    const QList<QVariantList> before = table(l.events());
    QCOMPARE(before.size(), 3);
    l.unit.setEventLog({record(12)});
    l.unit.clearLog();
    l.fixture.recorder().clear();

    Faults faults;
    faults.logSilent = fault == "silence";
    faults.logReadError = fault == "read error";
    faults.logBeyondCount = fault == "beyond count";
    l.unit.setFaults(faults);
    if (fault == "beyond count")
        l.unit.setEventLog(QVector<QString>(400, record(12)).toList());
    if (fault == "disconnected")
        l.fixture.inWorker([&] { l.fixture.connector().disconnectDevice(); });

    QCOMPARE(l.loadEvents(fault == "no item" ? nullptr : l.events()), std::optional<bool>(false));
    QCOMPARE(table(l.events()), before);
    // The dropped line's port is closed at once, though the link lives on.
    QCOMPARE(kq57ktest::droppedTerminalHeldOpen(l.unit), QString());
    const bool asked = fault == "silence" || fault == "read error" || fault == "beyond count";
    QCOMPARE(l.unit.log().contains("status.log_data=384"), asked);
    if (fault == "beyond count") {
        // What the link did not take is no answer to the next command.
        QCOMPARE(l.fixture.inWorker([&] { return l.fixture.connector().readValues("status.gsm.rssi"); }),
                 (QHash<QString, QVariant>{{"status.gsm.rssi", 21}}));
    }
    if (fault == "silence") {
        // The overlay goes and the status poll runs again.
        QCOMPARE(l.fixture.recorder().named("showLoaderSignal").last().args,
                 (QVariantList{false, QString()}));
        QTRY_VERIFY(l.unit.log().lastIndexOf("status?") > l.unit.log().indexOf("status.log_data=384"));
    }
}

void TestKq57kLog::everyLoadReadsTheLog()
{
    LogLink l;
    l.unit.setEventLog(threeLines);
    QCOMPARE(l.fixture.load(&l.tree.top), std::optional<bool>(true));
    kq57ktest::Recorder& r = l.fixture.recorder();
    QCOMPARE(r.named("eventsLoaded").size(), 1);
    QCOMPARE(r.named("eventsLoaded").first().args.first(), QVariant(true));
    // The log is the load's last section, before its answer.
    const QStringList names = r.names();
    QVERIFY(names.indexOf("eventsLoaded") < names.indexOf("loadedSignal"));
    QCOMPARE(r.named("setLoaderValue").last().args.first(), QVariant(7));
    QVERIFY(l.unit.log().indexOf("status.log_data=384") > l.unit.log().indexOf("config?"));
    QCOMPARE(types(l.events()), (QList<int>{13, 14, 7}));

    // A log that does not come fails alone: the configuration is loaded, the rows stay.
    r.clear();
    Faults faults;
    faults.logSilent = true;
    l.unit.setFaults(faults);
    l.unit.setEventLog({});
    QCOMPARE(l.fixture.load(&l.tree.top), std::optional<bool>(true));
    QCOMPARE(r.named("eventsLoaded").size(), 1);
    QCOMPARE(r.named("eventsLoaded").first().args.first(), QVariant(false));
    QCOMPARE(types(l.events()), (QList<int>{13, 14, 7}));
}

void TestKq57kLog::stopEndsTheRead_data()
{
    QTest::addColumn<bool>("midLog"); // the stop comes once the first record is in
    QTest::newRow("before the log begins") << false;
    QTest::newRow("while the unit pauses in the middle of the log") << true;
}

void TestKq57kLog::stopEndsTheRead()
{
    QFETCH(bool, midLog);
    LogLink l;
    l.unit.setEventLog(threeLines);
    QCOMPARE(l.loadEvents(), std::optional<bool>(true));
    const QList<QVariantList> before = table(l.events());
    // The rest of the log comes only after a long pause, within the wait for a piece.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.pieceWaitMs = 10000;
    moduleKQ_57K::LinkTiming::set(timing);
    Faults faults;
    faults.cuts = {record(12).size() + 2};
    faults.pieceDelayMs = 5000;
    l.unit.setFaults(faults);
    l.unit.setEventLog({record(12), record(13), record(14)});

    kq57ktest::Recorder& r = l.fixture.recorder();
    r.clear();
    QMetaObject::invokeMethod(&l.fixture.connector(), "loadEvents", Qt::QueuedConnection,
                              Q_ARG(Framework::Item*, l.events()));
    QTRY_VERIFY(l.unit.log().contains("status.log_data=384"));
    if (midLog)
        QTest::qWait(300);
    // The session ends: the read stops without waiting for the rest.
    QElapsedTimer clock;
    clock.start();
    l.fixture.requestWorkerStop();
    QVERIFY(r.waitFor("eventsLoaded", 1, 3000));
    if (midLog)
        QVERIFY2(clock.elapsed() < 200, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(r.named("eventsLoaded").first().args, (QVariantList{false}));
    QCOMPARE(table(l.events()), before);
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kLog)
#include "tst_kq57klog.moc"

// The remote link's event-log read: the unit's log file through a real tunnel and the relay
// simulator into the events table, its failure box, and what the rows and the log never show.
#include "item.h"
#include "linkfixture.h"
#include "logcapture.h"
#include "modalanswerer.h"
#include "remoterig.h"
#include "testenvironment.h"

#include <QtTest>

using kq57ksim::RemoteUnit;
using kq57ktest::DescriptionTree;
using moduleKQ_57K::Connector;
using moduleKQ_57K::RemoteConnector;
using Record = kq57ksim::RemoteUnit::LogRecord;
using namespace remotetest;

// Lets a list of records travel inside a QVariant, which is how QtTest carries the columns filled
// by rowsFromTheFile_data.
Q_DECLARE_METATYPE(kq57ksim::RemoteUnit::LogRecord)

namespace {

// Position of the events table among the tree's sections; the column numbers below are positions
// within that table.
constexpr int EventsSection = 6;
constexpr int DateColumn = 1;
constexpr int TypeColumn = 6;
constexpr int TypeTextColumn = 8;
constexpr int DetailsColumn = 11;
constexpr quint32 Day = 1797552000; // 2026-12-17 00:00 UTC

// Event data as the decoder reads it: unsynchronised clock, zone 0, the type, its details.
QByteArray eventData(quint32 time, quint8 type, const QByteArray& details = QByteArray())
{
    // Byte 0 is zero, bytes 1 to 4 hold the time with its lowest byte first, byte 5 is zero, byte
    // 6 is the type and the details start at byte 7. Day + 5 is 0x6B247785, so its time bytes are
    // 85 77 24 6B.
    QByteArray data(1, '\0');
    for (int i = 0; i < 4; ++i)
        data.append(char((time >> (8 * i)) & 0xFF));
    // The casts matter: each char appends exactly one byte, a zero included, which keeps the type
    // at byte 6.
    return data + char(0) + char(type) + details;
}

// A power failure (no details) stamped with `time`: its row tells which record it came from.
Record stamped(quint32 sortNumber, quint32 time)
{
    // rowsFromTheFile expects this 13 and empty details back in each row it reads.
    return {sortNumber, eventData(time, 13)};
}

QByteArray text(const QByteArray& utf8)
{
    // One length byte, then the text without a terminator: "4821" becomes 04 34 38 32 31. The
    // length has to fit that single byte.
    return char(utf8.size()) + utf8;
}

// Log reads asked for; a resent request carries the same counter and is not another read.
int logReads(const RemoteUnit& unit)
{
    QSet<quint16> counters;
    for (const QByteArray& packet : unit.received()) {
        // Byte 2 holds the command, after the two counter bytes; the size check keeps at(2) inside
        // the packet.
        if (packet.size() > 2 && packet.at(2) == char(RemoteConnector::CMD_LOG_READ))
            counters.insert(counterOf(packet));
    }
    return counters.size();
}

// Counts packets rather than distinct counters, since a growing number is the sign that polling
// goes on. Unlike logReads it relies on each sent packet having at least three bytes.
int statusesSent(const RemoteUnit& unit)
{
    int statuses = 0;
    for (const QByteArray& packet : unit.sent())
        statuses += packet.at(2) == char(RemoteConnector::CMD_STATUS) ? 1 : 0;
    return statuses;
}

// A connected, loaded session with the test's tree, as the events page finds it.
struct Session
{
    RemoteRig rig;
    DescriptionTree tree;
    // Points into the tree and stays null until open() has found the section. column()
    // dereferences it, so open() must have succeeded first.
    Framework::Item* events = nullptr;

    bool open()
    {
        // An empty optional, the result when a session ends during the load, compares unequal to
        // true as well and fails the open.
        if (rig.connect() != Connector::Connected || rig.load(&tree.top) != std::optional<bool>(true))
            return false;
        events = tree.section(EventsSection);
        return events != nullptr;
    }
    QVariant cell(int column, int row) const { return tree.cell(EventsSection, column, row)->value(); }
    // Column values of every row.
    QVariantList column(int column) const
    {
        // The row count is asked of the table itself, so a row that a read should have removed
        // shows up as an extra value.
        QVariantList values;
        for (int row = 0; row < events->rowCount(); ++row)
            values << cell(column, row);
        return values;
    }
};

} // namespace

// QtTest calls init() and cleanup() around each data row. A test opens a Session of its own, sets
// what the unit will answer where that matters, calls loadEvents, and then compares the table, the
// boxes and the packets the unit saw.
class RemoteEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsFromTheFile_data();
    void rowsFromTheFile();
    void secretsStayMasked();
    void failedRead_data();
    void failedRead();
    void refusalDuringReadEndsIt();
    void noTableNoRead();
};

void RemoteEventsTest::init()
{
    // These settings reach beyond a single rig, so they are made before the test opens its
    // Session.
    tunneltest::useTestKeys();
    tunneltest::shortenTiming();
    useShortTiming();
}

void RemoteEventsTest::cleanup()
{
    // QtTest runs this after a failed row too, so a limit changed by one test, such as the 700 ms
    // of failedRead, does not reach the next.
    core::RemoteTiming::reset();
    moduleKQ_57K::LinkTiming::reset();
}

void RemoteEventsTest::rowsFromTheFile_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<int>("tailBytes");
    QTest::addColumn<QList<quint32>>("times"); // of the rows, in order; none: one cleared row

    const quint32 t5 = Day + 5, t7 = Day + 7, t9 = Day + 9;
    // The highest sort number comes first: 9, 7, 5, whatever the order in the file.
    QTest::newRow("sort numbers 5, 9, 7")
        << QList<Record>{stamped(5, t5), stamped(9, t9), stamped(7, t7)} << 0 << QList<quint32>{t9, t7, t5};
    // Two records share number 3 and the later one in the file stays, which leaves 8 and then 3.
    // Day + 2 stands before Day + 3 because the order follows the sort number, not the time.
    QTest::newRow("later duplicate wins")
        << QList<Record>{stamped(3, Day + 1), stamped(8, Day + 2), stamped(3, Day + 3)} << 0
        << QList<quint32>{Day + 2, Day + 3};
    // Bytes 0 to 7 zero: empty, even with a type and details after them.
    const Record zeroHead{0x00050000, QByteArray(6, '\0') + char(10) + QByteArray("\x01\x05\x00\x00\x00", 5)};
    QTest::newRow("empty records skipped")
        << QList<Record>{stamped(4, Day + 4), Record{}, zeroHead, stamped(2, Day + 2)} << 0
        << QList<quint32>{Day + 4, Day + 2};
    // A record takes 64 bytes: two make 128, and the 2 bytes left over bring no row.
    QTest::newRow("130 bytes") << QList<Record>{stamped(1, Day + 1), stamped(2, Day + 2)} << 2
                               << QList<quint32>{Day + 2, Day + 1};
    // One byte short of a second record, so still no more than a tail.
    QTest::newRow("tail of 63 bytes") << QList<Record>{stamped(1, Day + 1)} << 63 << QList<quint32>{Day + 1};
    // A file with nothing to show is a successful read that leaves one cleared row, unlike the
    // file of no bytes in failedRead.
    QTest::newRow("only empty records") << QList<Record>{Record{}, zeroHead} << 0 << QList<quint32>{};
    QTest::newRow("shorter than a record") << QList<Record>{} << 40 << QList<quint32>{};
}

void RemoteEventsTest::rowsFromTheFile()
{
    QFETCH(QList<Record>, records);
    QFETCH(int, tailBytes);
    QFETCH(QList<quint32>, times);

    Session s;
    QVERIFY(s.open());
    // Rows of an earlier read, more than any case brings.
    s.events->setRowCount(5);
    // The mark shows whether old content survives: the longest case leaves three rows, and the
    // single cleared row must have lost it.
    for (int row = 0; row < 5; ++row)
        s.tree.cell(EventsSection, TypeTextColumn, row)->setValue(QStringLiteral("stale"));

    s.rig.unit.eventLog = records;
    s.rig.unit.knobs.logTailBytes = tailBytes;
    testsupport::ModalAnswerer answerer; // none expected
    QCOMPARE(s.rig.loadEvents(s.events), std::optional<bool>(true));
    QVERIFY2(answerer.records().isEmpty(), qPrintable(answerer.problems().join('\n')));

    QCOMPARE(s.events->rowCount(), qMax(1, times.size()));
    if (times.isEmpty()) {
        QVERIFY(s.cell(TypeTextColumn, 0).toString().isEmpty());
        // An unset value and type 0 both count as cleared.
        QVERIFY(!s.cell(TypeColumn, 0).isValid() || s.cell(TypeColumn, 0).toInt() == 0);
        return;
    }
    QList<quint32> shown;
    // Seconds since the epoch compare the same in whatever time zone the date is held.
    for (const QVariant& date : s.column(DateColumn))
        shown << quint32(date.toDateTime().toSecsSinceEpoch());
    QCOMPARE(shown, times);
    // The sort number is no part of the event data, and the zeros after it are dropped.
    for (int row = 0; row < times.size(); ++row) {
        QCOMPARE(s.cell(TypeColumn, row).toInt(), 13);
        QCOMPARE(s.cell(DetailsColumn, row).toString(), QString());
    }
}

void RemoteEventsTest::secretsStayMasked()
{
    const QByteArray oldCode = "4821", newCode = "9377", password = "Heslo#77";
    // Declared before the session, so it also captures what is logged while connecting and
    // loading.
    LogCapture log;
    Session s;
    s.rig.unit.eventLog = {
        {1, eventData(Day + 60, 21, text(oldCode) + text(newCode))},
        {2, eventData(Day + 120, 31, text("firma.apn") + text("kalumbro") + text(password))},
    };
    QVERIFY(s.open());
    QCOMPARE(s.rig.loadEvents(s.events), std::optional<bool>(true));

    // Record 2 has the higher sort number and comes first. The mask is four stars whatever the
    // length: the password has eight characters.
    QCOMPARE(s.column(DetailsColumn),
             QVariantList({QStringLiteral("APN: firma.apn, uživatelské jméno: kalumbro, heslo: ****"),
                           QStringLiteral("původní: ****, nový: ****")}));
    QStringList shown;
    // Columns 0 to 11, not the details alone: a secret must not surface in another cell either.
    for (int column = 0; column < 12; ++column)
        for (const QVariant& value : s.column(column))
            shown << value.toString();
    for (const QByteArray& secret : {oldCode, newCode, password}) {
        for (const QString& value : shown)
            QVERIFY2(!value.contains(QString::fromLatin1(secret)), qPrintable(value));
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));
    }
}

void RemoteEventsTest::failedRead_data()
{
    QTest::addColumn<bool>("noFile");         // the unit sends no file at all, else an empty one
    QTest::addColumn<QStringList>("answers"); // of the boxes, in order
    QTest::addColumn<bool>("loaded");

    // "ok" presses OK, "retry" gives the unit a good log before pressing Retry, and "retry empty"
    // presses Retry with nothing mended.
    QTest::newRow("empty file, OK") << false << QStringList{"ok"} << false;
    QTest::newRow("empty file, Retry reads again") << false << QStringList{"retry"} << true;
    QTest::newRow("empty file, Retry, OK") << false << QStringList{"retry empty", "ok"} << false;
    QTest::newRow("no file in time, OK") << true << QStringList{"ok"} << false;
}

void RemoteEventsTest::failedRead()
{
    QFETCH(bool, noFile);
    QFETCH(QStringList, answers);
    QFETCH(bool, loaded);
    moduleKQ_57K::LinkTiming t = moduleKQ_57K::LinkTiming::current();
    t.remoteLogReadMs = 700;
    moduleKQ_57K::LinkTiming::set(t);

    Session s;
    QVERIFY(s.open());
    // Fills the table first, so that a failed read can be shown to leave the rows as they were.
    QCOMPARE(s.rig.loadEvents(s.events), std::optional<bool>(true)); // the unit's own log
    const QVariantList before = s.column(TypeTextColumn);
    QCOMPARE(before.size(), RemoteUnit::factoryLog().size());

    const QList<Record> log = s.rig.unit.eventLog;
    s.rig.unit.eventLog.clear();
    s.rig.unit.knobs.logSilent = noFile;
    testsupport::ModalAnswerer answerer;
    // The answers are queued beforehand, because loadEvents does not return until its boxes are
    // answered.
    for (const QString& answer : answers) {
        if (answer == QLatin1String("ok")) {
            answerer.press(QMessageBox::Ok);
            continue;
        }
        const bool mended = answer == QLatin1String("retry");
        // Runs while the box is open, so the unit has a log again before the click starts the next
        // read. The flag is captured by value because it ends with its loop pass.
        answerer.run([&s, log, mended](QWidget* dialog) {
            if (mended) {
                s.rig.unit.knobs.logSilent = false;
                s.rig.unit.eventLog = log.mid(0, 2);
            }
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::Retry)->click();
        });
    }
    const int readsBefore = logReads(s.rig.unit);
    LogCapture capture;
    s.rig.hub.shows.clear();

    QCOMPARE(s.rig.loadEvents(s.events), std::optional<bool>(loaded));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), answers.size());
    for (const auto& box : answerer.records()) {
        QCOMPARE(box.title, QStringLiteral("Chyba"));
        QCOMPARE(box.text, QStringLiteral("Chyba stahování událostí!"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons.size(), 2);
    }
    // Each box follows one failed read, and success adds the read that worked: "retry" gives 1 + 1
    // = 2, "retry empty" with "ok" gives 2 + 0 = 2.
    QCOMPARE(logReads(s.rig.unit) - readsBefore, answers.size() + (loaded ? 1 : 0));
    // The time-out line belongs to the silent unit; an empty file fails without it.
    QCOMPARE(capture.contains(QStringLiteral("Events download timed out!")), noFile);
    QVERIFY(!s.rig.hub.shows.isEmpty());
    QCOMPARE(s.rig.hub.shows.last(), qMakePair(false, QString()));
    if (loaded)
        QCOMPARE(s.events->rowCount(), 2);
    else
        QCOMPARE(s.column(TypeTextColumn), before);

    // The session goes on: the unit is polled again.
    const int statuses = statusesSent(s.rig.unit);
    QTRY_VERIFY(statusesSent(s.rig.unit) > statuses);
    QCOMPARE(s.rig.communicationErrors, 0);
}

void RemoteEventsTest::refusalDuringReadEndsIt()
{
    Session s;
    QVERIFY(s.open());
    s.rig.unit.knobs.requiredCode = "CD";
    s.rig.unit.requireCodeAgain();
    testsupport::ModalAnswerer answerer;
    answerer.reject();
    // The result is false, not an empty optional: the read failed, but nobody ended the session
    // from outside.
    QCOMPARE(s.rig.loadEvents(s.events), std::optional<bool>(false));
    // Only the code prompt: the read did not wait for its own time-out and its box.
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Autorizace"));
    QCOMPARE(s.rig.communicationErrors, 1);
}

void RemoteEventsTest::noTableNoRead()
{
    Session s;
    QVERIFY(s.open());
    // Without a table the read is turned down before any packet goes out, as the count of 0 shows.
    QCOMPARE(s.rig.loadEvents(nullptr), std::optional<bool>(false));
    QCOMPARE(logReads(s.rig.unit), 0);
}

MORVANE_TEST_MAIN(RemoteEventsTest)
#include "tst_remoteevents.moc"

// KQ-57K link against the simulated unit, each case against a plain transfer of the same
// bytes through the same pseudo-terminal in the same run; prints medians and their ratio:
// - a full "config" reply (about 1,600 lines) read and parsed by readValues;
// - a full configuration load into the parameter tree (load);
// - a full save with every user field changed, as after an import (save);
// - one status poll (ping) and the whole event log of 384 records (loadEvents);
// - a new connection (connectDevice) to a unit whose run-mode answer ends with "OK" and to one
//   whose answer has none, against a plain run-mode question on a freshly opened port;
// - a full save of every line, each answered just inside the link's wait for it, against the
//   save's bound and the time its lines take on the wire.

#include "benchutil.h"
#include "item.h"
#include "kq57kbenchlink.h"
#include "linktiming.h"
#include "localconnector.h"
#include "portlister.h"
#include "sectionpasses.h"
#include "simulatedunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using moduleKQ_57K::LocalConnector;

namespace {

// 100 users of 16 fields: the bulk of a real configuration.
QMap<QString, QString> fullConfiguration()
{
    // insert() replaces a value already stored under the same key, so the user entries below win
    // over the defaults.
    QMap<QString, QString> c = kq57ksim::SimulatedUnit::defaultConfiguration();
    // Each user gets a name, a number, 4 x 2 input and 2 x 3 relay fields, 16 in all, so 100 users
    // make 1,600 keys. The check on the key count at the end of main relies on this size.
    for (int u = 1; u <= 100; ++u) {
        const QString prefix = QStringLiteral("config.user[%1].").arg(u);
        // The quotes are part of the stored value. The accented letters take more than one byte in
        // UTF-8, so byte counts differ from character counts.
        c.insert(prefix + "name", QStringLiteral("\"Uživatel číslo %1\"").arg(u));
        c.insert(prefix + "phone_number", QStringLiteral("\"+420%1\"").arg(600000000 + u));
        for (int i = 1; i <= 4; ++i) {
            // Odd users get true here, while report_off is false for every third user, so the two
            // flags vary independently: user 3 has true and false, user 4 false and true.
            c.insert(prefix + QStringLiteral("input_permissions[%1].report_on").arg(i),
                     u % 2 ? "true" : "false");
            c.insert(prefix + QStringLiteral("input_permissions[%1].report_off").arg(i),
                     u % 3 ? "true" : "false");
        }
        for (int r = 1; r <= 2; ++r) {
            c.insert(prefix + QStringLiteral("relay_permissions[%1].can_sms").arg(r), "true");
            c.insert(prefix + QStringLiteral("relay_permissions[%1].can_call").arg(r), "false");
            c.insert(prefix + QStringLiteral("relay_permissions[%1].usage_limit").arg(r),
                     QString::number(u * r));
        }
    }
    return c;
}

// A full event log: as many records as the link asks for.
QStringList fullEventLog()
{
    QStringList records;
    // Padding to 120 characters, 60 bytes in hex, gives every record the same length. The number
    // wraps at 256, so record 256 equals record 0.
    for (int n = 0; n < 384; ++n)
        records +=
            QStringLiteral("A3%1000000040D").arg(n % 256, 2, 16, QLatin1Char('0')).leftJustified(120, '0');
    return records;
}

// The parameter tree as the configuration model builds it.
bool buildTree(Framework::Item& top)
{
    QFile file(QStringLiteral(KQ57K_DESCRIPTION_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not a JSON object gives an empty object here, and the first contains() below
    // then makes the function return false.
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    // The order matters: other code here picks sections by position, with
    // children().value(S::Users) and the like, so these names must stay in step with the
    // SectionPasses constants.
    for (const char* name : {"users", "inputs", "outputs", "settings", "texts", "informations", "events"}) {
        if (!description.contains(QLatin1String(name)))
            return false;
        new Framework::Item(QLatin1String(name), &top, description.value(QLatin1String(name)).toObject());
    }
    return true;
}

// A new value for every leaf item of the sections that a save writes (users to texts).
void changeEverything(Framework::Item* top)
{
    namespace S = moduleKQ_57K::SectionPasses;
    // A std::function rather than auto, because the lambda calls itself by name for the children.
    std::function<void(Framework::Item*)> change = [&](Framework::Item* item) {
        if (!item->children().isEmpty()) {
            for (Framework::Item* child : item->children())
                change(child);
            return;
        }
        const QVariant v = item->value();
        // The new value differs from the old for each kind: true becomes false, 7 becomes 8, and
        // "abc" becomes "abcx". Types other than bool and int go through their text.
        item->setCurrentValue(v.userType() == QMetaType::Bool  ? QVariant(!v.toBool())
                              : v.userType() == QMetaType::Int ? QVariant(v.toInt() + 1)
                                                               : QVariant(v.toString() + QLatin1Char('x')));
    };
    for (int section : {S::Users, S::Inputs, S::Outputs, S::Settings, S::Texts})
        change(top->children().value(section));
}

// Counts complete "OK" lines of what the unit sends.
class OkCounter
{
public:
    int count = 0;
    void add(const QByteArray& bytes)
    {
        // The port delivers pieces cut anywhere, so an unfinished line stays here until its
        // newline comes: "O" and then "K\r\n" count as one.
        pending += bytes;
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // trimmed() drops the carriage return. The whole line is compared, so a value that
            // merely contains OK is not counted.
            if (pending.left(end).trimmed() == "OK")
                ++count;
            pending.remove(0, end + 1);
        }
    }

private:
    QByteArray pending;
};

// The lines a link exchange sent, written plainly: a read or the commit waits for its "OK",
// other writes do not; at the end every "OK" is in. Milliseconds, or -1.
double plainReplay(const QString& path, const QStringList& lines, qint64* received)
{
    // The replay opens the port itself, so main calls it only after link.disconnectDevice().
    QSerialPort port;
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite))
        return -1;
    port.setBaudRate(115200);
    OkCounter oks;
    qint64 bytes = 0;
    // Buffered bytes are read before any wait, as an answer may already have come in during a
    // write. The 5000 ms limit is for silence, not for the whole wait: each new piece starts it
    // afresh.
    const auto waitFor = [&](int wanted) {
        while (oks.count < wanted) {
            const QByteArray piece = port.readAll();
            if (!piece.isEmpty()) {
                bytes += piece.size();
                oks.add(piece);
                continue;
            }
            if (!port.waitForReadyRead(5000))
                return false;
        }
        return true;
    };
    QElapsedTimer t;
    // Started after the port is open, so opening is not part of the replay's time.
    t.start();
    int expected = 0;
    for (const QString& line : lines) {
        port.write(line.toUtf8() + "\r\n");
        port.waitForBytesWritten(5000);
        // Counts every line sent, not just those waited for, since each gets its own "OK". After
        // three writes, the commit waits for a total of four, which takes in the answers still due
        // from the writes.
        ++expected;
        if ((line.endsWith(QLatin1Char('?')) || line == QLatin1String("config.commit=1")) &&
            !waitFor(expected))
            return -1;
    }
    // Collects the answers to any writes after the last read or commit, so the time covers the
    // complete exchange.
    if (!waitFor(expected))
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    *received = bytes;
    return ms;
}

// One exchange timed both ways. The vectors are filled once a round in step, so the first entry of
// each belongs to the same warm-up round; bytes and lines keep the last round's figures.
struct Case
{
    explicit Case(const char* caseName) : name(caseName) {}
    const char* name;
    std::vector<double> linkMs, plainMs;
    qint64 bytes = 0;
    int lines = 0;
};

// The ratio is median over median, not a median of the rounds' own ratios, so one slow round on
// either side hardly moves it.
void print(const Case& c)
{
    const double l = bench::median(c.linkMs);
    const double p = bench::median(c.plainMs);
    std::printf("%s: %d lines sent, %lld bytes received\n", c.name, c.lines, static_cast<long long>(c.bytes));
    std::printf("  link: median %.2f ms over %zu runs; plain transfer: median %.2f ms over %zu runs\n", l,
                c.linkMs.size(), p, c.plainMs.size());
    std::printf("  ratio link / plain transfer: %.2f\n", l / p);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qSetMessagePattern(QString());
    bench::dropDebugMessages();

    // Holds the path at which the unit's port appears, and is removed when main returns. It is
    // declared before the unit, so it outlives it.
    QTemporaryDir dir;
    kq57ksim::SimulatedUnit unit(dir.filePath(QStringLiteral("kq57k-bench")));
    unit.setConfigurationStore(fullConfiguration());
    QString error;
    if (!unit.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    LocalConnector link;
    bench::selectUnitAt(link, unit.linkPath());

    // Link reads and plain reads alternate by round, so a change in the machine's load touches
    // both. Nine rounds of six give 54 samples a side, 48 once the first round is dropped.
    const int rounds = 9;
    const int perRound = 6;
    std::vector<double> linkMs, plainMs;
    int keys = 0;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // Connecting is left out of these times; it has its own cases further down.
        link.connectDevice();
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer t;
            t.start();
            keys = link.readValues(QStringLiteral("config")).size();
            linkMs.push_back(t.nsecsElapsed() / 1e6);
        }
        // Frees the port for the plain read that follows.
        link.disconnectDevice();

        QSerialPort port;
        port.setPortName(unit.linkPath());
        if (!port.open(QIODevice::ReadWrite)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(unit.linkPath()));
            return 1;
        }
        port.setBaudRate(115200);
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer t;
            t.start();
            port.write("config?\r\n");
            port.waitForBytesWritten(5000);
            QByteArray data;
            // The line break before OK is part of the end mark, so a piece that happens to end in
            // a value with those letters does not stop the read.
            while (!data.endsWith("\r\nOK\r\n")) {
                if (!port.waitForReadyRead(5000))
                    break;
                data += port.readAll();
            }
            plainMs.push_back(t.nsecsElapsed() / 1e6);
            bytes = data.size();
        }
        port.close();
    }

    // New connections, for both kinds of unit.
    Case connectWithOk("KQ-57K new connection, run-mode answer with OK");
    Case connectWithoutOk("KQ-57K new connection, run-mode answer without OK");
    for (Case* c : {&connectWithOk, &connectWithoutOk}) {
        kq57ksim::Faults faults;
        // Only the second case turns this on; both run the same loop otherwise.
        faults.runModeWithoutOk = c == &connectWithoutOk;
        unit.setFaults(faults);
        for (int round = 0; round < 9; ++round) {
            QElapsedTimer t;
            t.start();
            link.connectDevice();
            c->linkMs.push_back(t.nsecsElapsed() / 1e6);
            if (!link.isConnected()) {
                std::fprintf(stderr, "%s: no connection\n", c->name);
                return 1;
            }
            link.disconnectDevice();

            QSerialPort port;
            port.setPortName(unit.linkPath());
            // Restarted before open(), unlike in plainReplay, because connectDevice() also has to
            // open the port within its measured time.
            t.restart();
            if (!port.open(QIODevice::ReadWrite)) {
                std::fprintf(stderr, "cannot open %s\n", qPrintable(unit.linkPath()));
                return 1;
            }
            port.setBaudRate(115200);
            port.write("status.runmode?\r\n");
            port.waitForBytesWritten(5000);
            QByteArray data;
            // Without a closing OK the value line is the last thing to come, and waiting for more
            // would add the 5000 ms timeout to the sample.
            const QByteArray end = faults.runModeWithoutOk ? QByteArray("= 1\r\n") : QByteArray("OK\r\n");
            while (!data.endsWith(end) && port.waitForReadyRead(5000))
                data += port.readAll();
            c->plainMs.push_back(t.nsecsElapsed() / 1e6);
            port.close();
            c->bytes = data.size();
            c->lines = 1;
        }
    }
    // Back to the default behaviour, or the later cases would still run with the run-mode answer
    // lacking its OK.
    unit.setFaults(kq57ksim::Faults());

    // Full load into the tree, and a full save with every user field changed.
    Framework::Item top(QStringLiteral("topItem"));
    if (!buildTree(top)) {
        std::fprintf(stderr, "cannot build the parameter tree\n");
        return 1;
    }
    namespace S = moduleKQ_57K::SectionPasses;
    // Set by the signal handlers below and read as soon as load() or save() returns, so the
    // signals must have been emitted by then.
    bool loaded = false, saved = false;
    QObject::connect(&link, &LocalConnector::loadedSignal, [&](bool ok) { loaded = ok; });
    QObject::connect(&link, &LocalConnector::savedSignal, [&](bool ok) { saved = ok; });
    Case load("KQ-57K full local load");
    Case save("KQ-57K full save, every user field changed");
    const int exchangeRounds = 16;
    for (int round = 0; round < exchangeRounds; ++round) {
        link.connectDevice();
        // Cleared after connecting, so the log holds the load's lines alone and the replay sends
        // just those.
        unit.clearLog();
        QElapsedTimer t;
        t.start();
        link.load(&top);
        load.linkMs.push_back(t.nsecsElapsed() / 1e6);
        // Copied now because the log is cleared again before the save.
        const QStringList loadLines = unit.log();
        if (!loaded) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }

        Framework::Item* users = top.children().value(S::Users);
        // Columns 1 to 16 hold the user fields; column 0 is left as it is. Changing each cell
        // after every load gives every round's save a full set of lines to write.
        for (int column = 1; column <= 16; ++column) {
            for (Framework::Item* cell : users->children().value(column)->children()) {
                const QVariant v = cell->value();
                cell->setCurrentValue(v.userType() == QMetaType::Bool ? QVariant(!v.toBool())
                                      : v.userType() == QMetaType::Int
                                          ? QVariant(v.toInt() + 1)
                                          : QVariant(v.toString() + QLatin1Char('x')));
            }
        }
        unit.clearLog();
        t.restart();
        link.save(&top);
        save.linkMs.push_back(t.nsecsElapsed() / 1e6);
        const QStringList saveLines = unit.log();
        if (!saved) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        link.disconnectDevice();

        // Both replays wait until the link has let go of the port, and they resend the very lines
        // the unit logged in this round.
        load.plainMs.push_back(plainReplay(unit.linkPath(), loadLines, &load.bytes));
        save.plainMs.push_back(plainReplay(unit.linkPath(), saveLines, &save.bytes));
        load.lines = loadLines.size();
        save.lines = saveLines.size();
    }

    // One status poll, and the whole event log.
    unit.setEventLog(fullEventLog());
    bool eventsLoaded = false;
    QObject::connect(&link, &LocalConnector::eventsLoaded, [&](bool ok) { eventsLoaded = ok; });
    Framework::Item* eventsItem = top.children().value(S::Events);
    Case poll("KQ-57K status poll");
    Case events("KQ-57K event log read, 384 records");
    for (int round = 0; round < exchangeRounds; ++round) {
        link.connectDevice();
        unit.clearLog();
        QElapsedTimer t;
        t.start();
        link.ping(true);
        poll.linkMs.push_back(t.nsecsElapsed() / 1e6);
        const QStringList pollLines = unit.log();
        // ping() hands back no result here, so a failed poll is recognised by the lost connection.
        if (!link.isConnected()) {
            std::fprintf(stderr, "status poll failed\n");
            return 1;
        }
        unit.clearLog();
        // Reset each round, so that an earlier success cannot pass for this one.
        eventsLoaded = false;
        t.restart();
        link.loadEvents(eventsItem);
        events.linkMs.push_back(t.nsecsElapsed() / 1e6);
        const QStringList eventLines = unit.log();
        if (!eventsLoaded) {
            std::fprintf(stderr, "event log read failed\n");
            return 1;
        }
        link.disconnectDevice();

        poll.plainMs.push_back(plainReplay(unit.linkPath(), pollLines, &poll.bytes));
        events.plainMs.push_back(plainReplay(unit.linkPath(), eventLines, &events.bytes));
        poll.lines = pollLines.size();
        events.lines = eventLines.size();
    }
    // A full save of every line, each answer just inside the wait for it: the link's wait is
    // shortened so that the run stays short, the unit answers each line at four fifths of it.
    link.connectDevice();
    // Still true from the rounds above, so it is reset to make the check after load() meaningful.
    loaded = false;
    link.load(&top);
    if (!loaded) {
        std::fprintf(stderr, "load before the slow save failed\n");
        return 1;
    }
    changeEverything(&top);
    // The commit line is counted here by itself: 15 characters and the line end, 17 bytes. The
    // loop below adds the section lines.
    qint64 slowBytes = QByteArrayLiteral("config.commit=1\r\n").size();
    int slowLines = 0;
    // Collected ahead of the save, from the same changed tree, to know how many lines and bytes to
    // expect for the bound and the wire time.
    for (const S::SectionLines& section : S::collectChanges(&top)) {
        for (const QString& line : section.lines)
            slowBytes += line.toUtf8().size() + 2;
        slowLines += section.lines.size();
    }
    // A copy of the timing in force: two waits are replaced and the rest, exchangeMaxMs included,
    // keeps its value. reset() below ends the override.
    moduleKQ_57K::LinkTiming slowTiming = moduleKQ_57K::LinkTiming::current();
    slowTiming.pieceWaitMs = 100;
    slowTiming.lineAllowanceMs = slowTiming.pieceWaitMs;
    moduleKQ_57K::LinkTiming::set(slowTiming);
    kq57ksim::Faults slowUnit;
    // 100 * 4 / 5 gives 80 ms, which leaves 20 ms of margin inside the wait. Raising it to the
    // full wait would turn the case into a test of timeouts.
    slowUnit.lateMs = slowTiming.pieceWaitMs * 4 / 5;
    // Set only now, so the connection and the load before it ran at the unit's normal pace.
    unit.setFaults(slowUnit);
    saved = false;
    QElapsedTimer slowClock;
    slowClock.start();
    link.save(&top);
    const double slowMs = slowClock.nsecsElapsed() / 1e6;
    // Lifted before disconnecting, so the delay applies to the save alone.
    unit.setFaults(kq57ksim::Faults());
    link.disconnectDevice();
    moduleKQ_57K::LinkTiming::reset();
    // The bound grows with the number of lines: 1,000 lines at 100 ms each add 100,000 ms to the
    // fixed part.
    const double boundMs = slowTiming.exchangeMaxMs + double(slowLines) * slowTiming.lineAllowanceMs;
    // At this rate 11,520 bytes take 1000 ms.
    const double wireMs = slowBytes * 10 * 1000.0 / 115200; // 10 bits a byte
    // One more than the section lines, for the commit: 10 lines at 80 ms make 880 ms.
    const double unitMs = double(slowLines + 1) * slowUnit.lateMs;
    unit.stop();

    // The first round warms caches on both sides.
    linkMs.erase(linkMs.begin(), linkMs.begin() + perRound);
    // Removes the six samples of round one, matching the link side.
    plainMs.erase(plainMs.begin(), plainMs.begin() + perRound);
    const double l = bench::median(linkMs);
    const double p = bench::median(plainMs);
    std::printf("KQ-57K full configuration read: %d keys, %lld bytes\n", keys, static_cast<long long>(bytes));
    std::printf("readValues (read + parse): median %.2f ms over %zu reads\n", l, linkMs.size());
    std::printf("plain read of the same bytes: median %.2f ms over %zu reads\n", p, plainMs.size());
    std::printf("ratio readValues / plain read: %.2f\n", l / p);
    for (Case* c : {&load, &save, &poll, &events, &connectWithOk, &connectWithoutOk}) {
        // These cases took one sample a round, so dropping one entry removes the whole warm-up
        // round: 16 become 15, and the connection cases go from 9 to 8.
        c->linkMs.erase(c->linkMs.begin());
        c->plainMs.erase(c->plainMs.begin());
        print(*c);
    }
    std::printf("KQ-57K full save of every line, each answered %d ms late (the wait for it: %d ms): "
                "%d lines, %lld bytes sent\n",
                slowUnit.lateMs, slowTiming.pieceWaitMs, slowLines, static_cast<long long>(slowBytes));
    std::printf("  %s after %.0f ms; bound %.0f ms (%d ms + %d lines x %d ms); the unit's own answer time "
                "%.0f ms; wire time %.0f ms\n",
                saved ? "saved" : "FAILED", slowMs, boundMs, slowTiming.exchangeMaxMs, slowLines,
                slowTiming.lineAllowanceMs, unitMs, wireMs);
    std::printf("  ratio time / bound: %.2f; time / wire time: %.2f\n", slowMs / boundMs, slowMs / wireMs);
    // Success needs a full-sized read, more than 1500 keys, and the slow save completed. The
    // measured times and ratios are only printed and do not affect the exit code.
    return keys > 1500 && saved ? 0 : 1;
}

/*
 * Plays a device on a serial line by means of a pseudo-terminal: the engine holds both sides open
 * and publishes the slave's path through a symbolic link. Bytes read from the master are gathered
 * into lines, and each line goes to the bootloader or the application handler according to the
 * current mode. Answers go out through reply(), which delays, prefixes or cuts them as the fault
 * switches say. A mutex guards the shared state; descriptors, buffers and timer belong to the
 * engine alone. open() must succeed before anything can be read or answered, and a restart takes
 * the link away and later puts it back.
 */
#pragma once

// The unit's insides: its shared state and the engine that answers the line in the unit's
// own thread. Included by simulatedunit.cpp only.

#include "simulatedunit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace kq57ksim {

// The engine copies what it needs under the mutex and lets go before answering, because an answer
// may pause for a long time and reply() may take the mutex itself.
struct SimulatedUnit::State
{
    // Not recursive: a method that locks it must not be called with it held. Mutable, so that it
    // can be locked through a const State.
    mutable QMutex mutex;
    QString linkPath;
    QString terminalPath;
    Mode mode = Mode::Application;
    bool away = false;
    Faults faults;
    QMap<QString, QString> status = SimulatedUnit::defaultStatus();
    QMap<QString, QString> configuration = SimulatedUnit::defaultConfiguration();
    // The committed copy, which a restart falls back to. It must stay declared after
    // configuration, since members are initialised in order of declaration and this one starts as
    // a copy of it.
    QMap<QString, QString> stored = configuration;
    int writesTaken = 0;              // configuration writes since the switches were set
    int writesSeen = 0;               // configuration writes received since the switches were set
    QMap<QString, int> repliesInTurn; // replies to the keys of lateRepliesInTurn since the switches were set
    // Set when the write limit of stopAfterWrites is reached; from then on handle() still logs
    // lines but answers none.
    bool stopped = false;
    QByteArray identification = QByteArrayLiteral("TV70215\r\n");
    int restartMs = 200;
    QStringList log;
    QStringList droppedTerminals; // terminals whose line dropped, in turn
    int commits = 0;
    QStringList eventLog;
    Programming programming;
};

namespace {
const QByteArray ok = QByteArrayLiteral("OK\r\n");

QByteArray valueLine(const QString& key, const QString& value)
{
    return (key + QStringLiteral(" = ") + value).toUtf8() + "\r\n";
}

// Takes an optional minus and digits only: "-12" passes, while "+5", "1.5" and an empty text do
// not.
bool isDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    return decimal.match(text).hasMatch();
}

bool isQuoted(const QString& text)
{
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

// A write to a known key keeps the key's type, as the unit's typed fields do: texts are
// stored quoted whether or not the line quoted them; flags and numbers must be one. A new
// key takes the type its value reads as.
bool typedValue(const QString& current, const QString& written, QString* stored)
{
    // A null text marks a key not yet in the store. For such a key 12 stays 12 and true stays
    // true, while abc is stored as "abc" with its quotes.
    if (current.isNull()) {
        const bool literal = written == QLatin1String("true") || written == QLatin1String("false") ||
                             isDecimal(written) || isQuoted(written);
        *stored = literal ? written : QLatin1Char('"') + written + QLatin1Char('"');
        return true;
    }
    // *stored is filled even on a mismatch, so the caller may use it only when the result is true.
    // A flag written as 1 is refused here.
    if (current == QLatin1String("true") || current == QLatin1String("false")) {
        *stored = written;
        return written == QLatin1String("true") || written == QLatin1String("false");
    }
    if (isDecimal(current)) {
        *stored = written;
        return isDecimal(written);
    }
    *stored = isQuoted(written) ? written : QLatin1Char('"') + written + QLatin1Char('"');
    return true;
}

// Lets a read of a group answer with its members: asking for config.a covers config.a.b and
// config.a[0], but not config.ab.
bool isUnder(const QString& key, const QString& asked)
{
    if (key == asked)
        return true;
    if (!key.startsWith(asked))
        return false;
    // In range, because a key that starts with the asked text without being equal to it is longer.
    const QChar next = key.at(asked.size());
    return next == QLatin1Char('.') || next == QLatin1Char('[');
}
} // namespace

// Lives in the unit's thread: reads the master side, answers, restarts.
class SimulatedUnit::Engine : public QObject
{
public:
    // Opens nothing yet. The socket notifier belongs to the thread that creates it, so open() has
    // to run in the thread that is to serve the line.
    explicit Engine(std::shared_ptr<State> s) : state(std::move(s)) {}

    ~Engine() override
    {
        // The notifier goes before the descriptor it watches is closed. It is null if open()
        // failed early or the unit dropped off, and deleting null does nothing.
        delete notifier;
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }

    // Also called by hangUp() to get a fresh terminal. On failure *error is set, and whatever was
    // already opened stays in master and slave for the destructor to close.
    bool open(QString* error)
    {
        // O_NOCTTY keeps the terminal from becoming the process's controlling one. The slave
        // cannot be opened until grantpt() and unlockpt() have succeeded.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            *error = QStringLiteral("No pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        const char* name = ::ptsname(master);
        terminalPath = QString::fromLocal8Bit(name);
        // The unit holds the slave side open in raw mode: the link may close and reopen it
        // without the master seeing a hang-up, and nothing is translated on the way.
        slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave < 0) {
            *error = QStringLiteral("Cannot open %1").arg(terminalPath);
            return false;
        }
        // Raw mode also turns off echo; with echo on, the terminal would hand the unit's own
        // answers back to the master as if the link had sent them. The master is made non-blocking
        // because the read loops run until nothing is left.
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

        QString linkPath;
        {
            QMutexLocker lock(&state->mutex);
            state->terminalPath = terminalPath;
            linkPath = state->linkPath;
        }
        // Creating a link does not replace an existing one, so a link left from an earlier
        // terminal has to go first.
        QFile::remove(linkPath);
        if (!QFile::link(terminalPath, linkPath)) {
            *error = QStringLiteral("Cannot create the link %1").arg(linkPath);
            return false;
        }
        notifier = new QSocketNotifier(master, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] { readMaster(); });
        // hangUp() comes through here again while the timer lives on; a second connection would
        // run the handler twice per tick.
        if (!talkerWired) {
            talkerWired = true;
            QObject::connect(&talker, &QTimer::timeout, this, [this] {
                bool status, pieces;
                {
                    // Read afresh at each tick, so that a change of these two switches works
                    // without touching the timer.
                    QMutexLocker lock(&state->mutex);
                    status = state->faults.talkStatus;
                    pieces = state->faults.talkInPieces;
                }
                if (master < 0 || restarting)
                    return;
                const QByteArray line = status ? QByteArrayLiteral("status.gsm.rssi = 21\r\n")
                                               : QByteArrayLiteral("NOTICE: signal checked\r\n");
                // A line begun on one tick is ended on the next before a new one starts. The
                // status line has 22 bytes, so "status.gsm." goes out first and "rssi = 21" with
                // its line end a tick later.
                if (!talkRest.isEmpty()) {
                    finishTalk();
                } else if (pieces) {
                    writeAll(line.left(line.size() / 2));
                    talkRest = line.mid(line.size() / 2);
                } else {
                    writeAll(line);
                }
            });
        }
        return true;
    }

    // Starts or stops the unit's talking of its own as the switches now say.
    void applyFaults()
    {
        // Has to run in the engine's thread, since a QTimer cannot be started or stopped from
        // another one.
        int everyMs;
        {
            QMutexLocker lock(&state->mutex);
            everyMs = state->faults.talkEveryMs;
        }
        if (everyMs <= 0) {
            talker.stop();
            // Without this a half-sent line would stay open on the wire, as no further tick comes
            // to end it.
            finishTalk();
            return;
        }
        // The timer is left alone when the interval is unchanged, so that setting some other
        // switch does not begin the period anew.
        if (!talker.isActive() || talker.interval() != everyMs) {
            talker.setInterval(everyMs);
            talker.start();
        }
    }

    void removeLink()
    {
        QMutexLocker lock(&state->mutex);
        QFile::remove(state->linkPath);
    }

private:
    void readMaster()
    {
        char buffer[4096];
        // The master is non-blocking, so the loop ends with an error result once the input is
        // drained.
        forever
        {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<int>(n));
        }
        // The buffer is searched again after each line, because pause() may append to it while a
        // line is being answered. An unfinished line stays for the next read.
        int end;
        while ((end = received.indexOf('\n')) >= 0) {
            QByteArray line = received.left(end);
            // Taken out before handle() runs, since handling the line may clear the whole buffer
            // through hangUp().
            received.remove(0, end + 1);
            // Lines ending in CR LF and in LF alone are thus treated alike.
            line.replace('\r', QByteArray());
            handle(QString::fromUtf8(line));
            // Lines queued behind the one that began a restart are left unhandled; the timer in
            // restart() clears them before the unit returns.
            if (restarting)
                break;
        }
    }

    void handle(const QString& line)
    {
        Mode mode;
        Faults faults;
        {
            QMutexLocker lock(&state->mutex);
            // Logged ahead of the checks below, so that lines left unanswered by a silent or
            // stopped unit show in the log too.
            state->log += line;
            mode = state->mode;
            // One copy serves the whole answer, so that switches changed halfway through do not
            // mix with the old ones.
            faults = state->faults;
        }
        if (faults.silent)
            return;
        {
            QMutexLocker lock(&state->mutex);
            if (state->stopped)
                return;
        }
        // reply() looks at this line to choose its delays, so it must be set before a handler
        // runs.
        currentLine = line;
        if (mode == Mode::Bootloader)
            handleBootloader(line, faults);
        else
            handleApplication(line, faults);
    }

    void handleBootloader(const QString& line, const Faults& faults)
    {
        if (line == QLatin1String("status.runmode?")) {
            reply(valueLine(QStringLiteral("status.runmode"), QStringLiteral("0")) +
                      (faults.runModeWithoutOk ? QByteArray() : ok),
                  faults);
        } else if (line == QLatin1String("appversion")) {
            QMutexLocker lock(&state->mutex);
            const QByteArray identification = state->identification;
            // Released early because reply() may lock the same mutex and may pause.
            lock.unlock();
            reply(identification, faults);
        } else if (Programming::isProgramLine(line)) {
            QMutexLocker lock(&state->mutex);
            // The count is compared before the line is answered. With goneAtBlock at 3, the unit
            // vanishes on the first program line that arrives once the count stands at 3; "program
            // init" is exempt, so a new start is still taken.
            if (line != QLatin1String("program init") &&
                state->programming.blocksReceived() == faults.goneAtBlock) {
                lock.unlock();
                dropOff();
                return;
            }
            const QByteArray answer = state->programming.answer(line);
            lock.unlock();
            // An empty answer means that nothing is sent for this line.
            if (!answer.isEmpty())
                reply(answer, faults);
        } else if (line == QLatin1String("check")) {
            QMutexLocker lock(&state->mutex);
            const bool passes = !faults.checkFails && state->programming.checkPasses();
            lock.unlock();
            reply(passes ? ok : QByteArrayLiteral("ERROR: application check failed\r\n"), faults);
        } else if (line == QLatin1String("run")) {
            // A copy, because the programming's own switches may add neverComesBack to this one
            // restart.
            Faults restartFaults = faults;
            QMutexLocker lock(&state->mutex);
            // An empty version leaves the reported firmware version as it was; otherwise it is
            // stored in quotes, like other texts. The command itself gets no answer, only the
            // restart.
            const QString version = state->programming.run();
            if (!version.isEmpty())
                state->status.insert(QStringLiteral("status.system.fw_version"), '"' + version + '"');
            if (state->programming.faults().staysAwayAfterRun)
                restartFaults.neverComesBack = true;
            // restart() locks the mutex itself.
            lock.unlock();
            restart(Mode::Application, restartFaults);
        } else {
            reply(QByteArrayLiteral("ERROR: bootloader\r\n"), faults);
        }
    }

    // The order of the checks decides which switch wins: refusing all comes first, then reads,
    // then the event log, then mode change, and only then the switches for writes and commits.
    void handleApplication(const QString& line, const Faults& faults)
    {
        if (faults.errorReplies) {
            reply(QByteArrayLiteral("ERROR: refused\r\n"), faults);
            return;
        }
        if (line.endsWith(QLatin1Char('?'))) {
            reply(readReply(line.left(line.size() - 1), faults), faults);
            return;
        }
        // Split at the first equals sign, so the value may hold more of them: config.a=b=c gives
        // the key config.a and the value b=c.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            reply(QByteArrayLiteral("ERROR: unknown command\r\n"), faults);
            return;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("status.log_data")) {
            // A count that is no number becomes 0, which gives an answer of OK without log lines
            // unless logBeyondCount is set.
            sendEventLog(value.toInt(), faults);
            return;
        }
        const QByteArray notice =
            faults.unsolicitedLine ? QByteArrayLiteral("NOTICE: GSM registered\r\n") : QByteArray();
        if (key == QLatin1String("status.runmode") && value == QLatin1String("0")) {
            // The answer must go out before restart() takes the link away.
            reply(notice + ok, faults);
            restart(Mode::Bootloader, faults);
            return;
        }
        // Commit and reset are commands rather than values, so the switches that refuse, drop or
        // count writes pass them by.
        const bool configurationWrite = key.startsWith(QLatin1String("config.")) &&
                                        key != QLatin1String("config.commit") &&
                                        key != QLatin1String("config.reset");
        if (configurationWrite && faults.refuseWrites) {
            reply(notice + "ERROR: refused\r\n", faults);
            return;
        }
        if (key == QLatin1String("config.commit") && faults.dropCommit)
            return;
        if (key == QLatin1String("config.commit") && faults.refuseCommit) {
            reply(notice + "ERROR: commit not OK\r\n", faults);
            return;
        }
        // The dropped write is neither stored nor answered. With dropWrite at 2 the first write
        // counts 1 and goes on, the second counts 2 and vanishes, and the third goes on again.
        if (configurationWrite && faults.dropWrite > 0) {
            QMutexLocker lock(&state->mutex);
            if (++state->writesSeen == faults.dropWrite)
                return;
        }
        {
            QMutexLocker lock(&state->mutex);
            if (key == QLatin1String("config.commit")) {
                ++state->commits;
                state->stored = state->configuration;
            } else if (key == QLatin1String("config.reset")) {
                state->configuration = SimulatedUnit::defaultConfiguration();
                // The committed copy is reset too, so the defaults survive a restart without a
                // commit.
                state->stored = state->configuration;
            } else {
                // Keys outside config. land in the status map, and an unknown key is added rather
                // than refused.
                QMap<QString, QString>& store =
                    key.startsWith(QLatin1String("config.")) ? state->configuration : state->status;
                const auto known = store.constFind(key);
                QString stored;
                if (!typedValue(known != store.constEnd() ? known.value() : QString(), value, &stored)) {
                    // The lock has to go before reply(), which may take it again.
                    lock.unlock();
                    reply(notice + "ERROR: bad value\r\n", faults);
                    return;
                }
                store.insert(key, stored);
                // Counted only while the switch is 0 or more. With 2, the first write is answered
                // and the second stops the unit; 0 and 1 both stop it at the first.
                if (configurationWrite && faults.stopAfterWrites >= 0 &&
                    ++state->writesTaken >= faults.stopAfterWrites) {
                    // Gone before its answer: what was not committed is lost with the unit's work.
                    state->stopped = true;
                    state->configuration = state->stored;
                    return;
                }
            }
        }
        reply(notice + ok, faults);
    }

    void sendEventLog(int count, const Faults& faults)
    {
        if (faults.logSilent)
            return;
        QStringList lines;
        {
            QMutexLocker lock(&state->mutex);
            // A count larger than the log gives the whole log, and a negative one gives nothing.
            lines = faults.logBeyondCount ? state->eventLog : state->eventLog.mid(0, qMax(0, count));
        }
        // Padding to 14 characters makes sure that positions 12 and 13 exist: 0102 becomes
        // 010200000000zz. Only the first line is spoilt.
        if (!lines.isEmpty() && faults.logNonHexPair)
            lines[0] = lines[0].leftJustified(14, QLatin1Char('0')).replace(12, 2, QStringLiteral("zz"));
        if (!lines.isEmpty() && faults.logOddDigit)
            lines[0] += QLatin1Char('7');
        QByteArray text;
        for (const QString& line : qAsConst(lines))
            text += line.toLatin1() + "\r\n";
        // Half of the text goes out without the closing OK, and then the line drops.
        if (faults.logReadError) {
            reply(text.left(text.size() / 2), faults);
            hangUp();
            return;
        }
        reply(text + ok, faults);
    }

    // The line drops: the link's port reads an error. The unit is back at once on a fresh
    // terminal behind the same link path.
    void hangUp()
    {
        // Called from the notifier's own signal: it may not be deleted at once.
        notifier->setEnabled(false);
        // Disabled first, so that it cannot fire on the closed descriptor before the event loop
        // deletes it.
        notifier->deleteLater();
        notifier = nullptr;
        ::close(master);
        ::close(slave);
        master = slave = -1;
        received.clear();
        // The unsent rest belonged to a line on the old terminal and would be a stray fragment on
        // the new one.
        talkRest.clear();
        {
            QMutexLocker lock(&state->mutex);
            // Has to come before open(), which overwrites terminalPath with the new terminal's
            // path.
            state->droppedTerminals += terminalPath;
        }
        QString error;
        if (!open(&error))
            qWarning("%s", qPrintable(error));
    }

    // The unit is gone for good, as if unplugged: its terminal closes, so that the link's port
    // reads and writes errors, and no port comes back behind the link path.
    void dropOff()
    {
        // Unlike hangUp(), no open() follows, so the notifier stays null and no new terminal takes
        // the link's place.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
        talker.stop();
        ::close(master);
        ::close(slave);
        master = slave = -1;
        received.clear();
        talkRest.clear();
        restarting = true; // nothing more is read or answered
        QMutexLocker lock(&state->mutex);
        state->droppedTerminals += terminalPath;
        state->away = true;
        QFile::remove(state->linkPath);
    }

    QByteArray readReply(const QString& key, const Faults& faults)
    {
        // Answered from the mode, not from the stores: the application reports 1 where the
        // bootloader handler reports 0.
        if (key == QLatin1String("status.runmode"))
            return valueLine(key, QStringLiteral("1")) + (faults.runModeWithoutOk ? QByteArray() : ok);
        QByteArray text;
        {
            QMutexLocker lock(&state->mutex);
            // Status lines come before configuration lines, and within each map they follow the
            // order of the keys.
            for (const auto* store : {&state->status, &state->configuration}) {
                for (auto it = store->constBegin(); it != store->constEnd(); ++it) {
                    if (isUnder(it.key(), key))
                        text += valueLine(it.key(), it.value());
                }
            }
        }
        // Returned before the switches below, which spoil only answers that found something.
        if (text.isEmpty())
            return QByteArrayLiteral("ERROR: unknown key\r\n");
        if (faults.lineWithoutEquals)
            text.prepend("no separator here\r\n");
        // The added value is neither a number, a flag nor a quoted text, and its key lies under
        // the one asked for.
        if (faults.badValue)
            text += valueLine(key + QStringLiteral(".poison"), QStringLiteral("12ab"));
        return text + ok;
    }

    // The unit's work takes its time; what the link sends meanwhile is taken in and kept for
    // after, as the unit's serial input does, so that the link's writes never back up.
    void pause(int ms)
    {
        // The time left is worked out from one clock on each round, so input arriving meanwhile
        // does not lengthen the pause.
        QElapsedTimer waited;
        waited.start();
        forever
        {
            const qint64 left = ms - waited.elapsed();
            if (left <= 0)
                return;
            pollfd pfd{master, POLLIN, 0};
            if (master < 0 ||
                (::poll(&pfd, 1, int(left)) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
                // On a closed or failing terminal poll() would return at once again and again, so
                // the remaining time is slept through instead.
                QThread::msleep(static_cast<unsigned long>(qMax<qint64>(0, ms - waited.elapsed())));
                return;
            }
            if (!(pfd.revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<int>(n));
        }
    }

    // The rest of a line of its own that went out in part.
    void finishTalk()
    {
        if (!talkRest.isEmpty() && master >= 0)
            writeAll(talkRest);
        // Cleared even if the terminal is closed, so that the fragment does not turn up later.
        talkRest.clear();
    }

    void reply(const QByteArray& answer, const Faults& faults)
    {
        // An answer must not start in the middle of a line that the unit was sending of its own
        // accord.
        finishTalk();
        if (faults.ownLineBeforeRead && currentLine.endsWith(QLatin1Char('?'))) {
            writeAll(QByteArrayLiteral("NOTICE: GSM registered\r\n"));
            pause(faults.pieceDelayMs);
        }
        const QByteArray bytes = faults.blankLineFirst ? "\r\n" + answer : answer;
        // Delays do not add up: the longest of the general one and those whose key begins the
        // current line applies.
        int lateMs = faults.lateMs;
        for (auto it = faults.lateReplies.constBegin(); it != faults.lateReplies.constEnd(); ++it) {
            if (currentLine.startsWith(it.key()))
                lateMs = qMax(lateMs, it.value());
        }
        for (auto it = faults.lateRepliesInTurn.constBegin(); it != faults.lateRepliesInTurn.constEnd();
             ++it) {
            if (!currentLine.startsWith(it.key()))
                continue;
            QMutexLocker lock(&state->mutex);
            // The counter starts at 0 and moves on with each reply, so successive replies take
            // successive delays; beyond those listed value() gives 0, which leaves lateMs
            // unchanged.
            lateMs = qMax(lateMs, it.value().value(state->repliesInTurn[it.key()]++));
        }
        if (lateMs > 0)
            pause(lateMs);
        // Offsets at which a new piece begins; with none, the answer goes out whole.
        QList<int> cuts;
        if (faults.byteByByte) {
            for (int i = 1; i < bytes.size(); ++i)
                cuts += i;
        } else {
            QList<int> positions = faults.cuts;
            const int after = faults.cutAfter.isEmpty() ? -1 : bytes.indexOf(faults.cutAfter);
            if (after >= 0)
                positions += after + faults.cutAfter.size();
            for (int cut : qAsConst(positions)) {
                // Negative cuts count from the end: in the 4 bytes of "OK" with its line end, -1
                // becomes 3 and splits off the final LF. Offsets that would make an empty piece,
                // and repeated ones, are left out.
                const int at = cut < 0 ? bytes.size() + cut : cut;
                if (at > 0 && at < bytes.size() && !cuts.contains(at))
                    cuts += at;
            }
            // Each piece runs from the previous cut to the next, so the offsets have to rise.
            std::sort(cuts.begin(), cuts.end());
        }
        int from = 0;
        for (int at : qAsConst(cuts)) {
            writeAll(bytes.mid(from, at - from));
            from = at;
            // The gap lets the reader receive the pieces separately instead of merged into one
            // read.
            pause(faults.pieceDelayMs);
        }
        writeAll(bytes.mid(from));
    }

    void writeAll(const QByteArray& bytes)
    {
        // A write may take only part of the bytes, so the loop goes on from what has been
        // accepted.
        int done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            // A full buffer or an interrupted call is tried again after the poll; on other errors
            // the rest is given up.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            // Nobody reads: give up rather than block the unit.
            pollfd pfd{master, POLLOUT, 0};
            // The limit of 2000 ms holds for each wait, not for the whole text.
            if (::poll(&pfd, 1, 2000) <= 0)
                return;
        }
    }

    // The port disappears for a while, then the unit comes back in the other mode.
    void restart(Mode next, const Faults& faults)
    {
        // Set first, so that the talker keeps quiet and readMaster() stops after the current line.
        restarting = true;
        int restartMs;
        {
            QMutexLocker lock(&state->mutex);
            state->away = true;
            restartMs = state->restartMs;
            // A restart comes back with the unit's memory: writes not committed are gone.
            state->configuration = state->stored;
            QFile::remove(state->linkPath);
        }
        // The link stays removed, the state stays away and the mode is not changed.
        if (faults.neverComesBack)
            return;
        // A timer rather than a sleep keeps the thread's event loop running, and with the engine
        // as its context the call is dropped if the engine is destroyed first.
        QTimer::singleShot(restartMs, this, [this, next] {
            ::tcflush(slave, TCIOFLUSH);
            // Whatever was written to the old port while the unit was away is thrown away, so that
            // the new mode does not answer stale lines.
            char buffer[4096];
            while (::read(master, buffer, sizeof buffer) > 0) {
            }
            received.clear();
            restarting = false;
            // The link is made last and under the lock, so whoever finds it again meets the unit
            // already in its new mode.
            QMutexLocker lock(&state->mutex);
            state->mode = next;
            state->away = false;
            QFile::link(state->terminalPath, state->linkPath);
        });
    }

    std::shared_ptr<State> state;
    int master = -1;
    int slave = -1;
    // The engine's own copy, which lets hangUp() and dropOff() report the terminal they have
    // closed.
    QString terminalPath;
    QSocketNotifier* notifier = nullptr;
    // Bytes taken in but not yet handled, possibly ending in an unfinished line; filled by
    // readMaster() and pause().
    QByteArray received;
    QString currentLine; // the line being answered
    bool restarting = false;
    // As a child of the engine it moves along when the engine is moved to another thread.
    QTimer talker{this}; // the unit's own lines, sent unasked
    QByteArray talkRest; // of a line of its own sent in part
    bool talkerWired = false;
};

} // namespace kq57ksim

// The local link's configuration traffic: load and save by sections, and the event log.

#include "guipass.h"
#include "item.h"
#include "linktiming.h"
#include "localconnector.h"
#include "localconnectorline.h"
#include "sectionpasses.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSysInfo>
#include <QThread>

#include <array>

namespace moduleKQ_57K {

namespace {
// Records asked for in one event-log read, and the longest record a line may carry.
constexpr int logRecords = 384;
constexpr int maxRecordBytes = 64;
// How often a wait for the log's next piece looks whether it is to stop.
constexpr int stopCheckMs = 50;

} // namespace

// ---- configuration ---------------------------------------------------------------------------

void LocalConnector::load(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    startPolling();
    sendCommand(QStringLiteral("status.hostname=") + QSysInfo::machineHostName().left(30), false);
    emit setLoaderMax(7);
    if (!topItem) {
        emit loadedSignal(false);
        return;
    }

    SectionPasses::Records records;
    records.config = readValues(QStringLiteral("config"));
    // Without the unit's values the tree would pass its defaults off as the unit's.
    if (!connected || records.config.isEmpty()) {
        qDebug() << "Configuration not read!";
        emit loadedSignal(false);
        return;
    }

    SectionPasses::LoadPlan plan;
    bool ok = Framework::GuiPass(topItem).run([&] { plan = SectionPasses::planLoad(topItem); });
    for (int section : qAsConst(plan.sections)) {
        if (!ok)
            break;
        if (section == SectionPasses::Settings) {
            for (const QString& key : qAsConst(plan.separateKeys)) {
                const QHash<QString, QVariant> reply = readValues(key);
                const auto found = reply.constFind(key);
                if (found != reply.constEnd())
                    records.separate.insert(key, found.value());
            }
        }
        if (section < SectionPasses::Events) {
            ok = Framework::GuiPass(topItem).run([&] { SectionPasses::fill(topItem, section, records); });
        } else {
            const EventsResult events = readEvents(plan.events);
            emit eventsLoaded(events == EventsResult::Loaded);
            // A log that did not come fails alone; a line that broke while it came leaves a
            // read that cannot count as the unit's.
            ok = events != EventsResult::Abandoned && events != EventsResult::LineLost;
        }
        if (section == SectionPasses::Texts)
            decodeStatus(true); // every live value once more, for the freshly filled pages
        emit setLoaderValue(section + 1);
    }
    emit loadedSignal(ok && connected);
}

// ---- event log -------------------------------------------------------------------------------

QVector<QVector<quint8>> LocalConnector::eventRecords(const QByteArray& logText)
{
    static const auto digits = [] {
        std::array<qint8, 256> table;
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            table[c] = qint8(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) {
            table[c] = qint8(c - 'a' + 10);
            table[c - 'a' + 'A'] = qint8(c - 'a' + 10);
        }
        return table;
    }();

    QVector<QVector<quint8>> records;
    const char* text = logText.constData();
    const int size = logText.size();
    bool lastIsOk = false;
    for (int start = 0; start < size;) {
        int end = logText.indexOf('\n', start);
        if (end < 0)
            end = size;
        const int length = end - start;
        if (length > 0) {
            const char* line = text + start;
            lastIsOk = length == 2 && line[0] == 'O' && line[1] == 'K';
            QVector<quint8> record(length / 2);
            for (int i = 0; i < record.size(); ++i) {
                const int high = digits[quint8(line[2 * i])];
                const int low = digits[quint8(line[2 * i + 1])];
                record[i] = high < 0 || low < 0 ? 0 : quint8(high << 4 | low);
            }
            records.append(std::move(record));
        }
        start = end + 1;
    }
    if (lastIsOk)
        records.removeLast();
    return records;
}

void LocalConnector::loadEvents(Framework::Item* eventsItem)
{
    qDebug() << Q_FUNC_INFO;
    emit eventsLoaded(readEvents(eventsItem) == EventsResult::Loaded);
}

LocalConnector::EventsResult LocalConnector::readEvents(Framework::Item* eventsItem)
{
    if (!eventsItem || !connected)
        return EventsResult::Failed;
    pausePoll();
    // One deadline for the whole exchange, growing with the records asked for.
    const LinkTiming& timing = LinkTiming::current();
    const QDeadlineTimer deadline(timing.exchangeMaxMs + qint64(logRecords) * timing.lineAllowanceMs);
    // A confirmation left behind by an earlier write would end the log at once, empty.
    // The log's closing "OK" answers the line itself, so it is not counted as a confirmation.
    if (!beginExchange(true, deadline) ||
        !writeLine(QStringLiteral("status.log_data=%1").arg(logRecords), false)) {
        resumePoll();
        return EventsResult::Failed;
    }

    // The log is judged line by line, each once whole: records until the closing "OK". Lines of
    // the unit's own are no records, and the late answer to a question for getting back in step,
    // with its "OK", comes before the log and ends nothing.
    QByteArray text;
    int records = 0;
    bool probeOkDue = false;
    bool ended = false;
    const auto stopAsked = [] { return QThread::currentThread()->isInterruptionRequested(); };
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    while (!ended && !stopAsked()) {
        if (!port.canReadLine()) {
            // The wait is cut into short ones, so that a stop asked for (the session ends) is
            // noticed while the unit pauses.
            if (port.bytesAvailable() > 2 * maxRecordBytes + 2) {
                qDebug() << "Event log line longer than a record";
                outOfStep = true; // the rest is dropped before the next command
                resumePoll();
                return EventsResult::Failed;
            }
            qint64 left = timing.pieceWaitMs - sinceAnswer.elapsed();
            const qint64 toDeadline = deadline.remainingTime();
            if (toDeadline >= 0)
                left = qMin(left, toDeadline);
            if (left > 0) {
                port.clearError();
                if (port.waitForReadyRead(int(qMin<qint64>(stopCheckMs, left)))) {
                    if (!port.canReadLine())
                        sinceAnswer.restart(); // part of a line came
                    continue;
                }
                if (!portFailed())
                    continue; // a short wait ran out: the stop is looked at, then the wait goes on
            }
            const bool lineLost = portFailed();
            // The rows stay as they were: a log that did not come is no empty log.
            if (lineLost) {
                qDebug() << "Read failed!";
                dropFailedPort();
            } else {
                qDebug() << "read failed!";
                emit showLoaderSignal(false, QString());
                port.clear();
            }
            outOfStep = true; // the rest of the log may still come
            resumePoll();
            return lineLost ? EventsResult::LineLost : EventsResult::Failed;
        }
        QByteArray line = port.readLine();
        const int zero = line.indexOf('\0');
        if (zero >= 0)
            line.truncate(zero);
        line.replace('\r', QByteArray()).replace('\n', QByteArray());
        if (passLateProbeAnswer(line, &probeOkDue)) {
            sinceAnswer.restart();
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line == "OK") {
            ended = true;
            break;
        }
        if (line.startsWith("ERROR")) {
            qDebug().noquote() << "Event log refused:" << line.size() << "bytes";
            resumePoll();
            return EventsResult::Failed;
        }
        if (!serialline::isRecordLine(line)) {
            qDebug().noquote() << "Line of the unit's own passed over:" << line.size() << "bytes";
            continue;
        }
        sinceAnswer.restart();
        // No more records than asked for, and none longer than a record.
        if (++records > logRecords || line.size() > 2 * maxRecordBytes) {
            qDebug() << "Event log longer than asked for";
            outOfStep = true; // the rest is dropped before the next command
            resumePoll();
            return EventsResult::Failed;
        }
        text += line + '\n';
    }
    if (!ended) {
        qDebug() << "Event log read stopped";
        outOfStep = true; // the rest of the log is still coming
        resumePoll();
        return EventsResult::Abandoned;
    }
    resumePoll();

    // The rows are the GUI thread's items: they are made and written there, in one pass.
    const QVector<QVector<quint8>> rows = eventRecords(text);
    qDebug() << "Event records:" << rows.size();
    if (!Framework::GuiPass(eventsItem).run([&] { SectionPasses::fillEvents(eventsItem, rows); }))
        return EventsResult::Abandoned;
    return EventsResult::Loaded;
}

void LocalConnector::save(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    emit setLoaderMax(6);
    QList<SectionPasses::SectionLines> sections;
    bool result = connected && topItem &&
                  Framework::GuiPass(topItem).run([&] { sections = SectionPasses::collectChanges(topItem); });
    if (result) {
        // A refusal of a line written before this save is not this save's.
        pausePoll();
        drainConfirmations(QDeadlineTimer(LinkTiming::current().exchangeMaxMs));
        resumePoll();
    }
    refusedConfirmations = 0;

    QStringList lines;
    for (const SectionPasses::SectionLines& section : qAsConst(sections))
        lines += section.lines;
    // The unit confirms each line in turn: the whole may take as long as the lines together.
    const LinkTiming& timing = LinkTiming::current();
    const QDeadlineTimer whole(timing.exchangeMaxMs + qint64(lines.size()) * timing.lineAllowanceMs);
    // The session ending (the program quits) stops the save: nothing more is written, and above
    // all no commit, since the database will not hear of it.
    const auto stopAsked = [] { return QThread::currentThread()->isInterruptionRequested(); };
    bool writing = result;
    for (const SectionPasses::SectionLines& section : qAsConst(sections)) {
        bool written = section.complete;
        for (const QString& line : section.lines) {
            // Once a line did not leave, the rest would not either.
            if (writing && (stopAsked() || !sendCommand(line, false)))
                writing = false;
            written = written && writing;
        }
        result = result && written;
        emit setLoaderValue(section.section + 1);
    }
    if (result) {
        // The commit makes the written lines the unit's configuration: only when it took
        // every one of them, or it would keep part of the edits.
        pausePoll();
        const bool taken = drainConfirmations(whole) && refusedConfirmations == 0;
        resumePoll();
        if (!taken)
            qDebug() << "Lines not taken:" << refusedConfirmations << "refused";
        result = taken && !stopAsked();
    }
    SaveOutcome outcome = SaveOutcome::Refused;
    if (result && connected) {
        pausePoll();
        const CommandAnswer commit = exchangeCommand(QStringLiteral("config.commit=1"), true);
        if (commit == CommandAnswer::Confirmed)
            outcome = SaveOutcome::Taken;
        else if (commit == CommandAnswer::Unanswered)
            outcome = findOutCommit(lines);
        resumePoll();
        qDebug() << "config.commit"
                 << (outcome == SaveOutcome::Taken     ? "taken"
                     : outcome == SaveOutcome::Unknown ? "outcome unknown"
                                                       : "not taken");
    } else {
        qDebug() << "Save stopped before config.commit=1: nothing committed";
    }
    emit setLoaderValue(6);
    emit saveOutcomeKnown(outcome != SaveOutcome::Unknown);
    emit savedSignal(outcome == SaveOutcome::Taken);
}

LocalConnector::SaveOutcome LocalConnector::findOutCommit(const QStringList& lines)
{
    // The commit's answer comes first of what the unit still says, and the configuration it then
    // answers with must be the lines written: both together tell a committed save.
    lateAnswer = LateAnswer::Awaited;
    const QHash<QString, QVariant> back =
        connected ? exchangeRead(QStringLiteral("config"), false) : QHash<QString, QVariant>();
    const LateAnswer answer = lateAnswer;
    lateAnswer = LateAnswer::NotAwaited;
    if (answer == LateAnswer::Refused) {
        qDebug() << "config.commit refused late";
        return SaveOutcome::Refused;
    }
    if (back.isEmpty()) {
        qDebug() << "Configuration not read back";
        return SaveOutcome::Unknown;
    }
    int differing = 0;
    for (const QString& line : lines) {
        const QString sent = serialline::commandLine(line);
        const int equals = sent.indexOf(QLatin1Char('='));
        const QString key = sent.left(equals).trimmed();
        QString value = sent.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const auto found = back.constFind(key);
        if (equals < 0 || found == back.constEnd() || found.value().toString() != value)
            ++differing;
    }
    qDebug() << "Read back:" << differing << "of" << lines.size() << "lines differ; the commit's answer"
             << (answer == LateAnswer::Ok ? "came late" : "did not come");
    if (differing > 0)
        return SaveOutcome::Refused;
    // Whether a commit that never answered took effect, the unit cannot tell: it answers with
    // the lines written either way.
    return answer == LateAnswer::Ok ? SaveOutcome::Taken : SaveOutcome::Unknown;
}

} // namespace moduleKQ_57K

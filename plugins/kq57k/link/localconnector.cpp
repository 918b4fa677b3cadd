#include "localconnector.h"

#include "linktiming.h"
#include "linuxportlister.h"
#include "localconnectorline.h"
#include "secretredaction.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace moduleKQ_57K {

using serialline::baudRate;
using serialline::lineText;

const char* const LocalConnector::portDescription = "KQ-57K USB Interface";

namespace {
// Lines of its own that the unit may put between the answers before it counts as out of step.
constexpr int maxStrayLines = 64;

bool isDecimal(const QStringRef& text)
{
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

// Converts one reply value; an invalid variant when no rule accepts the text.
QVariant convertValue(const QStringRef& text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2).toString();
    if (isDecimal(text)) {
        bool ok = false;
        const qint32 value = text.toInt(&ok);
        if (ok)
            return value;
        return text.toUInt(&ok); // 0 when it fits neither
    }
    return QVariant();
}

// Whether a reply key can answer a read of key: the key itself or one under it.
bool isUnder(const QString& replyKey, const QString& key)
{
    if (!replyKey.startsWith(key))
        return false;
    if (replyKey.size() == key.size())
        return true;
    const QChar next = replyKey.at(key.size());
    return next == QLatin1Char('.') || next == QLatin1Char('[');
}

// What a line from the unit is, judged whole.
enum class LineKind
{
    Empty,
    Ok,     // the answer "OK", exactly
    Error,  // a refusal
    Value,  // "key = value": the answer to a read
    Record, // an unbroken run of letters and digits: a line of the event log
    Own     // a line of the unit's own, no answer to anything the link sent
};

LineKind kindOf(const QString& text)
{
    static const QRegularExpression valueLine(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.\\[\\]]* = "));
    if (text.isEmpty())
        return LineKind::Empty;
    if (text == QLatin1String("OK"))
        return LineKind::Ok;
    if (text.startsWith(QLatin1String("ERROR")))
        return LineKind::Error;
    if (valueLine.match(text).hasMatch())
        return LineKind::Value;
    if (serialline::isRecordLine(text.toLatin1()))
        return LineKind::Record;
    return LineKind::Own;
}

// Whether the start of a line, not yet whole, can still become an answer (an "OK", a refusal,
// a read's value or an event record); else it is the start of a line of the unit's own.
bool mayBecomeAnswer(const QByteArray& start)
{
    static const QRegularExpression valueStart(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_.\\[\\]]*( (=( .*)?)?)?$"));
    const QString text = lineText(start);
    if (text.isEmpty() || QStringLiteral("OK").startsWith(text) || QStringLiteral("ERROR").startsWith(text) ||
        text.startsWith(QLatin1String("ERROR")))
        return true;
    return valueStart.match(text).hasMatch() || serialline::isRecordLine(text.toLatin1());
}

bool stopAsked()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Bytes from the unit go to the log by their count only: a secret's value may arrive apart from its key.
QString byteCount(qint64 bytes)
{
    return QStringLiteral("%1 bytes").arg(bytes);
}

const QString probeKey = QStringLiteral("status.runmode");
} // namespace

bool serialline::isRecordLine(const QByteArray& line)
{
    if (line.isEmpty())
        return false;
    for (const char c : line) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

QString serialline::commandLine(const QString& command)
{
    QString line = command;
    return line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
}

// The text of a line up to its first zero byte, without CR and LF.
QString serialline::lineText(const QByteArray& line)
{
    QByteArray text = line;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    return QString::fromLatin1(text);
}

LocalConnector::LocalConnector(QObject* parent)
    : Connector(parent), lister(std::make_shared<LinuxPortLister>())
{
}

LocalConnector::~LocalConnector()
{
    qDebug() << Q_FUNC_INFO;
    if (port.isOpen())
        port.close();
}

void LocalConnector::setPortLister(std::shared_ptr<PortLister> portLister)
{
    lister = std::move(portLister);
}

void LocalConnector::moveToWorkerThread(QThread* thread)
{
    pollTimer.stop();
    pollTimer.moveToThread(thread);
    moveToThread(thread);
    port.moveToThread(thread);
}

// ---- protocol primitives -------------------------------------------------------------------

bool LocalConnector::openPort()
{
    qDebug().noquote() << "Opening port " << port.portName();
    if (!port.open(QIODevice::ReadWrite)) {
        qDebug().noquote() << "Unable to open port!" << port.errorString();
        emit communicationError();
        return false;
    }
    if (!port.setBaudRate(baudRate)) {
        qDebug() << "Unable to set baud rate!";
        port.close();
        emit communicationError();
        return false;
    }
    qDebug() << "Port opened";
    portOpened(true);
    lastStatus.clear();
    return true;
}

void LocalConnector::portOpened(bool newConnection)
{
    pendingConfirmations = 0;
    probesOwed = 0;
    // The unit may still be sending a reply given up on an earlier connection; a unit that has
    // just restarted has nothing left to say.
    outOfStep = newConnection;
    justOpened = newConnection;
    portLost = false;
}

void LocalConnector::closePort()
{
    if (port.isOpen())
        port.close();
}

void LocalConnector::pausePoll()
{
    pollTimer.stop();
}

void LocalConnector::resumePoll()
{
    if (pollActive)
        pollTimer.start();
}

void LocalConnector::stopPoll()
{
    pollActive = false;
    pollTimer.stop();
}

bool LocalConnector::portFailed() const
{
    return port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError;
}

void LocalConnector::dropFailedPort()
{
    qDebug().noquote() << "Port failed, unit gone:" << port.error() << port.errorString();
    outOfStep = true;
    portLost = true;
    closePort();
}

bool LocalConnector::portStillOpen()
{
    if (port.isOpen())
        return true;
    qDebug() << "Port is not open!";
    if (!portLost)
        connected = false;
    return false;
}

bool LocalConnector::writeLine(const QString& command, bool countConfirmation)
{
    const QByteArray bytes = (serialline::commandLine(command) + QStringLiteral("\r\n")).toUtf8();
    port.clearError();
    if (!port.isOpen() || port.write(bytes) != bytes.size()) {
        qDebug().noquote() << "Write failed!" << port.errorString();
        outOfStep = true;
        if (portFailed())
            dropFailedPort();
        return false;
    }
    if (!port.waitForBytesWritten(LinkTiming::current().writeWaitMs)) {
        if (portFailed()) {
            qDebug() << "Write failed!";
            dropFailedPort();
            return false;
        }
        qDebug() << "Write timed out!";
        // Sent later, the rest would reach the unit in front of the next command.
        port.clear(QSerialPort::Output);
        outOfStep = true;
        return false;
    }
    if (countConfirmation)
        ++pendingConfirmations;
    return true;
}

LocalConnector::LineResult LocalConnector::readLine(QByteArray& line, int waitMs,
                                                    const QDeadlineTimer& deadline,
                                                    QElapsedTimer* sinceAnswer)
{
    QElapsedTimer sincePiece;
    if (!sinceAnswer) {
        sincePiece.start();
        sinceAnswer = &sincePiece;
    }
    while (!port.canReadLine()) {
        // A closed port would only wait out the whole time.
        if (!port.isOpen())
            return LineResult::ReadError;
        port.clearError();
        qint64 left = waitMs - sinceAnswer->elapsed();
        const qint64 toDeadline = deadline.remainingTime();
        if (toDeadline >= 0)
            left = qMin(left, toDeadline);
        if (left <= 0)
            return LineResult::Timeout;
        if (!port.waitForReadyRead(int(left))) {
            if (portFailed()) {
                dropFailedPort();
                return LineResult::ReadError;
            }
            return LineResult::Timeout;
        }
        // Part of a line came: it may be an answer's, so the wait starts again.
        if (!port.canReadLine())
            sinceAnswer->restart();
    }
    line = port.readLine();
    return LineResult::Line;
}

bool LocalConnector::passLateProbeAnswer(const QByteArray& raw, bool* okDue) const
{
    if (isProbeAnswer(raw)) {
        qDebug().noquote() << "Late answer to a question for getting back in step dropped:"
                           << byteCount(raw.size());
        // A unit may close its run-mode answer without "OK": then the "OK" taken here is the next
        // answer's, and that answer fails instead of being taken for what it is not.
        *okDue = true;
        return true;
    }
    const LineKind kind = kindOf(lineText(raw));
    if (kind == LineKind::Ok && *okDue) {
        *okDue = false;
        return true;
    }
    if (kind != LineKind::Empty && kind != LineKind::Own)
        *okDue = false;
    return false;
}

bool LocalConnector::drainConfirmations(const QDeadlineTimer& deadline)
{
    // Writes that read no reply leave their confirmations behind; a reply read after them
    // must not take those for its own. Lines of the unit's own among them are passed over, and
    // so is the late answer to a question for getting back in step: its "OK" confirms no write.
    int ownLines = 0;
    bool probeOkDue = false;
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    while (pendingConfirmations > 0) {
        QByteArray raw;
        if (readLine(raw, LinkTiming::current().pieceWaitMs, deadline, &sinceAnswer) != LineResult::Line) {
            qDebug() << "Confirmations missing:" << pendingConfirmations;
            pendingConfirmations = 0;
            outOfStep = true;
            return false;
        }
        if (passLateProbeAnswer(raw, &probeOkDue)) {
            sinceAnswer.restart();
            continue;
        }
        const LineKind kind = kindOf(lineText(raw));
        if (kind != LineKind::Own && kind != LineKind::Empty)
            sinceAnswer.restart();
        switch (kind) {
        case LineKind::Empty:
            continue;
        case LineKind::Ok:
            --pendingConfirmations;
            ownLines = 0;
            continue;
        case LineKind::Error:
            qDebug().noquote() << "Refused:" << byteCount(raw.size());
            ++refusedConfirmations;
            --pendingConfirmations;
            ownLines = 0;
            continue;
        case LineKind::Value:
        case LineKind::Record:
            // A read's answer among the confirmations: which of them came is unknown.
            qDebug().noquote() << "Reply to a read instead of a confirmation:" << byteCount(raw.size());
            break;
        case LineKind::Own:
            qDebug().noquote() << "Line of the unit's own passed over:" << byteCount(raw.size());
            if (++ownLines <= maxStrayLines)
                continue;
            break;
        }
        pendingConfirmations = 0;
        outOfStep = true;
        return false;
    }
    return true;
}

bool LocalConnector::dropUntilQuiet(const QDeadlineTimer& deadline, qint64* dropped)
{
    // Whole lines are taken one by one, so that an earlier question's answer is counted; a
    // line not yet whole when the unit falls silent stays for the probe's reading. Lines of the
    // unit's own are no answer still on its way: a unit that talks on its own is quiet between them.
    const int quietMs = LinkTiming::current().settleMs;
    QElapsedTimer quiet;
    quiet.start();
    forever
    {
        // The session may end while the unit talks on.
        if (stopAsked())
            return false;
        if (port.canReadLine()) {
            const QByteArray raw = port.readLine();
            *dropped += raw.size();
            noteDropped(raw);
            if (probesOwed > 0 && isProbeAnswer(raw))
                --probesOwed;
            if (kindOf(lineText(raw)) != LineKind::Own)
                quiet.restart();
            continue;
        }
        // A unit that never falls silent is not in step either.
        const qint64 left = deadline.remainingTime();
        if (left == 0 || !port.isOpen())
            return false;
        const qint64 quietLeft = quietMs - quiet.elapsed();
        if (quietLeft <= 0)
            return true;
        port.clearError();
        if (!port.waitForReadyRead(int(left < 0 ? quietLeft : qMin(quietLeft, left)))) {
            if (portFailed()) {
                dropFailedPort();
                return false;
            }
            if (deadline.hasExpired())
                return false;
            continue;
        }
        // Part of a line that may be an answer's: something is still coming. The start of a line
        // of the unit's own is not, or a unit that talks in pieces would never be quiet.
        if (!port.canReadLine() && mayBecomeAnswer(port.peek(port.bytesAvailable())))
            quiet.restart();
    }
}

bool LocalConnector::isProbeAnswer(const QByteArray& raw)
{
    static const QRegularExpression probeAnswer(QStringLiteral("^status\\.runmode = -?\\d+$"));
    return probeAnswer.match(lineText(raw)).hasMatch();
}

void LocalConnector::noteDropped(const QByteArray& raw)
{
    if (lateAnswer != LateAnswer::Awaited)
        return;
    if (isProbeAnswer(raw)) {
        lateAnswer = LateAnswer::None;
        return;
    }
    const LineKind kind = kindOf(lineText(raw));
    if (kind == LineKind::Ok)
        lateAnswer = LateAnswer::Ok;
    else if (kind == LineKind::Error)
        lateAnswer = LateAnswer::Refused;
}

bool LocalConnector::resynchronise(const QDeadlineTimer& exchangeDeadline)
{
    // An answer that came after its wait may still be on its way, and the next command must not
    // take it for its own. What comes is dropped until the line is quiet; then a question whose
    // answer is known goes out, and everything up to its answer is dropped. The unit answers in
    // order, and the answers of earlier such questions look alike: they are counted, so that only
    // this question's own answer ends the dropping. The whole is bounded by time, long enough
    // for the longest reply the unit may still be sending.
    const LinkTiming& timing = LinkTiming::current();
    const QDeadlineTimer ownDeadline(timing.resyncMaxMs);
    const QDeadlineTimer deadline = exchangeDeadline < ownDeadline ? exchangeDeadline : ownDeadline;
    // On a port just opened no answer was given up on: an "OK" that does not follow the run-mode
    // answer is waited for no longer than in a run-mode read.
    const int okWaitMs = justOpened ? timing.lateOkWaitMs : timing.pieceWaitMs;
    justOpened = false;
    pendingConfirmations = 0;
    qint64 dropped = 0;
    bool inStep = false;
    for (int attempt = 0; attempt < timing.resyncTries && !inStep; ++attempt) {
        if (!dropUntilQuiet(deadline, &dropped) || !writeLine(probeKey + QLatin1Char('?'), false))
            break;
        ++probesOwed;
        bool answered = false;
        bool answerLast = false; // a question's answer came, and no other answer after it
        LineResult result = LineResult::Line;
        QElapsedTimer sinceAnswer; // lines of the unit's own are no answer
        sinceAnswer.start();
        while (!answered) {
            QByteArray raw;
            result = readLine(raw, timing.pieceWaitMs, deadline, &sinceAnswer);
            if (result != LineResult::Line)
                break;
            noteDropped(raw);
            if (isProbeAnswer(raw)) {
                answerLast = true;
                answered = --probesOwed == 0;
                sinceAnswer.restart();
                continue;
            }
            dropped += raw.size();
            const LineKind kind = kindOf(lineText(raw));
            if (kind != LineKind::Own)
                sinceAnswer.restart();
            if (kind == LineKind::Value || kind == LineKind::Record || kind == LineKind::Error)
                answerLast = false;
        }
        if (!answered && answerLast && result == LineResult::Timeout && !deadline.hasExpired()) {
            // An answer, then a whole piece wait of nothing: the unit answers in order, so the
            // earlier questions still counted never reached it (a deaf moment) and that answer
            // was this question's. Owed any longer, they would fail every later command.
            probesOwed = 0;
            inStep = true;
            break;
        }
        if (!answered)
            break; // a unit that does not answer is not brought back by asking again
        // The run-mode answer may end without its "OK"; a line of the unit's own may come first.
        QElapsedTimer sinceProbeAnswer;
        sinceProbeAnswer.start();
        forever
        {
            QByteArray raw;
            const LineResult okResult = readLine(raw, okWaitMs, deadline, &sinceProbeAnswer);
            if (okResult != LineResult::Line) {
                inStep = okResult == LineResult::Timeout;
                break;
            }
            const LineKind kind = kindOf(lineText(raw));
            if (kind == LineKind::Ok) {
                inStep = true;
                break;
            }
            dropped += raw.size();
            if (kind != LineKind::Empty && kind != LineKind::Own)
                break; // an answer after the last question's: the count was wrong, ask again
        }
    }
    if (dropped > 0)
        qDebug().noquote() << "Dropped:" << byteCount(dropped);
    outOfStep = !inStep;
    qDebug() << (inStep ? "Line in step again" : "Line not in step!");
    return inStep;
}

bool LocalConnector::beginExchange(bool readsReply, const QDeadlineTimer& deadline)
{
    if (!portStillOpen())
        return false;
    if (outOfStep && !resynchronise(deadline))
        return false;
    if (readsReply && !drainConfirmations(deadline) && !resynchronise(deadline))
        return false;
    // Sent this late, the command would have no time left for its answer.
    if (deadline.hasExpired()) {
        qDebug() << "No time left for the command";
        return false;
    }
    return true;
}

bool LocalConnector::sendCommand(const QString& command, bool readReply)
{
    if (!connected)
        return false;
    pausePoll();
    const CommandAnswer answer = exchangeCommand(command, readReply);
    resumePoll();
    return answer == CommandAnswer::Confirmed;
}

LocalConnector::CommandAnswer LocalConnector::exchangeCommand(const QString& command, bool readReply)
{
    // One deadline for the whole exchange: getting back in step, the line and its answer.
    const QDeadlineTimer deadline(LinkTiming::current().exchangeMaxMs);
    if (!beginExchange(readReply, deadline))
        return CommandAnswer::NotSent;
    // Part of a line that did not leave whole may still have reached the unit.
    if (!writeLine(command, !readReply))
        return CommandAnswer::Unanswered;
    if (!readReply)
        return CommandAnswer::Confirmed; // sent; its confirmation is read before the next reply

    // A reply is judged line by line, once its line end has arrived: only an exact "OK" is
    // success; lines of the unit's own are passed over, and do not count as an answer coming.
    int ownLines = 0;
    bool probeOkDue = false;
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    forever
    {
        QByteArray raw;
        const LineResult result = readLine(raw, LinkTiming::current().pieceWaitMs, deadline, &sinceAnswer);
        if (result != LineResult::Line) {
            qDebug() << (result == LineResult::ReadError ? "Read failed!" : "nothing recieved");
            outOfStep = true; // its answer may still come
            return CommandAnswer::Unanswered;
        }
        if (passLateProbeAnswer(raw, &probeOkDue)) {
            sinceAnswer.restart();
            continue;
        }
        const LineKind kind = kindOf(lineText(raw));
        switch (kind) {
        case LineKind::Empty:
            continue;
        case LineKind::Ok:
            return CommandAnswer::Confirmed;
        case LineKind::Error:
            qDebug().noquote() << "ERROR (" + redactSecrets(command) + ")";
            return CommandAnswer::Refused;
        case LineKind::Own:
            qDebug().noquote() << "Line of the unit's own passed over:" << byteCount(raw.size());
            if (++ownLines <= maxStrayLines)
                continue;
            break;
        case LineKind::Value:
        case LineKind::Record:
            // Another command's answer: this one's is still to come.
            qDebug().noquote() << "Reply to another command dropped:" << byteCount(raw.size());
            break;
        }
        outOfStep = true;
        return CommandAnswer::Unanswered;
    }
}

QHash<QString, QVariant> LocalConnector::readValues(const QString& key, bool lineEnds)
{
    if (!portStillOpen())
        return {};
    if (!connected)
        return {};
    pausePoll();
    const QHash<QString, QVariant> values = exchangeRead(key, lineEnds);
    resumePoll();
    return values;
}

QHash<QString, QVariant> LocalConnector::exchangeRead(const QString& key, bool lineEnds)
{
    // One deadline for the whole exchange: getting back in step, the question and its answer.
    const QDeadlineTimer deadline(LinkTiming::current().exchangeMaxMs);
    if (!beginExchange(true, deadline) || !writeLine(key + QLatin1Char('?'), false))
        return {};

    // The reply is judged line by line, each once whole (a value may hold "ERROR:" and end a
    // piece there). Confirmations of earlier writes that came late, and the late answer to a
    // question for getting back in step, come before it and are no part of it; the reply ends
    // with its "OK", whatever the unit says on its own afterwards.
    const bool probeRead = key == probeKey;
    QByteArray data;
    qint64 received = 0;
    bool valueSeen = false;
    bool complete = false;
    bool probeOkDue = false;
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    forever
    {
        QByteArray raw;
        const LineResult result = readLine(raw, LinkTiming::current().pieceWaitMs, deadline, &sinceAnswer);
        if (result != LineResult::Line) {
            if (result == LineResult::ReadError) {
                qDebug() << "Read failed!";
                data.clear();
            } else {
                qDebug() << "nothing recieved";
            }
            outOfStep = true; // the rest may still come
            break;
        }
        received += raw.size();
        if (!valueSeen && !probeRead && passLateProbeAnswer(raw, &probeOkDue)) {
            sinceAnswer.restart();
            continue;
        }
        const LineKind kind = kindOf(lineText(raw));
        if (kind == LineKind::Error)
            break;
        if (kind == LineKind::Ok) {
            if (valueSeen) {
                complete = true;
                break;
            }
            continue;
        }
        data += raw;
        if (kind == LineKind::Record)
            sinceAnswer.restart(); // the tail of a log, coming before the answer
        if (kind != LineKind::Value)
            continue; // no answer yet
        sinceAnswer.restart();
        valueSeen = true;
        if (lineEnds) {
            complete = true;
            break;
        }
    }

    if (complete) {
        if (lineEnds)
            takeLateOk();
        QString text = QString::fromUtf8(data);
        text.remove(QLatin1Char('\r'));
        const QHash<QString, QVariant> values = parseReply(text);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!isUnder(it.key(), key)) {
                // Another command's answer, come late: this one's is still to come.
                qDebug().noquote() << "Reply to another command dropped:" << key << byteCount(received);
                outOfStep = true;
                return {};
            }
        }
        return values;
    }
    if (port.isOpen() && !port.clear())
        qDebug() << "Clear failed";
    qDebug().noquote() << "command:" << key;
    qDebug().noquote() << "Error response:" << byteCount(received);
    return {};
}

void LocalConnector::takeLateOk()
{
    // A reply taken at its value's line end may still be followed by its "OK"; left in
    // the buffer it would answer the next command. A line of the unit's own may come first.
    QElapsedTimer waited;
    waited.start();
    forever
    {
        while (!port.canReadLine()) {
            const qint64 left = LinkTiming::current().lateOkWaitMs - waited.elapsed();
            if (left <= 0)
                return;
            port.clearError();
            if (!port.waitForReadyRead(int(left))) {
                if (portFailed())
                    dropFailedPort();
                return;
            }
        }
        const QByteArray buffered = port.peek(port.bytesAvailable());
        const LineKind kind = kindOf(lineText(buffered.left(buffered.indexOf('\n') + 1)));
        if (kind != LineKind::Ok && kind != LineKind::Own && kind != LineKind::Empty)
            return; // another answer's: it stays
        port.readLine();
        if (kind == LineKind::Ok)
            return;
    }
}

QHash<QString, QVariant> LocalConnector::parseReply(const QString& text)
{
    QHash<QString, QVariant> values;
    if (text.isEmpty())
        return values;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef& line : lines) {
        if (line.isEmpty() || line == QLatin1String("OK"))
            continue;
        const int p = line.indexOf(QLatin1Char('='));
        if (p < 0) {
            qDebug().noquote() << "Wrong pos!" << byteCount(line.toUtf8().size()) << "of"
                               << byteCount(text.toUtf8().size());
            continue;
        }
        // The format has one blank on each side of '='; those two characters are dropped.
        const QString key = p >= 1 ? line.left(p - 1).toString() : QString();
        const QStringRef valueText = p + 2 <= line.size() ? line.mid(p + 2) : QStringRef();
        const QVariant value = convertValue(valueText);
        if (!value.isValid()) {
            qDebug().noquote() << "Unable to parse value!" << byteCount(valueText.toUtf8().size()) << "of"
                               << byteCount(text.toUtf8().size());
            return {};
        }
        values.insert(key, value);
    }
    return values;
}

} // namespace moduleKQ_57K

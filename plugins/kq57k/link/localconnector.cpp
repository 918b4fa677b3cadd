#include "localconnector.h"

#include "linktiming.h"
#include "linuxportlister.h"
#include "localconnectorline.h"
#include "secretredaction.h"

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

// Whether received text holds a line other than an empty one or "OK".
bool hasValueLine(const QByteArray& text)
{
    for (QByteArray line : text.split('\n')) {
        line.replace('\r', QByteArray());
        if (!line.isEmpty() && line != "OK")
            return true;
    }
    return false;
}
} // namespace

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
    portOpened();
    lastStatus.clear();
    return true;
}

void LocalConnector::portOpened()
{
    pendingConfirmations = 0;
    outOfStep = false;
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

bool LocalConnector::writeLine(const QString& command, bool countConfirmation)
{
    // One command is one line: no value may start a second device command.
    QString line = command;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (!port.isOpen() || port.write(bytes) != bytes.size()) {
        qDebug().noquote() << "Write failed!" << port.errorString();
        outOfStep = true;
        return false;
    }
    if (!port.waitForBytesWritten(LinkTiming::current().writeWaitMs)) {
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

LocalConnector::LineResult LocalConnector::readLine(QByteArray& line, int waitMs)
{
    while (!port.canReadLine()) {
        port.clearError();
        if (!port.waitForReadyRead(waitMs)) {
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
                return LineResult::ReadError;
            return LineResult::Timeout;
        }
    }
    line = port.readLine();
    return LineResult::Line;
}

bool LocalConnector::drainConfirmations()
{
    // Writes that read no reply leave their confirmations behind; a reply read after them
    // must not take those for its own. A line of the unit's own among them is passed over.
    int strayLines = 0;
    while (pendingConfirmations > 0) {
        QByteArray raw;
        if (readLine(raw, LinkTiming::current().pieceWaitMs) != LineResult::Line) {
            qDebug() << "Confirmations missing:" << pendingConfirmations;
            pendingConfirmations = 0;
            outOfStep = true;
            return false;
        }
        const QString text = lineText(raw);
        if (text.isEmpty())
            continue;
        if (text == QLatin1String("OK")) {
            --pendingConfirmations;
            continue;
        }
        if (text.startsWith(QLatin1String("ERROR"))) {
            qDebug().noquote() << "Refused:" << redactSecrets(text);
            ++refusedConfirmations;
            --pendingConfirmations;
            continue;
        }
        qDebug().noquote() << "Unexpected line instead of a confirmation:" << redactSecrets(text);
        if (++strayLines > maxStrayLines) {
            pendingConfirmations = 0;
            outOfStep = true;
            return false;
        }
    }
    return true;
}

bool LocalConnector::dropUntilQuiet(int quietMs, QByteArray* dropped)
{
    // A unit that never falls silent is not in step either.
    QElapsedTimer talking;
    talking.start();
    forever
    {
        if (port.bytesAvailable() > 0) {
            *dropped += port.readAll();
            if (talking.elapsed() > LinkTiming::current().pieceWaitMs)
                return false;
            continue;
        }
        port.clearError();
        if (!port.waitForReadyRead(quietMs))
            return port.error() == QSerialPort::NoError || port.error() == QSerialPort::TimeoutError;
    }
}

bool LocalConnector::resynchronise()
{
    // An answer that came after its wait may still be on its way, and the next command must not
    // take it for its own. What comes is dropped until the line is quiet; then a question whose
    // answer is known goes out, and everything before that answer is dropped. The unit answers
    // in order, so the line is in step once that answer came and nothing followed it.
    static const QRegularExpression probeAnswer(QStringLiteral("^status\\.runmode = -?\\d+$"));
    const LinkTiming& timing = LinkTiming::current();
    pendingConfirmations = 0;
    for (int attempt = 0; attempt < timing.resyncTries; ++attempt) {
        QByteArray dropped;
        const bool quiet = dropUntilQuiet(timing.settleMs, &dropped);
        if (!dropped.isEmpty())
            qDebug().noquote() << "Dropped:" << redactSecrets(QString::fromUtf8(dropped));
        if (!quiet || !writeLine(QStringLiteral("status.runmode?"), false))
            break;
        bool answered = false;
        for (int lines = 0; !answered && lines <= maxStrayLines; ++lines) {
            QByteArray raw;
            if (readLine(raw, timing.pieceWaitMs) != LineResult::Line)
                break;
            const QString text = lineText(raw);
            answered = probeAnswer.match(text).hasMatch();
            if (!answered && !text.isEmpty())
                qDebug().noquote() << "Dropped:" << redactSecrets(text);
        }
        if (!answered)
            break; // a unit that does not answer is not brought back by asking again
        // The run-mode answer may end without its "OK".
        QByteArray raw;
        if (readLine(raw, timing.pieceWaitMs) == LineResult::Line && lineText(raw) != QLatin1String("OK"))
            continue;
        QByteArray after;
        if (dropUntilQuiet(timing.settleMs, &after) && after.isEmpty()) {
            qDebug() << "Line in step again";
            outOfStep = false;
            return true;
        }
        qDebug().noquote() << "Dropped:" << redactSecrets(QString::fromUtf8(after));
    }
    qDebug() << "Line not in step!";
    outOfStep = true;
    return false;
}

bool LocalConnector::beginExchange(bool readsReply)
{
    if (!port.isOpen()) {
        qDebug() << "Port is not open!";
        connected = false;
        return false;
    }
    if (outOfStep && !resynchronise())
        return false;
    if (readsReply && !drainConfirmations() && !resynchronise())
        return false;
    return true;
}

bool LocalConnector::sendCommand(const QString& command, bool readReply)
{
    if (!connected)
        return false;
    pausePoll();
    const bool ok = exchangeCommand(command, readReply);
    resumePoll();
    return ok;
}

bool LocalConnector::exchangeCommand(const QString& command, bool readReply)
{
    if (!beginExchange(readReply) || !writeLine(command, !readReply))
        return false;
    if (!readReply)
        return true;

    // A reply is judged line by line, once its line end has arrived.
    forever
    {
        QByteArray raw;
        const LineResult result = readLine(raw, LinkTiming::current().pieceWaitMs);
        if (result != LineResult::Line) {
            qDebug() << (result == LineResult::ReadError ? "Read failed!" : "nothing recieved");
            outOfStep = true; // its answer may still come
            return false;
        }
        QByteArray text = raw;
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        text.replace('\r', QByteArray());
        if (text == "\n")
            continue;
        if (text.endsWith("OK\n"))
            return true;
        if (text.startsWith("ERROR:")) {
            qDebug().noquote() << "ERROR (" + redactSecrets(command) + ")";
            return false;
        }
        // Not an answer to this command: the line is out of step.
        qDebug().noquote() << redactSecrets(QString::fromLatin1(text));
        outOfStep = true;
        return false;
    }
}

QHash<QString, QVariant> LocalConnector::readValues(const QString& key, bool lineEnds)
{
    if (!port.isOpen()) {
        qDebug() << "Port is not open!";
        connected = false;
        return {};
    }
    if (!connected)
        return {};
    pausePoll();
    const QHash<QString, QVariant> values = exchangeRead(key, lineEnds);
    resumePoll();
    return values;
}

QHash<QString, QVariant> LocalConnector::exchangeRead(const QString& key, bool lineEnds)
{
    if (!beginExchange(true) || !writeLine(key + QLatin1Char('?'), false))
        return {};

    QByteArray data;
    bool valueSeen = false;
    bool complete = false;
    const int pieceWaitMs = LinkTiming::current().pieceWaitMs;
    forever
    {
        const QByteArray piece = port.readAll();
        if (piece.isEmpty()) {
            port.clearError();
            if (port.waitForReadyRead(pieceWaitMs))
                continue;
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError) {
                qDebug() << "Read failed!";
                data.clear();
            } else {
                qDebug() << "nothing recieved";
            }
            outOfStep = true; // the rest may still come
            break;
        }
        data += piece;
        // Lines are judged only once whole: a value may hold "ERROR:" and end a piece there.
        if (!data.endsWith('\n'))
            continue;
        const int lineStart = data.lastIndexOf('\n', data.size() - 2) + 1;
        if (data.mid(lineStart, 6) == "ERROR:")
            break;
        // Confirmations of earlier writes that came late are no reply.
        valueSeen = valueSeen || hasValueLine(data);
        if (!valueSeen)
            continue;
        QByteArray tail = data.right(6);
        tail.replace('\r', QByteArray());
        if (tail.endsWith("\nOK\n") || lineEnds) {
            complete = true;
            break;
        }
    }

    if (complete) {
        if (lineEnds && !data.endsWith("OK\r\n") && !data.endsWith("OK\n"))
            takeLateOk();
        QString text = QString::fromUtf8(data);
        text.remove(QLatin1Char('\r'));
        // Only the closing "OK" line goes; a value line ending the data stays.
        if (text.endsWith(QLatin1String("\nOK\n")))
            text.chop(3);
        const QHash<QString, QVariant> values = parseReply(text);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!isUnder(it.key(), key)) {
                // Another command's answer, come late: this one's is still to come.
                qDebug().noquote() << "Reply to another command dropped:" << key << redactSecrets(text);
                outOfStep = true;
                return {};
            }
        }
        return values;
    }
    if (!port.clear())
        qDebug() << "Clear failed";
    qDebug().noquote() << "command:" << key;
    qDebug().noquote() << "Error response:" << redactSecrets(QString::fromUtf8(data));
    return {};
}

void LocalConnector::takeLateOk()
{
    // A reply taken at its value's line end may still be followed by its "OK"; left in
    // the buffer it would answer the next command.
    QElapsedTimer waited;
    waited.start();
    while (!port.canReadLine()) {
        const qint64 left = LinkTiming::current().lateOkWaitMs - waited.elapsed();
        if (left <= 0 || !port.waitForReadyRead(int(left)))
            return;
    }
    const QByteArray buffered = port.peek(port.bytesAvailable());
    if (lineText(buffered.left(buffered.indexOf('\n') + 1)) == QLatin1String("OK"))
        port.readLine();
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
            qDebug().noquote() << "Wrong pos!" << redactSecrets(line.toString()) << redactSecrets(text);
            continue;
        }
        // The format has one blank on each side of '='; those two characters are dropped.
        const QString key = p >= 1 ? line.left(p - 1).toString() : QString();
        const QStringRef valueText = p + 2 <= line.size() ? line.mid(p + 2) : QStringRef();
        const QVariant value = convertValue(valueText);
        if (!value.isValid()) {
            qDebug().noquote() << "Unable to parse value!"
                               << (isSecretKey(key) ? QStringLiteral("***") : valueText.toString()) + "\n\n" +
                                      redactSecrets(text);
            return {};
        }
        values.insert(key, value);
    }
    return values;
}

} // namespace moduleKQ_57K

/*
 * Carries out one text exchange with the unit: a command goes out through the port, and the reply
 * is gathered piece by piece until it can be judged. getAnswer drives this, sending through
 * sendCommand and judging the whole text so far after each read. Framed replies are cut up by
 * splitReply, decoded from hex and checked against their CRC, while plain acknowledgements are
 * compared with a table. Failures of every kind come back as an empty array; portLost alone sets a
 * failed read apart from silence or a bad reply.
 */
#include "localconnector.h"

#include "linktiming.h"

#include <QDebug>
#include <QTimer>

namespace moduleKQ_31 {

namespace {
// ReadOn means the text so far settles nothing, so the read loop goes on.
enum class Verdict
{
    ReadOn,
    Success,
    Failure
};

// A reply that begins with prefix but differs from success is a refusal: "$TIME_ERR$" matches
// "$TIME_" and so counts as a failure.
struct Acknowledgement
{
    const char* prefix;
    const char* success;
};

// Tested in this order: the combined language acknowledgement before the plain one.
const Acknowledgement acknowledgements[] = {
    {"$LANG_DEF_", "$LANG_DEF_OK$$LOAD_DEFAULT_VALUES_OK$"},
    {"$LANG_", "$LANG_OK$"},
    {"$LOAD_DEFAULT_VALUES_", "$LOAD_DEFAULT_VALUES_OK$"},
    {"$TIME_", "$TIME_OK$"},
    {"$SEND_PASSWORD_", "$SEND_PASSWORD_OK$"},
};

// The write command carries the image in its own text, the read command in its reply;
// diagnosticText shortens both.
bool carriesConfiguration(const QString& command)
{
    return command == QLatin1String("$RD_CONFIG$") || command.startsWith(QLatin1String("$WR_CONFIG|"));
}
} // namespace

LocalConnector::LocalConnector(std::shared_ptr<ftdidriver::Backend> backend, const QString& logPath)
    : port(logPath, std::move(backend))
{
    qDebug() << "moduleKQ_31::LocalConnector::LocalConnector";
}

LocalConnector::~LocalConnector()
{
    qDebug() << "moduleKQ_31::LocalConnector::~LocalConnector";
    guiPass.requestStop();
    delete pingTimer;
}

void LocalConnector::requestStop()
{
    guiPass.requestStop();
}

QString LocalConnector::diagnosticText(const QString& command, const QString& text)
{
    // Too short to reach the password field.
    if (!carriesConfiguration(command) || text.size() <= 20)
        return text;
    // In "head|payload|crc|$" the pieces end with the crc and "$", so the payload is third from
    // the end. At least four pieces are required, as with three that place would be the head.
    QStringList parts = text.split(QLatin1Char('|'));
    if (text.endsWith(QLatin1String("|$")) && parts.size() >= 4) {
        QString& payload = parts[parts.size() - 3];
        payload = QStringLiteral("<%1 characters>").arg(payload.size());
        return parts.join(QLatin1Char('|'));
    }
    // A reply still arriving has no closing "|$" to locate the payload by, so the whole text is
    // replaced by its length.
    return QStringLiteral("<%1 characters>").arg(text.size());
}

bool LocalConnector::sendCommand(const QString& command)
{
    qDebug().noquote() << "Command" << diagnosticText(command, command);
    // The outcome of the write goes to the log only; getAnswer judges the exchange by what it
    // reads back.
    const bool written = port.writeText(command);
    qDebug() << written << "written";
    return true;
}

// Cuts at the first bar and the last two, so bars inside the payload stay in it: "A|B|C|$" gives
// A, B and C.
QStringList LocalConnector::splitReply(const QString& reply)
{
    const int first = reply.indexOf(QLatin1Char('|'));
    if (first < 0)
        return {reply, QString(), QString()};
    const int last = reply.lastIndexOf(QLatin1Char('|'));
    if (last == first)
        return {reply.left(first), QString(), QString()};
    const int beforeLast = reply.lastIndexOf(QLatin1Char('|'), last - 1);
    // With just two bars there is no payload: "$WR_CONFIG|OK|$" gives the head, an empty payload
    // and OK as the check.
    if (beforeLast <= first)
        return {reply.left(first), QString(), reply.mid(first + 1, last - first - 1)};
    return {reply.left(first), reply.mid(first + 1, beforeLast - first - 1),
            reply.mid(beforeLast + 1, last - beforeLast - 1)};
}

QByteArray LocalConnector::textToBytes(const QString& text)
{
    QByteArray bytes(text.size(), '\0');
    for (int i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return bytes;
}

QByteArray LocalConnector::getAnswer(const QString& command)
{
    const LinkTiming& timing = LinkTiming::current();
    QByteArray result;
    QString reply;
    Verdict verdict = Verdict::ReadOn;
    // Cleared before the stop check, so a command that is not sent does not report an earlier
    // loss.
    portLost = false;
    if (stopRequested()) {
        qDebug().noquote() << "Stop requested, not sent:" << diagnosticText(command, command);
        return QByteArray();
    }
    QByteArray buffer(ReceiveBufferSize, '\0');

    sendCommand(command);
    qDebug().noquote() << "getAnswer for " << diagnosticText(command, command);

    auto classify = [&]() {
        if (reply.endsWith(QLatin1String("|$"))) {
            const QStringList parts = splitReply(reply);
            if (parts.at(0) == QLatin1String("$WR_CONFIG")) {
                result = reply.toLocal8Bit();
                port.sleepMs(timing.writeFramePauseMs);
                return parts.at(2) == QLatin1String("OK") ? Verdict::Success : Verdict::Failure;
            }
            result = decodeHexPayload(textToBytes(parts.at(1)));
            if (parts.at(2).isEmpty())
                return Verdict::Failure;
            bool number = false;
            // A text that is no hex number also converts to 0; the flag keeps it from matching a
            // CRC of 0.
            const uint check = parts.at(2).toUInt(&number, 16);
            if (number && check == replyCrc16(result))
                return Verdict::Success;
            qDebug() << "Neodpovidajici CRC paketu!";
            return Verdict::Failure;
        }
        // An acknowledgement split across reads is judged once complete, or on silence.
        for (const Acknowledgement& ack : acknowledgements) {
            // Has to run before the prefix test below: "$LANG_DEF_OK$" is only the first half of
            // the combined acknowledgement and would be judged a failure there.
            const QString success = QLatin1String(ack.success);
            if (success.startsWith(reply) && success != reply)
                return Verdict::ReadOn;
        }
        for (const Acknowledgement& ack : acknowledgements) {
            if (reply.startsWith(QLatin1String(ack.prefix))) {
                result = reply.toLocal8Bit();
                return reply == QLatin1String(ack.success) ? Verdict::Success : Verdict::Failure;
            }
        }
        if (reply.left(6) == QLatin1String("ERROR:"))
            return Verdict::Failure;
        return Verdict::ReadOn;
    };

    // Bounded, so that a unit sending endless unrecognised text cannot hold the thread.
    const int maxReads = qMax(1, timing.replyMaxMs / qMax(1, timing.readPollMs));
    // With the default timing the limit is 30000 / 100 = 300 reads.
    for (int reads = 1; verdict == Verdict::ReadOn; ++reads) {
        const int count = port.readUntilEtx(buffer.data(), ReceiveBufferSize, timing.readPollMs);
        qDebug() << "numRead : " << count;
        if (count == 0) {
            qDebug() << "nothing recieved";
            break;
        }
        if (count < 0) {
            qDebug() << "Read failed!";
            portLost = true;
            break;
        }
        QByteArray chunk(buffer.constData(), count);
        const int nul = chunk.indexOf('\0');
        if (nul >= 0)
            chunk.truncate(nul);
        QString text = QString::fromUtf8(chunk);
        text.remove(QLatin1Char('\r'));
        reply += text;
        qDebug().noquote() << diagnosticText(command, reply);
        verdict = classify();
        // A stop ends only an unfinished reply; one already judged is still returned.
        if (verdict == Verdict::ReadOn && stopRequested())
            break;
        if (verdict == Verdict::ReadOn && (reply.size() > timing.replyMaxChars || reads >= maxReads)) {
            qDebug() << "Reply too long, reading stopped";
            break;
        }
    }

    // Silence, a lost port and a stop leave the verdict at ReadOn and end here too, and any result
    // classify had filled is dropped.
    if (verdict != Verdict::Success) {
        qDebug().noquote() << "Error response:" << diagnosticText(command, reply);
        return QByteArray();
    }
    return result;
}

} // namespace moduleKQ_31

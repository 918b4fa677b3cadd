#include "localconnector.h"

#include "kq31command.h"
#include "linktiming.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

namespace moduleKQ_31 {

namespace {
enum class Verdict
{
    ReadOn,
    Success,
    Failure
};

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

// Heads of the framed replies the commands get.
const char* const framedHeads[] = {"$RD_STATUS", "$RD_SYSINFO", "$RD_CONFIG", "$WR_CONFIG"};

bool carriesConfiguration(const QString& command)
{
    return command == QLatin1String("$RD_CONFIG$") || command.startsWith(QLatin1String("$WR_CONFIG|"));
}

// What can answer a command. A reply of another command, left over from an exchange that gave up
// on it, never answers this one.
struct ExpectedReply
{
    enum Kind
    {
        Anything,            // a command the link does not know: every reply as it is
        Framed,              // a framed reply with this head (and, for a configuration frame, its index)
        TextAcknowledgement, // a text acknowledgement of one of these prefixes
        Relay                // anything but a reply that another command gets
    };
    Kind kind = Anything;
    QString head;
    QString frameIndex;
    QStringList prefixes;

    static ExpectedReply of(const QString& command)
    {
        ExpectedReply expected;
        auto framed = [&](const char* head) {
            expected.kind = Framed;
            expected.head = QLatin1String(head);
        };
        auto acknowledged = [&](QStringList prefixes) {
            expected.kind = TextAcknowledgement;
            expected.prefixes = std::move(prefixes);
        };
        if (command == QLatin1String("$RD_STATUS$"))
            framed("$RD_STATUS");
        else if (command == QLatin1String("$RD_SYSINFO$"))
            framed("$RD_SYSINFO");
        else if (command == QLatin1String("$RD_CONFIG$"))
            framed("$RD_CONFIG");
        else if (command.startsWith(QLatin1String("$WR_CONFIG|"))) {
            framed("$WR_CONFIG");
            expected.frameIndex = command.section(QLatin1Char('|'), 1, 1);
        } else if (command.startsWith(QLatin1String("$SET_TIME:")))
            acknowledged({QStringLiteral("$TIME_")});
        else if (command.startsWith(QLatin1String("$LANG_DEF|")))
            acknowledged({QStringLiteral("$LANG_DEF_"), QStringLiteral("$LANG_")});
        else if (command == QLatin1String("$LOAD_DEFAULT_VALUES$"))
            acknowledged({QStringLiteral("$LOAD_DEFAULT_VALUES_")});
        else if (command == QLatin1String("$SEND_PASSWORD$"))
            acknowledged({QStringLiteral("$SEND_PASSWORD_")});
        else if (command.startsWith(QLatin1String("$REL")))
            expected.kind = Relay;
        return expected;
    }

    static bool knownHead(const QString& head)
    {
        for (const char* known : framedHeads) {
            if (head == QLatin1String(known))
                return true;
        }
        return false;
    }

    static bool knownAcknowledgement(const QString& text)
    {
        for (const Acknowledgement& ack : acknowledgements) {
            if (text.startsWith(QLatin1String(ack.prefix)))
                return true;
        }
        return false;
    }

    bool takesFramed(const QStringList& parts) const
    {
        switch (kind) {
        case Anything:
            return true;
        case Framed:
            // The two-field acknowledgement carries no frame index.
            return parts.at(0) == head &&
                   (frameIndex.isEmpty() || parts.at(1).isEmpty() || parts.at(1) == frameIndex);
        case TextAcknowledgement:
            return false;
        case Relay:
            return !knownHead(parts.at(0));
        }
        return false;
    }

    bool takesAcknowledgement(const QString& text) const
    {
        switch (kind) {
        case Anything:
            return true;
        case Framed:
            return false;
        case TextAcknowledgement:
            for (const QString& prefix : prefixes) {
                if (text.startsWith(prefix))
                    return true;
            }
            return false;
        case Relay:
            return !knownAcknowledgement(text);
        }
        return false;
    }
};

// The text with the registration code of every system-information reply in it hidden, also of
// a reply that has only partly arrived.
QString hideRegistrationCode(QString text)
{
    const QLatin1String head("$RD_SYSINFO|");
    for (int at = text.indexOf(head); at >= 0; at = text.indexOf(head, at + 1)) {
        const int payload = at + head.size();
        const int from = payload + 2 * KQ31Command::RegistrationCodeOffset;
        int end = text.indexOf(QLatin1Char('|'), payload);
        if (end < 0)
            end = text.size();
        const int to = qMin(from + 2 * KQ31Command::RegistrationCodeSize, end);
        if (from < to)
            text.replace(from, to - from, QStringLiteral("***"));
    }
    return text;
}

// A complete framed reply at the start of the text; fields never hold "$", so the match ends at
// the first "|$".
const QRegularExpression& framedAtStart()
{
    static const QRegularExpression pattern(QStringLiteral("^\\$[^|$]*(?:\\|[^|$]*)+\\|\\$"));
    return pattern;
}

// A complete text acknowledgement at the start of the text.
const QRegularExpression& acknowledgementAtStart()
{
    static const QRegularExpression pattern(QStringLiteral("^\\$[A-Z0-9_]+\\$"));
    return pattern;
}

// Whether the text can be (the beginning of) a reply: "$" and a capital, or "ERROR:".
bool startsAReply(const QString& text)
{
    const QString error = QStringLiteral("ERROR:");
    if (text.startsWith(error) || error.startsWith(text))
        return true;
    return text.startsWith(QLatin1Char('$')) && (text.size() == 1 || text.at(1).isUpper());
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

QString LocalConnector::diagnosticText(const QString& command, const QString& fullText)
{
    const QString text = hideRegistrationCode(fullText);
    // A configuration reply can also arrive late, in the text of another command.
    const bool configuration = carriesConfiguration(command) || text.contains(QLatin1String("$RD_CONFIG|")) ||
                               text.contains(QLatin1String("$WR_CONFIG|"));
    // Too short to reach the password field.
    if (!configuration || text.size() <= 20)
        return text;
    QStringList parts = text.split(QLatin1Char('|'));
    // One framed message shows its head and check; anything else only its length.
    if (text.endsWith(QLatin1String("|$")) && text.indexOf(QLatin1String("|$")) == text.size() - 2 &&
        parts.size() >= 4) {
        QString& payload = parts[parts.size() - 3];
        payload = QStringLiteral("<%1 characters>").arg(payload.size());
        return parts.join(QLatin1Char('|'));
    }
    return QStringLiteral("<%1 characters>").arg(text.size());
}

bool LocalConnector::sendCommand(const QString& command)
{
    qDebug().noquote() << "Command" << diagnosticText(command, command);
    bool written = false;
    {
        // The command protocol stays out of the USB log: its frames carry the password and the PIN.
        const QTFTDI::FTDIEnc::Unlogged quiet(port);
        written = port.writeText(command);
    }
    qDebug() << written << "written";
    return true;
}

bool LocalConnector::dropStaleInput(qint64 deadline)
{
    const LinkTiming& timing = LinkTiming::current();
    int dropped = 0;
    bool settled = true;
    if (resyncNeeded) {
        // The last exchange ended without its answer, which may still be on its way: wait until the
        // line has been quiet for the settle time, within this exchange's own deadline.
        int quietMs = 0;
        while (quietMs < timing.resyncSettleMs && port.clockMs() < deadline) {
            if (stopRequested())
                break;
            port.sleepMs(timing.readPollMs);
            const int count = port.dropWaiting();
            if (count < 0)
                break;
            dropped += count;
            quietMs = count > 0 ? 0 : quietMs + timing.readPollMs;
        }
        settled = quietMs >= timing.resyncSettleMs || port.clockMs() < deadline;
        resyncNeeded = !settled;
    }
    // Whatever waits now answers no command sent from here on.
    const int count = port.dropWaiting();
    if (count > 0)
        dropped += count;
    if (dropped > 0)
        qDebug() << "Stale bytes dropped:" << dropped;
    return settled;
}

QStringList LocalConnector::splitReply(const QString& reply)
{
    const int first = reply.indexOf(QLatin1Char('|'));
    if (first < 0)
        return {reply, QString(), QString()};
    const int last = reply.lastIndexOf(QLatin1Char('|'));
    if (last == first)
        return {reply.left(first), QString(), QString()};
    const int beforeLast = reply.lastIndexOf(QLatin1Char('|'), last - 1);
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
    portLost = false;
    if (stopRequested()) {
        qDebug().noquote() << "Stop requested, not sent:" << diagnosticText(command, command);
        return QByteArray();
    }
    QByteArray buffer(ReceiveBufferSize, '\0');
    const ExpectedReply expected = ExpectedReply::of(command);

    // One deadline for the whole exchange: getting back in step, the command and its reply.
    const qint64 deadline = port.clockMs() + timing.replyMaxMs;
    if (!dropStaleInput(deadline)) {
        // The line never went quiet: a command sent now could be answered by what is still coming.
        qDebug().noquote() << "Line not quiet within" << timing.replyMaxMs
                           << "ms, not sent:" << diagnosticText(command, command);
        return QByteArray();
    }
    sendCommand(command);
    qDebug().noquote() << "getAnswer for " << diagnosticText(command, command);

    // Text in front of this command's answer: stray bytes, or a whole reply of another command.
    auto dropForeign = [&]() {
        for (;;) {
            if (reply.isEmpty())
                return;
            if (!startsAReply(reply)) {
                int next = reply.indexOf(QLatin1Char('$'), 1);
                while (next > 0 && !startsAReply(reply.mid(next)))
                    next = reply.indexOf(QLatin1Char('$'), next + 1);
                const int cut = next > 0 ? next : reply.size();
                qDebug() << "Stray text dropped:" << cut << "characters";
                reply.remove(0, cut);
                continue;
            }
            const QRegularExpressionMatch framed = framedAtStart().match(reply);
            if (framed.hasMatch()) {
                const QStringList parts = splitReply(framed.captured(0));
                if (expected.takesFramed(parts))
                    return;
                qDebug().noquote() << "Reply of another command dropped:" << parts.at(0);
                reply.remove(0, framed.capturedLength());
                continue;
            }
            const QRegularExpressionMatch ack = acknowledgementAtStart().match(reply);
            if (ack.hasMatch() && !expected.takesAcknowledgement(ack.captured(0))) {
                qDebug().noquote() << "Reply of another command dropped:" << ack.captured(0);
                reply.remove(0, ack.capturedLength());
                continue;
            }
            return;
        }
    };

    auto classifyFramed = [&](const QString& text) {
        const QStringList parts = splitReply(text);
        if (parts.at(0) == QLatin1String("$WR_CONFIG")) {
            result = text.toLocal8Bit();
            port.sleepMs(timing.writeFramePauseMs);
            return parts.at(2) == QLatin1String("OK") ? Verdict::Success : Verdict::Failure;
        }
        result = decodeHexPayload(textToBytes(parts.at(1)));
        if (parts.at(2).isEmpty())
            return Verdict::Failure;
        bool number = false;
        const uint check = parts.at(2).toUInt(&number, 16);
        if (number && check == replyCrc16(result))
            return Verdict::Success;
        qDebug() << "Neodpovidajici CRC paketu!";
        return Verdict::Failure;
    };

    // Judges the text once what is not this command's is dropped; text after a complete answer is
    // dropped as well.
    auto classify = [&]() {
        dropForeign();
        const QRegularExpressionMatch framed = framedAtStart().match(reply);
        if (framed.hasMatch()) {
            reply.truncate(framed.capturedLength());
            return classifyFramed(reply);
        }
        // An acknowledgement split across reads is judged once complete, or on silence.
        for (const Acknowledgement& ack : acknowledgements) {
            const QString success = QLatin1String(ack.success);
            if (expected.takesAcknowledgement(success) && success.startsWith(reply) && success != reply)
                return Verdict::ReadOn;
        }
        for (const Acknowledgement& ack : acknowledgements) {
            const QString prefix = QLatin1String(ack.prefix);
            if (!reply.startsWith(prefix) || !expected.takesAcknowledgement(prefix))
                continue;
            const QString success = QLatin1String(ack.success);
            if (reply.startsWith(success)) {
                reply = success;
                result = success.toLocal8Bit();
                return Verdict::Success;
            }
            result = reply.toLocal8Bit();
            return Verdict::Failure;
        }
        if (reply.left(6) == QLatin1String("ERROR:"))
            return Verdict::Failure;
        return Verdict::ReadOn;
    };

    // Bounded in time, each read included, so that a unit sending endless unrecognised text or
    // trickling a reply cannot hold the thread.
    int receivedChars = 0;
    while (verdict == Verdict::ReadOn) {
        const int count = port.readUntilEtx(buffer.data(), ReceiveBufferSize, timing.readPollMs, deadline);
        qDebug() << "numRead : " << count;
        if (count == 0) {
            if (port.clockMs() >= deadline)
                qDebug() << "No complete reply within" << timing.replyMaxMs << "ms, reading stopped";
            else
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
        receivedChars += text.size();
        reply += text;
        verdict = classify();
        qDebug().noquote() << diagnosticText(command, reply);
        if (verdict == Verdict::ReadOn && stopRequested())
            break;
        if (verdict == Verdict::ReadOn &&
            (receivedChars > timing.replyMaxChars || port.clockMs() >= deadline)) {
            qDebug() << "Reply too long, reading stopped";
            break;
        }
    }
    // Without its answer the exchange leaves the line out of step: the next one settles it first.
    if (verdict == Verdict::ReadOn)
        resyncNeeded = true;

    if (verdict != Verdict::Success) {
        qDebug().noquote() << "Error response:" << diagnosticText(command, reply);
        return QByteArray();
    }
    return result;
}

} // namespace moduleKQ_31

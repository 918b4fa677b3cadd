/*
 * Passes UDP datagrams between a program and a relay, sending each one on not at all, once or
 * twice. Both receiving slots ask copies() for that number; it counts the datagram, reads its
 * frame type and lets the first matching rule decide. The frame is decoded only to find its type,
 * and the bytes sent on are those that came in. Rules can be made from text with parse(). listen()
 * and setRelay() must both be done before traffic can flow, and answers reach the program only
 * after it has sent something.
 */
#include "lossyproxy.h"

#include "relaycodec.h"
#include "tunnelprotocol.h"

#include <QNetworkDatagram>
#include <QRegularExpression>

namespace sim {

namespace proto = core::tunnel;

namespace {

// The index is the type code, so the order matters to both parse() and typeName(). Slot 0 is blank
// because 0 stands for no frame.
const char* const typeNames[] = {"", "INIT", "AUTH", "CON1", "CON2", "HB", "TALK", "CLOSE", "BULK"};
constexpr int namedTypes = int(sizeof typeNames / sizeof *typeNames);

const char* directionName(LossyProxy::Direction direction)
{
    return direction == LossyProxy::ToRelay ? "to-relay" : "to-program";
}

// The frame type of a datagram, 0 when it is no frame.
int frameType(const QByteArray& datagram)
{
    if (datagram.size() < proto::headerSize + proto::trailerSize)
        return 0;
    // The trailer is cut off before unscrambling, and only this copy is changed.
    const QByteArray plain = relaycodec::unscramble(datagram.left(datagram.size() - proto::trailerSize));
    if (quint8(plain.at(0)) != proto::frameMarker)
        return 0;
    // Only the low four bits are the type, so 0x25 gives 5; the result fits the 16 slots of
    // typeCounts.
    return quint8(plain.at(7)) & 0x0F;
}

QString typeName(int type)
{
    return type > 0 && type < namedTypes ? QString::fromLatin1(typeNames[type]) : QStringLiteral("?");
}

} // namespace

LossyProxy::LossyProxy(QObject* parent) : QObject(parent)
{
    connect(&front, &QUdpSocket::readyRead, this, &LossyProxy::fromProgram);
    connect(&back, &QUdpSocket::readyRead, this, &LossyProxy::fromRelay);
}

LossyProxy::~LossyProxy() = default;

// *rule is written only on success, so a refused text leaves the caller's rule as it was. The
// error pointer may be null, the rule pointer may not.
bool LossyProxy::parse(const QString& text, bool duplicate, Rule* rule, QString* error)
{
    static const QRegularExpression form(QStringLiteral(
        "^(to-relay|to-program|both):(every|first|number|type)=([A-Za-z0-9]+)(?:([*@])(\\d+))?$"));
    // Captures 1 to 5 are the direction, the selector, its value, the sign * or @, and the number
    // behind that sign.
    const QRegularExpressionMatch match = form.match(text.trimmed());
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(text, why);
        return false;
    };
    if (!match.hasMatch())
        return fail(QStringLiteral("not DIRECTION:every=N, first=N, number=K, type=NAME[*M] or type=NAME@K"));
    Rule out;
    out.duplicate = duplicate;
    const QString direction = match.captured(1);
    out.direction = direction == QLatin1String("to-relay")     ? ToRelay
                    : direction == QLatin1String("to-program") ? ToProgram
                                                               : BothWays;
    const QString selector = match.captured(2);
    const QString value = match.captured(3);
    if (selector == QLatin1String("type")) {
        out.selector = Rule::Type;
        out.n = 0;
        for (int type = 1; type < namedTypes; ++type) {
            if (value.compare(QLatin1String(typeNames[type]), Qt::CaseInsensitive) == 0)
                out.n = type;
        }
        if (out.n == 0)
            return fail(QStringLiteral("unknown frame type"));
        // A number too large for an int reads as 0 and is refused below. Without a sign the
        // defaults stay, which pick the first frame of the type.
        const int count = match.captured(5).toInt();
        if (!match.captured(4).isEmpty() && count < 1)
            return fail(QStringLiteral("a number of 1 or more is needed"));
        // HB*3 keeps from at 1 and takes frames 1 to 3; HB@3 keeps times at 1 and takes frame 3
        // alone.
        if (match.captured(4) == QLatin1String("*"))
            out.times = count;
        else if (match.captured(4) == QLatin1String("@"))
            out.from = count;
    } else {
        if (!match.captured(4).isEmpty())
            return fail(QStringLiteral("*M and @K go with type= only"));
        bool ok = false;
        // The pattern lets letters through here, so every=abc is caught only by this conversion.
        out.n = value.toInt(&ok);
        if (!ok || out.n < 1)
            return fail(QStringLiteral("a number of 1 or more is needed"));
        out.selector = selector == QLatin1String("every")   ? Rule::Every
                       : selector == QLatin1String("first") ? Rule::First
                                                            : Rule::Number;
    }
    *rule = out;
    return true;
}

bool LossyProxy::listen(quint16 port, const QHostAddress& address)
{
    // Port 0 lets the system choose, and port() then tells which one it took. The relay's side
    // always gets a free port, and is not bound if the first bind fails.
    return front.bind(address, port, QAbstractSocket::DontShareAddress) &&
           back.bind(address, 0, QAbstractSocket::DontShareAddress);
}

quint16 LossyProxy::port() const
{
    return front.localPort();
}

void LossyProxy::setRelay(const QHostAddress& address, quint16 port)
{
    relayAddress = address;
    relayPort = port;
}

// The direction indexes the counters, so it must be ToRelay or ToProgram; BothWays is for rules
// only.
int LossyProxy::copies(Direction direction, const QByteArray& datagram)
{
    // Counted before the rules are looked at, so dropped datagrams keep their number too.
    const int number = ++counted[direction];
    const int type = frameType(datagram);
    const int ofType = type > 0 && type < 16 ? ++typeCounts[direction][type] : 0;
    for (const Rule& rule : qAsConst(rules)) {
        // A rule for both ways still goes by separate counts: both:first=2 hits the first two
        // datagrams in each direction.
        if (rule.direction != direction && rule.direction != BothWays)
            continue;
        bool hit = false;
        switch (rule.selector) {
        case Rule::Every:
            hit = number % rule.n == 0;
            break;
        case Rule::First:
            hit = number <= rule.n;
            break;
        case Rule::Number:
            hit = number == rule.n;
            break;
        case Rule::Type:
            // With from 2 and times 3, the frames numbered 2, 3 and 4 of that type match.
            hit = type == rule.n && ofType >= rule.from && ofType < rule.from + rule.times;
            break;
        }
        if (!hit)
            continue;
        const QString event = QStringLiteral("%1 %2 #%3 %4")
                                  .arg(rule.duplicate ? QStringLiteral("doubled") : QStringLiteral("dropped"),
                                       QLatin1String(directionName(direction)))
                                  .arg(number)
                                  .arg(typeName(type));
        eventLog.append(event);
        emit ruleApplied(event);
        // The first rule that hits settles it, so the order of the list matters when several would
        // match.
        return rule.duplicate ? 2 : 0;
    }
    return 1;
}

void LossyProxy::fromProgram()
{
    while (front.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = front.receiveDatagram();
        // Each tunnel of the program has its own socket: answers go to the one that spoke last.
        program = datagram.senderAddress();
        programPort = quint16(datagram.senderPort());
        const int count = copies(ToRelay, datagram.data());
        for (int i = 0; i < count; ++i) {
            back.writeDatagram(datagram.data(), relayAddress, relayPort);
            // Counts copies sent on, so a doubled datagram adds 2 and a dropped one nothing.
            ++passedToRelay;
        }
    }
}

void LossyProxy::fromRelay()
{
    while (back.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = back.receiveDatagram();
        // Only the relay speaks through it, and only to a program that has spoken.
        if (programPort == 0 || quint16(datagram.senderPort()) != relayPort ||
            !datagram.senderAddress().isEqual(relayAddress, QHostAddress::TolerantConversion))
            continue;
        // Datagrams skipped above never get here, so strays do not shift the numbers that the
        // rules go by.
        const int count = copies(ToProgram, datagram.data());
        for (int i = 0; i < count; ++i) {
            front.writeDatagram(datagram.data(), program, programPort);
            ++passedToProgram;
        }
    }
}

} // namespace sim

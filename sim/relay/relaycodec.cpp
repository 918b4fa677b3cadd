/*
 * Builds and checks relay frames and computes the values used in the handshake. encode lays out
 * the header and payload, scrambles them and appends a CRC of the scrambled bytes; decode takes
 * the same steps backwards and fills the frame once its checks have passed. put and get keep the
 * multi-byte fields low byte first. The functions share no state, so the caller supplies session,
 * device and key text.
 */
#include "relaycodec.h"

#include "tunnelprotocol.h"

namespace sim {
namespace relaycodec {

namespace proto = core::tunnel;

// Shifts right with the reflected polynomial 0x8408, starts at 0xFFFF and inverts the result,
// which is the X-25 CRC: the text 123456789 gives 0x906E and empty input gives 0.
quint16 crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
    }
    return quint16(crc ^ 0xFFFF);
}

QByteArray scramble(QByteArray plain)
{
    // Byte 0 stays as it is, and each later byte depends on the already scrambled byte before it,
    // so the loop must run upwards.
    for (int i = 1; i < plain.size(); ++i) {
        const quint8 previous = quint8(plain.at(i - 1));
        plain[i] = char(quint8(plain.at(i)) ^ previous ^ proto::scrambleTable[previous]);
    }
    return plain;
}

QByteArray unscramble(QByteArray wire)
{
    // Running from the end keeps the byte before each position in its scrambled form, which is the
    // one scramble used; running upwards would read a decoded byte instead.
    for (int i = wire.size() - 1; i > 0; --i) {
        const quint8 previous = quint8(wire.at(i - 1));
        wire[i] = char(quint8(wire.at(i)) ^ previous ^ proto::scrambleTable[previous]);
    }
    return wire;
}

static void put(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

static quint64 get(const QByteArray& in, int offset, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(in.at(offset + i));
    return value;
}

QByteArray encode(quint8 flags, quint8 sessionByte, quint32 deviceId, quint8 typeByte,
                  const QByteArray& payload, int lengthField)
{
    QByteArray plain;
    plain.append(char(proto::frameMarker));
    plain.append(char(flags));
    plain.append(char(sessionByte));
    put(plain, deviceId, 4);
    plain.append(char(typeByte));
    // Any value from 0 up is written as given, even when it contradicts the payload; the field
    // keeps its low 16 bits.
    put(plain, lengthField >= 0 ? quint64(lengthField) : quint64(payload.size()), 2);
    plain.append(payload);
    QByteArray wire = scramble(plain);
    put(wire, crc16(wire), 2);
    return wire;
}

QByteArray decode(const QByteArray& datagram, bool ms, RelayFrame* frame)
{
    // This test must come first, as the steps below read at fixed offsets.
    if (datagram.size() < proto::headerSize + proto::trailerSize)
        return "short datagram";
    const QByteArray body = datagram.left(datagram.size() - 2);
    if (crc16(body) != get(datagram, datagram.size() - 2, 2))
        return "bad CRC";
    const QByteArray plain = unscramble(body);
    if (quint8(plain.at(0)) != proto::frameMarker)
        return "bad marker";
    const quint8 flags = quint8(plain.at(1));
    // The low nibble must match and the top three bits must be clear, which leaves 0x10 as the one
    // bit free to vary.
    if ((flags & 0x0F) != proto::flagsNibble || (flags & 0xE0))
        return "bad flags";
    const quint8 typeByte = quint8(plain.at(7));
    const bool wantsMs = ms && (typeByte & 0x0F) > proto::Heartbeat;
    // The flag must agree in both directions: set where it is not wanted is refused just like
    // absent where it is.
    if (bool(flags & proto::flagsMs) != wantsMs)
        return "ms flag mismatch";
    frame->flags = flags;
    frame->sessionByte = quint8(plain.at(2));
    frame->deviceId = quint32(get(plain, 3, 4));
    frame->typeByte = typeByte;
    // The length is not compared with the payload here; the relay's handlers decide what a
    // mismatch means.
    frame->length = quint16(get(plain, 8, 2));
    frame->payload = plain.mid(proto::headerSize);
    frame->wireSize = datagram.size();
    return QByteArray();
}

quint64 fnv1a64(const QByteArray& bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * 1099511628211ULL;
    return hash;
}

QByteArray proof(quint32 sessionValue, const QByteArray& keyText)
{
    const quint64 hash = fnv1a64(keyText);
    QByteArray out;
    // Folds the 64-bit hash into 32 bits: halves 0x11111111 and 0x22222222 give 0x33333333, which
    // is XORed with the session value.
    put(out, sessionValue ^ quint32(hash) ^ quint32(hash >> 32), 4);
    return out;
}

QByteArray unmaskPhone(const QByteArray& masked, const QByteArray& keyText)
{
    const quint32 low = quint32(fnv1a64(keyText));
    QByteArray phone = masked;
    // Each of the first 16 positions takes two bits of the hash, giving a shift of 2, 4, 6 or 8; a
    // character that is no digit stays but still uses up its position. Adding 20 keeps the
    // remainder positive: 3 with shift 8 gives 15 % 10 = 5.
    for (int j = 0; j < phone.size() && j < 16; ++j) {
        const char c = phone.at(j);
        if (c >= '0' && c <= '9') {
            const int shift = 2 + 2 * int((low >> (2 * j)) & 3);
            phone[j] = char('0' + ((c - '0') - shift + 20) % 10);
        }
    }
    return phone;
}

QByteArray normalisePhone(const QByteArray& phone)
{
    // The size test comes first because characters 0 and 1 are read after it.
    const bool international =
        phone.size() >= 10 && phone.at(0) != '+' && phone.at(0) != '0' && phone.at(1) != '0';
    return international ? '+' + phone : phone;
}

} // namespace relaycodec
} // namespace sim

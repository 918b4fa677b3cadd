#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sim {

// One frame as the relay sees it, after the checks.
struct RelayFrame
{
    quint8 flags = 0;
    quint8 sessionByte = 0;
    quint32 deviceId = 0;
    quint8 typeByte = 0;
    quint16 length = 0; // as the header says
    QByteArray payload; // every byte after the header
    int wireSize = 0;

    int type() const { return typeByte & 0x0F; }
};

// The relay's own frame codec, written from the protocol description (bitwise CRC,
// its own scramble loops), so that a mistake in the host's codec shows.
namespace relaycodec {

quint16 crc16(const QByteArray& bytes);
QByteArray scramble(QByteArray plain);
QByteArray unscramble(QByteArray wire);

// Header fields as given; the length field is taken from the payload unless lengthField >= 0.
QByteArray encode(quint8 flags, quint8 sessionByte, quint32 deviceId, quint8 typeByte,
                  const QByteArray& payload, int lengthField = -1);

// Empty error text when the datagram is a frame; ms tells whether types above 5 carry 0x10.
QByteArray decode(const QByteArray& datagram, bool ms, RelayFrame* frame);

quint64 fnv1a64(const QByteArray& bytes);
QByteArray proof(quint32 sessionValue, const QByteArray& keyText);
QByteArray unmaskPhone(const QByteArray& masked, const QByteArray& keyText);
QByteArray normalisePhone(const QByteArray& phone);

} // namespace relaycodec
} // namespace sim

#pragma once

// The simulated unit's own view of the wire format, written apart from the link's codec.

#include <QByteArray>

namespace kq31sim {

quint16 crc16Arc(const QByteArray& bytes);
// "head|HEX|CRC|$" with the payload and the CRC in upper-case hexadecimal.
QByteArray framedReply(const QByteArray& head, const QByteArray& payload);
QByteArray crcText(quint16 crc); // four upper-case digits

} // namespace kq31sim

/*
 * Builds the checksummed text frames of the simulated replies; the CRC covers the raw payload
 * bytes, not the head or the hex text.
 */
#include "simcodec.h"

namespace kq31sim {

quint16 crc16Arc(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QByteArray crcText(quint16 crc)
{
    // Padding keeps four digits: 0x1A becomes 001A.
    return QByteArray::number(crc, 16).rightJustified(4, '0').toUpper();
}

QByteArray framedReply(const QByteArray& head, const QByteArray& payload)
{
    return head + '|' + payload.toHex().toUpper() + '|' + crcText(crc16Arc(payload)) + "|$";
}

} // namespace kq31sim

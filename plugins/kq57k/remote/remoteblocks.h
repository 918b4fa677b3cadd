#pragma once

#include <QByteArray>

// What the remote link's source files share: the status block's layout, the bytes that end
// writes and commands, and the reading of little-endian fields.
namespace moduleKQ_57K::remoteblock {

// Status block layout.
constexpr int outputCountersAt = 0;
constexpr int inputCountersAt = 8;
constexpr int flagsAt = 24;
constexpr int rssiAt = 25;
constexpr int creditAt = 26;
constexpr int smsSentAt = 30;
constexpr int serviceSmsSentAt = 32;
constexpr int voltageAt = 34;
constexpr int imeiAt = 38;
constexpr int imeiSize = 16;
constexpr int operatorAt = 54;
constexpr int operatorSize = 21;
constexpr int firmwareAt = 75;
constexpr int firmwareSize = 8;
constexpr int hardwareAt = 83;
constexpr int hardwareSize = 8;
constexpr int serialAt = 91;
constexpr int serialSize = 16;
constexpr quint8 stateBits = 0xF3; // outputs X, Y and inputs A to D

// Trailing bytes of writes and commands: the last one names this program in the unit's log.
inline constexpr char originBytes[] = {0x01, 0x10};

inline quint32 le(const QByteArray& block, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(block.at(offset + i));
    return value;
}

} // namespace moduleKQ_57K::remoteblock

/*
 * Reads a firmware file into memory and checks it against the checksum in its header. load() keeps
 * the bytes and both checksums for the accessors, so it has to run first; after a mismatch all of
 * them stay available for comparison.
 */
#include "firmwarefile.h"

#include <QFile>
#include <QtEndian>

#include <array>

namespace moduleKQ_57K {

namespace {
constexpr int identificationSize = 8;
constexpr int crcOffset = 16;

// Entry n is what eight shift steps make of the byte n. For 128, seven plain shifts leave 1 and
// the eighth gives 0xEDB88320.
std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
} // namespace

quint32 firmwareCrc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = makeCrcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QString FirmwareFile::identificationOf(const QByteArray& data)
{
    QByteArray head = data.left(identificationSize);
    const int zero = head.indexOf('\0');
    if (zero >= 0) {
        // Cut at the padding: a zero byte inside the text would end up in the update record.
        head.truncate(zero);
    } else if (head.endsWith(' ')) {
        head.chop(1);
    }
    return QString::fromLocal8Bit(head.constData(), head.size());
}

FirmwareFile::Status FirmwareFile::load(const QString& path)
{
    data.clear();
    stored = computed = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Unreadable;
    data = file.readAll();
    // Guards the read below: the checksum takes bytes 16 to 19, so 20 bytes are the least that
    // will do.
    if (data.size() < headerSize)
        return Status::TooShort;
    stored = qFromLittleEndian<quint32>(data.constData() + crcOffset);
    // A copy is changed, so data keeps the checksum bytes as read.
    QByteArray zeroed = data;
    zeroed.replace(crcOffset, 4, QByteArray(4, '\0'));
    computed = firmwareCrc32(zeroed);
    return computed == stored ? Status::Ok : Status::CrcMismatch;
}

} // namespace moduleKQ_57K

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

namespace kq57ktest {

// The zlib CRC-32, computed here so that firmware files are made independently of the link.
inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An image body: the same bytes for the same size and seed.
inline QByteArray firmwareBody(int size, int seed)
{
    QByteArray body;
    for (int i = 0; i < size; ++i)
        body += char((i * 37 + seed) & 0xff);
    return body;
}

// A firmware file: version head, 8 unused bytes, the CRC-32 (little-endian), then the body;
// false when it cannot be written.
inline bool writeFirmware(const QString& path, const QByteArray& head, const QByteArray& body)
{
    QByteArray data = head.leftJustified(8, '\0', true) + QByteArray(8, '\0') + QByteArray(4, '\0') + body;
    qToLittleEndian(crc32(data), data.data() + 16);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace kq57ktest

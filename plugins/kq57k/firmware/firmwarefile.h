#pragma once

#include <QByteArray>
#include <QString>

namespace moduleKQ_57K {

// CRC-32 as zlib computes it (reflected 0xEDB88320, start and final complement 0xFFFFFFFF);
// 0 for no bytes.
quint32 firmwareCrc32(const QByteArray& data);

// A KQ-57K firmware file: 8 bytes of identification text, 8 unused, the CRC-32 of the whole
// file with its own four bytes taken as zero (little-endian), then the body for the bootloader.
class FirmwareFile
{
public:
    enum class Status
    {
        Ok,
        Unreadable,
        TooShort,
        CrcMismatch
    };

    static constexpr int headerSize = 20;

    Status load(const QString& path);

    // The first 8 bytes as text in the computer's 8-bit encoding, without their zero padding
    // and without one trailing blank.
    static QString identificationOf(const QByteArray& data);

    QString identification() const { return identificationOf(data); }
    qint64 size() const { return data.size(); }
    QByteArray body() const { return data.mid(headerSize); }
    quint32 storedCrc() const { return stored; }
    quint32 computedCrc() const { return computed; }

private:
    QByteArray data;
    quint32 stored = 0;
    quint32 computed = 0;
};

} // namespace moduleKQ_57K

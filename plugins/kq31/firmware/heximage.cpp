/*
 * Turns firmware text made of colon-led hex records into a flat memory image and cuts that image
 * into equal blocks. The constructor parses leniently and reports no errors, so a text should pass
 * check() first, which tests form, checksums, range and overlaps. The firmware's own first bytes
 * are kept aside for startBytes(), while the image carries FixedStartBytes in their place. block()
 * reads at a given index; nextBlock() walks the image with a cursor that rewind() resets.
 */
#include "heximage.h"

#include <QBitArray>
#include <QDebug>

namespace moduleKQ_31 {

const QByteArray HexImage::FixedStartBytes = QByteArray::fromHex("81ef7ef0");

namespace {
// Firmware files come with CR LF, LF or CR line ends; an empty piece is no record either way.
QStringList splitLines(const QByteArray& text)
{
    QStringList lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << QString::fromLatin1(text.constData() + start, i - start);
        // CR LF is one line end; taken as two, it would add an empty line and shift the line
        // numbers check() reports.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    lines << QString::fromLatin1(text.constData() + start, text.size() - start);
    return lines;
}

// Empty or malformed digits give 0, so check() tests isHexDigits() before relying on this.
int hexValue(const QString& digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok, 16);
    return ok ? value : 0;
}

bool isHexDigits(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}
} // namespace

HexImage::HexImage() : startBytes_(4, '\0') {}

HexImage::HexImage(const QByteArray& text, int blockSize)
    : startBytes_(4, '\0'), blockSize_(blockSize > 0 ? blockSize : DefaultBlockSize), hexText(text)
{
    const QStringList lines = splitLines(text);
    for (const QString& line : lines) {
        // The colon is at column 0, the length at 1, the address at 3, the type at 7 and the data
        // at 9. So ":020010001234A8" gives length 2, address 0x10 and data "1234".
        if (line.mid(7, 2) != QLatin1String("00"))
            continue;
        HexRecord record;
        record.line = line;
        record.length = hexValue(line.mid(1, 2));
        record.address = hexValue(line.mid(3, 4));
        record.data = line.mid(9, 2 * record.length);
        records_.append(record);
        // The image reaches as far as the highest record, whatever their order.
        imageLength_ = qMax(imageLength_, record.address + record.length);
    }
    // Addresses that no record covers keep 0xFF.
    image_ = QByteArray(imageLength_, char(0xFF));
    for (const HexRecord& record : qAsConst(records_)) {
        for (int i = 0; 2 * i + 1 < record.data.size() && record.address + i < image_.size(); ++i)
            image_[record.address + i] = char(hexValue(record.data.mid(2 * i, 2)));
    }
    qDebug() << "ParseFile";
    // Has to happen before the replace below, which overwrites these bytes.
    startBytes_ = image_.left(FixedStartBytes.size());
    // In a shorter image resize() leaves the added bytes unset; the replace then fills all four.
    if (image_.size() < FixedStartBytes.size())
        image_.resize(FixedStartBytes.size());
    image_.replace(0, FixedStartBytes.size(), FixedStartBytes);
}

bool HexImage::check(const QByteArray& text, QString* problem)
{
    const auto refuse = [problem](const QString& reason) {
        if (problem)
            *problem = reason;
        return false;
    };
    if (text.size() > MaxTextSize)
        return refuse(QStringLiteral("file of %1 bytes is too large").arg(text.size()));
    QBitArray written(ImageLimit);
    int dataBytes = 0;
    const QStringList lines = splitLines(text);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        if (line.isEmpty())
            continue;
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        if (!line.startsWith(QLatin1Char(':')))
            return refuse(where + QStringLiteral("does not start with a colon"));
        const QString digits = line.mid(1);
        if (digits.size() < 10 || digits.size() % 2 != 0 || !isHexDigits(digits))
            return refuse(where + QStringLiteral("is not a record"));
        const int length = hexValue(digits.left(2));
        // Ten digits hold length, address, type and checksum; the rest is data at two digits per
        // byte.
        if (digits.size() != 10 + 2 * length)
            return refuse(where + QStringLiteral("length field does not match the line"));
        int sum = 0;
        for (int i = 0; i < digits.size(); i += 2)
            sum += hexValue(digits.mid(i, 2));
        // The checksum byte brings the low byte of the sum to 0: for ":0100000041BE", 0x01 + 0x41
        // + 0xBE = 0x100.
        if ((sum & 0xFF) != 0)
            return refuse(where + QStringLiteral("checksum does not match"));
        if (digits.mid(6, 2) != QLatin1String("00"))
            continue;
        const int address = hexValue(digits.mid(2, 4));
        if (address + length > ImageLimit)
            return refuse(where + QStringLiteral("data beyond 0x%1").arg(ImageLimit, 0, 16));
        for (int a = address; a < address + length; ++a) {
            // One bit per address: records may come in any order, but no address may be written
            // twice.
            if (written.testBit(a))
                return refuse(where + QStringLiteral("overlaps an earlier record at 0x%1").arg(a, 0, 16));
            written.setBit(a);
        }
        dataBytes += length;
    }
    if (dataBytes == 0)
        return refuse(QStringLiteral("no data records"));
    return true;
}

QByteArray HexImage::block(int index)
{
    const int length = image_.size();
    // With 4000 bytes in blocks of 3840, index 0 is full, index 1 holds 160 bytes and 3680 of
    // 0xFF, and index 2 is past the end.
    if (index < 0 || index > length / blockSize_) {
        blockCursor = 0;
        return QByteArray();
    }
    QByteArray bytes = image_.mid(index * blockSize_, blockSize_);
    bytes.append(QByteArray(blockSize_ - bytes.size(), char(0xFF)));
    return bytes;
}

QByteArray HexImage::nextBlock()
{
    const QByteArray bytes = block(blockCursor);
    // The empty block ends a walk and puts the cursor back at the start.
    blockCursor = bytes.isEmpty() ? 0 : blockCursor + 1;
    return bytes;
}

} // namespace moduleKQ_31

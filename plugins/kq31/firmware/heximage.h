#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace moduleKQ_31 {

// One data record of a firmware text.
struct HexRecord
{
    QString line;
    int length = 0;
    int address = 0;
    QString data;
};

// The unit's program memory as a firmware text describes it, handed out in blocks.
class HexImage
{
public:
    static constexpr int DefaultBlockSize = 3840;
    // The read-back covers this much program memory, so a longer image could never be confirmed.
    static constexpr int ImageLimit = 0xF400;
    // Far above any firmware text for ImageLimit bytes; a larger file is not firmware.
    static constexpr int MaxTextSize = 1024 * 1024;
    // Written at addresses 0-3 in place of the firmware's own first bytes, until the start block.
    static const QByteArray FixedStartBytes;

    HexImage();
    HexImage(const QByteArray& text, int blockSize);

    // Whether the text is well-formed firmware that fits the unit; checked before the unit is
    // touched, since the upload erases the program memory first. problem gets the reason.
    static bool check(const QByteArray& text, QString* problem = nullptr);

    QByteArray nextBlock();
    QByteArray block(int index);
    // The next nextBlock() returns the first block.
    void rewind() { blockCursor = 0; }
    QByteArray startBytes() const { return startBytes_; }
    QByteArray image() const { return image_; }
    QList<HexRecord> records() const { return records_; }
    int imageLength() const { return imageLength_; }
    int blockSize() const { return blockSize_; }

private:
    QByteArray startBytes_;
    int imageLength_ = 0;
    int blockCursor = 0;
    int blockSize_ = DefaultBlockSize;
    QByteArray hexText;
    QByteArray image_;
    QList<HexRecord> records_;
};

} // namespace moduleKQ_31

// The configuration image builder and the payload helpers of the link.

#include "kq31command.h"
#include "localconnector.h"

#include <QDebug>

#include <cmath>

namespace moduleKQ_31 {

// The two ranges are the 4-byte fields that buildConfigImage() writes at 0x014 and 0x183. They
// must move together with those fields, or the log would show the bytes in clear.
bool LocalConnector::isSecretOffset(int offset)
{
    return (offset >= 0x014 && offset <= 0x017) || (offset >= 0x183 && offset <= 0x186);
}

// Fills the whole field, so a short text leaves nothing old behind it: "AB" at width 4 gives 41 42
// 00 00. A text of full width has no closing zero. The secret flag hides the text in the log only;
// the image gets it unchanged. The offset must not be negative.
void LocalConnector::writeImageText(QByteArray& image, int offset, const QString& text, int width,
                                    bool secret)
{
    QString field = text.left(width);
    qDebug().noquote() << "Image text" << offset << ":" << (secret ? QStringLiteral("****") : field);
    // Latin-1, with "?" for what it cannot hold, padded with zero bytes.
    const QByteArray bytes = field.toLatin1();
    for (int i = 0; i < width && offset + i < image.size(); ++i)
        image[offset + i] = i < bytes.size() ? bytes.at(i) : '\0';
}

// Flags are stored as the characters '1' and '0' (0x31 and 0x30), not as the numbers 1 and 0.
void LocalConnector::writeImageFlag(QByteArray& image, int offset, bool value)
{
    writeImageByte(image, offset, value ? '1' : '0');
}

// An offset outside the image is ignored, which also covers the flags and words written through
// this method.
void LocalConnector::writeImageByte(QByteArray& image, int offset, char value)
{
    if (offset >= 0 && offset < image.size())
        image[offset] = value;
}

// Adds no padding: bytes behind a short array keep their value, which is zero in a freshly built
// image.
void LocalConnector::writeImageBytes(QByteArray& image, int offset, const QByteArray& bytes)
{
    for (int i = 0; i < bytes.size() && offset + i < image.size(); ++i)
        image[offset + i] = bytes.at(i);
}

// High byte first: 0x1234 puts 0x12 at the offset and 0x34 behind it.
void LocalConnector::writeImageWord(QByteArray& image, int offset, quint16 value)
{
    writeImageByte(image, offset, char(value >> 8));
    writeImageByte(image, offset + 1, char(value & 0xFF));
}

// Seconds since midnight in three bytes, high byte first. Two would not do, as 23:59:59 is 86399
// seconds, written as 01 51 7F.
QByteArray LocalConnector::encodeTimeOfDay(const QTime& time)
{
    // A time without a value is written as midnight.
    const quint32 seconds =
        time.isValid() ? quint32(time.hour() * 3600 + time.minute() * 60 + time.second()) : 0;
    QByteArray bytes(3, '\0');
    bytes[0] = char((seconds >> 16) & 0xFF);
    bytes[1] = char((seconds >> 8) & 0xFF);
    bytes[2] = char(seconds & 0xFF);
    return bytes;
}

// One binary byte each for hour and minute: 18:30 gives 12 1E. A time without a value stays 00 00,
// the same as midnight.
QByteArray LocalConnector::encodeTimeHM(const QTime& time)
{
    QByteArray bytes(2, '\0');
    if (time.isValid()) {
        bytes[0] = char(time.hour());
        bytes[1] = char(time.minute());
    }
    return bytes;
}

// Multiplies, rounds a fraction up and writes 32 bits, high byte first: 0.25 × 10 is 2.5 and
// becomes 3, written as 00 00 00 03. Zero and negative products give 0.
QByteArray LocalConnector::encodeScaledCount(double value, quint16 multiplier)
{
    double product = value * multiplier;
    // A product that should be whole but lies a rounding error above it (1.1 × 10) stays whole.
    // That error is at most a step of the value's last binary digit times the multiplier, plus one
    // of the product's; a genuine fraction (333333.667 × 3) is many steps away from the whole.
    const double whole = std::round(product);
    // The distance to the next larger double is the size of the last binary digit at that
    // magnitude, so the tolerance grows with the numbers instead of being fixed.
    const double valueStep = std::nextafter(std::fabs(value), HUGE_VAL) - std::fabs(value);
    const double productStep = std::nextafter(std::fabs(product), HUGE_VAL) - std::fabs(product);
    // Without this, ceil() would add a whole impulse for a rounding error: 0.07 × 100 comes out
    // slightly above 7 and would be written as 8.
    if (std::fabs(product - whole) <= 2 * (valueStep * multiplier + productStep))
        product = whole;
    quint32 count = 0;
    if (product > 0) {
        const double rounded = std::ceil(product);
        // The limit is tested before the cast, because converting a double that does not fit
        // quint32 is undefined.
        if (rounded > 4294967295.0) {
            qDebug() << "Scaled counter value" << rounded << "does not fit 32 bits; written as 4294967295";
            count = 0xFFFFFFFFu;
        } else {
            count = quint32(rounded);
        }
    }
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((count >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// Bit 7 is the sign and the lower seven bits the amount, not two's complement: -5 becomes 0x85, 5
// stays 0x05. The form holds -127 to 127.
quint8 LocalConnector::toSignMagnitude(qint8 value)
{
    const int magnitude = std::abs(int(value)) & 0x7F;
    return quint8(value < 0 ? 0x80 | magnitude : magnitude);
}

// The reverse of toSignMagnitude(): 0x85 gives -5. Both 0x00 and 0x80 give 0.
qint8 LocalConnector::fromSignMagnitude(quint8 byte)
{
    const int magnitude = byte & 0x7F;
    return qint8((byte & 0x80) ? -magnitude : magnitude);
}

// A range that leaves the image gives an empty text, never a shortened block.
QString LocalConnector::blockHex(const QByteArray& image, int offset, int length)
{
    if (offset < 0 || length < 0 || offset + length > image.size())
        return QString();
    return QString::fromLatin1(image.mid(offset, length).toHex());
}

// The CRC covers the raw bytes, not their hex digits. Padding keeps the field at four digits, so
// 0xA1 is written as 00a1.
QString LocalConnector::blockCrcHex(const QByteArray& image, int offset, int length)
{
    return QString::number(replyCrc16(image.mid(offset, length)), 16).rightJustified(4, QLatin1Char('0'));
}

// Blocks run from 0 to 4, as 500 bytes are sent in pieces of 100; block 1 starts at offset 100.
// The payload is 200 hex digits, followed by the block's own CRC.
QString LocalConnector::configFrame(const QByteArray& image, int block)
{
    const int offset = ConfigBlockSize * block;
    return (QStringLiteral("$WR_CONFIG|%1|").arg(block) + blockHex(image, offset, ConfigBlockSize) +
            QLatin1Char('|') + blockCrcHex(image, offset, ConfigBlockSize) + QStringLiteral("|$"))
        .toUpper();
}

// Each field has a fixed offset and width, so changing one width means moving the fields behind
// it. Bytes that no field covers, such as 0x14E and 0x18A to 0x190, stay zero. lastImage does not
// influence the result; it is only compared in the log.
QByteArray LocalConnector::buildConfigImage(KQ31_Config c, const QByteArray& lastImage)
{
    QByteArray image(ConfigImageSize, '\0');
    writeImageText(image, 0x000, c.name.toUpper(), 20);
    writeImageText(image, 0x014, c.password, 4, true);
    writeImageFlag(image, 0x018, c.passwordForSmsControl);
    writeImageFlag(image, 0x019, c.passwordToStart);
    // The room up to 0x069 takes ten numbers of 8 bytes, and the room from 0x06A to 0x07D ten
    // words of rights. More users would overwrite the fields behind. Cutting the encoded number to
    // 8 bytes keeps it out of the next user's slot.
    for (int i = 0; i < KQ31_Config::UserCount; ++i) {
        writeImageBytes(image, 0x01A + 8 * i, KQ31Command::encodePhone(c.phones.value(i)).toLatin1().left(8));
        // Bits 0 to 6 carry no right.
        writeImageWord(image, 0x06A + 2 * i, c.rights.value(i) & 0xFF80);
    }
    writeImageText(image, 0x07E, c.in1OnReport, 20);
    writeImageText(image, 0x092, c.in1OffReport, 20);
    writeImageByte(image, 0x0A6, char(c.in1Delay));
    writeImageText(image, 0x0A7, c.in2OnReport, 20);
    writeImageText(image, 0x0BB, c.in2OffReport, 20);
    writeImageByte(image, 0x0CF, char(c.in2Delay));
    writeImageText(image, 0x0D0, c.rel1OnReport, 20);
    writeImageText(image, 0x0E4, c.rel1OffReport, 20);
    writeImageText(image, 0x0F8, c.rel1OnCommand, 10);
    writeImageText(image, 0x102, c.rel1OffCommand, 10);
    writeImageBytes(image, 0x10C, encodeTimeOfDay(c.rel1OnTime));
    writeImageText(image, 0x10F, c.rel2OnReport, 20);
    writeImageText(image, 0x123, c.rel2OffReport, 20);
    writeImageText(image, 0x137, c.rel2OnCommand, 10);
    writeImageText(image, 0x141, c.rel2OffCommand, 10);
    writeImageBytes(image, 0x14B, encodeTimeOfDay(c.rel2OnTime));
    // The field holds only a flag, so every non-zero state is written as '1'.
    writeImageFlag(image, 0x14F, c.powerRestoreState != 0);
    writeImageByte(image, 0x150, char(toSignMagnitude(c.upperTempLimit)));
    writeImageByte(image, 0x151, char(toSignMagnitude(c.lowerTempLimit)));
    writeImageFlag(image, 0x152, c.thermometerMode);
    writeImageByte(image, 0x153, char(toSignMagnitude(c.comfortTemp)));
    writeImageByte(image, 0x154, char(toSignMagnitude(c.economyTemp)));
    writeImageByte(image, 0x155, char(c.hysteresis));
    writeImageFlag(image, 0x156, c.thermostatMode);
    writeImageFlag(image, 0x157, c.reservedFlag);
    // The start value is stored in impulses, so it depends on the impulsesPerUnit written at
    // 0x161: 12.5 units at 100 impulses give 1250, or 00 00 04 E2.
    writeImageBytes(image, 0x158, encodeScaledCount(c.counterStartValue, c.impulsesPerUnit));
    writeImageFlag(image, 0x15C, c.counterResetRequest);
    writeImageFlag(image, 0x15D, c.historyResetRequest);
    writeImageText(image, 0x15E, c.counterUnit, 3);
    writeImageWord(image, 0x161, c.impulsesPerUnit);
    writeImageFlag(image, 0x163, c.counterMode);
    writeImageFlag(image, 0x164, c.creditCheck);
    writeImageText(image, 0x165, c.creditCommand, 10);
    writeImageByte(image, 0x16F, char(c.creditPosition));
    writeImageWord(image, 0x170, c.creditLowLimit);
    writeImageByte(image, 0x172, char(c.creditPeriod));
    writeImageBytes(image, 0x173, encodeTimeHM(c.creditTime));
    writeImageFlag(image, 0x175, c.smsLimitActive);
    writeImageByte(image, 0x176, char(c.smsLimit));
    writeImageFlag(image, 0x177, c.reportPowerDropout);
    writeImageFlag(image, 0x178, c.reportLowBattery);
    writeImageFlag(image, 0x179, c.reportSensorFault);
    writeImageFlag(image, 0x17A, c.reportTempHigh);
    writeImageFlag(image, 0x17B, c.reportTempLow);
    writeImageFlag(image, 0x17C, c.reportLowCredit);
    writeImageFlag(image, 0x17D, c.reportSmsLimit);
    writeImageFlag(image, 0x17E, c.reportForwardSms);
    writeImageFlag(image, 0x17F, c.autoSmsActive);
    writeImageByte(image, 0x180, char(c.autoSmsPeriod));
    writeImageBytes(image, 0x181, encodeTimeHM(c.autoSmsTime));
    writeImageText(image, 0x183, c.simPin, 4, true);
    writeImageFlag(image, 0x187, c.reportPowerDelay);
    writeImageFlag(image, 0x188, c.in1SwitchesRel1);
    writeImageFlag(image, 0x189, c.in1Inverted);
    writeImageBytes(image, 0x191, KQ31Command::encodePhone(c.ownPhone).toLatin1().left(8));

    // With the default empty lastImage the common length is 0 and nothing is logged.
    const int common = qMin(image.size(), lastImage.size());
    for (int i = 0; i < common; ++i) {
        if (isSecretOffset(i)) {
            qDebug().noquote() << QStringLiteral("i=%1 : **,**").arg(i);
            continue;
        }
        qDebug().noquote() << QStringLiteral("i=%1 : %2,%3")
                                  .arg(i)
                                  .arg(quint8(image.at(i)), 2, 16, QLatin1Char('0'))
                                  .arg(quint8(lastImage.at(i)), 2, 16, QLatin1Char('0'));
    }
    return image;
}

// Two digits make one byte: "4F" gives 4 * 16 + 15 = 0x4F. An odd length gives an empty result, as
// does empty input.
QByteArray LocalConnector::decodeHexPayload(const QByteArray& hexText)
{
    if (hexText.size() % 2) {
        qDebug() << "Paket ma lichy pocet !";
        return QByteArray();
    }
    auto value = [](char c) {
        const int code = quint8(c);
        // 'A' is 65, so 55 leads to 10. A lower-case 'a' gives 42, and the masks below cut that to
        // the same digit, so both cases decode alike.
        return (code >= '0' && code <= '9') ? code - '0' : code - 55;
    };
    QByteArray bytes(hexText.size() / 2, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        const int high = (value(hexText.at(2 * i)) * 16) & 0xFF;
        const int low = value(hexText.at(2 * i + 1)) & 0x0F;
        bytes[i] = char(high | low);
    }
    return bytes;
}

// Works low bit first with the reflected polynomial 0xA001. Starting from 0, empty input and a
// block of zero bytes both give 0; the single byte 0x01 gives 0xC0C1.
quint16 LocalConnector::replyCrc16(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

// Types without a case of their own, unsigned integers among them, give an empty text.
QString LocalConnector::itemValueText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Scaled by 1000 and kept to six significant digits: 1.5 becomes "1500", while 1234.567
        // becomes "1.23457e+06".
        return QString::number(value.toDouble() * 1000, 'g', 6);
    case QMetaType::QString:
        return value.toString();
    default:
        return QString();
    }
}

} // namespace moduleKQ_31

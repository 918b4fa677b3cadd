/*
 * Translates the unit's fixed-layout byte images into structures for configuration, status and
 * system information, and converts phone numbers in both directions. Each parser returns a default
 * structure for an empty payload; otherwise it pads a short one with zero bytes and reads fields
 * at fixed offsets through small helpers. Numbers of several bytes have the high byte first, and
 * texts end at a null or at the field width. No state is kept between calls.
 */
#include "kq31command.h"

#include "localconnector.h"

#include <QDebug>

namespace moduleKQ_31 {

namespace {
quint8 byteAt(const QByteArray& image, int offset)
{
    // Unsigned, because a plain char may be signed and 0x80 would then widen to a negative value.
    return quint8(image.at(offset));
}

bool flagAt(const QByteArray& image, int offset)
{
    // Only the character '1' is true; a binary 1 is not.
    return image.at(offset) == '1';
}

quint32 longAt(const QByteArray& image, int offset)
{
    // The bytes 00 01 86 A0 give 100000.
    return quint32(byteAt(image, offset)) << 24 | quint32(byteAt(image, offset + 1)) << 16 |
           quint32(byteAt(image, offset + 2)) << 8 | byteAt(image, offset + 3);
}

qint8 temperatureAt(const QByteArray& image, int offset)
{
    return LocalConnector::fromSignMagnitude(byteAt(image, offset));
}

// A 14-character text in groups joined by "-"; other lengths unchanged.
QString grouped(const QString& text, std::initializer_list<int> sizes)
{
    if (text.size() != 14)
        return text;
    // Sizes {4, 2, 4, 4} turn ABCDEFGHIJKLMN into ABCD-EF-GHIJ-KLMN; they must add up to 14, or
    // characters are lost.
    QStringList parts;
    int from = 0;
    for (int size : sizes) {
        parts << text.mid(from, size);
        from += size;
    }
    return parts.join(QLatin1Char('-'));
}
} // namespace

QString KQ31Command::decodeText(const QByteArray& image, int offset, int width)
{
    const QByteArray field = image.mid(offset, width);
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

QString KQ31Command::decodePhone(const QByteArray& bytes)
{
    // Each half byte is one character, high half first, and F is filler: B4 20 12 3F gives
    // +420123. The replacements look for capitals, while toHex() writes small letters.
    QString text = QString::fromLatin1(bytes.toHex().toUpper());
    text.replace(QLatin1Char('A'), QLatin1Char('*'));
    text.replace(QLatin1Char('B'), QLatin1Char('+'));
    text.replace(QLatin1Char('C'), QLatin1Char('#'));
    text.replace(QLatin1Char('D'), QLatin1Char(' '));
    text.remove(QLatin1Char('F'));
    return text;
}

QString KQ31Command::encodePhone(const QString& phone)
{
    QList<quint8> codes;
    for (const QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            codes << quint8(c.unicode() - '0');
        else if (c == QLatin1Char('*'))
            codes << 0xA;
        else if (c == QLatin1Char('+'))
            codes << 0xB;
        else if (c == QLatin1Char('#'))
            codes << 0xC;
        else if (c == QLatin1Char(' '))
            codes << 0xD;
        // Characters a phone number cannot hold are left out.
    }
    // F fills the number up to 16 codes, or to an even count beyond that: +420123 becomes B4 20 12
    // 3F FF FF FF FF.
    while (codes.size() < 16 || codes.size() % 2)
        codes << 0xF;
    QString packed;
    // Each QChar carries one packed byte, 0 to 255, not a readable character.
    for (int i = 0; i < codes.size(); i += 2)
        packed += QChar(ushort(codes.at(i) << 4 | codes.at(i + 1)));
    return packed;
}

QTime KQ31Command::decodeTimeOfDay(const QByteArray& bytes)
{
    // Cut or padded to exactly three bytes, so that at() stays in range.
    const QByteArray b = bytes.leftJustified(3, '\0', true);
    const quint32 seconds = quint32(quint8(b.at(0))) << 16 | quint32(quint8(b.at(1))) << 8 | quint8(b.at(2));
    // 01 51 7F is 86399 and gives 23:59:59; one second more is no time of day and gives an invalid
    // QTime.
    if (seconds >= 86400)
        return QTime();
    return QTime(int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
}

QTime KQ31Command::decodeTimeHM(const QByteArray& bytes)
{
    const QByteArray b = bytes.leftJustified(2, '\0', true);
    const int hour = quint8(b.at(0));
    const int minute = quint8(b.at(1));
    // 06 1E is 06:30; an hour of 24 gives an invalid QTime.
    if (hour > 23 || minute > 59)
        return QTime();
    return QTime(hour, minute, 0);
}

quint16 KQ31Command::decodeWord(const QByteArray& bytes)
{
    // Padding goes on the right, so a lone 01 reads as 256, while 01 2C reads as 300.
    const QByteArray b = bytes.leftJustified(2, '\0', true);
    return quint16(quint8(b.at(0)) << 8 | quint8(b.at(1)));
}

QDateTime KQ31Command::parseStatusDateTime(const QString& text)
{
    // The format fills 19 characters, so blanks around the text must go before matching; text that
    // does not fit gives an invalid date.
    QDateTime time = QDateTime::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    time.setTimeSpec(Qt::LocalTime);
    return time;
}

// ConfigDecodedSize must exceed 0x189, the highest offset read through at(), because a short
// payload is padded only that far.
KQ31_Config KQ31Command::parseConfig(const QByteArray& payload)
{
    KQ31_Config c;
    if (payload.isEmpty())
        return c;
    // Missing bytes of a short payload read as zero.
    const QByteArray image = payload.leftJustified(ConfigDecodedSize, '\0');
    c.name = decodeText(image, 0x000, 20);
    c.password = decodeText(image, 0x014, 4);
    c.passwordForSmsControl = flagAt(image, 0x018);
    c.passwordToStart = flagAt(image, 0x019);
    for (int i = 0; i < KQ31_Config::UserCount; ++i) {
        // User 3 has the phone at 0x032 and the rights at 0x070. The layout has room for ten
        // users: phones end at 0x06A and rights at 0x07E, where the reports begin.
        c.phones[i] = decodePhone(image.mid(0x01A + 8 * i, 8));
        qDebug().noquote() << "Phone num: " << c.phones.at(i);
        // Only the upper nine bits are kept: 0x8081 becomes 0x8080.
        c.rights[i] = decodeWord(image.mid(0x06A + 2 * i, 2)) & 0xFF80;
    }
    c.in1OnReport = decodeText(image, 0x07E, 20);
    c.in1OffReport = decodeText(image, 0x092, 20);
    c.in1Delay = byteAt(image, 0x0A6);
    c.in2OnReport = decodeText(image, 0x0A7, 20);
    c.in2OffReport = decodeText(image, 0x0BB, 20);
    c.in2Delay = byteAt(image, 0x0CF);
    c.rel1OnReport = decodeText(image, 0x0D0, 20);
    c.rel1OffReport = decodeText(image, 0x0E4, 20);
    c.rel1OnCommand = decodeText(image, 0x0F8, 10);
    c.rel1OffCommand = decodeText(image, 0x102, 10);
    // The relay times are seconds in three bytes, unlike the hour and minute pairs at 0x173 and
    // 0x181.
    c.rel1OnTime = decodeTimeOfDay(image.mid(0x10C, 3));
    c.rel2OnReport = decodeText(image, 0x10F, 20);
    c.rel2OffReport = decodeText(image, 0x123, 20);
    c.rel2OnCommand = decodeText(image, 0x137, 10);
    c.rel2OffCommand = decodeText(image, 0x141, 10);
    c.rel2OnTime = decodeTimeOfDay(image.mid(0x14B, 3));
    c.powerRestoreState = flagAt(image, 0x14F) ? 1 : 0;
    c.upperTempLimit = temperatureAt(image, 0x150);
    c.lowerTempLimit = temperatureAt(image, 0x151);
    c.thermometerMode = flagAt(image, 0x152);
    c.comfortTemp = temperatureAt(image, 0x153);
    c.economyTemp = temperatureAt(image, 0x154);
    c.hysteresis = byteAt(image, 0x155);
    c.thermostatMode = flagAt(image, 0x156);
    c.reservedFlag = flagAt(image, 0x157);
    // 0x158, the counter value to set, is written only.
    c.counterResetRequest = flagAt(image, 0x15C);
    c.historyResetRequest = flagAt(image, 0x15D);
    c.counterUnit = decodeText(image, 0x15E, 3);
    c.impulsesPerUnit = decodeWord(image.mid(0x161, 2));
    c.counterMode = flagAt(image, 0x163);
    c.creditCheck = flagAt(image, 0x164);
    c.creditCommand = decodeText(image, 0x165, 10);
    c.creditPosition = byteAt(image, 0x16F);
    c.creditLowLimit = decodeWord(image.mid(0x170, 2));
    c.creditPeriod = byteAt(image, 0x172);
    c.creditTime = decodeTimeHM(image.mid(0x173, 2));
    c.smsLimitActive = flagAt(image, 0x175);
    c.smsLimit = byteAt(image, 0x176);
    c.reportPowerDropout = flagAt(image, 0x177);
    c.reportLowBattery = flagAt(image, 0x178);
    c.reportSensorFault = flagAt(image, 0x179);
    c.reportTempHigh = flagAt(image, 0x17A);
    c.reportTempLow = flagAt(image, 0x17B);
    c.reportLowCredit = flagAt(image, 0x17C);
    c.reportSmsLimit = flagAt(image, 0x17D);
    c.reportForwardSms = flagAt(image, 0x17E);
    c.autoSmsActive = flagAt(image, 0x17F);
    c.autoSmsPeriod = byteAt(image, 0x180);
    c.autoSmsTime = decodeTimeHM(image.mid(0x181, 2));
    c.simPin = decodeText(image, 0x183, 4);
    c.reportPowerDelay = flagAt(image, 0x187);
    c.in1SwitchesRel1 = flagAt(image, 0x188);
    c.in1Inverted = flagAt(image, 0x189);
    c.ownPhone = decodePhone(image.mid(0x191, 8));
    qDebug().noquote() << "Phone num: " << c.ownPhone;
    return c;
}

KQ31StatusData KQ31Command::parseStatus(const QByteArray& payload)
{
    KQ31StatusData s;
    if (payload.isEmpty())
        return s;
    const QByteArray image = payload.leftJustified(StatusSize, '\0');
    s.input1Active = flagAt(image, 0x00);
    s.input2Active = flagAt(image, 0x01);
    s.operatorName = decodeText(image, 0x03, 20);
    // Read as signed: 0xFF becomes -1.
    s.signalPercent = qint8(image.at(0x17));
    s.reserved1 = decodeWord(image.mid(0x18, 2));
    s.relay1On = flagAt(image, 0x1A);
    s.relay2On = flagAt(image, 0x1B);
    s.smsSentToday = qint8(image.at(0x1C));
    s.reservedFlag = flagAt(image, 0x1D);
    s.temperature = decodeWord(image.mid(0x1E, 2));
    s.mainsPower = flagAt(image, 0x20);
    s.batteryPercent = qint8(image.at(0x21));
    s.deviceTime = parseStatusDateTime(decodeText(image, 0x22, 20));
    const quint32 count = longAt(image, 0x36);
    const quint16 divisor = decodeWord(image.mid(0x42, 2));
    // A count of 12345 with divisor 100 is 123.45. The divisor is also 0 when a short payload was
    // padded over it, and the value is then 0.
    s.counterValue = divisor ? double(count) / divisor : 0.0;
    s.thermostatState = qint8(image.at(0x3A));
    return s;
}

KQ31SysInfo KQ31Command::parseSysInfo(const QByteArray& payload)
{
    KQ31SysInfo info;
    if (payload.isEmpty())
        return info;
    const QByteArray image = payload.leftJustified(SysInfoSize, '\0');
    info.serialNumber = grouped(decodeText(image, 0x05, 14), {4, 2, 4, 4});
    info.registrationCode =
        grouped(decodeText(image, RegistrationCodeOffset, RegistrationCodeSize), {5, 4, 5});
    info.firmwareId = decodeText(image, 0x28, 7);
    info.hardwareId = decodeText(image, 0x30, 7);
    info.imei = decodeText(image, 0x38, 16);
    for (int i = 0; i < KQ31SysInfo::HistorySize; ++i) {
        // Entries are 10 bytes apart, so entry 2 starts at 0x5F; the first nine bytes of each are
        // read.
        const int base = 0x4B + 10 * i;
        CounterHistoryEntry& entry = info.history[size_t(i)];
        const quint32 count = longAt(image, base);
        const quint16 divisor = decodeWord(image.mid(base + 4, 2));
        const int day = byteAt(image, base + 6);
        const int month = byteAt(image, base + 7);
        const int year = 2000 + byteAt(image, base + 8);
        const QDate date(year, month, day);
        entry.date = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
        // The text needs only a nonzero day and month, so 31.2.2024 keeps its text although its
        // date is invalid.
        if (day != 0 && month != 0)
            entry.dateText = QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year);
        entry.value = divisor ? double(count) / divisor : 0.0;
    }
    return info;
}

} // namespace moduleKQ_31

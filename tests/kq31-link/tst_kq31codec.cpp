/*
 * Checks the conversions between the byte images of a KQ-31 and the program's records, with no
 * simulated bus involved. Known images come from hex map files, KQ31Command turns them into
 * records, and LocalConnector::buildConfigImage packs a configuration record back into bytes, so
 * the two directions are held against each other. Smaller table-driven tests pin single encodings:
 * phones, signed temperatures, times, counter values, the CRC and the write frames. Two further
 * tests cover the copying of KQ31Status and the masking in the builder's log. The tests share no
 * state except the captured log list, which its one user clears first.
 */
#include "hexmap.h"
#include "historyevent.h"
#include "kq31command.h"
#include "kq31status.h"
#include "localconnector.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QTest>

using namespace moduleKQ_31;

namespace {
QByteArray fixture(const char* name, int size)
{
    // The directory is a macro that must expand to a string literal, because it is joined with "/"
    // at compile time. The size goes to the loader with the name: 1024 for the configuration, 68
    // for the status and 125 for the system information.
    return loadHexMap(QStringLiteral(KQ31_CODEC_FIXTURES "/") + QLatin1String(name), size);
}

QByteArray configFixture()
{
    return fixture("config.hexmap", 1024);
}

// Filled by capture() while builderLogMasksSecrets has it installed. A message handler is a plain
// function pointer and cannot carry state of its own, hence the variable at namespace scope.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}
} // namespace

class TestKq31Codec : public QObject
{
    Q_OBJECT
private slots:
    void configImageDecodes()
    {
        // One field of each kind is compared with a literal, so a shifted offset shows up here.
        // The round trip in imageRecordImageIsByteIdentical would not notice an offset that is
        // wrong in both directions.
        const KQ31_Config c = KQ31Command::parseConfig(configFixture());
        QCOMPARE(c.name, QString("CHATA 1"));
        QCOMPARE(c.password, QString("9876"));
        QVERIFY(c.passwordForSmsControl && !c.passwordToStart);
        // The list has ten entries whatever is stored; an unused slot becomes an empty string and
        // keeps its place, since a user is known by the index.
        QCOMPARE(c.phones,
                 QList<QString>({"+420123456789", "602123456", "*#12 3", "", "", "", "", "", "", ""}));
        QCOMPARE(c.rights.mid(0, 3), QList<quint16>({0x8080, 0xFF80, 0}));
        QCOMPARE(c.in1OnReport, QString("VSTUP 1 ZAP"));
        QCOMPARE(c.in1Delay, 3);
        QCOMPARE(c.in2OffReport, QString("TEPLOTA OK"));
        QCOMPARE(c.in2Delay, 1);
        QCOMPARE(c.rel1OnCommand, QString("ZAP1"));
        QCOMPARE(c.rel1OnTime, QTime(1, 0, 5));
        QCOMPARE(c.rel2OffReport, QString::fromUtf8("Relé 2 vyp"));
        QCOMPARE(c.rel2OnTime, QTime(23, 59, 59));
        QCOMPARE(c.powerRestoreState, 1);
        QCOMPARE(int(c.upperTempLimit), 25);
        // Limits are stored as sign and magnitude, so -27 is the byte 0x9B. Read as two's
        // complement, the same byte would give -101.
        QCOMPARE(int(c.lowerTempLimit), -27);
        QCOMPARE(int(c.comfortTemp), 21);
        QCOMPARE(int(c.economyTemp), -3);
        QCOMPARE(int(c.hysteresis), 2);
        QVERIFY(c.thermometerMode && !c.thermostatMode && c.reservedFlag);
        QCOMPARE(c.counterStartValue, 0.0);
        QCOMPARE(c.counterUnit, QString("kWh"));
        QCOMPARE(int(c.impulsesPerUnit), 400);
        QVERIFY(c.counterMode && c.creditCheck);
        QCOMPARE(c.creditCommand, QString("*101#"));
        QCOMPARE(int(c.creditPosition), 12);
        QCOMPARE(int(c.creditLowLimit), 150);
        QCOMPARE(int(c.creditPeriod), 7);
        QCOMPARE(c.creditTime, QTime(7, 30));
        QVERIFY(c.smsLimitActive);
        QCOMPARE(int(c.smsLimit), 20);
        // The flags are compared as one list with mixed values, so two neighbours that change
        // places make the comparison fail and the message names the index.
        const QList<bool> reports = {c.reportPowerDropout, c.reportLowBattery, c.reportSensorFault,
                                     c.reportTempHigh,     c.reportTempLow,    c.reportLowCredit,
                                     c.reportSmsLimit,     c.reportForwardSms, c.autoSmsActive};
        QCOMPARE(reports, QList<bool>({true, false, true, true, false, true, false, true, false}));
        QCOMPARE(c.autoSmsPeriod, 14);
        QCOMPARE(c.autoSmsTime, QTime(18, 45));
        QCOMPARE(c.simPin, QString("4321"));
        QVERIFY(!c.reportPowerDelay && c.in1SwitchesRel1 && !c.in1Inverted);
        QCOMPARE(c.ownPhone, QString("+420777000111"));
    }

    void imageRecordImageIsByteIdentical()
    {
        const QByteArray read = configFixture();
        // Parsing and building must lose nothing: the parsed record is the sole input here, so a
        // field that either side forgets shows as a differing byte.
        const QByteArray built = LocalConnector::buildConfigImage(KQ31Command::parseConfig(read));
        QCOMPARE(built.size(), 500);
        // The read image has 1024 bytes but the built one has 500, so the comparison stops there.
        // Hex text with spaces makes a mismatch readable in the test output.
        QCOMPARE(built.toHex(' '), read.left(500).toHex(' '));
    }

    void emptyAndShortPayloads()
    {
        // An empty payload means that nothing was read and gives a record with invalid times and
        // empty texts. A payload that is merely short is treated differently, see below.
        const KQ31_Config empty = KQ31Command::parseConfig(QByteArray());
        QCOMPARE(empty.phones, QList<QString>({"", "", "", "", "", "", "", "", "", ""}));
        QCOMPARE(empty.rights.size(), 10);
        QVERIFY(!empty.rel1OnTime.isValid() && !empty.creditTime.isValid());
        QVERIFY(KQ31Command::parseStatus(QByteArray()).operatorName.isEmpty());
        QVERIFY(!KQ31Command::parseStatus(QByteArray()).deviceTime.isValid());
        QVERIFY(KQ31Command::parseSysInfo(QByteArray()).serialNumber.isEmpty());

        // Missing bytes read as zero.
        const KQ31_Config shortOne = KQ31Command::parseConfig(configFixture().left(0x1A));
        QCOMPARE(shortOne.name, QString("CHATA 1"));
        QCOMPARE(shortOne.phones.at(0), QString("0000000000000000"));
        QCOMPARE(shortOne.rel1OnTime, QTime(0, 0));
        QVERIFY(!shortOne.counterMode);
        // The temperature occupies 0x1E and 0x1F, so 0x20 bytes are just enough to keep it while
        // the fields behind it are lost.
        const KQ31StatusData status = KQ31Command::parseStatus(fixture("status.hexmap", 68).left(0x20));
        QCOMPARE(int(status.temperature), 0x8105);
        QCOMPARE(status.counterValue, 0.0); // divisor missing: 0, never inf
    }

    void allFillerAndAllZeroImages()
    {
        // 0xFF means "unused" for phones, and as a time it is out of range, so both come back
        // empty or invalid. Text has no such filler: 0xFF is an ordinary Latin-1 character there,
        // which is why the name has twenty of them.
        const KQ31_Config ff = KQ31Command::parseConfig(QByteArray(1024, char(0xFF)));
        QVERIFY(ff.phones.at(0).isEmpty() && ff.ownPhone.isEmpty());
        QVERIFY(!ff.rel1OnTime.isValid() && !ff.creditTime.isValid());
        QVERIFY(!ff.counterMode);
        QCOMPARE(ff.name, QString(20, QChar(0xFF)));
        // Zero is a digit in a packed phone, so a zeroed slot is a number of sixteen zeros. Empty
        // slots therefore have to be written as 0xFF.
        const KQ31_Config zero = KQ31Command::parseConfig(QByteArray(1024, '\0'));
        QCOMPARE(zero.phones.at(9), QString("0000000000000000"));
        QCOMPARE(zero.powerRestoreState, 0);
        QCOMPARE(int(zero.upperTempLimit), 0);
    }

    void powerRestoreByte_data()
    {
        QTest::addColumn<char>("byte");
        QTest::addColumn<int>("state");
        // The byte holds the character '1' or '0', not the number. Anything other than '1' reads
        // as state 0, including a zero byte and '2'.
        QTest::newRow("'1'") << '1' << 1;
        QTest::newRow("'0'") << '0' << 0;
        QTest::newRow("zero byte") << '\0' << 0;
        QTest::newRow("'2'") << '2' << 0;
    }

    void powerRestoreByte()
    {
        QFETCH(char, byte);
        QFETCH(int, state);
        QByteArray image = configFixture();
        image[0x14F] = byte;
        QCOMPARE(KQ31Command::parseConfig(image).powerRestoreState, state);
        // The way back starts from a default record, so the byte checked comes from the state
        // alone and not from the fixture. State 0 is written as the character '0', even where the
        // byte read was zero or '2'.
        KQ31_Config c;
        c.powerRestoreState = state;
        QCOMPARE(LocalConnector::buildConfigImage(c).at(0x14F), state ? '1' : '0');
    }

    void phones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<QString>("readBack");
        // Each character takes one nibble, high nibble first: '+' is B, '*' is A, '#' is C, a
        // space is D and F fills the rest. "+42*#" thus becomes B4 2A CF, followed by five filler
        // bytes.
        QTest::newRow("signs") << "+42*#" << hex("B42ACFFFFFFFFFFF") << "+42*#";
        QTest::newRow("empty") << "" << hex("FFFFFFFFFFFFFFFF") << "";
        QTest::newRow("space") << "1 2" << hex("1D2FFFFFFFFFFFFF") << "1 2";
        // Sixteen digits fill the eight bytes completely, so no filler nibble marks the end and
        // the decoder must stop at the field's size.
        QTest::newRow("sixteen digits")
            << "0123456789012345" << hex("0123456789012345") << "0123456789012345";
        // A character without a nibble code is dropped and leaves no gap, so this text does not
        // survive the round trip. That is why the table has a column of its own for the text read
        // back.
        QTest::newRow("foreign signs left out") << "12-34" << hex("1234FFFFFFFFFFFF") << "1234";
    }

    void phones()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, packed);
        QFETCH(QString, readBack);
        // The packed phone is a QString that carries one byte per character, up to 0xFF.
        // toLatin1() gives those bytes back unchanged, where UTF-8 would turn the values from 0x80
        // up into two bytes each.
        QCOMPARE(KQ31Command::encodePhone(text).toLatin1(), packed);
        QCOMPARE(KQ31Command::decodePhone(packed), readBack);
        KQ31_Config c;
        c.phones[4] = text;
        c.ownPhone = text;
        const QByteArray image = LocalConnector::buildConfigImage(c);
        // Slots are eight bytes apart from 0x01A, so slot 4 starts at 0x03A. The unit's own phone
        // uses the same packing at 0x191.
        QCOMPARE(image.mid(0x01A + 8 * 4, 8), packed);
        QCOMPARE(image.mid(0x191, 8), packed);
    }

    void longPhoneIsCutToItsField()
    {
        // The encoder itself does not cut: twenty digits give ten bytes. Keeping to the eight
        // bytes of a slot is left to buildConfigImage.
        QCOMPARE(KQ31Command::encodePhone("01234567890123456789").size(), 10);
        KQ31_Config c;
        c.phones[0] = "01234567890123456789";
        const QByteArray image = LocalConnector::buildConfigImage(c);
        // Ten bytes are taken to look past the slot. The two FF bytes belong to the empty slot 1,
        // which the surplus digits 6789 must not reach.
        QCOMPARE(image.mid(0x01A, 10), hex("0123456789012345FFFF"));
        QCOMPARE(KQ31Command::decodePhone(hex("0000000000000000")), QString("0000000000000000"));
    }

    void texts()
    {
        KQ31_Config c;
        c.name = "abc";
        c.in1OnReport = QString(25, 'x');
        c.rel1OnReport = QString::fromUtf8("Zapnuto č é");
        c.counterUnit = "kWh";
        const QByteArray image = LocalConnector::buildConfigImage(c);
        // The name is written in capitals, "abc" as 41 42 43, and padded with zeros to its 20
        // bytes. The reports below keep their letter case.
        QCOMPARE(image.mid(0x000, 20), hex("414243") + QByteArray(17, '\0'));
        QCOMPARE(image.mid(0x07E, 20), QByteArray(20, 'x'));
        QCOMPARE(image.at(0x092), '\0'); // the cut text does not run into the next field
        // Texts are stored as Latin-1, one byte per character. The letter é exists there as E9,
        // while č does not and is replaced by a question mark, so it cannot be recovered when the
        // text is read back.
        QCOMPARE(image.mid(0x0D0, 20), QByteArray("Zapnuto ? \xE9") + QByteArray(9, '\0'));
        QCOMPARE(KQ31Command::decodeText(image, 0x0D0, 20), QString::fromUtf8("Zapnuto ? é"));
        QCOMPARE(image.mid(0x15E, 3), QByteArray("kWh"));
    }

    void signMagnitude_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("byte");
        // The top bit is the sign and the lower seven bits are the amount: 27 is 0x1B, and with
        // 0x80 added it becomes 0x9B.
        QTest::newRow("-27") << -27 << 0x9B;
        QTest::newRow("-30") << -30 << 0x9E;
        QTest::newRow("25") << 25 << 0x19;
        QTest::newRow("0") << 0 << 0x00;
        QTest::newRow("-5") << -5 << 0x85;
        QTest::newRow("-127") << -127 << 0xFF;
    }

    void signMagnitude()
    {
        QFETCH(int, value);
        QFETCH(int, byte);
        QCOMPARE(int(LocalConnector::toSignMagnitude(qint8(value))), byte);
        QCOMPARE(int(LocalConnector::fromSignMagnitude(quint8(byte))), value);
        // Minus zero, 0x80, reads as plain 0. It is also what -128 turns into, because 128 does
        // not fit into seven bits, so the usable range is -127 to 127.
        QCOMPARE(int(LocalConnector::fromSignMagnitude(0x80)), 0);
        QCOMPARE(int(LocalConnector::toSignMagnitude(-128)), 0x80);
    }

    void times()
    {
        // A time of day is the number of seconds since midnight in three bytes, high byte first:
        // 23 * 3600 + 59 * 60 + 59 = 86399 = 0x01517F.
        QCOMPARE(LocalConnector::encodeTimeOfDay(QTime(23, 59, 59)), hex("01517F"));
        QCOMPARE(LocalConnector::encodeTimeOfDay(QTime(0, 0, 0)), hex("000000"));
        // An invalid time is written like midnight, so the difference between the two is lost once
        // a record has been stored.
        QCOMPARE(LocalConnector::encodeTimeOfDay(QTime()), hex("000000"));
        QCOMPARE(KQ31Command::decodeTimeOfDay(hex("01517F")), QTime(23, 59, 59));
        // 0x015180 is 86400, one second past the last valid time. It must give an invalid time and
        // not wrap round to midnight.
        QVERIFY(!KQ31Command::decodeTimeOfDay(hex("015180")).isValid());
        // The short form has one byte for the hour and one for the minute, both plain binary: 7:30
        // is 07 1E. Hour 0x18 (24) and minute 0x3C (60) are the first values out of range.
        QCOMPARE(LocalConnector::encodeTimeHM(QTime(7, 30)), hex("071E"));
        QCOMPARE(KQ31Command::decodeTimeHM(hex("171E")), QTime(23, 30));
        QVERIFY(!KQ31Command::decodeTimeHM(hex("1800")).isValid());
        QVERIFY(!KQ31Command::decodeTimeHM(hex("003C")).isValid());
    }

    void scaledCount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("pulses");
        QTest::addColumn<QByteArray>("bytes");
        // The value is multiplied by the pulses per unit and stored as four bytes, high byte
        // first: 2.5 * 400 = 1000 = 0x3E8.
        QTest::newRow("2.5 x 400") << 2.5 << 400 << hex("000003E8");
        // A started pulse counts as a whole one: 0.001 * 3 = 0.003 becomes 1.
        QTest::newRow("0.001 x 3 rounds up") << 0.001 << 3 << hex("00000001");
        QTest::newRow("12.5 x 1000") << 12.5 << 1000 << hex("000030D4");
        QTest::newRow("0.0001 x 1000") << 0.0001 << 1000 << hex("00000001");
        QTest::newRow("1.1 x 10 stays whole") << 1.1 << 10 << hex("0000000B");
        // Doubles hold 0.035 only approximately, so a product that should be exactly 14 may come
        // out a trace above it. Rounding up must ignore such a trace and not give 15.
        QTest::newRow("0.035 x 400 stays whole") << 0.035 << 400 << hex("0000000E");
        // The product is 1000001.001 and must become 1000002. The tolerance that keeps whole
        // products whole must therefore stay below a thousandth even for values of this size.
        QTest::newRow("fraction above a million") << 333333.667 << 3 << hex("000F4242");
        QTest::newRow("no divisor") << 5.0 << 0 << hex("00000000");
        QTest::newRow("negative") << -3.0 << 10 << hex("00000000");
        // The product is close to ten thousand million, more than 32 bits can hold. It stops at
        // the largest value, since a wrapped count would look like a plausible small one.
        QTest::newRow("saturates") << 999999.999 << 10000 << hex("FFFFFFFF");
    }

    void scaledCount()
    {
        QFETCH(double, value);
        QFETCH(int, pulses);
        QFETCH(QByteArray, bytes);
        QCOMPARE(LocalConnector::encodeScaledCount(value, quint16(pulses)), bytes);
    }

    void rightsKeepOnlyRightBits()
    {
        KQ31_Config c;
        // 0x807F comes out as 0x8000. Entry 1 lies at 0x06C, two bytes behind the start of the
        // rights at 0x06A.
        c.rights[1] = 0x807F;  // bits 0 to 6 carry no right
        c.rights.removeLast(); // a short list is not read past its end
        QCOMPARE(LocalConnector::buildConfigImage(c).mid(0x06C, 2), hex("8000"));
        // One byte and 0x69 more make 0x6A bytes, so the word lands on the first user's rights.
        // Reading applies the same mask as writing.
        QCOMPARE(KQ31Command::parseConfig(hex("00") + QByteArray(0x69, '\0') + hex("807F")).rights.at(0),
                 quint16(0x8000));
    }

    void uncoveredBytesStayZero()
    {
        // Starting from an image full of 0xFF shows that bytes without a field in the record are
        // not carried over. The builder begins with zeros, and the part behind the own phone, from
        // 0x199 to the end, stays that way.
        KQ31_Config c = KQ31Command::parseConfig(QByteArray(1024, char(0xFF)));
        const QByteArray image = LocalConnector::buildConfigImage(c);
        QCOMPARE(image.at(0x14E), '\0');
        QCOMPARE(image.mid(0x18A, 7), QByteArray(7, '\0'));
        QCOMPARE(image.mid(0x199), QByteArray(500 - 0x199, '\0'));
    }

    void hexPayload_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed case") << QByteArray("0a1B") << hex("0A1B");
        // Half a byte at the end makes the whole payload invalid. The result is empty, not the one
        // byte that could still be decoded.
        QTest::newRow("odd length") << QByteArray("0a1") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("upper") << QByteArray("FF00") << hex("FF00");
    }

    void hexPayload()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(LocalConnector::decodeHexPayload(text), bytes);
    }

    void crc16Arc_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        // 0xBB3D is the published check value of CRC-16/ARC for this string, which tells it apart
        // from other 16-bit variants.
        QTest::newRow("check string") << QByteArray("123456789") << 0xBB3D;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("one byte") << hex("01") << 0xC0C1;
        QTest::newRow("A") << QByteArray("A") << 0x30C0;
        // The CRC starts at 0, so zero bytes leave it at 0 however many there are. configFrames
        // relies on this for its expected values.
        QTest::newRow("100 zeros") << QByteArray(100, '\0') << 0;
    }

    void crc16Arc()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        QCOMPARE(int(LocalConnector::replyCrc16(bytes)), crc);
    }

    void configFrames()
    {
        // Leading zero bytes leave the CRC as it is: block 4 checks like the single byte 0x03.
        QByteArray image(500, '\0');
        // The image is sent as five blocks of 100 bytes, numbered from 0. Byte 499 is thus the
        // last one of block 4 and byte 0 the first one of block 0.
        image[499] = 0x03;
        image[0] = char(0xAB);
        const QString frame = LocalConnector::configFrame(image, 4);
        // The head "$WR_CONFIG|4|" has 13 characters, 100 bytes take 200 hex digits, and "|0140|$"
        // adds 7, which makes 220.
        QCOMPARE(frame.size(), 220);
        QCOMPARE(frame, "$WR_CONFIG|4|" + QString(198, '0') + "03|0140|$");
        QCOMPARE(LocalConnector::configFrame(image, 0).mid(13, 4), QString("AB00"));
        QCOMPARE(LocalConnector::configFrame(QByteArray(500, '\0'), 1),
                 "$WR_CONFIG|1|" + QString(200, '0') + "|0000|$");
        // The block would end at 550, beyond the 500 bytes of the image. The result is an empty
        // string and not a shortened block.
        QCOMPARE(LocalConnector::blockHex(image, 450, 100), QString());
    }

    void statusImageDecodes()
    {
        const KQ31StatusData s = KQ31Command::parseStatus(fixture("status.hexmap", 68));
        QVERIFY(s.input1Active && !s.input2Active);
        QCOMPARE(s.operatorName, QString("T-MOBILE"));
        QCOMPARE(s.signalPercent, -75);
        QCOMPARE(s.reserved1, 0x1234);
        QVERIFY(!s.relay1On && s.relay2On);
        QCOMPARE(s.smsSentToday, 5);
        // The temperature is handed on as the raw 16-bit word, here 81 05 with the high byte
        // first, and parseStatus does not interpret it.
        QCOMPARE(int(s.temperature), 0x8105);
        QVERIFY(s.mainsPower);
        QCOMPARE(s.batteryPercent, 90);
        QCOMPARE(s.deviceTime, QDateTime(QDate(2024, 2, 1), QTime(13, 45, 0)));
        QCOMPARE(s.counterValue, 12.5);
        QCOMPARE(s.thermostatState, 2);
    }

    void statusFields_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("temperature");
        QTest::addColumn<QDateTime>("time");
        const QDateTime feb(QDate(2024, 2, 1), QTime(13, 45, 0));
        QTest::newRow("no sensor") << 0x1E << hex("FFFF") << 0xFFFF << feb;
        QTest::newRow("positive with high fraction") << 0x1E << hex("1980") << 0x1980 << feb;
        // 0x35 is the last byte of the time text that starts at 0x22. A zero there must not spoil
        // the parsing of the date before it.
        QTest::newRow("time ends in a zero byte") << 0x35 << hex("00") << 0x8105 << feb;
        QTest::newRow("time not a date") << 0x22 << QByteArray("xx") << 0x8105 << QDateTime();
    }

    void statusFields()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(int, temperature);
        QFETCH(QDateTime, time);
        QByteArray image = fixture("status.hexmap", 68);
        // The replacement is as long as the bytes it removes, so the image stays at 68 bytes and
        // the later fields keep their offsets.
        image.replace(offset, bytes.size(), bytes);
        const KQ31StatusData s = KQ31Command::parseStatus(image);
        QCOMPARE(int(s.temperature), temperature);
        QCOMPARE(s.deviceTime, time);
    }

    void sysInfoDecodes()
    {
        const KQ31SysInfo info = KQ31Command::parseSysInfo(fixture("sysinfo.hexmap", 125));
        QCOMPARE(info.serialNumber, QString("KQ31-AB-1234-5678"));
        QCOMPARE(info.registrationCode, QString("ABCDE-FGHI-JKLMN"));
        QCOMPARE(info.firmwareId, QString("FW01.23"));
        QCOMPARE(info.hardwareId, QString("HW00002"));
        QCOMPARE(info.imei, QString("356938035643809"));
        QCOMPARE(info.history[0].dateText, QString("5.3.2024"));
        QCOMPARE(info.history[0].date, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(info.history[0].value, 12.5);
        // A value of zero does not make a history entry empty; the missing date does, as entries 2
        // and 4 show. statusOwnsItsHistory depends on this difference.
        QCOMPARE(info.history[1].value, 0.0);
        QVERIFY(info.history[2].dateText.isEmpty());
        QCOMPARE(info.history[3].dateText, QString("31.12.2023"));
        QVERIFY(info.history[4].dateText.isEmpty() && !info.history[4].date.isValid());

        QByteArray thirteen = fixture("sysinfo.hexmap", 125);
        // These zeros end both texts after 13 characters. The dashes are put in for the full 14
        // characters, so a shorter text is shown as it was read.
        thirteen[0x12] = '\0';
        thirteen[0x21] = '\0';
        const KQ31SysInfo ungrouped = KQ31Command::parseSysInfo(thirteen);
        QCOMPARE(ungrouped.serialNumber, QString("KQ31AB1234567"));
        QCOMPARE(ungrouped.registrationCode, QString("ABCDEFGHIJKLM"));
    }

    void statusOwnsItsHistory()
    {
        KQ31_Config config;
        config.thermostatMode = true;
        config.impulsesPerUnit = 400;
        config.counterUnit = "kWh";
        config.ownPhone = "+420777000111";
        const KQ31StatusData data = KQ31Command::parseStatus(fixture("status.hexmap", 68));
        const KQ31SysInfo info = KQ31Command::parseSysInfo(fixture("sysinfo.hexmap", 125));
        KQ31Status status(data, info, config);
        // Entries 0, 1 and 3 have a date and are kept in that order, so the entry of 31.12.2023
        // moves from index 3 to index 2.
        QCOMPARE(status.counterHistory.size(), 3);
        QCOMPARE(status.counterHistory.at(0)->valueText(), QString("12.500"));
        QCOMPARE(status.counterHistory.at(1)->valueText(), QString("0.000"));
        QCOMPARE(status.counterHistory.at(2)->valueText(), QString("10000.000"));
        QCOMPARE(status.counterHistory.at(2)->dateText(), QString("31.12.2023"));
        QCOMPARE(status.counterHistory.at(0)->date(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        // The history items have no QObject parent, so no parent deletes them and the status that
        // created them has to do it.
        QVERIFY(!status.counterHistory.at(0)->parent());
        QCOMPARE(status.serialNumber, QString("KQ31-AB-1234-5678"));
        QVERIFY(status.thermostatOn && status.counterScaleSet);
        QCOMPARE(status.counterUnit, QString("kWh"));
        QCOMPARE(status.ownPhoneNumber, QString("+420777000111"));
        QCOMPARE(status.temperature, data.temperature);

        // Copies carry everything but the history; the sanitizer build catches a double delete.
        KQ31Status copy(status);
        QVERIFY(copy.counterHistory.isEmpty());
        QCOMPARE(copy.serialNumber, status.serialNumber);
        KQ31Status assigned(data, info, config);
        assigned = status;
        QVERIFY(assigned.counterHistory.isEmpty());
        QCOMPARE(status.counterHistory.size(), 3);
        // A QVariant copies its value in and out, as happens to a status sent through a queued
        // signal. A receiver of such a copy must not expect the history in it.
        const QVariant travelled = QVariant::fromValue(status);
        QVERIFY(travelled.value<KQ31Status>().counterHistory.isEmpty());
        // Without pulses per unit a counter value cannot be scaled, so the flag must turn false.
        config.impulsesPerUnit = 0;
        QVERIFY(!KQ31Status(data, info, config).counterScaleSet);
    }

    void itemValueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("true") << QVariant(true) << "1";
        QTest::newRow("false") << QVariant(false) << "0";
        QTest::newRow("int") << QVariant(-12) << "-12";
        QTest::newRow("long long") << QVariant(qlonglong(5000000000)) << "5000000000";
        // A double is multiplied by 1000 before it becomes text, so 12.5 gives "12500". The next
        // row shows the default number format, which changes to exponent notation for large
        // results.
        QTest::newRow("double") << QVariant(12.5) << "12500";
        QTest::newRow("large double") << QVariant(43200000.0) << "4.32e+10";
        QTest::newRow("string") << QVariant("text") << "text";
        // Types without a case of their own, unsigned among them, give an empty text just like an
        // invalid value.
        QTest::newRow("unsigned") << QVariant(7u) << "";
        QTest::newRow("invalid") << QVariant() << "";
    }

    void itemValueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(LocalConnector::itemValueText(value), text);
    }

    void builderLogMasksSecrets()
    {
        const QByteArray read = configFixture();
        KQ31_Config c = KQ31Command::parseConfig(read);
        // The new secrets differ from those in the image, so the old and the new values can both
        // be searched for in the log.
        c.password = "5555";
        c.simPin = "7777";
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        LocalConnector::buildConfigImage(c, read);
        // The handler is put back before the first check, because a failing QVERIFY leaves the
        // function at once and would otherwise keep capture() installed for the tests that follow.
        qInstallMessageHandler(previous);
        const QString log = captured.join('\n');
        QVERIFY(log.contains("CHATA 1"));
        // A log line shows the index, then the new byte and the old byte in hex. Both are 43 here,
        // the C of "CHATA 1", which proves that ordinary bytes are still logged.
        QVERIFY(log.contains("i=0 : 43,43"));
        // The secrets are searched for as text and as hex pairs: ": 35,39" would be the new
        // password's 5 over the old 9, and ": 37,34" the new PIN's 7 over the old 4.
        for (const char* secret : {"5555", "7777", "9876", "4321", ": 35,39", ": 37,34"})
            QVERIFY2(!log.contains(secret), secret);
        // Index 20 is 0x014, the first byte of the password, and 387 is 0x183, the first byte of
        // the PIN. The lines stay in the log with both values masked.
        QVERIFY(log.contains("i=20 : **,**") && log.contains("i=387 : **,**"));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
MORVANE_TEST_GUILESS_MAIN(TestKq31Codec)
#include "tst_kq31codec.moc"

/*
 * Checks the frame codec of core::Vorx through its static functions alone, with no socket or
 * relay. Frames go out through encodeFrame and back through parseDatagram, and are compared with
 * wire bytes fixed in the test, so an error made alike in both directions still shows. Other tests
 * take the layers apart: the CRC trailer, the scrambling, the reader's checks with the exact log
 * lines they leave, the payload limit and the protocol names.
 */
#include "logcapture.h"
#include "testenvironment.h"
#include "tunnelprotocol.h"
#include "vorx.h"

#include <QRandomGenerator>
#include <QtTest>

using core::Vorx;

// Qt Test runs the private slots in the order declared; a slot named like a test plus _data fills
// the rows that the test then reads with QFETCH, one run per row.
class TunnelCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue();
    void goldenFrames_data();
    void goldenFrames();
    void everySingleBitFlipFailsTheTrailer();
    void scrambleRoundTrip();
    void readerRejects_data();
    void readerRejects();
    void oversizedPayloadIsRefused();
    void protocolNames_data();
    void protocolNames();
};

void TunnelCodecTest::crcCheckValue()
{
    // "123456789" is the customary CRC check input and 0x906E the published result for
    // CRC-16/X-25, so a changed polynomial, start value or final inversion shows here.
    const QByteArray check("123456789");
    QCOMPARE(Vorx::frameCrc16(reinterpret_cast<const uchar*>(check.constData()), check.size()),
             quint16(0x906E));
}

void TunnelCodecTest::goldenFrames_data()
{
    QTest::addColumn<bool>("ms");
    QTest::addColumn<int>("session");
    QTest::addColumn<quint32>("deviceId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("wire");
    // Worked out by hand from the table, independent of the codec.
    QTest::newRow("close before a session") << false << 0x4D << 0u << 7 << QByteArray::fromHex("aabbccdd")
                                            << QByteArray::fromHex("f5169e535163f1f4edc0bda1d0876b9f");
    QTest::newRow("talk with ms") << true << 0x21 << 0x0A0B0C0Du << 6 << QByteArray::fromHex("010003")
                                  << QByteArray::fromHex("f506c663fdc1afad72372fba2dcf9f");
}

void TunnelCodecTest::goldenFrames()
{
    QFETCH(bool, ms);
    QFETCH(int, session);
    QFETCH(quint32, deviceId);
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, wire);

    QCOMPARE(Vorx::encodeFrame(ms, quint8(session), deviceId, type, payload).toHex(), wire.toHex());
    // parseDatagram returns the frame unscrambled and without its two trailer bytes: 10 header
    // bytes plus the payload, so the 16 wire bytes of the first row become 14.
    const QByteArray frame = Vorx::parseDatagram(wire);
    QCOMPARE(frame.size(), core::tunnel::headerSize + payload.size());
    QCOMPARE(quint8(frame.at(2)), quint8(session));
    QCOMPARE(quint8(frame.at(7)), quint8(0x50 + type));
    QCOMPARE(frame.mid(10), payload);

    // ms marks only types above 5.
    QCOMPARE(quint8(Vorx::encodeFrame(true, 0x4D, 0, 5, {}).at(1) ^
                    Vorx::encodeFrame(false, 0x4D, 0, 5, {}).at(1)),
             quint8(0));
    QCOMPARE(Vorx::encodeFrame(false, 0x4D, 0, 7, {}).size(), 12);
}

void TunnelCodecTest::everySingleBitFlipFailsTheTrailer()
{
    const QByteArray wire = Vorx::encodeFrame(false, 0x33, 0x01020304, 6, QByteArray("packet"));
    QVERIFY(Vorx::checkCrc(wire));
    // 10 header, 6 payload and 2 trailer bytes give 144 flips, those in the trailer itself
    // included.
    for (int bit = 0; bit < wire.size() * 8; ++bit) {
        QByteArray flipped = wire;
        flipped[bit / 8] = char(flipped.at(bit / 8) ^ (1 << (bit % 8)));
        QVERIFY2(!Vorx::checkCrc(flipped), qPrintable(QString::number(bit)));
    }
    QByteArray flipped = wire;
    // Byte 12 is the third payload byte; the reader must give up at the trailer and add no second
    // complaint.
    flipped[12] = char(flipped.at(12) ^ 0x40);
    LogCapture log;
    QVERIFY(Vorx::parseDatagram(flipped).isEmpty());
    QCOMPARE(log.lines(), QStringList{"Wrong CRC!"});
}

void TunnelCodecTest::scrambleRoundTrip()
{
    QRandomGenerator random(23);
    for (int round = 0; round < 200; ++round) {
        // At least 2 bytes, because byte 0 is not altered by the scrambling and the index picked
        // below runs from 1 to size - 1.
        QByteArray plain(2 + int(random.bounded(300)), '\0');
        for (char& c : plain)
            c = char(random.bounded(256));
        QByteArray scrambled = plain;
        Vorx::scrambleFrame(scrambled);
        QCOMPARE(scrambled.at(0), plain.at(0));
        // One changed byte leaves everything before it alone and changes it.
        const int at = 1 + int(random.bounded(plain.size() - 1));
        QByteArray other = plain;
        other[at] = char(other.at(at) ^ 0x5A);
        Vorx::scrambleFrame(other);
        QCOMPARE(other.left(at), scrambled.left(at));
        QVERIFY(other.at(at) != scrambled.at(at));

        Vorx::unscrambleFrame(scrambled);
        QCOMPARE(scrambled, plain);
    }
    QByteArray single("\xF5", 1);
    Vorx::scrambleFrame(single);
    QCOMPARE(single, QByteArray("\xF5", 1));
}

namespace {
// A datagram from plain bytes: scrambled, with a correct trailer.
QByteArray datagramOf(QByteArray plain)
{
    Vorx::scrambleFrame(plain);
    // The CRC covers the scrambled bytes, so scrambling has to come first. Its low byte goes out
    // first: 0x906E would travel as 6E 90.
    const quint16 crc = Vorx::frameCrc16(reinterpret_cast<const uchar*>(plain.constData()), plain.size());
    plain.append(char(crc & 0xFF));
    plain.append(char(crc >> 8));
    return plain;
}
} // namespace

void TunnelCodecTest::readerRejects_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("accepted"); // size of the frame returned, 0 for none

    const QByteArray header = QByteArray::fromHex("f50a4d000000005600");
    // Too small to hold a trailer, and dropped without a log line.
    QTest::newRow("1 byte") << QByteArray(1, '\xF5') << QStringList() << 0;
    // With nothing in front of the trailer the complaint is about the id and not the size, so the
    // marker is looked at before the length.
    QTest::newRow("2 bytes, trailer matches")
        << datagramOf({}) << QStringList{"Packet does not have Vorx id!"} << 0;
    QTest::newRow("9 bytes") << datagramOf(header.left(7)) << QStringList{"Packet too short!"} << 0;
    QTest::newRow("11 bytes") << datagramOf(header) << QStringList{"Packet too short!"} << 0;
    QTest::newRow("wrong marker") << datagramOf(QByteArray::fromHex("f40a4d00000000570000"))
                                  << QStringList{"Packet does not have Vorx id!"} << 0;
    QTest::newRow("bad trailer") << QByteArray::fromHex("f50a4d000000005700001234")
                                 << QStringList{"Wrong CRC!"} << 0;
    // The length field claims more than the empty payload holds, yet the reader lets the frame
    // through; talkLengthRules in the session tests shows where the length is judged.
    QTest::newRow("length beyond the payload passes")
        << datagramOf(QByteArray::fromHex("f50a4d0000000056ff00")) << QStringList() << 10;
}

void TunnelCodecTest::readerRejects()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, log);
    QFETCH(int, accepted);
    LogCapture capture;
    QCOMPARE(Vorx::parseDatagram(datagram).size(), accepted);
    // The whole lists are compared, so an extra log line fails the row as well.
    QCOMPARE(capture.lines(), log);
}

void TunnelCodecTest::oversizedPayloadIsRefused()
{
    LogCapture log;
    // 65535 is the most a 16-bit length can hold; one byte more must give an empty array, not a
    // length wrapped round to 0.
    QVERIFY(Vorx::encodeFrame(false, 1, 1, 8, QByteArray(65536, 'x')).isEmpty());
    QVERIFY(log.contains("Payload too long"));
    QCOMPARE(Vorx::encodeFrame(false, 1, 1, 8, QByteArray(65535, 'x')).size(), 65535 + 12);
}

void TunnelCodecTest::protocolNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "PROTO_INIT";
    QTest::newRow("5") << 5 << "PROTO_HB";
    QTest::newRow("8") << 8 << "PROTO_BLUK";
    QTest::newRow("10") << 10 << "PROTO_CFG_AUTH";
    QTest::newRow("11") << 11 << "Unknown protocol:11";
    QTest::newRow("0") << 0 << "Unknown protocol:0";
}

void TunnelCodecTest::protocolNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(Vorx::protocolName(type), name);
}

// Q_OBJECT stands in a .cpp here, so the moc output has to be included after the class.
MORVANE_TEST_GUILESS_MAIN(TunnelCodecTest)
#include "tst_tunnelcodec.moc"

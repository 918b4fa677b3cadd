/*
 * Checks the client that decodes a registration code into a device number and asks a parameter
 * server for the address and port belonging to that device. Decoding and the request bytes are
 * tested without a network; the lookups run against a simulated server with at most one fault
 * switched on per row. Each lookup starts the server, hands its port to the client through a
 * static setter, queues the message boxes it expects, calls request(), and then compares the
 * result, the boxes and what the server received. The wait time and the port are shared by all
 * tests here.
 */
#include "modalanswerer.h"
#include "paramclient.h"
#include "paramserver.h"
#include "registrationcodes.h"
#include "remotetiming.h"
#include "testenvironment.h"

#include <QtTest>

using testsupport::encodeRegistrationCode;

namespace {
// The four bytes differ, so a swapped byte order shows up in a comparison. The top byte is 0, well
// under the limit tested in decoding_data(), so this number decodes unchanged.
constexpr quint32 Device = 0x00123456;
} // namespace

class TestParamClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Start from the default timing and change only the parameter wait. The rows whose answer
        // never comes or is refused have to sit out this wait, so it bears directly on how long
        // the test runs.
        core::RemoteTiming timing;
        timing.paramWaitMs = 400;
        core::RemoteTiming::set(timing);
    }

    void cleanupTestCase()
    {
        // Both values are set through static calls and outlive the objects of a single test, so
        // they are put back once, after the last one. Otherwise the port of a server that is
        // already gone would stay set.
        core::RemoteTiming::reset();
        core::ParamClient::setServerPortForTests(0);
    }

    // Qt Test calls this before decoding() and then runs decoding() once per row. QFETCH finds the
    // columns by the names given here, so name and type must change in both places together.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("code");
        // The column is wider than the quint32 device number, so -1 can mark an invalid code
        // without taking a value away from the real numbers.
        QTest::addColumn<qint64>("number"); // -1: invalid

        // The 16-character form has its separators at positions 5 and 11. The next lines overwrite
        // just those two, which must not alter the number.
        const QByteArray code = encodeRegistrationCode(Device);
        QByteArray otherSeparators = code;
        otherSeparators[5] = 'Q';
        otherSeparators[11] = '#';
        QByteArray high = code;
        high[0] = char(0xC3);

        // Pinned independently of the encoder below.
        QTest::newRow("known code") << QByteArray("SETWZ-FKSH5-MBS1") << qint64(0x001743C7);
        QTest::newRow("16 characters") << code << qint64(Device);
        QTest::newRow("14 characters") << encodeRegistrationCode(Device, false) << qint64(Device);
        QTest::newRow("any separators") << otherSeparators << qint64(Device);
        QTest::newRow("another code, same number")
            << encodeRegistrationCode(Device, true, 0x01, 0xEE) << qint64(Device);
        QTest::newRow("top byte below the limit") << encodeRegistrationCode(0x3F000001) << qint64(0x3F000001);
        // A top byte of 0x40 or more is replaced by 0x3F while the lower three bytes stay:
        // 0x40000001 becomes 0x3F000001, and in the next row 0xFF0000AB becomes 0x3F0000AB.
        // 0x3F000001 in the row above is the last top byte that passes unchanged.
        QTest::newRow("top byte at the limit replaced")
            << encodeRegistrationCode(0x40000001) << qint64(0x3F000001);
        QTest::newRow("top byte 0xFF replaced") << encodeRegistrationCode(0xFF0000AB) << qint64(0x3F0000AB);
        // Only the lengths 16 and 14 are accepted. One character less or more than 16 gives no
        // number, rather than a number from the part that could be read.
        QTest::newRow("15 characters") << code.left(15) << qint64(-1);
        QTest::newRow("17 characters") << code + 'A' << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("sum fails") << encodeRegistrationCode(Device, true, 0x5C, 0xA7, true) << qint64(-1);
        QTest::newRow("character above 127") << high << qint64(-1);
    }

    void decoding()
    {
        QFETCH(QByteArray, code);
        QFETCH(qint64, number);
        const std::optional<quint32> first = core::decodeRegistrationCode(code);
        // Checked before the value is read, since an invalid code gives an empty optional and
        // there is nothing to dereference.
        QCOMPARE(first.has_value(), number >= 0);
        if (first)
            QCOMPARE(qint64(*first), number);
        QCOMPARE(core::decodeRegistrationCode(code), first); // the same code, the same number
    }

    // The request on the wire, pinned, and read back by the server's own codec.
    void requestBytes()
    {
        // The second argument travels in the clear as the second byte: 0x5A is the "5a" after "b1"
        // in the pinned bytes, and the server's codec needs no other input to read the number
        // back.
        const QByteArray request = core::ParamClient::buildRequest(0x01020304, 0x5A);
        QCOMPARE(request.toHex(), QByteArray("b15ae4366a035824b4bedc4f8169a3"));
        quint32 number = 0;
        QVERIFY(sim::ParamServer::decodeRequest(request, &number));
        QCOMPARE(number, quint32(0x01020304));

        // Takes the request apart layer by layer. The last byte is dropped first, then the
        // transform keyed with the clear second byte 0xC4 is undone from offset 2. That uncovers
        // bytes 2 and 3, 0x01 and 0x80, whose XOR 0x81 is the key of the inner transform from
        // offset 4.
        QByteArray undone = core::ParamClient::buildRequest(Device, 0xC4);
        undone.chop(1);
        core::paramTransform(undone, 0xC4, 2);
        core::paramTransform(undone, 0x01 ^ 0x80, 4);
        QCOMPARE(undone.left(10).toHex(), QByteArray("b1c401800100001004"
                                                     "00"));
        core::paramTransform(undone, 0x81, 4); // its own inverse
        core::paramTransform(undone, 0x81, 4);
        // After the 10 header bytes the device number follows with its lowest byte first:
        // 0x00123456 is sent as 56 34 12 00.
        QCOMPARE(undone.mid(10), QByteArray("\x56\x34\x12\x00", 4));
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("text"); // answered for the device; empty: none known
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("address"); // expected
        QTest::addColumn<int>("port");

        QTest::newRow("address and port") << "127.0.0.1:9000"
                                          << ""
                                          << "127.0.0.1" << 9000;
        QTest::newRow("host name") << "relay.example:9001"
                                   << ""
                                   << "relay.example" << 9001;
        // Splitting at the last colon keeps an address that itself contains colons whole:
        // "::1:9002" gives "::1" and 9002.
        QTest::newRow("two colons: the last splits") << "::1:9002"
                                                     << ""
                                                     << "::1" << 9002;
        QTest::newRow("no colon") << "relay.example"
                                  << ""
                                  << "relay.example" << 0;
        // Without a colon the whole text serves as the address and is also tried as the port, so
        // "9003" ends up in both. "relay.example" in the row above is no number and leaves the
        // port at 0.
        QTest::newRow("no colon, a number") << "9003"
                                            << ""
                                            << "9003" << 9003;
        QTest::newRow("port no number") << "relay:x9"
                                        << ""
                                        << "relay" << 0;
        // 70000 does not fit the 16-bit port range, which ends at 65535. The port becomes 0 but
        // the address is kept, just as for a port that is no number.
        QTest::newRow("port too large") << "relay:70000"
                                        << ""
                                        << "relay" << 0;
        QTest::newRow("over 1024 bytes: the first 1024 read") << "127.0.0.1:9004"
                                                              << "oversize"
                                                              << "127.0.0.1" << 9004;
        // An answer from elsewhere must be skipped without ending the wait, or the real one behind
        // it would be lost. The row "from another port" is the counterpart, where no proper answer
        // follows and the result stays empty.
        QTest::newRow("foreign answer first, then the server") << "127.0.0.1:9005"
                                                               << "foreignFirst"
                                                               << "127.0.0.1" << 9005;
        QTest::newRow("unknown device") << ""
                                        << ""
                                        << "" << 0;
        QTest::newRow("silent") << "127.0.0.1:9000"
                                << "silent"
                                << "" << 0;
        QTest::newRow("wrong check byte") << "127.0.0.1:9000"
                                          << "wrongCheck"
                                          << "" << 0;
        QTest::newRow("length past the end") << "127.0.0.1:9000"
                                             << "lengthPastEnd"
                                             << "" << 0;
        QTest::newRow("from another port") << "127.0.0.1:9000"
                                           << "otherSourcePort"
                                           << "" << 0;
        // Answers cut to these lengths must be refused as a whole, with no address or port taken
        // from them. The size travels in the fault name, for example "short10".
        for (int size : {1, 2, 3, 4, 9, 10, 11})
            QTest::addRow("%d bytes", size)
                << "127.0.0.1:9000" << QStringLiteral("short%1").arg(size) << "" << 0;
    }

    // Silent: whatever comes, no box.
    void lookup()
    {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QFETCH(QString, address);
        QFETCH(int, port);

        sim::ParamServer server;
        QVERIFY(server.listen());
        if (!text.isEmpty())
            server.setAnswer(Device, text);
        server.faults.silent = fault == QLatin1String("silent");
        server.faults.wrongCheck = fault == QLatin1String("wrongCheck");
        server.faults.lengthPastEnd = fault == QLatin1String("lengthPastEnd");
        server.faults.oversize = fault == QLatin1String("oversize");
        server.faults.otherSourcePort = fault == QLatin1String("otherSourcePort");
        server.faults.foreignFirst = fault == QLatin1String("foreignFirst");
        // The digits after the five letters of "short" are the answer length, so "short10" sets
        // shortAnswer to 10.
        if (fault.startsWith(QLatin1String("short")))
            server.faults.shortAnswer = fault.mid(5).toInt();
        core::ParamClient::setServerPortForTests(server.port());

        testsupport::ModalAnswerer answerer; // no answers: any box is a failure
        core::ParamClient client;
        client.setServerHost(QStringLiteral("127.0.0.1"));
        const VorxParameters result = client.request(Device, true);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QCOMPARE(result.address, address);
        QCOMPARE(result.port, port);
        // The lookup fills in the address and port only. The registration code stays empty in the
        // result, so a caller cannot take it from here.
        QCOMPARE(result.rk, QString());
        // Exactly one request, also when the answer is missing or refused: the client does not ask
        // again.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(server.requests().at(0).valid);
        QCOMPARE(server.requests().at(0).deviceNumber, Device);
    }

    void boxWhenNotSilent_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("silentServer");
        QTest::addColumn<bool>("box");
        QTest::newRow("answered") << "127.0.0.1" << false << false;
        QTest::newRow("server silent") << "127.0.0.1" << true << true;
        QTest::newRow("server not found") << "" << false << true;
    }

    void boxWhenNotSilent()
    {
        QFETCH(QString, host);
        QFETCH(bool, silentServer);
        QFETCH(bool, box);
        sim::ParamServer server;
        QVERIFY(server.listen());
        server.setAnswer(Device, QStringLiteral("127.0.0.1:9000"));
        server.faults.silent = silentServer;
        core::ParamClient::setServerPortForTests(server.port());

        // The answer has to be queued before request() is called, because the box is modal and
        // request() does not return until it is closed.
        testsupport::ModalAnswerer answerer;
        if (box)
            answerer.press(QMessageBox::Ok);
        core::ParamClient client;
        client.setServerHost(host);
        const VorxParameters result = client.request(Device, false);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(result.port, box ? 0 : 9000);
        QCOMPARE(answerer.records().size(), box ? 1 : 0);
        if (box) {
            QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
            QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chyba komunikace se serverem"));
            QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
        }
        // A host that cannot be found fails before anything is sent, so the server sees no
        // request. The silent server does receive one, and both cases end in the same box.
        QCOMPARE(server.requests().size(), host.isEmpty() ? 0 : 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code has to be included
// after it or the program does not link.
MORVANE_TEST_MAIN(TestParamClient)
#include "tst_paramclient.moc"

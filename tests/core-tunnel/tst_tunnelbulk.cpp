/*
 * Runs bulk transfers through a whole tunnel against a scripted device that can lose, repeat or
 * damage parts of them. A test opens a Rig, sets the device's faults, starts the transfer and
 * waits for the one result signal. It then compares the file, the log and, for uploads, what the
 * device took in. Faults and the served file must be set before the transfer starts. Most tests
 * wait a little longer at the end to catch a second result.
 */
#include "logcapture.h"
#include "testenvironment.h"
#include "tunnelfixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using core::Vorx;
using namespace tunneltest;
using Faults = sim::ScriptedDevice::DownloadFaults;
using UploadFaults = sim::ScriptedDevice::UploadFaults;

// Test tables keep their values in QVariant, which needs these declarations, at global scope and
// before the first column that uses the types.
Q_DECLARE_METATYPE(Faults)
Q_DECLARE_METATYPE(UploadFaults)

namespace {
const QByteArray request = "\x05\x00\x02";

// The same size gives the same bytes each time, so tests can call this again to get the expected
// file. Block k starts with 129 * k mod 256, which keeps up to 256 blocks distinct.
QByteArray image(int size)
{
    QByteArray file(size, '\0');
    for (int i = 0; i < size; ++i)
        file[i] = char((i * 31 + i / 128) & 0xFF);
    return file;
}

// Whether bytes of the first block of a file reached the log, as qDebug() prints a QByteArray
// (escaped) or as hex. The escaped text is taken from inside the block: how a byte is printed
// depends on the one before it, so the block's first byte may print differently in a dump.
bool blockInLog(const LogCapture& log, const QByteArray& file)
{
    QString printed;
    QDebug(&printed) << file.left(128);
    const QString escaped = printed.mid(printed.size() / 3, 48);
    const QString all = log.lines().join('\n');
    // toHex writes lower case without separators, so this finds bytes 16 to 47 of the file only in
    // that form.
    return all.contains(escaped) || all.contains(QString::fromLatin1(file.mid(16, 32).toHex()));
}
} // namespace

class TunnelBulkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void download_data();
    void download();
    void downloadFails_data();
    void downloadFails();
    void upload_data();
    void upload();
    void lateFinalMapOfTheLastUpload();
    void discardedTransferStaysSilent();
};

// Runs once before the tests. If it fails, Qt Test skips them all, so a missing key pair is
// reported here and not as a string of failed openings.
void TunnelBulkTest::initTestCase()
{
    QVERIFY(!keyPair().publicPem.isEmpty());
}

void TunnelBulkTest::init()
{
    useTestKeys();
    shortenTiming();
}

void TunnelBulkTest::cleanup()
{
    core::RemoteTiming::reset();
}

// 7186 bytes make blocks 0 to 56, the last with 18 bytes. The faults hit the first, a middle and
// the last block, as the ends are handled differently from the rest. All rows must still deliver
// the exact file.
void TunnelBulkTest::download_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Faults>("faults");
    QTest::newRow("7186 bytes") << 7186 << Faults();
    Faults repeated;
    repeated.duplicate = {0, 30, 56};
    QTest::newRow("repeated blocks") << 7186 << repeated;
    Faults dropped;
    dropped.dropOnce = {0, 17, 56};
    QTest::newRow("dropped blocks") << 7186 << dropped;
    Faults resent;
    resent.dropOnce = {9};
    resent.resendAll = true;
    QTest::newRow("re-sent blocks") << 7186 << resent;
    Faults restart;
    restart.restartAfter = 20;
    QTest::newRow("restarted transfer") << 7186 << restart;
    Faults wrongNumber;
    wrongNumber.wrongSessionOnce = {4, 56};
    QTest::newRow("wrong transfer number") << 7186 << wrongNumber;
    Faults shortBlock;
    shortBlock.shortOnce = {20};
    QTest::newRow("short block before the last") << 7186 << shortBlock;
    // 24576 is 192 * 128, so here the last block is full and no short one marks the end.
    QTest::newRow("24 KiB") << 24576 << Faults();
}

void TunnelBulkTest::download()
{
    QFETCH(int, size);
    QFETCH(Faults, faults);
    Rig rig;
    QVERIFY(rig.open());
    const QByteArray file = image(size);
    rig.device.serveOnTalk(request, file);
    rig.device.downloadFaults = faults;
    QSignalSpy result(rig.tunnel.get(), &Vorx::recievedBulkFile);
    LogCapture log;
    // The tunnel has to expect a download before the request goes out, because the request is what
    // makes the device start sending.
    rig.tunnel->bulkDownloadToBeStarted();
    rig.tunnel->sendData(request);
    QVERIFY(result.wait(5000));
    QVERIFY(!blockInLog(log, file));
    QCOMPARE(result.first().first().toByteArray().size(), size);
    QCOMPARE(result.first().first().toByteArray(), file);
    // Rounded up to whole blocks: (7186 + 127) / 128 is 57. The last values are taken, since a
    // restarted transfer may announce itself more than once.
    QCOMPARE(rig.hub.maxima.last(), (size + 127) / 128);
    QCOMPARE(rig.hub.values.last(), (size + 127) / 128);
    QTest::qWait(50);
    QCOMPARE(result.size(), 1);
}

// Two ways to fail: after ten blocks nothing more comes and the waits run out, or block 7 is
// missing in every round until the rounds are used up.
void TunnelBulkTest::downloadFails_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<QStringList>("log");
    Faults silent;
    silent.silentAfter = 10;
    QTest::newRow("silence") << silent << QStringList{"Faking BULK_EOF", "Bulk data timed out!"};
    Faults missing;
    missing.dropAlways = {7};
    QTest::newRow("block never comes") << missing << QStringList{"Bulk iterations limit exceeded!"};
}

void TunnelBulkTest::downloadFails()
{
    QFETCH(Faults, faults);
    QFETCH(QStringList, log);
    Rig rig;
    QVERIFY(rig.open());
    rig.device.serveOnTalk(request, image(7186));
    rig.device.downloadFaults = faults;
    QSignalSpy result(rig.tunnel.get(), &Vorx::recievedBulkFile);
    LogCapture capture;
    rig.tunnel->bulkDownloadToBeStarted();
    rig.tunnel->sendData(request);
    QVERIFY(result.wait(5000));
    // A failed download still gives its signal, with an empty file.
    QVERIFY(result.first().first().toByteArray().isEmpty());
    for (const QString& line : log)
        QVERIFY2(capture.contains(line), qPrintable(line));
    // The transfer is gone: a late command finds none.
    rig.relay.sendFrame(0x58, QByteArray::fromHex("040107"));
    QTest::qWait(50);
    QCOMPARE(result.size(), 1);
}

// The log column lists lines that must appear; an empty list asks for none. loseFinalMaps is a
// number: 1 loses the final map once, -1 every time.
void TunnelBulkTest::upload_data()
{
    QTest::addColumn<UploadFaults>("faults");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("plain") << UploadFaults() << true << QStringList{"All data was sent"};
    UploadFaults allFF;
    allFF.firstMapAllFF = true;
    // Eight bytes have 64 bits for 57 blocks, so seven point past the end and are logged, yet the
    // upload succeeds.
    QTest::newRow("map of eight 0xFF") << allFF << true << QStringList{"Map out of bounds!"};
    UploadFaults lost;
    lost.dropOnce = {0, 56};
    QTest::newRow("lost blocks") << lost << true << QStringList();
    UploadFaults emptyMap;
    emptyMap.emptyFinalMap = true;
    QTest::newRow("map of length 0") << emptyMap << true << QStringList();
    UploadFaults wrong;
    wrong.wrongSessionMap = true;
    QTest::newRow("wrong transfer number, then INIT again")
        << wrong << true << QStringList{"Recieved wrong session id! (1)", "Bulk init timed out"};
    UploadFaults noMap;
    noMap.noMap = true;
    QTest::newRow("no map") << noMap << false << QStringList{"Init limit exceeded"};
    // The unit's answer to the blocks is lost: asked again, it still comes.
    UploadFaults lostMap;
    lostMap.dropMapAfterEof = true;
    QTest::newRow("map lost after EOF")
        << lostMap << true << QStringList{"Bulk map timeout, BULK_EOF again: 1"};
    UploadFaults lostFinal;
    lostFinal.loseFinalMaps = 1;
    QTest::newRow("final map lost once")
        << lostFinal << true << QStringList{"Bulk map timeout, BULK_EOF again: 1"};
    // The unit took the file, but no answer says so: the result is the tunnel's to not know.
    UploadFaults neverFinal;
    neverFinal.loseFinalMaps = -1;
    QTest::newRow("final map lost every time")
        << neverFinal << false << QStringList{"Bulk map timeout, BULK_EOF again: 3", "Bulk map timeout!"};
}

void TunnelBulkTest::upload()
{
    QFETCH(UploadFaults, faults);
    QFETCH(bool, success);
    QFETCH(QStringList, log);
    Rig rig;
    QVERIFY(rig.open());
    rig.device.uploadFaults = faults;
    QSignalSpy result(rig.tunnel.get(), &Vorx::uploadedBulkFile);
    LogCapture capture;
    const QByteArray file = image(7186);
    rig.tunnel->uploadBulk(file, 128, 1);
    QVERIFY(result.wait(5000));
    QCOMPARE(result.first().first().toBool(), success);
    QCOMPARE(rig.hub.maxima.first(), 58);
    // With loseFinalMaps at -1 the result is false although the device holds the complete file, so
    // its side is checked in that case too.
    if (success || faults.loseFinalMaps) {
        QCOMPARE(rig.device.uploads(), QList<QByteArray>{file});
        // BULK_INIT in bytes: 01, number 00 00, type 01, block size 80 00 (128), count 39 00 (57).
        QCOMPARE(rig.device.bulkCommands().first(), QByteArray::fromHex("010000018000") + char(57) + '\0');
    }
    for (const QString& line : log)
        QVERIFY2(capture.contains(line), qPrintable(line));
    // Bulk commands carry the image: the log names them, never their bytes.
    QVERIFY(!blockInLog(capture, file));
    QTest::qWait(50);
    QCOMPARE(result.size(), 1);
}

// The final map of one upload, repeated late, overtakes the next upload's first map: the next
// upload still sends its file and ends on its own final map.
void TunnelBulkTest::lateFinalMapOfTheLastUpload()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.device.uploadFaults.repeatFinalMapLate = true;
    QSignalSpy result(rig.tunnel.get(), &Vorx::uploadedBulkFile);
    rig.tunnel->uploadBulk(image(1000), 128, 1);
    QVERIFY(result.wait(5000));
    LogCapture log;
    // Bytes 1000 to 1999 of the pattern: as long as the first file but different from its first
    // byte on (31, not 0). Size and block count match, so only the content tells the two uploads
    // apart.
    const QByteArray second = image(2000).right(1000);
    rig.tunnel->uploadBulk(second, 128, 1);
    QTRY_COMPARE(result.size(), 2);
    QCOMPARE(result.at(1).first().toBool(), true);
    QCOMPARE(rig.device.uploads(), (QList<QByteArray>{image(1000), second}));
    // Proves that the late map really arrived during the second upload; without it the test would
    // pass without meeting the case.
    QVERIFY(log.contains("Map asking for nothing before every block was sent, dropped"));
}

// Starting a download discards an upload still under way, and the discarded one may not report
// anything, not even its failure. noMap leaves it waiting unanswered, so it cannot have finished
// before it is replaced.
void TunnelBulkTest::discardedTransferStaysSilent()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.device.serveOnTalk(request, image(1000));
    QSignalSpy downloaded(rig.tunnel.get(), &Vorx::recievedBulkFile);
    QSignalSpy uploaded(rig.tunnel.get(), &Vorx::uploadedBulkFile);
    rig.device.uploadFaults.noMap = true;
    rig.tunnel->uploadBulk(image(300), 128, 1); // would fail after two BULK_INIT
    rig.tunnel->bulkDownloadToBeStarted();      // replaces it
    rig.tunnel->sendData(request);
    QVERIFY(downloaded.wait(5000));
    QCOMPARE(downloaded.first().first().toByteArray(), image(1000));
    // Gives the timers of the replaced upload time to run out, had they been left active.
    QTest::qWait(900);
    QCOMPARE(uploaded.size(), 0);
    QCOMPARE(downloaded.size(), 1);
}

MORVANE_TEST_GUILESS_MAIN(TunnelBulkTest)
#include "tst_tunnelbulk.moc"

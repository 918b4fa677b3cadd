/*
 * Feeds hand-built bulk commands straight into Bulk and checks the commands it sends back, its
 * progress signals and its result, with no tunnel in between. In download tests the test plays the
 * sending side: INIT, DATA and EOF go in, and maps of the blocks still wanted come out. In upload
 * tests the roles are swapped, and the maps come from the test. Waits are real timers, shortened
 * before each test through the shared RemoteTiming. A Watch has to exist before the first command,
 * because a spy records only what is emitted after it is made.
 */
#include "bulk.h"
#include "logcapture.h"
#include "remotetiming.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using core::Bulk;

namespace {
// Low byte first: 0x0701 becomes 01 07. Only the low 16 bits are kept, so the largest value that
// passes unchanged is 65535.
QByteArray u16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}
// Eight bytes: command 1, transfer number, one byte of type, block size and block count.
QByteArray initCmd(int session, int type, int blockSize, int count)
{
    return '\x01' + u16(session) + char(type) + u16(blockSize) + u16(count);
}
// Seven bytes of header, then the data. A lengthField of 0 or more replaces the true length, so a
// test can announce more bytes than it delivers; the default of -1 states the real size.
QByteArray dataCmd(int session, int index, const QByteArray& data, int lengthField = -1)
{
    return '\x03' + u16(session) + u16(index) + u16(lengthField < 0 ? data.size() : lengthField) + data;
}
QByteArray eofCmd(int session)
{
    return '\x04' + u16(session);
}
// Five bytes of header, then one bit per block, lowest bit first; a set bit asks for that block.
// Block 56 is thus bit 0 of byte 7. As with data, statedLength can differ from the bytes that
// follow.
QByteArray mapCmd(int session, const QByteArray& bitmap, int statedLength = -1)
{
    return '\x02' + u16(session) + u16(statedLength < 0 ? bitmap.size() : statedLength) + bitmap;
}

// What a transfer sent and reported.
struct Watch
{
    // The spies hold connections to this Bulk, so declare the Bulk first and the Watch after it.
    // sentAt counts commands from 0, which in an upload is the BULK_INIT; lastSent needs at least
    // one command to have gone out.
    explicit Watch(Bulk& bulk)
        : sent(&bulk, &Bulk::sendVorxData), downloaded(&bulk, &Bulk::downloadFinished),
          uploaded(&bulk, &Bulk::uploadFinished), maxima(&bulk, &Bulk::setLoaderMax),
          values(&bulk, &Bulk::setLoaderValue)
    {
    }
    QByteArray sentAt(int i) const { return sent.at(i).first().toByteArray(); }
    QByteArray lastSent() const { return sent.last().first().toByteArray(); }
    QSignalSpy sent;
    QSignalSpy downloaded;
    QSignalSpy uploaded;
    QSignalSpy maxima;
    QSignalSpy values;
};
} // namespace

// Qt Test runs init, the test and cleanup once for every row of the matching _data function, so no
// row inherits timing or a transfer from the one before.
class BulkTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void downloadMap_data();
    void downloadMap();
    void downloadExactLength_data();
    void downloadExactLength();
    void eofBeforeInit();
    void silenceMakesUpAnEofThenFails();
    void iterationLimit();
    void boundedDownloadInput_data();
    void boundedDownloadInput();
    void initSizeLimits_data();
    void initSizeLimits();
    void newTransferStartsFromNothing_data();
    void newTransferStartsFromNothing();
    void uploadServesTheMap();
    void uploadEndsOnAnEmptyMap_data();
    void uploadEndsOnAnEmptyMap();
    void emptyMapBeforeEveryBlockWentOutIsDropped_data();
    void emptyMapBeforeEveryBlockWentOutIsDropped();
    void droppedEmptyMapLeavesTheInitWait();
    void uploadInitLimit();
    void uploadMapGuardAndWrongTransfer();
    void largestMapReadsOnlyOwnBlocks();
    void lostMapIsAskedForAgain_data();
    void lostMapIsAskedForAgain();
    void mapsWithoutProgressTimeOut();
    void commandNames();
};

// Waits of 30 to 300 ms let the timeout tests finish quickly. The fixed qWait calls further down
// are chosen to outlast these values, so raise both together.
void BulkTest::init()
{
    core::RemoteTiming timing;
    timing.bulkFirstDataMs = 150;
    timing.bulkDataMs = 300;
    timing.bulkEofGuardMs = 60;
    timing.bulkUploadMs = 60;
    timing.bulkEofRepeatMs = 30;
    core::RemoteTiming::set(timing);
}

// The timing is set through static functions and would otherwise stay in force after the test.
void BulkTest::cleanup()
{
    core::RemoteTiming::reset();
}

// The map has (count + 7) / 8 bytes with unused bits left at 0. Ten blocks give ff for blocks 0-7
// and 03 for 8 and 9; 57 blocks give seven full bytes and 01 for block 56. No blocks give no bytes
// at all.
void BulkTest::downloadMap_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bitmap");
    QTest::newRow("10 blocks") << 10 << QByteArray::fromHex("ff03");
    QTest::newRow("16 blocks") << 16 << QByteArray::fromHex("ffff");
    QTest::newRow("57 blocks") << 57 << QByteArray::fromHex("ffffffffffffff01");
    QTest::newRow("none") << 0 << QByteArray();
}

// Nothing has arrived yet, so the answer to BULK_INIT asks for every block, and the progress
// maximum equals the block count.
void BulkTest::downloadMap()
{
    QFETCH(int, count);
    QFETCH(QByteArray, bitmap);
    Bulk bulk;
    Watch watch(bulk);
    bulk.receiveDownload(initCmd(0x0701, 2, 128, count));
    QCOMPARE(watch.sent.size(), 1);
    QCOMPARE(watch.lastSent().toHex(), mapCmd(0x0701, bitmap).toHex());
    QCOMPARE(watch.maxima.first().first().toInt(), count);
}

// All rows deliver the same 57 blocks and must give the same file. Repeats must not count twice,
// and a last block that comes early must not fix the wrong length or end the transfer.
void BulkTest::downloadExactLength_data()
{
    QTest::addColumn<QList<int>>("order"); // block indexes as they arrive; -1 is a second BULK_INIT
    QList<int> once;
    for (int i = 0; i < 57; ++i)
        once << i;
    QTest::newRow("each once") << once;
    QTest::newRow("repeated blocks") << (QList<int>{0, 1, 1, 56} + once.mid(2) + QList<int>{56, 3});
    QTest::newRow("restarted transfer") << (once.mid(0, 30) + QList<int>{-1} + once);
    QList<int> reversed;
    for (int i = 56; i >= 0; --i)
        reversed << i;
    QTest::newRow("last block first") << reversed;
}

// The file has 7186 bytes: 56 blocks of 128 make 7168, and block 56 carries the remaining 18. The
// result must have exactly this length, not the 57 * 128 = 7296 that the INIT announces room for.
void BulkTest::downloadExactLength()
{
    QFETCH(QList<int>, order);
    QByteArray file(7186, '\0');
    // The i / 128 term makes the blocks differ: block k starts with 129 * k mod 256, which does
    // not repeat within 57 blocks, so a block stored in the wrong place shows. With i * 7 alone,
    // every second block would be equal.
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 7 + i / 128) & 0xFF);
    Bulk bulk;
    Watch watch(bulk);
    bulk.receiveDownload(initCmd(9, 2, 128, 57));
    for (const int index : order) {
        if (index < 0)
            bulk.receiveDownload(initCmd(9, 2, 128, 57));
        else
            bulk.receiveDownload(dataCmd(9, index, file.mid(index * 128, 128)));
    }
    bulk.receiveDownload(eofCmd(9));
    QCOMPARE(watch.downloaded.size(), 1);
    QCOMPARE(watch.downloaded.first().first().toByteArray(), file);
    // Progress counts distinct blocks, so it ends at 57 however many commands came. The closing
    // map keeps its full 8 bytes, all zero.
    QCOMPARE(watch.values.last().first().toInt(), 57);
    QCOMPARE(watch.lastSent(), mapCmd(9, QByteArray(8, '\0')));
}

// Without a BULK_INIT there is no transfer number and no block, so the answer carries number 0
// instead of the 3 that was sent, and an empty map. With nothing left to ask for, the download
// ends at once with an empty result.
void BulkTest::eofBeforeInit()
{
    Bulk bulk;
    Watch watch(bulk);
    bulk.receiveDownload(eofCmd(3));
    QCOMPARE(watch.lastSent(), mapCmd(0, QByteArray()));
    QCOMPARE(watch.downloaded.size(), 1);
    QVERIFY(watch.downloaded.first().first().toByteArray().isEmpty());
}

// When the sender goes quiet, Bulk first acts as if a BULK_EOF had come and sends its map again.
// Only if that brings nothing does it fail, which it reports as an empty file. Of ten blocks only
// block 0 arrived, so the map is fe 03: bits 1 to 9.
void BulkTest::silenceMakesUpAnEofThenFails()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.receiveDownload(initCmd(1, 2, 128, 10));
    bulk.receiveDownload(dataCmd(1, 0, QByteArray(128, 'a')));
    QTRY_COMPARE(watch.downloaded.size(), 1);
    QVERIFY(watch.downloaded.first().first().toByteArray().isEmpty());
    QVERIFY(log.lines().indexOf("Faking BULK_EOF") < log.lines().indexOf("Bulk data timed out!"));
    // indexOf gives -1 for a missing line, which would pass the comparison above, so presence is
    // checked as well.
    QVERIFY(log.lines().contains("Faking BULK_EOF"));
    QCOMPARE(watch.lastSent(), mapCmd(1, QByteArray::fromHex("fe03"))); // the made-up EOF's map
    // Longer than the 300 ms data wait, so a timer left running would report a second time.
    QTest::qWait(400);
    QCOMPARE(watch.downloaded.size(), 1); // exactly one result
}

// Each BULK_EOF with a block still missing costs one round. Five of them are answered with a map,
// and the failure is reported only when the next block comes in. After that the transfer is over,
// and a further EOF brings no second result.
void BulkTest::iterationLimit()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.receiveDownload(initCmd(1, 2, 16, 2));
    bulk.receiveDownload(dataCmd(1, 0, QByteArray(16, 'a')));
    for (int i = 0; i < 5; ++i)
        bulk.receiveDownload(eofCmd(1));
    QCOMPARE(watch.sent.size(), 6); // a map for the INIT and each EOF
    QCOMPARE(watch.downloaded.size(), 0);
    // Even the block that would complete the file comes too late.
    bulk.receiveDownload(dataCmd(1, 1, QByteArray(4, 'b')));
    QCOMPARE(watch.downloaded.size(), 1);
    QVERIFY(watch.downloaded.first().first().toByteArray().isEmpty());
    QVERIFY(log.contains("Bulk iterations limit exceeded!"));
    bulk.receiveDownload(eofCmd(1));
    QCOMPARE(watch.downloaded.size(), 1);
}

// The transfer under test has number 5 and ten blocks of 16 bytes, so valid indexes are 0 to 9 and
// valid lengths 1 to 16. The rows step just past these limits: index 10, 17 bytes, or 16 bytes
// stated with 4 present. The two short rows have 4 bytes where INIT needs 8 and a DATA header 7.
// Only block 9 may be shorter than 16, and even it may not be empty.
void BulkTest::boundedDownloadInput_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("log");
    QTest::newRow("short INIT") << QByteArray::fromHex("01050002") << "too short";
    QTest::newRow("short DATA header") << QByteArray::fromHex("03050000") << "too short";
    QTest::newRow("index past the count") << dataCmd(5, 10, QByteArray(8, 'x')) << "out of bounds";
    QTest::newRow("longer than a block") << dataCmd(5, 2, QByteArray(17, 'x')) << "out of bounds";
    QTest::newRow("data missing") << dataCmd(5, 2, QByteArray(4, 'x'), 16) << "out of bounds";
    // A short block before the last would leave a hole in a file reported complete.
    QTest::newRow("short block before the last") << dataCmd(5, 2, QByteArray(1, 'x')) << "wrong length";
    QTest::newRow("empty last block") << dataCmd(5, 9, QByteArray()) << "wrong length";
    QTest::newRow("wrong transfer number")
        << dataCmd(6, 2, QByteArray(16, 'x')) << "Recieved wrong session id!";
    QTest::newRow("unknown command") << QByteArray::fromHex("07050000") << "Unknown bulk cmd: 7";
}

// A bad command must leave a log line and nothing else. No progress is reported, and the map after
// the EOF still asks for all ten blocks (ff 03).
void BulkTest::boundedDownloadInput()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, log);
    Bulk bulk;
    Watch watch(bulk);
    bulk.receiveDownload(initCmd(5, 2, 16, 10));
    // Started after the INIT, so the expected text can only come from the payload.
    LogCapture capture;
    bulk.receiveDownload(payload);
    QVERIFY2(capture.contains(log), qPrintable(capture.lines().join('|')));
    QCOMPARE(watch.values.size(), 0);
    bulk.receiveDownload(eofCmd(5));
    QCOMPARE(watch.lastSent(), mapCmd(5, QByteArray::fromHex("ff03"))); // nothing marked
}

// Two limits apply separately. 128 * 8192 is exactly 1048576 and passes, one block more does not;
// 65488 * 16 = 1047808 still fits, while 65489 is refused for the block alone.
void BulkTest::initSizeLimits_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    // A block must fit one datagram of the tunnel; the file at most 1 MiB.
    QTest::newRow("configuration image") << 128 << 57 << true;
    QTest::newRow("1 MiB") << 128 << 8192 << true;
    QTest::newRow("largest block") << 65488 << 16 << true;
    QTest::newRow("one block past 1 MiB") << 128 << 8193 << false;
    QTest::newRow("block past a datagram") << 65489 << 1 << false;
    QTest::newRow("65535 x 16384") << 16384 << 65535 << false;
    QTest::newRow("65535 x 32767") << 32767 << 65535 << false;
    // The product is 4294836225; wrapped to 32 bits it would be -131071 and slip under an upper
    // limit. This row breaks the block limit too. The next one has a permitted block size, so only
    // a size check that does not overflow refuses it.
    QTest::newRow("65535 x 65535 overflows an int") << 65535 << 65535 << false;
    QTest::newRow("largest block x 65535 overflows an int") << 65488 << 65535 << false;
}

// A refused INIT fails the download at once with an empty result and sends no map, so the other
// side is not invited to start.
void BulkTest::initSizeLimits()
{
    QFETCH(int, blockSize);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.receiveDownload(initCmd(3, 2, blockSize, count));
    if (accepted) {
        QCOMPARE(watch.sent.size(), 1); // its map
        // Here the last block is full as well, so the file has blockSize * count bytes. The
        // product is formed only for accepted rows, where it is at most 1 MiB.
        QCOMPARE(watch.downloaded.size(), 0);
        // The last block completes a file of the announced size.
        for (int i = 0; i < count; ++i)
            bulk.receiveDownload(dataCmd(3, i, QByteArray(blockSize, char('a' + i % 26))));
        bulk.receiveDownload(eofCmd(3));
        QCOMPARE(watch.downloaded.size(), 1);
        QCOMPARE(watch.downloaded.first().first().toByteArray().size(), blockSize * count);
        return;
    }
    QCOMPARE(watch.downloaded.size(), 1);
    QVERIFY(watch.downloaded.first().first().toByteArray().isEmpty());
    QVERIFY2(log.contains("BULK_INIT refused"), qPrintable(log.lines().join('|')));
    QCOMPARE(watch.sent.size(), 0); // no map for a refused transfer
    // Nothing afterwards brings it back.
    bulk.receiveDownload(dataCmd(3, 0, QByteArray(16, 'x')));
    bulk.receiveDownload(eofCmd(3));
    QCOMPARE(watch.downloaded.size(), 1);
}

// A transfer is the same only if number, block size and block count all match. The rows change one
// of them at a time, and the last changes two.
void BulkTest::newTransferStartsFromNothing_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("keeps");
    // The first transfer is number 1 in 16 blocks of 64 bytes; blocks 0-7 of it arrive.
    QTest::newRow("same transfer again keeps its blocks") << 1 << 64 << 16 << true;
    QTest::newRow("another transfer number") << 2 << 64 << 16 << false;
    QTest::newRow("another block size") << 1 << 32 << 16 << false;
    QTest::newRow("another block count") << 1 << 64 << 24 << false;
    QTest::newRow("number and block size") << 2 << 32 << 16 << false;
}

// Blocks carry a letter for their origin: A from the first INIT, B after the second, C from the
// final refill. Any A in a new transfer's file would be a leftover of the old one.
void BulkTest::newTransferStartsFromNothing()
{
    QFETCH(int, session);
    QFETCH(int, blockSize);
    QFETCH(int, count);
    QFETCH(bool, keeps);
    Bulk bulk;
    Watch watch(bulk);
    bulk.receiveDownload(initCmd(1, 2, 64, 16));
    for (int i = 0; i < 8; ++i)
        bulk.receiveDownload(dataCmd(1, i, QByteArray(64, 'A')));
    bulk.receiveDownload(initCmd(session, 2, blockSize, count));
    for (int i = 8; i < count; ++i)
        bulk.receiveDownload(dataCmd(session, i, QByteArray(blockSize, 'B')));
    bulk.receiveDownload(eofCmd(session));
    const QByteArray tail((count - 8) * blockSize, 'B');
    // The same INIT again is taken as a repeat: blocks 0-7 are kept, so 8-15 complete the file.
    if (keeps) {
        QCOMPARE(watch.downloaded.size(), 1);
        QCOMPARE(watch.downloaded.first().first().toByteArray(), QByteArray(8 * 64, 'A') + tail);
        return;
    }
    // The blocks of the earlier transfer do not count: the map asks for 0-7 again.
    QCOMPARE(watch.downloaded.size(), 0);
    // With 24 blocks the expected map is ff 00 00, with 16 it is ff 00: the first eight are
    // wanted, the rest have arrived.
    QByteArray missing((count + 7) / 8, '\0');
    missing[0] = char(0xFF);
    QCOMPARE(watch.lastSent().toHex(), mapCmd(session, missing).toHex());
    for (int i = 0; i < 8; ++i)
        bulk.receiveDownload(dataCmd(session, i, QByteArray(blockSize, 'C')));
    bulk.receiveDownload(eofCmd(session));
    QCOMPARE(watch.downloaded.size(), 1);
    QCOMPARE(watch.downloaded.first().first().toByteArray(), QByteArray(8 * blockSize, 'C') + tail);
}

// An upload sends only BULK_INIT by itself; the blocks go out when a map asks for them, followed
// by one BULK_EOF. The progress maximum is 58, one more than the 57 blocks, so sending them all
// does not yet fill it.
void BulkTest::uploadServesTheMap()
{
    QByteArray file(7186, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i % 251);
    Bulk bulk;
    Watch watch(bulk);
    bulk.startUpload(file, 0, 128, 1);
    QCOMPARE(watch.maxima.first().first().toInt(), 58);
    QCOMPARE(watch.sentAt(0), initCmd(0, 1, 128, 57));

    LogCapture log;
    // Eight bytes of ff hold 64 bits, seven more than there are blocks. The surplus bits send
    // nothing.
    bulk.receiveUpload(mapCmd(0, QByteArray(8, char(0xFF))));
    QCOMPARE(watch.sent.size(), 1 + 57 + 1);
    for (int i = 0; i < 57; ++i)
        QCOMPARE(watch.sentAt(1 + i), dataCmd(0, i, file.mid(i * 128, 128)));
    QCOMPARE(watch.lastSent(), eofCmd(0));
    QCOMPARE(log.count("Map out of bounds!"), 1); // one line for the map, not one per bit
    QCOMPARE(watch.values.last().first().toInt(), 57);
    QCOMPARE(watch.uploaded.size(), 0);

    // Only what is still asked for goes again.
    bulk.receiveUpload(mapCmd(0, QByteArray::fromHex("0000000000000001")));
    // The EOF is last, so the block is the one before it: bit 0 of byte 7 is block 56, with 7
    // bytes of header and 18 of data.
    QCOMPARE(watch.sentAt(watch.sent.size() - 2), dataCmd(0, 56, file.mid(56 * 128)));
    QCOMPARE(watch.sentAt(watch.sent.size() - 2).size(), 7 + 18);
    bulk.receiveUpload(mapCmd(0, QByteArray(8, '\0')));
    QCOMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), true);
}

// Three forms of a map that asks for nothing: more zero bytes than 8 blocks need, no bytes at all,
// and one zero byte with a stated length of 40. In the last, only the byte that is present can
// count.
void BulkTest::uploadEndsOnAnEmptyMap_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::newRow("zero bytes") << mapCmd(0, QByteArray(2, '\0'));
    QTest::newRow("length 0") << mapCmd(0, QByteArray());
    QTest::newRow("stated longer than present") << mapCmd(0, QByteArray(1, '\0'), 40);
}

// 1000 bytes make 8 blocks, the last of 104 bytes. All of them must have gone out first, because
// an empty map ends an upload only from then on.
void BulkTest::uploadEndsOnAnEmptyMap()
{
    QFETCH(QByteArray, map);
    Bulk bulk;
    Watch watch(bulk);
    bulk.startUpload(QByteArray(1000, 'u'), 0, 128, 1);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, char(0xFF))));
    QCOMPARE(watch.sent.size(), 1 + 8 + 1);
    bulk.receiveUpload(map);
    QCOMPARE(watch.sent.size(), 1 + 8 + 2); // one more EOF
    QCOMPARE(watch.lastSent(), eofCmd(0));
    QCOMPARE(watch.uploaded.size(), 1);
    QVERIFY(watch.uploaded.first().first().toBool());
    // More than twice the 60 ms upload wait, so a timer that survived the end would show up as
    // another command.
    QTest::qWait(150);
    QCOMPARE(watch.sent.size(), 1 + 8 + 2); // no more BULK_INIT
}

// Every upload has transfer number 0: maps of an earlier one that come late say nothing about
// this one. A map asking for nothing is dropped until every block went out once; the wait for
// the first map goes on, and the real maps finish the upload.
void BulkTest::emptyMapBeforeEveryBlockWentOutIsDropped_data()
{
    QTest::addColumn<QList<QByteArray>>("stale");
    QTest::addColumn<int>("blocksSent");
    QTest::newRow("empty map first") << QList<QByteArray>{mapCmd(0, QByteArray(1, '\0'))} << 0;
    QTest::newRow("length 0 first") << QList<QByteArray>{mapCmd(0, QByteArray())} << 0;
    QTest::newRow("one block asked, then an empty map")
        << QList<QByteArray>{mapCmd(0, QByteArray(1, '\x04')), mapCmd(0, QByteArray(1, '\0'))} << 1;
}

// Map 04 asks for block 2, so the last row has sent INIT, block 2 and EOF when the empty map
// comes; seven blocks are still unsent and it is dropped. The full map then brings all 8 blocks,
// block 2 again included, and another EOF, 12 commands in all.
void BulkTest::emptyMapBeforeEveryBlockWentOutIsDropped()
{
    QFETCH(QList<QByteArray>, stale);
    QFETCH(int, blocksSent);
    const QByteArray file(1000, 'u'); // 8 blocks
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.startUpload(file, 0, 128, 1);
    for (const QByteArray& map : stale)
        bulk.receiveUpload(map);
    QCOMPARE(watch.uploaded.size(), 0);
    QCOMPARE(log.count("Map asking for nothing before every block was sent, dropped"), 1);
    const int eofs = blocksSent > 0 ? 1 : 0;
    QCOMPARE(watch.sent.size(), 1 + blocksSent + eofs);

    bulk.receiveUpload(mapCmd(0, QByteArray(1, char(0xFF))));
    QCOMPARE(watch.sent.size(), 1 + blocksSent + eofs + 8 + 1);
    QCOMPARE(watch.uploaded.size(), 0);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\0')));
    QCOMPARE(watch.uploaded.size(), 1);
    QVERIFY(watch.uploaded.first().first().toBool());
}

// Without any map the upload still ends by its own waits, a dropped map changes nothing.
void BulkTest::droppedEmptyMapLeavesTheInitWait()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.startUpload(QByteArray(300, 'u'), 0, 128, 1);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\0')));
    // If the dropped map stopped the wait for the first map, no result would ever come and this
    // would time out.
    QTRY_COMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), false);
    QVERIFY(log.contains("Init limit exceeded"));
}

// BULK_INIT goes out twice in all; when the second one is not answered either, the upload fails.
// 300 bytes make 3 blocks, of 128, 128 and 44 bytes.
void BulkTest::uploadInitLimit()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.startUpload(QByteArray(300, 'u'), 0, 128, 1);
    QTRY_COMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), false);
    QCOMPARE(watch.sent.size(), 2);
    QCOMPARE(watch.sentAt(1), initCmd(0, 1, 128, 3));
    QVERIFY(log.contains("Init limit exceeded"));
    QTest::qWait(150);
    QCOMPARE(watch.sent.size(), 2);
    QCOMPARE(watch.uploaded.size(), 1);
}

// Map 07 asks for blocks 0 to 2. Under transfer number 4 it is only logged; under 0 it brings
// three blocks and an EOF, which makes 5 commands. Three repeated EOFs then raise the total to 8
// before the upload fails.
void BulkTest::uploadMapGuardAndWrongTransfer()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.startUpload(QByteArray(300, 'u'), 0, 128, 1);
    bulk.receiveUpload(mapCmd(4, QByteArray(1, '\x07')));
    QVERIFY(log.contains("Recieved wrong session id! (4)"));
    QCOMPARE(watch.sent.size(), 1);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\x07')));
    QCOMPARE(watch.sent.size(), 1 + 3 + 1);
    QTRY_COMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), false);
    QVERIFY(log.contains("Bulk map timeout!"));
    // The guard asks for the map again with BULK_EOF, a bounded number of times, then gives up.
    QCOMPARE(watch.sent.size(), 5 + 3);
    for (int i = 5; i < 8; ++i)
        QCOMPARE(watch.sentAt(i), eofCmd(0));
    QTest::qWait(150);
    QCOMPARE(watch.sent.size(), 8);
}

// The map after the blocks does not come: BULK_EOF goes out again, and whatever map it brings
// goes on as the lost one would have. A map with progress starts the repeats over.
void BulkTest::lostMapIsAskedForAgain_data()
{
    QTest::addColumn<QByteArray>("answer"); // to the first repeat
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("sent");                                                      // commands in all
    QTest::newRow("the final map") << QByteArray(1, '\0') << true << 1 + 3 + 1 + 1 + 1; // EOF after it too
    // Block 2 and EOF again, then three repeats unanswered.
    QTest::newRow("a map asking for one block") << QByteArray(1, '\x04') << false << 1 + 3 + 1 + 1 + 2 + 3;
}

void BulkTest::lostMapIsAskedForAgain()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, success);
    QFETCH(int, sent);
    // Changes one value of the timing from init and keeps the rest, and does so before the Bulk
    // exists.
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.bulkEofRepeatMs = 300; // the first repeat stays alone while it is looked for
    core::RemoteTiming::set(timing);
    Bulk bulk;
    Watch watch(bulk);
    bulk.startUpload(QByteArray(300, 'u'), 0, 128, 1);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\x07')));
    QCOMPARE(watch.sent.size(), 5);
    QTRY_COMPARE(watch.sent.size(), 6);
    QCOMPARE(watch.lastSent(), eofCmd(0));
    QVERIFY(watch.uploaded.isEmpty());
    bulk.receiveUpload(mapCmd(0, answer));
    QTRY_COMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), success);
    QCOMPARE(watch.sent.size(), sent);
    QCOMPARE(watch.lastSent(), eofCmd(0));
}

// The map fills a whole datagram, less the tunnel's framing and the 5 bytes of map header, so
// nearly all its bits lie past block 56. None of them may read beyond the file. Command 57 is the
// last block, since command 0 is the INIT.
void BulkTest::largestMapReadsOnlyOwnBlocks()
{
    Bulk bulk;
    Watch watch(bulk);
    bulk.startUpload(QByteArray(7186, 'u'), 0, 128, 1);
    LogCapture log;
    const int mapBytes = core::tunnel::maxDatagram - core::tunnel::headerSize - core::tunnel::trailerSize - 5;
    bulk.receiveUpload(mapCmd(0, QByteArray(mapBytes, char(0xFF))));
    QCOMPARE(watch.sent.size(), 1 + 57 + 1);
    QCOMPARE(watch.sentAt(57), dataCmd(0, 56, QByteArray(18, 'u')));
    QCOMPARE(watch.lastSent(), eofCmd(0));
    QCOMPARE(log.count("Map out of bounds!"), 1);
}

// Progress means fewer blocks asked for than ever before. 07 asks for three and 06 for two, which
// sets the mark. 05 also asks for two, and the ff in 06ff concerns blocks that do not exist, so
// none of the maps in the loop gets below it.
void BulkTest::mapsWithoutProgressTimeOut()
{
    Bulk bulk;
    Watch watch(bulk);
    LogCapture log;
    bulk.startUpload(QByteArray(300, 'u'), 0, 128, 1);
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\x07')));
    bulk.receiveUpload(mapCmd(0, QByteArray(1, '\x06')));
    // Maps keep coming, but none asks for less than two blocks: the wait is not restarted.
    const QByteArray noProgress[] = {QByteArray(1, '\x06'), QByteArray(1, '\x07'), QByteArray(1, '\x05'),
                                     QByteArray::fromHex("06ff")};
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop so the timers can fire. The 5 s cap turns an upload that never
    // ends into a failed check instead of a hang.
    for (int i = 0; watch.uploaded.isEmpty() && clock.elapsed() < 5000; ++i) {
        bulk.receiveUpload(mapCmd(0, noProgress[i % 4]));
        QTest::qWait(5);
    }
    QCOMPARE(watch.uploaded.size(), 1);
    QCOMPARE(watch.uploaded.first().first().toBool(), false);
    QVERIFY(log.contains("Bulk map timeout!"));
}

// Commands 3 and 83 give an empty name, while 9 gives a text with its number. Names are compared
// letter by letter, so the expected spelling must follow the code.
void BulkTest::commandNames()
{
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x01')), QString("BULK_INIT"));
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x02')), QString("BULK_MAP"));
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x04')), QString("BULK_EOF"));
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x03')), QString());
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x83')), QString());
    QCOMPARE(Bulk::bulkCommandName(QByteArray(1, '\x09')), QString("Unnown bulk type: 9"));
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
MORVANE_TEST_GUILESS_MAIN(BulkTest)
#include "tst_bulk.moc"

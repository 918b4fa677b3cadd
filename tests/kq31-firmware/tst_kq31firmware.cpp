/*
 * Runs firmware uploads, and their single steps, against a simulated unit and checks the signals,
 * the log and what the unit received. For an upload, a test turns bytes into Intel HEX text,
 * writes it to a temporary file and calls uploadFirmware() on the link; signal spies then give
 * result and progress, while the simulated bootloader keeps the frames and the memory. init()
 * builds a new bus, unit and link for each test and data row, so faults set on a bootloader do not
 * carry over. Other tests use HexImage and BootloaderSession directly.
 */
#include "bootloadersession.h"
#include "heximage.h"
#include "intelhex.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"
#include "simfaulttext.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace moduleKQ_31;
using kq31sim::SimBootloader;
using kq31sim::SimBus;
using kq31sim::SimUnit;

namespace {
// The link with its firmware update reachable; the other slots fail when called.
class LinkHarness final : public LocalConnector
{
public:
    // Opens the ports that the bus offers at this moment, so a unit added to the bus later would
    // not be among them. Index 0 then selects the first of them.
    explicit LinkHarness(std::shared_ptr<SimBus> bus)
        : LocalConnector(std::move(bus), testsupport::sandboxPath() + QStringLiteral("/link.log"))
    {
        port.openAll(port.listDevices());
        port.select(0);
    }

    void testOutput(int, bool) override { unexpected("testOutput"); }
    void load(Framework::Item*) override { unexpected("load"); }
    void save(Framework::Item*) override { unexpected("save"); }
    void resetCounters() override { unexpected("resetCounters"); }
    void disconnectDevice() override { unexpected("disconnectDevice"); }
    void connectDevice() override { unexpected("connectDevice"); }
    void resetDevice() override { unexpected("resetDevice"); }
    void ping(bool) override { unexpected("ping"); }

    QTFTDI::FTDIEnc* ftdi() { return &port; }

private:
    // qFail() records the failure but does not leave the calling test, so the rest of it still
    // runs after an unexpected call.
    static void unexpected(const char* slot) { QTest::qFail(slot, __FILE__, __LINE__); }
};

QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    captured << text;
}

using testsupport::hexLine;

// Cuts the bytes into data records, each with its own offset as the address, and closes with an
// end-of-file record (type 1). 100 bytes give records at 0, 32, 64 and 96, the last with 4 bytes.
QByteArray hexText(const QByteArray& firmware, int recordSize = 32)
{
    QByteArray text;
    for (int at = 0; at < firmware.size(); at += recordSize)
        text += hexLine(0, at, firmware.mid(at, recordSize));
    return text + hexLine(1, 0, QByteArray());
}

// Firmware whose data hold every byte the framing escapes, also right after an escape byte.
QByteArray firmware(int size)
{
    QByteArray bytes(size, '\0');
    const char pattern[] = {0x05, 0x04, 0x05, 0x0F, 0x05, 0x05, 0x0F, 0x04};
    // The first eight bytes of each 64 come from the pattern, the rest from a formula: i = 8 gives
    // 8 * 13 + 7 = 111, or 0x6F. As 3840 is a multiple of 64, each block of an upload begins with
    // the pattern positions.
    for (int i = 0; i < size; ++i)
        bytes[i] = i % 64 < 8 ? pattern[i % 64] : char((i * 13 + 7) & 0xFF);
    // Overwrites half of the first pattern with bytes unlike the fixed start 81 ef 7e f0, so a
    // test can tell the original first four bytes from the fixed ones.
    bytes.replace(0, 4, QByteArray::fromHex("0c945c00"));
    return bytes;
}

// Gives the bytes as HexImage is expected to hold them, with its fixed first four; the original
// four are kept apart as start bytes. The array is taken by value, so the caller's data stay
// unchanged.
QByteArray withFixedStart(QByteArray bytes)
{
    return bytes.replace(0, 4, QByteArray::fromHex("81ef7ef0"));
}

QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

// The last 60 appears twice: the sequence itself ends on 60, and one more closes the upload
// whatever its result, as the lists for failed uploads in faults_data() show.
const QList<int> successProgress{0, 10, 20, 30, 40, 50, 60, 60};

enum class BootFault
{
    NoInfoReply,
    NoSyncAnswer,
    InstantSync,
    CorruptBlock,
    DroppedReply,
    UnplugDuringWrite,
    NoStartBlockReply,
    OversizeReadBack,
    SlowBoot
};
} // namespace

// Needed for the BootFault column of faults_data(). The macro specialises a global template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(BootFault)

class TestKq31Firmware : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimBus> bus;
    // Refers to the unit that addUnit() returned, so it must not be used once the bus is gone.
    SimUnit* unit = nullptr;
    std::unique_ptr<LinkHarness> link;
    QTemporaryDir dir;
    QtMessageHandler previousHandler = nullptr;

    // Each call overwrites the same file, so only the latest content exists. The file is closed on
    // return, before an upload reads it. If it can't be opened, the path is empty and nothing
    // fails here.
    QString writeFile(const QByteArray& content)
    {
        const QString path = dir.filePath(QStringLiteral("fw.hfe"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(content);
        return path;
    }

    // Gives an empty array when the log can't be opened, which would satisfy a check that some
    // text is absent; configurationNeverLogged() therefore also looks for a text that must be
    // there.
    QByteArray usbLog() const
    {
        QFile file(testsupport::sandboxPath() + QStringLiteral("/link.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Stores the shift that uploadFirmware() takes off each byte of the file. The setting outlives
    // the test, which is why init() puts it back to 0: with 0x5A left over, a plain file would be
    // misread.
    void setOffset(int offset)
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
        settings.setValue(QStringLiteral("KQ-31/firmwareOffset"), offset);
    }

private slots:
    // QSignalSpy keeps signal arguments as QVariant, which requires the link's own types to be
    // registered before the first spy is made.
    void initTestCase() { registerLinkMetaTypes(); }

    // The order counts: the unit is added before the link is built, because the link opens its
    // port in its constructor. The message handler comes last, so messages from the set-up are not
    // captured.
    void init()
    {
        LinkTiming::reset();
        setOffset(0);
        bus = std::make_shared<SimBus>();
        unit = &bus->addUnit("FT01", "KQ31AB12345678");
        link = std::make_unique<LinkHarness>(bus);
        captured.clear();
        previousHandler = qInstallMessageHandler(capture);
    }

    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
        link.reset();
        bus.reset();
    }

    void imageFromRecords()
    {
        // Out of order, behind an extended address record that changes nothing, with a gap.
        const QByteArray text = hexLine(4, 0, QByteArray::fromHex("0001")) +
                                hexLine(0, 0x10, QByteArray::fromHex("a1a2")) +
                                hexLine(0, 0x00, QByteArray::fromHex("0102030405")) + hexLine(1, 0, {});
        HexImage image(text, 3840);
        // The higher data record ends at 0x10 + 2 = 0x12, which is the image length. Bytes 0x05 to
        // 0x0F belong to no record and read as 0xFF, and the first four bytes are replaced but
        // kept as start bytes.
        QCOMPARE(image.imageLength(), 0x12);
        QCOMPARE(image.startBytes(), QByteArray::fromHex("01020304"));
        QCOMPARE(image.image(), QByteArray::fromHex("81ef7ef005ffffffffffffffffffffffa1a2"));
        QCOMPARE(image.records().size(), 2);

        // A lower record after a higher one neither shortens the image nor writes past it.
        HexImage overlapping(hexLine(0, 0x10, QByteArray(4, 'a')) + hexLine(0, 0x00, QByteArray(0x20, 'b')),
                             64);
        // The first record ends before 0x14 and the second covers 0x00 to 0x1F, so the length
        // becomes 0x20 and the later 'b' bytes replace the 'a' bytes. The constructor takes such
        // an overlap, while an upload refuses it, as the "overlapping" row shows.
        QCOMPARE(overlapping.image(), withFixedStart(QByteArray(0x20, 'b')));

        // Without data records: the fixed bytes alone, one block, no start bytes.
        HexImage empty(hexLine(1, 0, {}), 3840);
        QCOMPARE(empty.image(), QByteArray::fromHex("81ef7ef0"));
        QCOMPARE(empty.startBytes(), QByteArray());
        QCOMPARE(empty.nextBlock(), QByteArray::fromHex("81ef7ef0") + QByteArray(3836, char(0xFF)));
        QVERIFY(empty.nextBlock().isEmpty());
    }

    void blocks()
    {
        // A length that is a multiple of the block size is followed by a block of 0xFF.
        HexImage image(hexText(firmware(2 * 64)), 64);
        QCOMPARE(image.nextBlock(), withFixedStart(firmware(64)));
        QCOMPARE(image.nextBlock(), firmware(128).mid(64));
        QCOMPARE(image.nextBlock(), QByteArray(64, char(0xFF)));
        QVERIFY(image.nextBlock().isEmpty());
        // The cursor went back to the start; block() past the end also resets it.
        QCOMPARE(image.nextBlock(), withFixedStart(firmware(64)));
        QVERIFY(image.block(3).isEmpty());
        QCOMPARE(image.nextBlock(), withFixedStart(firmware(64)));
        HexImage partial(hexText(firmware(100)), 64);
        QCOMPARE(partial.block(1), firmware(100).mid(64) + QByteArray(28, char(0xFF)));
    }

    void stuffing()
    {
        // The opening 0x0F and the closing 0x04 stay bare, as they delimit the frame; between them
        // 0x04, 0x05 and 0x0F each get a 0x05 in front. Here the inner 04 05 04 becomes 05 04 05
        // 05 05 04, so five bytes grow to eight.
        QCOMPARE(BootloaderSession::stuffDle(QByteArray::fromHex("0f04050404"), 5),
                 QByteArray::fromHex("0f05040505050404"));
        QCOMPARE(BootloaderSession::stuffDle(QByteArray::fromHex("0f010f04"), 4),
                 QByteArray::fromHex("0f01050f04"));
    }

    void limit()
    {
        // The read-back covers 0xF400 bytes: an image may end there, not one byte later.
        QVERIFY(HexImage::check(hexText(firmware(0xF400))));
        QVERIFY(!HexImage::check(hexText(firmware(0xF400)) + hexLine(0, 0xF400, "x")));
    }

    void refusedBeforeBreak_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray good = hexLine(0, 0, firmware(16));
        const QByteArray eof = hexLine(1, 0, {});
        QByteArray badSum = good;
        // Position size - 3 is the last checksum digit, ahead of CR LF. Choosing between 'A' and
        // 'B' makes sure that the digit changes whatever it was.
        badSum[badSum.size() - 3] = badSum.at(badSum.size() - 3) == 'A' ? 'B' : 'A';
        QByteArray scrambled = hexText(firmware(64));
        for (char& b : scrambled)
            b = char(b + 0x21);

        QTest::newRow("no colon") << QByteArray(good).remove(0, 1) + eof;
        QTest::newRow("checksum") << badSum + eof;
        QTest::newRow("length field") << QByteArray(good).replace(1, 2, "11") + eof;
        // Character 12 is the second digit of the second data byte: the colon, two digits of
        // length, four of address and two of type take positions 0 to 8.
        QTest::newRow("not hex") << QByteArray(good).replace(12, 1, "G") + eof;
        QTest::newRow("no data") << eof;
        QTest::newRow("empty data records") << hexLine(0, 0, {}) + eof;
        // 0xF3F8 + 16 = 0xF408, which is 8 bytes past the limit of 0xF400.
        QTest::newRow("beyond the limit") << good + hexLine(0, 0xF3F8, QByteArray(16, 'x')) + eof;
        // The good record covers 0x00 to 0x0F and this one 0x0C to 0x13, so four bytes are given
        // twice.
        QTest::newRow("overlapping") << good + hexLine(0, 0x0C, QByteArray(8, 'x')) + eof;
        QTest::newRow("wrong offset") << scrambled;
        QByteArray large = good;
        while (large.size() <= HexImage::MaxTextSize)
            large += eof;
        QTest::newRow("too large") << large;
    }

    // The content must be judged as a whole before the unit is touched, because a refusal after
    // the BREAK and the erase would come too late for the old firmware. So neither loader nor
    // progress may show, and the bootloader must have seen no synchronisation byte.
    void refusedBeforeBreak()
    {
        QFETCH(QByteArray, content);
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        QSignalSpy loader(link.get(), &LocalConnector::showLoader);
        QSignalSpy progress(link.get(), &Connector::setLoaderMax);
        link->uploadFirmware(writeFile(content));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareSequenceFailed);
        QVERIFY(loader.isEmpty());
        QVERIFY(progress.isEmpty());
        // Not one byte, not a BREAK.
        QVERIFY(bus->breakDurations(*unit).isEmpty());
        QVERIFY(unit->received.isEmpty());
        QCOMPARE(bus->bootloader(*unit).syncBytes, 0);
    }

    void missingFile()
    {
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        QSignalSpy loader(link.get(), &LocalConnector::showLoader);
        QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
        link->uploadFirmware(dir.filePath(QStringLiteral("missing.hfe")));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareFileNotOpened);
        QVERIFY(loader.isEmpty());
        QVERIFY(status.isEmpty());
        QVERIFY(bus->breakDurations(*unit).isEmpty());
        QVERIFY(captured.contains(QStringLiteral("Unable to open firmware file! \"%1\"")
                                      .arg(dir.filePath(QStringLiteral("missing.hfe")))));
    }

    void goodUpload()
    {
        const QByteArray data = firmware(9000); // three blocks, the last one padded
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        QSignalSpy loader(link.get(), &LocalConnector::showLoader);
        QSignalSpy maximum(link.get(), &Connector::setLoaderMax);
        QSignalSpy progress(link.get(), &Connector::setLoaderValue);
        QSignalSpy firmwareId(link.get(), &LocalConnector::firmwareChanged);
        const QByteArray oldId = unit->firmwareId;
        link->uploadFirmware(writeFile(hexText(data)));

        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareUploaded);
        const SimBootloader& boot = bus->bootloader(*unit);
        // The block memory holds the fixed start, while programImage() gives the original first
        // four bytes, which reached the unit separately in the start block.
        QCOMPARE(boot.memory.left(data.size()), withFixedStart(data));
        QCOMPARE(boot.programImage().left(data.size()), data);
        QCOMPARE(boot.startBytes, data.left(4));
        QVERIFY(unit->firmwareId != oldId);
        QCOMPARE(firmwareId.size(), 1);
        QCOMPARE(firmwareId.at(0).at(0).toString(), QString::fromLatin1(boot.newFirmwareId));
        QVERIFY(!bus->inBootloader(*unit));

        QCOMPARE(ints(maximum), QList<int>{60});
        QCOMPARE(ints(progress), successProgress);
        QCOMPARE(loader.size(), 2);
        QCOMPARE(loader.at(0), (QList<QVariant>{true, QStringLiteral("Aktualizace firmware")}));
        QCOMPARE(loader.at(1), (QList<QVariant>{false, QStringLiteral("Aktualizace firmware")}));
        QCOMPARE(bus->breakDurations(*unit), QList<double>{2000});

        // The frames as the bootloader received them, without the escapes.
        QList<QByteArray> frames = boot.frames;
        QCOMPARE(frames.takeFirst(), QByteArray::fromHex("0f00000004"));
        // The addresses go low byte first, from 0xFCC0 down in steps of 0xF00 (3840) to 0x0CC0.
        // Another full step would fall below zero, so the last address is 0, which makes 18 erase
        // frames.
        for (const char* address : {"c0fc", "c0ed", "c0de", "c0cf", "c0c0", "c0b1", "c0a2", "c093", "c084",
                                    "c075", "c066", "c057", "c048", "c039", "c02a", "c01b", "c00c", "0000"})
            QCOMPARE(frames.takeFirst(), QByteArray::fromHex(QByteArray("0f03") + address + "00003c000004"));
        for (int k = 0; k < 3; ++k) {
            const QByteArray frame = frames.takeFirst();
            // The blocks lie at 0x0000, 0x0F00 and 0x1E00. The third has 9000 - 7680 = 1320 bytes
            // of data and 2520 bytes of 0xFF.
            const int address = k * 0xF00;
            QCOMPARE(frame.left(7), QByteArray::fromHex("0f04") + char(address & 0xFF) + char(address >> 8) +
                                        QByteArray::fromHex("00003c"));
            QCOMPARE(
                frame.mid(7, 3840),
                (withFixedStart(data) + QByteArray(3 * 3840 - data.size(), char(0xFF))).mid(address, 3840));
            QCOMPARE(frame.right(3), QByteArray::fromHex("000004"));
        }
        QCOMPARE(frames.takeFirst(), QByteArray::fromHex("0f010000000000f4000004"));
        const QByteArray start = frames.takeFirst();
        // The start bytes sit at offset 60 of this block; counted from 0xFCC0, the highest erased
        // address, that is 0xFCFC, the address in the frame. The block comes after the read-back,
        // so a corrupted data block is noticed before the start bytes are written.
        QCOMPARE(start.left(7), QByteArray::fromHex("0f04fcfc00003c"));
        QCOMPARE(start.mid(7, 3840),
                 QByteArray(60, char(0xFF)) + data.left(4) + QByteArray(3776, char(0xFF)));
        QCOMPARE(frames.takeFirst(), QByteArray::fromHex("0f0804"));
        QVERIFY(frames.isEmpty());
        // On the wire the write command and the second block's address byte 0x0F are escaped.
        QCOMPARE(boot.rawFrames.at(1 + 18 + 1).left(9).toHex(), QByteArray("0f050400050f00003c"));
    }

    void descrambling()
    {
        setOffset(0x5A);
        const QByteArray data = firmware(300);
        QByteArray scrambled = hexText(data);
        for (char& b : scrambled)
            b = char(b + 0x5A);
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        link->uploadFirmware(writeFile(scrambled));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareUploaded);
        QCOMPARE(bus->bootloader(*unit).programImage().left(data.size()), data);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("offset");
        QTest::newRow("CR LF") << QByteArray("\r\n") << 0;
        QTest::newRow("LF") << QByteArray("\n") << 0;
        QTest::newRow("CR") << QByteArray("\r") << 0;
        QTest::newRow("LF, scrambled") << QByteArray("\n") << 0x5A;
    }

    void lineEnds()
    {
        // A plain Intel-HEX file is taken with the line ends of any system, also after the shift.
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, offset);
        setOffset(offset);
        const QByteArray data = firmware(5000); // two blocks
        QByteArray text = hexText(data).replace("\r\n", lineEnd);
        for (char& b : text)
            b = char(b + offset);
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        link->uploadFirmware(writeFile(text));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareUploaded);
        QCOMPARE(bus->bootloader(*unit).programImage().left(data.size()), data);
        QCOMPARE(bus->bootloader(*unit).startBytes, data.left(4));
    }

    void retryStartsOver()
    {
        // Block 1 is corrupted in the first attempt only. The write step passes all the same and
        // the read-back finds the damage, so the first attempt ends at progress 40.
        bus->bootloader(*unit).faults.corruptBlockFirstAttempt = 1;
        const QByteArray data = firmware(9000);
        QSignalSpy progress(link.get(), &Connector::setLoaderValue);
        QSignalSpy result(link.get(), &LocalConnector::firmwareWasUploaded);
        link->uploadFirmware(writeFile(hexText(data)));
        QCOMPARE(result.at(0).at(0).value<FirmwareUploadResult>(), FirmwareUploaded);
        QCOMPARE(ints(progress), (QList<int>{0, 10, 20, 30, 40} + successProgress));
        QCOMPARE(captured.count(QStringLiteral("Opakovat upload FW")), 1);
        // The second attempt begins again with the BREAK, the erase and the first block at 0.
        const SimBootloader& boot = bus->bootloader(*unit);
        QCOMPARE(boot.entries, 2);
        const int second = boot.frames.lastIndexOf(QByteArray::fromHex("0f00000004"));
        QCOMPARE(boot.frames.at(second + 19).left(7), QByteArray::fromHex("0f04000000003c"));
        QCOMPARE(boot.memory.left(data.size()), withFixedStart(data));
    }

    void stepResults()
    {
        // The distinct failures the driver tells apart: no sync answer, a lost unit, no reply.
        BootloaderSession session(hexText(firmware(9000)), link->ftdi());
        // The faults are set in an order that lets one unit serve all checks: the first is taken
        // back, and the unplugging comes last because nothing undoes it.
        SimBootloader& boot = bus->bootloader(*unit);
        boot.faults.noSyncAnswer = true;
        QCOMPARE(session.start(), BootloaderSession::SyncFailed);
        boot.faults.noSyncAnswer = false;
        boot.faults.noStartBlockReply = true;
        QVERIFY(session.start() > 0);
        QCOMPARE(session.writeStart(3840), 0);
        boot.faults.unplugAtBlock = 1;
        QCOMPARE(session.write(3840), QTFTDI::FTDIEnc::LostPort);
        // Gone for good: the next steps find it lost, not silent to the synchronisation.
        QCOMPARE(session.verify(), QTFTDI::FTDIEnc::LostPort);
        QCOMPARE(session.clear(0xFC, 0xC0, 60, 64), QTFTDI::FTDIEnc::LostPort);
    }

    // However a step ends, the USB log is off afterwards: a later write leaves no trace in it.
    void logOffAfterEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("unitFault");
        for (const char* step : {"start", "clear", "write", "verify"}) {
            for (const char* fault : {"none", "noSync", "unplugged"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(step, fault))) << step << fault;
        }
    }

    void logOffAfterEveryStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, unitFault);
        BootloaderSession session(hexText(firmware(9000)), link->ftdi());
        SimBootloader& boot = bus->bootloader(*unit);
        // The other steps need a started session, and the fault is set only after this start, so
        // that it strikes the step under test.
        if (step != QLatin1String("start"))
            QVERIFY(session.start() > 0);
        if (unitFault == QLatin1String("noSync"))
            boot.faults.noSyncAnswer = true;
        else if (unitFault == QLatin1String("unplugged"))
            bus->unplug(*unit);
        if (step == QLatin1String("start"))
            session.start();
        else if (step == QLatin1String("clear"))
            session.clear(0xFC, 0xC0, 60, 64);
        else if (step == QLatin1String("write"))
            session.write(3840);
        else
            session.verify();
        link->ftdi()->write("\x7E\x5A\x5A\x7E", 4);
        QVERIFY(!usbLog().contains("7e5a5a7e"));
    }

    // Configuration frames carry the unit password and the SIM PIN: never in the USB log, even
    // inside a logged stretch.
    void configurationNeverLogged()
    {
        QByteArray image(500, '\0');
        image.replace(0x014, 4, "9876");
        image.replace(0x183, 4, "4321");
        link->ftdi()->setLogging(true);
        for (int block = 0; block < 5; ++block)
            link->getAnswer(LocalConnector::configFrame(image, block));
        link->getAnswer(QStringLiteral("$RD_CONFIG$"));
        link->ftdi()->setLogging(false);
        const QByteArray log = usbLog();
        // Shows that the log was being written; without this check an empty log would pass the
        // ones below.
        QVERIFY(log.contains("Start zapisu."));
        // Bytes may appear in the log as hex, so both forms are searched: 39383736 is "9876",
        // 34333231 is "4321" and 2457525f434f4e464947 is "$WR_CONFIG".
        for (const char* secret : {"39383736", "34333231", "245e6c787aa3088f48a9", "9876", "4321"})
            QVERIFY2(!log.contains(secret), secret);
    }

    void faults_data()
    {
        QTest::addColumn<BootFault>("fault");
        QTest::addColumn<int>("result");
        // This counts entries into the bootloader and not tries of the link: the unplugged unit
        // shows four runs of progress but only one entry.
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QList<int>>("progress");
        QTest::addColumn<bool>("runSent");
        QTest::addColumn<bool>("communicationError");

        // Each new attempt sets the progress back to 0. In this list four attempts stop at 10, in
        // the next one four stop at 40, and the closing 60 follows.
        const QList<int> fourStarts{0, 10, 0, 10, 0, 10, 0, 10, 60};
        const QList<int> fourReadBacks{0,  10, 20, 30, 40, 0,  10, 20, 30, 40, 0,
                                       10, 20, 30, 40, 0,  10, 20, 30, 40, 60};
        // The sync echoes are a reply too, and any reply starts the sequence.
        QTest::newRow("no info reply")
            << BootFault::NoInfoReply << 0 << 1 << successProgress << true << false;
        QTest::newRow("no sync answer") << BootFault::NoSyncAnswer << 3 << 4 << fourStarts << false << true;
        QTest::newRow("instant sync answer")
            << BootFault::InstantSync << 0 << 1 << successProgress << true << false;
        QTest::newRow("corrupted block, first attempt")
            << BootFault::CorruptBlock << 0 << 2 << (QList<int>{0, 10, 20, 30, 40} + successProgress) << true
            << false;
        // A missing reply to one data block does not end the attempt; the read-back decides
        // whether the block arrived.
        QTest::newRow("dropped middle reply")
            << BootFault::DroppedReply << 0 << 1 << successProgress << true << false;
        // Gone for good: later BREAKs never reach it, and the final read finds nothing.
        QTest::newRow("unplugged during write")
            << BootFault::UnplugDuringWrite << 3 << 1 << QList<int>{0, 10, 20, 30, 0, 10, 0, 10, 0, 10, 60}
            << false << true;
        // A failure at the start block is not retried: the single attempt goes up to 50 and the
        // upload ends, although the data blocks were already read back.
        QTest::newRow("no start block reply") << BootFault::NoStartBlockReply << 3 << 1
                                              << QList<int>{0, 10, 20, 30, 40, 50, 60} << false << true;
        QTest::newRow("read-back too large")
            << BootFault::OversizeReadBack << 3 << 4 << fourReadBacks << false << true;
        // The new firmware is in place, so the result is success, yet the boot delay of 20000 ms
        // makes the link report a communication error as well.
        QTest::newRow("slow boot") << BootFault::SlowBoot << 0 << 1 << successProgress << true << true;
    }

    void faults()
    {
        QFETCH(BootFault, fault);
        QFETCH(int, result);
        QFETCH(int, attempts);
        QFETCH(QList<int>, progress);
        QFETCH(bool, runSent);
        QFETCH(bool, communicationError);

        kq31sim::BootloaderFaults& faults = bus->bootloader(*unit).faults;
        switch (fault) {
        case BootFault::NoInfoReply:
            faults.noInfoReply = true;
            break;
        case BootFault::NoSyncAnswer:
            faults.noSyncAnswer = true;
            break;
        case BootFault::InstantSync:
            faults.instantSync = true;
            break;
        case BootFault::CorruptBlock:
            faults.corruptBlockFirstAttempt = 1;
            break;
        case BootFault::DroppedReply:
            faults.dropBlockReply = 1;
            break;
        case BootFault::UnplugDuringWrite:
            faults.unplugAtBlock = 1;
            break;
        case BootFault::NoStartBlockReply:
            faults.noStartBlockReply = true;
            break;
        case BootFault::OversizeReadBack:
            faults.oversizeReadBack = true;
            break;
        case BootFault::SlowBoot:
            faults.bootDelayMs = 20000;
            break;
        }
        const QByteArray data = firmware(9000);
        QSignalSpy uploaded(link.get(), &LocalConnector::firmwareWasUploaded);
        QSignalSpy values(link.get(), &Connector::setLoaderValue);
        QSignalSpy lost(link.get(), &Connector::communicationError);
        link->uploadFirmware(writeFile(hexText(data)));

        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(uploaded.at(0).at(0).toInt(), result);
        const SimBootloader& boot = bus->bootloader(*unit);
        QCOMPARE(boot.entries, attempts);
        QCOMPARE(ints(values), progress);
        QCOMPARE(boot.frames.contains(QByteArray::fromHex("0f0804")), runSent);
        QCOMPARE(!lost.isEmpty(), communicationError);
        if (result == FirmwareUploaded) {
            QCOMPARE(boot.programImage().left(data.size()), data);
            QCOMPARE(unit->firmwareId, boot.newFirmwareId);
        }
        // The USB log is off however the upload ended.
        link->ftdi()->write("\x7E\x5A\x5A\x7E", 4);
        QVERIFY(!usbLog().contains("7e5a5a7e"));
    }

    // The bootloader's faults as the hand-run bus takes them from MORVANE_KQ31SIM_FAULTS.
    void faultEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<int>>("set"); // no sync answer, corrupt, dropped reply, unplug
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("attempts");

        const QList<int> none{0, -1, -1, -1};
        QTest::newRow("no sync") << "BOOTLOADER:nosync" << true << QList<int>{1, -1, -1, -1} << 3 << 4;
        QTest::newRow("corrupt block")
            << " bootloader : corrupt=1" << true << QList<int>{0, 1, -1, -1} << 0 << 2;
        QTest::newRow("dropped reply, block left out")
            << "BOOTLOADER:dropreply" << true << QList<int>{0, -1, 1, -1} << 0 << 1;
        QTest::newRow("unplugged") << "BOOTLOADER:unplug=2" << true << QList<int>{0, -1, -1, 2} << 3 << 1;
        // A fault of an ordinary command is accepted but leaves the bootloader's own faults alone,
        // so the upload succeeds.
        QTest::newRow("a command's fault") << "WR_CONFIG:refuse" << true << none << 0 << 1;
        // From here on the entries are refused: nothing is set, and the upload runs as it does
        // without a fault.
        QTest::newRow("bad block") << "BOOTLOADER:unplug=x" << false << none << 0 << 1;
        QTest::newRow("negative block") << "BOOTLOADER:corrupt=-1" << false << none << 0 << 1;
        QTest::newRow("sync with a block") << "BOOTLOADER:nosync=2" << false << none << 0 << 1;
        QTest::newRow("unknown bootloader fault") << "BOOTLOADER:explode" << false << none << 0 << 1;
        QTest::newRow("unknown fault") << "RD_CONFIG:bogus" << false << none << 0 << 1;
        QTest::newRow("no fault") << "RD_CONFIG" << false << none << 0 << 1;
    }

    void faultEntries()
    {
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        QFETCH(QList<int>, set);
        QFETCH(int, result);
        QFETCH(int, attempts);

        QString error;
        QCOMPARE(kq31sim::applyFaultEntry(*bus, *unit, entry, &error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (!accepted)
            QVERIFY2(error.contains(entry), qPrintable(error));
        const kq31sim::BootloaderFaults& faults = bus->bootloader(*unit).faults;
        QCOMPARE((QList<int>{faults.noSyncAnswer ? 1 : 0, faults.corruptBlockFirstAttempt,
                             faults.dropBlockReply, faults.unplugAtBlock}),
                 set);

        // The upload shows that the parsed faults take effect, and that a refused entry leaves
        // nothing behind.
        QSignalSpy uploaded(link.get(), &LocalConnector::firmwareWasUploaded);
        link->uploadFirmware(writeFile(hexText(firmware(9000))));
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(uploaded.at(0).at(0).toInt(), result);
        QCOMPARE(bus->bootloader(*unit).entries, attempts);
    }
};

MORVANE_TEST_GUILESS_MAIN(TestKq31Firmware)
#include "tst_kq31firmware.moc"

// Firmware upload of the KQ-57K link through the simulated unit's bootloader, and the
// firmware file's checksum and identification.
#include "firmwarefile.h"
#include "linkfixture.h"
#include "testenvironment.h"

#include <QtEndian>
#include <QtTest>

using kq57ksim::Faults;
using kq57ksim::ProgrammingFaults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::FirmwareFile;
using moduleKQ_57K::LocalConnector;

// Tests run row by row from Qt Test data tables and cover the checksum, the identification and
// whole uploads. An upload test builds a file in memory, writes it to a temporary directory, opens
// a Session on a simulated unit and hands the path to the connector. It then judges the outcome
// from two records, the unit's log and the recorder's events, which Session empties beforehand so
// that setup traffic does not count. Expected image and faults go to the unit after the Session is
// open and before the upload. The macro sits in the global namespace and lets ProgrammingFaults
// serve as a table column.
Q_DECLARE_METATYPE(kq57ksim::ProgrammingFaults)

namespace {
// A firmware file: the 8-byte head, 8 unused bytes, the CRC-32 of the whole file with its own
// field zeroed (little-endian), then the body.
QByteArray firmwareBytes(const QByteArray& head, const QByteArray& body, bool wrongCrc = false)
{
    // The header is 20 bytes: leftJustified pads a short head with zero bytes and cuts a long one
    // to 8, so the CRC field always starts at offset 16 and the body at 20.
    QByteArray data = head.leftJustified(8, '\0', true) + QByteArray(8, '\x5a') + QByteArray(4, '\0') + body;
    // Has to run while the CRC field still holds zeros, since the checksum is defined over that
    // state.
    quint32 crc = moduleKQ_57K::firmwareCrc32(data);
    // Flipping the lowest bit spoils just the first stored CRC byte; length, head and body stay
    // valid, so the checksum is the sole reason for a refusal.
    if (wrongCrc)
        crc ^= 1;
    qToLittleEndian(crc, data.data() + 16);
    return data;
}

// Aborts the whole run on a failed or short write, because a truncated file would look like a
// fault of the upload. The QFile is closed when it leaves scope at the return, so the data is on
// disk before the path is used. The caller's QTemporaryDir deletes the file when destroyed and
// must outlive the upload.
QString writeFile(const QTemporaryDir& dir, const QByteArray& data)
{
    const QString path = dir.filePath(QStringLiteral("KQ-57K.gwp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qPrintable(path));
    return path;
}

// Every byte value, so that the hex text shows its case.
QByteArray bodyOf(int size)
{
    QByteArray body;
    // 37 is odd, so 256 successive values are all different; the body starts 0b 30 55 7a.
    // Neighbouring 128-byte blocks therefore differ too, and a swapped or repeated block shows up
    // in a comparison.
    for (int i = 0; i < size; ++i)
        body += char((i * 37 + 11) & 0xff);
    return body;
}

// Keeps every answer in order of arrival, so comparing with a list also checks how many there
// were, not just their value.
QList<int> answers(const kq57ktest::Recorder& record)
{
    QList<int> result;
    for (const auto& e : record.named(QStringLiteral("firmwareWasUploaded")))
        result += e.args.at(0).toInt();
    return result;
}

// The pattern also matches the init command, which is taken out by exact match; what remains is
// one line per data block, in log order.
QStringList blockLines(const QStringList& log)
{
    QStringList blocks = log.filter(QRegularExpression(QStringLiteral("^program ")));
    blocks.removeAll(QStringLiteral("program init"));
    return blocks;
}

// The progress values that follow the maximum max, up to the next maximum; {-1} without it.
QList<int> progressAfterMax(const kq57ktest::Recorder& record, int max)
{
    const QList<kq57ktest::Recorder::Event>& events = record.events;
    // Stops at the first maximum equal to max. Running off the end gives {-1}, which keeps "no
    // maximum announced" apart from the empty list, "announced, but no value followed".
    int i = 0;
    while (i < events.size() &&
           !(events.at(i).name == QLatin1String("setLoaderMax") && events.at(i).args.at(0) == max))
        ++i;
    if (i == events.size())
        return {-1};
    QList<int> values;
    for (++i; i < events.size() && events.at(i).name != QLatin1String("setLoaderMax"); ++i) {
        if (events.at(i).name == QLatin1String("setLoaderValue"))
            values += events.at(i).args.at(0).toInt();
    }
    return values;
}

// The unit, connected, with one status poll behind it (the link then knows its version).
struct Session
{
    kq57ktest::LinkFixture fixture;
    // Initialised from fixture, so it has to stay declared after it: members are constructed in
    // declaration order.
    SimulatedUnit& unit = fixture.addUnit();
    LocalConnector* link = nullptr;

    explicit Session(const QString& fwVersion = QStringLiteral("TV70215"))
    {
        // The status value carries its own double quotes, so TV70215 is stored as "TV70215" with
        // them. It is set before connecting so that the ping below already reads it.
        unit.setStatus(QStringLiteral("status.system.fw_version"), '"' + fwVersion + '"');
        if (fixture.connectTo(unit) != moduleKQ_57K::Connector::Connected)
            qFatal("The unit did not connect");
        link = &fixture.connector();
        fixture.inWorker([this] { link->ping(true); });
        // Cleared after the ping, not before it, or the poll's lines would break tests that expect
        // an empty log.
        unit.clearLog();
        fixture.recorder().clear();
    }

    void upload(const QString& path)
    {
        // The lambda borrows path by reference and the tests read the answers right afterwards, so
        // both depend on inWorker returning only when the call is done.
        fixture.inWorker([&] { link->uploadFirmware(path); });
    }
};
} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once per
// row, so the two names have to stay paired.
class TestKq57kFirmware : public QObject
{
    Q_OBJECT
private slots:
    void crc32_data();
    void crc32();
    void identification_data();
    void identification();
    void resultNames();

    void uploadFlashesTheUnit_data();
    void uploadFlashesTheUnit();
    void uploadOfHeaderOnlyFile();
    void refusedFiles_data();
    void refusedFiles();
    void deviceFailures_data();
    void deviceFailures();
};

void TestKq57kFirmware::crc32_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("crc");
    QTest::newRow("check value") << QByteArray("123456789") << quint32(0xCBF43926);
    QTest::newRow("empty") << QByteArray() << quint32(0);
    QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog")
                              << quint32(0x414FA339);
    // The explicit length is needed because the literal holds a zero byte, where the plain
    // constructor would stop after one byte.
    QTest::newRow("high bytes") << QByteArray("\xff\x00\x80", 3) << quint32(0xAC616EDF);
}

void TestKq57kFirmware::crc32()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, crc);
    QCOMPARE(moduleKQ_57K::firmwareCrc32(data), crc);
}

void TestKq57kFirmware::identification_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("identification");
    // Eight bytes go in and seven characters are expected: a trailing zero or blank is padding,
    // while the digit in the beta row belongs to the identification.
    QTest::newRow("zero in the eighth byte") << QByteArray("TV70215\0", 8) << "TV70215";
    QTest::newRow("blank in the eighth byte") << QByteArray("TV70215 ") << "TV70215";
    QTest::newRow("beta digit") << QByteArray("TV702153") << "TV702153";
    QTest::newRow("two zero bytes") << QByteArray("TV7021\0\0", 8) << "TV7021";
}

void TestKq57kFirmware::identification()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, identification);
    QCOMPARE(FirmwareFile::identificationOf(firmwareBytes(head, bodyOf(4))), identification);
}

void TestKq57kFirmware::resultNames()
{
    // The names the debug log and the meta-object show for the answers.
    const QMetaEnum names = QMetaEnum::fromType<LocalConnector::FirmwareUploadResult>();
    // The count catches an added or removed enumerator; the lines below pin each number to its
    // name, so reordering the enum fails as well.
    QCOMPARE(names.keyCount(), 5);
    QCOMPARE(QByteArray(names.valueToKey(0)), QByteArray("UploadOk"));
    QCOMPARE(QByteArray(names.valueToKey(1)), QByteArray("UploadFileError"));
    QCOMPARE(QByteArray(names.valueToKey(2)), QByteArray("UploadChecksumError"));
    QCOMPARE(QByteArray(names.valueToKey(3)), QByteArray("UploadDeviceError"));
    QCOMPARE(QByteArray(names.valueToKey(4)), QByteArray("UploadOtherUnit"));
}

void TestKq57kFirmware::uploadFlashesTheUnit_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("newVersion");
    QTest::addColumn<QString>("oldVersion");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<QList<int>>("blockSizes");
    QTest::addColumn<QList<int>>("progress");
    // The record: length, new identification, length, old identification, two hex digits a byte.
    const QString tv70216 = QStringLiteral("07") + "54563730323136";
    // The text in hex: 54 56 37 30 32 31 35 is TV70215, seven characters, hence the length 07 in
    // front.
    const QString tv70215 = QStringLiteral("07") + "54563730323135";
    QTest::newRow("7 + 7 characters")
        << QByteArray("TV70216\0", 8) << "TV70216"
        << "TV70215"
        << "status.log_add=70" + tv70216 + tv70215 << 300 << QList<int>{128, 128, 44} << QList<int>{1, 2, 3};
    // A file of 256 bytes: the maximum comes from the whole file, the blocks from the body.
    const QString tv702163 = QStringLiteral("08") + "5456373032313633";
    // Decodes to TV702152, eight characters, although the unit reports TV70215b2: the b is dropped
    // before the length is taken. The new identification needs no such step, as the file's head
    // has none.
    const QString tv702152 = QStringLiteral("08") + "5456373032313532";
    QTest::newRow("old beta loses its b")
        << QByteArray("TV702163") << "TV70216b3"
        << "TV70215b2"
        << "status.log_add=70" + tv702163 + tv702152 << 236 << QList<int>{128, 108} << QList<int>{1, 2};
}

void TestKq57kFirmware::uploadFlashesTheUnit()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, newVersion);
    QFETCH(QString, oldVersion);
    QFETCH(QString, record);
    QFETCH(int, bodySize);
    QFETCH(QList<int>, blockSizes);
    QFETCH(QList<int>, progress);
    QTemporaryDir dir;
    const QByteArray body = bodyOf(bodySize);
    const QString path = writeFile(dir, firmwareBytes(head, body));
    Session s(oldVersion);
    // The image is the body alone, without the 20-byte header.
    s.unit.expectImage(body, newVersion);

    s.upload(path);

    const kq57ktest::Recorder& events = s.fixture.recorder();
    QCOMPARE(answers(events), QList<int>{LocalConnector::UploadOk});
    QCOMPARE(s.unit.programmedBody(), body);
    QCOMPARE(s.unit.programmedBlockSizes(), blockSizes);

    const QStringList log = s.unit.log();
    QStringList blocks;
    // With 300 bytes the offsets are 0, 128 and 256, and mid returns just the 44 bytes left for
    // the last one; blocks are not padded.
    for (int at = 0; at < body.size(); at += 128)
        blocks += "program " + body.mid(at, 128).toHex();
    QCOMPARE(blockLines(log), blocks);
    const int init = log.indexOf(QStringLiteral("program init"));
    const int recordAt = log.indexOf(record);
    // indexOf gives -1 for a missing line, so the order of these checks matters: once this one has
    // passed, the next also fails if the init line is absent. Likewise the run line is proved
    // present before the record is compared with it.
    QVERIFY(log.indexOf(QStringLiteral("status.runmode=0")) >= 0);
    QVERIFY(log.indexOf(QStringLiteral("status.runmode=0")) < init);
    QVERIFY(log.indexOf(QStringLiteral("run")) > log.indexOf(blockLines(log).last()));
    QVERIFY2(recordAt > log.indexOf(QStringLiteral("run")), qPrintable(log.filter("log_add").join('\n')));

    // Progress: the whole file's size / 128 as maximum, one value per block sent.
    QCOMPARE(progressAfterMax(events, 2), progress);

    // The new application runs and is polled again, by force and then by the timer.
    QCOMPARE(events.named(QStringLiteral("firmwareChanged")).last().args.at(0).toString(), newVersion);
    // Counting starts at the record, so earlier polls are left out. The wait is needed because the
    // timer's poll comes some time after the upload has answered.
    QTRY_VERIFY(s.unit.log().mid(recordAt).count(QStringLiteral("status?")) >= 2);
}

// The smallest valid file: 20 / 128 gives a maximum of 0 and there is no block to send, yet the
// unit is still initialised and the upload succeeds.
void TestKq57kFirmware::uploadOfHeaderOnlyFile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, firmwareBytes(QByteArray("TV70216\0", 8), QByteArray()));
    Session s;
    s.unit.expectImage(QByteArray(), QStringLiteral("TV70216"));

    s.upload(path);

    QCOMPARE(answers(s.fixture.recorder()), QList<int>{LocalConnector::UploadOk});
    const QStringList log = s.unit.log();
    QVERIFY(log.contains(QStringLiteral("program init")));
    QCOMPARE(blockLines(log), QStringList());
    QCOMPARE(progressAfterMax(s.fixture.recorder(), 0), QList<int>());
}

void TestKq57kFirmware::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("answer");
    QTest::newRow("missing file") << QByteArray() << int(LocalConnector::UploadFileError);
    // One byte short of the header, so the CRC field is incomplete and the answer is a file error,
    // not a checksum error.
    QTest::newRow("19 bytes") << firmwareBytes("TV70216", QByteArray()).left(19)
                              << int(LocalConnector::UploadFileError);
    QTest::newRow("wrong CRC") << firmwareBytes("TV70216", bodyOf(300), true)
                               << int(LocalConnector::UploadChecksumError);
}

void TestKq57kFirmware::refusedFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, answer);
    QTemporaryDir dir;
    // Empty data marks the row in which no file is written, so the path leads nowhere.
    const QString path = data.isEmpty() ? dir.filePath(QStringLiteral("none.gwp")) : writeFile(dir, data);
    Session s;

    s.upload(path);

    QCOMPARE(answers(s.fixture.recorder()), QList<int>{answer});
    // The unit is not touched.
    QCOMPARE(s.unit.log(), QStringList());
    QCOMPARE(s.unit.mode(), SimulatedUnit::Mode::Application);
}

void TestKq57kFirmware::deviceFailures_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<ProgrammingFaults>("programmingFaults");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("runSent");
    QTest::addColumn<bool>("applicationBack");
    QTest::addColumn<QList<int>>("progress");

    // An int, because the values stored in a row must match the column's QList<int>.
    const int failed = LocalConnector::UploadDeviceError;
    Faults away;
    away.neverComesBack = true;
    QTest::newRow("bootloader not reached")
        << away << ProgrammingFaults() << QList<int>{failed} << 0 << false << false << QList<int>{-1};
    // Nothing flashed: the old application starts again, the upload still fails.
    ProgrammingFaults silentInit;
    silentInit.init = ProgrammingFaults::InitAnswer::Silent;
    QTest::newRow("program init unanswered")
        << Faults() << silentInit << QList<int>{failed} << 0 << true << true << QList<int>{-1};
    ProgrammingFaults refusedInit;
    refusedInit.init = ProgrammingFaults::InitAnswer::Error;
    QTest::newRow("program init refused")
        << Faults() << refusedInit << QList<int>{failed} << 0 << true << true << QList<int>{-1};
    // A refused block does not stop the upload; the check then fails, which answers twice.
    ProgrammingFaults refusedBlock;
    // Blocks count from 0, so this is the middle one of three; all three are still logged and
    // still advance the progress.
    refusedBlock.refusedBlock = 1;
    QTest::newRow("block refused") << Faults() << refusedBlock << QList<int>{failed, failed} << 3 << false
                                   << false << QList<int>{1, 2, 3};
    Faults checkFails;
    checkFails.checkFails = true;
    QTest::newRow("check fails") << checkFails << ProgrammingFaults() << QList<int>{failed, failed} << 3
                                 << false << false << QList<int>{1, 2, 3};
    ProgrammingFaults staysAway;
    staysAway.staysAwayAfterRun = true;
    QTest::newRow("no return after run")
        << Faults() << staysAway << QList<int>{failed} << 3 << true << false << QList<int>{1, 2, 3};
    // A unit unplugged in the middle of the blocks: nothing more goes into its dead port, and the
    // upload fails at once, with one answer.
    Faults unplugged;
    // Blocks 0 and 1 are logged, but the progress stops at 1 because the second is never
    // completed, and the third is not sent.
    unplugged.goneAtBlock = 1;
    QTest::newRow("unit gone at a block")
        << unplugged << ProgrammingFaults() << QList<int>{failed} << 2 << false << false << QList<int>{1};
}

void TestKq57kFirmware::deviceFailures()
{
    QFETCH(Faults, unitFaults);
    QFETCH(ProgrammingFaults, programmingFaults);
    QFETCH(QList<int>, expected);
    QFETCH(int, blocks);
    QFETCH(bool, runSent);
    QFETCH(bool, applicationBack);
    QFETCH(QList<int>, progress);
    QTemporaryDir dir;
    const QByteArray body = bodyOf(300);
    const QString path = writeFile(dir, firmwareBytes("TV70216", body));
    Session s;
    s.unit.expectImage(body, QStringLiteral("TV70216"));
    // Set once the Session has connected, so the faults meet the upload and not the setup.
    s.unit.setFaults(unitFaults);
    s.unit.setProgrammingFaults(programmingFaults);

    s.upload(path);

    QCOMPARE(answers(s.fixture.recorder()), expected);
    // The file is 20 + 300 = 320 bytes, and 320 / 128 rounds down to a maximum of 2, although
    // three blocks can be sent and the value can reach 3.
    QCOMPARE(progressAfterMax(s.fixture.recorder(), 2), progress);
    const QStringList log = s.unit.log();
    QCOMPARE(blockLines(log).size(), blocks);
    QCOMPARE(log.contains(QStringLiteral("run")), runSent);
    // No failure may leave an update record, not even where run was sent.
    QCOMPARE(log.filter(QStringLiteral("status.log_add")), QStringList());
    if (applicationBack) {
        // Waits, since the application may return after the answer; the version must then still be
        // the old one.
        QTRY_COMPARE(s.unit.mode(), SimulatedUnit::Mode::Application);
        QCOMPARE(s.unit.status().value(QStringLiteral("status.system.fw_version")),
                 QStringLiteral("\"TV70215\""));
    }
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kFirmware)
#include "tst_kq57kfirmware.moc"

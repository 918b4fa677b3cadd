// Prints one full firmware upload (the largest image the read-back can confirm) against:
// the wire time of every byte both ways; and the floor, that is the wire time plus the fixed
// pauses, the idle polls that end each drain read and the synchronisation waits.

#include "heximage.h"
#include "kq31benchlink.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace moduleKQ_31;

namespace {
// The simulated bus with every byte counted on its way.
class CountingBackend final : public ftdidriver::Backend
{
public:
    // Ownership of the bus is shared: main keeps its own pointer to look into the simulated
    // bootloader after the upload.
    explicit CountingBackend(std::shared_ptr<kq31sim::SimBus> bus) : bus(std::move(bus)) {}

    // Both totals include the synchronisation traffic, so syncBytes counts a part of written, not
    // an addition to it.
    qint64 written = 0;
    qint64 read_ = 0;
    int syncBytes = 0;

    ftdidriver::Status createDeviceInfoList(quint32* count) override
    {
        return bus->createDeviceInfoList(count);
    }
    ftdidriver::Status getDeviceInfoList(ftdidriver::DeviceNode* nodes, quint32* count) override
    {
        return bus->getDeviceInfoList(nodes, count);
    }
    ftdidriver::Status openBySerialNumber(const char* serial, ftdidriver::Handle* handle) override
    {
        return bus->openBySerialNumber(serial, handle);
    }
    ftdidriver::Status setBaudRate(ftdidriver::Handle handle, quint32 rate) override
    {
        return bus->setBaudRate(handle, rate);
    }
    ftdidriver::Status write(ftdidriver::Handle handle, const void* data, quint32 length,
                             quint32* done) override
    {
        const ftdidriver::Status status = bus->write(handle, data, length, done);
        // Counts what the bus accepted, not what was asked for. The sum is taken whatever the
        // status, so done must be valid and set by the wrapped call.
        written += *done;
        // Only a write of exactly one 0x0F byte counts as a sync byte; the same value inside a
        // longer frame does not. Testing the length first also keeps an empty write from touching
        // data.
        if (length == 1 && *static_cast<const char*>(data) == 0x0F)
            ++syncBytes;
        return status;
    }
    ftdidriver::Status getStatus(ftdidriver::Handle handle, quint32* rx, quint32* tx,
                                 quint32* events) override
    {
        return bus->getStatus(handle, rx, tx, events);
    }
    ftdidriver::Status read(ftdidriver::Handle handle, void* buffer, quint32 length, quint32* done) override
    {
        const ftdidriver::Status status = bus->read(handle, buffer, length, done);
        // A poll that delivers nothing adds zero, so idle polls do not count as wire time.
        read_ += *done;
        return status;
    }
    ftdidriver::Status setBreakOn(ftdidriver::Handle handle) override { return bus->setBreakOn(handle); }
    ftdidriver::Status setBreakOff(ftdidriver::Handle handle) override { return bus->setBreakOff(handle); }
    ftdidriver::Status getDeviceInfo(ftdidriver::Handle handle, quint32* type, quint32* id, char* serial,
                                     char* description) override
    {
        return bus->getDeviceInfo(handle, type, id, serial, description);
    }
    ftdidriver::Status close(ftdidriver::Handle handle) override { return bus->close(handle); }
    ftdidriver::Status getLibraryVersion(quint32* version) override
    {
        return bus->getLibraryVersion(version);
    }
    // Pauses go to the bus as well, so its clock decides whether they take real time; main chooses
    // Clock::Real.
    void sleepMs(int ms) override { bus->sleepMs(ms); }

private:
    std::shared_ptr<kq31sim::SimBus> bus;
};

// Builds one Intel HEX record: length, 16-bit address with the high byte first, type, data and
// checksum. Length and address must fit one and two bytes, because higher bits are dropped.
QByteArray hexLine(int type, int address, const QByteArray& data)
{
    QByteArray record;
    record += char(data.size());
    record += char(address >> 8);
    record += char(address & 0xFF);
    record += char(type);
    record += data;
    int sum = 0;
    for (const char b : record)
        sum += quint8(b);
    // The checksum brings the sum of the record's bytes to zero modulo 256. The end record 00 00
    // 00 01 sums to 1, so it gets FF and reads :00000001FF.
    record += char(-sum & 0xFF);
    return ':' + record.toHex().toUpper() + "\r\n";
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Debug messages are switched off before the link exists, so printing them does not add to the
    // measured time.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    // The offset setting is read from the user's settings; the bench writes plain text, offset 0.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    const int size = HexImage::ImageLimit;
    QByteArray firmware(size, '\0');
    // The bytes run 7, 20, 33 and so on, wrapping at 256: index 19 gives 254 and index 20 gives
    // 11. As 13 is odd, 256 consecutive bytes hold each value once.
    for (int i = 0; i < size; ++i)
        firmware[i] = char((i * 13 + 7) & 0xFF);
    QByteArray text;
    // mid() shortens the last record when the size is not a multiple of 32.
    for (int at = 0; at < size; at += 32)
        text += hexLine(0, at, firmware.mid(at, 32));
    text += hexLine(1, 0, QByteArray());
    const QString path = dir.filePath(QStringLiteral("bench.hfe"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered text, which the upload then reads back through the path.
    file.close();

    auto bus = std::make_shared<kq31sim::SimBus>(kq31sim::SimBus::Clock::Real);
    kq31sim::SimUnit& unit = bus->addUnit("FTBENCH1", "KQ31BENCH00001");
    auto counting = std::make_shared<CountingBackend>(bus);
    bench::Kq31BenchLink link(counting, QStringLiteral("kq31fw_bench.log"));
    // Stays -1 when no result signal arrives, which the check after the upload treats as a
    // failure.
    int result = -1;
    QObject::connect(&link, &LocalConnector::firmwareWasUploaded,
                     [&result](FirmwareUploadResult r) { result = int(r); });

    QElapsedTimer clock;
    clock.start();
    // Nothing waits for the signal after this call, so the upload has to report its result before
    // it returns.
    link.uploadFirmware(path);
    const double totalMs = clock.nsecsElapsed() / 1e6;
    // The reported result alone is not enough: the simulated program memory must also start with
    // the generated image. Anything stored beyond size is left out of the comparison.
    if (result != FirmwareUploaded || bus->bootloader(unit).programImage().left(size) != firmware)
        qFatal("the upload failed (result %d)", result);

    const LinkTiming& t = LinkTiming::current();
    // Integer division plus one: 1000 bytes in blocks of 256 would give 3 + 1 = 4, and 1024 bytes
    // would give 5.
    const int blocks = size / HexImage::DefaultBlockSize + 1;
    const int eraseFrames = 18;
    // This sum has to follow the pauses the upload really makes; one added there but not here
    // would show up as overhead in the ratio. The frame wait enters 2 * blocks + 23 times, so 31
    // times for 4 blocks.
    const double fixedMs = t.firmwareFileMs + t.firmwareBeforeMs + t.firmwareAfterMs // the slot
                           + t.uploadStartMs + t.uploadClearMs + t.uploadWriteMs +
                           t.uploadVerifyMs                                       // the driver
                           + t.uploadWriteStartMs + t.uploadRunMs                 //
                           + t.breakHoldMs + t.breakReleaseMs + t.bootFrameWaitMs // start
                           + eraseFrames * t.bootFrameWaitMs                      // clear
                           + blocks * 2 * t.bootFrameWaitMs                       // write
                           + t.bootReadSyncWaitMs + t.bootFrameWaitMs             // verify
                           + 3 * t.bootFrameWaitMs;                               // start block
    // Each block, the read-back, the start block and the run frame begin by draining the sync
    // echoes, a read that has no end marker and so ends only by its idle polls.
    const int drains = blocks + 3;
    // Each drain is charged one poll more than the idle limit: a limit of 4 with 2 ms polls would
    // cost 10 ms.
    const double idleMs = drains * (t.frameIdleLimit + 1) * t.readPollMs;
    // Uses the sync bytes counted during this run, so extra synchronisation attempts raise the
    // floor as well as the measured time.
    const double syncMs = counting->syncBytes * t.syncIntervalMs;
    // Both directions are added into one total, so the floor assumes that they do not overlap.
    const double wire = bench::kq31WireMs(counting->written + counting->read_);
    const double floorMs = wire + fixedMs + idleMs + syncMs;

    std::printf("KQ-31 firmware upload of %d bytes (%d blocks) through the simulated bootloader, real time\n",
                size, blocks);
    std::printf("  bytes: %lld written, %lld read; %d sync bytes\n", counting->written, counting->read_,
                counting->syncBytes);
    std::printf("  floor: wire %.1f ms + fixed pauses %.1f ms + drain idle polls %.1f ms + sync waits %.1f ms"
                " = %.1f ms\n",
                wire, fixedMs, idleMs, syncMs, floorMs);
    std::printf("  measured %.1f ms: x%.3f against the floor, x%.2f against the bare wire time\n", totalMs,
                totalMs / floorMs, totalMs / wire);

    // The file reader alone (check and image), with CR LF and with LF line ends, against splitting
    // the same text at CR LF with QString::split, the reader's one step before LF files were taken.
    const QByteArray lfText = QByteArray(text).replace("\r\n", "\n");
    constexpr int Rounds = 20;
    // Returns the mean time of one round, not a median. A round covers both the check and the
    // building of the image, and a refused text ends the program.
    auto readMs = [](const QByteArray& t) {
        QElapsedTimer c;
        c.start();
        for (int i = 0; i < Rounds; ++i) {
            if (!HexImage::check(t) || HexImage(t, HexImage::DefaultBlockSize).image().size() < 4)
                qFatal("the reader refused the text");
        }
        return c.nsecsElapsed() / 1e6 / Rounds;
    };
    QElapsedTimer c;
    c.start();
    qsizetype lines = 0;
    // The text ends with CR LF, so each split yields one empty piece after the last record, and
    // the printed line count is one above the number of records.
    for (int i = 0; i < Rounds; ++i)
        lines += QString::fromLatin1(text).split(QStringLiteral("\r\n")).size();
    const double splitMs = c.nsecsElapsed() / 1e6 / Rounds;
    const double crlfMs = readMs(text);
    const double lfMs = readMs(lfText);
    std::printf(
        "  reading the %d-byte file: CR LF %.2f ms, LF %.2f ms (one split at CR LF alone: %.2f ms, %lld"
        " lines)\n",
        int(text.size()), crlfMs, lfMs, splitMs, (long long)(lines / Rounds));
    return 0;
}

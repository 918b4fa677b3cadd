// Upload of a 256 KiB firmware image to the simulated unit, against the raw transfer of the
// same lines through the same pseudo-terminal plus the link's fixed pauses (bootloader entry
// and application start), measured in the same run. Prints medians and their ratio.

#include "benchutil.h"
#include "firmwarefile.h"
#include "kq57kbenchlink.h"
#include "linktiming.h"
#include "localconnector.h"
#include "portlister.h"
#include "simulatedunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

using moduleKQ_57K::LinkTiming;
using moduleKQ_57K::LocalConnector;

namespace {

const int imageSize = 256 * 1024;
// With these sizes the image makes 262144 / 128 = 2048 blocks.
const int blockSize = 128;

// A linear congruential generator with a fixed seed, so each run uploads identical bytes. The
// quint32 arithmetic wraps modulo 2^32 by definition, and the top byte is taken because the low
// bits of such a generator repeat with short periods.
QByteArray imageBody()
{
    QByteArray body(imageSize, '\0');
    quint32 x = 0x12345678u;
    for (char& c : body) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return body;
}

// Puts a 20-byte header before the body: an 8-byte version text with its terminating zero, then 12
// zero bytes. The checksum goes into the last four of these, at offset 16.
QByteArray firmwareFile(const QByteArray& body)
{
    QByteArray data = QByteArray("TV70216\0", 8) + QByteArray(12, '\0') + body;
    // The checksum is computed over the whole file while its own field is still zero, and is
    // stored afterwards in little-endian order on any host. Changing the header length means
    // moving this offset too.
    qToLittleEndian(moduleKQ_57K::firmwareCrc32(data), data.data() + 16);
    return data;
}

// The bootloader's lines of an upload, as one stream.
QByteArray uploadLines(const QByteArray& body)
{
    // A full block of 128 bytes becomes 256 hex digits, and with "program " and the line end 266
    // bytes. The 2048 blocks and the 14 bytes of the first line give 544,782 bytes, about twice
    // the image.
    QByteArray lines = "program init\r\n";
    for (int at = 0; at < body.size(); at += blockSize)
        lines += "program " + body.mid(at, blockSize).toHex() + "\r\n";
    return lines;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    bench::dropDebugMessages();

    QTemporaryDir dir;
    const QByteArray body = imageBody();
    const QString path = dir.filePath(QStringLiteral("KQ-57K.gwp"));
    {
        // The inner scope closes the file, and so flushes it, before uploadFirmware() is given its
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(firmwareFile(body)) < 0)
            return 1;
    }
    const QByteArray lines = uploadLines(body);
    // One reply for the init line and one for each block, 2049 in all. The raw transfer below uses
    // this count to know when it has finished.
    const int replies = 1 + imageSize / blockSize;

    // The unit is back well within each pause, so every reopen succeeds at its first try.
    const LinkTiming& timing = LinkTiming::current();
    const int pausesMs = timing.afterRunModeZeroPauseMs + timing.afterRunPauseMs;
    kq57ksim::SimulatedUnit unit(dir.filePath(QStringLiteral("kq57k-bench")));
    unit.setRestartMs(std::min(timing.afterRunModeZeroPauseMs, timing.afterRunPauseMs) / 4);
    unit.expectImage(body, QStringLiteral("TV70216"));
    QString error;
    if (!unit.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    LocalConnector link;
    // The value -1 stands for no result yet. No event loop runs between uploadFirmware() and the
    // check of answer, so the signal has to arrive during the calls in between.
    int answer = -1;
    QObject::connect(&link, &LocalConnector::firmwareWasUploaded,
                     [&](LocalConnector::FirmwareUploadResult r) { answer = r; });
    bench::selectUnitAt(link, unit.linkPath());

    const int rounds = 3;
    std::vector<double> uploadMs, rawMs;
    for (int round = 0; round < rounds; ++round) {
        unit.setMode(kq57ksim::SimulatedUnit::Mode::Application);
        link.connectDevice();
        answer = -1;
        QElapsedTimer t;
        // The timer starts after connectDevice() and is read before disconnectDevice(), so neither
        // is part of the upload time.
        t.start();
        link.uploadFirmware(path);
        uploadMs.push_back(t.nsecsElapsed() / 1e6);
        // The link lets go of the unit here, before the raw transfer opens the same path.
        link.disconnectDevice();
        if (answer != LocalConnector::UploadOk || unit.programmedBody() != body) {
            std::fprintf(stderr, "upload failed: answer %d\n", answer);
            return 1;
        }

        // The raw transfer starts with the unit already in the bootloader, so it contains no mode
        // change. The pauses for that are added back as pausesMs in the ratio.
        unit.setMode(kq57ksim::SimulatedUnit::Mode::Bootloader);
        QSerialPort port;
        port.setPortName(unit.linkPath());
        if (!port.open(QIODevice::ReadWrite)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(unit.linkPath()));
            return 1;
        }
        port.setBaudRate(115200);
        t.restart();
        // write() only queues the lines; they go out while waitForReadyRead() runs in the loop
        // below, inside the timed part.
        port.write(lines);
        QByteArray received;
        // Counting over everything received so far also finds a reply that was split between two
        // reads. Five seconds without data end the loop, and the check after it then reports the
        // transfer as incomplete.
        while (received.count("OK\r\n") < replies) {
            if (!port.waitForReadyRead(5000))
                break;
            received += port.readAll();
        }
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        port.close();
        if (received.count("OK\r\n") != replies || unit.programmedBody() != body) {
            std::fprintf(stderr, "raw transfer incomplete\n");
            return 1;
        }
    }
    unit.stop();

    const double u = bench::median(uploadMs);
    const double r = bench::median(rawMs);
    std::printf("KQ-57K firmware upload: %d bytes in %d blocks, %lld bytes of lines\n", imageSize,
                imageSize / blockSize, static_cast<long long>(lines.size()));
    std::printf("uploadFirmware: median %.1f ms over %d uploads\n", u, rounds);
    std::printf("raw transfer of the same lines: median %.1f ms, fixed pauses %d ms\n", r, pausesMs);
    // With an upload of 3000 ms, a raw transfer of 2000 ms and pauses of 500 ms, this prints 3000
    // / 2500 = 1.20.
    std::printf("ratio upload / (raw transfer + pauses): %.2f\n", u / (r + pausesMs));
    return 0;
}

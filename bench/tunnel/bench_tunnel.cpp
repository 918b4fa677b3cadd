// Bulk downloads of 7186 bytes and 24 KiB, an upload of 7186 bytes and 100 TALK round
// trips through the tunnel and the relay simulator on loopback, each against a plain UDP
// exchange of the same datagrams (count, sizes and turns) in the same run. Prints medians
// and ratios; then an upload whose answer to its blocks is lost once: its time and outcome.

#include "relayexchange.h"
#include "relaykeys.h"
#include "relayserver.h"
#include "remotetiming.h"
#include "scripteddevice.h"
#include "vorx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int repetitions = 15;

// Runs the event loop until done() or a generous limit; false on the limit.
bool runUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

QByteArray image(int size)
{
    QByteArray file(size, '\0');
    for (int i = 0; i < size; ++i)
        file[i] = char((i * 31 + i / 128) & 0xFF);
    return file;
}

struct Result
{
    const char* name;
    double tunnelMs;
    double plainMs;
    int datagrams;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Diagnostics on a terminal would be measured with the tunnel.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    const sim::RelayKeyPair keys = sim::generateRelayKeyPair(2032);
    const QByteArray keyText = "Bn4Rt7Wq";
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
        settings.setValue(QStringLiteral("Remote/keyText"), QString::fromLatin1(keyText));
        settings.setValue(QStringLiteral("Remote/keyText8082"), QStringLiteral("Mm3Kk9Pp2Z"));
        settings.setValue(QStringLiteral("Remote/relayPublicKey"), QString::fromLatin1(keys.publicPem));
    }

    sim::RelayServer relay({keys.privatePem, keyText, "Mm3Kk9Pp2Z"});
    sim::ScriptedDevice device;
    relay.setDevice(&device);
    if (!relay.listen()) {
        std::fprintf(stderr, "relay cannot listen\n");
        return 1;
    }
    VorxParameters parameters;
    parameters.rk = QStringLiteral("AB12CD34EF56GH78");
    parameters.phone = QStringLiteral("+420123456789");
    parameters.address = QStringLiteral("127.0.0.1");
    parameters.port = relay.port();
    parameters.enc = 1;
    core::Vorx tunnel(parameters);
    bool opened = false;
    QObject::connect(&tunnel, &core::Vorx::connected, [&](bool state) { opened = state; });
    tunnel.connectToDevice();
    if (!opened) {
        std::fprintf(stderr, "the tunnel did not open\n");
        return 1;
    }

    QByteArray lastFile;
    bool lastUpload = false;
    int talks = 0;
    bool finished = false;
    QObject::connect(&tunnel, &core::Vorx::recievedBulkFile, [&](const QByteArray& data) {
        lastFile = data;
        finished = true;
    });
    QObject::connect(&tunnel, &core::Vorx::uploadedBulkFile, [&](bool state) {
        lastUpload = state;
        finished = true;
    });
    QObject::connect(&tunnel, &core::Vorx::talkPacket, [&](const QByteArray&) { ++talks; });

    const QByteArray request = "\x05\x00\x02";
    const auto download = [&](int size) {
        return [&, size] {
            const QByteArray file = image(size);
            device.serveOnTalk(request, file);
            finished = false;
            tunnel.bulkDownloadToBeStarted();
            tunnel.sendData(request);
            return runUntil([&] { return finished; }) && lastFile == file;
        };
    };
    const auto upload = [&] {
        finished = false;
        tunnel.uploadBulk(image(7186), 128, 1);
        return runUntil([&] { return finished; }) && lastUpload;
    };
    const auto roundTrips = [&] {
        device.serveOnTalk(QByteArray(), QByteArray());
        for (int i = 0; i < 100; ++i) {
            const int before = talks;
            tunnel.sendData(QByteArray("\x01\x00\x03", 3) + char(i));
            if (!runUntil([&] { return talks > before; }))
                return false;
        }
        return true;
    };

    const std::vector<std::pair<const char*, std::function<bool()>>> scenarios = {
        {"bulk download 7186 B", download(7186)},
        {"bulk download 24 KiB", download(24 * 1024)},
        {"bulk upload 7186 B", upload},
        {"100 TALK round trips", roundTrips},
    };

    std::vector<Result> results;
    for (const auto& scenario : scenarios) {
        bench::RelayFigures f;
        if (!bench::measureAgainstPlain(relay, scenario.first, repetitions, scenario.second, 0, &f))
            return 1;
        results.push_back({scenario.first, f.linkMs, f.plainMs, f.datagrams});
    }

    std::printf("%-24s %12s %14s %8s %10s\n", "scenario", "tunnel ms", "plain UDP ms", "ratio", "datagrams");
    for (const Result& r : results)
        std::printf("%-24s %12.2f %14.2f %8.2f %10d\n", r.name, r.tunnelMs, r.plainMs, r.tunnelMs / r.plainMs,
                    r.datagrams);
    std::printf("(medians of %d runs; tunnel figures include the relay simulator's work)\n", repetitions);

    // An upload whose answer to its blocks is lost once, the unit having every block: how long until
    // the upload ends, and whether it ends as taken. The map wait is shortened to keep runs short.
    constexpr int mapWaitMs = 200;
    core::RemoteTiming timing;
    timing.bulkUploadMs = mapWaitMs;
    core::RemoteTiming::set(timing);
    device.uploadFaults.dropMapAfterEof = true;
    std::vector<double> lostTimes;
    int taken = 0;
    for (int r = 0; r < repetitions; ++r) {
        finished = false;
        QElapsedTimer clock;
        clock.start();
        tunnel.uploadBulk(image(7186), 128, 1);
        if (!runUntil([&] { return finished; }))
            return 1;
        lostTimes.push_back(clock.nsecsElapsed() / 1e6);
        taken += lastUpload ? 1 : 0;
    }
    const double lostMs = bench::median(std::move(lostTimes));
    std::printf("%-40s %10.2f ms %6.2f x the map wait, taken %d of %d\n",
                "bulk upload 7186 B, its map lost once", lostMs, lostMs / mapWaitMs, taken, repetitions);
    return 0;
}

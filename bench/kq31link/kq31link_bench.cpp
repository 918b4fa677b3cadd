// Prints, per exchange: measured time, the wire time of its bytes, the floor (wire time
// rounded up to the next read poll, plus the fixed pauses), and the codec's share.

#include "kq31benchlink.h"
#include "kq31command.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"
#include "simcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

using namespace moduleKQ_31;

namespace {
// Each field is a sum over the runs, and print() turns it into a mean, so runs must be at least 1
// by then.
struct Figures
{
    double totalMs = 0;
    // Contained in totalMs, not added to it: the codec clock runs while the total clock is still
    // going.
    double codecMs = 0;
    double wireMs = 0;
    double floorMs = 0;
    int runs = 0;
};

// The x figures are ratios of the measured mean to the wire or floor mean, so x1.00 means no time
// was lost against it. The codec share is a percentage of the measured mean.
void print(const char* name, const Figures& f)
{
    const double total = f.totalMs / f.runs, codec = f.codecMs / f.runs, wire = f.wireMs / f.runs,
                 floor = f.floorMs / f.runs;
    std::printf(
        "%-28s %9.1f ms  wire %7.1f ms (x%5.2f)  floor %7.1f ms (x%4.3f)  codec %6.3f ms (%5.3f %%)\n", name,
        total, wire, total / wire, floor, total / floor, codec, 100.0 * codec / total);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    // Real pacing makes the elapsed times comparable with the computed wire times.
    auto bus = std::make_shared<kq31sim::SimBus>(kq31sim::SimBus::Clock::Real);
    kq31sim::SimUnit& unit = bus->addUnit("FTBENCH1", "KQ31BENCH00001");
    bench::Kq31BenchLink link(bus, QStringLiteral("kq31link_bench.log"));
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const int commandBytes = 11; // "$RD_STATUS$" and "$RD_CONFIG$"
    QElapsedTimer clock;

    Figures status, config, encode;
    for (int i = 0; i < runs; ++i) {
        clock.start();
        const QByteArray statusPayload = link.getAnswer("$RD_STATUS$");
        // Started once the reply is in, so it times the decoding alone, while clock goes on over
        // both.
        QElapsedTimer codec;
        codec.start();
        KQ31Command::parseStatus(statusPayload);
        status.codecMs += codec.nsecsElapsed() / 1e6;
        status.totalMs += clock.nsecsElapsed() / 1e6;
        // The simulator's own framing of the same image gives the reply's length, so the wire time
        // covers command and reply together.
        const int statusWire = commandBytes + kq31sim::framedReply("$RD_STATUS", unit.statusImage()).size();
        status.wireMs += bench::kq31WireMs(statusWire);
        status.floorMs += bench::kq31PollFloor(bench::kq31WireMs(statusWire));
        ++status.runs;

        clock.start();
        const QByteArray configPayload = link.getAnswer("$RD_CONFIG$");
        codec.start();
        // Record and raw payload are both kept, as the encode step below builds its image from the
        // two.
        const KQ31_Config record = KQ31Command::parseConfig(configPayload);
        config.codecMs += codec.nsecsElapsed() / 1e6;
        config.totalMs += clock.nsecsElapsed() / 1e6;
        const int configWire = commandBytes + kq31sim::framedReply("$RD_CONFIG", unit.configMemory()).size();
        config.wireMs += bench::kq31WireMs(configWire);
        config.floorMs += bench::kq31PollFloor(bench::kq31WireMs(configWire));
        ++config.runs;

        clock.start();
        codec.start();
        const QByteArray image = LocalConnector::buildConfigImage(record, configPayload);
        QStringList frames;
        for (int block = 0; block < 5; ++block)
            frames << LocalConnector::configFrame(image, block);
        // Stopped before the first frame goes out, so the codec share holds only the image and its
        // five frames.
        encode.codecMs += codec.nsecsElapsed() / 1e6;
        for (int block = 0; block < 5; ++block) {
            // An empty answer counts as a refusal and ends the program.
            if (link.getAnswer(frames.at(block)).isEmpty())
                qFatal("frame %d refused", block);
            // The reply's block number is one digit for blocks 0 to 4, so the text with 0 has the
            // right length, 17 bytes, for all five.
            const double wire =
                bench::kq31WireMs(frames.at(block).size() + QByteArray("$WR_CONFIG|0|OK|$").size());
            encode.wireMs += wire;
            // Each frame waits for its own reply, so each is rounded up to a poll separately and
            // adds its own pause; rounding the sum of the five would give too low a floor.
            encode.floorMs += bench::kq31PollFloor(wire) + LinkTiming::current().writeFramePauseMs;
        }
        encode.totalMs += clock.nsecsElapsed() / 1e6;
        ++encode.runs;
    }

    std::printf("KQ-31 link through the simulated unit at 115200 baud, real time, %d runs each\n", runs);
    print("$RD_STATUS$ + decode", status);
    print("$RD_CONFIG$ + decode", config);
    print("image encode + 5 frames", encode);
    Figures whole;
    // Sums are added, not means. That works because both loops parts ran the same number of times,
    // so dividing by runs gives one read plus one write.
    whole.totalMs = config.totalMs + encode.totalMs;
    whole.codecMs = config.codecMs + encode.codecMs;
    whole.wireMs = config.wireMs + encode.wireMs;
    whole.floorMs = config.floorMs + encode.floorMs;
    whole.runs = runs;
    print("whole image decode/encode", whole);
    return 0;
}

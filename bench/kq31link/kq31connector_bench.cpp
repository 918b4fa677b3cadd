// A full configuration load (three images, the pause, the page fill) and a full save (page
// collect, five frames) through the connector and the simulated unit paced in real time.
// Each is printed against the floor the link allows (wire time of its bytes with each reply
// rounded up to the next read poll, plus the fixed pauses) and against the bare wire time.

#include "connectorfixture.h"
#include "kq31benchlink.h"
#include "linktiming.h"
#include "localconnector.h"
#include "simbus.h"
#include "simcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstdio>

using namespace moduleKQ_31;

namespace {
struct Figures
{
    double totalMs = 0;
    double passMs = 0;
    double wireMs = 0;
    double floorMs = 0;
    int runs = 0;
};

void print(const char* name, const Figures& f)
{
    const double total = f.totalMs / f.runs, pass = f.passMs / f.runs, wire = f.wireMs / f.runs,
                 floor = f.floorMs / f.runs;
    std::printf("%-18s %8.1f ms  floor %7.1f ms (x%5.3f)  wire %6.1f ms (x%6.2f)  page pass %6.2f ms\n", name,
                total, floor, total / floor, wire, total / wire, pass);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    registerLinkMetaTypes();

    auto bus = std::make_shared<kq31sim::SimBus>(kq31sim::SimBus::Clock::Real);
    kq31sim::SimUnit& unit = bus->addUnit("FTBENCH1", "KQ31BENCH00001");
    LocalConnector link(bus, QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                                 QStringLiteral("/kq31connector_bench.log"));
    link.getSerialDevices();
    link.connectDevice();
    auto root = kq31test::buildTree();
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    const LinkTiming& timing = LinkTiming::current();

    Figures load, save;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        const double loadWire[] = {
            bench::kq31WireMs(11 + kq31sim::framedReply("$RD_STATUS", unit.statusImage()).size()),
            bench::kq31WireMs(12 + kq31sim::framedReply("$RD_SYSINFO", unit.sysInfoImage()).size()),
            bench::kq31WireMs(11 + kq31sim::framedReply("$RD_CONFIG", unit.configMemory()).size()),
        };
        clock.start();
        link.load(root.get());
        load.totalMs += clock.nsecsElapsed() / 1e6;
        for (double wire : loadWire) {
            load.wireMs += wire;
            load.floorMs += bench::kq31PollFloor(wire);
        }
        load.floorMs += timing.loadPauseMs;
        clock.start();
        link.fillPages(root.get(), false);
        load.passMs += clock.nsecsElapsed() / 1e6;
        ++load.runs;

        // An edit, so that the frames carry something new.
        kq31test::find(root.get(), "settings/gbPasswords/lName/leName")
            ->setCurrentValue(QStringLiteral("BENCH %1").arg(i));
        unit.configFrames.clear();
        clock.start();
        link.save(root.get());
        save.totalMs += clock.nsecsElapsed() / 1e6;
        for (const QByteArray& frame : unit.configFrames) {
            const double wire = bench::kq31WireMs(frame.size() + QByteArray("$WR_CONFIG|0|OK|$").size());
            save.wireMs += wire;
            save.floorMs += bench::kq31PollFloor(wire) + timing.writeFramePauseMs;
        }
        clock.start();
        link.collectPages(root.get());
        save.passMs += clock.nsecsElapsed() / 1e6;
        ++save.runs;
    }
    link.disconnectDevice();

    std::printf("KQ-31 connector through the simulated unit at 115200 baud, real time, %d runs each\n", runs);
    print("full load", load);
    print("full save", save);
    return 0;
}

// The simulated bus as a driver library: the driver layer loads it when
// MORVANE_D2XX_LIBRARY names this file, so the whole program runs without a unit.
//   MORVANE_KQ31SIM_UNITS    number of units (default 1)
//   MORVANE_KQ31SIM_SERIALS  their USB serials, comma separated (default FTSIM001, FTSIM002, ...)
//   MORVANE_KQ31SIM_FAULTS   command:fault pairs, e.g. RD_STATUS:silence,RD_CONFIG:crc; the command
//                            "*" stands for every command without a fault of its own ("*:refuse":
//                            a unit that refuses every write); "WR_CONFIG:stop" stops mid-save.
//                            The bootloader's faults during a firmware update: "BOOTLOADER:nosync"
//                            (no answer to the sync byte), "BOOTLOADER:dropreply=N" (block N gets no
//                            reply), "BOOTLOADER:corrupt=N" (block N is stored damaged, the first time
//                            only), "BOOTLOADER:unplug=N" (the unit is gone when block N arrives);
//                            blocks count from 0, N is 1 when left out
//   MORVANE_KQ31SIM_CLOCK    "virtual" to run every wait at once (default: real time)

#include "simbus.h"
#include "simfaulttext.h"

#include <QDebug>

namespace {
kq31sim::SimBus* buildBus()
{
    const bool virtualClock = qEnvironmentVariable("MORVANE_KQ31SIM_CLOCK") == QLatin1String("virtual");
    auto* bus =
        new kq31sim::SimBus(virtualClock ? kq31sim::SimBus::Clock::Virtual : kq31sim::SimBus::Clock::Real);
    bool ok = false;
    int count = qEnvironmentVariable("MORVANE_KQ31SIM_UNITS").toInt(&ok);
    if (!ok || count < 0)
        count = 1;
    const QStringList serials =
        qEnvironmentVariable("MORVANE_KQ31SIM_SERIALS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList faults =
        qEnvironmentVariable("MORVANE_KQ31SIM_FAULTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < count; ++i) {
        const QString usb = serials.value(i, QStringLiteral("FTSIM%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        kq31sim::SimUnit& unit =
            bus->addUnit(usb, QStringLiteral("KQ31SIM%1").arg(i + 1, 7, 10, QLatin1Char('0')));
        for (const QString& entry : faults) {
            QString error;
            if (!kq31sim::applyFaultEntry(*bus, unit, entry, &error))
                qWarning().noquote() << error;
        }
    }
    qInfo().noquote() << "Simulated KQ-31 bus with" << count << "unit(s)";
    return bus;
}
} // namespace

extern "C" Q_DECL_EXPORT ftdidriver::Backend* morvaneD2xxBackend()
{
    static kq31sim::SimBus* bus = buildBus();
    return bus;
}

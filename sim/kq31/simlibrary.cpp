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
//   MORVANE_KQ31SIM_CONTROL  a file read (and removed) at the next driver call, one command a line,
//                            so that a person can move units by hand while the program runs:
//                              swap     the units behind the first two converters change places
//                              silent   the unit behind the first converter answers nothing
//                              talk     it answers again (its faults cleared)
//                              password it asks for its password when the program connects
//                              dump     every unit's memory into FILE.<serial>.bin, and what it
//                                       received since the last dump on the terminal

#include "simbus.h"
#include "simfaulttext.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>

#include <memory>

namespace {
class ControlledBus : public kq31sim::SimBus
{
public:
    using SimBus::SimBus;

    QString controlPath;
    QList<kq31sim::SimUnit*> behind; // the unit behind each converter, in converter order

    ftdidriver::Status createDeviceInfoList(quint32* count) override
    {
        control();
        return SimBus::createDeviceInfoList(count);
    }
    ftdidriver::Status write(ftdidriver::Handle handle, const void* data, quint32 length,
                             quint32* written) override
    {
        control();
        return SimBus::write(handle, data, length, written);
    }
    ftdidriver::Status getStatus(ftdidriver::Handle handle, quint32* rxBytes, quint32* txBytes,
                                 quint32* events) override
    {
        control();
        return SimBus::getStatus(handle, rxBytes, txBytes, events);
    }

private:
    void control()
    {
        if (controlPath.isEmpty() || !QFile::exists(controlPath))
            return;
        QFile file(controlPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        file.remove();
        for (const QByteArray& raw : lines) {
            const QByteArray command = raw.trimmed();
            if (command.isEmpty())
                continue;
            if (command == "swap" && behind.size() >= 2) {
                kq31sim::SimUnit* first = behind.at(0);
                kq31sim::SimUnit* second = behind.at(1);
                auto placeholder = std::make_unique<kq31sim::SimUnit>(QString(), QString());
                kq31sim::SimUnit* held = placeholder.get();
                std::unique_ptr<kq31sim::SimUnit> secondOwned =
                    replaceUnit(*second, std::move(placeholder), false);
                std::unique_ptr<kq31sim::SimUnit> firstOwned =
                    replaceUnit(*first, std::move(secondOwned), false);
                replaceUnit(*held, std::move(firstOwned), false);
                behind.swapItemsAt(0, 1);
            } else if (command == "silent" && !behind.isEmpty()) {
                behind.first()->setFault(QLatin1String(kq31sim::Command::Any), kq31sim::Fault::Silence);
            } else if (command == "talk" && !behind.isEmpty()) {
                behind.first()->clearFaults();
            } else if (command == "password" && !behind.isEmpty()) {
                behind.first()->setPasswordAtStart(true);
            } else if (command == "dump") {
                for (int i = 0; i < behind.size(); ++i) {
                    kq31sim::SimUnit* unit = behind.at(i);
                    const QByteArray memory = unit->configMemory();
                    QFile out(controlPath + QLatin1Char('.') + unit->serial() + QStringLiteral(".bin"));
                    if (out.open(QIODevice::WriteOnly))
                        out.write(memory);
                    QStringList commands;
                    for (const QByteArray& bytes : unit->receivedSoFar())
                        commands << QString::fromLatin1(bytes.left(40)).trimmed();
                    unit->forgetReceived();
                    qInfo().noquote() << "Converter" << i + 1 << "unit" << unit->serial() << "memory"
                                      << QCryptographicHash::hash(memory, QCryptographicHash::Md5).toHex()
                                      << "received:" << commands.join(QStringLiteral(" | "));
                }
            } else {
                qWarning().noquote() << "Unknown control command:" << command;
                continue;
            }
            qInfo().noquote() << "Control:" << command;
        }
    }
};

kq31sim::SimBus* buildBus()
{
    const bool virtualClock = qEnvironmentVariable("MORVANE_KQ31SIM_CLOCK") == QLatin1String("virtual");
    auto* bus =
        new ControlledBus(virtualClock ? kq31sim::SimBus::Clock::Virtual : kq31sim::SimBus::Clock::Real);
    bus->controlPath = qEnvironmentVariable("MORVANE_KQ31SIM_CONTROL");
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
        bus->behind.append(&unit);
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

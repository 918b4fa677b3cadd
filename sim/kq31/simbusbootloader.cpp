// The bus's side of the bootloader mode: entering it, routing writes, starting the new firmware.
#include "simbus.h"

namespace kq31sim {

// The bootloader object is made on first use, so its faults can be set before the unit ever enters
// bootloader mode. The unit must belong to a device of this bus.
SimBootloader& SimBus::bootloader(const SimUnit& unit)
{
    Device& entry = *devices.at(deviceOf(unit));
    if (!entry.bootloader)
        entry.bootloader = std::make_unique<SimBootloader>();
    return *entry.bootloader;
}

bool SimBus::inBootloader(const SimUnit& unit) const
{
    const int index = deviceOf(unit);
    return index >= 0 && devices.at(index)->bootMode == BootMode::Bootloader;
}

void SimBus::enterBootloader(Device& entry)
{
    bootloader(*entry.unit).enter();
    entry.bootMode = BootMode::Bootloader;
}

// True means the write was dealt with here; false leaves it to the caller.
bool SimBus::bootloaderWrite(Device& entry, const QByteArray& bytes)
{
    // No timer ends the boot: the first write at or after bootEndsAt switches the mode and falls
    // through to return false. Earlier writes are swallowed unanswered.
    if (entry.bootMode == BootMode::Booting) {
        if (nowMs() < entry.bootEndsAt)
            return true;
        entry.bootMode = BootMode::Application;
    }
    if (entry.bootMode != BootMode::Bootloader)
        return false;
    SimBootloader& boot = *entry.bootloader;
    const SimBootloader::Answer answer = boot.receive(bytes);
    if (answer.unplug) {
        unplug(*entry.unit);
        return true;
    }
    if (answer.run && boot.firmwareValid()) {
        entry.unit->firmwareId = boot.newFirmwareId;
        entry.bootMode = BootMode::Booting;
        entry.bootEndsAt = nowMs() + boot.faults.bootDelayMs;
    }
    if (answer.instant) {
        enqueue(entry, {nowMs(), answer.bytes});
    } else if (!answer.bytes.isEmpty())
        schedule(entry, nowMs() + bytes.size() / bytesPerMs + latencyMs, answer.bytes);
    return true;
}

} // namespace kq31sim

#pragma once

#include <QString>

namespace kq31sim {

class SimBus;
class SimUnit;

// One fault entry of the hand-run bus, "COMMAND:fault" (see simlibrary.cpp), applied to a unit.
// "BOOTLOADER:..." entries go to the unit's bootloader. False, with the reason in *error, when
// the entry names no fault; nothing is changed then.
bool applyFaultEntry(SimBus& bus, SimUnit& unit, const QString& entry, QString* error);

} // namespace kq31sim

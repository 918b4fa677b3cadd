#pragma once

#include "simbus.h"
#include "simunit.h"

#include <QString>

// The simulated bus inside the driver library the plug-in loads; a suite links the same
// library, so both reach the same units. Units: MORVANE_KQ31SIM_UNITS (default 1), USB serials
// FTSIM001..., record serials KQ31SIM0000001...
extern "C" Q_DECL_IMPORT kq31sim::SimBus* kq31TestBus();
extern "C" Q_DECL_IMPORT kq31sim::SimUnit* kq31TestUnit(int index);

namespace kq31testbus {

// Points the program's driver at the simulated bus (before the first link is created).
inline void install()
{
    qputenv("MORVANE_D2XX_LIBRARY", QByteArrayLiteral(KQ31_TEST_BUS));
}

} // namespace kq31testbus

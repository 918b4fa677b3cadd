#pragma once

#include <QDateTime>

namespace moduleKQ_31 {

// How far the unit's clock may be from the computer's before the user is asked to set it.
constexpr qint64 ClockToleranceSecs = 120;

// Whether the unit's clock is off by more than the tolerance, in whole seconds (the unit
// reports no fractions); an invalid device time is never off.
inline bool clockDiffers(const QDateTime& device, const QDateTime& computer)
{
    if (!device.isValid() || !computer.isValid())
        return false;
    return qAbs(device.secsTo(computer)) > ClockToleranceSecs;
}

} // namespace moduleKQ_31

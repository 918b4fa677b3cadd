#pragma once

#include <QDateTime>

namespace moduleKQ_57K {

// How far the unit's clock may be from the computer's before the user is asked to set it.
constexpr qint64 ClockToleranceMs = 120000;

// Whether the unit's clock is off by more than the tolerance, either way; a time that could
// not be read is never off.
inline bool deviceClockDiffers(const QDateTime& device, const QDateTime& now)
{
    if (!device.isValid() || !now.isValid())
        return false;
    return qAbs(device.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) > ClockToleranceMs;
}

} // namespace moduleKQ_57K

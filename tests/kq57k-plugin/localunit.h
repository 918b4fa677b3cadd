#pragma once

#include "simulatedunit.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace kq57ktest {

// A unit on its serial line, its files in `folder`, restarting quickly, set up by `prepare`, then
// started and the program's port search sent to it; null, with `error`, when it did not start.
inline std::unique_ptr<kq57ksim::SimulatedUnit>
startLocalUnit(const QString& folder, const std::function<void(kq57ksim::SimulatedUnit&)>& prepare,
               QString* error)
{
    auto unit = std::make_unique<kq57ksim::SimulatedUnit>(folder);
    unit->setRestartMs(200);
    prepare(*unit);
    if (!unit->start(error))
        return nullptr;
    qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());
    return unit;
}

// Configuration lines the unit was sent since its log was last cleared, the commit left out.
inline QStringList configWrites(const kq57ksim::SimulatedUnit& unit)
{
    QStringList lines;
    for (const QString& line : unit.log()) {
        if (line.startsWith(QLatin1String("config.")) && line.contains(QLatin1Char('=')) &&
            !line.startsWith(QLatin1String("config.commit")))
            lines << line;
    }
    return lines;
}

} // namespace kq57ktest

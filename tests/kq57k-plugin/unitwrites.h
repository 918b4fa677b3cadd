#pragma once

#include "simulatedunit.h"

#include <QStringList>

namespace kq57ktest {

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

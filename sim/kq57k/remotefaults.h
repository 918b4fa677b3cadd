/*
 * Builds the table that turns the words of a fault list into settings of one RemoteUnit. Nothing
 * changes while the table is built; a setting is written when applyFaultSwitches() calls the
 * entry's function. The entries hold references and pointers into the unit, its knobs and its
 * upload and download faults, so the unit must outlive the table.
 */
#pragma once

// The fault switches of the remote unit simulator, for its command line and for the tests that
// go through every one of them.

#include "faultswitches.h"
#include "remoteunit.h"

namespace kq57ksim {

inline QList<FaultSwitch> remoteFaultSwitches(RemoteUnit& unit)
{
    // Command codes of the unit's packets: 1 configuration write, 2 configuration read.
    const auto refuse = [&unit](const QString& name, quint8 command, const QString& help) {
        // The command is captured by value because the stored function outlives this call's
        // parameters; the unit is captured by reference so that the real one is changed.
        return FaultSwitch{name, help, false, [&unit, command](const QString&) {
                               // The codes gather in one container, so refuse-writes and
                               // refuse-reads can be given together.
                               unit.knobs.commandErrors.insert(command);
                               return true;
                           }};
    };
    return {
        refuse(QStringLiteral("refuse-writes"), 1,
               QStringLiteral("a configuration write is refused (ACK 01)")),
        refuse(QStringLiteral("refuse-reads"), 2, QStringLiteral("a configuration read is refused (ACK 01)")),
        flagSwitch(QStringLiteral("stop-mid-save"), &unit.uploadFaults().noMap,
                   QStringLiteral("the configuration upload is taken and never answered")),
        numberSwitch(QStringLiteral("silent-read-after"), &unit.downloadFaults().silentAfter,
                     QStringLiteral("a configuration read stops after N blocks (0: a silent read)")),
        flagSwitch(QStringLiteral("late-final-map"), &unit.uploadFaults().repeatFinalMapLate,
                   QStringLiteral("an upload's final map comes again after the next upload's start")),
        {QStringLiteral("lose-final-map"),
         QStringLiteral("an upload's final map is lost once (the unit has applied the image)"), false,
         [&unit](const QString&) {
             // The target is a count and not a bool, so flagSwitch() does not fit; 1 stands for a
             // single lost map.
             unit.uploadFaults().loseFinalMaps = 1;
             return true;
         }},
        numberSwitch(QStringLiteral("slow-maps"), &unit.uploadFaults().mapDelayMs,
                     QStringLiteral("every map of an upload is held back this many ms")),
        flagSwitch(QStringLiteral("wrong-first-map"), &unit.uploadFaults().wrongSessionMap,
                   QStringLiteral("the first upload map carries another transfer number")),
        {QStringLiteral("lose-blocks"), QStringLiteral("the first N blocks of an upload are lost once"), true,
         [&unit](const QString& value) {
             bool ok = false;
             const int count = value.toInt(&ok);
             // lose-blocks=3 inserts blocks 0, 1 and 2. Text that is not a number or a negative
             // count inserts nothing and is then rejected by the return below.
             for (int i = 0; ok && i < count; ++i)
                 unit.uploadFaults().dropOnce.insert(i);
             return ok && count >= 0;
         }},
        flagSwitch(QStringLiteral("silent"), &unit.knobs.silent, QStringLiteral("nothing is answered")),
        flagSwitch(QStringLiteral("log-silent"), &unit.knobs.logSilent,
                   QStringLiteral("a log read is acknowledged, but no file follows")),
    };
}

} // namespace kq57ksim

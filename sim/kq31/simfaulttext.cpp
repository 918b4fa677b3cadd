/*
 * Turns one text entry, such as RD_STATUS:silence, into a fault on a simulated unit. The part
 * before the first colon picks the target: BOOTLOADER entries are parsed by a helper into the
 * fault fields of the unit's bootloader, other commands go through setFault on the unit itself. A
 * failure on either path leaves a reason, which is wrapped with the entry text for the caller.
 */
#include "simfaulttext.h"

#include "simbus.h"

#include <QHash>

namespace kq31sim {

namespace {

constexpr int DefaultBlock = 1; // the second block: the first has gone through

bool applyBootloaderFault(BootloaderFaults& faults, const QString& text, QString* error)
{
    const int equals = text.indexOf(QLatin1Char('='));
    const QString name = (equals < 0 ? text : text.left(equals)).trimmed().toLower();
    int block = DefaultBlock;
    // "corrupt" alone means block 1 and "corrupt=0" the first block; "corrupt=" fails, as empty
    // text is no number.
    if (equals >= 0) {
        bool ok = false;
        block = text.mid(equals + 1).trimmed().toInt(&ok);
        if (!ok || block < 0) {
            *error = QStringLiteral("block number \"%1\" does not fit").arg(text.mid(equals + 1));
            return false;
        }
    }
    // This fault takes no block, so "nosync=2" ends in the error below.
    if (name == QLatin1String("nosync") && equals < 0) {
        faults.noSyncAnswer = true;
    } else if (name == QLatin1String("dropreply")) {
        faults.dropBlockReply = block;
    } else if (name == QLatin1String("corrupt")) {
        faults.corruptBlockFirstAttempt = block;
    } else if (name == QLatin1String("unplug")) {
        faults.unplugAtBlock = block;
    } else {
        *error = QStringLiteral("no bootloader fault \"%1\"").arg(text);
        return false;
    }
    return true;
}

} // namespace

bool applyFaultEntry(SimBus& bus, SimUnit& unit, const QString& entry, QString* error)
{
    static const QHash<QString, Fault> names = {
        {"silence", Fault::Silence},    {"crc", Fault::WrongCrc},   {"lowercrc", Fault::LowerCaseCrc},
        {"nocheck", Fault::EmptyCheck}, {"odd", Fault::OddPayload}, {"short", Fault::ShortPayload},
        {"error", Fault::Error},        {"cr", Fault::InsertCr},    {"late", Fault::Late},
        {"refuse", Fault::Refuse},      {"stop", Fault::Stop},      {"trickle", Fault::Trickle}};

    QString reason;
    const int colon = entry.indexOf(QLatin1Char(':'));
    // Upper case, because the unit compares command names case-sensitively.
    const QString command = entry.left(colon).trimmed().toUpper();
    const QString fault = entry.mid(colon + 1).trimmed();
    // A missing colon gives -1 and an empty command gives 0; both are rejected here.
    if (colon <= 0 || fault.isEmpty()) {
        reason = QStringLiteral("not COMMAND:fault");
    } else if (command == QLatin1String("BOOTLOADER")) {
        if (applyBootloaderFault(bus.bootloader(unit).faults, fault, &reason))
            return true;
    } else if (names.contains(fault.toLower())) {
        unit.setFault(command, names.value(fault.toLower()));
        return true;
    } else {
        reason = QStringLiteral("no fault \"%1\"").arg(fault);
    }
    if (error)
        *error = QStringLiteral("Fault entry \"%1\": %2").arg(entry, reason);
    return false;
}

} // namespace kq31sim

#pragma once

// Fault switches of the hand-run simulators as command-line text: "name,name=value,...".
// Each simulator lists its switches in a table; a flag is switched on by its name, a number
// takes "=value", and a switch of its own kind parses its value itself.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace kq57ksim {

struct FaultSwitch
{
    QString name;
    QString help;
    bool takesValue = false;
    // Takes the value text ("" for a flag); false when it does not fit.
    std::function<bool(const QString& value)> set;
};

inline FaultSwitch flagSwitch(const QString& name, bool* target, const QString& help)
{
    return {name, help, false, [target](const QString&) {
                *target = true;
                return true;
            }};
}

inline FaultSwitch numberSwitch(const QString& name, int* target, const QString& help)
{
    return {name, help, true, [target](const QString& value) {
                bool ok = false;
                const int number = value.toInt(&ok);
                if (ok)
                    *target = number;
                return ok;
            }};
}

// "KEY:MS" into a map of keys to milliseconds; may be given more than once.
inline FaultSwitch keyedNumberSwitch(const QString& name, QMap<QString, int>* target, const QString& help)
{
    return {name, help, true, [target](const QString& value) {
                const int colon = value.lastIndexOf(QLatin1Char(':'));
                bool ok = false;
                const int number = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
                if (ok)
                    target->insert(value.left(colon), number);
                return ok;
            }};
}

// Applies every switch of the text; on the first unknown name or unfitting value nothing more
// is applied and the entry is named in *error.
inline bool applyFaultSwitches(const QString& text, const QList<FaultSwitch>& table, QString* error)
{
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int equals = entry.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? entry : entry.left(equals)).trimmed();
        const QString value = equals < 0 ? QString() : entry.mid(equals + 1).trimmed();
        const FaultSwitch* found = nullptr;
        for (const FaultSwitch& candidate : table) {
            if (candidate.name == name)
                found = &candidate;
        }
        if (!found) {
            *error = QStringLiteral("Unknown fault switch \"%1\"").arg(name);
            return false;
        }
        if (found->takesValue == value.isEmpty() || !found->set(value)) {
            *error = QStringLiteral("Fault switch \"%1\" %2")
                         .arg(name, found->takesValue ? QStringLiteral("needs a value")
                                                      : QStringLiteral("takes no value"));
            if (found->takesValue && !value.isEmpty())
                *error = QStringLiteral("Fault switch \"%1\": value \"%2\" does not fit").arg(name, value);
            return false;
        }
    }
    return true;
}

// One line per switch, for --help.
inline QString describeFaultSwitches(const QList<FaultSwitch>& table)
{
    QStringList lines;
    for (const FaultSwitch& s : table)
        lines << QStringLiteral("  %1%2  %3")
                     .arg(s.name, s.takesValue ? QStringLiteral("=...") : QString(), s.help);
    return lines.join(QLatin1Char('\n'));
}

} // namespace kq57ksim

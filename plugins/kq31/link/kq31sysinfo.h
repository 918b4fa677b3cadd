#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace moduleKQ_31 {

// One daily counter reading of the system information.
struct CounterHistoryEntry
{
    QDateTime date;
    QString dateText; // empty when the entry holds no reading
    double value = 0;
};

// The device's identity and its counter history.
struct KQ31SysInfo
{
    static constexpr int HistorySize = 5;

    QString serialNumber;
    QString registrationCode;
    QString firmwareId;
    QString hardwareId;
    QString imei;
    std::array<CounterHistoryEntry, HistorySize> history;
};

} // namespace moduleKQ_31

#pragma once

#include <QDateTime>
#include <QString>

namespace moduleKQ_31 {

// The decoded status image.
struct KQ31StatusData
{
    static constexpr quint16 NoTemperature = 0xFFFF;

    bool input1Active = false;
    bool input2Active = false;
    QString operatorName;
    int signalPercent = 0;
    int reserved1 = 0;
    bool relay1On = false;
    bool relay2On = false;
    int smsSentToday = 0;
    bool reservedFlag = false;
    quint16 temperature = 0; // bit 15 sign, bits 8-14 whole degrees, low byte the digits after the point
    bool mainsPower = false;
    int batteryPercent = 0;
    QDateTime deviceTime;
    double counterValue = 0; // pulses / pulses per unit; 0 when the divisor is 0
    int thermostatState = 0;
};

} // namespace moduleKQ_31

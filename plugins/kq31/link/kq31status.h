#pragma once

#include "kq31config.h"
#include "kq31statusdata.h"
#include "kq31sysinfo.h"

#include <QList>
#include <QMetaType>

namespace moduleKQ_31 {

class HistoryEvent;

// The status handed to the plug-in at every poll. It owns its history records;
// a copy takes every other field and starts with an empty history.
class KQ31Status
{
public:
    KQ31Status() = default;
    // The status builder.
    KQ31Status(const KQ31StatusData& status, const KQ31SysInfo& sysInfo, const KQ31_Config& config);
    KQ31Status(const KQ31Status& other);
    KQ31Status& operator=(const KQ31Status& other);
    ~KQ31Status();

    bool input1Active = false;
    bool input2Active = false;
    QString operatorName;
    int signalPercent = 0;
    int reserved1 = 0;
    bool relay1On = false;
    bool relay2On = false;
    int smsSentToday = 0;
    bool reservedFlag = false;
    quint16 temperature = 0;
    bool mainsPower = false;
    int batteryPercent = 0;
    QDateTime deviceTime;
    double counterValue = 0;
    int thermostatState = 0;
    QString serialNumber;
    QString registrationCode;
    QString firmwareId;
    QString hardwareId;
    QString imei;
    QList<HistoryEvent*> counterHistory;
    bool thermostatOn = false;
    bool counterScaleSet = false;
    QString counterUnit;
    QString ownPhoneNumber;

private:
    void copyFieldsFrom(const KQ31Status& other);
    void clearHistory();
};

} // namespace moduleKQ_31

Q_DECLARE_METATYPE(moduleKQ_31::KQ31Status)

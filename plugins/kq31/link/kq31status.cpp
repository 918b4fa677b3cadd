/*
 * Merges decoded status, system information and configuration into one flat object and manages the
 * history records it owns through raw pointers. The building constructor allocates the records,
 * and clearHistory frees them for both the destructor and assignment. Copying goes through
 * copyFieldsFrom, which leaves the history out.
 */
#include "kq31status.h"

#include "historyevent.h"

namespace moduleKQ_31 {

KQ31Status::KQ31Status(const KQ31StatusData& status, const KQ31SysInfo& sysInfo, const KQ31_Config& config)
    : input1Active(status.input1Active), input2Active(status.input2Active), operatorName(status.operatorName),
      signalPercent(status.signalPercent), reserved1(status.reserved1), relay1On(status.relay1On),
      relay2On(status.relay2On), smsSentToday(status.smsSentToday), reservedFlag(status.reservedFlag),
      temperature(status.temperature), mainsPower(status.mainsPower), batteryPercent(status.batteryPercent),
      deviceTime(status.deviceTime), counterValue(status.counterValue),
      thermostatState(status.thermostatState), serialNumber(sysInfo.serialNumber),
      registrationCode(sysInfo.registrationCode), firmwareId(sysInfo.firmwareId),
      hardwareId(sysInfo.hardwareId), imei(sysInfo.imei), thermostatOn(config.thermostatMode),
      counterScaleSet(config.impulsesPerUnit != 0), counterUnit(config.counterUnit),
      ownPhoneNumber(config.ownPhone)
{
    // Entries are taken in order and those without a date text are skipped, so the list ends with
    // 0 to 5 records. The value is turned into text with three decimals: 12.5 becomes "12.500".
    for (const CounterHistoryEntry& entry : sysInfo.history) {
        if (!entry.dateText.isEmpty())
            counterHistory.append(
                new HistoryEvent(QString::number(entry.value, 'f', 3), entry.dateText, entry.date));
    }
}

KQ31Status::KQ31Status(const KQ31Status& other)
{
    // The members already have their in-class defaults here, so counterHistory is empty and needs
    // no clearing.
    copyFieldsFrom(other);
}

KQ31Status& KQ31Status::operator=(const KQ31Status& other)
{
    // Self-assignment has to be skipped, since clearHistory would delete the object's own records
    // and nothing would restore them.
    if (this != &other) {
        clearHistory();
        copyFieldsFrom(other);
    }
    return *this;
}

KQ31Status::~KQ31Status()
{
    clearHistory();
}

void KQ31Status::clearHistory()
{
    // This deletes the records but leaves their pointers in the list; without the clear that
    // follows, the next call would delete them again.
    qDeleteAll(counterHistory);
    counterHistory.clear();
}

// A new field of the class must be added here too, or a copy gets its default and an assigned
// object keeps its old value.
void KQ31Status::copyFieldsFrom(const KQ31Status& o)
{
    input1Active = o.input1Active;
    input2Active = o.input2Active;
    operatorName = o.operatorName;
    signalPercent = o.signalPercent;
    reserved1 = o.reserved1;
    relay1On = o.relay1On;
    relay2On = o.relay2On;
    smsSentToday = o.smsSentToday;
    reservedFlag = o.reservedFlag;
    temperature = o.temperature;
    mainsPower = o.mainsPower;
    batteryPercent = o.batteryPercent;
    deviceTime = o.deviceTime;
    counterValue = o.counterValue;
    thermostatState = o.thermostatState;
    serialNumber = o.serialNumber;
    registrationCode = o.registrationCode;
    firmwareId = o.firmwareId;
    hardwareId = o.hardwareId;
    imei = o.imei;
    // The history stays with its owner, so no record is ever deleted twice.
    thermostatOn = o.thermostatOn;
    counterScaleSet = o.counterScaleSet;
    counterUnit = o.counterUnit;
    ownPhoneNumber = o.ownPhoneNumber;
}

} // namespace moduleKQ_31

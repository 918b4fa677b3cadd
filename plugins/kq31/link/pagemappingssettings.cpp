// Fill and collect passes of the settings and informations pages.

#include "datalocker.h"
#include "item.h"
#include "localconnector.h"
#include "pagefill.h"
#include "pagemappingshelpers.h"

#include <QDebug>
#include <QTime>

using Framework::Item;

namespace moduleKQ_31 {

using pagemappings::child;
using pagemappings::flagOf;
using pagemappings::intOf;
using pagemappings::linkFill;
using pagemappings::serviceSmsField;
using pagemappings::textOf;
using pagemappings::walkForm;

namespace {
// Only hours and minutes count, so seconds are dropped: 06:30:45 gives (6 * 3600 + 30 * 60) * 1000
// = 23400000. An invalid QTime answers -1 for hour and minute, so without the check the item would
// get a negative number instead of 0.
qint64 hourMinuteMsecs(const QTime& time)
{
    return time.isValid() ? qint64(time.hour() * 3600 + time.minute() * 60) * 1000 : 0;
}

// Takes seconds, not the milliseconds hourMinuteMsecs returns, so callers divide by 1000 first:
// 23400 gives 6 hours and 1800 / 60 = 30 minutes. From 86400 up the hour is 24 or more and the
// QTime is invalid, which a later fill shows as 0.
QTime hourMinuteOf(quint64 seconds)
{
    return QTime(int(seconds / 3600), int((seconds % 3600) / 60));
}
} // namespace

// Matches items to the record's fields by object name, so an item renamed in the form loses its
// value here and in collectSettings alike. False comes back only for a null page; a page where no
// name matches still gives true.
bool PageFill::fillSettingsPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            // Some branches have no partner in collectSettings: cbNastaveniCasu has no field in
            // the record and is simply set to 1, and the service-SMS switches, matched last
            // through the member pointer from serviceSmsField, are shown but not collected. An
            // item whose name matches nothing is left alone.
            if (name == QLatin1String("leName"))
                put(item, c.name, asCurrent);
            else if (name == QLatin1String("lePassword"))
                put(item, c.password, asCurrent);
            else if (name == QLatin1String("cbSMSControl"))
                put(item, c.passwordForSmsControl, asCurrent);
            else if (name == QLatin1String("cbPasswordRunSW"))
                put(item, c.passwordToStart, asCurrent);
            else if (name == QLatin1String("lePINSIM"))
                put(item, c.simPin, asCurrent);
            else if (name == QLatin1String("cbAutoSMSActivated"))
                put(item, c.autoSmsActive, asCurrent);
            else if (name == QLatin1String("sbAutoSMSDD"))
                put(item, c.autoSmsPeriod, asCurrent);
            else if (name == QLatin1String("cbAutoSMSHH"))
                put(item, hourMinuteMsecs(c.autoSmsTime), asCurrent);
            else if (name == QLatin1String("cbNastaveniCasu"))
                put(item, 1, asCurrent);
            else if (name == QLatin1String("cbLimitSMSActivated"))
                put(item, c.smsLimitActive, asCurrent);
            else if (name == QLatin1String("sbLimitSMS"))
                put(item, int(c.smsLimit), asCurrent);
            else if (name == QLatin1String("cbCreditActivated"))
                put(item, c.creditCheck, asCurrent);
            else if (name == QLatin1String("leCreditCommand"))
                put(item, c.creditCommand, asCurrent);
            else if (name == QLatin1String("sbCreditPosition"))
                put(item, int(c.creditPosition), asCurrent);
            else if (name == QLatin1String("sbCreditLowLimit"))
                put(item, int(c.creditLowLimit), asCurrent);
            else if (name == QLatin1String("leCreditDD"))
                put(item, int(c.creditPeriod), asCurrent);
            else if (name == QLatin1String("leCreditHH"))
                put(item, hourMinuteMsecs(c.creditTime), asCurrent);
            else if (bool KQ31_Config::*field = serviceSmsField(name))
                put(item, c.*field, asCurrent);
        },
        [&](Item* label) {
            // This group carries its choice as its own value, not in a child item, so it is filled
            // from the label callback; collectSettings reads it from the label too.
            if (label->objectName() == QLatin1String("bgRenewPower")) {
                qDebug() << "Nalezeno > bgRenewPower";
                put(label, c.powerRestoreState);
                qDebug() << "Nastaveni > bgRenewPower";
            }
        });
    qDebug().noquote() << QTime::currentTime().toString() << "Data v Settings aktualizovana";
    return true;
}

bool LocalConnector::fillSettingsPage(Item* top, bool asCurrent)
{
    return linkFill(this, dataLock, configData, statusData, sysInfo).fillSettingsPage(top, asCurrent);
}

// collectSettings walks the page without a check of its own, so a null page has to end here.
void LocalConnector::collectSettingsPage(Item* top)
{
    if (top)
        collectSettings(top);
}

// Reads the form into a copy of the record, then stores that copy's page fields under the lock. A
// field whose item is missing from the page keeps the value the copy started with.
void LocalConnector::collectSettings(Item* top)
{
    KQ31_Config c = config();
    for (Item* group : top->children()) {
        // The report switches only show the record; the service-SMS dialog owns them.
        if (group->objectName() == QLatin1String("gbSMSReport"))
            continue;
        for (Item* label : group->children()) {
            // Children are read only under labels without a command. The bgRenewPower test further
            // down stands outside this condition, so that group is read whether it has a command
            // or not.
            if (label->command().isEmpty()) {
                for (Item* item : label->children()) {
                    const QString name = item->objectName();
                    if (name == QLatin1String("leName")) {
                        c.name = cleanDeviceName(textOf(item));
                    } else if (name == QLatin1String("lePassword")) {
                        c.password = textOf(item);
                    } else if (name == QLatin1String("cbSMSControl")) {
                        c.passwordForSmsControl = flagOf(item);
                    } else if (name == QLatin1String("cbPasswordRunSW")) {
                        c.passwordToStart = flagOf(item);
                    } else if (name == QLatin1String("lePINSIM")) {
                        c.simPin = textOf(item);
                    } else if (name == QLatin1String("cbAutoSMSActivated")) {
                        c.autoSmsActive = flagOf(item);
                    } else if (name == QLatin1String("sbAutoSMSDD")) {
                        c.autoSmsPeriod = intOf(item);
                    } else if (name == QLatin1String("cbAutoSMSHH")) {
                        // The value is in milliseconds, as the fill put it: 23400000 / 1000 =
                        // 23400 seconds, stored as 06:30. Negative numbers are raised to 0 before
                        // the conversion to unsigned, which has no defined result for -1 or less.
                        c.autoSmsTime = hourMinuteOf(quint64(qMax(0.0, item->value(true).toDouble()) / 1000));
                    } else if (name == QLatin1String("cbLimitSMSActivated")) {
                        c.smsLimitActive = flagOf(item);
                    } else if (name == QLatin1String("sbLimitSMS")) {
                        // The mask keeps the lowest eight bits, so a number above 255 wraps and is
                        // not clamped: 300 becomes 44. The other byte fields below behave alike;
                        // the 16-bit low limit wraps from 65536.
                        c.smsLimit = quint8(intOf(item) & 0xFF);
                    } else if (name == QLatin1String("cbCreditActivated")) {
                        c.creditCheck = flagOf(item);
                    } else if (name == QLatin1String("leCreditCommand")) {
                        c.creditCommand = textOf(item);
                    } else if (name == QLatin1String("sbCreditPosition")) {
                        c.creditPosition = quint8(intOf(item) & 0xFF);
                    } else if (name == QLatin1String("sbCreditLowLimit")) {
                        c.creditLowLimit = quint16(intOf(item) & 0xFFFF);
                    } else if (name == QLatin1String("leCreditDD")) {
                        c.creditPeriod = quint8(intOf(item) & 0xFF);
                    } else if (name == QLatin1String("leCreditHH")) {
                        // A double goes through no text form: its text is scaled by 1000.
                        const QVariant value = item->value(true);
                        // Values of other types go through their text, and a text that is no whole
                        // number gives 0, hence 00:00.
                        const qint64 ms = value.userType() == QMetaType::Double ? qint64(value.toDouble())
                                                                                : textOf(item).toLongLong();
                        c.creditTime = hourMinuteOf(quint64(qMax<qint64>(0, ms) / 1000));
                    }
                }
            }
            // A text that is no whole number is stored as 0, since toInt() answers 0 when it
            // fails.
            if (label->objectName() == QLatin1String("bgRenewPower"))
                c.powerRestoreState = itemValueText(label->value(true)).toInt();
        }
    }
    // Taken only now, so the lock is not held during the walk through the form.
    DataLocker lock(dataLock);
    // Fields are assigned one by one because c is a snapshot: assigning the whole record would
    // also put back old values of fields this page does not own, such as ownPhone. A new settings
    // item needs a line here as well as a branch above.
    configData.name = c.name;
    configData.password = c.password;
    configData.passwordForSmsControl = c.passwordForSmsControl;
    configData.passwordToStart = c.passwordToStart;
    configData.simPin = c.simPin;
    configData.autoSmsActive = c.autoSmsActive;
    configData.autoSmsPeriod = c.autoSmsPeriod;
    configData.autoSmsTime = c.autoSmsTime;
    configData.smsLimitActive = c.smsLimitActive;
    configData.smsLimit = c.smsLimit;
    configData.creditCheck = c.creditCheck;
    configData.creditCommand = c.creditCommand;
    configData.creditPosition = c.creditPosition;
    configData.creditLowLimit = c.creditLowLimit;
    configData.creditPeriod = c.creditPeriod;
    configData.creditTime = c.creditTime;
    configData.powerRestoreState = c.powerRestoreState;
}

// The phone number's row is found by position, child 15 of child 1, not by name, so a change in
// the order of rows must be made here and in collectInformations together. A missing row is
// skipped and the result is still true.
bool PageFill::fillInformationsPage(Item* informations, bool asCurrent)
{
    if (!informations)
        return false;
    if (Item* number = child(child(informations, 1), 15))
        put(number, c.ownPhone, asCurrent);
    return true;
}

bool LocalConnector::fillInformationsPage(Item* informations, bool asCurrent)
{
    return linkFill(this, dataLock, configData, statusData, sysInfo)
        .fillInformationsPage(informations, asCurrent);
}

// Reads back the row that fillInformationsPage fills. When the page or the row is missing it
// returns early, and the record keeps the number it had.
void LocalConnector::collectInformations(Item* informationsTop)
{
    if (!informationsTop || !child(informationsTop, 0))
        return;
    Item* number = child(child(informationsTop, 1), 15);
    if (!number)
        return;
    const QString ownPhone = number->value(true).toString();
    qDebug().noquote() << "cmd : " << ownPhone;
    // The lock covers just the assignment; the item was read before it.
    DataLocker lock(dataLock);
    configData.ownPhone = ownPhone;
}

} // namespace moduleKQ_31

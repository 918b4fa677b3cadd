// Fill and collect passes of the special functions' pages: thermometer, thermostat, counter.

#include "datalocker.h"
#include "historyevent.h"
#include "item.h"
#include "localconnector.h"
#include "pagefill.h"
#include "pagemappingshelpers.h"

#include <QColor>
#include <QDebug>
#include <QTime>

using Framework::Item;

namespace moduleKQ_31 {

using pagemappings::child;
using pagemappings::collectLog;
using pagemappings::fillLog;
using pagemappings::flagOf;
using pagemappings::intOf;
using pagemappings::linkFill;
using pagemappings::textOf;
using pagemappings::walkForm;

namespace {
// The text's 16-bit integer, low 8 bits read as signed.
qint8 signedDegreesOf(const Item* item)
{
    // "-5" parses to 0xFFFB, the mask leaves 0xFB, and as a signed byte that is -5 again. Values
    // outside -128 to 127 wrap, so "200" becomes -56. Text that isn't a 16-bit integer gives 0.
    return qint8(quint8(textOf(item).toShort() & 0xFF));
}

// The shown temperature read back as a number; the no-sensor text is no number.
bool shownTemperature(quint16 raw, double* value)
{
    // The marker has to be ruled out before decoding, because its bits would otherwise be read as
    // an ordinary temperature.
    if (raw == KQ31StatusData::NoTemperature)
        return false;
    // Bit 15 is the sign, the next seven bits are the whole degrees, and the low byte is written
    // in decimal after the point. This is sign and magnitude, not two's complement: 0x1505 gives
    // "21.5" and 0x8505 gives "-5.5".
    const QString number =
        QString::fromLatin1((raw & 0x8000) ? "-%1.%2" : "%1.%2").arg((raw >> 8) & 0x7F).arg(raw & 0xFF);
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok;
}
} // namespace

// Input items get their values from the configuration, whereas the temperature label needs the
// unit's status and is written only when live() holds. False means just that there was no page;
// items with unknown names are passed over.
bool PageFill::fillThermometerPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    thermometer = top;
    qDebug() << "zapisu to okynek";
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            if (name == QLatin1String("cbActFun")) {
                put(item, c.thermometerMode, asCurrent);
                call(hooks.thermometerState, c.thermometerMode);
            } else if (name == QLatin1String("leATH")) {
                put(item, int(c.upperTempLimit), asCurrent);
            } else if (name == QLatin1String("leATL")) {
                put(item, int(c.lowerTempLimit), asCurrent);
            } else if (name == QLatin1String("leSMSThermAct")) {
                // The two reports and the delay are the in2 fields that the second row of the
                // inputs page shows as well. A change collected from either page therefore appears
                // on both after the next fill.
                put(item, c.in2OnReport, asCurrent);
            } else if (name == QLatin1String("leSMSThermDeact")) {
                put(item, c.in2OffReport, asCurrent);
            } else if (name == QLatin1String("cbThermoDelay")) {
                put(item, c.in2Delay, asCurrent);
            } else if (name == QLatin1String("cbOverATH")) {
                put(item, c.reportTempHigh, asCurrent);
            } else if (name == QLatin1String("cbOverATL")) {
                put(item, c.reportTempLow, asCurrent);
            }
        },
        [&](Item* label) {
            // The measured temperature is status, not configuration, so a fill that isn't live
            // leaves the label's text and colour as they were.
            if (!live() || label->objectName() != QLatin1String("lCurrTemp"))
                return;
            label->setValue(LocalConnector::tr("Teplota : ") +
                            LocalConnector::temperatureText(status.temperature) + QStringLiteral(" [°C]"));
            double t = 0;
            // The lower limit is exclusive and the upper one inclusive: with limits 5 and 25, a
            // reading of 25.0 is inside and 5.0 is not. Without a sensor shownTemperature returns
            // false, t is never compared, and the label turns yellow.
            const bool inside =
                shownTemperature(status.temperature, &t) && c.lowerTempLimit < t && t <= c.upperTempLimit;
            const QColor colour = inside ? QColor(Qt::blue) : QColor(Qt::yellow);
            label->setTextColor(colour);
            qDebug().noquote() << "Barva pozadi : " << colour.name();
        },
        fillLog);
    // Called after the walk, when the limit items found on the page already have their new values.
    if (hooks.thermometerLimits)
        hooks.thermometerLimits();
    qDebug().noquote() << QTime::currentTime().toString() << "Data v Thermometer aktualizovan";
    return true;
}

// The fill is a named object here, unlike in the other wrappers, because the page it recorded is
// read back after the pass. The link's thermometerItem is replaced only if the fill has one.
bool LocalConnector::fillThermometerPage(Item* top, bool asCurrent)
{
    PageFill fill = linkFill(this, dataLock, configData, statusData, sysInfo);
    const bool result = fill.fillThermometerPage(top, asCurrent);
    if (fill.thermometerItem())
        thermometerItem = fill.thermometerItem();
    return result;
}

// Set up like the thermometer page: items from the configuration, labels from the live status. The
// item names here must match those in collectThermostat, or a value would be shown but not read
// back.
bool PageFill::fillThermostatPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    qDebug() << "zapisu to okynek termostatu";
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            if (name == QLatin1String("leTC")) {
                put(item, int(c.comfortTemp), asCurrent);
            } else if (name == QLatin1String("leTE")) {
                put(item, int(c.economyTemp), asCurrent);
            } else if (name == QLatin1String("cbHystereze")) {
                put(item, int(c.hysteresis), asCurrent);
            } else if (name == QLatin1String("leSMSTC")) {
                // These commands are the same rel1 fields as columns 2 and 3 in the first row of
                // the outputs page.
                put(item, c.rel1OnCommand, asCurrent);
            } else if (name == QLatin1String("leSMSTE")) {
                put(item, c.rel1OffCommand, asCurrent);
            } else if (name == QLatin1String("cbActTermostat")) {
                put(item, c.thermostatMode, asCurrent);
                call(hooks.thermostatState, c.thermostatMode);
            }
        },
        [&](Item* label) {
            // All three labels describe the unit's present state, so none of them is touched
            // unless the fill is live.
            if (!live())
                return;
            const QString name = label->objectName();
            if (name == QLatin1String("lActTeplota"))
                label->setValue(LocalConnector::tr("Teplota : ") +
                                LocalConnector::temperatureText(status.temperature) +
                                QStringLiteral(" [°C]"));
            else if (name == QLatin1String("lStavTermostatu"))
                label->setValue(LocalConnector::thermostatStateText(status.thermostatState), asCurrent);
            else if (name == QLatin1String("lNominalniTeplota"))
                label->setValue(LocalConnector::tr("Nastavená teplota : ") +
                                LocalConnector::nominalTemperature(status.thermostatState, c) +
                                QStringLiteral(" [°C]"));
        },
        fillLog);
    qDebug() << "Data v Thermostat aktualizovan";
    return true;
}

bool LocalConnector::fillThermostatPage(Item* top, bool asCurrent)
{
    return linkFill(this, dataLock, configData, statusData, sysInfo).fillThermostatPage(top, asCurrent);
}

// Configuration items are filled in every case; the current value and the history follow only for
// a live fill. A fill that isn't live still returns true.
bool PageFill::fillCounterPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            if (name == QLatin1String("cbActCounter")) {
                put(item, c.counterMode, asCurrent);
                call(hooks.counterState, c.counterMode);
            } else if (name == QLatin1String("leImpCount2Unit")) {
                put(item, int(c.impulsesPerUnit), asCurrent);
            } else if (name == QLatin1String("leCountUnits")) {
                put(item, c.counterUnit, asCurrent);
            }
        },
        [&](Item* label) {
            // The value is shown with three decimals and the configured unit, so 1.5 with the unit
            // "l" reads "1.500 [l]".
            if (live() && label->objectName() == QLatin1String("lCounterActValue"))
                label->setValue(QString::number(status.counterValue, 'f', 3) + QStringLiteral(" [") +
                                c.counterUnit + QStringLiteral("]"));
        },
        fillLog);
    // The history is the unit's record of its counter, not configuration.
    if (!live())
        return true;

    // The events are worked out from the fill's own copies of the records. The object must outlive
    // the loop below, which takes its event pointers from this list.
    const KQ31Status built(status, info, c);
    const int count = built.counterHistory.size();
    qDebug() << "+++ Events Size : " << count;
    // The history is expected as the page's third child. If it's missing, the rest of the page
    // still counts as filled.
    if (Item* history = child(top, 2)) {
        const QString format = LocalConnector::dateDisplayFormat();
        // Bounded both by the events present and by HistorySize. With fewer events the remaining
        // history items keep their former text.
        for (int i = 0; i < count && i < KQ31SysInfo::HistorySize; ++i) {
            const HistoryEvent* event = built.counterHistory.at(i);
            if (Item* date = child(history, i))
                date->setValue(event->date().toString(format));
            // Dates take the children from 0 and values those from 5, so event 2 uses children 2
            // and 7. The offset keeps them apart only while at most five events are shown.
            if (Item* value = child(history, i + 5))
                value->setValue(event->valueText() + QStringLiteral(" [") + c.counterUnit +
                                QStringLiteral("]"));
        }
    }
    qDebug().noquote() << "Data v Counter aktualizovan" << QTime::currentTime().toString();
    return true;
}

// The page is tested here too, although the fill tests it again, so that a call without a page
// leaves the reset requests alone.
bool LocalConnector::fillCounterPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    // A reset request set before a write never survives the next fill.
    setCounterResetRequest(false);
    setHistoryResetRequest(false, nullptr);
    return linkFill(this, dataLock, configData, statusData, sysInfo).fillCounterPage(top, asCurrent);
}

// Sets just the two over-limit switches from the stored configuration and leaves the page's other
// items as they are, including values not yet collected. It works on the items directly, without a
// PageFill, and the walk writes no debug lines.
bool LocalConnector::refreshOverLimitSwitches(Item* thermometerTop, bool compareToDefault)
{
    if (!thermometerTop)
        return false;
    const KQ31_Config c = config();
    walkForm(thermometerTop, [&](Item* item) {
        if (item->objectName() == QLatin1String("cbOverATH"))
            item->setCurrentValue(c.reportTempHigh, compareToDefault);
        else if (item->objectName() == QLatin1String("cbOverATL"))
            item->setCurrentValue(c.reportTempLow, compareToDefault);
    });
    return true;
}

// Reads back the same two switches that refreshOverLimitSwitches sets. Limits, reports or delay
// edited on the page stay out of the configuration until collectThermometer runs.
void LocalConnector::collectOverLimitSwitches(Item* thermometerTop)
{
    if (!thermometerTop)
        return;
    KQ31_Config c = config();
    walkForm(thermometerTop, [&](Item* item) {
        if (item->objectName() == QLatin1String("cbOverATH"))
            c.reportTempHigh = flagOf(item);
        else if (item->objectName() == QLatin1String("cbOverATL"))
            c.reportTempLow = flagOf(item);
    });
    DataLocker lock(dataLock);
    // If a switch wasn't found on the page, its field still has the value from the copy, so
    // storing both is harmless for a partial page.
    configData.reportTempHigh = c.reportTempHigh;
    configData.reportTempLow = c.reportTempLow;
}

// The reverse of fillThermometerPage, keyed by the same item names. Everything is gathered in a
// copy first, so the lock taken afterwards doesn't span the walk over the items.
void LocalConnector::collectThermometer(Item* top)
{
    if (!top)
        return;
    KQ31_Config c = config();
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            // An unknown name changes nothing, and a field whose item isn't visited keeps its
            // value from the copy. A renamed item must be changed both here and in the fill.
            if (name == QLatin1String("cbActFun"))
                c.thermometerMode = flagOf(item);
            else if (name == QLatin1String("leATH"))
                c.upperTempLimit = signedDegreesOf(item);
            else if (name == QLatin1String("leATL"))
                c.lowerTempLimit = signedDegreesOf(item);
            else if (name == QLatin1String("leSMSThermAct"))
                c.in2OnReport = textOf(item);
            else if (name == QLatin1String("leSMSThermDeact"))
                c.in2OffReport = textOf(item);
            else if (name == QLatin1String("cbThermoDelay"))
                c.in2Delay = intOf(item);
            else if (name == QLatin1String("cbOverATH"))
                c.reportTempHigh = flagOf(item);
            else if (name == QLatin1String("cbOverATL"))
                c.reportTempLow = flagOf(item);
        },
        nullptr, collectLog);
    DataLocker lock(dataLock);
    configData.thermometerMode = c.thermometerMode;
    configData.upperTempLimit = c.upperTempLimit;
    configData.lowerTempLimit = c.lowerTempLimit;
    // collectInputs stores these three in2 fields too, so when both pages are collected, the later
    // call decides their values.
    configData.in2OnReport = c.in2OnReport;
    configData.in2OffReport = c.in2OffReport;
    configData.in2Delay = c.in2Delay;
    configData.reportTempHigh = c.reportTempHigh;
    configData.reportTempLow = c.reportTempLow;
}

// Follows the pattern of collectThermometer. The two temperatures go through signedDegreesOf, so
// they can be negative.
void LocalConnector::collectThermostat(Item* top)
{
    if (!top)
        return;
    KQ31_Config c = config();
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            // Hysteresis, unlike the temperatures, is read as an unsigned byte: "200" stays 200,
            // and "-1" would become 255.
            if (name == QLatin1String("leTC"))
                c.comfortTemp = signedDegreesOf(item);
            else if (name == QLatin1String("leTE"))
                c.economyTemp = signedDegreesOf(item);
            else if (name == QLatin1String("cbHystereze"))
                c.hysteresis = quint8(textOf(item).toShort() & 0xFF);
            else if (name == QLatin1String("leSMSTC"))
                c.rel1OnCommand = textOf(item);
            else if (name == QLatin1String("leSMSTE"))
                c.rel1OffCommand = textOf(item);
            else if (name == QLatin1String("cbActTermostat"))
                c.thermostatMode = flagOf(item);
        },
        nullptr, collectLog);
    DataLocker lock(dataLock);
    configData.comfortTemp = c.comfortTemp;
    configData.economyTemp = c.economyTemp;
    configData.hysteresis = c.hysteresis;
    // Shared with collectOutputs, which writes the same two rel1 commands; again the later call
    // wins.
    configData.rel1OnCommand = c.rel1OnCommand;
    configData.rel1OffCommand = c.rel1OffCommand;
    configData.thermostatMode = c.thermostatMode;
}

// Collects what fillCounterPage shows and also leNewValCounter, an item which that fill never
// sets. The start value thus comes from what the item holds, not from a stored value shown
// earlier.
void LocalConnector::collectCounter(Item* top)
{
    if (!top)
        return;
    KQ31_Config c = config();
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
            if (name == QLatin1String("cbActCounter")) {
                c.counterMode = flagOf(item);
            } else if (name == QLatin1String("leImpCount2Unit")) {
                // Just the low 16 bits are kept, so 65535 is the largest value that survives and
                // 65537 would be stored as 1.
                c.impulsesPerUnit = quint16(intOf(item) & 0xFFFF);
            } else if (name == QLatin1String("leCountUnits")) {
                c.counterUnit = textOf(item);
            } else if (name == QLatin1String("leNewValCounter")) {
                const QString text = textOf(item).replace(QLatin1Char(','), QLatin1Char('.'));
                c.counterStartValue = text.isEmpty() ? 0.0 : text.toDouble();
            }
        },
        nullptr, collectLog);
    // The start value is stored along with the settings, but nothing is sent from here; this
    // method only updates the link's record.
    DataLocker lock(dataLock);
    configData.counterMode = c.counterMode;
    configData.impulsesPerUnit = c.impulsesPerUnit;
    configData.counterUnit = c.counterUnit;
    configData.counterStartValue = c.counterStartValue;
}

} // namespace moduleKQ_31

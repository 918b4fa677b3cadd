// Fill (records -> items) and collect (items -> records) passes of the pages. They run in the
// GUI thread, which owns the items; records are copied in and out under dataLock, never held
// while an item is written.
#include "datalocker.h"
#include "historyevent.h"
#include "item.h"
#include "kq31command.h"
#include "localconnector.h"
#include "pagefill.h"

#include <QColor>
#include <QDebug>
#include <QTime>

#include <functional>

using Framework::Item;

namespace moduleKQ_31 {

namespace {
Item* child(const Item* parent, int index)
{
    return parent ? parent->children().value(index) : nullptr;
}

// The debug lines a walk writes for each group, label and item it visits; null writes none.
struct WalkLog
{
    const char* group;
    const char* label;
    const char* item;
};
const WalkLog fillLog{"Group > ", "sItem > ", "Item > "};
const WalkLog collectLog{nullptr, "Save sItem > ", "Save Item > "};

void logVisit(const char* prefix, const Item* item)
{
    if (prefix)
        qDebug().noquote() << prefix << item->objectName();
}

// Groups, labels, then the items of labels without a command; onLabel after a label's items.
void walkForm(Item* top, const std::function<void(Item*)>& onItem,
              const std::function<void(Item*)>& onLabel = nullptr, const WalkLog& log = WalkLog{})
{
    for (Item* group : top->children()) {
        logVisit(log.group, group);
        for (Item* label : group->children()) {
            logVisit(log.label, label);
            if (label->command().isEmpty()) {
                for (Item* item : label->children()) {
                    if (item->objectName().isEmpty())
                        continue;
                    logVisit(log.item, item);
                    onItem(item);
                }
            }
            if (onLabel)
                onLabel(label);
        }
    }
}

QString textOf(const Item* item)
{
    return LocalConnector::itemValueText(item->value(true));
}

int intOf(const Item* item)
{
    return textOf(item).toInt();
}

bool flagOf(const Item* item)
{
    return intOf(item) != 0;
}

// The text's 16-bit integer, low 8 bits read as signed.
qint8 signedDegreesOf(const Item* item)
{
    return qint8(quint8(textOf(item).toShort() & 0xFF));
}

int secondsOf(const QTime& time)
{
    return time.isValid() ? time.hour() * 3600 + time.minute() * 60 + time.second() : 0;
}

qint64 hourMinuteMsecs(const QTime& time)
{
    return time.isValid() ? qint64(time.hour() * 3600 + time.minute() * 60) * 1000 : 0;
}

QTime hourMinuteOf(quint64 seconds)
{
    return QTime(int(seconds / 3600), int((seconds % 3600) / 60));
}

// Users table column -> rights bit.
int rightsBit(int column)
{
    static const int bits[] = {-1, -1, 13, 12, 11, 10, 15, 14, 9, 8, 7};
    return column >= 2 && column <= 10 ? bits[column] : -1;
}

struct Switch
{
    const char* name;
    bool KQ31_Config::*field;
};

const Switch serviceSmsSwitches[] = {
    {"cbSMSReportPowerDropout", &KQ31_Config::reportPowerDropout},
    {"cbSMSReportDelay", &KQ31_Config::reportPowerDelay},
    {"cbSMSReportLowBattery", &KQ31_Config::reportLowBattery},
    {"cbSMSReportTempDetecFault", &KQ31_Config::reportSensorFault},
    {"cbSMSReportTempHigh", &KQ31_Config::reportTempHigh},
    {"cbSMSReportTempLow", &KQ31_Config::reportTempLow},
    {"cbSMSReportForwardSMS", &KQ31_Config::reportForwardSms},
    {"cbSMSReportLowCredit", &KQ31_Config::reportLowCredit},
    {"cbSMSReportCountLimit", &KQ31_Config::reportSmsLimit},
};

bool KQ31_Config::*serviceSmsField(const QString& name)
{
    for (const Switch& s : serviceSmsSwitches) {
        if (name == QLatin1String(s.name))
            return s.field;
    }
    return nullptr;
}

// The switches of the service-SMS dialog: labels, each with its switch.
void walkDialog(Item* dialog, const std::function<void(Item*)>& onSwitch)
{
    for (Item* label : dialog->children()) {
        for (Item* item : label->children())
            onSwitch(item);
    }
}

// The shown temperature read back as a number; the no-sensor text is no number.
bool shownTemperature(quint16 raw, double* value)
{
    if (raw == KQ31StatusData::NoTemperature)
        return false;
    const QString number =
        QString::fromLatin1((raw & 0x8000) ? "-%1.%2" : "%1.%2").arg((raw >> 8) & 0x7F).arg(raw & 0xFF);
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok;
}
} // namespace

// --- Dispatch --------------------------------------------------------------------------------

PageFill::PageFill(const KQ31_Config& config, const KQ31StatusData& status, const KQ31SysInfo& info,
                   Mode mode, Hooks hooks)
    : c(config), status(status), info(info), mode(mode), hooks(std::move(hooks))
{
}

void PageFill::put(Item* item, const QVariant& value, bool asCurrent) const
{
    if (mode == Mode::Import)
        item->setCurrentValue(value);
    else
        item->setValue(value, asCurrent);
}

void PageFill::call(const std::function<void(bool)>& hook, bool on)
{
    if (hook)
        hook(on);
}

bool PageFill::fillPages(Item* root, bool asCurrent)
{
    if (!root)
        return false;
    if (hooks.loaderMax)
        hooks.loaderMax(9);
    bool result = true;
    int step = 0;
    for (Item* page : root->children()) {
        qDebug().noquote() << "root? " << page->objectName();
        bool ok = true;
        switch (page->index()) {
        case 0:
            loadUsers(page);
            break;
        case 1:
            fillInputsPage(page);
            break;
        case 2:
            fillOutputsPage(page);
            break;
        case 3:
            ok = fillThermometerPage(page, asCurrent);
            break;
        case 4:
            ok = fillThermostatPage(page, asCurrent);
            break;
        case 5:
            ok = fillCounterPage(page, asCurrent);
            break;
        case 6:
            ok = fillSettingsPage(page, asCurrent);
            break;
        case 7:
            ok = fillInformationsPage(page, asCurrent);
            break;
        default:
            qDebug().noquote() << "Nenalezena zalozka : " << page->index() << " " << page->objectName();
            continue;
        }
        result = result && ok;
        if (hooks.loaderValue)
            hooks.loaderValue(++step);
    }
    if (hooks.loaderValue)
        hooks.loaderValue(9);
    return result;
}

namespace {
// The link's own fill: its records, and what it tells the pages through its signals.
PageFill::Hooks linkHooks(LocalConnector* link)
{
    PageFill::Hooks hooks;
    hooks.thermometerState = [link](bool on) { emit link->setThermometerState(on); };
    hooks.thermostatState = [link](bool on) { emit link->setThermostatState(on); };
    hooks.counterState = [link](bool on) { emit link->setCounterState(on); };
    hooks.thermometerLimits = [link] { emit link->setThermometerLimits(); };
    hooks.loaderMax = [link](int value) { emit link->setLoaderMax(value); };
    hooks.loaderValue = [link](int value) { emit link->setLoaderValue(value); };
    return hooks;
}

// The link's fill passes run on copies of its records, taken under its lock.
PageFill linkFill(LocalConnector* link, QMutex& lock, const KQ31_Config& config, const KQ31StatusData& status,
                  const KQ31SysInfo& info)
{
    DataLocker locker(lock);
    return PageFill(config, status, info, PageFill::Mode::Unit, linkHooks(link));
}
} // namespace

bool LocalConnector::fillPages(Item* root, bool asCurrent)
{
    // A reset request set before a write never survives the next fill.
    setCounterResetRequest(false);
    setHistoryResetRequest(false, nullptr);
    PageFill fill = linkFill(this, dataLock, configData, statusData, sysInfo);
    const bool result = fill.fillPages(root, asCurrent);
    // The items the report switches' refreshes go to.
    if (fill.thermometerItem())
        thermometerItem = fill.thermometerItem();
    if (fill.serviceSmsItem())
        serviceSmsItem = fill.serviceSmsItem();
    return result;
}

void LocalConnector::collectPages(Item* root)
{
    if (!root)
        return;
    for (Item* page : root->children()) {
        switch (page->index()) {
        case 0:
            collectUsers(page);
            break;
        case 1:
            collectInputs(page);
            break;
        case 2:
            collectOutputs(page);
            break;
        case 3:
            collectThermometer(page);
            break;
        case 4:
            collectThermostat(page);
            break;
        case 5:
            collectCounter(page);
            break;
        case 6:
            collectSettingsPage(page);
            break;
        case 7:
            collectInformations(page);
            break;
        default:
            break;
        }
    }
}

// --- Users and service SMS -------------------------------------------------------------------

void PageFill::loadUsers(Item* usersTop)
{
    if (!usersTop)
        return;
    Item* table = child(usersTop, 0);
    Item* dialog = child(usersTop, 1);
    serviceSms = dialog;
    static const int columnOrder[] = {4, 5, 2, 3, 6, 7, 8, 9, 10};
    for (int row = 0; row < KQ31_Config::UserCount && table; ++row) {
        const quint16 rights = c.rights.value(row);
        auto cell = [&](int column) -> Item* {
            Item* col = child(table, column);
            if (!col) {
                qDebug() << "Column" << column << "does not exist!";
                return nullptr;
            }
            Item* item = child(col, row);
            if (!item)
                qDebug() << "Row" << row << "column" << column << "does not exist!";
            return item;
        };
        if (Item* number = cell(1))
            put(number, c.phones.value(row));
        for (int column : columnOrder) {
            if (Item* item = cell(column))
                put(item, uint((rights >> rightsBit(column)) & 1));
        }
    }
    loadSMSSettings(dialog, false);
}

void LocalConnector::loadUsers(Item* usersTop)
{
    PageFill fill = linkFill(this, dataLock, configData, statusData, sysInfo);
    fill.loadUsers(usersTop);
    if (fill.serviceSmsItem())
        serviceSmsItem = fill.serviceSmsItem();
}

bool PageFill::loadSMSSettings(Item* dialog, bool asCurrent)
{
    if (!dialog)
        return false;
    walkDialog(dialog, [&](Item* item) {
        if (bool KQ31_Config::*field = serviceSmsField(item->objectName()))
            put(item, c.*field, asCurrent);
    });
    return true;
}

bool LocalConnector::loadSMSSettings(Item* dialog, bool asCurrent)
{
    return linkFill(this, dataLock, configData, statusData, sysInfo).loadSMSSettings(dialog, asCurrent);
}

bool LocalConnector::refreshLinkedSmsSwitches(Item* dialog, bool compareToDefault)
{
    if (!dialog)
        return false;
    const KQ31_Config c = config();
    walkDialog(dialog, [&](Item* item) {
        const QString name = item->objectName();
        if (name == QLatin1String("cbSMSReportTempHigh")) {
            item->setCurrentValue(c.reportTempHigh, compareToDefault);
        } else if (name == QLatin1String("cbSMSReportTempLow")) {
            item->setCurrentValue(c.reportTempLow, compareToDefault);
        } else if (name == QLatin1String("cbSMSReportLowCredit")) {
            item->setCurrentValue(c.reportLowCredit, compareToDefault);
            item->setEnabled(c.creditCheck);
        } else if (name == QLatin1String("cbSMSReportCountLimit")) {
            item->setCurrentValue(c.reportSmsLimit, compareToDefault);
            item->setEnabled(c.smsLimitActive);
        }
    });
    return true;
}

void LocalConnector::collectUsers(Item* usersTop)
{
    if (!usersTop)
        return;
    Item* table = child(usersTop, 0);
    KQ31_Config c = config();
    // An imported record may come with short lists.
    while (c.phones.size() < KQ31_Config::UserCount)
        c.phones.append(QString());
    while (c.rights.size() < KQ31_Config::UserCount)
        c.rights.append(0);
    for (int row = 0; row < KQ31_Config::UserCount && table; ++row) {
        quint16 rights = 0;
        for (Item* column : table->children()) {
            const int index = column->index();
            Item* cell = child(column, row);
            if (!cell || index < 1 || index > 10)
                continue;
            if (index == 1) {
                // Readable text; the image builder packs it.
                c.phones[row] = cell->value(true).toString();
            } else if (cell->value(true).toInt() >= 1) {
                rights |= quint16(1u << rightsBit(index));
            }
        }
        c.rights[row] = rights;
    }
    {
        DataLocker lock(dataLock);
        configData.phones = c.phones;
        configData.rights = c.rights;
    }
    collectServiceSms(child(usersTop, 1));
}

void LocalConnector::collectServiceSms(Item* dialog)
{
    if (!dialog)
        return;
    qDebug() << "Save SMS Setting.";
    KQ31_Config c = config();
    walkDialog(dialog, [&](Item* item) {
        if (bool KQ31_Config::*field = serviceSmsField(item->objectName()))
            c.*field = flagOf(item);
    });
    DataLocker lock(dataLock);
    for (const Switch& s : serviceSmsSwitches)
        configData.*(s.field) = c.*(s.field);
}

void LocalConnector::collectLinkedSmsSwitches(Item* dialog)
{
    if (!dialog)
        return;
    bool high = false, low = false, haveHigh = false, haveLow = false;
    walkDialog(dialog, [&](Item* item) {
        if (item->objectName() == QLatin1String("cbSMSReportTempHigh")) {
            high = flagOf(item);
            haveHigh = true;
        } else if (item->objectName() == QLatin1String("cbSMSReportTempLow")) {
            low = flagOf(item);
            haveLow = true;
        }
    });
    DataLocker lock(dataLock);
    if (haveHigh)
        configData.reportTempHigh = high;
    if (haveLow)
        configData.reportTempLow = low;
}

// --- Inputs and outputs ----------------------------------------------------------------------

namespace {
// Cell (column, row) of a table page, with the debug lines of a missing one.
Item* tableCell(Item* top, int column, int row)
{
    Item* col = child(top, column);
    if (!col) {
        qDebug() << "Column" << column << "does not exist!";
        return nullptr;
    }
    Item* cell = child(col, row);
    if (!cell)
        qDebug() << "Row" << row << "column" << column << "does not exist!";
    return cell;
}

QString in2FunctionName(const KQ31_Config& c)
{
    return c.counterMode ? LocalConnector::counterFunctionName(true)
                         : LocalConnector::thermometerFunctionName(c.thermometerMode);
}
} // namespace

void PageFill::fillInputsPage(Item* inputsTop)
{
    if (!inputsTop)
        return;
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (int column : {2, 1, 3, 5, 6, 7}) {
            if ((column == 6 || column == 7) && !first)
                continue;
            Item* cell = tableCell(inputsTop, column, row);
            if (!cell)
                continue;
            switch (column) {
            case 1:
                put(cell, first ? LocalConnector::tr("Žádná") : in2FunctionName(c));
                break;
            case 2:
                put(cell, first ? c.in1OnReport : c.in2OnReport);
                break;
            case 3:
                put(cell, first ? c.in1OffReport : c.in2OffReport);
                break;
            case 5:
                put(cell, first ? c.in1Delay : c.in2Delay);
                break;
            case 6:
                put(cell, c.in1Inverted);
                break;
            case 7:
                put(cell, c.in1SwitchesRel1);
                break;
            }
        }
    }
}

void LocalConnector::fillInputsPage(Item* inputsTop)
{
    linkFill(this, dataLock, configData, statusData, sysInfo).fillInputsPage(inputsTop);
}

void PageFill::fillOutputsPage(Item* outputsTop)
{
    if (!outputsTop)
        return;
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        const int seconds = secondsOf(first ? c.rel1OnTime : c.rel2OnTime);
        for (int column : {6, 1, 7, 2, 3, 4, 5}) {
            Item* cell = tableCell(outputsTop, column, row);
            if (!cell)
                continue;
            switch (column) {
            case 1:
                put(cell,
                    first ? LocalConnector::thermostatFunctionName(c.thermostatMode) : in2FunctionName(c));
                break;
            case 2:
                put(cell, first ? c.rel1OnCommand : c.rel2OnCommand);
                break;
            case 3:
                put(cell, first ? c.rel1OffCommand : c.rel2OffCommand);
                break;
            case 4:
                put(cell, seconds >= 1 ? 1 : 0);
                break;
            case 5:
                put(cell, seconds * 1000);
                break;
            case 6:
                put(cell, first ? c.rel1OnReport : c.rel2OnReport);
                break;
            case 7:
                put(cell, first ? c.rel1OffReport : c.rel2OffReport);
                break;
            }
        }
    }
}

void LocalConnector::fillOutputsPage(Item* outputsTop)
{
    linkFill(this, dataLock, configData, statusData, sysInfo).fillOutputsPage(outputsTop);
}

void LocalConnector::collectInputs(Item* inputsTop)
{
    if (!inputsTop)
        return;
    KQ31_Config c = config();
    // Every cell, edited or not, so that the image written equals what the page shows.
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (Item* column : inputsTop->children()) {
            Item* cell = child(column, row);
            if (!cell)
                continue;
            switch (column->index()) {
            case 2:
                (first ? c.in1OnReport : c.in2OnReport) = textOf(cell);
                break;
            case 3:
                (first ? c.in1OffReport : c.in2OffReport) = textOf(cell);
                break;
            case 5:
                (first ? c.in1Delay : c.in2Delay) = intOf(cell);
                break;
            case 6:
                if (first)
                    c.in1Inverted = flagOf(cell);
                break;
            case 7:
                if (first)
                    c.in1SwitchesRel1 = flagOf(cell);
                break;
            default:
                break;
            }
        }
    }
    DataLocker lock(dataLock);
    configData.in1OnReport = c.in1OnReport;
    configData.in2OnReport = c.in2OnReport;
    configData.in1OffReport = c.in1OffReport;
    configData.in2OffReport = c.in2OffReport;
    configData.in1Delay = c.in1Delay;
    configData.in2Delay = c.in2Delay;
    configData.in1Inverted = c.in1Inverted;
    configData.in1SwitchesRel1 = c.in1SwitchesRel1;
}

void LocalConnector::collectOutputs(Item* outputsTop)
{
    if (!outputsTop)
        return;
    KQ31_Config c = config();
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (Item* column : outputsTop->children()) {
            Item* cell = child(column, row);
            if (!cell)
                continue;
            switch (column->index()) {
            case 2:
                (first ? c.rel1OnCommand : c.rel2OnCommand) = textOf(cell);
                break;
            case 3:
                (first ? c.rel1OffCommand : c.rel2OffCommand) = textOf(cell);
                break;
            case 5: {
                const int t = intOf(cell) / 1000;
                const int h = t / 3600;
                const int m = (t % 3600) / 60;
                (first ? c.rel1OnTime : c.rel2OnTime) = QTime(h, m, t - h * 3600 - m * 60);
                break;
            }
            case 6:
                (first ? c.rel1OnReport : c.rel2OnReport) = textOf(cell);
                break;
            case 7:
                (first ? c.rel1OffReport : c.rel2OffReport) = textOf(cell);
                break;
            default:
                break;
            }
        }
    }
    DataLocker lock(dataLock);
    configData.rel1OnCommand = c.rel1OnCommand;
    configData.rel2OnCommand = c.rel2OnCommand;
    configData.rel1OffCommand = c.rel1OffCommand;
    configData.rel2OffCommand = c.rel2OffCommand;
    configData.rel1OnTime = c.rel1OnTime;
    configData.rel2OnTime = c.rel2OnTime;
    configData.rel1OnReport = c.rel1OnReport;
    configData.rel2OnReport = c.rel2OnReport;
    configData.rel1OffReport = c.rel1OffReport;
    configData.rel2OffReport = c.rel2OffReport;
}

// --- Thermometer, thermostat, counter --------------------------------------------------------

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
            if (!live() || label->objectName() != QLatin1String("lCurrTemp"))
                return;
            label->setValue(LocalConnector::tr("Teplota : ") +
                            LocalConnector::temperatureText(status.temperature) + QStringLiteral(" [°C]"));
            double t = 0;
            const bool inside =
                shownTemperature(status.temperature, &t) && c.lowerTempLimit < t && t <= c.upperTempLimit;
            const QColor colour = inside ? QColor(Qt::blue) : QColor(Qt::yellow);
            label->setTextColor(colour);
            qDebug().noquote() << "Barva pozadi : " << colour.name();
        },
        fillLog);
    if (hooks.thermometerLimits)
        hooks.thermometerLimits();
    qDebug().noquote() << QTime::currentTime().toString() << "Data v Thermometer aktualizovan";
    return true;
}

bool LocalConnector::fillThermometerPage(Item* top, bool asCurrent)
{
    PageFill fill = linkFill(this, dataLock, configData, statusData, sysInfo);
    const bool result = fill.fillThermometerPage(top, asCurrent);
    if (fill.thermometerItem())
        thermometerItem = fill.thermometerItem();
    return result;
}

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
                put(item, c.rel1OnCommand, asCurrent);
            } else if (name == QLatin1String("leSMSTE")) {
                put(item, c.rel1OffCommand, asCurrent);
            } else if (name == QLatin1String("cbActTermostat")) {
                put(item, c.thermostatMode, asCurrent);
                call(hooks.thermostatState, c.thermostatMode);
            }
        },
        [&](Item* label) {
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
            if (live() && label->objectName() == QLatin1String("lCounterActValue"))
                label->setValue(QString::number(status.counterValue, 'f', 3) + QStringLiteral(" [") +
                                c.counterUnit + QStringLiteral("]"));
        },
        fillLog);
    // The history is the unit's record of its counter, not configuration.
    if (!live())
        return true;

    const KQ31Status built(status, info, c);
    const int count = built.counterHistory.size();
    qDebug() << "+++ Events Size : " << count;
    if (Item* history = child(top, 2)) {
        const QString format = LocalConnector::dateDisplayFormat();
        for (int i = 0; i < count && i < KQ31SysInfo::HistorySize; ++i) {
            const HistoryEvent* event = built.counterHistory.at(i);
            if (Item* date = child(history, i))
                date->setValue(event->date().toString(format));
            if (Item* value = child(history, i + 5))
                value->setValue(event->valueText() + QStringLiteral(" [") + c.counterUnit +
                                QStringLiteral("]"));
        }
    }
    qDebug().noquote() << "Data v Counter aktualizovan" << QTime::currentTime().toString();
    return true;
}

bool LocalConnector::fillCounterPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    // A reset request set before a write never survives the next fill.
    setCounterResetRequest(false);
    setHistoryResetRequest(false, nullptr);
    return linkFill(this, dataLock, configData, statusData, sysInfo).fillCounterPage(top, asCurrent);
}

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
    configData.reportTempHigh = c.reportTempHigh;
    configData.reportTempLow = c.reportTempLow;
}

void LocalConnector::collectThermometer(Item* top)
{
    if (!top)
        return;
    KQ31_Config c = config();
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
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
    configData.in2OnReport = c.in2OnReport;
    configData.in2OffReport = c.in2OffReport;
    configData.in2Delay = c.in2Delay;
    configData.reportTempHigh = c.reportTempHigh;
    configData.reportTempLow = c.reportTempLow;
}

void LocalConnector::collectThermostat(Item* top)
{
    if (!top)
        return;
    KQ31_Config c = config();
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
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
    configData.rel1OnCommand = c.rel1OnCommand;
    configData.rel1OffCommand = c.rel1OffCommand;
    configData.thermostatMode = c.thermostatMode;
}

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
                c.impulsesPerUnit = quint16(intOf(item) & 0xFFFF);
            } else if (name == QLatin1String("leCountUnits")) {
                c.counterUnit = textOf(item);
            } else if (name == QLatin1String("leNewValCounter")) {
                const QString text = textOf(item).replace(QLatin1Char(','), QLatin1Char('.'));
                c.counterStartValue = text.isEmpty() ? 0.0 : text.toDouble();
            }
        },
        nullptr, collectLog);
    DataLocker lock(dataLock);
    configData.counterMode = c.counterMode;
    configData.impulsesPerUnit = c.impulsesPerUnit;
    configData.counterUnit = c.counterUnit;
    configData.counterStartValue = c.counterStartValue;
}

// --- Settings and informations ---------------------------------------------------------------

bool PageFill::fillSettingsPage(Item* top, bool asCurrent)
{
    if (!top)
        return false;
    walkForm(
        top,
        [&](Item* item) {
            const QString name = item->objectName();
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

void LocalConnector::collectSettingsPage(Item* top)
{
    if (top)
        collectSettings(top);
}

void LocalConnector::collectSettings(Item* top)
{
    KQ31_Config c = config();
    for (Item* group : top->children()) {
        // The report switches only show the record; the service-SMS dialog owns them.
        if (group->objectName() == QLatin1String("gbSMSReport"))
            continue;
        for (Item* label : group->children()) {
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
                        c.autoSmsTime = hourMinuteOf(quint64(qMax(0.0, item->value(true).toDouble()) / 1000));
                    } else if (name == QLatin1String("cbLimitSMSActivated")) {
                        c.smsLimitActive = flagOf(item);
                    } else if (name == QLatin1String("sbLimitSMS")) {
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
                        const qint64 ms = value.userType() == QMetaType::Double ? qint64(value.toDouble())
                                                                                : textOf(item).toLongLong();
                        c.creditTime = hourMinuteOf(quint64(qMax<qint64>(0, ms) / 1000));
                    }
                }
            }
            if (label->objectName() == QLatin1String("bgRenewPower"))
                c.powerRestoreState = itemValueText(label->value(true)).toInt();
        }
    }
    DataLocker lock(dataLock);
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

void LocalConnector::collectInformations(Item* informationsTop)
{
    if (!informationsTop || !child(informationsTop, 0))
        return;
    Item* number = child(child(informationsTop, 1), 15);
    if (!number)
        return;
    const QString ownPhone = number->value(true).toString();
    qDebug().noquote() << "cmd : " << ownPhone;
    DataLocker lock(dataLock);
    configData.ownPhone = ownPhone;
}

} // namespace moduleKQ_31

// Fill (records -> items) and collect (items -> records) passes of the pages. They run in the
// GUI thread, which owns the items; records are copied in and out under dataLock, never held
// while an item is written. This file holds the shared helpers, the dispatch over the pages and
// the users page with its service-SMS dialog; pagemappingsio.cpp the inputs and outputs,
// pagemappingsmeters.cpp the thermometer, thermostat and counter, pagemappingssettings.cpp the
// settings and informations.
#include "datalocker.h"
#include "item.h"
#include "localconnector.h"
#include "pagefill.h"
#include "pagemappingshelpers.h"

#include <QDebug>

#include <functional>

using Framework::Item;

namespace moduleKQ_31 {

namespace {
// Moves the records into the page items and back. For a fill, linkFill copies the records under
// dataLock into a PageFill, which goes through the pages by their index and writes the items;
// LocalConnector then keeps the thermometer and service-SMS items for later refreshes. For a save,
// collectPages goes through the same indexes, and the collectors shown here read the items without
// the lock and store just their own fields under it. The service-SMS switches use one table of
// names and fields in both directions.
void logVisit(const char* prefix, const Item* item)
{
    if (prefix)
        qDebug().noquote() << prefix << item->objectName();
}

// Ties the object name of an item to a member of KQ31_Config, so that one loop can read or write
// any of the switches.
struct Switch
{
    const char* name;
    bool KQ31_Config::*field;
};

// Used by the fill through serviceSmsField and by collectServiceSms, so a row added here works
// both ways. The name must equal the item's object name exactly, or the switch is passed over.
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

// The link's own fill: its records, and what it tells the pages through its signals.
PageFill::Hooks linkHooks(LocalConnector* link)
{
    // The hooks keep the bare link pointer, so a PageFill that holds them must not outlive the
    // link. In this code each one lives only for a single call.
    PageFill::Hooks hooks;
    hooks.thermometerState = [link](bool on) { emit link->setThermometerState(on); };
    hooks.thermostatState = [link](bool on) { emit link->setThermostatState(on); };
    hooks.counterState = [link](bool on) { emit link->setCounterState(on); };
    hooks.thermometerLimits = [link] { emit link->setThermometerLimits(); };
    hooks.loaderMax = [link](int value) { emit link->setLoaderMax(value); };
    hooks.loaderValue = [link](int value) { emit link->setLoaderValue(value); };
    return hooks;
}
} // namespace

namespace pagemappings {

// Gives null for a null parent and for an index out of range, so calls can be chained and only the
// last result tested.
Item* child(const Item* parent, int index)
{
    return parent ? parent->children().value(index) : nullptr;
}

// The prefixes stand for group, label and item, in this order. A null prefix silences its level in
// logVisit.
const WalkLog fillLog{"Group > ", "sItem > ", "Item > "};
const WalkLog collectLog{nullptr, "Save sItem > ", "Save Item > "};

// Walks three levels: groups, their labels, the labels' items. onLabel may be empty and is called
// after the items of its label, so it can rely on them being done. onItem must be set and top must
// not be null, as neither is tested.
void walkForm(Item* top, const std::function<void(Item*)>& onItem, const std::function<void(Item*)>& onLabel,
              const WalkLog& log)
{
    for (Item* group : top->children()) {
        logVisit(log.group, group);
        for (Item* label : group->children()) {
            logVisit(log.label, label);
            // A label with a command has its items left out, yet it is still handed to onLabel.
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

// toInt gives 0 for text that is not a number, so an empty or odd field reads as 0, and as false
// in flagOf.
int intOf(const Item* item)
{
    return textOf(item).toInt();
}

bool flagOf(const Item* item)
{
    return intOf(item) != 0;
}

// Null means that the name belongs to no service-SMS switch; callers must test it before using the
// field.
bool KQ31_Config::*serviceSmsField(const QString& name)
{
    for (const Switch& s : serviceSmsSwitches) {
        if (name == QLatin1String(s.name))
            return s.field;
    }
    return nullptr;
}

// The link's fill passes run on copies of its records, taken under its lock.
PageFill linkFill(LocalConnector* link, QMutex& lock, const KQ31_Config& config, const KQ31StatusData& status,
                  const KQ31SysInfo& info)
{
    // The records arrive by reference and are copied in the PageFill constructor, while the lock
    // is held. Passing them by value would copy them before the lock is taken.
    DataLocker locker(lock);
    return PageFill(config, status, info, PageFill::Mode::Unit, linkHooks(link));
}

} // namespace pagemappings

using pagemappings::child;
using pagemappings::flagOf;
using pagemappings::intOf;
using pagemappings::linkFill;
using pagemappings::serviceSmsField;
using pagemappings::textOf;
using pagemappings::walkForm;

namespace {
// Users table column -> rights bit.
int rightsBit(int column)
{
    // Column 2 is bit 13 and column 6 is bit 15: the order of the columns is not that of the bits.
    // Columns 0 and 1 hold no right.
    static const int bits[] = {-1, -1, 13, 12, 11, 10, 15, 14, 9, 8, 7};
    // Callers must stay within columns 2 to 10, because shifting by the -1 returned for others is
    // undefined.
    return column >= 2 && column <= 10 ? bits[column] : -1;
}

// The switches of the service-SMS dialog: labels, each with its switch.
void walkDialog(Item* dialog, const std::function<void(Item*)>& onSwitch)
{
    for (Item* label : dialog->children()) {
        for (Item* item : label->children())
            onSwitch(item);
    }
}
} // namespace

// --- Dispatch --------------------------------------------------------------------------------

PageFill::PageFill(const KQ31_Config& config, const KQ31StatusData& status, const KQ31SysInfo& info,
                   Mode mode, Hooks hooks)
    : c(config), status(status), info(info), mode(mode), hooks(std::move(hooks))
{
}

// An import changes only the current value, so the item can still show how it differs from what
// the unit holds. asCurrent has no effect in that mode.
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

// Fills the pages by their index, whatever their order under the root. The result is false for a
// null root or if one of the pages 3 to 7 reports failure.
bool PageFill::fillPages(Item* root, bool asCurrent)
{
    if (!root)
        return false;
    // Eight known pages count the progress up to 8, and the ninth step is kept for the end. The
    // hooks may be empty, as they are by default.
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
            // An unknown page neither advances the progress nor spoils the result.
            continue;
        }
        // A failed page does not stop the pass; the ones after it are still filled.
        result = result && ok;
        if (hooks.loaderValue)
            hooks.loaderValue(++step);
    }
    // Brings the progress to its maximum even if some pages were missing.
    if (hooks.loaderValue)
        hooks.loaderValue(9);
    return result;
}

bool LocalConnector::fillPages(Item* root, bool asCurrent)
{
    // A reset request set before a write never survives the next fill.
    setCounterResetRequest(false);
    // With false no history item is touched, so null is enough. Both requests must be cleared
    // before linkFill copies the records, or the fill would still see them.
    setHistoryResetRequest(false, nullptr);
    PageFill fill = linkFill(this, dataLock, configData, statusData, sysInfo);
    const bool result = fill.fillPages(root, asCurrent);
    // The items the report switches' refreshes go to.
    if (fill.thermometerItem())
        thermometerItem = fill.thermometerItem();
    // Replaced only when this fill met the item; otherwise the earlier one stays in use.
    if (fill.serviceSmsItem())
        serviceSmsItem = fill.serviceSmsItem();
    return result;
}

// The counterpart of PageFill::fillPages: the page indexes must stay the same in both, or values
// would be collected from the wrong page. Unknown pages are ignored.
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
    // Kept even when the table is missing, since the later switch refreshes need only the dialog.
    serviceSms = dialog;
    static const int columnOrder[] = {4, 5, 2, 3, 6, 7, 8, 9, 10};
    for (int row = 0; row < KQ31_Config::UserCount && table; ++row) {
        // value() gives 0 or an empty text for a row the record does not have, so short lists
        // simply fill blank rows.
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
            // Each cell gets one bit as 0 or 1. Rights of 0x2000 have only bit 13 set, so column 2
            // gets 1 and the others 0.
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

// Items whose name is not in the switch table stay untouched. The result says only that there was
// a dialog.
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

// Updates the four switches whose values or availability follow settings on other pages; the rest
// of the dialog keeps what the user has entered. It works on a copy from config(), so the lock is
// not held while items are written.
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
            // The low-credit report can be chosen only while the credit check is on, and the count
            // report below only while the SMS limit is active.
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
    // Editing goes on in a copy. Only phones and rights are written back, so changes made to other
    // fields in the meantime survive.
    KQ31_Config c = config();
    // An imported record may come with short lists.
    while (c.phones.size() < KQ31_Config::UserCount)
        c.phones.append(QString());
    while (c.rights.size() < KQ31_Config::UserCount)
        c.rights.append(0);
    for (int row = 0; row < KQ31_Config::UserCount && table; ++row) {
        // The rights start from zero for each row, so a switch turned off clears its bit.
        quint16 rights = 0;
        for (Item* column : table->children()) {
            const int index = column->index();
            Item* cell = child(column, row);
            // The range test also protects the shift below: index 1 is the phone number, and 2 to
            // 10 each have a valid bit.
            if (!cell || index < 1 || index > 10)
                continue;
            if (index == 1) {
                // Readable text; the image builder packs it.
                c.phones[row] = cell->value(true).toString();
            } else if (cell->value(true).toInt() >= 1) {
                // With only columns 2 and 6 switched on, bits 13 and 15 give 0x2000 | 0x8000 =
                // 0xA000.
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
    // Called after the block above has released the lock, because collectServiceSms takes it
    // again.
    collectServiceSms(child(usersTop, 1));
}

void LocalConnector::collectServiceSms(Item* dialog)
{
    if (!dialog)
        return;
    qDebug() << "Save SMS Setting.";
    // Starting from the stored configuration keeps the value of any switch the dialog does not
    // contain.
    KQ31_Config c = config();
    walkDialog(dialog, [&](Item* item) {
        if (bool KQ31_Config::*field = serviceSmsField(item->objectName()))
            c.*field = flagOf(item);
    });
    DataLocker lock(dataLock);
    // Copies only the fields named in the table, so the rest of the record is not overwritten by
    // the older copy.
    for (const Switch& s : serviceSmsSwitches)
        configData.*(s.field) = c.*(s.field);
}

void LocalConnector::collectLinkedSmsSwitches(Item* dialog)
{
    if (!dialog)
        return;
    // The have flags tell a switch that is off from one that is not in the dialog; a missing one
    // leaves its record unchanged.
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
} // namespace moduleKQ_31

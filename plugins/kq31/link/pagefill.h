#pragma once

#include "kq31config.h"
#include "kq31statusdata.h"
#include "kq31sysinfo.h"

#include <QPointer>
#include <QVariant>

#include <functional>

namespace Framework {
class Item;
}

namespace moduleKQ_31 {

// The unit's records written into the page items, in the GUI thread. The link fills the pages
// this way after a read; the plug-in object fills them from an imported configuration file,
// with or without a link.
class PageFill
{
public:
    enum class Mode
    {
        // The records are what the unit holds: stored and current values, except that a pass
        // asked for asCurrent gives the form pages current values against their defaults.
        Unit,
        // An imported configuration: current values only, marked where they differ from what
        // the unit holds; the labels that show the unit's live state stay as they are.
        Import,
    };

    // What the fill tells beside the items: the special functions' states, new temperature
    // limits, its progress.
    struct Hooks
    {
        std::function<void(bool)> thermometerState;
        std::function<void(bool)> thermostatState;
        std::function<void(bool)> counterState;
        std::function<void()> thermometerLimits;
        std::function<void(int)> loaderMax;
        std::function<void(int)> loaderValue;
    };

    PageFill(const KQ31_Config& config, const KQ31StatusData& status, const KQ31SysInfo& info, Mode mode,
             Hooks hooks = Hooks());

    bool fillPages(Framework::Item* root, bool asCurrent = false);
    void loadUsers(Framework::Item* usersTop);
    bool loadSMSSettings(Framework::Item* dialog, bool asCurrent);
    void fillInputsPage(Framework::Item* inputsTop);
    void fillOutputsPage(Framework::Item* outputsTop);
    bool fillThermometerPage(Framework::Item* top, bool asCurrent);
    bool fillThermostatPage(Framework::Item* top, bool asCurrent);
    bool fillCounterPage(Framework::Item* top, bool asCurrent);
    bool fillSettingsPage(Framework::Item* top, bool asCurrent);
    bool fillInformationsPage(Framework::Item* informations, bool asCurrent);

    // The items later refreshes of the link go to, as the last fill met them.
    Framework::Item* thermometerItem() const { return thermometer; }
    Framework::Item* serviceSmsItem() const { return serviceSms; }

private:
    // One value into an item as the mode says; asCurrent as the pass was asked for.
    void put(Framework::Item* item, const QVariant& value, bool asCurrent = false) const;
    bool live() const { return mode != Mode::Import; }
    static void call(const std::function<void(bool)>& hook, bool on);

    KQ31_Config c;
    KQ31StatusData status;
    KQ31SysInfo info;
    Mode mode;
    Hooks hooks;
    QPointer<Framework::Item> thermometer;
    QPointer<Framework::Item> serviceSms;
};

} // namespace moduleKQ_31

// The controller's part that takes the start dialog's choices: a found device, a database,
// a device type; a choice made while the plug-ins are busy waits for them.

#include "core.h"

#include "configuration.h"
#include "contractsignals.h"
#include "device.h"
#include "guiinterface.h"
#include "pluginwiring.h"
#include "startup.h"

#include <QDebug>
#include <QPluginLoader>
#include <QSet>

namespace core {

void Core::switchedToInitial()
{
    returnToInitial();
}

void Core::switchedToLocal()
{
    if (teardown.isPending()) {
        // The plug-ins are not scanned again yet: search once they are.
        searchAfterReload = true;
        return;
    }
    searchLocalDevices();
}

// Deleting the plug-ins has two paths: at once when nothing is searching, or from
// allLocalDevicesFound when a search is still running inside one of them.
void Core::returnToInitial()
{
    if (searching) {
        // Going back twice during one search must not queue the deletion twice, hence the unique
        // connection.
        connect(this, &Core::allLocalDevicesFound, this, &Core::deleteAllPlugins, Qt::UniqueConnection);
        searchStopped = true;
    }
    // The loop walks a copy, so it stays valid even if stopping a search changes the member list.
    const QList<QPluginLoader*> current = loaders;
    for (QPluginLoader* loader : current) {
        if (Module::Device* dev = deviceOf(loader))
            dev->stopSearch();
    }
    if (!searching)
        deleteAllPlugins();
}

void Core::localDeviceSelected(DeviceInfo info)
{
    if (searching) {
        // The latest choice wins: a device picked during a search replaces a parked choice, just
        // as parkChoice drops a pending device.
        pendingSelection = std::make_unique<DeviceInfo>(info);
        pendingChoice = nullptr;
        return;
    }
    source = SourceLocal;
    searchStopped = true;
    offlinePath.clear();
    QString path;
    // If no file is found for the serial number, path stays empty and the installation goes on
    // with its default values. It is still passed by pointer, so the windows get it set, unlike
    // after a choice by type, which passes null.
    Configuration::loadBySerial(*settings, info, true, &path);
    InstalationInfoDialog::Installation installation;
    if (!path.isEmpty())
        Configuration::readFile(*settings, path, true, true, &info, &installation);
    processSelectedDevice(info, &installation);
}

// Returns true when the choice was stored, and the caller must then return at once. The stored
// function calls the same slot again later, so it passes this check a second time.
bool Core::parkChoice(std::function<void()> choice)
{
    // Handing a plug-in over now would unload the one a search is still running in, or find
    // none at all while an ended device work is being torn down.
    if (!searching && !teardown.isPending())
        return false;
    qDebug() << "Choice waits until the plug-ins are loaded";
    pendingChoice = std::move(choice);
    pendingSelection.reset();
    searchAfterReload = false;
    return true;
}

void Core::runParkedChoice()
{
    // Moved out and cleared before the call, so a choice that parks itself again is not wiped
    // afterwards.
    const std::function<void()> choice = std::move(pendingChoice);
    pendingChoice = nullptr;
    // A choice that cannot run now is dropped, not kept for another try.
    if (choice && !device && !searching && !teardown.isPending())
        choice();
}

void Core::routeDeviceTypeChoice(const char* slot)
{
    QObject* hub = gui->hubObject();
    if (!hub) {
        qDebug() << "Not connected (no hub): remoteDeviceTypeSelected(QString) ->" << slot;
        return;
    }
    // A type list left with "Zpět" keeps its connection; one pick must start one device work.
    const QByteArray signal = signalText("remoteDeviceTypeSelected(QString)");
    disconnect(hub, signal.constData(), this, slotText("remoteDeviceTypeSelected(QString)").constData());
    disconnect(hub, signal.constData(), this, slotText("offlineDeviceTypeSelected(QString)").constData());
    connectBySignature(hub, "remoteDeviceTypeSelected(QString)", this, slot);
}

void Core::showDeviceTypes(const QList<QPluginLoader*>& offered, const char* slot)
{
    // A set, so two plug-ins of the same type give one entry in the list.
    QSet<QString> types;
    for (QPluginLoader* loader : offered) {
        Module::Device* dev = deviceOf(loader);
        if (dev && dev->deviceInfo())
            types << dev->deviceInfo()->type;
    }
    // Routed before the list is shown, so that a pick finds its slot already connected.
    routeDeviceTypeChoice(slot);
    gui->showDeviceTypes(types);
}

void Core::remotePathSelected(QString path)
{
    // The path is captured by value because the call may run long after this one has returned.
    if (parkChoice([this, path] { remotePathSelected(path); }))
        return;
    // An empty path means there is no database to open, so the user picks a type among the remote
    // plug-ins instead.
    if (path.isEmpty()) {
        showDeviceTypes(remoteLoaders, "remoteDeviceTypeSelected(QString)");
        return;
    }
    DeviceInfo record;
    InstalationInfoDialog::Installation installation;
    if (!readDatabase(path, record, installation))
        return;
    source = SourceRemote;
    offlinePath.clear();
    processSelectedDevice(record, &installation);
}

void Core::remoteDeviceTypeSelected(QString type)
{
    // One pick uses up the connection, even when the choice is then parked: the parked call comes
    // directly, not through the signal.
    if (QObject* hub = gui->hubObject())
        disconnect(hub, signalText("remoteDeviceTypeSelected(QString)").constData(), this,
                   slotText("remoteDeviceTypeSelected(QString)").constData());
    if (parkChoice([this, type] { remoteDeviceTypeSelected(type); }))
        return;
    source = SourceRemote;
    offlinePath.clear();
    for (QPluginLoader* loader : qAsConst(remoteLoaders)) {
        Module::Device* dev = deviceOf(loader);
        if (dev && dev->deviceInfo() && dev->deviceInfo()->type == type) {
            // A copy, because processSelectedDevice writes into the record it is given and later
            // assigns it back to the plug-in's own.
            DeviceInfo copy = *dev->deviceInfo();
            processSelectedDevice(copy, nullptr);
            // Leaving here is required: processSelectedDevice clears remoteLoaders, the list this
            // loop is walking.
            return;
        }
    }
    qDebug() << "Remote device type plugin was not found!";
}

void Core::offlineConfigurationSelected(QString path)
{
    if (parkChoice([this, path] { offlineConfigurationSelected(path); }))
        return;
    if (path.isEmpty()) {
        // Offline work offers every loaded plug-in, not just the remote ones.
        showDeviceTypes(loaders, "offlineDeviceTypeSelected(QString)");
        return;
    }
    DeviceInfo record;
    InstalationInfoDialog::Installation installation;
    if (!readDatabase(path, record, installation))
        return;
    // Without a serial number nothing registers the file: loading goes back to it by path.
    offlinePath = record.serialNumber.isEmpty() ? path : QString();
    source = SourceOffline;
    processSelectedDevice(record, &installation);
}

void Core::offlineDeviceTypeSelected(QString type)
{
    // Both type lists report through the same hub signal; only the connected slot tells offline
    // from remote.
    if (QObject* hub = gui->hubObject())
        disconnect(hub, signalText("remoteDeviceTypeSelected(QString)").constData(), this,
                   slotText("offlineDeviceTypeSelected(QString)").constData());
    if (parkChoice([this, type] { offlineDeviceTypeSelected(type); }))
        return;
    // Only the type is filled in, which is what processSelectedDevice matches plug-ins by; with no
    // file read there is no installation to pass.
    DeviceInfo record;
    record.type = type;
    offlinePath.clear();
    source = SourceOffline;
    processSelectedDevice(record, nullptr);
}

} // namespace core

// The controller's part that finds and loads the device plug-ins (one per device type), offers
// their choices to the start dialog, and searches for local devices.

#include "core.h"

#include "configuration.h"
#include "device.h"
#include "guiinterface.h"
#include "pluginwiring.h"
#include "startup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <algorithm>

namespace core {

namespace {
// Keeps the ASCII digits in their order and drops the rest: "2.10.3" becomes "2103", and a text
// without digits becomes empty.
QString digitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}
} // namespace

// Works on a copy, because the caller's list is emptied before the first library is unloaded. Code
// that runs while a library goes therefore finds no loader in the list that is about to disappear.
// The loader objects themselves live on until the event loop handles deleteLater.
void Core::unloadLoaders(QList<QPluginLoader*>& list)
{
    const QList<QPluginLoader*> old = list;
    list.clear();
    for (QPluginLoader* loader : old) {
        // remoteLoaders holds the same pointers as loaders, so an entry left behind here would
        // dangle.
        remoteLoaders.removeAll(loader);
        loader->unload();
        loader->deleteLater();
    }
}

// Runs once per connection to allLocalDevicesFound: it takes itself off the signal first, so that
// the end of a later search does not unload everything again.
void Core::deleteAllPlugins()
{
    disconnect(this, &Core::allLocalDevicesFound, this, &Core::deleteAllPlugins);
    unloadLoaders(loaders);
    // searchLocalDevices skips its whole scan while this flag is set, and loadPlugins may start a
    // search right away.
    searchStopped = false;
    loadPlugins();
}

// Rebuilds the plug-in list and decides what the user sees next: the start dialog or an automatic
// search. False means that no plug-in was found and the program is quitting. True does not promise
// a scan, since a pending teardown puts it off until afterTeardown calls this method again.
bool Core::loadPlugins()
{
    unloadLoaders(loaders);
    if (device)
        endDeviceWork();
    // A scan now would meet the old root object again (a plug-in's root is a singleton until
    // destroyed); the teardown scans when it has destroyed it.
    if (teardown.isPending())
        return true;

    scanPlugins(loaders);
    if (loaders.isEmpty()) {
        qDebug() << "No plugins found!";
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Nebyly nalezeny podpůrné části programu!"));
        QCoreApplication::quit();
        return false;
    }

    // Done before the check for a visible dialog, so that an open dialog also gets the choices of
    // the new plug-ins.
    collectRemoteChoices();

    if (gui->isInitialDialogVisible())
        return true;

    // A missing setting counts as off, so the user gets the dialog.
    if (!settings->value(QStringLiteral("autoconnect"), false).toBool()) {
        gui->showInitialDialog();
        return true;
    }
    // A declined firmware update, or a choice the user made meanwhile, keeps the search from
    // connecting by itself.
    if (firmwareDeclined || pendingChoice)
        return true;

    gui->showLoader(true, tr("Načítání zařízení"));
    // A count of 1 leaves the hand-over to the search itself. With 0, or with 2 and more, the
    // choice is the user's, so the dialog opens.
    if (searchLocalDevices() != 1) {
        gui->showLoader(false);
        gui->showInitialDialog();
    }
    gui->showLoader(false);
    return true;
}

// Makes up for the scan that loadPlugins put off while the teardown was pending, then resumes what
// was waiting. A parked choice goes before a requested search and cancels it.
void Core::afterTeardown()
{
    loadPlugins();
    if (pendingChoice) {
        searchAfterReload = false;
        runParkedChoice();
        return;
    }
    if (searchAfterReload) {
        // Cleared before the search starts, so that another teardown during it does not repeat the
        // request.
        searchAfterReload = false;
        // loadPlugins above may already have connected a device or begun another teardown; a
        // search would then get in its way.
        if (!device && !teardown.isPending())
            searchLocalDevices();
    }
}

// Fills remoteLoaders and offers the dialog those stored configurations whose device type belongs
// to a loaded, remote-capable plug-in. It needs the finished list in loaders, so it must run after
// scanPlugins.
void Core::collectRemoteChoices()
{
    remoteLoaders.clear();
    QSet<QString> remoteTypes;
    for (QPluginLoader* loader : qAsConst(loaders)) {
        Module::Device* dev = deviceOf(loader);
        if (dev && dev->isRemoteCapable()) {
            remoteLoaders << loader;
            if (const DeviceInfo* info = dev->deviceInfo())
                remoteTypes << info->type;
        }
    }
    gui->setRemoteEnabled(!remoteLoaders.isEmpty());

    settings->beginGroup(QStringLiteral("Configurations"));
    const QStringList serials = settings->childKeys();
    QStringList paths;
    for (const QString& serial : serials)
        paths << settings->value(serial).toString();
    // The group is closed before readFile receives the same settings object, because an open group
    // prefixes every key looked up through it.
    settings->endGroup();

    QStringList recent;
    for (const QString& path : qAsConst(paths)) {
        // A new record for each path keeps the type of one file from being taken for that of the
        // next. A record left without a type is not listed.
        DeviceInfo record;
        Configuration::readFile(*settings, path, true, true, &record, nullptr);
        if (!record.type.isEmpty() && remoteTypes.contains(record.type))
            recent << path;
    }
    gui->setRemoteRecentConfigurations(recent);
}

// Appends one loaded loader per device type to the list and lets the others go. Without the
// plug-ins folder the list stays as it was, which loadPlugins then sees as empty.
void Core::scanPlugins(QList<QPluginLoader*>& out)
{
    QDir dir(applicationFolder());
    if (!dir.exists()) {
        qDebug() << "Application directory does not exist!";
        return;
    }
    if (!dir.cd(QStringLiteral("plugins"))) {
        qDebug() << "Plugins directory does not exist!";
        return;
    }

    QStringList names = dir.entryList(QDir::Files, QDir::Unsorted);
    // The two sorts give an order that ignores case yet does not depend on the file system. "a",
    // "B", "A" first become "A", "B", "a"; the stable second sort makes that "A", "a", "B",
    // keeping names that differ only in case in a fixed order.
    std::sort(names.begin(), names.end());
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    QStringList types; // in the order each type was first met
    QHash<QString, QPluginLoader*> held;
    for (const QString& name : qAsConst(names)) {
        if (!QLibrary::isLibrary(name))
            continue;
        auto* loader = new QPluginLoader(dir.absoluteFilePath(name));
        if (!loader->load()) {
            qDebug() << "Unable to load plugin!" << name << loader->errorString();
            delete loader;
            continue;
        }
        QObject* root = loader->instance();
        if (!root) {
            QMessageBox::critical(nullptr, tr("Chyba"),
                                  tr("Program pro dané zařízení nelze načíst") + QStringLiteral(": ") +
                                      loader->errorString());
            loader->deleteLater();
            continue;
        }
        Module::Device* dev = qobject_cast<Module::Device*>(root);
        // A device without info is dropped like a foreign library, since its type is the key for
        // finding duplicates.
        const DeviceInfo* info = dev ? dev->deviceInfo() : nullptr;
        if (!info) {
            // Not a device plug-in: let its library go again.
            loader->unload();
            loader->deleteLater();
            continue;
        }

        const QString type = info->type;
        QPluginLoader* current = held.value(type);
        if (!current) {
            held.insert(type, loader);
            types << type;
            continue;
        }
        // Equal versions count as newer here, so on a tie the file later in the sorted order
        // stays.
        if (comparePluginVersions(loader, current)) {
            qDebug() << "Skipped duplicate module" << type << deviceOf(current)->version()
                     << QFileInfo(current->fileName()).fileName();
            current->unload();
            current->deleteLater();
            // Only the loader is replaced. The type keeps its place in types, so the order still
            // follows the first file met.
            held.insert(type, loader);
        } else {
            qDebug() << "Skipped duplicate module" << type << dev->version() << name;
            loader->unload();
            loader->deleteLater();
        }
    }

    // Plug-ins that ask to be first lead, each group in the order of the scan.
    QList<QPluginLoader*> first;
    QList<QPluginLoader*> rest;
    for (const QString& type : qAsConst(types)) {
        QPluginLoader* loader = held.value(type);
        Module::Device* dev = deviceOf(loader);
        if (dev && dev->listFirst())
            first << loader;
        else
            rest << loader;
    }
    out << first << rest;
}

// Tells whether the new loader should take the place of the held one. A new loader without a
// device loses; otherwise a held one without a device gives way. Versions are compared by their
// digits: 2.1.4 against 2.1.3 is 214 against 213, so the new one wins.
bool Core::comparePluginVersions(QPluginLoader* newLoader, QPluginLoader* heldLoader)
{
    Module::Device* newDevice = deviceOf(newLoader);
    if (!newDevice)
        return false;
    Module::Device* heldDevice = deviceOf(heldLoader);
    if (!heldDevice)
        return true;

    QString newDigits = digitsOnly(newDevice->version());
    QString heldDigits = digitsOnly(heldDevice->version());
    const int length = qMin(newDigits.size(), heldDigits.size());
    newDigits.truncate(length);
    heldDigits.truncate(length);
    // Digit strings of equal length compare as their numbers do, without any overflow.
    return newDigits >= heldDigits;
}

// Asks the plug-ins in turn for connected devices, announces the end, then hands over at most one
// choice. The signal is emitted even when the search was stopped or skipped, so those waiting for
// the end are released either way. Returns the number of devices found.
int Core::searchLocalDevices()
{
    searching = true;
    int count = 0;
    DeviceInfo last;

    if (!searchStopped) {
        // Loaders may be deleted inside the nested loops a plug-in's search runs.
        QList<QPointer<QPluginLoader>> order;
        for (QPluginLoader* loader : qAsConst(loaders))
            order << loader;
        // Without plug-ins there is nothing to divide the bar among.
        const quint8 step =
            order.isEmpty() ? quint8(100) : static_cast<quint8>(qRound(100.0 / order.size()) + 1);
        for (const QPointer<QPluginLoader>& loader : qAsConst(order)) {
            if (searchStopped)
                break;
            Module::Device* dev = deviceOf(loader);
            if (dev) {
                const QString type = dev->deviceInfo() ? dev->deviceInfo()->type : QString();
                // One plug-in may report several devices: it is asked again until it returns null,
                // so findConnected has to move on with each call.
                while (!searchStopped) {
                    const DeviceInfo* found = dev->findConnected();
                    if (!found) {
                        qDebug() << type << "NULL";
                        break;
                    }
                    qDebug() << found->type << found->serialNumber;
                    // Copied, because the hand-over after the loop needs the data when the
                    // plug-in's pointer may no longer be valid.
                    last = *found;
                    gui->addFoundDevice(last);
                    ++count;
                }
            }
            // Checked again because the flag can change while findConnected runs; a stopped search
            // leaves the bar where it is.
            if (searchStopped)
                break;
            // With 3 plug-ins the step is 33 + 1 = 34, and three steps sum to 102. The added 1
            // keeps rounding from leaving the sum below 100.
            gui->updateInitialProgressBar(step);
        }
        if (count == 0) {
            qDebug() << "Nothing found";
            gui->updateInitialProgressBar(100);
        }
    }

    // Cleared before the signal, so that its slots see the search as over.
    searching = false;
    emit allLocalDevicesFound();

    // Cleared before the hand-over: a firmware update declined in the device work that
    // starts below must still keep the next search from connecting by itself.
    const bool declined = firmwareDeclined;
    firmwareDeclined = false;
    // A selected device goes first, then a parked choice. Connecting by itself comes last and
    // needs exactly one device, as with two the program could not tell which is meant.
    if (pendingSelection) {
        // Moving empties the member before the device work begins, so a search started from there
        // does not hand over the same device twice.
        const std::unique_ptr<DeviceInfo> chosen = std::move(pendingSelection);
        localDeviceSelected(*chosen);
    } else if (pendingChoice) {
        runParkedChoice();
    } else if (!declined && count == 1 && settings->value(QStringLiteral("autoconnect"), false).toBool()) {
        localDeviceSelected(last);
    }
    return count;
}

// Collects the language names from the translation files, "cs.qm" giving "cs". The list is cleared
// first, so a missing folder leaves it empty.
void Core::buildLanguageMenu()
{
    languages.clear();
    QDir dir(rootPath + QStringLiteral("languages"));
    // With an empty rootPath the folder name would be relative and resolve against the current
    // directory, so that case is refused as well.
    if (rootPath.isEmpty() || !dir.exists()) {
        qDebug() << "Languages directory does not exist!";
        return;
    }
    const QStringList files =
        dir.entryList({QStringLiteral("*.qm")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        if (file == QLatin1String("ids.qm") || file.startsWith(QLatin1String("qtbase_")))
            continue;
        languages << file.left(file.lastIndexOf('.'));
    }
}

} // namespace core

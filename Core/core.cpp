#include "core.h"

#include "configuration.h"
#include "contractsignals.h"
#include "device.h"
#include "guiinterface.h"
#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTranslator>
#include <algorithm>

namespace core {

namespace {
Module::Device* deviceOf(QPluginLoader* loader)
{
    if (!loader)
        return nullptr;
    QObject* root = loader->instance();
    return root ? qobject_cast<Module::Device*>(root) : nullptr;
}

QObject* rootObjectOf(Module::Device* device)
{
    return device ? dynamic_cast<QObject*>(device) : nullptr;
}

QByteArray signalText(const char* signature)
{
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

QByteArray slotText(const char* signature)
{
    return QByteArray::number(QSLOT_CODE) + signature;
}

// Connects by signature; a signal or slot one side lacks leaves the connection unmade, and
// the log names it, so that a mistyped signature shows.
bool connectBySignature(const QObject* sender, const char* signal, const QObject* receiver,
                        const char* method, bool methodIsSignal = false,
                        Qt::ConnectionType type = Qt::UniqueConnection)
{
    if (!sender || !receiver) {
        qDebug() << "Not connected (no object):" << signal << "->" << method;
        return false;
    }
    const QByteArray s = signalText(signal);
    const QByteArray m = methodIsSignal ? signalText(method) : slotText(method);
    // A unique connection that already exists counts as made.
    const int signalIndex = sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal));
    const int methodIndex =
        methodIsSignal ? receiver->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(method))
                       : receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(method));
    if (signalIndex < 0 || methodIndex < 0) {
        qDebug() << "Not connected:" << sender->metaObject()->className() << signal << "->"
                 << receiver->metaObject()->className() << method;
        return false;
    }
    QObject::connect(sender, s.constData(), receiver, m.constData(), type);
    return true;
}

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

Core::Core(QApplication* application, QSettings* settings, QTranslator* appTranslator,
           QTranslator* qtTranslator, const QString& language, bool autoUpdate, const QString* startPath,
           const GuiFactory& guiFactory)
    : application(application), settings(settings), appTranslator(appTranslator), qtTranslator(qtTranslator),
      language(language), autoUpdate(autoUpdate), startPath(startPath)
{
    gui.reset(guiFactory ? guiFactory(application, settings, this, autoUpdate)
                         : createGui(application, settings, this, autoUpdate));
    // Queued and string-signature connections carry these records.
    registerContractMetaTypes();
    buildLanguageMenu();
    gui->setLanguages(languages, language);
    gui->reloadStyle();
}

Core::~Core()
{
    // The chosen plug-in's widget goes first (its pages use the plug-in's model), then its root
    // object, while its library is still loaded.
    delete pluginWidget.data();
    if (device) {
        delete device;
        device = nullptr;
    }
    teardown.destroyNow();
    for (QPluginLoader* loader : qAsConst(loaders)) {
        loader->unload();
        delete loader; // no event loop runs any more to delete it later
    }
    loaders.clear();
    remoteLoaders.clear();
    // Destroying the loader object leaves its library loaded: code of the chosen
    // plug-in may still be needed by widgets that the hub destroys after us.
    delete selectedLoader;
    selectedLoader = nullptr;
}

void Core::start()
{
    if (!startPath || startPath->isEmpty()) {
        returnToInitial();
        return;
    }
    // Without plug-ins the program is already ending; the database would only raise more questions.
    if (loadPlugins())
        offlineConfigurationSelected(*startPath);
}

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

void Core::returnToInitial()
{
    if (searching) {
        connect(this, &Core::allLocalDevicesFound, this, &Core::deleteAllPlugins, Qt::UniqueConnection);
        searchStopped = true;
    }
    const QList<QPluginLoader*> current = loaders;
    for (QPluginLoader* loader : current) {
        if (Module::Device* dev = deviceOf(loader))
            dev->stopSearch();
    }
    if (!searching)
        deleteAllPlugins();
}

void Core::unloadLoaders(QList<QPluginLoader*>& list)
{
    const QList<QPluginLoader*> old = list;
    list.clear();
    for (QPluginLoader* loader : old) {
        remoteLoaders.removeAll(loader);
        loader->unload();
        loader->deleteLater();
    }
}

void Core::deleteAllPlugins()
{
    disconnect(this, &Core::allLocalDevicesFound, this, &Core::deleteAllPlugins);
    unloadLoaders(loaders);
    searchStopped = false;
    loadPlugins();
}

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

    collectRemoteChoices();

    if (gui->isInitialDialogVisible())
        return true;

    if (!settings->value(QStringLiteral("autoconnect"), false).toBool()) {
        gui->showInitialDialog();
        return true;
    }
    // A declined firmware update, or a choice the user made meanwhile, keeps the search from
    // connecting by itself.
    if (firmwareDeclined || pendingChoice)
        return true;

    gui->showLoader(true, tr("Načítání zařízení"));
    if (searchLocalDevices() != 1) {
        gui->showLoader(false);
        gui->showInitialDialog();
    }
    gui->showLoader(false);
    return true;
}

void Core::endDeviceWork()
{
    PluginTeardown::EndedWork ended;
    ended.device = device;
    ended.root = rootObjectOf(device);
    ended.widget = pluginWidget;
    ended.loader = selectedLoader;
    device = nullptr;
    selectedLoader = nullptr;
    pluginWidget = nullptr;
    waitingForSave = false;
    for (QEventLoop* loop : qAsConst(saveLoops))
        loop->quit();
    if (QObject* root = ended.root.data()) {
        // A plug-in on its way out no longer drives the windows or the controller.
        if (QObject* hub = gui->hubObject()) {
            disconnect(root, nullptr, hub, nullptr);
            disconnect(hub, nullptr, root, nullptr);
        }
        disconnect(root, nullptr, this, nullptr);
    }
    teardown.end(ended);
}

void Core::afterTeardown()
{
    loadPlugins();
    if (pendingChoice) {
        searchAfterReload = false;
        runParkedChoice();
        return;
    }
    if (searchAfterReload) {
        searchAfterReload = false;
        if (!device && !teardown.isPending())
            searchLocalDevices();
    }
}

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
    settings->endGroup();

    QStringList recent;
    for (const QString& path : qAsConst(paths)) {
        DeviceInfo record;
        Configuration::readFile(*settings, path, true, true, &record, nullptr);
        if (!record.type.isEmpty() && remoteTypes.contains(record.type))
            recent << path;
    }
    gui->setRemoteRecentConfigurations(recent);
}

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
        if (comparePluginVersions(loader, current)) {
            qDebug() << "Skipped duplicate module" << type << deviceOf(current)->version()
                     << QFileInfo(current->fileName()).fileName();
            current->unload();
            current->deleteLater();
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
                while (!searchStopped) {
                    const DeviceInfo* found = dev->findConnected();
                    if (!found) {
                        qDebug() << type << "NULL";
                        break;
                    }
                    qDebug() << found->type << found->serialNumber;
                    last = *found;
                    gui->addFoundDevice(last);
                    ++count;
                }
            }
            if (searchStopped)
                break;
            gui->updateInitialProgressBar(step);
        }
        if (count == 0) {
            qDebug() << "Nothing found";
            gui->updateInitialProgressBar(100);
        }
    }

    searching = false;
    emit allLocalDevicesFound();

    // Cleared before the hand-over: a firmware update declined in the device work that
    // starts below must still keep the next search from connecting by itself.
    const bool declined = firmwareDeclined;
    firmwareDeclined = false;
    if (pendingSelection) {
        const std::unique_ptr<DeviceInfo> chosen = std::move(pendingSelection);
        localDeviceSelected(*chosen);
    } else if (pendingChoice) {
        runParkedChoice();
    } else if (!declined && count == 1 && settings->value(QStringLiteral("autoconnect"), false).toBool()) {
        localDeviceSelected(last);
    }
    return count;
}

void Core::buildLanguageMenu()
{
    languages.clear();
    QDir dir(rootPath + QStringLiteral("languages"));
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

void Core::localDeviceSelected(DeviceInfo info)
{
    if (searching) {
        pendingSelection = std::make_unique<DeviceInfo>(info);
        pendingChoice = nullptr;
        return;
    }
    source = SourceLocal;
    searchStopped = true;
    offlinePath.clear();
    QString path;
    Configuration::loadBySerial(*settings, info, true, &path);
    InstalationInfoDialog::Installation installation;
    if (!path.isEmpty())
        Configuration::readFile(*settings, path, true, true, &info, &installation);
    processSelectedDevice(info, &installation);
}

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
    const std::function<void()> choice = std::move(pendingChoice);
    pendingChoice = nullptr;
    if (choice && !device && !searching && !teardown.isPending())
        choice();
}

bool Core::databaseOpened(const DeviceInfo& record, const QString& path)
{
    if (!record.type.isEmpty())
        return true;
    // Missing, unreadable, deleted as damaged, or no other file chosen: with no device type there is
    // no plug-in to hand it to, and the program must not simply end.
    qDebug() << "No device record read from" << path;
    QMessageBox::warning(nullptr, tr("Chyba"),
                         tr("Databázi nelze otevřít") + QStringLiteral(" ") + QDir::toNativeSeparators(path));
    if (!gui->isInitialDialogVisible())
        gui->showInitialDialog();
    return false;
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
    QSet<QString> types;
    for (QPluginLoader* loader : offered) {
        Module::Device* dev = deviceOf(loader);
        if (dev && dev->deviceInfo())
            types << dev->deviceInfo()->type;
    }
    routeDeviceTypeChoice(slot);
    gui->showDeviceTypes(types);
}

bool Core::readDatabase(const QString& path, DeviceInfo& record,
                        InstalationInfoDialog::Installation& installation)
{
    Configuration::readFile(*settings, path, true, false, &record, &installation);
    return databaseOpened(record, path);
}

void Core::remotePathSelected(QString path)
{
    if (parkChoice([this, path] { remotePathSelected(path); }))
        return;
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
            DeviceInfo copy = *dev->deviceInfo();
            processSelectedDevice(copy, nullptr);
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
    if (QObject* hub = gui->hubObject())
        disconnect(hub, signalText("remoteDeviceTypeSelected(QString)").constData(), this,
                   slotText("offlineDeviceTypeSelected(QString)").constData());
    if (parkChoice([this, type] { offlineDeviceTypeSelected(type); }))
        return;
    DeviceInfo record;
    record.type = type;
    offlinePath.clear();
    source = SourceOffline;
    processSelectedDevice(record, nullptr);
}

void Core::processSelectedDevice(DeviceInfo& info, const InstalationInfoDialog::Installation* installation)
{
    qDebug() << Q_FUNC_INFO;
    if (source == SourceNone)
        qDebug() << "Source is unknown!";

    gui->setTitleSource(source);
    remoteLoaders.clear();

    // Only the chosen plug-in stays loaded. A loader still held here never got a device work
    // going; like the loaders of ended device works it goes without unloading its library.
    delete selectedLoader;
    selectedLoader = nullptr;
    for (int i = 0; i < loaders.size(); ++i) {
        Module::Device* dev = deviceOf(loaders.at(i));
        if (dev && dev->deviceInfo() && dev->deviceInfo()->type == info.type) {
            selectedLoader = loaders.takeAt(i);
            break;
        }
    }
    const QList<QPluginLoader*> others = loaders;
    loaders.clear();
    for (QPluginLoader* loader : others) {
        if (Module::Device* dev = deviceOf(loader))
            dev->stopSearch();
        loader->unload();
        delete loader;
    }

    if (!selectedLoader) {
        qDebug() << "No selected loader!";
        QCoreApplication::quit();
        return;
    }
    device = deviceOf(selectedLoader);
    if (!device) {
        qDebug() << "No selected device!";
        QCoreApplication::quit();
        return;
    }

    if (!plugin()->isRemoteCapable()) {
        if (source == SourceRemote) {
            QMessageBox::warning(nullptr, tr("Varování"), tr("Zařízení není vzdáleně dostupné!"));
            // The other plug-ins are gone by now: the start dialog needs them back.
            returnToInitial();
            return;
        }
        gui->hideConnectionAction(ConnectionRemote);
    } else {
        // A plug-in before this one may have hidden it.
        gui->showConnectionAction(ConnectionRemote);
    }

    plugin()->language = language;

    DeviceInfo* own = plugin()->deviceInfo();
    if (own) {
        if (own->vorx.rk.isEmpty())
            own->vorx.rk = info.vorx.rk;
        if (own->vorx.phone.isEmpty())
            own->vorx.phone = info.vorx.phone;
        info.vorx = own->vorx;
    }

    QObject* root = rootObjectOf(device);
    if (!root) {
        qDebug() << "Selected device is not QObject!";
        QCoreApplication::quit();
        return;
    }
    wirePlugin(root);

    gui->setLanguages(languages, language);
    gui->setLanguage(changeLanguage(language, false));
    // The pages are built below: they must see the language the program switched to.
    plugin()->language = language;
    gui->disableLanguages(plugin()->languageBlacklist());

    QWidget* widget = plugin()->createWidget();
    if (!widget) {
        qDebug() << "Unable to get widget!";
        gui->close(false, false);
        return;
    }
    pluginWidget = widget;
    gui->setWidget(widget);
    gui->enableExport(!plugin()->exportFilters().isEmpty());
    plugin()->loadStyle(rootPath);
    gui->acceptInitialDialog();
    gui->showMainWindow(autoUpdate);

    if (own)
        *own = info;

    if (!connectSelectedDevice(source, 0)) {
        // Ended while the plug-in was connecting (a close from it or from the user): nothing failed.
        if (!device)
            return;
        if (source != SourceRemote)
            QMessageBox::warning(nullptr, tr("Chyba"), tr("Se zařízením se nelze spojit!"));
        qDebug() << "Unable to connect to device!";
        gui->close(false, false);
        return;
    }

    if (autoUpdate && source == SourceLocal && !checkFirmwareAfterConnect())
        return;
    if (!device)
        return;
    loadConfiguration();
    if (installation && device)
        gui->setInstallation(installation);
}

void Core::wirePlugin(QObject* plugin)
{
    namespace sig = Module::Signature;
    QObject* hub = gui->hubObject();
    // Every connection is unique: the same root object may start device work more than once,
    // and a doubled connection would double every indicator and every save.
    const struct
    {
        const char* signal;
        const char* slot;
    } toHub[] = {
        {sig::inputStates, "updateInputs(QList<IoState>)"},
        {sig::outputStates, "updateOutputs(QList<IoState>)"},
        {sig::enableReload, "enableReload(bool)"},
        {sig::setLoaderTimer, "setLoaderTimer(const QTimer*)"},
        {sig::showInstallationInfo, "showInstalationInfoDialog()"},
        {sig::flashIndicator, "flashIndicator()"},
        {sig::close, "close(bool,bool)"},
        {sig::showLoader, "showLoader(bool,QString)"},
        {sig::setLoaderMax, "setLoaderMax(int)"},
        {sig::setLoaderValue, "setLoaderValue(int)"},
        {sig::connectionStateChanged, "setConnectionState(ConnectionState)"},
        {sig::enableHistory, "enableHistory(bool)"},
        {sig::enableImport, "enableImport(bool)"},
        {sig::deviceInfoChanged, "setDeviceInfo(DeviceInfo)"},
        {sig::historyAvaliable, "enableHistoryExport(bool)"},
    };
    for (const auto& c : toHub)
        connectBySignature(plugin, c.signal, hub, c.slot);
    connectBySignature(plugin, sig::requestConfigurationSave, this, "saveConfiguration(QString)");
    connectBySignature(plugin, sig::requestConfigurationLoad, this, "loadConfiguration()");
    connectBySignature(hub, "checkFirmware()", this, "checkFirmware()");
    connectBySignature(hub, "exportHistorySelected()", plugin, sig::exportHistory);
}

bool Core::connectSelectedDevice(ConfigurationSource newSource, int attempt)
{
    if (!device)
        return false;
    if (newSource == SourceRemote && gui->currentConnectionState() != ConnectionNone &&
        !remoteConnectionAvailable()) {
        // Said before anything is left: the current connection and its toggle stay as they are.
        tellRemoteUnavailable();
        gui->setConnectionState(gui->currentConnectionState());
        return false;
    }
    if (gui->currentConnectionState() != ConnectionNone && (!leaveConnection() || !device))
        return false;
    source = newSource;

    for (;; ++attempt) {
        DeviceInfo* own = plugin()->deviceInfo();
        if (source == SourceRemote && (!own || !connectRemote(*own, attempt) || !device))
            return false;

        const bool connected = plugin()->connectDevice(source);
        // Ended while the plug-in waited for its connection: there is nothing left to show.
        if (!device)
            return false;
        if (connected) {
            static const ConnectionState indicator[] = {ConnectionLocal, ConnectionRemote, ConnectionNone,
                                                        ConnectionNone};
            gui->setConnectionState(indicator[qBound(0, int(source), 3)]);
            own = plugin()->deviceInfo();
            if (own) {
                gui->setDeviceInfo(*own);
                if (own->serialNumber.isEmpty())
                    gui->hideConnectionAction(ConnectionLocal);
                else
                    gui->showConnectionAction(ConnectionLocal);
            }
            return true;
        }

        gui->setConnectionState(ConnectionNone);
        credentialsChanged = false;
        if (source != SourceRemote)
            return false;
        // Remote: ask for the code and phone again, with the last entries, until the user gives up.
    }
}

bool Core::connectRemote(DeviceInfo& record, int attempt)
{
    if (!rootObjectOf(device))
        return false;

    if (attempt > 0 || record.vorx.rk.isEmpty() || record.vorx.phone.isEmpty()) {
        const bool phoneRequired = plugin()->requiresPhoneNumber();
        const QStringList values = gui->askRemoteAccess(record, phoneRequired);
        const QString code = values.value(0);
        const QString phone = values.value(1);
        if (code.isEmpty() || (phoneRequired && phone.isEmpty())) {
            gui->setConnectionState(ConnectionNone);
            return false;
        }
        if (record.vorx.rk.isEmpty())
            credentialsChanged = true;
        record.vorx.rk = code;
        if (!phone.isEmpty()) {
            if (record.vorx.phone.isEmpty())
                credentialsChanged = true;
            record.vorx.phone = phone;
        }
    }

    if (!remoteConnectionAvailable()) {
        tellRemoteUnavailable();
        gui->setConnectionState(ConnectionNone);
        return false;
    }
    return true;
}

bool Core::remoteConnectionAvailable() const
{
    // The relay lookup and the tunnel that carries the plug-in's packets come with the remote road.
    return false;
}

void Core::tellRemoteUnavailable()
{
    qDebug() << "Remote connection is not available in this build!";
    QMessageBox::information(nullptr, tr("Vzdálené připojení"),
                             tr("Vzdálené připojení není v této verzi programu k dispozici."));
}

void Core::disconnectDevice()
{
    leaveConnection();
}

bool Core::leaveConnection()
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return true;
    {
        QSignalBlocker blocker(gui->hubObject());
        gui->showActualView();
    }
    plugin()->showActual();

    if (!askSaveBeforeLeave()) {
        // The toggled action goes back to the state it had.
        gui->setConnectionState(gui->currentConnectionState());
        return false;
    }
    // The device work may have ended during the question or the save.
    if (!device)
        return true;
    // A remote session's tunnel closes here, before the plug-in lets go of the device.
    plugin()->disconnectDevice();
    return true;
}

bool Core::askSaveBeforeLeave()
{
    saveSilently = false;
    storeFailed = false;
    if (!device)
        return true;

    const ConfigurationState state = plugin()->configurationState();
    // A store that could not be written keeps the user here: leaving would lose what it held.
    if (int(state) == 0) {
        if (credentialsChanged || gui->isInstallationChanged()) {
            saveSilently = true;
            saveAndWait();
        }
        return !storeFailed;
    }
    if (int(state) == AccessCodeChanged) {
        saveSilently = true;
        saveAndWait();
        return !storeFailed;
    }
    switch (gui->askSaveChanges(state)) {
    case 0:
        saveAndWait();
        return !storeFailed;
    case 2:
        return false;
    default:
        return true;
    }
}

void Core::saveAndWait()
{
    QObject* root = rootObjectOf(device);
    if (!root)
        return;
    connectBySignature(root, Module::Signature::configurationSaveDone, this, "onCloseSaveDone()");
    QEventLoop loop;
    const QMetaObject::Connection done =
        connect(root, signalText(Module::Signature::configurationSaveDone).constData(), &loop, SLOT(quit()));
    // A device work that ends while saving (endDeviceWork) ends the wait too: its plug-in may
    // never answer.
    saveLoops << &loop;
    waitingForSave = true;
    plugin()->configurationSaveRequest();
    if (waitingForSave && device)
        loop.exec();
    saveLoops.removeAll(&loop);
    disconnect(done);
}

void Core::onCloseSaveDone()
{
    waitingForSave = false;
}

QString Core::changeLanguage(QString lang, bool notify)
{
    qDebug() << "Changing language to" << lang;
    const QSet<QString> blacklist = device ? plugin()->languageBlacklist() : QSet<QString>();
    if (device && lang != QLatin1String("en") && lang == language && blacklist.contains(language)) {
        lang = QStringLiteral("en");
        qDebug() << "Current language blacklisted, switching to en!";
    } else if (device && blacklist.contains(lang)) {
        qDebug() << "Selected language blacklisted avoiding switch!";
        return QStringLiteral(""); // refused: empty, unlike the null of a failed load
    }

    const QString folder = rootPath + QStringLiteral("languages");
    // Try first, so that a missing file leaves the language in use as it was.
    {
        QTranslator probe;
        if (!probe.load(lang, folder)) {
            qDebug() << "Unable to load language!" << lang;
            return QString();
        }
    }
    if (language != QLatin1String("ids"))
        settings->setValue(QStringLiteral("lastLanguage"), lang);

    // Installing again makes every window retranslate itself.
    QCoreApplication::removeTranslator(qtTranslator);
    QCoreApplication::removeTranslator(appTranslator);
    const QString qtName = QStringLiteral("qtbase_") + lang;
    if (qtTranslator && qtTranslator->load(qtName, folder)) {
        qDebug() << qtName << "loaded";
        QCoreApplication::installTranslator(qtTranslator);
    }
    if (appTranslator) {
        appTranslator->load(lang, folder);
        QCoreApplication::installTranslator(appTranslator);
    }

    language = lang;
    if (notify && device) {
        plugin()->language = language;
        plugin()->languageChanged();
    }
    gui->setTitleSource(source);
    return language;
}

void Core::applyPluginStyle()
{
    if (device)
        plugin()->loadStyle(rootPath);
}

void Core::showActual()
{
    if (device)
        plugin()->showActual();
}

void Core::showHistory()
{
    if (device)
        plugin()->showHistory();
}

void Core::showImport()
{
    if (device)
        plugin()->showImport();
}

void Core::resetDevice()
{
    if (device)
        plugin()->resetDevice();
}

void Core::loadConfiguration()
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return;
    const DeviceInfo* own = plugin()->deviceInfo();
    QString path;
    QByteArray data;
    if (own && !own->serialNumber.isEmpty()) {
        data = Configuration::loadBySerial(*settings, *own, false, &path);
        // A registered file that is gone is no database in use.
        if (!path.isEmpty() && !QFileInfo::exists(path))
            path.clear();
    } else {
        path = offlinePath;
        data = Configuration::readFile(*settings, offlinePath, true, false, nullptr, nullptr);
    }
    // The database reader's questions may have outlived the device work.
    if (!device)
        return;
    gui->setConfigurationPath(path);
    plugin()->loadConfiguration(data, false, QString());
}

void Core::configurationSaveRequest(bool saveAsRequested)
{
    qDebug() << Q_FUNC_INFO;
    saveAs = saveAsRequested;
    if (device)
        plugin()->configurationSaveRequest();
}

void Core::saveConfiguration(QString data)
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return;

    bool store = true;
    if (gui->currentTabIndex() == 2) {
        const int answer = gui->askImportSave();
        // The device work may have ended while the question was open.
        if (!device)
            return;
        switch (answer) {
        case 0:
            store = false;
            break;
        case 1:
            break;
        default:
            saveAs = false;
            saveSilently = false;
            plugin()->configurationWasNotSaved();
            return;
        }
    }

    if (store) {
        gui->showLoader(true, tr("Ukládání konfigurace"));
        DeviceInfo copy = plugin()->deviceInfo() ? *plugin()->deviceInfo() : DeviceInfo();
        QString path;
        const bool stored = Configuration::save(*settings, copy, data, gui->installation(), saveAs, &path);
        storeFailed = !stored && !path.isEmpty();
        if (stored) {
            credentialsChanged = false;
            // Without a serial number nothing registers the file: the reload after the save
            // must find it by path.
            if (copy.serialNumber.isEmpty())
                offlinePath = path;
            gui->setConfigurationPath(path);
        } else if (!path.isEmpty()) {
            // A cancelled file dialog is the user's choice; a file that could not be written is not.
            gui->showLoader(false);
            QMessageBox::warning(nullptr, tr("Chyba"),
                                 tr("Konfiguraci se nepodařilo uložit do databáze") + QStringLiteral(" ") +
                                     QDir::toNativeSeparators(path));
        }
    }

    gui->showLoader(true, tr("Ukládání konfigurace"));
    if (!device) {
        // Ended during the file dialog or a question: no plug-in is left to end the save.
        gui->showLoader(false);
        saveSilently = false;
        saveAs = false;
        return;
    }
    if (saveSilently)
        plugin()->configurationWasNotSaved();
    else
        plugin()->saveConfigurationToDevice();
    saveSilently = false;
    saveAs = false;
}

void Core::configurationImportRequested()
{
    if (!device)
        return;
    if (QMessageBox::information(nullptr, tr("Varování"),
                                 tr("Import nahradí současnou konfiguraci. Pokračovat?"),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes ||
        !device)
        return;

    QString filter = plugin()->importFilters().join(QStringLiteral(";;"));
    const QString path = Configuration::choosePath(*settings, &filter);
    if (path.isEmpty() || !device)
        return;

    if (path.endsWith(QLatin1String(".kqb"), Qt::CaseSensitive)) {
        DeviceInfo record;
        InstalationInfoDialog::Installation installation;
        const QByteArray data =
            Configuration::readFile(*settings, path, false, false, &record, &installation);
        if (data.isEmpty() || !device)
            return;
        const QString ownType = plugin()->deviceInfo() ? plugin()->deviceInfo()->type : QString();
        if (record.type != ownType) {
            QMessageBox::warning(nullptr, tr("Varování"),
                                 tr("Vybrané nastavení neodpovídá stávajícímu typu zařízení!"));
            return;
        }
        gui->enableImport(true);
        plugin()->loadConfiguration(data, true, QString());
    } else {
        const QByteArray data = Configuration::readRawFile(path);
        if (data.isEmpty()) {
            QMessageBox::warning(nullptr, tr("Chyba"),
                                 tr("Soubor nelze přečíst") + QStringLiteral(" ") +
                                     QDir::toNativeSeparators(path));
            return;
        }
        gui->enableImport(true);
        // The plug-in picks its reader by the filter the user chose.
        plugin()->loadConfiguration(data, true, filter);
    }

    // The second switch always changes the tab, so the plug-in is always told to show the import.
    {
        QSignalBlocker blocker(gui->hubObject());
        gui->showActualView();
    }
    gui->showImportView();
}

void Core::configurationExportRequested()
{
    if (!device)
        return;
    const QString filters = plugin()->exportFilters().join(QStringLiteral(";;"));
    const QString path = QFileDialog::getSaveFileName(nullptr, QString(), QString(), filters);
    if (!path.isEmpty() && device)
        plugin()->exportConfiguration(path);
}

bool Core::checkFirmware()
{
    return runFirmwareCheck(true);
}

bool Core::checkFirmwareAfterConnect()
{
    return runFirmwareCheck(false);
}

bool Core::runFirmwareCheck(bool fromMenu)
{
    qDebug() << Q_FUNC_INFO << (fromMenu ? "menu" : "after connect");
    if (!device)
        return true;

    if (fromMenu && autoUpdate) {
        if (!askSaveBeforeLeave() || !device)
            return false;
        if (checkUpdatesAtStart())
            gui->close(true, true);
    } else if (fromMenu) {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(),
                                                          machineDataFolder() + QStringLiteral("firmware/"));
        if (!path.isEmpty() && device)
            plugin()->uploadFirmware(path);
        return true;
    }

    gui->showLoader(false, QString());
    if (!device)
        return false;
    QString oldVersion;
    QString newVersion;
    const FirmwareCheckResult result = plugin()->checkFirmware(oldVersion, newVersion, QString());
    // Every wait below may outlive the device work; false then, as for any ended work.
    if (!device)
        return false;

    switch (result) {
    case FirmwareUnsupported: {
        const QString action = newVersion.isEmpty()
                                   ? tr("Aktualizovat")
                                   : tr("Aktualizovat na") + QStringLiteral(" ") + newVersion;
        const QString text = tr("Nalezen nepodporovaný firmware") + QStringLiteral(" ") + oldVersion +
                             QStringLiteral(". ") + action + QStringLiteral("?");
        if (QMessageBox::question(nullptr, tr("Otázka"), text, QMessageBox::Yes | QMessageBox::No) ==
                QMessageBox::Yes &&
            device)
            plugin()->uploadFirmware(QString());
        return device != nullptr;
    }
    case FirmwareUpdateAvailable: {
        QString text = tr("Firmware") + QStringLiteral(" ") + oldVersion + QStringLiteral(" ");
        text += newVersion.isEmpty() ? tr("bude aktualizován") + QStringLiteral(".")
                                     : tr("bude aktualizován na") + QStringLiteral(" ") + newVersion;
        if (QMessageBox::information(nullptr, tr("Informace"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok) {
            if (!device)
                return false;
            plugin()->uploadFirmware(QString());
            return device != nullptr;
        }
        if (!device)
            return false;
        if (!fromMenu) {
            firmwareDeclined = true;
            gui->close(false, true);
        }
        return false;
    }
    default:
        if (fromMenu)
            QMessageBox::information(nullptr, tr("Informace"), tr("Firmware zařízení je aktuální"));
        return true;
    }
}

bool Core::checkUpdatesAtStart()
{
    // The update client comes with the remote road; until then nothing is checked or installed.
    qDebug() << "Update check is not available in this build";
    return false;
}

void Core::quit()
{
    QCoreApplication::quit();
}

void Core::setAutoUpdate(bool on)
{
    autoUpdate = on;
    settings->setValue(QStringLiteral("autoUpdate"), on);
}

} // namespace core

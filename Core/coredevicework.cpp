// The controller's part that carries the work on one device: handing the plug-in over to the
// windows, connecting and leaving, the leave question, language and views.

#include "core.h"

#include "contractsignals.h"
#include "device.h"
#include "guiinterface.h"
#include "paramclient.h"
#include "pluginwiring.h"
#include "startup.h"
#include "vorx.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTranslator>

namespace core {

void Core::processSelectedDevice(DeviceInfo& info, const InstalationInfoDialog::Installation* installation)
{
    qDebug() << Q_FUNC_INFO;
    if (source == SourceNone)
        qDebug() << "Source is unknown!";

    int chosen = -1;
    for (int i = 0; i < loaders.size() && chosen < 0; ++i) {
        Module::Device* dev = deviceOf(loaders.at(i));
        if (dev && dev->deviceInfo() && dev->deviceInfo()->type == info.type)
            chosen = i;
    }
    if (chosen < 0) {
        // A database of a model whose plug-in is not installed: said, and the start dialog stays
        // with every plug-in it had.
        qDebug() << "No selected loader!" << info.type;
        source = SourceNone;
        QMessageBox::critical(nullptr, tr("Chyba"),
                              tr("Program pro dané zařízení nelze načíst") + QStringLiteral(": ") +
                                  info.type);
        if (!gui->isInitialDialogVisible())
            gui->showInitialDialog();
        return;
    }

    gui->setTitleSource(source);
    remoteLoaders.clear();

    // Only the chosen plug-in stays loaded. A loader still held here never got a device work
    // going; like the loaders of ended device works it goes without unloading its library.
    delete selectedLoader;
    selectedLoader = loaders.takeAt(chosen);
    const QList<QPluginLoader*> others = loaders;
    loaders.clear();
    for (QPluginLoader* loader : others) {
        if (Module::Device* dev = deviceOf(loader))
            dev->stopSearch();
        loader->unload();
        delete loader;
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
    connectBySignature(plugin, sig::configurationTaken, this, "onConfigurationTaken()");
    connectBySignature(plugin, sig::configurationSaveDone, this, "onSaveDone()");
    connectBySignature(hub, "checkFirmware()", this, "checkFirmware()");
    connectBySignature(hub, "exportHistorySelected()", plugin, sig::exportHistory);
}

void Core::endDeviceWork()
{
    // A save that ends with the device work before the unit took it stores nothing.
    held.reset();
    writePending = false;
    passwordTold.clear();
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
    if (Vorx* old = tunnel.data()) {
        // The session ends with the device work. The tunnel may be emitting right now, so it
        // goes from the event loop, unwired; its destruction says CLOSE to the relay.
        old->disconnect();
        if (QObject* root = ended.root.data())
            disconnect(root, nullptr, old, nullptr);
        old->deleteLater();
        tunnel = nullptr;
    }
    teardown.end(ended);
}

bool Core::connectSelectedDevice(ConfigurationSource newSource, int attempt)
{
    if (!device)
        return false;
    if (newSource == SourceRemote) {
        // Without the keys the tunnel cannot open, and without the server no relay is found:
        // said before anything is left or asked, like a cancelled question.
        const DeviceInfo* own = plugin()->deviceInfo();
        const QStringList missing = own ? missingRemoteSettings(*own) : QStringList();
        if (!missing.isEmpty()) {
            qDebug() << "Remote settings missing:" << missing;
            QMessageBox::warning(nullptr, tr("Vzdálené připojení"),
                                 tr("Vzdálené připojení není nastaveno. Chybí nastavení:") +
                                     QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
            // Not connected: none; connected: the toggled action goes back.
            gui->setConnectionState(gui->currentConnectionState());
            return false;
        }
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
    // `record` is the plug-in's own: the question and the relay lookup wait in event loops, in which
    // the device work may end and its plug-in go.
    QPointer<QObject> root = rootObjectOf(device);
    if (!root)
        return false;
    const auto gone = [this, &root] { return !root || rootObjectOf(device) != root; };

    if (attempt > 0 || record.vorx.rk.isEmpty() || record.vorx.phone.isEmpty()) {
        const bool phoneRequired = plugin()->requiresPhoneNumber();
        const QStringList values = gui->askRemoteAccess(record, phoneRequired);
        if (gone())
            return false;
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

    if (record.vorx.address.isEmpty() || record.vorx.port == 0) {
        DeviceInfo found = record;
        findRelay(found);
        // The lookup's wait lets the user close the program or end the device work.
        if (quitting || gone()) {
            qDebug() << "Remote connect given up after the relay lookup";
            return false;
        }
        record.vorx.address = found.vorx.address;
        record.vorx.port = found.vorx.port;
    }
    openTunnel(root, record.vorx);
    return true;
}

QStringList Core::missingRemoteSettings(const DeviceInfo& record) const
{
    QStringList keys{QStringLiteral("keyText"), QStringLiteral("keyText8082"),
                     QStringLiteral("relayPublicKey")};
    if (record.vorx.address.isEmpty() || record.vorx.port == 0)
        keys << QStringLiteral("parameterServer");
    QStringList missing;
    for (const QString& key : qAsConst(keys)) {
        const QString name = QStringLiteral("Remote/") + key;
        if (settings->value(name).toString().trimmed().isEmpty())
            missing << name;
    }
    return missing;
}

void Core::findRelay(DeviceInfo& record) const
{
    const std::optional<quint32> number = decodeRegistrationCode(record.vorx.rk.toUtf8());
    if (!number) {
        qDebug() << "Invalid registration code, no relay lookup";
        return;
    }
    ParamClient client;
    client.setServerHost(settings->value(QStringLiteral("Remote/parameterServer")).toString().trimmed());
    gui->showLoader(true, tr("Připojování k zařízení"));
    const VorxParameters answer = client.request(*number, true);
    gui->showLoader(false);
    if (!answer.address.isEmpty())
        record.vorx.address = answer.address;
    if (answer.port != 0)
        record.vorx.port = answer.port;
}

void Core::openTunnel(QObject* plugin, const VorxParameters& parameters)
{
    // The retry replaces the tunnel: the old one's emissions have all returned by now.
    delete tunnel.data();
    tunnel = new Vorx(parameters, this);

    namespace sig = Module::Signature;
    QObject* hub = gui->hubObject();
    const struct
    {
        const QObject* sender;
        const char* signal;
        const QObject* receiver;
        const char* slot;
    } wiring[] = {
        {plugin, sig::openVorx, tunnel, "connectToDevice()"},
        {plugin, sig::sendToVorx, tunnel, "sendData(QByteArray)"},
        {plugin, sig::bulkDownloadToBeStarted, tunnel, "bulkDownloadToBeStarted()"},
        {plugin, sig::closeVorx, tunnel, "closeSession()"},
        {plugin, sig::uploadBulk, tunnel, "uploadBulk(QByteArray,int,int)"},
        {tunnel, "connected(bool)", plugin, sig::vorxOpenResult},
        {tunnel, "talkPacket(QByteArray)", plugin, sig::vorxTalkRecieved},
        {tunnel, "recievedBulkFile(QByteArray)", plugin, sig::vorxBulkFileRecieved},
        {tunnel, "uploadedBulkFile(bool)", plugin, sig::vorxBulkFileUploaded},
        {tunnel, "recieved(qint64)", hub, "incrementDownload(qint64)"},
        {tunnel, "uploaded(qint64)", hub, "incrementUpload(qint64)"},
        {tunnel, "setLoaderTimer(const QTimer*)", hub, "setLoaderTimer(const QTimer*)"},
        {tunnel, "setLoaderMax(int)", hub, "setLoaderMax(int)"},
        {tunnel, "setLoaderValue(int)", hub, "setLoaderValue(int)"},
        {tunnel, "connected(bool)", this, "onDeviceConnection(bool)"},
    };
    for (const auto& c : wiring)
        connectBySignature(c.sender, c.signal, c.receiver, c.slot);
}

void Core::closeTunnel()
{
    if (!tunnel)
        return;
    tunnel->closeSession();
    delete tunnel.data();
}

void Core::onDeviceConnection(bool successful)
{
    if (!successful)
        credentialsChanged = false;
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
    // A remote session's tunnel closes before the plug-in lets go of the device.
    closeTunnel();
    plugin()->disconnectDevice();
    return true;
}

bool Core::askSaveBeforeLeave()
{
    saveSilently = false;
    storeFailed = false;
    writeRefused = false;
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
        // A unit that did not take the save keeps the user here too: the edits are still only here.
        return !storeFailed && !writeRefused;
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

} // namespace core

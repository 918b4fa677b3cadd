#include "kq_31.h"

#include "configuration.h"
#include "connectable.h"
#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "localconnector.h"
#include "model.h"
#include "outputs.h"
#include "pagefill.h"
#include "plugintiming.h"
#include "pushbuttonconnectable.h"
#include "settings.h"
#include "thermometer.h"
#include "thermostat.h"
#include "users.h"
#include "widget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QThread>

namespace moduleKQ_31 {

namespace {

using Framework::Item;

QSettings* userSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                         QStringLiteral("Morvane"));
}

Item* childNamed(Item* parent, const QString& name)
{
    if (!parent)
        return nullptr;
    for (Item* child : parent->children()) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

QMap<int, Item*> childrenOf(Item* item)
{
    return item ? item->children() : QMap<int, Item*>();
}

QMap<int, Item*> childrenWithout(Item* item, const QString& name)
{
    QMap<int, Item*> children = childrenOf(item);
    for (auto it = children.begin(); it != children.end();) {
        if (it.value() && it.value()->objectName() == name)
            it = children.erase(it);
        else
            ++it;
    }
    return children;
}

} // namespace

KQ_31::KQ_31() : searchWait(PluginTiming::current().firstSearchWaitMs)
{
    qDebug() << "Creating KQ_31";
    deviceRecord.type = deviceType();
    deviceRecord.vorx.port = 0;
    deviceRecord.vorx.enc = 1;
    deviceRecord.vorx.ms = true;
    deviceRecord.vorx.sessionHack = false;
    searchTimer.setSingleShot(true);

    std::unique_ptr<QSettings> settings(userSettings());
    settings->sync();
    settings->beginGroup(QStringLiteral("KQ-31"));
    if (settings->contains(QStringLiteral("extended")))
        extendedView = settings->value(QStringLiteral("extended")).toBool();
    settings->endGroup();
}

KQ_31::~KQ_31()
{
    qDebug() << "Destroying KQ_31";
    // Qt deletes a plug-in instance still loaded at process exit, after the application object:
    // the settings are gone by then.
    if (QCoreApplication::instance()) {
        std::unique_ptr<QSettings> settings(userSettings());
        settings->beginGroup(QStringLiteral("KQ-31"));
        settings->setValue(QStringLiteral("extended"), extendedView);
        settings->endGroup();
    }
    // A box this object opened ends with it; its caller sees the object gone and returns.
    for (const QPointer<QMessageBox>& box : qAsConst(openBoxes)) {
        if (box)
            box->reject();
    }

    if (connector) {
        // Nothing of the link reaches this object, the model or the pages any more; a worker
        // waiting for a fill or collect pass gives up, so the thread ends without the GUI
        // thread's help.
        disconnect(connector, nullptr, this, nullptr);
        disconnect(this, nullptr, connector, nullptr);
        if (configuration) {
            disconnect(connector, nullptr, configuration, nullptr);
            disconnect(configuration, nullptr, connector, nullptr);
        }
        connector->requestStop();
    }
    bool closed = false;
    if (workerThread && workerThread->isRunning() && connector) {
        // The device is closed in the link's thread, after whatever it is doing now; the
        // thread then ends itself.
        LocalConnector* link = connector;
        QMetaObject::invokeMethod(
            connector,
            [link, &closed] {
                link->disconnectDevice();
                closed = true;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        workerThread->wait();
    } else if (workerThread) {
        workerThread->quit();
        workerThread->wait();
    }
    // The thread has stopped: the link no longer runs anywhere else.
    if (connector && !closed)
        connector->disconnectDevice();
    delete configuration;
    configuration = nullptr;
    delete connector;
    connector = nullptr;
    delete workerThread;
    workerThread = nullptr;
    qDebug() << "KQ_31 destroyed";
}

// --- Constant answers ---------------------------------------------------------------------

QString KQ_31::version()
{
    return QStringLiteral("0.0.0.035");
}

DeviceInfo* KQ_31::deviceInfo()
{
    return &deviceRecord;
}

bool KQ_31::isRemoteCapable()
{
    return false;
}

bool KQ_31::requiresPhoneNumber()
{
    return true;
}

bool KQ_31::listFirst()
{
    return false;
}

QSet<QString> KQ_31::languageBlacklist()
{
    return {QStringLiteral("ru")};
}

QString KQ_31::deviceType()
{
    return QStringLiteral("KQ-31");
}

void KQ_31::vorxTalkRecieved(const QByteArray&) {}

void KQ_31::vorxBulkFileRecieved(const QByteArray&) {}

QString KQ_31::variantText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble() * 1000, 'g', 6);
    case QMetaType::QString:
        return value.toString();
    default:
        return QString();
    }
}

bool KQ_31::fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

// --- Widget ---------------------------------------------------------------------------------

QWidget* KQ_31::createWidget()
{
    bool ok = false;
    configuration = new Configuration(&ok);
    configuration->setConfigurationSource(source);
    if (!ok) {
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba konfigurace!"), QMessageBox::Ok);
        QCoreApplication::quit();
        return nullptr;
    }

    pageFrame = new Framework::Widget(false);
    pageFrame->setObjectName(QStringLiteral("Widget"));
    pageFrame->hide();

    usersPage = new Users(configuration->usersModel(), pageFrame.data());
    inputsPage = new Inputs(configuration->inputsModel(), pageFrame.data());
    outputsPage = new Outputs(configuration->outputsModel(), pageFrame.data());
    settingsPage = new Settings(pageFrame.data());
    thermometerPage = new Thermometer(pageFrame.data());
    thermostatPage = new Thermostat(pageFrame.data());
    counterPage = new Counter(pageFrame.data());
    informationsPage = new Informations(configuration->informationsModel(), pageFrame.data());

    if (Item* dialog = configuration->serviceSmsItem())
        usersPage->serviceSmsButton()->connect(dialog);

    pageFrame->addTab(usersPage, configuration->usersItem());
    pageFrame->addTab(inputsPage, configuration->inputsItem());
    pageFrame->addTab(outputsPage, configuration->outputsItem());
    pageFrame->addTab(thermometerPage, configuration->thermometerItem());
    pageFrame->addTab(thermostatPage, configuration->thermostatItem());
    pageFrame->addTab(counterPage, configuration->counterItem());
    pageFrame->addTab(settingsPage, configuration->settingsItem());
    pageFrame->addTab(informationsPage, configuration->informationsItem());

    inputsPage->showExtended(extendedView);
    outputsPage->showExtended(extendedView);

    const struct
    {
        QWidget* page;
        Item* item;
    } forms[] = {
        {thermometerPage, configuration->thermometerItem()},
        {thermostatPage, configuration->thermostatItem()},
        {counterPage, configuration->counterItem()},
        {settingsPage, configuration->settingsItem()},
    };
    for (const auto& form : forms) {
        if (form.item && form.item != configuration->settingsItem())
            objectsConnector.connect(form.page, childrenOf(form.item));
    }
    // The PIN beside the password is a copy the link fills; the one PIN field belongs to the GSM
    // group's item alone, or loading the copy would overwrite the PIN through the shared field.
    if (Item* settings = configuration->settingsItem()) {
        const QString passwordsName = QStringLiteral("gbPasswords");
        objectsConnector.connect(settingsPage, childrenWithout(settings, passwordsName));
        Item* passwords = childNamed(settings, passwordsName);
        QObject* passwordsBox = settingsPage->findChild<QObject*>(passwordsName);
        if (passwords && passwordsBox) {
            if (auto* box = dynamic_cast<Framework::Connectable*>(passwordsBox))
                box->connect(passwords);
            objectsConnector.connect(passwordsBox, childrenWithout(passwords, QStringLiteral("lPINSIM")));
        }
    }

    for (Item* item :
         {configuration->inputsItem(), configuration->outputsItem(), configuration->settingsItem(),
          configuration->usersItem(), configuration->thermometerItem(), configuration->thermostatItem(),
          configuration->counterItem(), configuration->informationsItem()}) {
        if (item)
            pageFrame->bindTabState(item);
    }
    pageFrame->bindState(configuration->topItem());

    connect(thermometerPage, &Thermometer::ThermometerEnable, counterPage, &Counter::enableControls);
    connect(thermometerPage, &Thermometer::ThermometerEnable, inputsPage, &Inputs::specFunction1);
    connect(thermometerPage, &Thermometer::ThermometerEnable, outputsPage, &Outputs::specFunction2);
    connect(thermometerPage, &Thermometer::ThermometerEnable, this, &KQ_31::blockIN2);
    connect(thermostatPage, &Thermostat::ThermostatEnable, outputsPage, &Outputs::specFunction1);
    connect(thermostatPage, &Thermostat::ThermostatEnable, inputsPage, &Inputs::specFunction2);
    connect(counterPage, &Counter::CounterEnable, thermometerPage, &Thermometer::enableControls);
    connect(counterPage, &Counter::CounterEnable, inputsPage, &Inputs::specFunction3);
    connect(counterPage, &Counter::CounterEnable, outputsPage, &Outputs::specFunction3);
    connect(counterPage, &Counter::CounterEnable, usersPage, &Users::specFunction3);
    connect(counterPage, &Counter::CounterEnable, this, &KQ_31::blockIN2);
    connect(inputsPage, &Inputs::textValueChanged, thermometerPage, &Thermometer::reportValueChanged);
    connect(outputsPage, &Outputs::textValueChanged, thermostatPage, &Thermostat::reportValueChanged);
    connect(thermometerPage, &Thermometer::textSMSReportEdited, inputsPage, &Inputs::textSMSReportEdited);
    connect(thermostatPage, &Thermostat::textSMSCommandEdited, outputsPage, &Outputs::textSMSCommandEdited);
    connect(settingsPage, &Settings::AutoSMSActivatedChanged, usersPage, &Users::AutoSMSActivatedChanged);
    connect(pageFrame, &Framework::Widget::discardClicked, this, &KQ_31::discard);
    connect(pageFrame, &Framework::Widget::saveClicked, this, &KQ_31::saveConfiguration);
    connect(settingsPage, &Settings::setDeviceTime, this, qOverload<>(&KQ_31::setDeviceTime));
    connect(settingsPage, &Settings::typNastaveniCasuChanged, this, &KQ_31::typNastaveniCasuChanged);
    connect(this, &KQ_31::setTimeControl, settingsPage, &Settings::setTimeControl);
    connect(configuration, &Configuration::importDataError, this, &KQ_31::showErrorMsg);
    // An imported file fills the pages here, with a link or without one.
    connect(configuration, &Configuration::dataImported, this, &KQ_31::fillFromImport);
    connect(configuration, &Configuration::configurationLoaded, this, &KQ_31::configurationLoaded,
            Qt::QueuedConnection);
    connect(configuration, &Configuration::configurationSaved, this, &KQ_31::configurationSaved);
    connect(this, &KQ_31::configurationDiffers, this, &KQ_31::enableHistory);
    connect(usersPage, &Users::servisSMSButtonPressedSignal, this, &KQ_31::showServisSMS);
    connect(
        thermometerPage, &Thermometer::OverATXChanged, this, [this] { mirrorTemperatureReports(false); },
        Qt::QueuedConnection);
    connect(counterPage, &Counter::resetCounter, this, &KQ_31::resetCounter);
    connect(counterPage, &Counter::resetCounterHistory, this, &KQ_31::resetCounterHistory);
    wirePeriphery();
    // Without a search before it (an offline session) there is no link yet; a local connect
    // makes these connections when it creates one.
    if (connector)
        wireLinkToPages();
    return pageFrame.data();
}

void KQ_31::wireLinkToPages()
{
    if (linkWiredToPages || !connector || !pageFrame)
        return;
    linkWiredToPages = true;
    // The pages' private slots are reached by their signatures.
    connect(thermometerPage, &Thermometer::OverATXChanged, connector, &LocalConnector::OverATXChanged);
    QObject::connect(connector, SIGNAL(setThermometerState(bool)), thermometerPage,
                     SLOT(cbActFunChanged(bool)));
    QObject::connect(connector, SIGNAL(setThermostatState(bool)), thermostatPage,
                     SLOT(cbActTermostatChanged(bool)));
    QObject::connect(connector, SIGNAL(setCounterState(bool)), counterPage, SLOT(cbActCounterChanged(bool)));
    connect(connector, &LocalConnector::setThermometerLimits, thermometerPage,
            &Thermometer::setThermometerLimits);
    connect(this, qOverload<QDateTime>(&KQ_31::setDeviceTime), connector,
            qOverload<QDateTime>(&LocalConnector::setDeviceTime));
    connect(this, &KQ_31::switchLanguage, connector, qOverload<int>(&LocalConnector::setLang));
}

void KQ_31::loadStyle(const QString& rootPath)
{
    QFile file(rootPath + QStringLiteral("styles") + QStringLiteral("/KQ_57_Style.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Unable to open KQ-31 style file!";
        return;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    file.close();
    if (pageFrame)
        pageFrame->setStyleSheet(sheet);
}

void KQ_31::setFrameEnabled(bool enabled)
{
    if (pageFrame)
        pageFrame->setEnabled(enabled);
}

bool KQ_31::runBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
{
    QPointer<KQ_31> self(this);
    // On the heap: a parent that goes while the box is up takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    openBoxes.append(box);
    box->exec();
    delete box.data();
    if (!self)
        return false;
    openBoxes.removeAll(nullptr);
    return true;
}

// --- Search and connection ------------------------------------------------------------------

void KQ_31::createLink()
{
    if (!connector)
        connector = new LocalConnector();
    if (!workerThread)
        workerThread = new QThread();
    if (connector->thread() != workerThread)
        connector->moveToThread(workerThread);
    if (!workerThread->isRunning())
        workerThread->start(QThread::InheritPriority);
}

const DeviceInfo* KQ_31::findConnected()
{
    if (!connector) {
        registerLinkMetaTypes();
        registerContractMetaTypes();
        createLink();
    }
    // Also when a connect created the link.
    connect(this, &KQ_31::getDevicesSignal, connector, &LocalConnector::getSerialDevices,
            Qt::UniqueConnection);
    connect(connector, &LocalConnector::allDevicesFound, this, &KQ_31::allDevicesFound, Qt::UniqueConnection);
    if (!searchRunning) {
        searchRunning = true;
        foundIndex = 0;
        connect(connector, &LocalConnector::deviceFound, this, &KQ_31::deviceFound, Qt::UniqueConnection);
        emit getDevicesSignal();
    }

    QEventLoop loop;
    const QMetaObject::Connection timeout = connect(&searchTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection found =
        connect(connector, &LocalConnector::deviceFound, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    searchTimer.start(searchWait);
    // allDevicesFound() and stopSearch() end the wait by setting the interval to 0.
    loop.exec();
    searchTimer.stop();
    disconnect(timeout);
    disconnect(found);

    if (foundDevices.size() > foundIndex)
        return &foundDevices.at(foundIndex++);
    searchRunning = false;
    foundDevices.clear();
    foundIndex = 0;
    searchWait = PluginTiming::current().laterSearchWaitMs;
    return nullptr;
}

void KQ_31::deviceFound(DeviceInfo info)
{
    foundDevices.append(info);
}

void KQ_31::allDevicesFound()
{
    if (connector)
        disconnect(connector, &LocalConnector::deviceFound, this, &KQ_31::deviceFound);
    searchTimer.setInterval(0);
    searchWait = 0;
}

void KQ_31::stopSearch()
{
    searchTimer.setInterval(0);
    searchWait = 0;
}

void KQ_31::setInformationValue(const QString& row, const QVariant& value)
{
    if (!configuration)
        return;
    Item* values =
        configuration->informationsItem() ? configuration->informationsItem()->children().value(1) : nullptr;
    if (Item* cell = childNamed(values, row))
        cell->setValue(value);
}

void KQ_31::fillInformation()
{
    setInformationValue(QStringLiteral("registerKey"), deviceRecord.vorx.rk);
    setInformationValue(QStringLiteral("firmware"), deviceRecord.firmwareVersion);
    setInformationValue(QStringLiteral("hardware"), deviceRecord.hardwareVersion);
    setInformationValue(QStringLiteral("serial"), deviceRecord.serialNumber);
    setInformationValue(QStringLiteral("ownphonenumber"), deviceRecord.vorx.phone);
}

bool KQ_31::connectDevice(ConfigurationSource newSource)
{
    qDebug() << Q_FUNC_INFO;
    source = newSource;
    if (configuration)
        configuration->setConfigurationSource(source);
    if (outputsPage)
        outputsPage->setConfigurationSource(source);
    if (counterPage)
        counterPage->setConfigurationSource(source);
    if (settingsPage)
        settingsPage->setConfigurationSource(source);
    fillInformation();
    registerLinkMetaTypes();
    registerContractMetaTypes();
    qDebug() << "class KQ31Status registered";

    if (source == SourceOffline) {
        if (informationsPage)
            informationsPage->disconnectDevice();
        return true;
    }
    if (source != SourceLocal) {
        qDebug() << "Unknown source:" << int(source);
        return false;
    }

    createLink();
    wireLinkToPages();
    connect(this, &KQ_31::localDeviceSelectedSignal, connector, &LocalConnector::deviceSelected,
            Qt::QueuedConnection);
    bool answered = false;
    bool selected = false;
    QEventLoop selection;
    const QMetaObject::Connection selectionAnswer =
        connect(connector, &LocalConnector::deviceSelectionResult, &selection, [&](bool found) {
            answered = true;
            selected = found;
            selection.quit();
        });
    connect(connector, &LocalConnector::showLoader, this, &KQ_31::showLoaderSignal, Qt::UniqueConnection);
    connect(connector, &LocalConnector::deviceStatusChanged, this, &KQ_31::deviceStatusChanged,
            Qt::UniqueConnection);
    if (outputsPage)
        connect(connector, &LocalConnector::deviceStatusChanged, outputsPage, &Outputs::deviceStatusChanged,
                Qt::UniqueConnection);
    qDebug() << "Signal deviceStatusChanged connected";
    connect(this, &KQ_31::changeLanguageSignal, this, &KQ_31::changeLanguage, Qt::UniqueConnection);
    if (informationsPage) {
        connect(this, &KQ_31::disconnectDeviceSignal, informationsPage, &Informations::disconnectDevice,
                Qt::UniqueConnection);
        connect(this, &KQ_31::connectDeviceSignal, informationsPage, &Informations::connectDevice,
                Qt::UniqueConnection);
    }
    emit localDeviceSelectedSignal(deviceRecord);
    if (!answered)
        selection.exec();
    disconnect(this, &KQ_31::localDeviceSelectedSignal, connector, &LocalConnector::deviceSelected);
    disconnect(selectionAnswer);
    if (!selected) {
        disconnectDevice();
        runBox(QMessageBox::Critical, tr("Chyba"), tr("Zařízení neodpovídá!"), pageFrame.data());
        return false;
    }
    if (outputsPage)
        connect(outputsPage, &Outputs::testButtonPressedSignal, connector,
                qOverload<int>(&LocalConnector::setRelayOutput), Qt::UniqueConnection);

    if (configuration) {
        connect(configuration, &Configuration::loadSignal, connector, &LocalConnector::load,
                Qt::UniqueConnection);
        connect(configuration, &Configuration::saveSignal, connector, &LocalConnector::save,
                Qt::UniqueConnection);
        connect(connector, &LocalConnector::loadedSignal, configuration, &Configuration::loaded,
                Qt::UniqueConnection);
        connect(connector, &LocalConnector::savedSignal, configuration, &Configuration::saved,
                Qt::UniqueConnection);
    }
    connect(connector, &LocalConnector::showLoaderSignal, this, &KQ_31::showLoaderSignal,
            Qt::UniqueConnection);
    connect(connector, &LocalConnector::setLoaderMax, this, &KQ_31::setLoaderMax, Qt::UniqueConnection);
    connect(connector, &LocalConnector::setLoaderValue, this, &KQ_31::setLoaderValue, Qt::UniqueConnection);
    connect(connector, &LocalConnector::communicationError, this, &KQ_31::bailOut, Qt::UniqueConnection);
    connect(this, &KQ_31::disconnectDeviceSignal, connector, &LocalConnector::disconnectDevice,
            Qt::UniqueConnection);
    connect(this, &KQ_31::requestPing, connector, qOverload<bool>(&LocalConnector::ping),
            Qt::UniqueConnection);
    // Made on every connect, like the Part's plain connection, but never doubled.
    connect(this, &KQ_31::startPingTimer, connector, &LocalConnector::startPingTimer, Qt::UniqueConnection);
    connectUpdates();

    bool resultKnown = false;
    ConnectionResult result = ConnectionNoAnswer;
    QEventLoop connecting;
    const QMetaObject::Connection connectionAnswer =
        connect(connector, &LocalConnector::connectionResult, &connecting, [&](ConnectionResult answer) {
            resultKnown = true;
            result = answer;
            connecting.quit();
        });
    connect(this, &KQ_31::connectDeviceSignal, connector, &LocalConnector::connectDevice);
    emit connectDeviceSignal();
    if (!resultKnown)
        connecting.exec();
    disconnect(this, &KQ_31::connectDeviceSignal, connector, &LocalConnector::connectDevice);
    disconnect(connectionAnswer);

    if (result == ConnectionConnected) {
        connectUpdates();
        online = true;
        emit startPingTimer(true);
        return true;
    }
    if (result == ConnectionNoAnswer) {
        qDebug() << "Zarizeni neodpovida!";
        emit disconnectDeviceSignal();
        disconnectDevice();
        runBox(QMessageBox::Critical, tr("Chyba"), tr("Zařízení neodpovídá!"), pageFrame.data());
        return false;
    }
    disconnectDevice();
    return false;
}

void KQ_31::connectUpdates()
{
    qDebug() << Q_FUNC_INFO;
    if (source != SourceLocal || !connector)
        return;
    connect(connector, &LocalConnector::firmwareChanged, this, &KQ_31::firmwareChanged, Qt::UniqueConnection);
    emit requestPing(true);
}

void KQ_31::disconnectUpdates()
{
    qDebug() << Q_FUNC_INFO;
    if (source != SourceLocal)
        return;
    if (connector)
        disconnect(connector, &LocalConnector::firmwareChanged, this, &KQ_31::firmwareChanged);
    const QList<IoState> unknown{IoStateUnknown, IoStateUnknown};
    outputStatesChanged(unknown);
    inputStatesChanged(unknown);
    // The own phone number is configuration the user may edit, not live state: it stays.
    for (const char* row : {"voltage", "rssi", "operator", "lastCredit", "smsSent", "cpuTemp", "systemTime",
                            "tempStatus", "impulsCounter"})
        setInformationValue(QLatin1String(row), QString());
}

void KQ_31::disconnectDevice()
{
    disconnectUpdates();
    emit disconnectDeviceSignal();
    online = false;
}

void KQ_31::bailOut()
{
    qDebug() << "Sender : " << (sender() ? sender()->objectName() : QString());
    // One failure, one box: errors queued behind this one while its box is up are the same.
    if (bailOutShowing)
        return;
    // An upload reports its own failure, and ends the session then.
    if (uploading) {
        lostWhileUploading = true;
        return;
    }
    emit connectionStateChangedSignal(ConnectionNone);
    emit showLoaderSignal(false, QString());
    if (online)
        disconnectDevice();
    bailOutShowing = true;
    if (!runBox(QMessageBox::Critical, tr("Chyba"), tr("Chyba komunikace se zařízením!"), nullptr))
        return;
    bailOutShowing = false;
}

// --- Load, save, import ---------------------------------------------------------------------

void KQ_31::loadConfiguration(const QByteArray& data, bool import, const QString& path)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(true, tr("Načítání konfigurace"));
    unsaved = data.isEmpty();
    if (source == SourceOffline && data.isEmpty()) {
        qDebug() << "Source is offline and configuration is empty!";
        emit enableReload(false);
        if (pageFrame)
            pageFrame->setSaveEnabled(true);
    }
    setFrameEnabled(false);
    if (!configuration)
        return;
    if (!import) {
        configuration->setDynamicConfiguration(data);
        configuration->load();
        return;
    }
    configuration->setImportData(data, path);
    emit showLoaderSignal(false, QString());
}

void KQ_31::configurationLoaded(bool ok, bool differs)
{
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    if (ok) {
        configurationKnown = true;
        if (pageFrame)
            pageFrame->setLocked(QString());
    } else if (!configurationKnown) {
        showStoredOrLock();
    }
    if (settingsPage)
        settingsPage->setControls();
    if (ok && source == SourceLocal && !runStartChecks())
        return;
    if (!ok) {
        // A tree read before keeps what it showed. A lost unit has been reported by bailOut already.
        if (online && !runBox(QMessageBox::Critical, tr("Chyba"),
                              tr("Čtení konfigurace ze zařízení selhalo!"), pageFrame))
            return;
    } else if (source == SourceLocal && differs) {
        emit configurationDiffers();
    }
    if (pageFrame)
        pageFrame->show();
}

QString KQ_31::unreadableText()
{
    return tr("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");
}

void KQ_31::fillFromImport(const KQ31_Config& config, Item* root)
{
    PageFill fill(config, KQ31StatusData(), KQ31SysInfo(), PageFill::Mode::Import);
    // A special function that the first pass switches writes its own texts into the table it
    // shares them with, and the temperature fields keep to the limits of the configuration
    // before: the second pass, which switches nothing, within the file's limits, puts the
    // file's values back.
    for (int pass = 0; pass < 2; ++pass) {
        fill.fillPages(root);
        if (thermometerPage)
            thermometerPage->setThermometerLimits();
    }
}

void KQ_31::showStoredOrLock()
{
    // The unit's configuration is unknown: the description's defaults must never pass for it.
    if (configuration && configuration->showStoredConfiguration()) {
        configurationKnown = true;
        return;
    }
    unsaved = false;
    if (pageFrame)
        pageFrame->setLocked(unreadableText());
}

void KQ_31::showActual()
{
    if (configuration)
        configuration->leaveImport();
    if (online)
        connectUpdates();
    if (configuration)
        configuration->setEditable(true);
    if (settingsPage)
        settingsPage->setEnabled(true);
    if (pageFrame)
        pageFrame->setDiscardEnabled(true);
    if (configuration)
        configuration->revert();
}

void KQ_31::showHistory()
{
    if (configuration)
        configuration->leaveImport();
    disconnectUpdates();
    if (configuration)
        configuration->setEditable(false);
    if (settingsPage)
        settingsPage->setEnabled(false);
    if (configuration) {
        bool differs = false;
        configuration->applyDynamicConfiguration(&differs);
    }
    if (pageFrame)
        pageFrame->setDiscardEnabled(false);
}

void KQ_31::showImport()
{
    disconnectUpdates();
    if (configuration)
        configuration->setEditable(false);
    if (settingsPage)
        settingsPage->setEnabled(false);
    if (configuration) {
        QPointer<KQ_31> self(this);
        const bool imported = configuration->importConfiguration();
        if (!self)
            return; // the host left while the failure's box was up
        if (!imported) {
            // Nothing was imported: back to the live view, which the failure left untouched.
            showActual();
            if (pageFrame)
                pageFrame->setEnabled(true);
            emit enableImportSignal(false);
            return;
        }
        if (pageFrame) {
            const bool changed = configuration->topItem()->flags().testFlag(Item::Changed);
            pageFrame->setSaveEnabled(changed);
            pageFrame->setDiscardEnabled(changed);
        }
    }
    if (pageFrame) {
        pageFrame->setDiscardEnabled(false);
        pageFrame->setEnabled(true);
    }
}

void KQ_31::configurationSaveRequest()
{
    if (pageFrame && pageFrame->isLocked()) {
        // Nothing of this unit was read: the pages hold no configuration to store or write.
        if (!runBox(QMessageBox::Warning, tr("Varování"), unreadableText(), pageFrame))
            return;
        configurationWasNotSaved();
        return;
    }
    setFrameEnabled(false);
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    emit requestConfigurationSaveSignal(configuration ? configuration->topItem()->toJsonString() : QString());
}

void KQ_31::saveConfiguration()
{
    configurationSaveRequest();
}

void KQ_31::saveConfigurationToDevice()
{
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    if (configuration)
        configuration->saveToDevice();
    else
        configurationSaved();
}

void KQ_31::configurationSaved()
{
    const bool failed = configuration && configuration->lastSaveFailed();
    emit enableReload(true);
    if (pageFrame)
        pageFrame->setSaveEnabled(failed);
    emit enableHistorySignal(false);
    emit enableImportSignal(false);
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    if (failed) {
        // The edits stay in the tree, marked, for another try; the reload below keeps them.
        if (!runBox(QMessageBox::Critical, tr("Chyba"), tr("Zápis konfigurace do zařízení selhal!"),
                    pageFrame))
            return;
    }
    emit requestConfigurationLoadSignal();
    emit configurationSaveDoneSignal();
}

void KQ_31::configurationWasNotSaved()
{
    if (configuration)
        configuration->setEditable(true);
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    emit configurationSaveDoneSignal();
}

void KQ_31::resetDevice()
{
    setFrameEnabled(false);
    if (!configuration)
        return;
    configuration->topItem()->reset(1);
    emit requestConfigurationSaveSignal(configuration->topItem()->toJsonString());
}

void KQ_31::discard()
{
    emit requestConfigurationLoadSignal();
}

ConfigurationState KQ_31::configurationState()
{
    // Locked pages hold nothing that could be stored.
    if (pageFrame && pageFrame->isLocked())
        return ConfigurationState();
    if (configuration) {
        const Item::State state = configuration->topItem()->flags();
        if (state.testFlag(Item::Changed))
            return ConfigurationState(Changed);
        if (state.testFlag(Item::Invalid) || state.testFlag(Item::Error))
            return ConfigurationState(Invalid);
    }
    if (unsaved)
        return ConfigurationState(NotStored);
    return ConfigurationState();
}

QStringList KQ_31::importFilters()
{
    return configuration ? configuration->importFilters() : QStringList();
}

void KQ_31::enableHistory()
{
    if (historyWarned)
        return;
    emit showLoaderSignal(false, QString());
    if (!runBox(QMessageBox::Warning, tr("Varování"),
                tr("Nastavení zařízení se liší od posledního záznamu v Historii"), pageFrame))
        return;
    historyWarned = true;
    emit enableHistorySignal(true);
}

void KQ_31::showErrorMsg(QString message)
{
    qDebug() << "showErrorMsg";
    runBox(QMessageBox::Warning, tr("Chyba"), message, pageFrame.data());
}

// --- Live state -----------------------------------------------------------------------------

void KQ_31::setStateCells(Item* top, const QList<IoState>& states)
{
    if (states.size() < 2)
        return;
    Item* column = childNamed(top, QStringLiteral("states"));
    for (int row = 0; row < 2; ++row) {
        Item* cell = column ? column->children().value(row) : nullptr;
        if (!cell)
            continue;
        if (states.at(row) == IoStateInactive) {
            cell->setTextColor(Qt::darkGreen);
            cell->setValue(tr("Neaktivní"));
        } else if (states.at(row) == IoStateActive) {
            cell->setTextColor(Qt::red);
            cell->setValue(tr("Aktivní"));
        } else {
            cell->setValue(QString());
        }
    }
}

void KQ_31::inputStatesChanged(QList<IoState> states)
{
    if (configuration)
        setStateCells(configuration->inputsItem(), states);
}

void KQ_31::outputStatesChanged(QList<IoState> states)
{
    if (configuration)
        setStateCells(configuration->outputsItem(), states);
}

void KQ_31::blockIN2(bool blocked)
{
    // A load announces both functions, the thermometer first: the counter's "off" must not
    // free IN2 while the thermometer holds it.
    if (sender() && sender() == counterPage.data())
        counterHoldsIn2 = blocked;
    else
        thermometerHoldsIn2 = blocked;
    in2Blocked = thermometerHoldsIn2 || counterHoldsIn2;
}

} // namespace moduleKQ_31

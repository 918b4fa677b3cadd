// The search for a unit, the connection and the read that follows it, the loss of the link.
#include "configuration.h"
#include "connectable.h"
#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "kq_31.h"
#include "kq_31items.h"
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

using Framework::Item;
using pluginitems::childNamed;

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

void KQ_31::setInformationValue(const QString& row, const QVariant& value, bool keepEdit)
{
    if (!configuration)
        return;
    Item* values =
        configuration->informationsItem() ? configuration->informationsItem()->children().value(1) : nullptr;
    Item* cell = childNamed(values, row);
    if (cell && !(keepEdit && cell->flags().testFlag(Item::Changed)))
        cell->setValue(value);
}

void KQ_31::fillInformation()
{
    // The record's values are the unit's; an edit the user made without the unit (its own phone
    // number) stays marked over them, for the read that follows to keep.
    setInformationValue(QStringLiteral("registerKey"), deviceRecord.vorx.rk, true);
    setInformationValue(QStringLiteral("firmware"), deviceRecord.firmwareVersion, true);
    setInformationValue(QStringLiteral("hardware"), deviceRecord.hardwareVersion, true);
    setInformationValue(QStringLiteral("serial"), deviceRecord.serialNumber, true);
    setInformationValue(QStringLiteral("ownphonenumber"), deviceRecord.vorx.phone, true);
}

bool KQ_31::connectDevice(ConfigurationSource newSource)
{
    qDebug() << Q_FUNC_INFO;
    setSource(newSource);
    unitLeft = false;
    unitRead = false;
    otherUnitFound = false;
    // A local session below starts its own; no other source has live values.
    liveSession = 0;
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
    beginLinkSession();
    connect(connector, &LocalConnector::deviceStatusChanged, this, &KQ_31::linkStatusChanged,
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
        unitLost = true;
        disconnectDevice();
        runBox(QMessageBox::Critical, tr("Chyba"), tr("Zařízení neodpovídá!"));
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
        // Before the read's or save's answer, in the same queue.
        connect(connector, &LocalConnector::otherUnitSignal, this, &KQ_31::linkFoundOtherUnit,
                Qt::UniqueConnection);
        connect(connector, &LocalConnector::otherUnitCommandSignal, this, &KQ_31::linkCommandFoundOtherUnit,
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

    if (result == ConnectionInBootloader) {
        // Left in its bootloader by a failed update, the unit hears no command: only an upload
        // brings it back, so that is what the connect offers.
        QPointer<KQ_31> self(this);
        bool yes = false;
        if (!askYesNo(tr("Varování"), tr("Nalezen nepodporovaný firmware, aktualizovat?"), nullptr, yes))
            return false;
        if (!yes) {
            unitLost = true;
            disconnectDevice();
            return false;
        }
        // A failed upload has said so in its box and ended the connection.
        if (!uploadFirmware(QString()) || !self)
            return false;
        result = ConnectionConnected;
    }
    if (result == ConnectionConnected) {
        connectUpdates();
        online = true;
        emit startPingTimer(true);
        // What was edited without the unit is still the user's: the read that follows keeps it.
        // A tree that holds no configuration yet has nothing of the user's.
        if (configuration && configurationKnown) {
            leaveViews();
            configuration->keepEditsOverNextRead();
        }
        return true;
    }
    if (result == ConnectionOtherUnit) {
        leaveOtherUnit();
        return false;
    }
    if (result == ConnectionNoAnswer) {
        qDebug() << "Zarizeni neodpovida!";
        unitLost = true;
        emit disconnectDeviceSignal();
        disconnectDevice();
        runBox(QMessageBox::Critical, tr("Chyba"), tr("Zařízení neodpovídá!"));
        return false;
    }
    disconnectDevice();
    return false;
}

bool KQ_31::leaveOtherUnit()
{
    // The edits stay marked for the session's own unit; nothing of the other one was taken.
    unitLost = true;
    disconnectDevice();
    return runBox(QMessageBox::Critical, tr("Chyba"),
                  tr("Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte "
                     "offline a úpravy zůstávají zachovány pro zařízení %1.")
                      .arg(deviceRecord.serialNumber));
}

void KQ_31::linkCommandFoundOtherUnit()
{
    // Once per session; a save under way finds the other unit itself and tells it in its own box.
    if (online && !writingToUnit)
        leaveOtherUnit();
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
    clearLiveTexts();
    if (outputsPage)
        outputsPage->forgetPendingTests();
}

void KQ_31::setSource(ConfigurationSource newSource)
{
    source = newSource;
    if (configuration)
        configuration->setConfigurationSource(source);
    if (outputsPage)
        outputsPage->setConfigurationSource(source);
    if (counterPage)
        counterPage->setConfigurationSource(source);
    if (settingsPage)
        settingsPage->setConfigurationSource(source);
}

void KQ_31::beginLinkSession()
{
    // The link outlives its sessions and takes their requests in order: what it reads once it has
    // come this far is this session's; before, the status an ended one asked for (its last poll).
    const quint64 session = liveSession = ++sessions;
    QPointer<KQ_31> self(this);
    QMetaObject::invokeMethod(
        connector,
        [self, session] {
            QMetaObject::invokeMethod(
                qApp,
                [self, session] {
                    if (self)
                        self->linkSession = session;
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void KQ_31::linkStatusChanged(const moduleKQ_31::KQ31Status& status)
{
    if (!liveSession || linkSession != liveSession) {
        qDebug() << "Status read for an ended session dropped";
        return;
    }
    deviceStatusChanged(status);
    if (outputsPage)
        outputsPage->deviceStatusChanged(status);
}

void KQ_31::disconnectDevice()
{
    liveSession = 0;
    disconnectUpdates();
    emit disconnectDeviceSignal();
    online = false;
    // Without its unit the session goes on offline: loads and saves reach the database only.
    if (source == SourceLocal) {
        unitLeft = true;
        setSource(SourceOffline);
    }
    // The host's toolbar and the actions that need the unit follow the connection.
    emit connectionStateChangedSignal(ConnectionNone);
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
    // The save that lost the unit says that its write failed; one box for one failure. Noted
    // first: the save's answer may arrive inside what follows.
    const bool saving = writingToUnit;
    if (saving)
        lostWhileSaving = true;
    // The session has ended already: a late error of the same link (a read or ping still under
    // way when the box was answered) is the failure the user was told of.
    if (!online && !saving)
        return;
    // Held from here: the host's answers to the signals below may run the event loop, in which
    // the next error of the same break arrives.
    bailOutShowing = true;
    emit connectionStateChangedSignal(ConnectionNone);
    emit showLoaderSignal(false, QString());
    if (online) {
        unitLost = true;
        disconnectDevice();
    }
    if (saving) {
        bailOutShowing = false;
        return;
    }
    if (!runBox(QMessageBox::Critical, tr("Chyba"), tr("Chyba komunikace se zařízením!")))
        return;
    bailOutShowing = false;
}

} // namespace moduleKQ_31

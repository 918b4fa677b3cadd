// The link's slots and worker-thread operations: search, connection, poll, load, save, commands.
#include "datalocker.h"
#include "historyevent.h"
#include "item.h"
#include "kq31command.h"
#include "linktiming.h"
#include "localconnector.h"

#include <QDebug>
#include <QTimer>

#include <cstdio>

namespace moduleKQ_31 {

// Carries out the link's work with the unit: operations send text commands through getAnswer,
// decode the replies with KQ31Command, keep the results as records under dataLock and tell the
// outcome by signals. A command that changes the unit stops the poll, has the unit's serial number
// confirmed, then sends and starts the poll again. connectDevice prepares the poll timer, load
// reads the records and fills the pages, and save collects the pages and writes them block by
// block. The flags statusFailed and otherUnitFound tell callers why a step returned false. Work on
// page items goes through runInGui, which returns false when the pass did not run.
bool LocalConnector::runInGui(const std::function<void()>& fn)
{
    return guiPass.run(fn);
}

// The result tells whether the poll was running, so that a caller that gives up early can put it
// back as it was instead of starting a poll nobody had asked for.
bool LocalConnector::stopPoll()
{
    if (pingTimer && pingTimer->isActive()) {
        pingTimer->stop();
        return true;
    }
    return false;
}

// Does nothing without a timer or once a stop is requested, so callers may end with it
// unconditionally.
void LocalConnector::startPoll()
{
    if (pingTimer && !stopRequested())
        pingTimer->start();
}

// A QTimer belongs to the thread that creates it and must be started and stopped there, so this
// has to run in the thread that runs the other link operations. The new timer is left stopped;
// startPoll sets it going.
void LocalConnector::createPingTimer()
{
    // A second connect without a disconnect would otherwise leave the former timer behind, still
    // wired to ping. Deleting a null pointer does nothing.
    delete pingTimer;
    pingTimer = new QTimer;
    pingTimer->setInterval(LinkTiming::current().statusPollMs);
    pingTimer->setSingleShot(false);
    // ping is overloaded; qOverload<> picks the one without arguments, which matches timeout.
    connect(pingTimer, &QTimer::timeout, this, qOverload<>(&LocalConnector::ping), Qt::UniqueConnection);
}

void LocalConnector::emitCommunicationError(const char* where)
{
    // load reads this flag after a failed read: when it is set, the poll is not started again.
    statusFailed = true;
    if (pingTimer)
        pingTimer->stop();
    qDebug() << "emit communicationError() " << where;
    emit communicationError();
}

// --- Search and connection ---------------------------------------------------------------

void LocalConnector::getSerialDevices()
{
    quint32 version = 0;
    port.libraryVersion(version);
    std::printf("Library version = 0x%x\n", version);
    std::fflush(stdout);
    const QStringList serials = port.listDevices();
    // Both ways out emit allDevicesFound, so whoever waits for the end of the search gets it with
    // or without a device. The early return also guarantees that first() below has an element.
    if (serials.isEmpty()) {
        qDebug() << "No devices found";
        emit allDevicesFound();
        return;
    }
    port.openAll(serials);
    if (!port.devices().isEmpty())
        findKQ31(serials.first());
    emit allDevicesFound();
}

// Asks each opened device in turn for its system information and announces those that report a
// serial number. The argument serves the log only; the loop runs over what the port has opened.
void LocalConnector::findKQ31(const QString& firstSerial)
{
    qDebug().noquote() << "findKQ31 " << firstSerial;
    const int count = port.devices().size();
    qDebug() << "count " << count;
    for (int i = 0; i < count; ++i) {
        qDebug() << "i " << i << "index " << i;
        // getAnswer takes no device argument, so the selection must come before the request. After
        // the loop the last device stays selected, until deviceSelected picks one by serial
        // number.
        port.select(i);
        DeviceInfo device;
        device.type = QStringLiteral("KQ-31");
        device.inputs.insert(tr("IN1"), IoStateUnknown);
        device.inputs.insert(tr("IN2"), IoStateUnknown);
        device.outputs.insert(tr("REL1"), IoStateUnknown);
        device.outputs.insert(tr("REL2"), IoStateUnknown);
        const QByteArray response = getAnswer(QStringLiteral("$RD_SYSINFO$"));
        qDebug() << "responseData" << response.size() << "bytes";
        // An empty reply leaves the serial number empty, and the test below then passes the device
        // over.
        if (!response.isEmpty()) {
            const KQ31SysInfo info = KQ31Command::parseSysInfo(response);
            device.serialNumber = info.serialNumber;
            device.firmwareVersion = info.firmwareId;
            device.hardwareVersion = info.hardwareId;
            device.vorx.rk = info.registrationCode;
        }
        // A silent unit is passed over, so that it hides none after it.
        if (device.serialNumber.isEmpty()) {
            qDebug() << "no answer from device" << i << ", skipped";
            continue;
        }
        qDebug().noquote() << "serial: " << device.serialNumber;
        // This serial number is what isSessionUnit later compares replies with, and what
        // deviceSelected looks the device up by.
        port.setDeviceSerial(i, device.serialNumber);
        emit deviceFound(device);
    }
}

void LocalConnector::deviceSelected(DeviceInfo di)
{
    qDebug().noquote() << "Open device > " << di.serialNumber;
    emit deviceSelectionResult(port.select(di.serialNumber));
}

// Checks in a fixed order: a valid handle, then the bootloader, then the serial number. Exactly
// one connectionResult is emitted, whichever check ends the sequence.
void LocalConnector::connectDevice()
{
    qDebug() << Q_FUNC_INFO;
    if (!port.checkHandle()) {
        qDebug() << "no valid handle for the selected device";
        emit connectionResult(ConnectionNoAnswer);
        return;
    }
    // Set before the unit is questioned, so it holds for the bootloader and other-unit results
    // too. The timer made next stays stopped until load or startPingTimer starts it.
    connected = true;
    createPingTimer();
    // After a failed update the unit may wait in its bootloader, deaf to commands: then only an
    // upload brings it back, and the connect says so.
    if (mayBeInBootloader && bootloaderAnswers()) {
        qDebug() << "the unit waits in its bootloader";
        emit connectionResult(ConnectionInBootloader);
        return;
    }
    // Whatever stands behind the converter now is the session's unit only if its serial number
    // says so. Without an answer that tells, the read that follows asks again.
    askSessionUnit();
    // Only a different serial number counts here. If the unit is silent, askSessionUnit returns
    // false but leaves otherUnitFound clear, and the result is still ConnectionConnected.
    if (otherUnitFound) {
        emit connectionResult(ConnectionOtherUnit);
        return;
    }
    emit connectionResult(ConnectionConnected);
}

// The null pointer is part of the state: with it startPoll does nothing, reloadStatus reports no
// lost connection, and load knows that it has to create a new timer.
void LocalConnector::disconnectDevice()
{
    connected = false;
    port.closeAll();
    delete pingTimer;
    pingTimer = nullptr;
}

void LocalConnector::testOutput(int, bool)
{
    // Relay tests go through setRelayOutput.
}

void LocalConnector::resetDevice() {}

// --- Poll ----------------------------------------------------------------------------------

void LocalConnector::ping()
{
    ping(false);
}

// A tick that arrives with no connection sends nothing and stops the timer that caused it.
void LocalConnector::ping(bool force)
{
    if (connected)
        reloadStatus(force);
    else if (pingTimer)
        pingTimer->stop();
}

void LocalConnector::startPingTimer(bool act)
{
    if (!act) {
        stopPoll();
        return;
    }
    // Asks once at once, so the first status does not have to wait for a whole timer interval.
    ping(true);
    startPoll();
}

void LocalConnector::resetCounters()
{
    // No reset command goes out here: the status is read again and published.
    reloadStatus(true);
}

// Reads the status, stores it and publishes it. An empty reply counts as a lost connection, but
// only while a poll timer exists.
void LocalConnector::reloadStatus(bool forceSend)
{
    qDebug() << "*** Reload Data (forceSend - " << forceSend << ")";
    const QByteArray payload = getAnswer(QStringLiteral("$RD_STATUS$"));
    if (!payload.isEmpty()) {
        // An answer to an ordinary command proves that the unit is not waiting in its bootloader,
        // so the next connect need not ask for it.
        mayBeInBootloader = false;
        const KQ31StatusData decoded = KQ31Command::parseStatus(payload);
        KQ31Status status;
        {
            // Decoding is done before the lock and the signal is sent after it. Inside, the
            // published status is built from all three records, so that no other thread can change
            // one of them halfway.
            DataLocker lock(dataLock);
            statusData = decoded;
            status = KQ31Status(statusData, sysInfo, configData);
        }
        emit deviceStatusChanged(status);
        return;
    }
    // Without a poll timer there is no connection to end.
    if (pingTimer)
        emitCommunicationError(Q_FUNC_INFO);
}

// Compares the serial number in the reply with the one stored at the search. With "A1" expected,
// "A1" gives true, "B2" gives false and sets otherUnitFound, and a reply without a number gives
// false with the flag untouched. If no number is stored, any reply is accepted, since there is
// nothing to compare with.
bool LocalConnector::isSessionUnit(const QByteArray& sysInfoReply)
{
    const QString serial = KQ31Command::parseSysInfo(sysInfoReply).serialNumber;
    // value() gives a default entry for an index out of range, so a missing selection ends in the
    // case without an expected number.
    const QString expected = port.devices().value(port.currentIndex()).deviceSerial;
    if (expected.isEmpty() || serial == expected)
        return true;
    // A reply without a serial number tells nothing either way.
    if (!serial.isEmpty()) {
        qDebug().noquote() << "Another unit behind the converter:" << serial << "is not" << expected;
        otherUnitFound = true;
    }
    return false;
}

// Asks afresh who is there. False has two meanings that callers must keep apart: with
// otherUnitFound set a different unit answered, without it nothing was learned.
bool LocalConnector::askSessionUnit()
{
    // Cleared first, because the result of an earlier question must not be taken for this one.
    otherUnitFound = false;
    try {
        const QByteArray info = getAnswer(QStringLiteral("$RD_SYSINFO$"));
        return !info.isEmpty() && isSessionUnit(info);
    } catch (...) {
        // A reply that cannot be parsed counts as no confirmation, so nothing is sent on the
        // strength of it.
        qDebug() << "*** ERROR v parsovani odpovedi.";
        return false;
    }
}

// Must succeed before anything that changes the unit is sent. On failure it also settles the poll,
// so the caller just returns: stopped for another unit, stopped with a communication error for a
// lost link, otherwise resumed if wasPolling says it ran before.
bool LocalConnector::confirmSessionUnit(bool wasPolling)
{
    if (askSessionUnit())
        return true;
    qDebug() << "the unit's serial number not confirmed, nothing sent";
    // Another unit ends the session; the poll shows nothing more of it.
    if (otherUnitFound)
        return false;
    // Separates a lost link from a unit that merely gave no usable serial number. During a
    // requested stop no error is raised, and startPoll refuses by itself.
    if ((portLost || resyncNeeded) && !stopRequested())
        emitCommunicationError(Q_FUNC_INFO);
    else if (wasPolling)
        startPoll();
    return false;
}

// The form for single commands: it adds the signal that the command met another unit. saveAll
// calls confirmSessionUnit directly, because save announces the other unit with a different
// signal.
bool LocalConnector::commandReachesSessionUnit(bool wasPolling)
{
    if (confirmSessionUnit(wasPolling))
        return true;
    if (otherUnitFound)
        emit otherUnitCommandSignal();
    return false;
}

// Reads status, system information and configuration, in that order, and replaces the last two
// only together. After false, load looks at the flags: otherUnitFound ends the session,
// statusFailed means that the error is already announced, and neither means that the unit answered
// but its images were not usable.
bool LocalConnector::reloadConstantData()
{
    qDebug() << "reloadConstantData";
    // Both flags describe this read alone; one left over from an earlier call would send load down
    // the wrong branch.
    statusFailed = false;
    otherUnitFound = false;
    port.checkHandle();
    const QByteArray status = getAnswer(QStringLiteral("$RD_STATUS$"));
    // Silence to this first question is treated as a lost connection. Silence to the later ones
    // only returns false, since the unit has already shown that it is there.
    if (status.isEmpty()) {
        emitCommunicationError(Q_FUNC_INFO);
        return false;
    }
    mayBeInBootloader = false;
    try {
        const KQ31StatusData decodedStatus = KQ31Command::parseStatus(status);
        const QByteArray info = getAnswer(QStringLiteral("$RD_SYSINFO$"));
        // Nothing of another unit replaces the session's records.
        if (!info.isEmpty() && !isSessionUnit(info))
            return false;
        {
            // The status is stored as soon as the unit is not known to be another one, so it stays
            // up to date even if the configuration cannot be read afterwards.
            DataLocker lock(dataLock);
            statusData = decodedStatus;
        }
        const QByteArray image = info.isEmpty() ? QByteArray() : getAnswer(QStringLiteral("$RD_CONFIG$"));
        // An unread unit never replaces the configuration: the next save would write a blank one.
        if (info.isEmpty() || image.isEmpty()) {
            qDebug() << "system information or configuration not read; records kept";
            return false;
        }
        // Both replies are parsed before the lock is taken and before any record changes: if a
        // parser throws, the old information, configuration and image stay as they were.
        const KQ31SysInfo decodedInfo = KQ31Command::parseSysInfo(info);
        const KQ31_Config decodedConfig = KQ31Command::parseConfig(image);
        KQ31Status built;
        QString firmware;
        {
            DataLocker lock(dataLock);
            // Information, decoded configuration and raw image change under one lock. saveAll
            // later builds the new image from the edited configuration and this raw one, so the
            // two must come from the same read.
            sysInfo = decodedInfo;
            configData = decodedConfig;
            configImage = image;
            built = KQ31Status(statusData, sysInfo, configData);
            firmware = sysInfo.firmwareId;
        }
        emit deviceStatusChanged(built);
        emit firmwareChanged(firmware);
        return true;
    } catch (...) {
        // statusFailed is still false here, so load starts the poll again after a parse error.
        qDebug() << "*** ERROR v parsovani odpovedi.";
        return false;
    }
}

// --- Load, save, import ---------------------------------------------------------------------

void LocalConnector::load(Framework::Item* topItem)
{
    // Stops the poll, reads the records, fills the pages in the GUI thread and starts the poll
    // again. loadedSignal follows in each branch, with true only if the fill ran and reported
    // success.
    qDebug() << "\n * * * Load method";
    qDebug() << Q_FUNC_INFO;
    // After a disconnect there is no timer, and startPoll would then silently do nothing.
    if (!pingTimer)
        createPingTimer();
    stopPoll();
    bool filled = false;
    if (reloadConstantData()) {
        port.sleepMs(LinkTiming::current().loadPauseMs);
        bool result = false;
        // The pass writes into a local variable by reference, so runInGui must not return while
        // the pass is still running. ran says whether it took place, result whether the pages
        // accepted their values.
        const bool ran = runInGui([&] { result = fillPages(topItem, false); });
        filled = ran && result;
        if (!ran)
            qDebug() << "load ended by a stop request, pages not filled";
        startPoll();
    } else if (otherUnitFound) {
        // Not the session's unit: the session ends, nothing of this one is polled.
        emit otherUnitSignal();
    } else if (!statusFailed) {
        // The unit answered its status but not its images: it is still there, the poll goes on.
        startPoll();
    }
    emit loadedSignal(filled);
}

// The pages are collected into the records first, and config() then takes the copy that is
// written. If the pass is refused, the records may not match the pages, so nothing goes to the
// unit.
void LocalConnector::save(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    if (!runInGui([&] { collectPages(topItem); })) {
        qDebug() << "save ended by a stop request, nothing written";
        emit savedSignal(false);
        return;
    }
    // True only if the unit was confirmed and answered each frame. When otherUnitFound is set, no
    // frame was sent at all.
    const bool taken = saveAll(config());
    if (otherUnitFound)
        emit otherUnitSignal();
    emit savedSignal(taken);
}

void LocalConnector::dataImported(moduleKQ_31::KQ31_Config cfgData, Framework::Item* topItem)
{
    qDebug() << "Mam signal v lokatoru";
    {
        // The lock ends before the pass below, because fillPages takes dataLock itself in the GUI
        // thread; holding it here while waiting would block both threads. configImage is not
        // touched, so the next save still starts from the image last read.
        DataLocker lock(dataLock);
        configData = cfgData;
    }
    runInGui([&] { fillPages(topItem, true); });
}

// Returns true only when all blocks were answered. The configuration comes in as a copy, so
// changes to the records during the long write do not mix into the image.
bool LocalConnector::saveAll(KQ31_Config config)
{
    qDebug() << "saveAll";
    const bool wasPolling = stopPoll();
    QByteArray lastImage;
    {
        DataLocker lock(dataLock);
        lastImage = configImage;
    }
    // The image goes only to the unit that reports the session's serial number: the one behind the
    // converter may have been swapped since the last read.
    if (!confirmSessionUnit(wasPolling))
        return false;
    const QByteArray image = buildConfigImage(config, lastImage);
    bool allAcknowledged = true;
    bool unitGone = false;
    // Blocks go out in order, one frame at a time, and the first without an answer ends the loop.
    // If block 3 fails, blocks 0 to 2 have been answered, nothing after 3 is sent, and the result
    // is false.
    for (int block = 0; block < ConfigImageSize / ConfigBlockSize; ++block) {
        const QString frame = configFrame(image, block);
        qDebug().noquote() << "Set Output Command : " << diagnosticText(frame, frame);
        const QByteArray answer = getAnswer(frame);
        qDebug().noquote() << "Answer Command : " << QString::fromLocal8Bit(answer);
        if (!answer.isEmpty())
            continue;
        // A frame not taken ends the write: the unit does not hold this configuration either way.
        // Without any answer (a lost port, or silence) the unit is gone, and so is the session.
        allAcknowledged = false;
        // getAnswer gives the same empty result for a refused frame and for a dead link; these two
        // flags tell them apart. After a mere refusal the poll goes on.
        unitGone = portLost || resyncNeeded;
        break;
    }
    if (unitGone && !stopRequested())
        emitCommunicationError(Q_FUNC_INFO);
    else if (wasPolling)
        startPoll();
    return allAcknowledged;
}

// --- Events ---------------------------------------------------------------------------------

void LocalConnector::loadEvents(Framework::Item* eventsItem)
{
    // Shows the history held in the stored records; the unit is not asked. The records are copied
    // under the lock, and the items are written after it is released.
    qDebug() << Q_FUNC_INFO;
    if (!eventsItem || !connected) {
        emit eventsLoaded(false);
        return;
    }
    KQ31StatusData statusCopy;
    KQ31SysInfo infoCopy;
    KQ31_Config configCopy;
    {
        DataLocker lock(dataLock);
        statusCopy = statusData;
        infoCopy = sysInfo;
        configCopy = configData;
    }
    // Built here, not copied: a copy of a status carries no history. The pass reads it before it goes.
    const KQ31Status status(statusCopy, infoCopy, configCopy);
    const bool ran = runInGui([&] {
        // Going through zero rows drops the old cells before the new count is set, so no text of
        // an earlier load is left in them.
        eventsItem->setRowCount(0);
        const int count = status.counterHistory.size();
        qDebug() << "+++ Events Size : " << count;
        eventsItem->setRowCount(count);
        const QString format = dateDisplayFormat();
        // Child 0 holds the dates and child 1 the values. value() gives null for a missing column
        // or cell, and the tests below then skip it.
        Framework::Item* dates = eventsItem->children().value(0);
        Framework::Item* values = eventsItem->children().value(1);
        for (int i = 0; i < count; ++i) {
            const HistoryEvent* event = status.counterHistory.at(i);
            if (Framework::Item* cell = dates ? dates->children().value(i) : nullptr)
                cell->setValue(event->date().toString(format));
            if (Framework::Item* cell = values ? values->children().value(i) : nullptr)
                cell->setValue(event->valueText());
        }
    });
    emit eventsLoaded(ran);
}

void LocalConnector::clearEvents(Framework::Item* eventsItem)
{
    // Empties the table on the screen only: neither the records nor the unit change. The loader is
    // taken down even when there is no table.
    qDebug() << "Smazani udalosti";
    if (eventsItem)
        runInGui([&] { eventsItem->setRowCount(0); });
    emit showLoader(false, QString());
}

// --- Commands -------------------------------------------------------------------------------

void LocalConnector::setSystemTime()
{
    // Sends the computer's clock to the unit between two pauses. If the unit is not confirmed,
    // commandReachesSessionUnit has already dealt with the poll, hence the bare return.
    const LinkTiming& timing = LinkTiming::current();
    const bool wasPolling = stopPoll();
    port.sleepMs(timing.setTimeBeforeMs);
    if (!commandReachesSessionUnit(wasPolling))
        return;
    // The clock is read after the pause and the serial number check, so their duration does not
    // make the time stale. The format has two digits per part and no seconds: 14:07 on 5 March
    // 2031 gives "$SET_TIME:3103051407".
    const QString command =
        QStringLiteral("$SET_TIME:") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm"));
    qDebug().noquote() << "Set Time Command : " << command;
    const QByteArray reply = getAnswer(command);
    qDebug().noquote() << "Set Time result : " << QString::fromLocal8Bit(reply);
    port.sleepMs(timing.setTimeAfterMs);
    startPoll();
}

void LocalConnector::setDeviceTime(QDateTime time)
{
    const bool wasPolling = stopPoll();
    qDebug() << "setDeviceTime";
    if (!time.isValid()) {
        // An invalid time would turn into an empty text. It is dropped, and the poll still starts
        // again below.
        qDebug() << "invalid time, not sent";
    } else {
        if (!commandReachesSessionUnit(wasPolling))
            return;
        const QString command = QStringLiteral("$SET_TIME:") + time.toString(QStringLiteral("yyMMddHHmm"));
        qDebug().noquote() << "Set Time Command : " << command;
        const QByteArray reply = getAnswer(command);
        qDebug().noquote() << "Set Time result : " << QString::fromLocal8Bit(reply);
    }
    startPoll();
}

void LocalConnector::setRelayOutput()
{
    setRelayOutput(1);
}

// Switches the relay over to the opposite of its last known state. With relay 2 stored as on, the
// command is "$REL2_OFF$".
void LocalConnector::setRelayOutput(int relay)
{
    // stopPoll runs while the argument is worked out, so the poll is already stopped when the unit
    // is asked.
    if (!commandReachesSessionUnit(stopPoll()))
        return;
    bool on = false;
    {
        DataLocker lock(dataLock);
        // The state comes from the last stored status, not from a fresh question. Any number other
        // than 1 reads the state of relay 2.
        on = relay == 1 ? statusData.relay1On : statusData.relay2On;
    }
    const QString command =
        QStringLiteral("$REL") + QString::number(relay) + QLatin1Char('_') + (on ? "OFF$" : "ON$");
    qDebug().noquote() << "Set Output Command : " << command;
    getAnswer(command);
    qDebug() << "Output set";
    startPoll();
}

void LocalConnector::setLang()
{
    setLang(0);
}

// Only 1 selects Czech; any other number, including the 0 of the version without arguments, sends
// "$LANG_DEF|EN|$". The loader shown at the start must be hidden on each way out.
void LocalConnector::setLang(int lang)
{
    emit showLoaderSignal(true, QString());
    const bool wasPolling = stopPoll();
    port.sleepMs(LinkTiming::current().languagePauseMs);
    // The language change resets the unit's configuration: never that of another unit.
    if (!commandReachesSessionUnit(wasPolling)) {
        emit showLoaderSignal(false, QString());
        return;
    }
    const QString command = QStringLiteral("$LANG_DEF|") + (lang == 1 ? "CZ" : "EN") + QStringLiteral("|$");
    qDebug().noquote() << "Set Language Command : " << command;
    const QByteArray reply = getAnswer(command);
    qDebug().noquote() << "Set Language answer : " << QString::fromLocal8Bit(reply);
    // Two replies are known. After the short one the default values have to be requested
    // separately; the long one already reports them as loaded, so nothing more is sent.
    if (reply == "$LANG_OK$") {
        const QByteArray defaults = getAnswer(QStringLiteral("$LOAD_DEFAULT_VALUES$"));
        qDebug().noquote() << "Odpoved na "
                           << "$LOAD_DEFAULT_VALUES$"
                           << " je " << QString::fromLocal8Bit(defaults);
    } else if (reply == "$LANG_DEF_OK$$LOAD_DEFAULT_VALUES_OK$") {
        qDebug().noquote() << "Odpoved na "
                           << "$LANG_DEF"
                           << " je " << QString::fromLocal8Bit(reply);
    }
    startPoll();
    emit showLoaderSignal(false, QString());
}

// True only for the exact confirmation text. False also covers a unit that was not confirmed, and
// sendPassword uses otherUnitFound to tell that case apart.
bool LocalConnector::sendPasswordRequest()
{
    if (!commandReachesSessionUnit(stopPoll()))
        return false;
    const QByteArray reply = getAnswer(QStringLiteral("$SEND_PASSWORD$"));
    qDebug().noquote() << "Send Password result : " << QString::fromLocal8Bit(reply);
    startPoll();
    const bool ok = reply == "$SEND_PASSWORD_OK$";
    qDebug() << "Send Password result : " << ok;
    return ok;
}

void LocalConnector::sendPassword()
{
    qDebug() << "Poslani hesla";
    const bool ok = sendPasswordRequest();
    // Another unit has its own box; the request was not sent to it.
    if (!ok && otherUnitFound)
        return;
    // Reached for success and for ordinary failure. For another unit, commandReachesSessionUnit
    // has already sent its own signal, and a second message would follow it.
    emit sendPasswordDone(ok);
    qDebug() << "Poslani hesla" << ok;
}

// --- Report mirrors -------------------------------------------------------------------------

void LocalConnector::SMSReportTempsChanged()
{
    qDebug() << "SLOT - LocalConnector::SMSReportTempsChanged()";
    // The order sets the direction: the service-SMS switches are read into the records first, then
    // the thermometer page is refreshed from them. Both items are null until a fill has met their
    // pages.
    runInGui([this] {
        if (serviceSmsItem)
            collectLinkedSmsSwitches(serviceSmsItem);
        if (thermometerItem)
            refreshOverLimitSwitches(thermometerItem, false);
    });
}

void LocalConnector::OverATXChanged()
{
    qDebug() << "SLOT - LocalConnector::OverATXChanged()";
    // The opposite direction of SMSReportTempsChanged: here the thermometer page is the source and
    // the service-SMS dialog follows.
    runInGui([this] {
        if (thermometerItem)
            collectOverLimitSwitches(thermometerItem);
        if (serviceSmsItem)
            refreshLinkedSmsSwitches(serviceSmsItem, false);
    });
}

void LocalConnector::LimitSMSActivatedChanged(bool state)
{
    qDebug() << "SLOT - LocalConnector::LimitSMSActivatedChanged()";
    {
        DataLocker lock(dataLock);
        // Switching the limit off also clears the report that depends on it. Switching it on again
        // does not bring the report back; it has to be chosen anew.
        configData.smsLimitActive = state;
        if (!state)
            configData.reportSmsLimit = false;
    }
    // Runs after the lock is released, since the refresh reads the records through config(). It
    // also enables or disables the report switch according to the new state.
    runInGui([this] {
        if (serviceSmsItem)
            refreshLinkedSmsSwitches(serviceSmsItem, false);
    });
}

void LocalConnector::CreditActivatedChanged(bool state)
{
    qDebug() << "SLOT - LocalConnector::CreditActivatedChanged()";
    {
        DataLocker lock(dataLock);
        // The same rule as for the SMS limit: without the credit check the low-credit report is
        // cleared, and the refresh below disables its switch.
        configData.creditCheck = state;
        if (!state)
            configData.reportLowCredit = false;
    }
    runInGui([this] {
        if (serviceSmsItem)
            refreshLinkedSmsSwitches(serviceSmsItem, false);
    });
}

} // namespace moduleKQ_31

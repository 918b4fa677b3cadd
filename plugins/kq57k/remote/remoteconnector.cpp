/*
 * Speaks the unit's packet protocol over a tunnel and handles connecting, authorisation and
 * commands. One packet at a time waits in pendingPacket and is sent again by retryTimer until an
 * answer with its counter arrives in receivePacket(). To connect, connectDevice() asks for the
 * tunnel, tunnelOpened() sends a status read and waits in a local event loop, a refusal leads to
 * authorise(), and the next status ends the wait. Waits and prompts run nested loops in which this
 * object may be deleted, so a QPointer is checked after them before any member is used.
 */
#include "remoteconnector.h"

#include "authorisationdialog.h"
#include "configimage.h"
#include "configuration.h"
#include "linktiming.h"
#include "remoteblocks.h"

#include <QDebug>
#include <QEventLoop>

namespace moduleKQ_57K {

using namespace remoteblock;

namespace {
QString hex(quint16 value)
{
    return QString::number(value, 16);
}
} // namespace

// Keeps a reference to info, which must outlive the link: the stored code is read from it and an
// accepted one written back. Both buffers get their full size at once, so reading a field before
// the first status finds zeros instead of running past the end.
RemoteConnector::RemoteConnector(DeviceInfo& info, QObject* parent)
    : Connector(parent), deviceInfo(info), configImage(ConfigImage::Size, '\0'),
      statusBlock(statusBlockSize, '\0')
{
    qDebug() << Q_FUNC_INFO;
    // First, so the block is current before any later receiver of the same status runs.
    connect(this, SIGNAL(statusRecievedSignal(QByteArray)), this, SLOT(statusRecieved(QByteArray)));
    retryTimer.setSingleShot(true);
    connect(&retryTimer, SIGNAL(timeout()), this, SLOT(retrySend()));
    statusTimer.setInterval(LinkTiming::current().remotePollMs);
}

RemoteConnector::~RemoteConnector()
{
    qDebug() << Q_FUNC_INFO;
}

// ---- packets

QString RemoteConnector::packetName(const QByteArray& packet)
{
    // Two counter bytes, low byte first, come before the command, so a shorter packet has no name.
    if (packet.size() < 3)
        return QString();
    const qint8 command = qint8(packet.at(2));
    switch (quint8(command)) {
    case CMD_CONFIG_WRITE:
        return QStringLiteral("CMD_CONFIG_WRITE");
    case CMD_CONFIG_READ:
        return QStringLiteral("CMD_CONFIG_READ");
    case CMD_STATUS_READ:
        return QStringLiteral("CMD_STATUS_READ");
    case CMD_STATUS:
        return QStringLiteral("CMD_STATUS");
    case CMD_LOG_READ:
        return QStringLiteral("CMD_LOG_READ");
    case CMD_COMMAND:
        return QStringLiteral("CMD_COMMAND");
    case CMD_AUTH:
        return QStringLiteral("CMD_AUTH");
    case CMD_ACK:
        if (packet.size() > 3) {
            switch (quint8(packet.at(3))) {
            case ERR_OK:
                return QStringLiteral("CMD_ACK \tERR_OK");
            case ERR_COMMAND_ERROR:
                return QStringLiteral("CMD_ACK \tERR_COMMAND_ERROR");
            case ERR_NOT_AUTHORISED:
                return QStringLiteral("CMD_ACK \tERR_NOT_AUTHORISED");
            case ERR_UNKNOWN_COMMAND:
                return QStringLiteral("CMD_ACK \tERR_UNKNOWN_COMMAND");
            default:
                // An acknowledgement with any other result gets the plain name below.
                break;
            }
        }
        return QStringLiteral("CMD_ACK");
    default:
        // Printed as a signed number: 0xF1 appears as -15.
        return QStringLiteral("unknown command: ") + QString::number(command);
    }
}

// With withCounter the packet comes bare and gets its counter in front; a resend passes the
// complete old packet and keeps its number. With noRetry the packet is sent once and pendingPacket
// and the timer stay as they are.
void RemoteConnector::sendPacket(QByteArray packet, bool withCounter, bool noRetry)
{
    if (withCounter) {
        // A packet still unanswered is given up here and the new one takes the next number.
        // Otherwise receivePacket() has already moved the counter on: after 0x8001 is answered,
        // the next packet goes out as 0x8002.
        if (!pendingPacket.isEmpty())
            ++counter;
        packet.prepend(char((counter >> 8) & 0xFF));
        packet.prepend(char(counter & 0xFF));
        handledRefusals.remove(counter); // a new packet: its refusal would be a new one
    }
    if (!noRetry) {
        // The timer is single-shot, so each resend passes here and arms it again, without a limit,
        // until an answer comes, another packet takes the place or the timer is stopped.
        retryTimer.start(LinkTiming::current().remoteResendMs);
        pendingPacket = packet;
    }
    // Names and counters only: a code or an image never reaches the log.
    qDebug() << "cnt >" << hex(counter) << packetName(packet);
    emit sendCmdSignal(packet);
}

void RemoteConnector::retrySend()
{
    qDebug() << "Retrying";
    if (pendingPacket.isEmpty())
        return;
    // Remembered because from now on a status with this counter may stand for the lost
    // acknowledgement; see sendInitialPing().
    if (firstPingStatus && quint16(le(pendingPacket, 0, 2)) == firstPingCounter)
        firstPingResent = true;
    sendPacket(pendingPacket, false, false);
}

void RemoteConnector::receivePacket(const QByteArray& packet)
{
    emit flashIndicator();
    if (packet.size() < 3)
        return;
    const quint16 c = quint16(le(packet, 0, 2));
    const quint8 command = quint8(packet.at(2));
    const bool refusal =
        command == CMD_ACK && packet.size() > 3 && quint8(packet.at(3)) == ERR_NOT_AUTHORISED;
    if (refusal && handledRefusals.contains(c)) {
        // A copy of a refusal whose code has already gone out: asking again would throw away
        // the unit's answer to that code.
        qDebug() << "cnt <" << hex(c) << packetName(packet) << "repeated, dropped";
        return;
    }
    if (c == counter) {
        // Moved on at once, so a second copy of this answer no longer matches and cannot stop the
        // resending of a later packet.
        ++counter;
        retryTimer.stop();
        // A refusal stops the poll for the code; a status read sent now would share the
        // code's counter and come back refused after it.
        if (command != CMD_STATUS && !refusal && statusTimer.isActive())
            ping(false);
        // Empty means that counter is already a fresh number for sendPacket(), and that a late
        // retrySend() does nothing.
        pendingPacket.clear();
    }
    qDebug() << "cnt <" << hex(c) << packetName(packet);
    if (command == CMD_STATUS) {
        emit statusRecievedSignal(packet);
    } else if (command == CMD_ACK) {
        // An acknowledgement without a result byte counts as ERR_OK.
        const quint8 result = packet.size() > 3 ? quint8(packet.at(3)) : quint8(ERR_OK);
        // The signal carries only the result, so slots that must know which packet was answered,
        // such as authorised(), read it from these members.
        ackCounter = c;
        ackCode = result;
        if (result == ERR_NOT_AUTHORISED) {
            handledRefusals.insert(c); // before the prompt, whose loop may bring its copy
            const QPointer<RemoteConnector> self(this);
            authorise();
            if (!self)
                return; // the session ended during the prompt, and this link with it
        }
        emit ackRecievedSignal(result);
    } else {
        qDebug() << "Unknown command" << qint8(command);
    }
}

void RemoteConnector::receiveBulkFile(const QByteArray& file)
{
    emit bulkDownloaded(file);
}

void RemoteConnector::receiveBulkUploadResult(bool ok)
{
    // A receiver of the signal may delete this link, so the poll is resumed only if it still
    // exists.
    const QPointer<RemoteConnector> self(this);
    emit bulkUploadResult(ok);
    if (!self)
        return;
    // A save waits for its upload to the end, unless the session failed: then nobody waits and
    // the poll of the ended session stays off.
    resumePolling();
}

// ---- connect and authorisation

void RemoteConnector::connectDevice()
{
    // Only asks for the tunnel; the attempt goes on in tunnelOpened().
    emit showLoaderSignal(true, tr("Připojování k zařízení"));
    emit openVorxSignal();
}

// Returns only when the connect has succeeded or failed, or this link was deleted. Events are
// still handled meanwhile, so packets, timers and the code prompt keep working.
void RemoteConnector::tunnelOpened(bool opened)
{
    if (!opened) {
        emit showLoaderSignal(false);
        emit connectionResult(NoAnswer);
        return;
    }
    emit showLoaderSignal(true, tr("Čekání na odpověď zařízení"));
    DeviceInfo record;
    ConnectionResult result = NoAnswer;
    bool done = false;
    QEventLoop loop;
    // Connected before the first packet leaves, so no result can be missed. With the loop as
    // context, the connection also ends with the locals it captures.
    const auto connection = connect(this, &RemoteConnector::initialPingResultSignal, &loop,
                                    [&](DeviceInfo info, ConnectionResult r) {
                                        record = info;
                                        result = r;
                                        done = true;
                                        loop.quit();
                                    });
    // While this is set, a failed authorisation only ends this wait instead of reporting a broken
    // session.
    connectWaiting = true;
    sendInitialPing();
    // A result that came during sendInitialPing() has already called quit(), which has no effect
    // on a loop not yet running; exec() would then wait for nothing.
    if (!done) {
        // The session may end during the wait and this link be deleted inside it; the wait
        // ends with it.
        const QPointer<RemoteConnector> self(this);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (!self)
            return;
    }
    connectWaiting = false;
    disconnect(connection);
    disconnect(firstPingStatus);

    // Timeouts and failed authorisations deliver an empty DeviceInfo, so the serial number tells
    // whether a unit was reached.
    if (!record.serialNumber.isEmpty()) {
        emit deviceInfoChanged(record);
        emit showLoaderSignal(false);
        emit connectionResult(result);
    } else {
        disconnectDevice();
        emit showLoaderSignal(false);
        emit connectionResult(result);
    }
}

void RemoteConnector::sendInitialPing()
{
    sendPacket(QByteArray(1, char(CMD_STATUS_READ)), true, false);
    connect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(initialPingAuthResponse(quint8)),
            Qt::UniqueConnection);
    // The unit answers a status read it has acknowledged with the status: when the
    // acknowledgement was lost and the read went again, that status stands for it.
    firstPingCounter = counter;
    firstPingResent = false;
    // Drops the handler of an earlier attempt; a lambda cannot use Qt::UniqueConnection, so two
    // would be left.
    disconnect(firstPingStatus);
    firstPingStatus = connect(this, &RemoteConnector::statusRecievedSignal, this, [this](QByteArray packet) {
        if (!firstPingResent || quint16(le(packet, 0, 2)) != firstPingCounter)
            return;
        qDebug() << "First status read answered by its status after a resend";
        initialPingAuthResponse(ERR_OK);
    });
    if (!initialPingTimer) {
        initialPingTimer = new QTimer(this);
        initialPingTimer->setSingleShot(true);
        connect(initialPingTimer, SIGNAL(timeout()), this, SLOT(initialPingTimeout()));
    }
    initialPingTimer->start(LinkTiming::current().remoteFirstAnswerMs);
    emit setLoaderTimer(initialPingTimer);
}

// Second step of the connect: from here a status is awaited instead of an acknowledgement. The
// ERR_OK for an accepted code arrives here too, so after an authorisation the connect goes on
// without repeating the first read.
void RemoteConnector::initialPingAuthResponse(quint8 code)
{
    if (code != ERR_OK)
        return; // a refusal has already started the authorisation
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(initialPingAuthResponse(quint8)));
    disconnect(firstPingStatus);
    connect(this, SIGNAL(statusRecievedSignal(QByteArray)), this, SLOT(initialPingPingResponse()),
            Qt::UniqueConnection);
    if (initialPingTimer) {
        initialPingTimer->start(LinkTiming::current().remoteFirstAnswerMs);
        emit setLoaderTimer(initialPingTimer);
    }
    ping(true);
}

// The constructor connected statusRecieved() to the same signal first, so statusBlock already
// holds this status.
void RemoteConnector::initialPingPingResponse()
{
    dropInitialPingTimer();
    disconnect(this, SIGNAL(statusRecievedSignal(QByteArray)), this, SLOT(initialPingPingResponse()));
    emit initialPingResultSignal(deviceInfoFromStatus(statusBlock), Connected);
}

void RemoteConnector::initialPingTimeout()
{
    qDebug() << "Initial ping timed out!";
    dropInitialPingTimer();
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(initialPingAuthResponse(quint8)));
    disconnect(firstPingStatus);
    // Wakes tunnelOpened(), which then closes the tunnel and stops the resending.
    emit initialPingResultSignal(DeviceInfo(), NoAnswer);
}

void RemoteConnector::dropInitialPingTimer()
{
    if (!initialPingTimer)
        return;
    initialPingTimer->stop();
    initialPingTimer->disconnect(this);
    // This can run inside the timer's own timeout signal, where deleting it directly would destroy
    // the sender. The pointer is cleared by hand because a QPointer stays set until the deferred
    // deletion happens.
    initialPingTimer->deleteLater();
    initialPingTimer = nullptr;
}

// Entered once per new refusal. The first one is answered silently with the stored or factory
// code, each later one opens the prompt. With maxAttempts at 10 that makes one automatic and ten
// typed codes; the next refusal finds attempts at 11 and gives up.
void RemoteConnector::authorise()
{
    if (sessionFailed)
        return; // the session is being ended; a late refusal asks for nothing
    // Only ever set here, not cleared: on a second refusal the poll is already stopped, yet must
    // still resume at the end.
    if (statusTimer.isActive() && !connectWaiting)
        pollAfterAuth = true;
    statusTimer.stop();
    retryTimer.stop();
    // Time spent typing must not count as a missing answer; the timer starts again when the code
    // is sent.
    if (initialPingTimer)
        initialPingTimer->stop();
    authorising = true;

    if (attempts == 0)
        code =
            deviceInfo.accessCode.isEmpty() ? Configuration::factoryProgrammingCode() : deviceInfo.accessCode;
    if (attempts > maxAttempts) {
        authorisationFailed(AuthorisationRefused);
        return;
    }
    if (attempts >= 1) {
        emit showLoaderSignal(false);
        // The wrong-code notice is left out of the first prompt, as the user has not typed
        // anything yet.
        AuthorisationDialog dialog(attempts != 1);
        const QPointer<RemoteConnector> self(this);
        // Without this the prompt would stay open after the link is gone.
        connect(this, &QObject::destroyed, &dialog, &QDialog::reject);
        const int answer = dialog.exec();
        if (!self)
            return; // the session ended while the prompt was open
        if (answer != QDialog::Accepted) {
            authorisationFailed(AuthorisationCancelled);
            return;
        }
        code = dialog.code();
        emit showLoaderSignal(true);
    }

    // The length counts the code's bytes as they travel.
    const QByteArray bytes = code.toUtf8();
    // Command, length, code: "abc" becomes 08 03 61 62 63, before the counter is put in front.
    QByteArray packet(1, char(CMD_AUTH));
    packet.append(char(bytes.size()));
    packet.append(bytes);
    if (initialPingTimer)
        initialPingTimer->start(LinkTiming::current().remoteCodeAnswerMs);
    ++attempts;
    qDebug() << "Sending programming code";
    sendPacket(packet, true, false);
    // Read after sending, because sendPacket() may have moved the counter for this packet.
    authCounter = counter;
    connect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(authorised(quint8)), Qt::UniqueConnection);
}

// Resets the attempts, so that the next authorisation starts with the stored code again.
void RemoteConnector::authorisationFailed(ConnectionResult result)
{
    dropInitialPingTimer();
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(authorised(quint8)));
    attempts = 0;
    code.clear();
    authorising = false;
    pollAfterAuth = false;
    emit initialPingResultSignal(DeviceInfo(), result);
    if (connectWaiting || sessionFailed)
        return;
    // After the connect nobody waits for that result: the session cannot go on.
    sessionFailed = true;
    retryTimer.stop();
    pendingPacket.clear();
    // quit() only asks a loop to end; each wait returns later, when control is back in it, and
    // sessionFailed is already set by then.
    for (const QPointer<QEventLoop>& wait : qAsConst(waits)) {
        if (wait)
            wait->quit();
    }
    emit communicationError();
}

void RemoteConnector::authorised(quint8 result)
{
    // Only the answer to the code itself: a late answer to another packet accepts nothing.
    if (result != ERR_OK || ackCounter != authCounter)
        return;
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(authorised(quint8)));
    // Kept in the shared record, so a later refusal tries this code before asking the user.
    if (!code.isEmpty())
        deviceInfo.accessCode = code;
    code.clear();
    attempts = 0;
    authorising = false;
    if (pollAfterAuth && !connectWaiting)
        statusTimer.start(LinkTiming::current().remotePollMs);
    pollAfterAuth = false;
}

// Starting the poll during an authorisation would send status reads that are still refused, so the
// wish is only noted and authorised() starts it.
void RemoteConnector::resumePolling()
{
    if (authorising)
        pollAfterAuth = true;
    else if (!sessionFailed)
        statusTimer.start(LinkTiming::current().remotePollMs);
}

// ---- commands

void RemoteConnector::sendCommand(quint8 subCode)
{
    QByteArray packet(1, char(CMD_COMMAND));
    packet.append(char(subCode));
    // Resetting the SMS count, for example, sends 06 0B 01 10 after the counter.
    packet.append(originBytes, 2);
    sendPacket(packet, true, false);
}

void RemoteConnector::testOutput(int index)
{
    qDebug() << Q_FUNC_INFO << index;
    const int bit = index == 0 ? 0 : 1;
    // Toggles by the last received status: bit 0 belongs to output 0, bit 1 to the other. Until a
    // new status arrives, a second call sends the same command again.
    const bool on = quint8(statusBlock.at(flagsAt)) & (1 << bit);
    if (index == 0)
        sendCommand(on ? 2 : 1);
    else
        sendCommand(on ? 4 : 3);
}

void RemoteConnector::resetOutputCounter(int index)
{
    // Sub-codes 5 and 6; another index sends nothing, as 7 would already reset an input counter.
    if (index == 0 || index == 1)
        sendCommand(quint8(5 + index));
}

void RemoteConnector::resetInputCounter(int index)
{
    // Indices 0 to 3 give sub-codes 7 to 10; index 4 would reach 11, the reset of the sent SMS.
    if (index >= 0 && index <= 3)
        sendCommand(quint8(7 + index));
}

void RemoteConnector::resetSentSms()
{
    sendCommand(11);
}

void RemoteConnector::resetSentServiceSms()
{
    sendCommand(12);
}

void RemoteConnector::resetDevice() {}

void RemoteConnector::disconnectDevice()
{
    qDebug() << Q_FUNC_INFO;
    // Both timers stop first, so neither sends into a tunnel that is being closed.
    retryTimer.stop();
    statusTimer.stop();
    emit closeVorxSignal();
}

} // namespace moduleKQ_57K

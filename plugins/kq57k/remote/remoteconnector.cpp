#include "remoteconnector.h"

#include "authorisationdialog.h"
#include "configimage.h"
#include "configuration.h"
#include "event.h"
#include "item.h"
#include "linktiming.h"

#include <QDebug>
#include <QEventLoop>
#include <QMap>
#include <QMessageBox>

namespace moduleKQ_57K {

namespace {

// Status block layout.
constexpr int outputCountersAt = 0;
constexpr int inputCountersAt = 8;
constexpr int flagsAt = 24;
constexpr int rssiAt = 25;
constexpr int creditAt = 26;
constexpr int smsSentAt = 30;
constexpr int serviceSmsSentAt = 32;
constexpr int voltageAt = 34;
constexpr int imeiAt = 38;
constexpr int imeiSize = 16;
constexpr int operatorAt = 54;
constexpr int operatorSize = 21;
constexpr int firmwareAt = 75;
constexpr int firmwareSize = 8;
constexpr int hardwareAt = 83;
constexpr int hardwareSize = 8;
constexpr int serialAt = 91;
constexpr int serialSize = 16;
constexpr quint8 stateBits = 0xF3; // outputs X, Y and inputs A to D

// Trailing bytes of writes and commands: the last one names this program in the unit's log.
constexpr char originBytes[] = {0x01, 0x10};

quint32 le(const QByteArray& block, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(block.at(offset + i));
    return value;
}

QString text(const QByteArray& block, int offset, int size)
{
    const QByteArray field = block.mid(offset, size);
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

Connector::Outputs outputCounters(const QByteArray& block)
{
    Connector::Outputs counters;
    counters.x = qint32(le(block, outputCountersAt, 4));
    counters.y = qint32(le(block, outputCountersAt + 4, 4));
    return counters;
}

Connector::Inputs inputCounters(const QByteArray& block)
{
    Connector::Inputs counters;
    counters.a = qint32(le(block, inputCountersAt, 4));
    counters.b = qint32(le(block, inputCountersAt + 4, 4));
    counters.c = qint32(le(block, inputCountersAt + 8, 4));
    counters.d = qint32(le(block, inputCountersAt + 12, 4));
    return counters;
}

QList<IoState> states(const QByteArray& block, int firstBit, int count)
{
    QList<IoState> list;
    const quint8 flags = quint8(block.at(flagsAt));
    for (int i = 0; i < count; ++i)
        list.append((flags & (1 << (firstBit + i))) ? IoStateActive : IoStateInactive);
    return list;
}

QString hex(quint16 value)
{
    return QString::number(value, 16);
}

// Event-log file: 64-byte records, each with its sort number inside the event data.
constexpr int logRecordSize = 64;
constexpr int sortNumberAt = 6;
constexpr int sortNumberSize = 4;
constexpr int emptyTestSize = 8;

// The event data of the whole, non-empty records, highest sort number first; of two records
// with the same number the later one counts.
QList<QVector<quint8>> logEvents(const QByteArray& file)
{
    QMap<quint32, int> bySortNumber; // sort number -> offset of the record
    for (int at = 0; at + logRecordSize <= file.size(); at += logRecordSize) {
        bool empty = true;
        for (int i = 0; i < emptyTestSize && empty; ++i)
            empty = file.at(at + i) == '\0';
        if (!empty)
            bySortNumber.insert(le(file, at + sortNumberAt, sortNumberSize), at);
    }
    QList<QVector<quint8>> events;
    events.reserve(bySortNumber.size());
    for (auto it = bySortNumber.cend(); it != bySortNumber.cbegin();) {
        --it;
        const char* record = file.constData() + it.value();
        QVector<quint8> data;
        data.reserve(logRecordSize - sortNumberSize);
        for (int i = 0; i < logRecordSize; ++i) {
            if (i < sortNumberAt || i >= sortNumberAt + sortNumberSize)
                data.append(quint8(record[i]));
        }
        while (!data.isEmpty() && data.last() == 0)
            data.removeLast();
        events.append(data);
    }
    return events;
}

} // namespace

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
                break;
            }
        }
        return QStringLiteral("CMD_ACK");
    default:
        return QStringLiteral("unknown command: ") + QString::number(command);
    }
}

void RemoteConnector::sendPacket(QByteArray packet, bool withCounter, bool noRetry)
{
    if (withCounter) {
        if (!pendingPacket.isEmpty())
            ++counter;
        packet.prepend(char((counter >> 8) & 0xFF));
        packet.prepend(char(counter & 0xFF));
    }
    if (!noRetry) {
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
    if (!pendingPacket.isEmpty())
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
    if (c == counter) {
        ++counter;
        retryTimer.stop();
        // A refusal stops the poll for the code; a status read sent now would share the
        // code's counter and come back refused after it.
        if (command != CMD_STATUS && !refusal && statusTimer.isActive())
            ping(false);
        pendingPacket.clear();
    }
    qDebug() << "cnt <" << hex(c) << packetName(packet);
    if (command == CMD_STATUS) {
        emit statusRecievedSignal(packet);
    } else if (command == CMD_ACK) {
        const quint8 result = packet.size() > 3 ? quint8(packet.at(3)) : quint8(ERR_OK);
        ackCounter = c;
        ackCode = result;
        if (result == ERR_NOT_AUTHORISED)
            authorise();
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
    emit bulkUploadResult(ok);
    statusTimer.start();
}

// ---- connect and authorisation

void RemoteConnector::connectDevice()
{
    emit showLoaderSignal(true, tr("Připojování k zařízení"));
    emit openVorxSignal();
}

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
    const auto connection = connect(this, &RemoteConnector::initialPingResultSignal, &loop,
                                    [&](DeviceInfo info, ConnectionResult r) {
                                        record = info;
                                        result = r;
                                        done = true;
                                        loop.quit();
                                    });
    connectWaiting = true;
    sendInitialPing();
    if (!done)
        loop.exec();
    connectWaiting = false;
    disconnect(connection);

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
    if (!initialPingTimer) {
        initialPingTimer = new QTimer(this);
        initialPingTimer->setSingleShot(true);
        connect(initialPingTimer, SIGNAL(timeout()), this, SLOT(initialPingTimeout()));
    }
    initialPingTimer->start(LinkTiming::current().remoteFirstAnswerMs);
    emit setLoaderTimer(initialPingTimer);
}

void RemoteConnector::initialPingAuthResponse(quint8 code)
{
    if (code != ERR_OK)
        return; // a refusal has already started the authorisation
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(initialPingAuthResponse(quint8)));
    connect(this, SIGNAL(statusRecievedSignal(QByteArray)), this, SLOT(initialPingPingResponse()),
            Qt::UniqueConnection);
    if (initialPingTimer) {
        initialPingTimer->start(LinkTiming::current().remoteFirstAnswerMs);
        emit setLoaderTimer(initialPingTimer);
    }
    ping(true);
}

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
    emit initialPingResultSignal(DeviceInfo(), NoAnswer);
}

void RemoteConnector::dropInitialPingTimer()
{
    if (!initialPingTimer)
        return;
    initialPingTimer->stop();
    initialPingTimer->disconnect(this);
    initialPingTimer->deleteLater();
    initialPingTimer = nullptr;
}

void RemoteConnector::authorise()
{
    if (sessionFailed)
        return; // the session is being ended; a late refusal asks for nothing
    if (statusTimer.isActive() && !connectWaiting)
        pollAfterAuth = true;
    statusTimer.stop();
    retryTimer.stop();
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
        AuthorisationDialog dialog(attempts != 1);
        if (dialog.exec() != QDialog::Accepted) {
            authorisationFailed(AuthorisationCancelled);
            return;
        }
        code = dialog.code();
        emit showLoaderSignal(true);
    }

    // The length counts the code's bytes as they travel.
    const QByteArray bytes = code.toUtf8();
    QByteArray packet(1, char(CMD_AUTH));
    packet.append(char(bytes.size()));
    packet.append(bytes);
    if (initialPingTimer)
        initialPingTimer->start(LinkTiming::current().remoteCodeAnswerMs);
    ++attempts;
    qDebug() << "Sending programming code";
    sendPacket(packet, true, false);
    authCounter = counter;
    connect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(authorised(quint8)), Qt::UniqueConnection);
}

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
    if (!code.isEmpty())
        deviceInfo.accessCode = code;
    code.clear();
    attempts = 0;
    authorising = false;
    if (pollAfterAuth && !connectWaiting)
        statusTimer.start(LinkTiming::current().remotePollMs);
    pollAfterAuth = false;
}

void RemoteConnector::resumePolling()
{
    if (authorising)
        pollAfterAuth = true;
    else if (!sessionFailed)
        statusTimer.start(LinkTiming::current().remotePollMs);
}

// ---- status

DeviceInfo RemoteConnector::deviceInfoFromStatus(const QByteArray& block)
{
    DeviceInfo info;
    QString serial = text(block, serialAt, serialSize);
    for (const int position : {4, 7, 12}) {
        if (serial.size() < position)
            serial = serial.leftJustified(position, QLatin1Char(' '));
        serial.insert(position, QLatin1Char('-'));
    }
    info.serialNumber = serial;
    QString firmware = text(block, firmwareAt, firmwareSize);
    if (firmware.size() > 7)
        firmware.insert(7, QLatin1Char('b'));
    info.firmwareVersion = firmware;
    info.hardwareVersion = text(block, hardwareAt, hardwareSize);
    const QList<IoState> inputs = states(block, 4, 4);
    const QList<IoState> outputs = states(block, 0, 2);
    const QString inputNames[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D")};
    for (int i = 0; i < 4; ++i)
        info.inputs.insert(inputNames[i], inputs.at(i));
    info.outputs.insert(QStringLiteral("X"), outputs.at(0));
    info.outputs.insert(QStringLiteral("Y"), outputs.at(1));
    return info;
}

QList<IoState> RemoteConnector::inputStates() const
{
    return states(statusBlock, 4, 4);
}

QList<IoState> RemoteConnector::outputStates() const
{
    return states(statusBlock, 0, 2);
}

void RemoteConnector::statusRecieved(QByteArray packet)
{
    QByteArray block(statusBlockSize, '\0');
    const QByteArray payload = packet.mid(3, statusBlockSize);
    block.replace(0, payload.size(), payload);
    const QByteArray old = statusBlock;

    if (le(block, voltageAt, 2) != le(old, voltageAt, 2))
        emit voltageChanged(int(le(block, voltageAt, 2)));
    if (block.at(rssiAt) != old.at(rssiAt)) {
        qDebug() << "rssi:" << quint8(block.at(rssiAt)) << quint8(old.at(rssiAt));
        emit rssiChanged(quint8(block.at(rssiAt)));
    }
    if (block.mid(operatorAt, operatorSize) != old.mid(operatorAt, operatorSize)) {
        qDebug() << "operator:" << text(block, operatorAt, operatorSize)
                 << text(old, operatorAt, operatorSize);
        emit operatorChanged(text(block, operatorAt, operatorSize));
    }
    if (le(block, creditAt, 4) != le(old, creditAt, 4)) {
        qDebug() << "last credit:" << qint32(le(block, creditAt, 4)) << qint32(le(old, creditAt, 4));
        emit lastCreditChanged(qint32(le(block, creditAt, 4)));
    }
    if (le(block, smsSentAt, 2) != le(old, smsSentAt, 2)) {
        qDebug() << "sms sent:" << le(block, smsSentAt, 2) << le(old, smsSentAt, 2);
        emit smsSentChanged(int(le(block, smsSentAt, 2)));
    }
    if (le(block, serviceSmsSentAt, 2) != le(old, serviceSmsSentAt, 2)) {
        qDebug() << "service sms sent:" << le(block, serviceSmsSentAt, 2) << le(old, serviceSmsSentAt, 2);
        emit serviceSmsSentChanged(int(le(block, serviceSmsSentAt, 2)));
    }
    if (block.mid(imeiAt, imeiSize) != old.mid(imeiAt, imeiSize)) {
        qDebug() << "imei:" << text(block, imeiAt, imeiSize) << text(old, imeiAt, imeiSize);
        emit imeiChanged(text(block, imeiAt, imeiSize));
    }
    if (block.mid(inputCountersAt, 16) != old.mid(inputCountersAt, 16))
        emit inputsCountersChanged(inputCounters(block));
    if (block.mid(outputCountersAt, 8) != old.mid(outputCountersAt, 8))
        emit outputsCountersChanged(outputCounters(block));
    const bool statesChanged =
        (quint8(block.at(flagsAt)) & stateBits) != (quint8(old.at(flagsAt)) & stateBits);
    statusBlock = block;
    if (statesChanged) {
        emit inputStatesChanged(inputStates());
        emit outputStatesChanged(outputStates());
    }
}

void RemoteConnector::ping()
{
    ping(false);
}

void RemoteConnector::ping(bool force)
{
    if (retryTimer.isActive())
        return;
    sendPacket(QByteArray(1, char(CMD_STATUS_READ)), true, false);
    if (!force)
        return;
    emit inputStatesChanged(inputStates());
    emit outputStatesChanged(outputStates());
    emit outputsCountersChanged(outputCounters(statusBlock));
    emit inputsCountersChanged(inputCounters(statusBlock));
    emit imeiChanged(text(statusBlock, imeiAt, imeiSize));
    emit voltageChanged(int(le(statusBlock, voltageAt, 2)));
    emit rssiChanged(quint8(statusBlock.at(rssiAt)));
    emit operatorChanged(text(statusBlock, operatorAt, operatorSize));
    emit lastCreditChanged(qint32(le(statusBlock, creditAt, 4)));
    emit smsSentChanged(int(le(statusBlock, smsSentAt, 2)));
    emit serviceSmsSentChanged(int(le(statusBlock, serviceSmsSentAt, 2)));
}

// ---- configuration image

bool RemoteConnector::runWait(QEventLoop& loop)
{
    if (sessionFailed)
        return false;
    waits.append(&loop);
    loop.exec();
    waits.removeAll(&loop);
    return !sessionFailed;
}

void RemoteConnector::load(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    if (!readConfig()) {
        disconnectDevice();
        emit loadedSignal(false);
        return;
    }
    if (topItem) {
        for (Framework::Item* section : topItem->children()) {
            switch (section->index()) {
            case 0:
                loadUsers(section);
                break;
            case 1:
                loadInputs(section);
                break;
            case 2:
                loadOutputs(section);
                break;
            case 3:
                loadSettings(section);
                break;
            case 4:
                loadTexts(section);
                break;
            default:
                break;
            }
        }
    }
    emit loadedSignal(true);
}

bool RemoteConnector::readConfig()
{
    emit showLoaderSignal(true, tr("Stahování nastavení"));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QByteArray file;
    bool done = false;
    const auto connection = connect(this, &RemoteConnector::bulkDownloaded, &loop, [&](QByteArray received) {
        file = received;
        done = true;
        timer.stop();
        statusTimer.start();
        retryTimer.start();
        loop.quit();
    });
    timer.start(LinkTiming::current().remoteConfigReadMs);
    statusTimer.stop();
    emit bulkDownloadToBeStartedSignal();
    sendPacket(QByteArray("\x02\x00\x00\x00\x00", 5), true, false);
    bool alive = !sessionFailed;
    if (!done)
        alive = runWait(loop);
    timer.stop();
    disconnect(connection);
    if (!file.isEmpty())
        pendingPacket.clear();
    emit showLoaderSignal(false);
    if (!alive)
        return false; // the session is over; its end has its own message
    if (!checkConfigSize(file))
        return false;
    qDebug() << "connect :)";
    connect(&statusTimer, SIGNAL(timeout()), this, SLOT(ping()), Qt::UniqueConnection);
    resumePolling();
    return true;
}

bool RemoteConnector::checkConfigSize(const QByteArray& file)
{
    if (file.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba stahování konfigurace!"), QMessageBox::Ok);
        return false;
    }
    if (file.size() > ConfigImage::Size)
        qDebug() << "recieved:" << file.size() << "config size:" << ConfigImage::Size;
    if (file.size() >= ConfigImage::Size) {
        configImage = file.left(ConfigImage::Size);
        return true;
    }
    qDebug() << "Recieved configuration is smaller than config struct" << file.size() << "vs"
             << ConfigImage::Size;
    for (const int size :
         {int(file.size()), ConfigImage::Size, ConfigImage::UserCount * ConfigImage::UserSize,
          ConfigImage::OutputCount * ConfigImage::OutputSize,
          ConfigImage::InputCount * ConfigImage::InputSize, ConfigImage::SystemSize, ConfigImage::TailSize})
        qDebug() << size;
    return false;
}

void RemoteConnector::save(Framework::Item* topItem)
{
    if (topItem) {
        for (Framework::Item* section : topItem->children()) {
            switch (section->index()) {
            case 0:
                saveUsers(section);
                break;
            case 1:
                saveInputs(section);
                break;
            case 2:
                saveOutputs(section);
                break;
            case 3:
                saveSettings(section);
                break;
            case 4:
                saveTexts(section);
                break;
            default:
                break;
            }
        }
    }

    QByteArray packet(1, char(CMD_CONFIG_WRITE));
    packet.append(char(0)).append(char(0));
    packet.append(char(ConfigImage::Size & 0xFF)).append(char(ConfigImage::Size >> 8));
    packet.append(originBytes, 2);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool result = false;
    bool done = false;
    const auto resultConnection = connect(this, &RemoteConnector::bulkUploadResult, &loop, [&](bool ok) {
        result = ok;
        done = true;
        loop.quit();
    });
    writeRefused = false;
    connect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(uploadConfig()), Qt::UniqueConnection);
    const auto refusalConnection = connect(this, &RemoteConnector::ackRecievedSignal, &loop, [&] {
        if (writeRefused) {
            done = true;
            loop.quit();
        }
    });

    timer.start(LinkTiming::current().remoteConfigWriteMs);
    statusTimer.stop();
    sendPacket(packet, true, false);
    writeCounter = counter;
    bool alive = !sessionFailed;
    if (!done && alive)
        alive = runWait(loop);
    timer.stop();
    disconnect(resultConnection);
    disconnect(refusalConnection);
    // Whatever ended the save, no later answer may start an upload.
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(uploadConfig()));
    // A failed write is not resent; a code sent meanwhile still is.
    if (!result && pendingPacket.size() > 2 && pendingPacket.at(2) == char(CMD_CONFIG_WRITE))
        pendingPacket.clear();

    if (alive) {
        timer.start(LinkTiming::current().remoteSaveSettleMs);
        emit setLoaderTimer(&timer);
        emit showLoaderSignal(true);
        runWait(loop);
        emit showLoaderSignal(false);
    }
    resumePolling();
    emit savedSignal(result);
}

void RemoteConnector::uploadConfig()
{
    if (ackCounter != writeCounter)
        return; // an answer to another packet
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(uploadConfig()));
    if (ackCode != ERR_OK) {
        qDebug() << "Configuration write refused";
        writeRefused = true;
        return;
    }
    emit uploadBulkSignal(configImage.left(ConfigImage::Size), 128, 1);
}

void RemoteConnector::loadUsers(Framework::Item* section)
{
    ConfigImage::loadUsers(configImage, section);
}

void RemoteConnector::loadInputs(Framework::Item* section)
{
    ConfigImage::loadInputs(configImage, section);
}

void RemoteConnector::loadOutputs(Framework::Item* section)
{
    ConfigImage::loadOutputs(configImage, section);
}

void RemoteConnector::loadSettings(Framework::Item* section)
{
    ConfigImage::loadSettings(configImage, section);
}

void RemoteConnector::loadTexts(Framework::Item* section)
{
    ConfigImage::loadTexts(configImage, section);
}

void RemoteConnector::saveUsers(Framework::Item* section)
{
    ConfigImage::saveUsers(configImage, section);
}

void RemoteConnector::saveInputs(Framework::Item* section)
{
    ConfigImage::saveInputs(configImage, section);
}

void RemoteConnector::saveOutputs(Framework::Item* section)
{
    ConfigImage::saveOutputs(configImage, section);
}

void RemoteConnector::saveSettings(Framework::Item* section)
{
    ConfigImage::saveSettings(configImage, section);
}

void RemoteConnector::saveTexts(Framework::Item* section)
{
    ConfigImage::saveTexts(configImage, section);
}

// ---- event log

QByteArray RemoteConnector::readLog()
{
    if (sessionFailed)
        return QByteArray();
    QByteArray packet(1, char(CMD_LOG_READ));
    packet.append(QByteArray(5, '\0'));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&loop] {
        qDebug() << "Events download timed out!";
        loop.quit();
    });
    QByteArray file;
    bool done = false;
    const auto connection = connect(this, &RemoteConnector::bulkDownloaded, &loop, [&](QByteArray received) {
        file = received;
        done = true;
        timer.stop();
        retryTimer.start();
        loop.quit();
    });
    timer.start(LinkTiming::current().remoteLogReadMs);
    statusTimer.stop();
    retryTimer.stop();
    emit bulkDownloadToBeStartedSignal();
    sendPacket(packet, true, false);
    bool alive = !sessionFailed;
    if (!done && alive)
        alive = runWait(loop);
    timer.stop();
    disconnect(connection);
    if (!file.isEmpty())
        pendingPacket.clear();
    // After a time-out as well: the session goes on and its live values must not freeze.
    if (alive)
        resumePolling();
    emit showLoaderSignal(false);
    return alive ? file : QByteArray();
}

void RemoteConnector::loadEvents(Framework::Item* eventsItem)
{
    qDebug() << Q_FUNC_INFO;
    if (!eventsItem) {
        emit eventsLoaded(false);
        return;
    }
    QByteArray file;
    for (;;) {
        file = readLog();
        if (sessionFailed) {
            emit eventsLoaded(false); // the session's end has its own message
            return;
        }
        if (!file.isEmpty())
            break;
        const QMessageBox::StandardButton answer = QMessageBox::critical(
            nullptr, tr("Chyba"), tr("Chyba stahování událostí!"), QMessageBox::Retry | QMessageBox::Ok);
        if (answer != QMessageBox::Retry) {
            emit showLoaderSignal(false);
            // The rows stay as they were; the page learns that the log was not read.
            emit eventsLoaded(false);
            return;
        }
    }

    const QList<QVector<quint8>> events = logEvents(file);
    qDebug() << "Event log of" << file.size() << "bytes," << events.size() << "events";
    eventsItem->setRowCount(0);
    eventsItem->setRowCount(events.size());
    for (int row = 0; row < events.size(); ++row) {
        Event event(events.at(row));
        addEventRow(&event, eventsItem, row);
    }
    emit eventsLoaded(true);
}

// ---- commands

void RemoteConnector::sendCommand(quint8 subCode)
{
    QByteArray packet(1, char(CMD_COMMAND));
    packet.append(char(subCode));
    packet.append(originBytes, 2);
    sendPacket(packet, true, false);
}

void RemoteConnector::testOutput(int index)
{
    qDebug() << Q_FUNC_INFO << index;
    const int bit = index == 0 ? 0 : 1;
    const bool on = quint8(statusBlock.at(flagsAt)) & (1 << bit);
    if (index == 0)
        sendCommand(on ? 2 : 1);
    else
        sendCommand(on ? 4 : 3);
}

void RemoteConnector::resetOutputCounter(int index)
{
    if (index == 0 || index == 1)
        sendCommand(quint8(5 + index));
}

void RemoteConnector::resetInputCounter(int index)
{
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
    retryTimer.stop();
    statusTimer.stop();
    emit closeVorxSignal();
}

} // namespace moduleKQ_57K

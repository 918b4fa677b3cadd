// The remote link's configuration traffic: the configuration image read and written as a
// file, and the event log.

#include "configimage.h"
#include "event.h"
#include "item.h"
#include "linktiming.h"
#include "remoteblocks.h"
#include "remoteconnector.h"

#include <QDebug>
#include <QEventLoop>
#include <QMap>
#include <QMessageBox>

namespace moduleKQ_57K {

using namespace remoteblock;

namespace {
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

// ---- configuration image

QMetaObject::Connection RemoteConnector::onRefusal(quint16 packetCounter, QEventLoop& loop, bool& done)
{
    // A refused read sends no file: waiting for one would only run into the time-out. A missing
    // code is asked for and the read goes on.
    return connect(this, &RemoteConnector::ackRecievedSignal, &loop, [this, packetCounter, &loop, &done] {
        if (ackCounter != packetCounter || ackCode == ERR_OK || ackCode == ERR_NOT_AUTHORISED)
            return;
        qDebug() << "Read refused by the unit:" << ackCode;
        done = true;
        loop.quit();
    });
}

bool RemoteConnector::runWait(QEventLoop& loop)
{
    if (sessionFailed)
        return false;
    // The session may end during the wait and this link be deleted inside it; the wait ends
    // with it.
    const QPointer<RemoteConnector> self(this);
    const auto gone = connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    waits.append(&loop);
    loop.exec();
    if (!self)
        return false;
    disconnect(gone);
    waits.removeAll(&loop);
    return !sessionFailed;
}

void RemoteConnector::load(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    const QPointer<RemoteConnector> self(this);
    if (!readConfig()) {
        if (!self)
            return; // ended during the read: this link is gone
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
    const QPointer<RemoteConnector> self(this);
    bool alive = false;
    const QByteArray file = fetchImage(alive);
    if (!self)
        return false;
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

QByteArray RemoteConnector::fetchImage(bool& alive)
{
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
    const auto refusal = onRefusal(counter, loop, done);
    alive = !sessionFailed;
    if (!done) {
        const QPointer<RemoteConnector> self(this);
        alive = runWait(loop);
        if (!self)
            return QByteArray();
    }
    timer.stop();
    disconnect(connection);
    disconnect(refusal);
    if (!file.isEmpty())
        pendingPacket.clear();
    return file;
}

bool RemoteConnector::checkConfigSize(const QByteArray& file)
{
    if (file.isEmpty()) {
        // The failed load is put to the user by the device object, in one box.
        qDebug() << "Configuration download failed: no file";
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
    // The time limit is the acknowledgement's. Once the upload runs, the save ends with it and
    // takes its result: the upload's own waits are bounded, and a save given up earlier would
    // report a failure for an image the unit then applies.
    bool uploadStarted = false;
    const auto uploadConnection = connect(this, &RemoteConnector::uploadBulkSignal, &loop, [&] {
        timer.stop();
        uploadStarted = true;
    });

    timer.start(LinkTiming::current().remoteConfigWriteMs);
    statusTimer.stop();
    sendPacket(packet, true, false);
    writeCounter = counter;
    bool alive = !sessionFailed;
    const QPointer<RemoteConnector> self(this);
    if (!done && alive) {
        alive = runWait(loop);
        if (!self)
            return; // ended during the wait: nothing of this link is left to touch
    }
    timer.stop();
    disconnect(resultConnection);
    disconnect(refusalConnection);
    disconnect(uploadConnection);
    // Whatever ended the save, no later answer may start an upload.
    disconnect(this, SIGNAL(ackRecievedSignal(quint8)), this, SLOT(uploadConfig()));
    // A failed write is not resent; a code sent meanwhile still is.
    if (!result && pendingPacket.size() > 2 && pendingPacket.at(2) == char(CMD_CONFIG_WRITE))
        pendingPacket.clear();

    // An upload that failed may still have reached the unit whole, with only its last answer
    // lost: the unit's own image says whether it took the save.
    outcomeUnknown = false;
    if (alive && uploadStarted && !result) {
        const QByteArray sent = configImage.left(ConfigImage::Size);
        emit showLoaderSignal(true, tr("Stahování nastavení"));
        const QByteArray back = fetchImage(alive);
        if (!self)
            return;
        if (back.size() >= ConfigImage::Size) {
            result = back.left(ConfigImage::Size) == sent;
            qDebug() << "Upload failed; the unit's image read back" << (result ? "is" : "is not")
                     << "the one sent";
        } else {
            qDebug() << "Upload failed and the unit's image could not be read back: outcome unknown";
            outcomeUnknown = alive;
            if (pendingPacket.size() > 2 && pendingPacket.at(2) == char(CMD_CONFIG_READ))
                pendingPacket.clear();
        }
    }

    if (alive) {
        timer.start(LinkTiming::current().remoteSaveSettleMs);
        emit setLoaderTimer(&timer);
        emit showLoaderSignal(true);
        runWait(loop);
        if (!self)
            return;
        emit showLoaderSignal(false);
    }
    resumePolling();
    emit saveOutcomeKnown(!outcomeUnknown);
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
    const auto refusal = onRefusal(counter, loop, done);
    bool alive = !sessionFailed;
    if (!done && alive) {
        const QPointer<RemoteConnector> self(this);
        alive = runWait(loop);
        if (!self)
            return QByteArray();
    }
    timer.stop();
    disconnect(connection);
    disconnect(refusal);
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
    const QPointer<RemoteConnector> self(this);
    for (;;) {
        file = readLog();
        if (!self)
            return; // ended during the read: this link is gone
        if (sessionFailed) {
            emit eventsLoaded(false); // the session's end has its own message
            return;
        }
        if (!file.isEmpty())
            break;
        const QMessageBox::StandardButton answer = QMessageBox::critical(
            nullptr, tr("Chyba"), tr("Chyba stahování událostí!"), QMessageBox::Retry | QMessageBox::Ok);
        if (!self)
            return; // ended while the box was open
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

} // namespace moduleKQ_57K

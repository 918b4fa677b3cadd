#pragma once

#include "connector.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

QT_BEGIN_NAMESPACE
class QEventLoop;
QT_END_NAMESPACE

namespace moduleKQ_57K {

// The link to a KQ-57K behind the host's tunnel: binary packets leave as signals and
// come back through receivePacket(); the configuration image travels as bulk files.
// Lives in the GUI thread and owns no socket.
class RemoteConnector : public Connector
{
    Q_OBJECT
public:
    enum Command : quint8
    {
        CMD_CONFIG_WRITE = 1,
        CMD_CONFIG_READ = 2,
        CMD_STATUS_READ = 3,
        CMD_STATUS = 4,
        CMD_LOG_READ = 5,
        CMD_COMMAND = 6,
        CMD_ACK = 7,
        CMD_AUTH = 8
    };

    enum Result : quint8
    {
        ERR_OK = 0x00,
        ERR_COMMAND_ERROR = 0x01,
        ERR_NOT_AUTHORISED = 0xF1,
        ERR_UNKNOWN_COMMAND = 0xFF
    };

    static constexpr int statusBlockSize = 107;
    static constexpr quint16 firstCounter = 0x8001;

    RemoteConnector(DeviceInfo& info, QObject* parent = nullptr);
    ~RemoteConnector() override;

    void receivePacket(const QByteArray& packet);
    void tunnelOpened(bool opened);
    void receiveBulkFile(const QByteArray& file);
    void receiveBulkUploadResult(bool ok);

    static QString packetName(const QByteArray& packet);
    // The record of a connected unit from its status block.
    static DeviceInfo deviceInfoFromStatus(const QByteArray& block);
    QList<IoState> inputStates() const;
    QList<IoState> outputStates() const;

    quint16 packetCounter() const { return counter; }
    int authorisationAttempts() const { return attempts; }
    const QByteArray& image() const { return configImage; }
    bool isPolling() const { return statusTimer.isActive(); }
    bool isResending() const { return retryTimer.isActive(); }

    // Asks for the event log and waits for its file; empty when none came.
    QByteArray readLog();
    // The last save failed without anyone knowing whether the unit took it: its upload ended
    // unanswered and the unit's image could not be read back.
    bool saveOutcomeUnknown() const { return outcomeUnknown; }

signals:
    void openVorxSignal();
    void closeVorxSignal();
    void bulkDownloaded(QByteArray);
    void bulkUploadResult(bool);
    void bulkDownloadToBeStartedSignal();
    void sendCmdSignal(QByteArray);
    void initialPingResultSignal(DeviceInfo, Connector::ConnectionResult);
    void statusRecievedSignal(QByteArray);
    void ackRecievedSignal(quint8);
    void uploadBulkSignal(QByteArray, int, int);
    void inputStatesChanged(QList<IoState> states);
    void outputStatesChanged(QList<IoState> states);
    void outputsCountersChanged(Connector::Outputs counters);
    void inputsCountersChanged(Connector::Inputs counters);
    void imeiChanged(QString imei);
    void voltageChanged(int);
    void rssiChanged(int);
    void operatorChanged(QString);
    void lastCreditChanged(qint32);
    void smsSentChanged(int);
    void serviceSmsSentChanged(int);
    void eventsLoaded(bool);

public slots:
    void load(Framework::Item* topItem) override;
    void loadEvents(Framework::Item* eventsItem);
    void testOutput(int index) override;
    void save(Framework::Item* topItem) override;
    void resetInputCounter(int index) override;
    void resetOutputCounter(int index) override;
    void disconnectDevice() override;
    void connectDevice() override;
    void resetSentSms() override;
    void resetSentServiceSms() override;
    void resetDevice() override;
    void ping(bool force) override;
    void ping();
    void initialPingAuthResponse(quint8 code);
    void initialPingPingResponse();
    void initialPingTimeout();
    void statusRecieved(QByteArray packet);
    void uploadConfig();
    void retrySend();
    void authorised(quint8 code);

private:
    void sendPacket(QByteArray packet, bool withCounter, bool noRetry);
    void sendInitialPing();
    void authorise();
    // A refused or cancelled code: the connect wait gets its result, a running session ends.
    void authorisationFailed(Connector::ConnectionResult result);
    void dropInitialPingTimer();
    void sendCommand(quint8 subCode);
    // Starts the status poll again, or after the running authorisation.
    void resumePolling();

    bool readConfig();
    // Asks for the configuration image and waits for its file: empty when none came or the
    // unit refused. alive: false once the session ended, when this link may be gone.
    QByteArray fetchImage(bool& alive);
    bool checkConfigSize(const QByteArray& file);
    void loadUsers(Framework::Item* section);
    void loadInputs(Framework::Item* section);
    void loadOutputs(Framework::Item* section);
    void loadSettings(Framework::Item* section);
    void loadTexts(Framework::Item* section);
    void saveUsers(Framework::Item* section);
    void saveInputs(Framework::Item* section);
    void saveOutputs(Framework::Item* section);
    void saveSettings(Framework::Item* section);
    void saveTexts(Framework::Item* section);

    // Runs a wait's loop unless the session has ended; false when it ended.
    bool runWait(QEventLoop& loop);
    // Ends a read's wait when the unit refuses the packet with this counter.
    QMetaObject::Connection onRefusal(quint16 packetCounter, QEventLoop& loop, bool& done);

    quint8 maxAttempts = 10;
    DeviceInfo& deviceInfo;
    QPointer<QTimer> initialPingTimer;
    QTimer statusTimer;
    QTimer retryTimer;
    quint16 counter = firstCounter;
    QByteArray configImage;
    QByteArray pendingPacket;
    QByteArray statusBlock;
    quint8 attempts = 0;
    QString code;

    // Counter and result of the acknowledgement being dispatched.
    quint16 ackCounter = 0;
    quint8 ackCode = 0;
    quint16 authCounter = 0;     // of the CMD_AUTH awaiting its answer
    bool authorising = false;    // a CMD_AUTH awaits its answer or a prompt is open
    quint16 writeCounter = 0;    // of the CMD_CONFIG_WRITE awaiting its answer
    bool writeRefused = false;   // the unit answered the write with anything but ERR_OK
    bool connectWaiting = false; // tunnelOpened() waits for the first status
    quint16 firstPingCounter = 0;
    bool firstPingResent = false; // the first status read went out more than once
    QMetaObject::Connection firstPingStatus;
    bool pollAfterAuth = false;  // the authorisation stopped a running poll
    bool sessionFailed = false;  // communicationError() was sent
    bool outcomeUnknown = false; // of the last save
    // Counters of the refusals that started an authorisation.
    QSet<quint16> handledRefusals;
    QList<QPointer<QEventLoop>> waits;
};

} // namespace moduleKQ_57K

#pragma once

#include "connector.h"
#include "portlister.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSerialPort>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace moduleKQ_57K {

// The link to a KQ-57K on its USB virtual serial port: a line protocol of
// "key?" reads and "key = value" writes. Lives in the device object's worker thread.
class LocalConnector : public Connector
{
    Q_OBJECT
public:
    enum FirmwareUploadResult
    {
        UploadOk = 0,
        UploadFileError = 1,
        UploadChecksumError = 2,
        UploadDeviceError = 3,
        // Flashed and started, the unit reports another serial number than the session's.
        UploadOtherUnit = 4
    };
    Q_ENUM(FirmwareUploadResult)

    // USB description of a KQ-57K port.
    static const char* const portDescription;

    explicit LocalConnector(QObject* parent = nullptr);
    ~LocalConnector() override;

    // Ports come from the Linux lister unless a test gives its own.
    void setPortLister(std::shared_ptr<PortLister> lister);

    void moveToWorkerThread(QThread* thread);

    // The port the session's unit was on: the one port on which a unit in its bootloader, which
    // cannot tell its serial number, is taken for it. A selection sets it too. Worker thread.
    void setSessionPort(const QString& portName);

    bool openPort();
    bool sendCommand(const QString& command, bool readReply);
    QHash<QString, QVariant> readValues(const QString& key, bool lineEnds = false);
    static QHash<QString, QVariant> parseReply(const QString& text);

    Connector::ConnectionResult checkRunMode();
    DeviceInfo readDeviceInfo();
    void decodeStatus(bool force);
    // 0 started, 1 the check failed, 2 the port or the application did not come back (or it told no
    // serial number where the session's is known), 3 it runs and reports another serial number
    // than the session's (nothing of it was emitted).
    int startApplication();
    bool enterBootloader();
    void startPolling();

    static QString formatSerialNumber(const QString& serial);
    // Indicator maps (inputs, outputs) from the three-characters-per-indicator summary.
    static QPair<QMap<QString, IoState>, QMap<QString, IoState>> decodeIoSummary(const QString& summary);
    static QString removeZoneSuffix(const QString& time);
    // The "status.system.time" line for a computer time, empty for a null or invalid one.
    static QString timeCommand(const QDateTime& dateTime);
    // The byte records of an event-log text, one per hex line in order: a pair of digits that is
    // not hexadecimal gives 0, an odd last digit is dropped; empty lines and a closing "OK" go.
    static QVector<QVector<quint8>> eventRecords(const QByteArray& logText);

    bool isConnected() const { return connected; }
    QString portName() const { return port.portName(); }
    QHash<QString, QVariant> lastStatusValues() const { return lastStatus; }

signals:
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

    void inputsVoltageChanged(Connector::Inputs);
    void timeChanged(QString time);
    void protocolVersionChanged(QString protocol);
    void firmwareChanged(QString);

    void deviceFound(DeviceInfo device);
    void allDevicesFound();
    void deviceSelectionResult(bool, DeviceInfo di);
    // Before a successful deviceSelectionResult: the port chosen.
    void unitPortSelected(QString portName);
    void firmwareWasUploaded(LocalConnector::FirmwareUploadResult);

public slots:
    void testOutput(int indext) override;
    void load(Framework::Item* topItem) override;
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

    void getSerialDevices();
    void deviceSelected(DeviceInfo di);
    void setTime(QDateTime dateTime);

    // Checks a firmware file, flashes its body through the bootloader and records the change in
    // the unit's event log; answers firmwareWasUploaded.
    void uploadFirmware(QString path);

    // Reads the unit's event log and writes one row of eventsItem per record; answers
    // eventsLoaded, false with the rows left as they were when the log could not be read.
    void loadEvents(Framework::Item* eventsItem);

private:
    enum class LineResult
    {
        Line,
        Timeout,
        ReadError
    };

    // How a command that reads its answer ended.
    enum class CommandAnswer
    {
        Confirmed,
        Refused,   // its answer was an error
        NotSent,   // nothing of it left
        Unanswered // it may have reached the unit: its answer did not come in time, or not whole
    };

    // The answer of a command that went unanswered, as getting back in step finds it: the unit
    // answers in order, so the first answer before that of the question asked to get back in
    // step is that command's.
    enum class LateAnswer
    {
        NotAwaited,
        Awaited,
        Ok,
        Refused,
        None // the question was answered first: that command never was
    };

    enum class SaveOutcome
    {
        Taken,
        Refused,
        Unknown
    };

    enum class EventsResult
    {
        Loaded,
        Failed,   // no log came in time; the line may still be there
        LineLost, // the port failed while the log came
        Abandoned // the worker was asked to stop before the rows were written
    };

    EventsResult readEvents(Framework::Item* eventsItem);

    QList<SerialPortEntry> qualifyingPorts(bool* anyPort);
    bool openForProbe(const QString& name, const char* openFailureText);
    void probePort(const QString& name);
    std::optional<QString> findPortBySerial(DeviceInfo& di);
    void selectPort(const QString& name);
    std::optional<int> readRunMode();
    QString readApplicationIdentification();
    bool reopenPort();
    // A new connection starts out of step: the unit may still be answering an earlier one.
    void portOpened(bool newConnection);
    void closePort();

    // Whether the port reports an error of its own rather than a time-out: the unit is gone
    // (unplugged, its port removed), not merely silent.
    bool portFailed() const;
    // Closes a port that failed, so that nothing more is sent into it or waited for on it;
    // every later command fails at once and the next status poll reports the broken link.
    void dropFailedPort();
    // False when the port is closed. A port closed otherwise than by failing ends the connection.
    bool portStillOpen();
    // Writes one command line; a line whose confirmation nobody reads is counted. False when
    // the line did not leave; the port is closed when it failed.
    bool writeLine(const QString& command, bool countConfirmation);
    // Reads the confirmations still due; false when one did not come before the deadline.
    bool drainConfirmations(const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Reads and drops until nothing came for the settling time; false when the port failed or
    // the unit did not fall silent before the deadline. Counts the bytes dropped.
    bool dropUntilQuiet(const QDeadlineTimer& deadline, qint64* dropped);
    static bool isProbeAnswer(const QByteArray& raw);
    // Whether the line belongs to the answer of a question for getting back in step that came after
    // the line was taken as in step: its run-mode line, then (*okDue) its "OK". Such an answer
    // is nobody's reply, wherever it comes.
    bool passLateProbeAnswer(const QByteArray& raw, bool* okDue) const;
    // Bounded by resyncMaxMs and by the exchange's deadline.
    bool resynchronise(const QDeadlineTimer& exchangeDeadline);
    // Every command starts here: false when it may not be sent, or no time is left for it.
    bool beginExchange(bool readsReply, const QDeadlineTimer& deadline);
    CommandAnswer exchangeCommand(const QString& command, bool readReply);
    // A line dropped while getting back in step: the awaited late answer, when it is one.
    void noteDropped(const QByteArray& raw);
    // The commit's answer did not come: what the unit then says and holds tells whether it took
    // the save's lines.
    SaveOutcome findOutCommit(const QStringList& lines);
    QHash<QString, QVariant> exchangeRead(const QString& key, bool lineEnds);
    void takeLateOk();
    // Reads the status into lastStatus and emits what changed; false, and nothing else done,
    // when no status came.
    bool refreshStatus(bool force);
    void applyStatus(const QHash<QString, QVariant>& reply, bool force);
    // The identity from lastStatus and a read of "config.system".
    DeviceInfo collectDeviceInfo();
    // Waits up to waitMs for each piece, and not past the deadline. A failed port is closed.
    // With sinceAnswer, the wait counts from that timer: the caller restarts it on each line that
    // belongs to an answer, so that lines of the unit's own do not keep the wait going.
    LineResult readLine(QByteArray& line, int waitMs,
                        const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                        QElapsedTimer* sinceAnswer = nullptr);
    void pausePoll();
    void resumePoll();
    void stopPoll();

    QHash<QString, QString> ports;
    QString sessionPort;
    // The serial number the selection asked for; empty for a unit chosen in its bootloader.
    QString sessionSerial;
    QSerialPort port;
    QTimer pollTimer;
    QHash<QString, QVariant> lastStatus;
    bool connected = false;

    std::shared_ptr<PortLister> lister;
    bool pollActive = false;      // the poll runs from load() until it is stopped
    int pendingConfirmations = 0; // lines written since the port opened whose "OK" is not read yet
    int refusedConfirmations = 0; // of those, answered with an error when they were read
    bool outOfStep = false;       // an answer may still be on its way: resynchronise first
    int probesOwed = 0;           // questions for getting back in step whose answer is still to come
    bool justOpened = false;      // no command went out since the port was opened for a new connection
    bool portLost = false;        // the port failed and was closed: the connection is left for the
                                  // status poll to end, so that the broken link is reported
    LateAnswer lateAnswer = LateAnswer::NotAwaited; // while a commit's missing answer is found out
};

} // namespace moduleKQ_57K

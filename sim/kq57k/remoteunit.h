#pragma once

#include "relaydevice.h"
#include "scripteddevice.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace kq57ksim {

// A KQ-57K reached through the relay: answers the remote packets from its own codec, serves
// its configuration image and event log as bulk downloads, and takes uploaded images.
// Lives in the thread of the relay that drives it.
class RemoteUnit : public QObject, public sim::RelayDevice
{
    Q_OBJECT
public:
    static constexpr int imageSize = 7186;
    static constexpr int statusSize = 107;

    // What the status block reports.
    struct Status
    {
        qint32 outputCounters[2] = {3, 4};
        qint32 inputCounters[4] = {10, 11, 12, 13};
        quint8 flags = 0x10; // bit 0, 1: outputs X, Y on; bits 4 to 7: inputs A to D active
        quint8 rssi = 21;
        qint32 credit = 250;
        quint16 smsSent = 7;
        quint16 serviceSmsSent = 2;
        quint16 voltage = 1210;
        QByteArray imei = "356938035643809";
        QByteArray operatorName = "Oskar Mobil";
        QByteArray firmware = "KQ57K123";
        QByteArray hardware = "HW2";
        QByteArray serial = "57K0A1B2C3D4E5";
    };

    // One record of the event log: its sort number and the event data as the decoder reads it
    // (up to 60 bytes, zeros after them). The file carries bytes 0 to 5 of the data, the sort
    // number (4 bytes, little-endian), then the rest, in 64 bytes.
    struct LogRecord
    {
        quint32 sortNumber = 0;
        QByteArray event; // empty: a record of zero bytes
    };
    static constexpr int logRecordSize = 64;

    struct Knobs
    {
        QByteArray requiredCode;       // empty: no code is asked for
        bool statusAtOnce = false;     // the first status read gets the status, not ACK 00
        QSet<quint8> commandErrors;    // commands answered with ACK 01
        int statusLength = statusSize; // bytes of the block sent (shorter: cut, longer: padded)
        int configFileSize = -1;       // bytes of the image served (-1: the whole image)
        bool silent = false;           // nothing is answered
        int logTailBytes = 0;          // the start of a further record after the whole ones
        bool logSilent = false;        // a log read is acknowledged, but no file follows
        bool repeatRefusals = false;   // every "not authorised" answer goes out twice
    };

    explicit RemoteUnit(QObject* parent = nullptr);
    ~RemoteUnit() override;

    void attach(Sender sendTalk, Sender sendBulk) override;
    void talk(const QByteArray& packet) override;
    void bulk(const QByteArray& command) override;

    Status status;
    Knobs knobs;
    // Faults of the bulk transfers, as the relay simulator's device side knows them.
    sim::ScriptedDevice::DownloadFaults& downloadFaults() { return transfers.downloadFaults; }
    sim::ScriptedDevice::UploadFaults& uploadFaults() { return transfers.uploadFaults; }

    QByteArray image;          // the unit's configuration
    QList<LogRecord> eventLog; // in file order; repeated sort numbers and empty records stay

    static QByteArray factoryImage();
    static QList<LogRecord> factoryLog();
    static QByteArray logRecord(const LogRecord& record);
    // The file a log read gets: the records, then the tail the knob asks for.
    QByteArray logFile() const;
    QByteArray statusBlock() const;

    // The next packet must carry the code again.
    void requireCodeAgain() { authorised = false; }
    bool isAuthorised() const { return authorised; }

    const QList<QByteArray>& received() const { return packetsIn; }
    const QList<QByteArray>& sent() const { return packetsOut; }
    // Codes offered with CMD_AUTH, and the length byte of each.
    const QList<QByteArray>& offeredCodes() const { return codes; }
    const QList<int>& codeLengthBytes() const { return lengthBytes; }
    // Bulk commands from the host (BULK_INIT of an upload, maps, blocks, EOF).
    const QList<QByteArray>& hostBulkCommands() const { return transfers.bulkCommands(); }
    // Images taken by a finished upload.
    int appliedImages() const { return applied; }
    // Packet names and counters, in and out; never their contents.
    const QStringList& log() const { return lines; }
    void clearLogs();

public slots:
    // A new tunnel session: the first status read is acknowledged, a code is asked again.
    void sessionOpened();

private:
    void answer(const QByteArray& packet);
    void ack(quint16 counter, quint8 result);
    void send(const QByteArray& packet);
    void serve(const QByteArray& file);
    void command(quint8 subCode);
    static QString name(quint8 command);

    Sender toTalk;
    Sender toBulk;
    sim::ScriptedDevice transfers;
    bool authorised = false;
    bool statusAcknowledged = false;
    bool expectUpload = false;
    int applied = 0;
    int uploadsSeen = 0;
    QList<QByteArray> packetsIn;
    QList<QByteArray> packetsOut;
    QList<QByteArray> codes;
    QList<int> lengthBytes;
    QStringList lines;
};

} // namespace kq57ksim

#pragma once

#include "tunnelprotocol.h"

#include <QBitArray>
#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace core {

// One file moved in numbered blocks over the tunnel's BULK frames, in one direction.
// It has no transport: commands leave through sendVorxData. It reports exactly one result.
class Bulk : public QObject
{
    Q_OBJECT

public:
    // A download's block fits one datagram of the tunnel; its file is far below this bound
    // (the largest real one, the configuration image, has 7186 bytes).
    static constexpr int dataHeaderSize = 7; // BULK_DATA before its data, code byte included
    static constexpr int maxBlockSize =
        tunnel::maxDatagram - tunnel::headerSize - tunnel::trailerSize - dataHeaderSize;
    static constexpr qint64 maxFileSize = 1 << 20;

    explicit Bulk(QObject* parent = nullptr);

    void receiveDownload(const QByteArray& payload);
    void receiveUpload(const QByteArray& payload);
    void startUpload(const QByteArray& data, quint16 session, quint16 blockSize, int dataType);

    // Name for the diagnostics, or empty for the data commands, which are not logged.
    static QString bulkCommandName(const QByteArray& payload);

signals:
    void downloadFinished(QByteArray data);
    void uploadFinished(bool status);
    void sendVorxData(QByteArray data);
    void setLoaderMax(int);
    void setLoaderValue(int);

private slots:
    void sendInit();
    void dataTimeout();
    void fakeDownloadEof();

private:
    enum class UploadWait
    {
        FirstMap,
        NextMap
    };

    bool markBlock(quint16 index);
    void sendMap(quint16 session);
    void takeMap(const QByteArray& payload);
    int requestedBlocks() const;
    bool sendDataBlocks();
    void sendEof();
    void handleEof();
    void storeBlock(const QByteArray& payload);
    void transferTimeout();
    void finishDownload(const QByteArray& data);
    void finishUpload(bool status);

    quint8 iterations = 0;
    bool initialised = false;
    quint16 session = 0;
    quint16 blockSize = 0;
    quint16 blockCount = 0;
    int receivedBlocks = 0;
    int lastBlockLength = -1; // length of the last block at its first receipt, -1 before
    int dataType = 0;
    QTimer eofGuard;
    QTimer transferTimer;
    int initAttempts = 0;
    int eofRepeats = 0;      // upload: BULK_EOF sent again since the last map with progress
    int fewestRequested = 0; // fewest blocks an upload's maps asked for so far
    QBitArray sentOnce;      // upload: blocks that went out at least once
    int unsentBlocks = 0;    // upload: blocks that never went out
    QByteArray bitmap;
    QByteArray buffer;
    bool upload = false;
    UploadWait uploadWait = UploadWait::FirstMap;
    bool finished = false;
};

} // namespace core

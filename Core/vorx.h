#pragma once

#include "deviceinfo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUdpSocket>

#include <functional>

class QTimer;

namespace core {

class Bulk;

// The host's tunnel to a remote device through the relay: opens the session, carries
// the plug-in's packets in TALK frames and its files in BULK frames, and closes it.
class Vorx : public QObject
{
    Q_OBJECT

public:
    Vorx(const VorxParameters& parameters, QObject* parent = nullptr);
    ~Vorx() override;

    // The frame codec, free of any socket.
    static QByteArray encodeFrame(bool ms, quint8 sessionByte, quint32 deviceId, int type,
                                  const QByteArray& payload);
    // Validates one datagram; returns header and payload unscrambled, or empty.
    static QByteArray parseDatagram(const QByteArray& datagram);
    static bool checkCrc(const QByteArray& datagram);
    static void scrambleFrame(QByteArray& frame);
    static void unscrambleFrame(QByteArray& frame);
    static quint16 frameCrc16(const unsigned char* data, int length);
    static QString protocolName(int type);

    // The opening's pieces that depend only on their inputs.
    static quint64 fnv1a64(const QByteArray& bytes);
    static QByteArray sessionProof(quint32 sessionValue, const QByteArray& keyText);
    static QByteArray maskPhoneNumber(const QByteArray& phone, const QByteArray& keyText);
    // PKCS#1 v1.5 with the PEM public key; empty when the key is unusable.
    static QByteArray rsaEncryptInit(const QByteArray& plain, const QByteArray& publicKeyPem);

    QByteArray buildFrame(int type, const QByteArray& payload) const;
    QByteArray readFrame();

signals:
    void connected(bool state);
    void talkPacket(QByteArray packet);
    void recievedBulkFile(QByteArray packet);
    void uploadedBulkFile(bool);
    void uploaded(qint64 bytes);
    void recieved(qint64 bytes);
    void setLoaderTimer(const QTimer*);
    void setLoaderMax(int);
    void setLoaderValue(int);

public slots:
    void connectToDevice();
    void sendData(QByteArray data);
    void bulkDownloadToBeStarted();
    void closeSession();
    void uploadBulk(QByteArray data, int protoLen, int dataType);

private slots:
    void readData();
    void bulkDownloadFinished(QByteArray recievedData);
    void bulkUploadFinished(bool state);
    void sendBulkData(QByteArray data);

private:
    enum Direction
    {
        Download = 0,
        Upload = 1,
        None = 2
    };

    bool initSession();
    void sendAuth();
    bool authorisePhone(const QByteArray& phone);
    void handleFrame(const QByteArray& frame);
    void sendFrame(const QByteArray& frame);
    // Sends (when given) and waits for the first valid frame from the relay that is not a copy
    // of an earlier answer of this opening, resending (when given) until it comes; empty at the
    // deadline.
    QByteArray awaitAnswer(int timeoutMs, const std::function<void()>& timedOut,
                           const std::function<void()>& send, const std::function<void()>& resend);
    void discardTransfer();
    Bulk* newTransfer(Direction newDirection);
    QByteArray proof() const;

    QString rk;
    QString phone;
    QString address;
    quint16 port = 0;
    int enc = 0;
    bool ms = false;
    bool sessionHack = false;
    QUdpSocket socket;
    QHostAddress relayAddress;
    QPointer<Bulk> transfer;
    Direction direction = None;
    quint8 sessionByte;
    quint32 deviceId = 0;
    quint32 sessionValue = 0;
    QByteArray keyText;
    QByteArray relayPublicKey;
    QList<QByteArray> openingAnswers; // frames accepted by the opening waits so far
};

} // namespace core

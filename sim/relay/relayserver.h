#pragma once

#include "relaycodec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUdpSocket>

namespace sim {

class RelayDevice;

// The relay on a loopback UDP port: opens sessions (INIT, CON1, CON2), passes TALK and
// BULK between the host and a device, records what it decoded, and misbehaves on request.
class RelayServer : public QObject
{
    Q_OBJECT

public:
    struct Keys
    {
        QByteArray privatePem;
        QByteArray keyText;     // every port but the alternative one
        QByteArray keyText8082; // the alternative port
    };

    enum class AuthShape
    {
        Normal,
        Type10, // type code 10: still an AUTH by its low three bits
        Short,  // no session value
        Missing // no answer to INIT
    };

    // Next datagrams in one direction: dropped, sent twice or held back.
    struct DatagramFaults
    {
        int drop = 0;
        int duplicate = 0;
        int delay = 0;
        int delayMs = 0;
    };

    struct Faults
    {
        DatagramFaults toHost;
        DatagramFaults fromHost;
        AuthShape auth = AuthShape::Normal;
        bool zeroSessionInHeartbeat = false; // then talks with session byte 1
        bool answerFromOtherSocket = false;
        bool silent = false; // answers nothing at all
    };

    // One datagram on the wire, for the benchmark's plain replay.
    struct Traffic
    {
        bool fromHost;
        int size;
    };

    struct LoggedFrame
    {
        qint64 msecs;
        RelayFrame frame;
    };

    explicit RelayServer(const Keys& keys, QObject* parent = nullptr);
    ~RelayServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;

    void setDevice(RelayDevice* device);
    // Empty or negative: anything is accepted.
    void expectRegistration(const QByteArray& rk) { expectedRk = rk; }
    void expectPhone(const QByteArray& normalisedPhone) { expectedPhone = normalisedPhone; }
    void expectEnc(int enc) { expectedEnc = enc; }
    void expectMs(bool ms) { expectedMs = ms; }

    Faults faults;

    // Injection towards the host (the last host that sent INIT).
    void sendDatagram(const QByteArray& datagram);
    void sendFrame(quint8 typeByte, const QByteArray& payload);
    void sendCustomFrame(quint8 sessionByte, quint32 deviceId, quint8 typeByte, const QByteArray& payload,
                         int lengthField = -1);
    void sendClose();

    quint8 sessionByte() const { return currentSessionByte; }
    quint32 deviceId() const { return currentDeviceId; }
    quint32 currentSessionValue() const { return sessionValue; }
    bool isOpen() const { return open; }

    const QList<LoggedFrame>& frames() const { return log; }
    QList<RelayFrame> framesOfType(int type) const;
    const QList<QByteArray>& closeProofs() const { return closes; }
    QByteArray expectedProof(quint32 sessionValue) const;
    const QStringList& events() const { return eventLog; }
    const QList<Traffic>& traffic() const { return wire; }
    QByteArray lastInitKeyText() const { return initKeyText; }
    QByteArray lastInitRegistration() const { return initRegistration; }
    void clearLogs();

signals:
    void frameDecoded(const sim::RelayFrame& frame);
    void sessionOpened();

private:
    void readPending();
    void handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    void handleInit(const RelayFrame& frame, const QHostAddress& sender, quint16 senderPort);
    void handleCon1(const RelayFrame& frame);
    void handleCon2(const RelayFrame& frame);
    void handleSession(const RelayFrame& frame);
    void transmit(const QByteArray& datagram);
    void put(const QByteArray& datagram);
    QByteArray keyForPort() const;
    quint8 flagsFor(quint8 typeByte) const;
    void event(const QString& text);

    Keys keys;
    QUdpSocket socket;
    QUdpSocket otherSocket;
    RelayDevice* device = nullptr;
    QByteArray expectedRk;
    QByteArray expectedPhone;
    int expectedEnc = -1;
    bool expectedMs = false;

    QHostAddress peer;
    quint16 peerPort = 0;
    quint8 currentSessionByte = 0;
    quint32 currentDeviceId = 0;
    quint32 sessionValue = 0;
    bool con1Ok = false;
    bool open = false;
    quint8 nextSessionByte = 0x21;

    QElapsedTimer clock;
    QList<LoggedFrame> log;
    QList<QByteArray> closes;
    QStringList eventLog;
    QList<Traffic> wire;
    QByteArray initKeyText;
    QByteArray initRegistration;
};

} // namespace sim

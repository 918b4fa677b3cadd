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

// The relay on a loopback UDP port: opens sessions (INIT, CON1, CON2; a repeated request gets
// its answer again within the same session), passes TALK and BULK between the host and a device,
// records what it decoded, and misbehaves on request.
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

    // One extra datagram put just before the next answer of a given type.
    enum class Stray
    {
        None,
        ForeignSender, // the answer itself, from another port
        BadTrailer,    // the answer with a broken trailer
        RepeatLast     // the datagram sent to the host before it, once more
    };
    struct StrayFault
    {
        Stray kind = Stray::None;
        int beforeType = 0; // type code of the answer it precedes
    };

    struct Faults
    {
        DatagramFaults toHost;
        DatagramFaults fromHost;
        AuthShape auth = AuthShape::Normal;
        bool zeroSessionInHeartbeat = false; // then talks with session byte 1
        bool answerFromOtherSocket = false;
        bool silent = false; // answers nothing at all
        StrayFault stray;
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

    // Binds port on a loopback address (any address of 127/8 serves) without sharing it, so a
    // port that another socket holds is refused rather than shared.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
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
    // Every datagram put on the wire towards the host, in order.
    const QList<QByteArray>& datagramsToHost() const { return sentToHost; }
    QByteArray lastInitKeyText() const { return initKeyText; }
    QByteArray lastInitRegistration() const { return initRegistration; }
    void clearLogs();

signals:
    void frameDecoded(const sim::RelayFrame& frame);
    void sessionOpened();

private:
    void readPending();
    void handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    void handleInit(const RelayFrame& frame, const QByteArray& datagram, const QHostAddress& sender,
                    quint16 senderPort);
    void handleCon1(const RelayFrame& frame);
    void handleCon2(const RelayFrame& frame);
    void handleSession(const RelayFrame& frame);
    void transmit(const QByteArray& datagram);
    void sendStray(const QByteArray& answer);
    void put(const QByteArray& datagram);
    QByteArray keyForPort() const;
    quint8 flagsFor(quint8 typeByte) const;
    void logEvent(const QString& text);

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
    quint8 openingSessionByte = 0; // given in the INIT answer
    bool open = false;
    // The opening's last requests and answers, to answer a repeat in the same session.
    QByteArray lastInit;
    QByteArray lastAuth;
    QByteArray lastCon2;
    QByteArray lastHeartbeat;
    quint8 nextSessionByte = 0x21;

    QElapsedTimer clock;
    QList<LoggedFrame> log;
    QList<QByteArray> closes;
    QStringList eventLog;
    QList<Traffic> wire;
    QList<QByteArray> sentToHost;
    QByteArray initKeyText;
    QByteArray initRegistration;
};

} // namespace sim

/*
 * Plays the relay's side of the tunnel on a UDP socket: it opens a session through INIT, CON1 and
 * CON2, then passes TALK and BULK payloads to a device. Incoming datagrams go from readPending
 * through handleDatagram to a handler for their type; outgoing frames go through sendCustomFrame,
 * transmit and put. The handlers share the peer, the session and device numbers and copies of the
 * last accepted requests and their answers, which let a repeat be answered with the same bytes.
 * Faults are applied on both paths, and the logs record what happened.
 */
#include "relayserver.h"

#include "relaydevice.h"
#include "relaykeys.h"
#include "tunnelprotocol.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace sim {

namespace proto = core::tunnel;

namespace {
quint8 typeByteOf(int type)
{
    return quint8(proto::typeOffset + type);
}
} // namespace

RelayServer::RelayServer(const Keys& relayKeys, QObject* parent) : QObject(parent), keys(relayKeys)
{
    clock.start();
    connect(&socket, &QUdpSocket::readyRead, this, &RelayServer::readPending);
    // Datagrams sent to the second port are read and thrown away, because Qt does not signal
    // readyRead again while one is left unread.
    connect(&otherSocket, &QUdpSocket::readyRead, this, [this] {
        while (otherSocket.hasPendingDatagrams())
            otherSocket.receiveDatagram();
    });
}

RelayServer::~RelayServer() = default;

bool RelayServer::listen(quint16 port, const QHostAddress& address)
{
    // Both sockets must bind. DontShareAddress makes a port that is already in use an error
    // instead of sharing it.
    return socket.bind(address, port, QAbstractSocket::DontShareAddress) &&
           otherSocket.bind(address, 0, QAbstractSocket::DontShareAddress);
}

quint16 RelayServer::port() const
{
    return socket.localPort();
}

void RelayServer::setDevice(RelayDevice* newDevice)
{
    // A replaced device is not told and keeps the senders it was given. They refer to this relay,
    // so it must outlive their use, and they take the session values current at the time of each
    // call.
    device = newDevice;
    if (!device)
        return;
    device->attach([this](const QByteArray& packet) { sendFrame(typeByteOf(proto::Talk), packet); },
                   [this](const QByteArray& command) { sendFrame(typeByteOf(proto::Bulk), command); });
}

QList<RelayFrame> RelayServer::framesOfType(int type) const
{
    QList<RelayFrame> out;
    for (const LoggedFrame& logged : log)
        if (logged.frame.type() == type)
            out.append(logged.frame);
    return out;
}

QByteArray RelayServer::expectedProof(quint32 value) const
{
    return relaycodec::proof(value, keyForPort());
}

// Empties the records and leaves the session alone. With sentToHost empty, a RepeatLast stray has
// nothing to send until the next datagram goes out.
void RelayServer::clearLogs()
{
    log.clear();
    closes.clear();
    eventLog.clear();
    wire.clear();
    sentToHost.clear();
}

void RelayServer::logEvent(const QString& text)
{
    eventLog.append(text);
}

QByteArray RelayServer::keyForPort() const
{
    // The key text depends on the bound port, so the proof and the INIT test are meaningful after
    // listen.
    return port() == proto::alternativeKeyPort ? keys.keyText8082 : keys.keyText;
}

quint8 RelayServer::flagsFor(quint8 typeByte) const
{
    // This must stay the same rule as in relaycodec::decode, so that both directions carry the
    // flag on the same types.
    const bool ms = expectedMs && (typeByte & 0x0F) > proto::Heartbeat;
    return quint8(proto::flagsNibble | (ms ? proto::flagsMs : 0));
}

void RelayServer::readPending()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        const QByteArray data = datagram.data();
        // The size is recorded before the faults act, so dropped datagrams count here; a
        // duplicated one counts once.
        wire.append({true, data.size()});
        DatagramFaults& in = faults.fromHost;
        // The counters are used up in the order drop, duplicate, delay. A dropped datagram leaves
        // the other two untouched, while one that is both duplicated and delayed arrives twice
        // after the same wait.
        if (in.drop > 0) {
            --in.drop;
            logEvent(QStringLiteral("dropped from host"));
            continue;
        }
        int copies = 1;
        if (in.duplicate > 0) {
            --in.duplicate;
            copies = 2;
        }
        const QHostAddress sender = datagram.senderAddress();
        const quint16 senderPort = quint16(datagram.senderPort());
        if (in.delay > 0) {
            --in.delay;
            QPointer<RelayServer> self(this);
            // The values are captured by copy because the loop has moved on when the timer fires,
            // and later datagrams may overtake this one. Handling the first copy emits signals
            // whose slots could delete the relay, so self is tested before each copy.
            QTimer::singleShot(in.delayMs, this, [=] {
                for (int i = 0; i < copies && self; ++i)
                    handleDatagram(data, sender, senderPort);
            });
            continue;
        }
        for (int i = 0; i < copies; ++i)
            handleDatagram(data, sender, senderPort);
    }
}

void RelayServer::handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort)
{
    RelayFrame frame;
    const QByteArray error = relaycodec::decode(datagram, expectedMs, &frame);
    if (!error.isEmpty()) {
        logEvent(QStringLiteral("rejected: ") + QString::fromLatin1(error));
        return;
    }
    // Logging and the signal come before the silent test, so a silent relay still shows what it
    // received.
    log.append({clock.elapsed(), frame});
    emit frameDecoded(frame);
    if (faults.silent)
        return;
    switch (frame.type()) {
    case proto::Init:
        handleInit(frame, datagram, sender, senderPort);
        break;
    case proto::Con1:
        handleCon1(frame);
        break;
    case proto::Con2:
        handleCon2(frame);
        break;
    default:
        handleSession(frame);
    }
}

void RelayServer::handleInit(const RelayFrame& frame, const QByteArray& datagram, const QHostAddress& sender,
                             quint16 senderPort)
{
    // A repeat of the opening request (its answer or the request itself was lost) gets the same
    // answer, and the session it opened stays.
    if (!lastInit.isEmpty() && datagram == lastInit && sender == peer && senderPort == peerPort) {
        logEvent(QStringLiteral("INIT repeated"));
        if (!lastAuth.isEmpty())
            transmit(lastAuth);
        return;
    }
    // A new INIT ends the old session before it has been checked, and its sender becomes the peer.
    // If it is then refused, the session stays closed, and the empty lastInit makes CON1 and CON2
    // fail until a good INIT comes.
    open = false;
    lastInit.clear();
    lastAuth.clear();
    lastCon2.clear();
    lastHeartbeat.clear();
    peer = sender;
    peerPort = senderPort;
    // The payload is one enc byte and one RSA block, and the length field must say the same.
    if (frame.payload.size() != 1 + proto::rsaBlockSize || frame.length != frame.payload.size()) {
        logEvent(QStringLiteral("INIT: bad size"));
        return;
    }
    const int enc = quint8(frame.payload.at(0));
    // A negative expectedEnc accepts any value; the mask brings the expected one down to a byte,
    // as on the wire.
    if (expectedEnc >= 0 && enc != (expectedEnc & 0xFF)) {
        logEvent(QStringLiteral("INIT: wrong enc"));
        return;
    }
    const QByteArray plain = relayDecrypt(keys.privatePem, frame.payload.mid(1));
    const QByteArray key = keyForPort();
    // The decrypted block is the registration code followed by the key text. An empty key needs
    // its own test because endsWith is true for it, and an empty plain text covers a failed
    // decryption.
    if (plain.isEmpty() || key.isEmpty() || !plain.endsWith(key)) {
        logEvent(QStringLiteral("INIT: wrong key text"));
        initKeyText.clear();
        return;
    }
    initKeyText = key;
    // What precedes the key text is the code: 14 plain bytes with a key text of 8 leave 6.
    initRegistration = plain.left(plain.size() - key.size());
    if (!expectedRk.isEmpty() && initRegistration != expectedRk) {
        logEvent(QStringLiteral("INIT: wrong registration"));
        return;
    }
    currentSessionByte = nextSessionByte++;
    // Kept apart because CON2 changes currentSessionByte, while late copies of CON1 and CON2 still
    // carry this one.
    openingSessionByte = currentSessionByte;
    // The top byte is fixed at 0x0A and the lower 24 bits are random.
    currentDeviceId = 0x0A000000u | (QRandomGenerator::global()->generate() & 0xFFFFFF);
    sessionValue = QRandomGenerator::global()->generate();
    // Stored after all tests have passed, so a refused INIT that comes again is tested anew and
    // not taken for a repeat.
    lastInit = datagram;
    logEvent(QStringLiteral("INIT ok"));

    QByteArray value;
    for (int i = 0; i < 4; ++i)
        value.append(char((sessionValue >> (8 * i)) & 0xFF));
    const auto answer = [&](quint8 typeByte, const QByteArray& payload) {
        // The answer is kept before sending, so a repeated INIT can get it even when a fault drops
        // the first copy. With AuthShape::Missing nothing is kept, and a repeat stays unanswered
        // too.
        lastAuth =
            relaycodec::encode(flagsFor(typeByte), currentSessionByte, currentDeviceId, typeByte, payload);
        sendFrame(typeByte, payload);
    };
    switch (faults.auth) {
    case AuthShape::Normal:
        answer(typeByteOf(proto::Auth), value);
        break;
    case AuthShape::Type10:
        answer(typeByteOf(proto::CfgAuth), value);
        break;
    case AuthShape::Short:
        answer(typeByteOf(proto::Auth), QByteArray());
        break;
    case AuthShape::Missing:
        break;
    }
}

// Logs the outcome and changes no state.
void RelayServer::handleCon1(const RelayFrame& frame)
{
    // The opening's frames carry the session byte of the INIT answer, also when a copy comes
    // after the session opened.
    const bool ok = !lastInit.isEmpty() && frame.sessionByte == openingSessionByte &&
                    frame.deviceId == currentDeviceId && frame.payload == expectedProof(sessionValue);
    if (open && ok)
        logEvent(QStringLiteral("CON1 repeated"));
    else
        logEvent(ok ? QStringLiteral("CON1 ok") : QStringLiteral("CON1: wrong proof"));
}

void RelayServer::handleCon2(const RelayFrame& frame)
{
    if (open) {
        // Its answer was lost: the same answer again, in the same session.
        if (!lastCon2.isEmpty() && frame.payload == lastCon2 && frame.sessionByte == openingSessionByte) {
            logEvent(QStringLiteral("CON2 repeated"));
            // The stored bytes go straight to transmit, so the repeat is identical and does not
            // set off a stray.
            transmit(lastHeartbeat);
        } else {
            logEvent(QStringLiteral("CON2: wrong proof"));
        }
        return;
    }
    // CON2 carries the proof itself, so a lost CON1 (which has no answer, and so is never sent
    // again) does not keep the session shut.
    if (lastInit.isEmpty() || frame.sessionByte != openingSessionByte || frame.deviceId != currentDeviceId ||
        frame.payload.left(4) != expectedProof(sessionValue)) {
        logEvent(QStringLiteral("CON2: wrong proof"));
        return;
    }
    // The first four bytes are the proof and the rest is the masked phone. A payload shorter than
    // four bytes has already failed the comparison above.
    const QByteArray phone = relaycodec::unmaskPhone(frame.payload.mid(4), keyForPort());
    if (!expectedPhone.isEmpty() && phone != expectedPhone) {
        logEvent(QStringLiteral("CON2: wrong phone"));
        return;
    }
    logEvent(QStringLiteral("CON2 ok"));
    // The low six bits on top of 0x40 give 0x40 to 0x7F: session byte 0x03 becomes 0x43. The
    // result is never 0 by itself, so a zero comes from the fault alone.
    const quint8 heartbeatByte =
        faults.zeroSessionInHeartbeat ? 0 : quint8(0x40 + (currentSessionByte & 0x3F));
    const quint8 heartbeatType = typeByteOf(proto::Heartbeat);
    lastCon2 = frame.payload;
    lastHeartbeat = relaycodec::encode(flagsFor(heartbeatType), heartbeatByte, currentDeviceId, heartbeatType,
                                       QByteArray());
    // The new byte is passed explicitly, as currentSessionByte still holds the opening one here.
    sendCustomFrame(heartbeatByte, currentDeviceId, heartbeatType, QByteArray());
    // After a zero heartbeat the session goes on with byte 1. The byte and open are set before the
    // signal, so a slot that sends at once uses the new session.
    currentSessionByte = heartbeatByte == 0 ? 1 : heartbeatByte;
    open = true;
    emit sessionOpened();
}

void RelayServer::handleSession(const RelayFrame& frame)
{
    // After CON2 the session runs on the heartbeat's byte, so a frame still carrying the opening
    // byte is ignored here unless the two are equal.
    if (!open || frame.sessionByte != currentSessionByte || frame.deviceId != currentDeviceId) {
        logEvent(QStringLiteral("foreign session frame ignored"));
        return;
    }
    switch (frame.type()) {
    case proto::Talk:
        // A payload longer than the length field is cut to it, a shorter one refused: with length
        // 10, 12 bytes pass on 10 and 8 bytes pass on none.
        if (frame.payload.size() < frame.length) {
            logEvent(QStringLiteral("TALK: short"));
            return;
        }
        if (device)
            device->talk(frame.payload.left(frame.length));
        break;
    case proto::Bulk:
        // The whole payload goes to the device here, whatever the length field says, and an empty
        // one is skipped.
        if (device && !frame.payload.isEmpty())
            device->bulk(frame.payload);
        break;
    case proto::Close:
        // CLOSE is recorded and the session stays open; a new INIT is what closes it.
        closes.append(frame.payload);
        logEvent(QStringLiteral("CLOSE"));
        break;
    default:
        logEvent(QStringLiteral("unexpected type %1").arg(frame.type()));
    }
}

// Sends bytes as given, without encoding or strays; the faults in transmit still apply.
void RelayServer::sendDatagram(const QByteArray& datagram)
{
    transmit(datagram);
}

void RelayServer::sendFrame(quint8 typeByte, const QByteArray& payload)
{
    sendCustomFrame(currentSessionByte, currentDeviceId, typeByte, payload);
}

void RelayServer::sendCustomFrame(quint8 sessionByte, quint32 id, quint8 typeByte, const QByteArray& payload,
                                  int lengthField)
{
    const QByteArray datagram =
        relaycodec::encode(flagsFor(typeByte), sessionByte, id, typeByte, payload, lengthField);
    // The stray goes out before the real frame and is built from it, so the host meets the false
    // datagram first.
    if (faults.stray.kind != Stray::None && (typeByte & 0x0F) == faults.stray.beforeType)
        sendStray(datagram);
    transmit(datagram);
}

void RelayServer::sendStray(const QByteArray& answer)
{
    const Stray kind = faults.stray.kind;
    // The kind is copied and the fault cleared before anything is sent, so one setting gives one
    // stray.
    faults.stray = StrayFault();
    switch (kind) {
    case Stray::ForeignSender:
        faults.answerFromOtherSocket = true;
        transmit(answer);
        faults.answerFromOtherSocket = false;
        logEvent(QStringLiteral("stray from another port"));
        break;
    case Stray::BadTrailer: {
        QByteArray broken = answer;
        // Flipping one bit in the last byte spoils the CRC and leaves the rest of the frame
        // intact.
        broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x01);
        transmit(broken);
        logEvent(QStringLiteral("stray with a bad trailer"));
        break;
    }
    case Stray::RepeatLast:
        if (!sentToHost.isEmpty())
            transmit(sentToHost.last());
        logEvent(QStringLiteral("stray repeat"));
        break;
    case Stray::None:
        break;
    }
}

void RelayServer::sendClose()
{
    sendFrame(typeByteOf(proto::Close), expectedProof(sessionValue));
}

void RelayServer::transmit(const QByteArray& datagram)
{
    // There is no peer until the first INIT arrives, so earlier frames are discarded.
    if (peer.isNull() || faults.silent)
        return;
    DatagramFaults& out = faults.toHost;
    if (out.drop > 0) {
        --out.drop;
        logEvent(QStringLiteral("dropped to host"));
        return;
    }
    // The comma expression uses up one duplicate and yields 2.
    const int copies = out.duplicate > 0 ? (--out.duplicate, 2) : 1;
    if (out.delay > 0) {
        --out.delay;
        // The datagram is copied into the timer, but put reads the peer when it fires, so a
        // delayed datagram goes to whoever is the peer by then.
        QTimer::singleShot(out.delayMs, this, [this, datagram, copies] {
            for (int i = 0; i < copies; ++i)
                put(datagram);
        });
        return;
    }
    for (int i = 0; i < copies; ++i)
        put(datagram);
}

void RelayServer::put(const QByteArray& datagram)
{
    QUdpSocket& from = faults.answerFromOtherSocket ? otherSocket : socket;
    from.writeDatagram(datagram, peer, peerPort);
    // Recording happens at the moment of writing: dropped datagrams do not appear, duplicates
    // appear twice, and delayed ones stand in the order they were written.
    wire.append({false, datagram.size()});
    sentToHost.append(datagram);
}

} // namespace sim

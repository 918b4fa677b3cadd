/*
 * Carries talk and bulk data to a device over UDP by way of a relay. connectToDevice runs the
 * opening as two blocking waits: Init is answered by Auth, then Con1 and Con2 go out and a
 * Heartbeat grants the session. From then on readyRead drives readData and handleFrame, which emit
 * talk payloads and pass bulk payloads to the current Bulk object. The opening sets sessionByte,
 * deviceId and sessionValue, which later frames and proofs are built from. Waits and signals can
 * run code that deletes the tunnel, hence the QPointer checks after them.
 */
#include "vorx.h"

#include "bulk.h"
#include "remotetiming.h"
#include "tunnelprotocol.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QHostInfo>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QtEndian>

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <array>
#include <memory>

namespace core {

namespace {
constexpr int maxPayload = 0xFFFF;
constexpr int maskedPositions = 16;
// The session value is read as four bytes from offset 10, so an answer needs 14 bytes.
constexpr int initAnswerSize = 14;

// Entry i is the remainder of the single byte i, taken low bit first. For i = 1 the first step
// gives 0x8408, three shifts give 0x1081, the next step 0x8C48 and three more shifts 0x1189.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<quint16, 256> crcTable = makeCrcTable();

const uchar* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

QString openSslError()
{
    // Takes the oldest queued error and drops the rest, so that the next report does not show a
    // stale one.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QStringLiteral("unknown error");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
} // namespace

Vorx::Vorx(const VorxParameters& parameters, QObject* parent)
    : QObject(parent), rk(parameters.rk), phone(parameters.phone), address(parameters.address),
      port(quint16(parameters.port)), enc(parameters.enc), ms(parameters.ms),
      sessionHack(parameters.sessionHack), sessionByte(tunnel::initialSessionByte)
{
    qDebug() << "address" << address;
    qDebug() << "enc" << enc;
    qDebug() << "ms" << ms;
    qDebug() << "phone" << phone;
    qDebug() << "port" << port;
    qDebug() << "sessionHack" << sessionHack;

    // The keys are shared with the relay service; they live in the host's settings.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.beginGroup(QStringLiteral("Remote"));
    const QString keyName =
        port == tunnel::alternativeKeyPort ? QStringLiteral("keyText8082") : QStringLiteral("keyText");
    keyText = settings.value(keyName).toString().toUtf8();
    relayPublicKey = settings.value(QStringLiteral("relayPublicKey")).toString().toUtf8();
    settings.endGroup();

    // Dual-stack, in case the lookup gives an IPv6 address.
    if (!socket.bind(QHostAddress(QHostAddress::Any), 0))
        qDebug() << "bind failed:" << socket.errorString();

    // Blocks until the lookup ends. After a failed one relayAddress stays null, which sendFrame
    // checks before each write.
    const QHostInfo info = QHostInfo::fromName(address);
    if (!info.addresses().isEmpty())
        relayAddress = info.addresses().constFirst();
}

Vorx::~Vorx()
{
    disconnect(&socket, &QUdpSocket::readyRead, this, &Vorx::readData);
    // Keeps the farewell frame below from emitting uploaded() out of a dying object. Qt emits
    // destroyed() even while signals are blocked, and awaitAnswer needs it to leave its loop.
    blockSignals(true);
    closeSession();
    discardTransfer();
    socket.close();
}

// ---- frame codec ----

quint16 Vorx::frameCrc16(const unsigned char* data, int length)
{
    // Starts from all ones and returns the complement, so zero bytes give 0 and "123456789" gives
    // 0x906E.
    quint16 crc = 0xFFFF;
    for (int i = 0; i < length; ++i)
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF]);
    return quint16(~crc);
}

void Vorx::scrambleFrame(QByteArray& frame)
{
    uchar* p = reinterpret_cast<uchar*>(frame.data());
    // Runs forward because each byte is mixed with its already scrambled predecessor. Byte 0 stays
    // as it is, so the frame marker is readable either way.
    for (int i = 1; i < frame.size(); ++i)
        p[i] ^= p[i - 1] ^ tunnel::scrambleTable[p[i - 1]];
}

void Vorx::unscrambleFrame(QByteArray& frame)
{
    uchar* s = reinterpret_cast<uchar*>(frame.data());
    // Runs backward so that s[i - 1] is still scrambled when byte i needs it; a forward pass would
    // mix in plain bytes.
    for (int i = frame.size() - 1; i >= 1; --i)
        s[i] ^= s[i - 1] ^ tunnel::scrambleTable[s[i - 1]];
}

bool Vorx::checkCrc(const QByteArray& datagram)
{
    if (datagram.size() < tunnel::trailerSize)
        return false;
    const int body = datagram.size() - tunnel::trailerSize;
    // The CRC covers the scrambled bytes. A datagram with nothing but a zero trailer passes here,
    // since no bytes give 0; parseDatagram then refuses the empty frame.
    return frameCrc16(bytesOf(datagram), body) == qFromLittleEndian<quint16>(bytesOf(datagram) + body);
}

QString Vorx::protocolName(int type)
{
    static const char* const names[] = {"PROTO_INIT", "PROTO_AUTH",    "PROTO_CON1",  "PROTO_CON2",
                                        "PROTO_HB",   "PROTO_TALK",    "PROTO_CLOSE", "PROTO_BLUK",
                                        "PROTO_CFG",  "PROTO_CFG_AUTH"};
    if (type >= tunnel::Init && type <= tunnel::CfgAuth)
        return QString::fromLatin1(names[type - 1]);
    return QStringLiteral("Unknown protocol:") + QString::number(type);
}

// Layout: byte 0 marker, 1 flags, 2 session, 3 to 6 device id, 7 type, 8 and 9 payload length,
// then the payload and the CRC, numbers low byte first. Scrambling comes before the CRC, so a
// receiver can check a datagram without unscrambling it. A payload over 65535 bytes does not fit
// the length field and gives an empty result, which sendFrame ignores.
QByteArray Vorx::encodeFrame(bool ms, quint8 sessionByte, quint32 deviceId, int type,
                             const QByteArray& payload)
{
    if (payload.size() > maxPayload) {
        qDebug() << "Payload too long for a frame:" << payload.size();
        return QByteArray();
    }
    QByteArray frame(tunnel::headerSize, '\0');
    uchar* h = reinterpret_cast<uchar*>(frame.data());
    h[0] = tunnel::frameMarker;
    h[1] = tunnel::flagsNibble | ((ms && type > tunnel::Heartbeat) ? tunnel::flagsMs : 0);
    h[2] = sessionByte;
    qToLittleEndian<quint32>(deviceId, h + 3);
    h[7] = uchar(tunnel::typeOffset + type);
    qToLittleEndian<quint16>(quint16(payload.size()), h + 8);
    frame.append(payload);
    scrambleFrame(frame);
    const quint16 crc = frameCrc16(bytesOf(frame), frame.size());
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// Returns the plain frame without its trailer, or an empty array. A frame that is not empty holds
// a whole header, so callers read header bytes without checking the size. The length field is not
// compared with the payload here.
QByteArray Vorx::parseDatagram(const QByteArray& datagram)
{
    if (datagram.size() < tunnel::trailerSize)
        return QByteArray();
    if (!checkCrc(datagram)) {
        qDebug() << "Wrong CRC!";
        return QByteArray();
    }
    QByteArray frame = datagram.left(datagram.size() - tunnel::trailerSize);
    unscrambleFrame(frame);
    if (frame.isEmpty() || quint8(frame.at(0)) != tunnel::frameMarker) {
        qDebug() << "Packet does not have Vorx id!";
        return QByteArray();
    }
    if (frame.size() < tunnel::headerSize) {
        qDebug() << "Packet too short!";
        return QByteArray();
    }
    return frame;
}

QByteArray Vorx::buildFrame(int type, const QByteArray& payload) const
{
    return encodeFrame(ms, sessionByte, deviceId, type, payload);
}

QByteArray Vorx::readFrame()
{
    if (!socket.hasPendingDatagrams())
        return QByteArray();
    // pendingDatagramSize() can be -1, which must not become an array size. A datagram over the
    // limit is cut by the read.
    const qint64 pending = qBound<qint64>(0, socket.pendingDatagramSize(), tunnel::maxDatagram);
    QByteArray datagram(int(pending), '\0');
    // The dual-stack socket may report an IPv4 sender in IPv6-mapped form; the tolerant comparison
    // below still matches it with relayAddress.
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 read = socket.readDatagram(datagram.data(), pending, &sender, &senderPort);
    if (read < 0)
        return QByteArray();
    datagram.truncate(int(read));
    emit recieved(read);
    // Only the relay speaks to the tunnel.
    if (senderPort != port || !sender.isEqual(relayAddress, QHostAddress::TolerantConversion)) {
        qDebug() << "Datagram from a foreign sender dropped";
        return QByteArray();
    }
    return parseDatagram(datagram);
}

// ---- opening ----

quint64 Vorx::fnv1a64(const QByteArray& bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // The cast stops a signed char such as 0xFF from spreading ones over the upper 56 bits.
        hash ^= quint8(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QByteArray Vorx::sessionProof(quint32 value, const QByteArray& key)
{
    const quint64 hash = fnv1a64(key);
    // Folds the hash to 32 bits. Value 5 with hash 0x0000000100000002 gives 5 ^ 2 ^ 1 = 6, sent as
    // 06 00 00 00.
    const quint32 proofValue = value ^ quint32(hash & 0xFFFFFFFFu) ^ quint32(hash >> 32);
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(proofValue, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

QByteArray Vorx::maskPhoneNumber(const QByteArray& phoneText, const QByteArray& key)
{
    QByteArray text = phoneText;
    // Must come before the masking: the added sign moves each digit one position on, and the
    // position selects the key bits.
    if (text.size() >= 10 && text.at(0) != '+' && text.at(0) != '0' && text.at(1) != '0')
        text.prepend('+');
    const quint32 low = quint32(fnv1a64(key) & 0xFFFFFFFFu);
    for (int j = 0; j < qMin(maskedPositions, text.size()); ++j) {
        const char c = text.at(j);
        if (c < '0' || c > '9')
            continue;
        // Each position owns two bits of low, so 16 positions use all 32; a non-digit leaves its
        // bits unused. The digit moves on by 2, 4, 6 or 8: with b = 3, 7 becomes (7 + 2 + 6) % 10
        // = 5.
        const quint32 b = (low >> (2 * j)) & 3;
        text[j] = char('0' + (quint32(c - '0') + 2 + 2 * b) % 10);
    }
    return text;
}

// Gives an empty array on any failure. PKCS#1 padding is random, so two calls with the same input
// give different bytes; initSession therefore encrypts once and repeats the finished frame.
QByteArray Vorx::rsaEncryptInit(const QByteArray& plain, const QByteArray& publicKeyPem)
{
    if (publicKeyPem.isEmpty())
        return QByteArray();
    EVP_PKEY* raw = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
    if (!decoder)
        return QByteArray();
    const uchar* data = bytesOf(publicKeyPem);
    size_t length = size_t(publicKeyPem.size());
    const int decoded = OSSL_DECODER_from_data(decoder, &data, &length);
    OSSL_DECODER_CTX_free(decoder);
    std::unique_ptr<EVP_PKEY, PkeyFree> key(raw);
    if (!decoded || !key) {
        qDebug() << "Relay key unreadable:" << openSslError();
        return QByteArray();
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    // The call with a null output reports the size to allocate, and the second call stores the
    // length really used. Input over the key size less 11 bytes, 245 for a 2048-bit key, makes the
    // second call fail.
    size_t outLength = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &outLength, bytesOf(plain), size_t(plain.size())) <= 0) {
        qDebug() << "Relay key unusable:" << openSslError();
        return QByteArray();
    }
    QByteArray out(int(outLength), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<uchar*>(out.data()), &outLength, bytesOf(plain),
                         size_t(plain.size())) <= 0) {
        qDebug() << "Encryption failed:" << openSslError();
        return QByteArray();
    }
    out.truncate(int(outLength));
    return out;
}

QByteArray Vorx::proof() const
{
    return sessionProof(sessionValue, keyText);
}

// Waits in a nested event loop for the first new valid frame, whatever its type; the caller judges
// the type. The result is empty after a timeout, a deletion of the tunnel or the program's end,
// and timedOut runs for the timeout alone. An empty send or resend means that nothing goes out.
QByteArray Vorx::awaitAnswer(int timeoutMs, const std::function<void()>& timedOut,
                             const std::function<void()>& send, const std::function<void()>& resend)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer timer; // the overlay counts down with it; the deadline bounds the wait
    timer.setSingleShot(true);
    const QMetaObject::Connection readiness =
        connect(&socket, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // The timer is a local, so receivers may use the pointer no longer than this wait lasts.
    emit setLoaderTimer(&timer);
    if (send)
        send();
    // The request or its answer may be lost on the way: it goes again until the answer comes or
    // the wait is over. The relay answers a repeat as it answered the first.
    const int resendMs = qMax(1, RemoteTiming::current().openResendMs);
    QDeadlineTimer nextResend(resendMs);

    // Stray datagrams (foreign, malformed, or a copy of an earlier answer) are dropped and the
    // wait goes on until the deadline. What is pending is read before the loop runs: it may have
    // been signalled while the overlay took the timer.
    constexpr int readsPerPass = 64;
    QByteArray frame;
    // The device work may end during the wait and delete this tunnel inside it; the wait ends
    // with it.
    const QPointer<Vorx> self(this);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    for (;;) {
        // The limit lets the deadline be checked even while stray datagrams keep coming.
        for (int i = 0; i < readsPerPass && frame.isEmpty() && socket.hasPendingDatagrams(); ++i) {
            frame = readFrame();
            // A repeated Init may be answered twice; without this test the late copy would be
            // taken for the answer to the phone request.
            if (!frame.isEmpty() && openingAnswers.contains(frame)) {
                qDebug() << "Duplicate datagram dropped";
                frame.clear();
            }
        }
        if (!frame.isEmpty())
            break;
        // Tested after the reading, so an answer that is already pending wins over an expired
        // deadline.
        if (deadline.hasExpired()) {
            timedOut();
            break;
        }
        if (resend && nextResend.hasExpired()) {
            resend();
            nextResend.setRemainingTime(resendMs);
        }
        // Sleeps until the nearer of the two times. With a wait of 5000 ms and a repeat every 2000
        // ms, the request goes at about 0, 2000 and 4000; the next repeat would fall at 6000, so
        // the last sleep ends at the deadline.
        const bool running =
            waitUntil(loop, resend && nextResend.deadline() < deadline.deadline() ? nextResend : deadline);
        // No member may be touched from here on if the tunnel is gone.
        if (!self) {
            qDebug() << "Tunnel gone during its wait";
            return QByteArray();
        }
        if (!running) {
            qDebug() << "Program ending, tunnel wait given up";
            break;
        }
    }
    disconnect(readiness);
    timer.stop();
    if (!frame.isEmpty())
        openingAnswers.append(frame);
    return frame;
}

void Vorx::connectToDevice()
{
    sessionByte = tunnel::initialSessionByte;
    deviceId = 0;
    sessionValue = 0;
    direction = None;
    openingAnswers.clear();
    // During the opening awaitAnswer reads the socket itself; readData would take the answers away
    // from it.
    disconnect(&socket, &QUdpSocket::readyRead, this, &Vorx::readData);
    discardTransfer();

    // Gone after a wait: nobody is left to tell.
    const QPointer<Vorx> self(this);
    const bool initialised = initSession();
    if (!self)
        return;
    if (!initialised) {
        emit connected(false);
        return;
    }
    // Needs the session value from initSession. Nothing waits for an answer to it; the next wait
    // covers Con1 and Con2 together.
    sendAuth();
    const bool authorised = authorisePhone(phone.toUtf8());
    if (!self)
        return;
    if (!authorised) {
        emit connected(false);
        return;
    }
    connect(&socket, &QUdpSocket::readyRead, this, &Vorx::readData, Qt::UniqueConnection);
    emit connected(true);
}

bool Vorx::initSession()
{
    const QByteArray cipher =
        keyText.isEmpty() ? QByteArray() : rsaEncryptInit(rk.toLatin1() + keyText, relayPublicKey);
    if (cipher.isEmpty()) {
        qDebug() << "Relay key not configured";
        return false;
    }
    // A repeat is the same datagram, so that the relay can tell it from a new opening.
    const QByteArray frame = buildFrame(tunnel::Init, char(enc & 0xFF) + cipher);

    // The payload is the low byte of enc followed by the cipher. sessionByte and deviceId still
    // have their starting values in this frame; the answer supplies the new ones.
    const QByteArray answer = awaitAnswer(
        RemoteTiming::current().initWaitMs, [] { qDebug() << "Init timed out!"; },
        [&] {
            sendFrame(frame);
            qDebug() << "init sent";
        },
        [&] {
            sendFrame(frame);
            qDebug() << "init sent again";
        });
    if (answer.isEmpty()) {
        qDebug() << "Init failed!";
        return false;
    }
    const int type = quint8(answer.at(7)) & 0x07;
    if (type != tunnel::Auth) {
        qDebug() << "Protocol is not proto_auth!" << protocolName(type);
        return false;
    }
    if (answer.size() < initAnswerSize) {
        qDebug() << "Wrong init packet size!";
        return false;
    }
    sessionByte = quint8(answer.at(2));
    deviceId = qFromLittleEndian<quint32>(bytesOf(answer) + 3);
    sessionValue = qFromLittleEndian<quint32>(bytesOf(answer) + 10);
    qDebug() << "Init OK";
    qDebug() << "Device id: " << deviceId;
    return true;
}

void Vorx::sendAuth()
{
    qDebug() << "Auth";
    sendFrame(buildFrame(tunnel::Con1, proof()));
}

bool Vorx::authorisePhone(const QByteArray& phoneText)
{
    qDebug() << "Phone auth";
    std::function<void()> send;
    std::function<void()> resend;
    // Without a number nothing is sent, yet the wait below still runs and a Heartbeat still grants
    // the session.
    if (phoneText.isEmpty()) {
        qDebug() << "Phone number is empty!";
    } else {
        const QByteArray con2 = buildFrame(tunnel::Con2, proof() + maskPhoneNumber(phoneText, keyText));
        send = [this, con2] { sendFrame(con2); };
        resend = [this, con2] {
            qDebug() << "Phone auth sent again";
            sendFrame(con2);
        };
    }

    const QByteArray answer = awaitAnswer(
        RemoteTiming::current().phoneWaitMs,
        [] { qDebug() << QTime::currentTime().toString(Qt::ISODateWithMs) << "AuthPhone timed out!"; }, send,
        resend);
    if (answer.isEmpty() || (quint8(answer.at(7)) & 0x07) != tunnel::Heartbeat)
        return false;
    sessionByte = quint8(answer.at(2));
    // handleFrame compares sessionByte with incoming frames, so after this change it accepts
    // frames of session 1, not 0.
    if (sessionHack && sessionByte == 0) {
        qDebug() << "session changed to 1";
        sessionByte = 1;
    }
    qDebug() << "Session id:" << sessionByte;
    return true;
}

// ---- open session ----

void Vorx::readData()
{
    // A frame's receiver may wait (a prompt, a box) while the device work ends and this tunnel
    // is deleted.
    const QPointer<Vorx> self(this);
    for (;;) {
        const QByteArray frame = readFrame();
        if (frame.isEmpty())
            return;
        handleFrame(frame);
        if (!self)
            return;
    }
}

void Vorx::handleFrame(const QByteArray& frame)
{
    // Frames of an earlier session or another device are dropped without a log line.
    if (quint8(frame.at(2)) != sessionByte || qFromLittleEndian<quint32>(bytesOf(frame) + 3) != deviceId)
        return;
    const quint8 typeByte = quint8(frame.at(7));
    // Looks at bits 4 and 5 alone: 0x26 is dropped, while 0x36 and 0x16 pass.
    if ((typeByte & 0x30) == 0x20)
        return;
    const int type = typeByte & 0x0F;
    switch (type) {
    case tunnel::Talk: {
        const int length = qFromLittleEndian<quint16>(bytesOf(frame) + 8);
        // Bytes beyond the stated length are cut off below; fewer bytes than stated drop the
        // frame.
        if (frame.size() < tunnel::headerSize + length) {
            qDebug() << "Wrong data length!";
            return;
        }
        emit talkPacket(frame.mid(tunnel::headerSize, length));
        return;
    }
    case tunnel::Close:
        qDebug() << protocolName(type);
        return;
    case tunnel::Bulk: {
        const QByteArray payload = frame.mid(tunnel::headerSize);
        if (payload.isEmpty()) {
            qDebug() << "Bulk frame without payload ignored";
            return;
        }
        const QString name = core::Bulk::bulkCommandName(payload);
        if (!name.isEmpty())
            qDebug() << name;
        if (direction == None)
            return;
        if (!transfer) {
            qDebug() << "Bulk does not exist!";
            return;
        }
        // The call may finish the transfer and come back through bulkDownloadFinished or
        // bulkUploadFinished, which clear transfer. deleteLater() keeps the object alive until the
        // call has returned.
        if (direction == Download)
            transfer->receiveDownload(payload);
        else
            transfer->receiveUpload(payload);
        return;
    }
    default:
        qDebug() << protocolName(type);
    }
}

// ---- sending ----

void Vorx::sendData(QByteArray data)
{
    sendFrame(buildFrame(tunnel::Talk, data));
}

void Vorx::sendBulkData(QByteArray data)
{
    sendFrame(buildFrame(tunnel::Bulk, data));
}

void Vorx::closeSession()
{
    qDebug() << "core::Vorx::closeSession";
    sendFrame(buildFrame(tunnel::Close, proof()));
}

void Vorx::sendFrame(const QByteArray& frame)
{
    if (frame.isEmpty())
        return;
    // A null address would go nowhere without an error.
    if (relayAddress.isNull()) {
        qDebug() << "writeDatagram failed!" << QAbstractSocket::HostNotFoundError << "no relay address";
        return;
    }
    const qint64 written = socket.writeDatagram(frame, relayAddress, port);
    if (written < 0) {
        qDebug() << "writeDatagram failed!" << socket.error() << socket.errorString();
        return;
    }
    if (written < frame.size())
        qDebug().nospace() << "Not all data was sent! (" << written << ")";
    emit uploaded(written);
}

// ---- bulk transfers ----

void Vorx::discardTransfer()
{
    if (transfer) {
        // It may be emitting its result right now: silence it and delete it later.
        transfer->blockSignals(true);
        transfer->disconnect(this);
        transfer->deleteLater();
    }
    transfer = nullptr;
}

Bulk* Vorx::newTransfer(Direction newDirection)
{
    // One transfer exists at a time: a running one is dropped without a result signal. The new
    // object has no parent, so discardTransfer is what frees it.
    discardTransfer();
    transfer = new Bulk;
    direction = newDirection;
    connect(transfer, &Bulk::sendVorxData, this, &Vorx::sendBulkData);
    connect(transfer, &Bulk::setLoaderMax, this, &Vorx::setLoaderMax);
    connect(transfer, &Bulk::setLoaderValue, this, &Vorx::setLoaderValue);
    return transfer;
}

void Vorx::bulkDownloadToBeStarted()
{
    // Sends nothing itself. It has to run before the first bulk frame arrives, because handleFrame
    // ignores those while direction is None.
    Bulk* bulk = newTransfer(Download);
    connect(bulk, &Bulk::downloadFinished, this, &Vorx::bulkDownloadFinished);
}

void Vorx::uploadBulk(QByteArray data, int protoLen, int dataType)
{
    Bulk* bulk = newTransfer(Upload);
    // Connected before the start, so a result emitted inside startUpload is not lost.
    connect(bulk, &Bulk::uploadFinished, this, &Vorx::bulkUploadFinished);
    bulk->startUpload(data, 0, quint16(protoLen), dataType);
}

void Vorx::bulkDownloadFinished(QByteArray recievedData)
{
    qDebug() << "core::Vorx::bulkDownloadFinished";
    // The state is cleared before the signal, so a receiver can start the next transfer from its
    // slot. Nothing is touched after the emit, where the tunnel may already be deleted.
    discardTransfer();
    direction = None;
    emit recievedBulkFile(recievedData);
}

void Vorx::bulkUploadFinished(bool state)
{
    qDebug() << "core::Vorx::bulkUploadFinished";
    // Same order as for a download: clear first, emit last.
    discardTransfer();
    direction = None;
    emit uploadedBulkFile(state);
}

} // namespace core

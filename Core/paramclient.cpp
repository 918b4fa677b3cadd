/*
 * Turns a registration code into a device number and asks a parameter server over UDP for the
 * address and port that belong to that number. A request is built, scrambled and sent, then a
 * nested event loop waits while the socket's handler takes in the reply, so the caller sees a
 * blocking call. The handler and the waiting method share the expected sender, the answer, a flag
 * and a pointer to the loop, all of which are set before sending. Parsing undoes the scrambling in
 * reverse order.
 */
#include "paramclient.h"

#include "paramprotocol.h"
#include "remotetiming.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QHostInfo>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QtEndian>

namespace core {

namespace {
// Zero means no override; any other value applies to every client in the process.
quint16 testPort = 0;

quint8 checkByte(const QByteArray& bytes)
{
    quint8 check = param::checkSeed;
    for (char c : bytes)
        check ^= quint8(c);
    return check;
}
} // namespace

// Yields nothing for a wrong length, a non-ASCII character or a failed checksum.
std::optional<quint32> decodeRegistrationCode(const QByteArray& code)
{
    QByteArray symbols;
    // The 16-character form has separators at positions 5 and 11, which are dropped unchecked.
    if (code.size() == 16)
        symbols = code.left(5) + code.mid(6, 5) + code.mid(12, 4);
    else if (code.size() == 14)
        symbols = code;
    else
        return std::nullopt;

    quint8 value[14];
    for (int i = 0; i < 14; ++i) {
        const quint8 c = quint8(symbols.at(i));
        // Keeps the table index within 0 to 127.
        if (c > 127)
            return std::nullopt;
        value[i] = param::symbolTable[c] & 0x0F;
    }
    quint8 p[7];
    // The low nibble comes first: values 3 and 10 give 0xA3.
    for (int k = 0; k < 7; ++k)
        p[k] = quint8(value[2 * k + 1] << 4 | value[2 * k]);

    quint8 y[7];
    // Each byte is the XOR of two neighbouring differences modulo 256: p starting 5, 9, 15 gives y
    // starting 5, 4^5=1, 6^4=2.
    y[0] = p[0];
    y[1] = quint8(p[1] - p[0]) ^ p[0];
    for (int k = 2; k < 7; ++k)
        y[k] = quint8(p[k] - p[k - 1]) ^ quint8(p[k - 1] - p[k - 2]);

    // The last byte must equal the sum of the first six modulo 256; y[4] and y[5] serve only this
    // check.
    quint8 sum = 0;
    for (int k = 0; k < 6; ++k)
        sum = quint8(sum + y[k]);
    if (sum != y[6])
        return std::nullopt;

    // Replaced after the checksum, which covers the byte as it was entered.
    const quint8 top = y[3] < param::topByteLimit ? y[3] : param::topByteReplacement;
    return quint32(y[0]) | quint32(y[1]) << 8 | quint32(y[2]) << 16 | quint32(top) << 24;
}

// XOR with a key stream that ignores the data, so a second run with the same key and start
// restores the buffer. The table index wraps at 256: key 250 at eight bytes past start uses entry
// 2.
void paramTransform(QByteArray& buffer, quint8 key, int start)
{
    for (int i = qMax(start, 0); i < buffer.size(); ++i)
        buffer[i] = char(quint8(buffer.at(i)) ^ param::transformTable[quint8(key + i - start)]);
}

ParamClient::ParamClient(QObject* parent) : QObject(parent)
{
    connect(&socket, &QUdpSocket::readyRead, this, &ParamClient::takeDatagrams);
}

void ParamClient::setServerPortForTests(quint16 port)
{
    testPort = port;
}

quint16 ParamClient::serverPort()
{
    return testPort ? testPort : param::serverPort;
}

QByteArray ParamClient::buildRequest(quint32 deviceNumber, quint8 randomByte)
{
    QByteArray bytes(reinterpret_cast<const char*>(param::requestHead), int(sizeof param::requestHead));
    bytes[1] = char(randomByte);
    char length[2];
    qToLittleEndian<quint16>(4, length);
    bytes.append(length, 2);
    char number[4];
    qToLittleEndian<quint32>(deviceNumber, number);
    bytes.append(number, 4);

    // This pass must come first, because the next one changes bytes 2 and 3, which form its key.
    // Byte 1 stays readable for the receiver.
    paramTransform(bytes, quint8(bytes.at(2)) ^ quint8(bytes.at(3)), 4);
    paramTransform(bytes, quint8(bytes.at(1)), 2);
    // Computed over the scrambled bytes, so it can be verified before anything is decoded.
    bytes.append(char(checkByte(bytes)));
    return bytes;
}

VorxParameters ParamClient::request(quint32 deviceNumber, bool silent)
{
    const QByteArray datagram =
        buildRequest(deviceNumber, quint8(QRandomGenerator::global()->generate() & 0xFF));

    const QHostInfo info = QHostInfo::fromName(serverHost);
    server = info.addresses().isEmpty() ? QHostAddress() : info.addresses().constFirst();
    port = serverPort();
    answer.clear();
    answered = false;

    // One deadline spans all rounds of the loop, so a dropped datagram does not extend the wait.
    // The blocking host lookup above is not counted.
    const QDeadlineTimer deadline(RemoteTiming::current().paramWaitMs);
    QEventLoop loop;
    wait = &loop;

    // Dual-stack, in case the lookup gives an IPv6 address.
    if (socket.state() == QAbstractSocket::UnconnectedState &&
        !socket.bind(QHostAddress(QHostAddress::Any), 0))
        qDebug() << "Param client cannot bind:" << socket.errorString();
    if (server.isNull())
        qDebug() << "Parameter server not found:" << serverHost;
    else
        socket.writeDatagram(datagram, server, port);
    while (!answered) {
        if (deadline.hasExpired()) {
            qDebug() << "Param client timed out!";
            break;
        }
        if (!waitUntil(loop, deadline)) {
            qDebug() << "Program ending, parameter wait given up";
            break;
        }
    }
    // The loop is local, so a late datagram must not find a pointer to it.
    wait = nullptr;

    const VorxParameters result = recieveResponse();
    // Port 0 stands for every kind of failure, including an answer whose port text is not a
    // number.
    if (!silent && result.port == 0)
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba komunikace se serverem"), QMessageBox::Ok);
    return result;
}

void ParamClient::takeDatagrams()
{
    while (socket.hasPendingDatagrams()) {
        // Read even when an answer is already held, so the queue is emptied; the first accepted
        // datagram wins.
        const QNetworkDatagram datagram = socket.receiveDatagram(param::maxAnswer);
        if (answered)
            continue;
        // Only the server asked may answer; anything else leaves the wait running.
        if (server.isNull() ||
            !datagram.senderAddress().isEqual(server, QHostAddress::ConvertV4MappedToIPv4) ||
            datagram.senderPort() != int(port)) {
            qDebug() << "Parameter answer from a foreign sender dropped";
            continue;
        }
        answer = datagram.data();
        answered = true;
        if (wait)
            wait->quit();
    }
}

VorxParameters ParamClient::recieveResponse()
{
    if (!answered)
        return VorxParameters();
    return parseResponse(answer);
}

VorxParameters ParamClient::parseResponse(const QByteArray& datagram)
{
    VorxParameters result;
    if (datagram.isEmpty())
        return result;

    QByteArray bytes = datagram.left(param::maxAnswer);
    const quint8 check = quint8(bytes.back());
    bytes.chop(1);
    if (check != checkByte(bytes)) {
        qDebug() << "crc does not match!";
        return result;
    }
    // The passes read their keys from bytes 1 to 3, and the length sits at bytes 8 and 9.
    if (bytes.size() < param::headerSize) {
        qDebug() << "Parameter answer too short!";
        return result;
    }
    // Restores bytes 2 and 3 first, since the second pass takes its key from them.
    paramTransform(bytes, quint8(bytes.at(1)), 2);
    paramTransform(bytes, quint8(bytes.at(2)) ^ quint8(bytes.at(3)), 4);

    const int length = qFromLittleEndian<quint16>(bytes.constData() + 8);
    // Bytes beyond the stated length are ignored.
    if (param::headerSize + length > bytes.size()) {
        qDebug() << "Parameter answer shorter than its length!";
        return result;
    }
    const QString text = QString::fromUtf8(bytes.mid(param::headerSize, length));
    // The last colon splits, so an address containing colons stays whole: "host:4000" gives "host"
    // and 4000.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    result.address = colon < 0 ? text : text.left(colon);
    result.port = (colon < 0 ? text : text.mid(colon + 1)).toUShort(); // 0 when not a port number
    return result;
}

} // namespace core

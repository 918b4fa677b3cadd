/*
 * Answers relay lookups over UDP with a codec of two XOR passes and a check byte. readPending
 * takes each datagram through decodeRequest, logs and signals it, then picks the device's own text
 * or the fallback and sends what answerFor builds. The fault switches act at the end of that path,
 * so a request is logged whether or not it gets an answer. A second socket supplies the foreign
 * source port that two of the faults need.
 */
#include "paramserver.h"

#include "paramprotocol.h"

#include <QDebug>
#include <QNetworkDatagram>

namespace sim {

namespace param = core::param;

ParamServer::ParamServer(QObject* parent) : QObject(parent)
{
    connect(&socket, &QUdpSocket::readyRead, this, &ParamServer::readPending);
}

bool ParamServer::listen(quint16 port)
{
    // The second socket takes any free port; it must differ from the first so that its datagrams
    // come from a foreign source.
    return socket.bind(QHostAddress(QHostAddress::LocalHost), port) &&
           otherSocket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 ParamServer::port() const
{
    return socket.localPort();
}

// XORs the bytes from start on with consecutive table entries, so the same call with the same key
// undoes it. The quint8 index wraps: key 0xFE with start 4 uses entries 254, 255 and 0 for bytes
// 4, 5 and 6.
void ParamServer::transform(QByteArray& bytes, quint8 key, int start)
{
    quint8 entry = key;
    for (int i = start; i < bytes.size(); ++i, ++entry)
        bytes[i] = char(quint8(bytes[i]) ^ param::transformTable[entry]);
}

quint8 ParamServer::check(const QByteArray& bytes)
{
    // The seed makes the check of an empty array 0xFE; the bytes B1 01 give 0xFE ^ 0xB1 ^ 0x01 =
    // 0x4E.
    quint8 value = 0xFE;
    for (int i = 0; i < bytes.size(); ++i)
        value = quint8(value ^ quint8(bytes[i]));
    return value;
}

bool ParamServer::decodeRequest(const QByteArray& datagram, quint32* deviceNumber)
{
    if (datagram.size() != 15)
        return false;
    QByteArray bytes = datagram.left(14);
    if (check(bytes) != quint8(datagram[14]))
        return false;
    // The outer pass must be undone first: it covers bytes 2 and 3, whose plain values form the
    // key of the inner pass.
    transform(bytes, quint8(bytes[1]), 2);
    transform(bytes, quint8(bytes[2]) ^ quint8(bytes[3]), 4);
    if (quint8(bytes[0]) != 0xB1 || quint8(bytes[8]) != 4 || bytes.at(9) != 0)
        return false;
    // The number is stored low byte first, so 78 56 34 12 reads as 0x12345678. The output is
    // written on success alone.
    quint32 number = 0;
    for (int i = 3; i >= 0; --i)
        number = number << 8 | quint8(bytes[10 + i]);
    *deviceNumber = number;
    return true;
}

QByteArray ParamServer::encodeAnswer(const QByteArray& text, quint8 keySeed, int lengthField)
{
    const int length = lengthField < 0 ? text.size() : lengthField;
    QByteArray bytes;
    bytes.append(char(0xB2));
    bytes.append(char(keySeed));
    bytes.append(char(quint8(keySeed * 7 + 1)));
    bytes.append(char(quint8(keySeed ^ 0x5A)));
    // The explicit size is needed because the literal holds zero bytes, at which a plain append
    // would stop.
    bytes.append("\x01\x00\x00\x10", 4);
    bytes.append(char(length & 0xFF));
    bytes.append(char((length >> 8) & 0xFF));
    bytes.append(text);
    // The inner pass runs while bytes 2 and 3 are still plain, as they give its key; the outer
    // pass then hides them. The check byte comes last and covers the transformed bytes.
    transform(bytes, quint8(bytes[2]) ^ quint8(bytes[3]), 4);
    transform(bytes, quint8(bytes[1]), 2);
    bytes.append(char(check(bytes)));
    return bytes;
}

QByteArray ParamServer::answerFor(const QString& text)
{
    // The quint8 cast wraps the product: the initial 0x35 (53) gives 718, which becomes 206 for
    // the first answer.
    keySeed = quint8(keySeed * 13 + 29); // other keys for every answer
    const QByteArray utf8 = text.toUtf8();
    // Ten header bytes, 1013 bytes of text and spaces and the check byte make 1024; a text of 14
    // bytes gets 999 spaces. The length field still holds the size of the text alone.
    if (faults.oversize) {
        // The first 1024 bytes are a whole answer; what follows them is never read.
        const QByteArray head =
            encodeAnswer(utf8 + QByteArray(1023 - 10 - utf8.size(), ' '), keySeed, utf8.size());
        return head + QByteArray(200, '\x55');
    }
    QByteArray datagram = encodeAnswer(utf8, keySeed, faults.lengthPastEnd ? utf8.size() + 5 : -1);
    if (faults.wrongCheck)
        datagram[datagram.size() - 1] = char(quint8(datagram.back()) ^ 0x01);
    // This runs after wrongCheck and computes a new check byte, so a short answer has a right one
    // even with both faults set. A value of 1 leaves just the check byte, 0xFE.
    if (faults.shortAnswer > 0) {
        datagram = datagram.left(faults.shortAnswer - 1);
        datagram.append(char(check(datagram)));
    }
    return datagram;
}

void ParamServer::readPending()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        Request request;
        request.datagram = datagram.data();
        request.valid = decodeRequest(request.datagram, &request.deviceNumber);
        log.append(request);
        emit requestReceived(request);
        if (!request.valid) {
            qDebug() << "Parameter server: invalid request" << request.datagram.toHex();
            continue;
        }
        // The lookup comes after the signal, so a directly connected slot can still set the answer
        // for this very request.
        const auto entry = answers.constFind(request.deviceNumber);
        if (entry == answers.constEnd() && fallback.isEmpty()) {
            qDebug() << "Parameter server: unknown device" << request.deviceNumber;
            continue;
        }
        if (faults.silent)
            continue;
        if (faults.foreignFirst)
            otherSocket.writeDatagram(encodeAnswer("10.9.9.9:1", 0x11), datagram.senderAddress(),
                                      quint16(datagram.senderPort()));
        const QByteArray answer = answerFor(entry != answers.constEnd() ? *entry : fallback);
        QUdpSocket& out = faults.otherSourcePort ? otherSocket : socket;
        out.writeDatagram(answer, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

} // namespace sim

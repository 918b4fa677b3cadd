#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace sim {

// The parameter server on a loopback UDP port: checks and decodes a relay lookup, answers
// the relay's "host:port" text kept for the device number, logs every request, and
// misbehaves on request.
class ParamServer : public QObject
{
    Q_OBJECT

public:
    struct Faults
    {
        bool silent = false;          // no answer at all
        bool wrongCheck = false;      // the answer's check byte is off
        int shortAnswer = 0;          // 1 to 10: an answer of that many bytes, its check byte right
        bool lengthPastEnd = false;   // the length field claims more text than follows
        bool oversize = false;        // a valid answer of 1024 bytes, followed by more bytes
        bool otherSourcePort = false; // the answer comes from another port
        bool foreignFirst = false;    // another port sends a valid answer of its own first
    };

    struct Request
    {
        QByteArray datagram;
        bool valid = false; // size and check byte right
        quint32 deviceNumber = 0;
    };

    explicit ParamServer(QObject* parent = nullptr);

    bool listen(quint16 port = 0);
    quint16 port() const;

    // The text answered for a device (any text: a missing or second colon, a port that is no
    // number); `fallback` answers every device without an entry. Unknown devices get no answer.
    void setAnswer(quint32 deviceNumber, const QString& text) { answers.insert(deviceNumber, text); }
    void setFallbackAnswer(const QString& text) { fallback = text; }

    Faults faults;

    const QList<Request>& requests() const { return log; }
    void clearLog() { log.clear(); }

    // The server's own codec.
    static void transform(QByteArray& bytes, quint8 key, int start);
    static quint8 check(const QByteArray& bytes);
    // Undoes a request's passes; the device number, or false when it is not a valid request.
    static bool decodeRequest(const QByteArray& datagram, quint32* deviceNumber);
    // An answer datagram carrying `text`, its key bytes from `keySeed`.
    static QByteArray encodeAnswer(const QByteArray& text, quint8 keySeed, int lengthField = -1);

signals:
    void requestReceived(const sim::ParamServer::Request& request);

private:
    void readPending();
    QByteArray answerFor(const QString& text);

    QUdpSocket socket;
    QUdpSocket otherSocket;
    QHash<quint32, QString> answers;
    QString fallback;
    QList<Request> log;
    quint8 keySeed = 0x35;
};

} // namespace sim

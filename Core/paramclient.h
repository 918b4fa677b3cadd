#pragma once

#include "deviceinfo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include <optional>

class QEventLoop;

namespace core {

// The device number behind a registration code given as UTF-8 bytes: 16 characters with
// separators at positions 5 and 11 (whatever they hold), or the 14 characters alone.
// Nothing for any other length, a character above 127 or a failed check.
std::optional<quint32> decodeRegistrationCode(const QByteArray& code);

// XORs buffer[start..] with the transform key stream that begins at entry `key`; undoes itself.
void paramTransform(QByteArray& buffer, quint8 key, int start);

// Asks the parameter server once for a device's relay address and port.
class ParamClient : public QObject
{
    Q_OBJECT

public:
    explicit ParamClient(QObject* parent = nullptr);

    // Host name or address of the parameter server (the setting Remote/parameterServer).
    void setServerHost(const QString& host) { serverHost = host; }

    // Only the relay address and port are filled; empty and 0 when no usable answer came.
    // Without `silent` a missing port is also said in a box.
    VorxParameters request(quint32 deviceNumber, bool silent);

    // The 15 request bytes as they go out, for a given random byte.
    static QByteArray buildRequest(quint32 deviceNumber, quint8 randomByte);
    // The relay address and port an answer datagram carries; empty and 0 when it carries none.
    static VorxParameters parseResponse(const QByteArray& datagram);

    // Tests run their own server on a free port; 0 brings back the server's own port.
    static void setServerPortForTests(quint16 port);
    static quint16 serverPort();

private slots:
    VorxParameters recieveResponse();

private:
    void takeDatagrams();

    QUdpSocket socket;
    QString serverHost;
    QHostAddress server;
    quint16 port = 0;
    QByteArray answer;
    bool answered = false;
    QEventLoop* wait = nullptr;
};

} // namespace core

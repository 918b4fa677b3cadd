#pragma once

#include "paramserver.h"
#include "relaykeys.h"
#include "relayserver.h"
#include "remoteunit.h"

#include <QSettings>

// A remote KQ-57K unit behind its relay, found through the parameter server, all in the test's
// process, and the user's remote settings that reach it.
namespace kq57kremote {

const QByteArray KeyText = "Kq7Tx2mB";
const QByteArray KeyText8082 = "Zr4Wn8Lp3Q";
const QString Phone = QStringLiteral("+420777123456");
constexpr quint32 DeviceNumber = 0x0012ABCD;
const QString UnitSerial = QStringLiteral("57K0-A1-B2C3-D4E5");

struct RemoteServers
{
    sim::RelayServer relay;
    kq57ksim::RemoteUnit unit;
    sim::ParamServer params;
    RemoteServers(const sim::RelayKeyPair& keys, const QString& registration)
        : relay({keys.privatePem, KeyText, KeyText8082})
    {
        relay.setDevice(&unit);
        relay.expectRegistration(registration.toLatin1());
        relay.expectPhone(Phone.toUtf8());
        relay.expectMs(true);
        QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit,
                         &kq57ksim::RemoteUnit::sessionOpened);
        if (!relay.listen() || !params.listen())
            qFatal("simulators do not listen");
        params.setAnswer(DeviceNumber, QStringLiteral("127.0.0.1:%1").arg(relay.port()));
    }
    ~RemoteServers() { relay.setDevice(nullptr); }
};

// The user's remote settings: the relay's keys and public key, the parameter server on this host.
inline void storeRemoteSettings(QSettings& user, const QByteArray& relayPublicKey)
{
    user.beginGroup(QStringLiteral("Remote"));
    user.setValue(QStringLiteral("keyText"), QString::fromLatin1(KeyText));
    user.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(KeyText8082));
    user.setValue(QStringLiteral("relayPublicKey"), QString::fromLatin1(relayPublicKey));
    user.setValue(QStringLiteral("parameterServer"), QStringLiteral("localhost"));
    user.endGroup();
}

} // namespace kq57kremote

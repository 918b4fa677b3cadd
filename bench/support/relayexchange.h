#pragma once

// The plain-UDP reference the relay benchmarks set their figures against.

#include "relayserver.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace bench {

// The same datagrams as plain UDP: each turn's datagrams are sent, then all awaited.
// Milliseconds, or -1 when a turn does not arrive.
inline double plainExchange(const QList<sim::RelayServer::Traffic>& traffic)
{
    QUdpSocket host;
    QUdpSocket relay;
    host.bind(QHostAddress(QHostAddress::LocalHost), 0);
    relay.bind(QHostAddress(QHostAddress::LocalHost), 0);
    QElapsedTimer clock;
    clock.start();
    int i = 0;
    while (i < traffic.size()) {
        const bool fromHost = traffic.at(i).fromHost;
        QUdpSocket& source = fromHost ? host : relay;
        QUdpSocket& target = fromHost ? relay : host;
        int turn = 0;
        for (; i < traffic.size() && traffic.at(i).fromHost == fromHost; ++i, ++turn)
            source.writeDatagram(QByteArray(traffic.at(i).size, 'x'), QHostAddress(QHostAddress::LocalHost),
                                 target.localPort());
        for (int got = 0; got < turn;) {
            if (!target.waitForReadyRead(1000))
                return -1;
            while (target.hasPendingDatagrams() && got < turn) {
                target.receiveDatagram();
                ++got;
            }
        }
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace bench

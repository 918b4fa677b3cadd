#pragma once

// The plain-UDP reference the relay benchmarks set their figures against.

#include "benchutil.h"
#include "relayserver.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdio>
#include <functional>
#include <vector>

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

struct RelayFigures
{
    double linkMs = 0;  // median of the runs through the relay
    double plainMs = 0; // median of their plain replays, each plus the link's fixed waits
    int datagrams = 0;  // of the last run
};

// Runs `run` `repetitions` times through `relay`, each timed, then its traffic replayed as plain
// UDP. False, said on stderr, when a run fails or a replay loses a datagram.
inline bool measureAgainstPlain(sim::RelayServer& relay, const char* name, int repetitions,
                                const std::function<bool()>& run, double waitsMs, RelayFigures* figures)
{
    std::vector<double> linkTimes;
    std::vector<double> plainTimes;
    for (int r = 0; r < repetitions; ++r) {
        relay.clearLogs();
        QElapsedTimer clock;
        clock.start();
        if (!run()) {
            std::fprintf(stderr, "%s failed\n", name);
            return false;
        }
        linkTimes.push_back(clock.nsecsElapsed() / 1e6);
        const QList<sim::RelayServer::Traffic> traffic = relay.traffic();
        figures->datagrams = traffic.size();
        const double plain = plainExchange(traffic);
        if (plain < 0) {
            std::fprintf(stderr, "%s: plain exchange lost a datagram\n", name);
            return false;
        }
        plainTimes.push_back(plain + waitsMs);
    }
    figures->linkMs = median(std::move(linkTimes));
    figures->plainMs = median(std::move(plainTimes));
    return true;
}

} // namespace bench

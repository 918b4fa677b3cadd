#pragma once

// The KQ-31 link as the benchmarks drive it, and the wire arithmetic they measure against.

#include "linktiming.h"
#include "localconnector.h"

#include <QStandardPaths>

#include <cmath>

namespace bench {

// A local connector on the first unit of `backend`, its log in the temporary folder.
// Only the exchanges themselves are driven; any slot of the page side is a fault of the bench.
class Kq31BenchLink final : public moduleKQ_31::LocalConnector
{
public:
    Kq31BenchLink(std::shared_ptr<ftdidriver::Backend> backend, const QString& logName)
        : LocalConnector(std::move(backend),
                         QStandardPaths::writableLocation(QStandardPaths::TempLocation) + '/' + logName)
    {
        port.openAll(port.listDevices());
        port.select(0);
    }
    void testOutput(int, bool) override { unused(); }
    void load(Framework::Item*) override { unused(); }
    void save(Framework::Item*) override { unused(); }
    void resetCounters() override { unused(); }
    void disconnectDevice() override { unused(); }
    void connectDevice() override { unused(); }
    void resetDevice() override { unused(); }
    void ping(bool) override { unused(); }

private:
    static void unused() { qFatal("the benchmark drives only the link's exchanges"); }
};

inline double kq31WireMs(qint64 bytes)
{
    return bytes * 10.0 / 115.2; // 10 bits per byte at 115200 baud
}

// The wire time rounded up to the next read poll: the soonest a reply can be taken in.
inline double kq31PollFloor(double wire)
{
    const int poll = moduleKQ_31::LinkTiming::current().readPollMs;
    return std::ceil(wire / poll) * poll;
}

} // namespace bench

// Simulated KQ-31 units behind the driver interface, on the virtual clock, reachable by the
// suite that loaded the plug-in.
#include "simbus.h"

#include <QList>

namespace {

struct TestBus
{
    kq31sim::SimBus bus{kq31sim::SimBus::Clock::Virtual};
    QList<kq31sim::SimUnit*> units;

    TestBus()
    {
        bool ok = false;
        int count = qEnvironmentVariable("MORVANE_KQ31SIM_UNITS").toInt(&ok);
        if (!ok || count < 0)
            count = 1;
        for (int i = 0; i < count; ++i)
            units << &bus.addUnit(QStringLiteral("FTSIM%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("KQ31SIM%1").arg(i + 1, 7, 10, QLatin1Char('0')));
    }
};

TestBus& testBus()
{
    static TestBus* instance = new TestBus; // outlives every link that still holds the backend
    return *instance;
}

} // namespace

extern "C" Q_DECL_EXPORT ftdidriver::Backend* morvaneD2xxBackend()
{
    return &testBus().bus;
}

extern "C" Q_DECL_EXPORT kq31sim::SimBus* kq31TestBus()
{
    return &testBus().bus;
}

extern "C" Q_DECL_EXPORT kq31sim::SimUnit* kq31TestUnit(int index)
{
    return testBus().units.value(index);
}

// KQ-57K device object against the simulated unit: a full load (the host's loadConfiguration to
// configurationLoaded) and a full save (the save request to configurationSaveDoneSignal, with
// the unit read again), each against the link's own load and save of the same tree, measured in
// the same run: what the flow and the GUI-thread passes cost.

#include "configuration.h"
#include "kq_57k.h"
#include "localconnector.h"
#include "model.h"
#include "portlister.h"
#include "simulatedunit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using moduleKQ_57K::Configuration;
using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::LocalConnector;

namespace {

constexpr int Rounds = 12; // the first warms caches on both sides and is dropped
constexpr int WaitMs = 60000;

// Offers a single port, the simulated unit's path, under the connector's own port description, so
// the link's search does not depend on the serial ports of the machine.
class OnePortLister : public moduleKQ_57K::PortLister
{
public:
    explicit OnePortLister(QString path) : path(std::move(path)) {}
    QList<moduleKQ_57K::SerialPortEntry> availablePorts() const override
    {
        return {{path, QString::fromLatin1(LocalConnector::portDescription)}};
    }

private:
    QString path;
};

// Takes a copy, so the caller's list stays in measuring order. The first round has to be erased
// before sorting, because afterwards its position is lost. Twelve rounds leave eleven values, and
// v[5] is the middle one. The list needs at least two entries.
double median(std::vector<double> v)
{
    v.erase(v.begin());
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every user's name changed, as an edit.
void editUserNames(Framework::Model* users, int round)
{
    // This setData() takes the column before the row. The round number makes the names differ from
    // those of the round before: the first user in round 3 becomes "Uživatel 1-3".
    for (int row = 0; row < users->rowCount(); ++row)
        users->setData(1, row, QStringLiteral("Uživatel %1-%2").arg(row + 1).arg(round), Qt::EditRole);
}

// Returns true when the signal arrives and false after WaitMs. It connects when called, so a
// signal emitted earlier is missed: callers start the operation first and rely on it finishing
// through the event loop. Using the loop as context object removes both the connection and the
// timer's call when the function returns.
template <typename Signal, typename Sender> bool waitFor(Sender* sender, Signal signal)
{
    QEventLoop loop;
    QTimer::singleShot(WaitMs, &loop, [&] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, [&] { loop.exit(0); });
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform is chosen while QApplication is being constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug messages are dropped so that printing them does not enter the timings; warnings and
    // errors still reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    QTemporaryDir dir;
    kq57ksim::SimulatedUnit unit(dir.filePath(QStringLiteral("kq57k-bench")));
    unit.setConfiguration(QStringLiteral("config.system.sim_pin"), QStringLiteral("\"1234\""));
    QString error;
    if (!unit.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // The link alone, in this thread, on a model's tree.
    std::vector<double> linkLoad, linkSave;
    {
        bool ok = false;
        Configuration model(&ok);
        LocalConnector link;
        link.setPortLister(std::make_shared<OnePortLister>(unit.linkPath()));
        DeviceInfo found;
        // found is filled while getSerialDevices() runs and is used by the very next call, so the
        // search has to report before it returns.
        QObject::connect(&link, &LocalConnector::deviceFound, [&](DeviceInfo d) { found = d; });
        link.getSerialDevices();
        link.deviceSelected(found);
        link.connectDevice();
        bool loaded = false, saved = false;
        QObject::connect(&link, &LocalConnector::loadedSignal, [&](bool r) { loaded = r; });
        QObject::connect(&link, &LocalConnector::savedSignal, [&](bool r) { saved = r; });
        // Each round times a load, edits all names outside the timer, and then times a save, so
        // the save has changed values to deal with.
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer t;
            t.start();
            link.load(&model.topItem);
            linkLoad.push_back(t.nsecsElapsed() / 1e6);
            editUserNames(model.usersModel, round);
            t.restart();
            link.save(&model.topItem);
            linkSave.push_back(t.nsecsElapsed() / 1e6);
            if (!ok || !loaded || !saved) {
                std::fprintf(stderr, "link load or save failed\n");
                return 1;
            }
        }
        // The link lets go of the unit before the device object below looks for it.
        link.disconnectDevice();
    }

    // The device object, as the host drives it.
    std::vector<double> pluginLoad, pluginSave;
    {
        KQ_57K plugin;
        // Plays the host's storage. A save request leaves its JSON here and is answered at once
        // with saveConfigurationToDevice(); a load request gets the same text back. Both
        // connections must exist before the first load, which waits for a save to finish.
        QString stored;
        QObject::connect(&plugin, &KQ_57K::requestConfigurationSaveSignal, [&](QString json) {
            stored = json;
            plugin.saveConfigurationToDevice();
        });
        QObject::connect(&plugin, &KQ_57K::requestConfigurationLoadSignal,
                         [&] { plugin.loadConfiguration(stored.toUtf8(), false, QString()); });
        // Names the simulated unit's port for the device object, and has to be set before
        // findConnected() is called.
        qputenv("MORVANE_KQ57K_PORTS", unit.linkPath().toLocal8Bit());
        const DeviceInfo* found = plugin.findConnected();
        if (!found) {
            std::fprintf(stderr, "no unit found\n");
            return 1;
        }
        // The entry is copied because findConnected() is called again right below, and chosen must
        // not depend on what those calls do to the object behind the pointer. The loop then runs
        // the search to its end, marked by a null result.
        const DeviceInfo chosen = *found;
        while (plugin.findConnected()) {
        }
        // Declared after plugin, so the widget is destroyed before the device object that created
        // it.
        std::unique_ptr<QWidget> frame(plugin.createWidget());
        *plugin.deviceInfo() = chosen;
        if (!plugin.connectDevice(SourceLocal)) {
            std::fprintf(stderr, "connect failed\n");
            return 1;
        }
        // The first load puts the factory texts into the program's language and saves them.
        plugin.loadConfiguration(QByteArray(), false, QString());
        if (!waitFor(&plugin, &KQ_57K::configurationSaveDoneSignal)) {
            std::fprintf(stderr, "first load did not end\n");
            return 1;
        }
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer t;
            t.start();
            // The timing includes the event loop inside waitFor(), since the load is finished when
            // configurationLoaded arrives and not when this call returns.
            plugin.loadConfiguration(stored.toUtf8(), false, QString());
            const bool loaded = waitFor(plugin.configuration(), &Configuration::configurationLoaded);
            pluginLoad.push_back(t.nsecsElapsed() / 1e6);
            editUserNames(plugin.configuration()->usersModel, round);
            t.restart();
            // The request comes back through the requestConfigurationSaveSignal handler above,
            // which stores the JSON and starts the save to the unit. The timer stops at
            // configurationSaveDoneSignal.
            plugin.configurationSaveRequest();
            const bool saved = waitFor(&plugin, &KQ_57K::configurationSaveDoneSignal);
            pluginSave.push_back(t.nsecsElapsed() / 1e6);
            if (!loaded || !saved) {
                std::fprintf(stderr, "plug-in load or save failed\n");
                return 1;
            }
        }
        plugin.disconnectDevice();
    }
    unit.stop();

    const double ll = median(linkLoad), ls = median(linkSave);
    const double pl = median(pluginLoad), ps = median(pluginSave);
    std::printf("KQ-57K through the device object, medians over %d rounds\n", Rounds - 1);
    std::printf("  full load:  link %8.1f ms, device object %8.1f ms, ratio %.2f\n", ll, pl, pl / ll);
    std::printf(
        "  full save (100 names):  link %8.1f ms, device object with the read-back %8.1f ms, ratio %.2f\n",
        ls, ps, ps / ls);
    // The device object's save also reads the unit again, so the link's load is added for a like
    // comparison. With a link save of 300 ms, a link load of 200 ms and 550 ms here, the line
    // above prints 1.83 and this one 1.10.
    std::printf("  save through the device object against the link's save and load together: ratio %.2f\n",
                ps / (ls + ll));
    return 0;
}

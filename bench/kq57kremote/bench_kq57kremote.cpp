// A remote KQ-57K configuration load and save: the remote connector on the host's tunnel,
// through the relay simulator to the simulated unit on loopback. Each is set against a
// plain UDP exchange of the same datagrams (count, sizes and turns) plus the link's fixed
// waits (the settle after a save), measured in the same run. Prints medians and ratios.

#include "configuration.h"
#include "linktiming.h"
#include "relayexchange.h"
#include "relaykeys.h"
#include "relayserver.h"
#include "remoteconnector.h"
#include "remoteunit.h"
#include "vorx.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using moduleKQ_57K::RemoteConnector;

namespace {

constexpr int repetitions = 7;

// plainMs is printed under the heading that already names the waits, and the ratio divides by it
// directly. waitsMs is kept for the figure in brackets and is not added again.
struct Result
{
    const char* name;
    double linkMs;
    double plainMs;
    double waitsMs;
    int datagrams;
};

} // namespace

int main(int argc, char* argv[])
{
    // A platform set by the caller is kept; otherwise the offscreen one is chosen, which has to
    // happen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Diagnostics on a terminal would be measured with the link.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QTemporaryDir settingsDir;
    // Redirects the user's INI settings into the temporary folder. It has to come before the first
    // QSettings object, since setPath() does not affect objects that already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    // The two halves are split: the public key goes into the settings and the private key to the
    // relay.
    const sim::RelayKeyPair keys = sim::generateRelayKeyPair(2032);
    const QByteArray keyText = "Bn4Rt7Wq";
    {
        // The inner scope destroys the settings object, which writes pending changes to the file
        // before the relay and the tunnel are created. Both key texts must match those given to
        // the relay below.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
        settings.setValue(QStringLiteral("Remote/keyText"), QString::fromLatin1(keyText));
        settings.setValue(QStringLiteral("Remote/keyText8082"), QStringLiteral("Mm3Kk9Pp2Z"));
        settings.setValue(QStringLiteral("Remote/relayPublicKey"), QString::fromLatin1(keys.publicPem));
    }

    sim::RelayServer relay({keys.privatePem, keyText, "Mm3Kk9Pp2Z"});
    kq57ksim::RemoteUnit unit;
    relay.setDevice(&unit);
    relay.expectMs(true);
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit, &kq57ksim::RemoteUnit::sessionOpened);
    if (!relay.listen()) {
        std::fprintf(stderr, "relay cannot listen\n");
        return 1;
    }
    VorxParameters parameters;
    parameters.rk = QStringLiteral("AB12CD34EF56GH78");
    parameters.phone = QStringLiteral("+420123456789");
    parameters.address = QStringLiteral("127.0.0.1");
    // The port is read from the relay, so this has to follow a successful listen().
    parameters.port = relay.port();
    parameters.enc = 1;
    parameters.ms = true;
    core::Vorx tunnel(parameters);
    DeviceInfo info;
    RemoteConnector connector(info);

    // Wired as the plug-in object and the host wire them.
    QObject::connect(&connector, SIGNAL(sendCmdSignal(QByteArray)), &tunnel, SLOT(sendData(QByteArray)));
    // Connections made with SIGNAL and SLOT are matched by text at run time. A changed name or
    // parameter list still compiles and shows up as a warning and a missing connection.
    QObject::connect(&connector, SIGNAL(bulkDownloadToBeStartedSignal()), &tunnel,
                     SLOT(bulkDownloadToBeStarted()));
    QObject::connect(&connector, SIGNAL(uploadBulkSignal(QByteArray, int, int)), &tunnel,
                     SLOT(uploadBulk(QByteArray, int, int)));
    QObject::connect(&connector, SIGNAL(closeVorxSignal()), &tunnel, SLOT(closeSession()));
    // The connector is the context object of this and the next three connections, so they end with
    // it. It is declared after the tunnel and is therefore destroyed first, and no packet can
    // reach it afterwards.
    QObject::connect(&tunnel, &core::Vorx::talkPacket, &connector,
                     [&](QByteArray packet) { connector.receivePacket(packet); });
    QObject::connect(&tunnel, &core::Vorx::connected, &connector,
                     [&](bool opened) { connector.tunnelOpened(opened); });
    QObject::connect(&tunnel, &core::Vorx::recievedBulkFile, &connector,
                     [&](QByteArray file) { connector.receiveBulkFile(file); });
    QObject::connect(&tunnel, &core::Vorx::uploadedBulkFile, &connector,
                     [&](bool ok) { connector.receiveBulkUploadResult(ok); });

    // An empty optional means that no answer has come, which a plain bool could not tell from a
    // failure.
    std::optional<moduleKQ_57K::Connector::ConnectionResult> connected;
    std::optional<bool> loaded;
    std::optional<bool> saved;
    QObject::connect(&connector, &RemoteConnector::connectionResult,
                     [&](moduleKQ_57K::Connector::ConnectionResult r) { connected = r; });
    QObject::connect(&connector, &RemoteConnector::loadedSignal, [&](bool ok) { loaded = ok; });
    QObject::connect(&connector, &RemoteConnector::savedSignal, [&](bool ok) { saved = ok; });

    // The open signal is connected for the first connectDevice() alone. The handle is kept so that
    // exactly this connection can be removed afterwards, and later open signals no longer reach
    // the tunnel.
    const auto open =
        QObject::connect(&connector, SIGNAL(openVorxSignal()), &tunnel, SLOT(connectToDevice()));
    connector.connectDevice();
    QObject::disconnect(open);
    // An empty optional also compares unequal to Connected, so an attempt without any answer ends
    // here too. The result is read right after connectDevice(), which therefore has to deliver it
    // before returning.
    if (connected != moduleKQ_57K::Connector::Connected) {
        std::fprintf(stderr, "the remote unit did not connect\n");
        return 1;
    }

    bool ok = false;
    moduleKQ_57K::Configuration configuration(&ok);
    if (!ok) {
        std::fprintf(stderr, "the configuration model could not be built\n");
        return 1;
    }
    Framework::Item* top = &configuration.topItem;
    // Shared by all saves and never reset, so the names run on as "Uživatel 1", "Uživatel 2" and
    // no two saves write the same one.
    int edit = 0;

    // The old answer is cleared first, so a load that reports nothing returns false and does not
    // pass on the result of the one before.
    const auto load = [&] {
        loaded.reset();
        connector.load(top);
        return loaded == true;
    };
    const auto save = [&] {
        // Every save carries a change, so the unit has something new to apply.
        if (Framework::Item* users = top->children().value(0))
            users->children().value(1)->children().value(0)->setCurrentValue(
                QStringLiteral("Uživatel %1").arg(++edit));
        saved.reset();
        // A save counts as successful when the connector reports it and the unit has applied
        // exactly one more image. From 3 the count must go to 4; staying at 3 or reaching 5 makes
        // the run fail.
        const int applied = unit.appliedImages();
        connector.save(top);
        return saved == true && unit.appliedImages() == applied + 1;
    };

    const double settleMs = moduleKQ_57K::LinkTiming::current().remoteSaveSettleMs;
    // std::function copies the lambdas, but they capture by reference, so the copies still work on
    // the same connector, flags and edit counter. The settle time is charged to the save; the load
    // has no fixed wait.
    const struct
    {
        const char* name;
        std::function<bool()> run;
        double waitsMs;
    } scenarios[] = {
        {"remote load 7186 B", load, 0.0},
        {"remote save 7186 B", save, settleMs},
    };

    std::vector<Result> results;
    for (const auto& scenario : scenarios) {
        // A failed measurement ends the program before the table is printed, so no partial results
        // appear.
        bench::RelayFigures f;
        if (!bench::measureAgainstPlain(relay, scenario.name, repetitions, scenario.run, scenario.waitsMs,
                                        &f))
            return 1;
        results.push_back({scenario.name, f.linkMs, f.plainMs, scenario.waitsMs, f.datagrams});
    }
    connector.disconnectDevice();

    std::printf("%-22s %10s %22s %8s %10s\n", "scenario", "link ms", "plain UDP + waits ms", "ratio",
                "datagrams");
    // A link time of 120 ms against 100 ms for the plain exchange with its waits gives a ratio of
    // 1.200.
    for (const Result& r : results)
        std::printf("%-22s %10.2f %14.2f (+%5.0f) %8.3f %10d\n", r.name, r.linkMs, r.plainMs, r.waitsMs,
                    r.linkMs / r.plainMs, r.datagrams);
    std::printf("(medians of %d runs; link figures include the relay simulator and the simulated unit)\n",
                repetitions);
    return 0;
}

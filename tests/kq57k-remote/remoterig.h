#pragma once

#include "remoteconnector.h"
#include "remotetesthelpers.h"
#include "remoteunit.h"
#include "tunnelfixture.h"
#include "tunnelprotocol.h"

#include <QList>
#include <QPair>
#include <QVariant>

#include <memory>
#include <optional>

namespace remotetest {

// A remote connector wired to a real tunnel as the plug-in object and the host wire them,
// against the relay simulator with the simulated remote unit behind it.
struct RemoteRig
{
    sim::RelayServer relay{{tunneltest::keyPair().privatePem, tunneltest::keyText, tunneltest::keyText8082}};
    kq57ksim::RemoteUnit unit;
    LoaderRecorder hub;
    VorxParameters parameters;
    DeviceInfo info;
    std::unique_ptr<core::Vorx> tunnel;
    std::unique_ptr<moduleKQ_57K::RemoteConnector> connector;
    QStringList order; // deviceInfoChanged, connectionResult, communicationError, in order
    QList<moduleKQ_57K::Connector::ConnectionResult> results;
    DeviceInfo connectedInfo;
    int communicationErrors = 0;
    std::optional<bool> loaded;
    std::optional<bool> saved;
    std::optional<bool> eventsLoaded;
    bool listening = false;

    RemoteRig()
    {
        listening = relay.listen(0);
        relay.setDevice(&unit);
        relay.expectRegistration(tunneltest::registration);
        relay.expectPhone(tunneltest::phone);
        relay.expectMs(true); // the KQ-57K session asks for the flag
        QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit,
                         &kq57ksim::RemoteUnit::sessionOpened);
        parameters.rk = QString::fromLatin1(tunneltest::registration);
        parameters.phone = QString::fromLatin1(tunneltest::phone);
        parameters.address = QStringLiteral("127.0.0.1");
        parameters.port = relay.port();
        parameters.enc = 1;
        parameters.ms = true;
        tunnel = std::make_unique<core::Vorx>(parameters);
        connector = std::make_unique<moduleKQ_57K::RemoteConnector>(info);
        wire();
    }

    ~RemoteRig()
    {
        connector.reset();
        tunnel.reset();
        relay.setDevice(nullptr);
    }

    void wire()
    {
        using moduleKQ_57K::Connector;
        using moduleKQ_57K::RemoteConnector;
        auto* c = connector.get();
        auto* t = tunnel.get();
        QObject::connect(c, SIGNAL(sendCmdSignal(QByteArray)), t, SLOT(sendData(QByteArray)));
        QObject::connect(c, SIGNAL(bulkDownloadToBeStartedSignal()), t, SLOT(bulkDownloadToBeStarted()));
        QObject::connect(c, SIGNAL(uploadBulkSignal(QByteArray, int, int)), t,
                         SLOT(uploadBulk(QByteArray, int, int)));
        QObject::connect(c, SIGNAL(closeVorxSignal()), t, SLOT(closeSession()));
        QObject::connect(t, &core::Vorx::talkPacket, c, [c](QByteArray p) { c->receivePacket(p); });
        QObject::connect(t, &core::Vorx::connected, c, [c](bool opened) { c->tunnelOpened(opened); });
        QObject::connect(t, &core::Vorx::recievedBulkFile, c, [this, c](QByteArray file) {
            hub.showLoader(false);
            c->receiveBulkFile(file);
        });
        QObject::connect(t, &core::Vorx::uploadedBulkFile, c, [this, c](bool ok) {
            hub.showLoader(false);
            c->receiveBulkUploadResult(ok);
        });
        QObject::connect(t, SIGNAL(setLoaderTimer(const QTimer*)), &hub, SLOT(setLoaderTimer(const QTimer*)));
        QObject::connect(c, SIGNAL(setLoaderTimer(const QTimer*)), &hub, SLOT(setLoaderTimer(const QTimer*)));
        QObject::connect(c, SIGNAL(showLoaderSignal(bool, QString)), &hub, SLOT(showLoader(bool, QString)));
        QObject::connect(c, &Connector::connectionResult, [this](Connector::ConnectionResult r) {
            results.append(r);
            order.append(QStringLiteral("connectionResult"));
        });
        QObject::connect(c, &Connector::deviceInfoChanged, [this](DeviceInfo i) {
            connectedInfo = i;
            order.append(QStringLiteral("deviceInfoChanged"));
        });
        QObject::connect(c, &Connector::communicationError, [this] {
            ++communicationErrors;
            order.append(QStringLiteral("communicationError"));
        });
        QObject::connect(c, &Connector::loadedSignal, [this](bool ok) { loaded = ok; });
        QObject::connect(c, &Connector::savedSignal, [this](bool ok) { saved = ok; });
        QObject::connect(c, &RemoteConnector::eventsLoaded, [this](bool ok) { eventsLoaded = ok; });
    }

    // The connect as the plug-in object runs it: the open request reaches the tunnel only
    // while the connect waits.
    std::optional<moduleKQ_57K::Connector::ConnectionResult> connect()
    {
        const int before = results.size();
        const auto open = QObject::connect(connector.get(), SIGNAL(openVorxSignal()), tunnel.get(),
                                           SLOT(connectToDevice()));
        connector->connectDevice();
        QObject::disconnect(open);
        if (results.size() == before)
            return std::nullopt;
        return results.last();
    }

    std::optional<bool> load(Framework::Item* top)
    {
        loaded.reset();
        connector->load(top);
        return loaded;
    }

    std::optional<bool> save(Framework::Item* top)
    {
        saved.reset();
        connector->save(top);
        return saved;
    }

    std::optional<bool> loadEvents(Framework::Item* eventsItem)
    {
        eventsLoaded.reset();
        connector->loadEvents(eventsItem);
        return eventsLoaded;
    }

    // BULK_INIT commands of the host's uploads.
    QList<QByteArray> uploadInits() const
    {
        QList<QByteArray> inits;
        for (const QByteArray& command : unit.hostBulkCommands()) {
            if (!command.isEmpty() && command.at(0) == char(core::tunnel::BulkInit))
                inits.append(command);
        }
        return inits;
    }

    // The end of a session as the plug-in object and the host carry it out: the link closes the
    // tunnel and goes with deleteLater, and so does the tunnel. Called from a slot that a wait
    // of the link runs, both deletions happen inside that wait.
    void endSession()
    {
        if (!connector)
            return;
        connector->disconnectDevice();
        connector.release()->deleteLater();
        tunnel.release()->deleteLater();
    }
};

} // namespace remotetest

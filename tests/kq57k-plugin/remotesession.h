#pragma once

#include "configuration.h"
#include "kq_57k.h"
#include "modalanswerer.h"
#include "remoteconnector.h"
#include "remoteunit.h"
#include "tunnelfixture.h"

#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

// The plug-in object in a remote session: its signals and tunnel slots wired to a real tunnel
// as the host wires them, against the relay simulator with the simulated remote unit behind it.

namespace remotesession {

using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::RemoteConnector;

struct Session
{
    sim::RelayServer relay{{tunneltest::keyPair().privatePem, tunneltest::keyText, tunneltest::keyText8082}};
    kq57ksim::RemoteUnit unit;
    std::unique_ptr<KQ_57K> plugin = std::make_unique<KQ_57K>();
    QPointer<QWidget> frame;
    std::unique_ptr<core::Vorx> tunnel;

    // tunnelPort: where the tunnel sends (a proxy in front of the relay); 0: to the relay.
    explicit Session(quint16 tunnelPort = 0)
    {
        relay.listen(0);
        relay.setDevice(&unit);
        relay.expectRegistration(tunneltest::registration);
        relay.expectPhone(tunneltest::phone);
        relay.expectMs(true);
        QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit,
                         &kq57ksim::RemoteUnit::sessionOpened);
        VorxParameters& p = plugin->deviceInfo()->vorx;
        p.rk = QString::fromLatin1(tunneltest::registration);
        p.phone = QString::fromLatin1(tunneltest::phone);
        p.address = QStringLiteral("127.0.0.1");
        p.port = tunnelPort ? tunnelPort : relay.port();
        frame = plugin->createWidget();
        tunnel = std::make_unique<core::Vorx>(p);
        // As the host wires a remote tunnel, by signature.
        const char* wiring[][4] = {
            {"p", SIGNAL(openVorxSignal()), "t", SLOT(connectToDevice())},
            {"p", SIGNAL(sendToVorxSignal(QByteArray)), "t", SLOT(sendData(QByteArray))},
            {"p", SIGNAL(bulkDownloadToBeStartedSignal()), "t", SLOT(bulkDownloadToBeStarted())},
            {"p", SIGNAL(closeVorxSignal()), "t", SLOT(closeSession())},
            {"p", SIGNAL(uploadBulk(QByteArray, int, int)), "t", SLOT(uploadBulk(QByteArray, int, int))},
            {"t", SIGNAL(connected(bool)), "p", SLOT(vorxOpenResult(bool))},
            {"t", SIGNAL(talkPacket(QByteArray)), "p", SLOT(vorxTalkRecieved(QByteArray))},
            {"t", SIGNAL(recievedBulkFile(QByteArray)), "p", SLOT(vorxBulkFileRecieved(QByteArray))},
            {"t", SIGNAL(uploadedBulkFile(bool)), "p", SLOT(vorxBulkFileUploaded(bool))},
        };
        auto object = [this](const char* which) -> QObject* {
            return *which == 'p' ? static_cast<QObject*>(plugin.get()) : tunnel.get();
        };
        for (const auto& w : wiring) {
            if (!QObject::connect(object(w[0]), w[1], object(w[2]), w[3]))
                qFatal("wiring failed: %s", w[1]);
        }
    }

    ~Session()
    {
        delete frame.data();
        plugin.reset();
        tunnel.reset();
        relay.setDevice(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The host's load of a session without a stored configuration: the unit's image is read,
    // and the polling starts after it.
    bool load()
    {
        QSignalSpy loaded(plugin->configuration(), &moduleKQ_57K::Configuration::configurationLoaded);
        plugin->loadConfiguration(QByteArray(), false, QString());
        return !loaded.isEmpty() || loaded.wait(10000);
    }

    RemoteConnector* connector() const { return qobject_cast<RemoteConnector*>(plugin->connector()); }
};

// Message-box texts, each box accepted.
inline void collectBoxes(testsupport::ModalAnswerer& answerer, QStringList& boxes, int count)
{
    for (int i = 0; i < count; ++i) {
        answerer.answer([&boxes](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                boxes << box->text();
                box->accept();
                return QString();
            }
            return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
        });
    }
}

} // namespace remotesession

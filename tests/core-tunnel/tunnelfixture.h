#pragma once

#include "relaykeys.h"
#include "relayserver.h"
#include "remotetiming.h"
#include "scripteddevice.h"
#include "vorx.h"
#include "watchdog.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Stands in for the host's interface hub where the tunnel meets it: the busy overlay's
// slots (which process pending events once, as the real hub does) and the traffic counters.
class LoaderRecorder : public QObject
{
    Q_OBJECT

public:
    QList<int> timerIntervals;
    QList<int> maxima;
    QList<int> values;
    QList<QPair<bool, QString>> shows;
    qint64 downloaded = 0;
    qint64 uploadedBytes = 0;
    int settleMs = 0; // keep processing events this long when a timer comes, to let answers in
    std::function<void(int)> onTimer; // called with the count of timers so far

public slots:
    void showLoader(bool show, QString text = QString())
    {
        shows.append({show, text});
        QCoreApplication::processEvents();
    }
    void setLoaderTimer(const QTimer* timer)
    {
        timerIntervals.append(timer->interval());
        if (onTimer)
            onTimer(timerIntervals.size());
        if (settleMs > 0)
            QTest::qWait(settleMs);
        else
            QCoreApplication::processEvents();
    }
    void setLoaderMax(int max) { maxima.append(max); }
    void setLoaderValue(int value) { values.append(value); }
    void incrementDownload(qint64 bytes) { downloaded += bytes; }
    void incrementUpload(qint64 bytes) { uploadedBytes += bytes; }
};

namespace tunneltest {

// After QCoreApplication::quit() outside the application's loop, every exec() returns at once;
// running that loop once clears it for the next test.
inline void clearQuit()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

inline const QByteArray keyText = "Kq7Tx2mB";
inline const QByteArray keyText8082 = "Zr4Wn8Lp3Q";
inline const QByteArray registration = "AB12CD34EF56GH78";
inline const QByteArray phone = "+420123456789";

inline const sim::RelayKeyPair& keyPair()
{
    static const sim::RelayKeyPair pair = sim::generateRelayKeyPair(2032);
    return pair;
}

// The host's settings the tunnel reads at construction.
inline void setRemoteSettings(const QByteArray& key, const QByteArray& key8082, const QByteArray& pem)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.beginGroup(QStringLiteral("Remote"));
    settings.setValue(QStringLiteral("keyText"), QString::fromLatin1(key));
    settings.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(key8082));
    settings.setValue(QStringLiteral("relayPublicKey"), QString::fromLatin1(pem));
    settings.endGroup();
    settings.sync();
}

inline void useTestKeys()
{
    setRemoteSettings(keyText, keyText8082, keyPair().publicPem);
}

inline void shortenTiming()
{
    core::RemoteTiming timing;
    timing.initWaitMs = 1000;
    timing.phoneWaitMs = 1000;
    timing.openResendMs = 250;
    timing.bulkFirstDataMs = 600;
    timing.bulkDataMs = 1200;
    timing.bulkEofGuardMs = 300;
    timing.bulkUploadMs = 400;
    timing.bulkEofRepeatMs = 200;
    core::RemoteTiming::set(timing);
}

// A relay with a scripted device, and a tunnel to it wired to a recorder as the host wires it.
struct Rig
{
    sim::RelayServer relay{{keyPair().privatePem, keyText, keyText8082}};
    sim::ScriptedDevice device;
    LoaderRecorder hub;
    std::unique_ptr<core::Vorx> tunnel;
    VorxParameters parameters;

    explicit Rig(quint16 relayPort = 0, const QHostAddress& relayHost = QHostAddress(QHostAddress::LocalHost))
    {
        listening = relay.listen(relayPort, relayHost);
        relay.setDevice(&device);
        relay.expectRegistration(registration);
        relay.expectPhone(phone);
        relay.expectEnc(1);
        parameters.rk = QString::fromLatin1(registration);
        parameters.phone = QString::fromLatin1(phone);
        parameters.address = relayHost.toString();
        parameters.port = relay.port();
        parameters.enc = 1;
    }
    ~Rig()
    {
        tunnel.reset();
        relay.setDevice(nullptr);
    }

    core::Vorx* make()
    {
        tunnel.reset();
        tunnel = std::make_unique<core::Vorx>(parameters);
        const char* pairs[][2] = {
            {SIGNAL(setLoaderTimer(const QTimer*)), SLOT(setLoaderTimer(const QTimer*))},
            {SIGNAL(setLoaderMax(int)), SLOT(setLoaderMax(int))},
            {SIGNAL(setLoaderValue(int)), SLOT(setLoaderValue(int))},
            {SIGNAL(recieved(qint64)), SLOT(incrementDownload(qint64))},
            {SIGNAL(uploaded(qint64)), SLOT(incrementUpload(qint64))},
        };
        for (const auto& pair : pairs)
            QObject::connect(tunnel.get(), pair[0], &hub, pair[1], Qt::UniqueConnection);
        return tunnel.get();
    }

    // Opens the session; true when connected(true) came.
    bool open()
    {
        core::Vorx* vorx = tunnel ? tunnel.get() : make();
        bool result = false;
        bool answered = false;
        const auto connection = QObject::connect(vorx, &core::Vorx::connected, [&](bool state) {
            result = state;
            answered = true;
        });
        vorx->connectToDevice();
        QObject::disconnect(connection);
        return answered && result;
    }

    bool listening = false;
};

} // namespace tunneltest

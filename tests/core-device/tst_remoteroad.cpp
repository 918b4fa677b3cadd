#include "../core-tunnel/logcapture.h"
#include "../core-tunnel/tunnelfixture.h"
#include "devicetestsupport.h"
#include "paramclient.h"
#include "paramserver.h"
#include "registrationcodes.h"
#include "relaykeys.h"
#include "relayserver.h"
#include "remotetiming.h"
#include "scripteddevice.h"
#include "testenvironment.h"
#include "tunnelprotocol.h"
#include "vorx.h"

#include <QtTest>

using namespace devicetest;

namespace {

const QString Type = QStringLiteral("KQ-TEST");
const QByteArray KeyText = "Kq7Tx2mB";
const QByteArray KeyText8082 = "Zr4Wn8Lp3Q";
const QString Phone = QStringLiteral("+420123456789");
constexpr quint32 DeviceNumber = 0x00A1B2C3;

const sim::RelayKeyPair& keyPair()
{
    static const sim::RelayKeyPair pair = sim::generateRelayKeyPair(2032);
    return pair;
}

// The Remote group in the controller's settings and in the program's, where the tunnel reads its keys.
void writeKeys(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Remote"));
    settings.setValue(QStringLiteral("keyText"), QString::fromLatin1(KeyText));
    settings.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(KeyText8082));
    settings.setValue(QStringLiteral("relayPublicKey"), QString::fromLatin1(keyPair().publicPem));
    settings.setValue(QStringLiteral("parameterServer"), QStringLiteral("127.0.0.1"));
    settings.endGroup();
    settings.sync();
}

// A program folder with the remote test plug-in, a relay with an echoing device, and a parameter
// server that knows the relay.
struct Road
{
    explicit Road(const DeviceInfo& ownRecord = DeviceInfo())
    {
        relay.setDevice(&device);
        listening = relay.listen() && server.listen();
        relay.expectRegistration(code.toLatin1());
        relay.expectPhone(Phone.toUtf8());
        server.setAnswer(DeviceNumber, QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        core::ParamClient::setServerPortForTests(server.port());
        QSettings program(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                          QStringLiteral("Morvane"));
        writeKeys(program);
        writeKeys(host.settings);

        TestDeviceBehaviour b;
        b.deviceType = Type;
        b.remoteCapable = true;
        b.remoteMode = true;
        b.requiresPhoneNumber = true;
        b.info = ownRecord;
        host.install(QStringLiteral("a.so"), b);
    }
    ~Road() { relay.setDevice(nullptr); }

    // A database for serial S1 holding this code and phone.
    QString database(const QString& rk, const QString& phone)
    {
        DeviceInfo rec = record(Type, QStringLiteral("S1"));
        rec.vorx.rk = rk;
        rec.vorx.phone = phone;
        return host.storeDatabase(QStringLiteral("s1.kqb"), rec, QStringLiteral("{\"stored\":1}"));
    }

    QList<sim::RelayFrame> frames(int type) const { return relay.framesOfType(type); }

    const QString code = QString::fromLatin1(testsupport::encodeRegistrationCode(DeviceNumber));
    Host host;
    sim::RelayServer relay{{keyPair().privatePem, KeyText, KeyText8082}};
    sim::ScriptedDevice device;
    sim::ParamServer server;
    bool listening = false;
};

// Calls a function for every entry of the test plug-in's call log.
class CallWatch : public QObject
{
    Q_OBJECT
public:
    std::function<void(const QString&)> onCall;
public slots:
    void record(const QString& entry)
    {
        if (onCall)
            onCall(entry);
    }
};

} // namespace

class TestRemoteRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!keyPair().publicPem.isEmpty());
        core::RemoteTiming timing;
        timing.initWaitMs = 1000;
        timing.phoneWaitMs = 1000;
        timing.paramWaitMs = 300;
        core::RemoteTiming::set(timing);
    }

    void cleanupTestCase()
    {
        core::RemoteTiming::reset();
        core::ParamClient::setServerPortForTests(0);
    }

    // Closing the program while the relay is looked up: the lookup runs under the busy overlay,
    // its wait ends at once, and no tunnel is made or opened afterwards.
    void quitDuringTheRelayLookupOpensNothing()
    {
        const core::RemoteTiming saved = core::RemoteTiming::current();
        core::RemoteTiming timing = saved;
        timing.paramWaitMs = 30000;
        core::RemoteTiming::set(timing);
        Road road;
        QVERIFY(road.listening);
        road.server.faults.silent = true;
        const QString db = road.database(road.code, Phone);
        core::Core& core = road.host.start();
        QTimer::singleShot(50, &core, [&core] { core.quit(); });

        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog watchdog(10, "the remote connect after a quit");
            core.remotePathSelected(db);
        }
        const qint64 elapsed = clock.elapsed();
        tunneltest::clearQuit();
        core::RemoteTiming::set(saved);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QCOMPARE(road.server.requests().size(), 1);
        QVERIFY(log.contains(QStringLiteral("Program ending, parameter wait given up")));
        const QStringList loader = road.host.hub->calls.filter(QStringLiteral("showLoader"));
        QVERIFY2(loader.size() >= 2, qPrintable(loader.join('\n')));
        QCOMPARE(loader.mid(0, 2), (QStringList{QStringLiteral("showLoader(1,Připojování k zařízení)"),
                                                QStringLiteral("showLoader(0,)")}));
        QVERIFY(road.relay.frames().isEmpty());
        QVERIFY(!log.contains(QStringLiteral("address \"\"")));
        QVERIFY(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")).isEmpty());
    }

    // Unset Remote settings: a box names them, nothing is asked or looked up, the device work
    // ends without the connect warning.
    void unsetSettingsNameTheMissingKeys()
    {
        Road road;
        QVERIFY(road.listening);
        road.host.settings.remove(QStringLiteral("Remote/keyText8082"));
        road.host.settings.remove(QStringLiteral("Remote/parameterServer"));
        const QString db = road.database(road.code, Phone);
        core::Core& core = road.host.start();

        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        core.remotePathSelected(db);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer),
                 QStringList{
                     QStringLiteral("Vzdálené připojení|Vzdálené připojení není nastaveno. Chybí nastavení:\n"
                                    "Remote/keyText8082\nRemote/parameterServer")});
        QCOMPARE(answerer.records().at(0).icon, QMessageBox::Warning);
        QVERIFY(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")).isEmpty());
        QVERIFY(road.host.hub->calls.contains(QStringLiteral("close(0,0)")));
        QVERIFY(road.server.requests().isEmpty());
        QVERIFY(road.relay.frames().isEmpty());
    }

    // A stored code and phone connect without a question: the relay is looked up, the tunnel
    // opens, a packet goes out and its echo comes back, the counters run; disconnecting closes
    // the session (two CLOSE frames) before the plug-in lets go. No code reaches the log.
    void storedCredentialsConnectAndCarryPackets()
    {
        Road road;
        QVERIFY(road.listening);
        const QString db = road.database(road.code, Phone);
        core::Core& core = road.host.start();
        LogCapture log;

        testsupport::ModalAnswerer answerer; // no box expected
        core.remotePathSelected(db);
        QObject* root = road.host.plugin();
        QVERIFY(root);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QVERIFY(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")).isEmpty());
        QCOMPARE(road.host.hub->state, ConnectionRemote);
        QCOMPARE(road.server.requests().size(), 1);
        QCOMPARE(road.server.requests().at(0).deviceNumber, DeviceNumber);
        QVERIFY(road.relay.isOpen());
        QCOMPARE(callLog(root).filter(QStringLiteral("vorxOpenResult")), QStringList{"vorxOpenResult(true)"});
        const DeviceInfo* own = core.currentDevice()->deviceInfo();
        QCOMPARE(own->vorx.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(own->vorx.port, int(road.relay.port()));
        QVERIFY(!core.areCredentialsChanged());

        clearCallLog(root);
        const QByteArray packet("\x01\x02\xA0", 3);
        QMetaObject::invokeMethod(root, "emitSendToVorx", Q_ARG(QByteArray, packet));
        QTRY_COMPARE(callLog(root).filter(QStringLiteral("vorxTalkRecieved")),
                     QStringList{QStringLiteral("vorxTalkRecieved(0102a0)")});
        QCOMPARE(road.device.talkPackets(), QList<QByteArray>{packet});
        QVERIFY(road.host.hub->uploadedBytes > 0);
        QVERIFY(road.host.hub->downloadedBytes > 0);

        road.host.hub->calls.clear();
        core.disconnectDevice();
        QTRY_COMPARE(road.relay.framesOfType(core::tunnel::Close).size(), 2);
        QVERIFY(callLog(root).contains(QStringLiteral("disconnectDevice()")));
        QVERIFY(core.findChildren<core::Vorx*>().isEmpty());

        for (const QByteArray& form :
             {road.code.toLatin1(), QByteArray(road.code.toLatin1()).replace("-", "")})
            QVERIFY2(!log.contains(QString::fromLatin1(form)), qPrintable(log.lines().join('\n')));
    }

    // A code entered for a record without one: connected, and the next leave stores the
    // database silently with the new code although the plug-in reports no change.
    void newCodeIsStoredSilentlyOnLeave()
    {
        Road road;
        QVERIFY(road.listening);
        const QString db = road.database(QString(), Phone);
        core::Core& core = road.host.start();
        road.host.hub->remoteAnswer = QStringList{road.code, Phone, QString()};

        testsupport::ModalAnswerer answerer;
        core.remotePathSelected(db);
        QVERIFY(road.host.plugin());
        QCOMPARE(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")),
                 QStringList{QStringLiteral("askRemoteAccess(,%1,1)").arg(Phone)});
        QCOMPARE(road.host.hub->state, ConnectionRemote);
        QVERIFY(core.areCredentialsChanged());

        road.host.hub->calls.clear();
        QVERIFY(core.askSaveBeforeLeave());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QVERIFY(road.host.hub->calls.filter(QStringLiteral("askSaveChanges")).isEmpty());
        DeviceInfo stored;
        QVERIFY(!core::Configuration::readFile(road.host.settings, db, false, true, &stored).isEmpty());
        QCOMPARE(stored.vorx.rk, road.code);
        QVERIFY(!core.areCredentialsChanged());
    }

    // The tunnel's own report that it did not open forgets a newly entered code.
    void tunnelFailureForgetsNewCredentials()
    {
        Road road;
        QVERIFY(road.listening);
        const QString db = road.database(QString(), Phone);
        core::Core& core = road.host.start();
        road.host.hub->remoteAnswer = QStringList{road.code, Phone, QString()};
        core.remotePathSelected(db);
        QObject* root = road.host.plugin();
        QVERIFY(root);
        QVERIFY(core.areCredentialsChanged());

        road.relay.faults.silent = true;
        QMetaObject::invokeMethod(root, "emitOpenVorx");
        QVERIFY(callLog(root).contains(QStringLiteral("vorxOpenResult(false)")));
        QVERIFY(!core.areCredentialsChanged());
    }

    // A failed opening brings the question back with the last entries; the retry makes a new
    // tunnel that connects. After several connects one tunnel is left, wired once (one TALK per
    // packet, one echo). A later failure whose question is cancelled leaves no connection.
    void failedConnectAsksAgain()
    {
        Road road;
        QVERIFY(road.listening);
        const QString db = road.database(road.code, Phone);
        core::Core& core = road.host.start();
        road.relay.faults.silent = true;
        road.host.hub->remoteAnswer = QStringList{road.code, Phone, QString()};
        // The relay answers from the second remote connect on.
        QObject* plugin = core.pluginLoaders().at(0)->instance();
        int connects = 0;
        CallWatch watch;
        watch.onCall = [&](const QString& entry) {
            if (entry.startsWith(QLatin1String("connectDevice(1")) && ++connects == 2)
                road.relay.faults.silent = false;
        };
        QVERIFY(QObject::connect(plugin, SIGNAL(callRecorded(QString)), &watch, SLOT(record(QString))));
        testsupport::ModalAnswerer answerer;
        core.remotePathSelected(db);
        QObject* root = road.host.plugin();
        QVERIFY(root);
        QCOMPARE(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")),
                 QStringList{QStringLiteral("askRemoteAccess(%1,%2,1)").arg(road.code, Phone)});
        QCOMPARE(callLog(root).filter(QStringLiteral("vorxOpenResult")),
                 (QStringList{"vorxOpenResult(false)", "vorxOpenResult(true)"}));
        QCOMPARE(road.host.hub->state, ConnectionRemote);
        QCOMPARE(core.findChildren<core::Vorx*>().size(), 1);

        // Reconnected a few times over: still one tunnel, wired once.
        for (int i = 0; i < 2; ++i)
            QVERIFY(core.connectSelectedDevice(SourceRemote, 0));
        QCOMPARE(core.findChildren<core::Vorx*>().size(), 1);
        clearCallLog(root);
        road.relay.clearLogs();
        QMetaObject::invokeMethod(root, "emitSendToVorx", Q_ARG(QByteArray, QByteArray("\x42", 1)));
        QTRY_COMPARE(callLog(root).filter(QStringLiteral("vorxTalkRecieved")).size(), 1);
        QTest::qWait(50);
        QCOMPARE(road.relay.framesOfType(core::tunnel::Talk).size(), 1);
        QCOMPARE(callLog(root).filter(QStringLiteral("vorxTalkRecieved")).size(), 1);

        // Fails again; the question is cancelled.
        road.host.hub->calls.clear();
        road.relay.faults.silent = true;
        road.host.hub->remoteAnswer = QStringList{QString(), QString(), QString()};
        QVERIFY(!core.connectSelectedDevice(SourceRemote, 0));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QCOMPARE(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")).size(), 1);
        QCOMPARE(road.host.hub->state, ConnectionNone);
    }

    // Cancelling the question after a failed first connect ends the device work, with no warning.
    void cancelAfterFailureEndsWithoutWarning()
    {
        Road road;
        QVERIFY(road.listening);
        road.relay.faults.silent = true;
        const QString db = road.database(road.code, Phone);
        core::Core& core = road.host.start();

        testsupport::ModalAnswerer answerer;
        core.remotePathSelected(db);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QCOMPARE(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")),
                 QStringList{QStringLiteral("askRemoteAccess(%1,%2,1)").arg(road.code, Phone)});
        QVERIFY(road.host.hub->calls.contains(QStringLiteral("close(0,0)")));
        QCOMPARE(road.host.hub->state, ConnectionNone);
        QVERIFY(!core.areCredentialsChanged());
        // The ended device work takes its tunnel along.
        settle();
        QVERIFY(core.findChildren<core::Vorx*>().isEmpty());
    }

    // No lookup happens for an invalid code; a silent server leaves the old address. Either way
    // the tunnel is made and fails into the question.
    void lookupFailuresFallIntoTheRetry_data()
    {
        QTest::addColumn<bool>("validCode");
        QTest::addColumn<bool>("serverSilent");
        QTest::addColumn<int>("requests");
        QTest::newRow("invalid code") << false << false << 0;
        QTest::newRow("silent server") << true << true << 1;
    }

    void lookupFailuresFallIntoTheRetry()
    {
        QFETCH(bool, validCode);
        QFETCH(bool, serverSilent);
        QFETCH(int, requests);
        DeviceInfo own;
        own.vorx.address = QStringLiteral("127.0.0.1"); // an old address without a port
        Road road(own);
        QVERIFY(road.listening);
        road.server.faults.silent = serverSilent;
        const QString rk = validCode ? road.code
                                     : QString::fromLatin1(testsupport::encodeRegistrationCode(
                                           DeviceNumber, true, 0x5C, 0xA7, true));
        const QString db = road.database(rk, Phone);
        core::Core& core = road.host.start();

        LogCapture log;
        testsupport::ModalAnswerer answerer;
        core.remotePathSelected(db);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QCOMPARE(road.server.requests().size(), requests);
        QCOMPARE(road.host.hub->calls.filter(QStringLiteral("askRemoteAccess")),
                 QStringList{QStringLiteral("askRemoteAccess(%1,%2,1)").arg(rk, Phone)});
        QVERIFY(road.relay.framesOfType(core::tunnel::Init).isEmpty());
        // The tunnel was made with the old address and no port.
        QVERIFY(log.contains(QStringLiteral("address \"127.0.0.1\"")));
        QVERIFY(log.contains(QStringLiteral("port 0")));
    }
};

MORVANE_TEST_MAIN(TestRemoteRoad)
#include "tst_remoteroad.moc"

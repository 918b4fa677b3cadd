#include "../core-device/devicetestsupport.h"
#include "../core-tunnel/logcapture.h"
#include "testenvironment.h"
#include "vorx.h"

#include <QtTest>

// The remote-access question of a remote connect, answered after the device work has ended.

using namespace devicetest;

namespace {
const QString Type = QStringLiteral("KQ-TEST");
}

class TestRemoteQuestion : public QObject
{
    Q_OBJECT

private slots:
    // The record already knows its relay, so no lookup follows the question: the device work
    // that ended while it was open gets no tunnel, and nothing is written into its gone record.
    void endedWorkWithAKnownRelayOpensNothing()
    {
        Host host;
        writeRemoteSettings(host.settings);
        TestDeviceBehaviour b;
        b.deviceType = Type;
        b.remoteCapable = true;
        b.info.vorx.address = QStringLiteral("127.0.0.1");
        b.info.vorx.port = 47999;
        host.install(QStringLiteral("a.so"), b);
        const QString db =
            host.storeDatabase(QStringLiteral("r.kqb"), record(Type, "R1"), QStringLiteral("{\"stored\":1}"));
        core::Core& core = host.start();
        host.hub->dialogVisible = true;
        host.hub->remoteAnswer =
            QStringList{QStringLiteral("ABCD-EFGHIJ-KLMNO"), QStringLiteral("+420111"), QString()};
        bool relayKnown = false;
        bool goneDuringTheQuestion = false;
        host.hub->onAskRemoteAccess = [&] {
            const DeviceInfo* own = core.currentDevice()->deviceInfo();
            relayKnown = own && !own->vorx.address.isEmpty() && own->vorx.port != 0;
            QPointer<QObject> gone = host.plugin();
            QMetaObject::invokeMethod(gone, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
            settle();
            goneDuringTheQuestion = gone.isNull();
        };
        LogCapture log;
        core.remotePathSelected(db);
        QCOMPARE(host.hub->calls.filter(QStringLiteral("askRemoteAccess")).size(), 1);
        QVERIFY(relayKnown);
        QVERIFY(goneDuringTheQuestion);
        QVERIFY(!core.currentDevice());
        QVERIFY(!core.findChild<core::Vorx*>());
        // A tunnel logs its parameters when it is made.
        QVERIFY2(!log.contains(QStringLiteral("47999")), qPrintable(log.lines().join('\n')));
    }
};

MORVANE_TEST_MAIN(TestRemoteQuestion)
#include "tst_remotequestion.moc"

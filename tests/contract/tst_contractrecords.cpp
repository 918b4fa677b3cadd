/*
 * Checks the default values and debug output of the device records, and their trip through a
 * queued connection between two threads. initTestCase() registers the record types before the
 * other slots run, since a queued signal can only carry arguments whose types the meta-object
 * system knows. Sender emits from a worker thread, and Receiver stores what arrives on the test's
 * own thread.
 */
#include "deviceinfo.h"
#include "testenvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
class Sender : public QObject
{
    Q_OBJECT
signals:
    void deviceInfoChanged(DeviceInfo info);
    void inputStatesSignal(QList<IoState> states);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    DeviceInfo info;
    QList<IoState> states;
    // Thread in which setDeviceInfo() ran. It tells a queued delivery from a direct call, which
    // would run in the worker.
    QThread* infoThread = nullptr;
public slots:
    void setDeviceInfo(DeviceInfo i)
    {
        info = i;
        infoThread = QThread::currentThread();
    }
    void updateInputs(QList<IoState> s) { states = s; }
};
} // namespace

class TestContractRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerContractMetaTypes(); }

    void defaults()
    {
        const DeviceInfo d;
        QVERIFY(d.type.isEmpty() && d.serialNumber.isEmpty() && d.accessCode.isEmpty());
        QVERIFY(d.inputs.isEmpty() && d.outputs.isEmpty());
        QCOMPARE(d.vorx.port, 0);
        QCOMPARE(d.vorx.enc, 0);
        QVERIFY(!d.vorx.ms && !d.vorx.sessionHack);
        QCOMPARE(int(FirmwareFileInvalid), 4);
        const ConfigurationState s = ConfigurationState(AccessCodeChanged) | NotStored;
        QCOMPARE(int(s), 0x9);
    }

    void debugOutputHidesSecrets()
    {
        DeviceInfo d;
        d.serialNumber = "SN1";
        d.accessCode = "1234";
        d.vorx.rk = "RK-SECRET";
        QString text;
        QDebug(&text) << d;
        QVERIFY(text.contains("SN1"));
        QVERIFY(!text.contains("1234"));
        QVERIFY(!text.contains("RK-SECRET"));
    }

    // A queued signal of an unregistered type would be dropped without a word.
    void queuedAcrossThreads()
    {
        QThread worker;
        Sender sender;
        sender.moveToThread(&worker);
        Receiver receiver;
        QVERIFY(connect(&sender, SIGNAL(deviceInfoChanged(DeviceInfo)), &receiver, SLOT(setDeviceInfo(DeviceInfo))));
        QVERIFY(connect(&sender, SIGNAL(inputStatesSignal(QList<IoState>)), &receiver,
                        SLOT(updateInputs(QList<IoState>))));
        worker.start();
        DeviceInfo d;
        d.type = "KQ-31";
        d.inputs.insert("I1", IoStateActive);
        d.vorx.port = 4242;
        // The lambda runs in the worker, where sender lives, with its own copy of d. Emitting
        // there makes the automatic connections queue both slot calls for the receiver's thread.
        QMetaObject::invokeMethod(
            &sender,
            [&sender, d] {
                emit sender.deviceInfoChanged(d);
                emit sender.inputStatesSignal({IoStateActive, IoStateUnknown});
            },
            Qt::QueuedConnection);
        // Waiting here runs the event loop, without which no queued call would arrive. The states
        // are emitted second, so once they are in, the device info has been delivered too.
        QTRY_COMPARE(receiver.states.size(), 2);
        QCOMPARE(receiver.info.type, QString("KQ-31"));
        QCOMPARE(receiver.info.inputs.value("I1"), IoStateActive);
        QCOMPARE(receiver.info.vorx.port, 4242);
        QCOMPARE(receiver.infoThread, QThread::currentThread());
        QCOMPARE(receiver.states.at(1), IoStateUnknown);
        // The thread has to end before worker goes out of scope, because destroying a running
        // QThread aborts the process.
        worker.quit();
        worker.wait();
    }
};

MORVANE_TEST_MAIN(TestContractRecords)
#include "tst_contractrecords.moc"

/*
 * Runs the application in this process against a simulated relay and a simulated parameter server,
 * and drives its windows from a timer. The test first prepares a temporary application folder, the
 * user settings and a database without a registration code, then enters core::runApplication(),
 * which blocks until the program ends. Meanwhile Script carries out three steps: open the database
 * remotely, send bytes from the plug-in, and close the main window once bytes have come back.
 * Results are copied into local variables during the steps and compared after the program has
 * returned, along with the stored database and the log.
 */
#include "../core-tunnel/logcapture.h"
#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "paramclient.h"
#include "paramserver.h"
#include "registrationcodes.h"
#include "relaykeys.h"
#include "relayserver.h"
#include "remotetiming.h"
#include "scripteddevice.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"
#include "tunnelprotocol.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>

// The whole program, started as main() starts it, with the test plug-in in its folder: a
// remote database chosen in the start dialog is connected through the parameter server and
// the relay, with the code typed into the remote-connection dialog.

namespace {

// Both key texts are given to the simulated relay and also written into the user settings, so the
// two ends share the same values.
const QByteArray KeyText = "Kq7Tx2mB";
const QByteArray KeyText8082 = "Zr4Wn8Lp3Q";
const QString Phone = QStringLiteral("+420777123456");
constexpr quint32 DeviceNumber = 0x0012ABCD;

// Runs steps from the event loop, each once its condition holds; false from a step stops it.
class Script : public QObject
{
public:
    struct Step
    {
        // While ready() returns false the script stays at the same step and asks again on the next
        // tick, 20 ms later. run() is called once, after ready() has returned true.
        std::function<bool()> ready;
        std::function<void()> run;
    };
    QList<Step> steps;
    // Number of steps completed and at the same time the index of the next one. It grows only
    // after run() has returned.
    int done = 0;

    Script()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            // A step may open modal dialogs, whose own event loops keep this timer firing. As done
            // has not moved on yet, the same step would start again inside itself without the
            // running flag.
            if (running || done >= steps.size() || !steps.at(done).ready())
                return;
            running = true;
            steps.at(done).run();
            ++done;
            running = false;
        });
        // The timer may start before any steps are set: with an empty list done is not below the
        // size, and a tick does nothing.
        timer.start();
    }

private:
    QTimer timer;
    bool running = false;
};

} // namespace

class TestRemoteProgram : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        // Kept here rather than at the end of the test, because a failing check leaves the test
        // function early and these process-wide settings would then stay changed.
        core::RemoteTiming::reset();
        core::ParamClient::setServerPortForTests(0);
        core::setApplicationFolderOverride(QString());
    }

    void remoteDatabaseConnectsThroughBothServers()
    {
        const sim::RelayKeyPair keys = sim::generateRelayKeyPair(2032);
        // An empty key means the pair could not be generated, and nothing after this could work.
        QVERIFY(!keys.publicPem.isEmpty());
        core::RemoteTiming timing;
        timing.initWaitMs = 2000;
        timing.phoneWaitMs = 2000;
        timing.paramWaitMs = 500;
        core::RemoteTiming::set(timing);

        const QString code = QString::fromLatin1(testsupport::encodeRegistrationCode(DeviceNumber));
        sim::RelayServer relay({keys.privatePem, KeyText, KeyText8082});
        sim::ScriptedDevice device;
        relay.setDevice(&device);
        relay.expectRegistration(code.toLatin1());
        relay.expectPhone(Phone.toUtf8());
        sim::ParamServer server;
        // Both must listen before their ports are read below. The program learns the port of the
        // relay only from the answer of the parameter server.
        QVERIFY(relay.listen() && server.listen());
        server.setAnswer(DeviceNumber, QStringLiteral("127.0.0.1:%1").arg(relay.port()));
        core::ParamClient::setServerPortForTests(server.port());

        QTemporaryDir tmp;
        const QString app = tmp.filePath(QStringLiteral("app"));
        // The script finds menu entries by their Czech texts, so the Czech translation is put into
        // the application folder and chosen as the last language in the settings.
        QVERIFY(QDir().mkpath(app + QStringLiteral("/languages")));
        QVERIFY(QFile::copy(QStringLiteral(REMOTE_LANGUAGE_DIR "/cs.qm"),
                            app + QStringLiteral("/languages/cs.qm")));
        testsupport::TestDeviceBehaviour behaviour;
        behaviour.deviceType = QStringLiteral("KQ-TEST");
        // These flags lead the program along the path under test: a device that can be reached
        // remotely and wants a phone number. The database record below uses the same device type.
        behaviour.remoteCapable = true;
        behaviour.remoteMode = true;
        behaviour.requiresPhoneNumber = true;
        QVERIFY(!testsupport::installTestPlugin(app + QStringLiteral("/plugins"),
                                                QStringLiteral("kqtest_1_0_0_000.so"), behaviour.toJsonText())
                     .isEmpty());
        core::setApplicationFolderOverride(app);

        const QString db = tmp.filePath(QStringLiteral("site.kqb"));
        {
            // The settings live in a block of their own, so they are written out and closed before
            // the program starts. clear() removes whatever an earlier run left behind.
            QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
            user.clear();
            user.setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
            user.setValue(QStringLiteral("autoUpdate"), false);
            user.beginGroup(QStringLiteral("Remote"));
            user.setValue(QStringLiteral("keyText"), QString::fromLatin1(KeyText));
            user.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(KeyText8082));
            user.setValue(QStringLiteral("relayPublicKey"), QString::fromLatin1(keys.publicPem));
            user.setValue(QStringLiteral("parameterServer"), QStringLiteral("localhost"));
            user.endGroup();
            // A database of the device with its phone number and no registration code.
            DeviceInfo record;
            record.type = behaviour.deviceType;
            record.serialNumber = QStringLiteral("S1");
            record.vorx.phone = Phone;
            testsupport::ModalAnswerer answerer;
            // Saving asks for a file name, so the answer is queued first. The path is also used
            // later, to open the database and to read it back.
            answerer.chooseFile(db);
            QVERIFY(core::Configuration::save(user, record, QStringLiteral("{\"site\":1}"),
                                              core::InstalationInfoDialog::Installation(), true));
            QVERIFY(answerer.allAnswered());
        }

        // Both stay null until the program calls the factory from within runApplication(), which
        // is why the script and plugin() test them first. They are not used after the program has
        // returned.
        core::Core* controller = nullptr;
        core::Gui* hub = nullptr;
        const core::Core::GuiFactory factory = [&](QApplication* a, QSettings* s, core::Core* c,
                                                   bool autoUpdate) {
            controller = c;
            hub = new core::Gui(a, s, c, autoUpdate, c);
            return hub;
        };
        // Asks the controller afresh each time, since the device appears only during the run. The
        // cast crosses from the device interface to the QObject side of the same plug-in object
        // and gives null if there is none.
        auto plugin = [&]() -> QObject* {
            return controller && controller->currentDevice()
                       ? dynamic_cast<QObject*>(controller->currentDevice())
                       : nullptr;
        };

        LogCapture log;
        testsupport::ModalAnswerer answerer;
        // The start dialog is meant to stay open while the script works, so it must not be taken
        // for an unexpected box. It does not appear in the records either.
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        QString dialogCode;
        QString dialogPhone;
        bool codeEditable = false;
        ConnectionState connectedState = ConnectionNone;
        QStringList pluginCalls;
        Script script;
        script.steps = {
            {[&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // "Vzdálené připojení" / "Otevřít", the database, then the code typed into the dialog.
                 answerer.chooseFile(db);
                 // Queued before the menu entry is triggered, because trigger() does not return
                 // until the file choice and this dialog are finished. The lambda runs while the
                 // dialog is open.
                 answerer.run([&](QWidget* dialog) {
                     auto* rk = dialog->findChild<QLineEdit*>(QStringLiteral("rkEdit"));
                     auto* phone = dialog->findChild<QLineEdit*>(QStringLiteral("phoneEdit"));
                     codeEditable = rk->isEnabled();
                     dialogPhone = phone->text();
                     // The code is typed as key events and not set directly, so it passes through
                     // the field as a user's input would. The text is read back before OK is
                     // clicked.
                     QTest::keyClicks(rk, code);
                     dialogCode = rk->text();
                     dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                 });
                 QMenu* remoteMenu = nullptr;
                 for (QMenu* m : hub->startDialog().findChildren<QMenu*>(QStringLiteral("menu"))) {
                     // Several menus may carry the object name "menu", so they are told apart by
                     // their entries. One with "Vytvořit" in second place is the offline menu; the
                     // size is checked first, as at(1) needs two entries.
                     const bool offline =
                         m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit");
                     if (!offline && !m->actions().isEmpty() &&
                         m->actions().at(0)->text() == QStringLiteral("Otevřít"))
                         remoteMenu = m;
                 }
                 // A failure returns from this lambda only, not from the test. The script moves on
                 // to a step whose condition then does not come true, and the guard timer ends the
                 // program.
                 QVERIFY(remoteMenu);
                 remoteMenu->actions().at(0)->trigger();
                 // The trigger has returned by now, so the connection attempt is over and the
                 // state can be read at once.
                 connectedState = hub->currentConnectionState();
             }},
            {[&] { return plugin() != nullptr; },
             [&] {
                 // The plug-in is loaded at run time, so its method is called by name through the
                 // meta-object. The two bytes 0x10 and 0x20 are expected back as
                 // "vorxTalkRecieved(1020)" in the call log.
                 QMetaObject::invokeMethod(plugin(), "emitSendToVorx",
                                           Q_ARG(QByteArray, QByteArray("\x10\x20", 2)));
             }},
            {[&] { return testsupport::callCount(plugin(), QStringLiteral("vorxTalkRecieved")) > 0; },
             [&] {
                 // The log is copied before the window closes, because the plug-in object cannot
                 // be relied on after that.
                 pluginCalls = testsupport::callLog(plugin());
                 hub->close(true, false); // the main window closed: the new code is stored on the way out
             }},
        };
        QTimer guard; // a failing step must not leave the program running
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(20000);

        QCOMPARE(core::runApplication(*qApp, QString(), factory), 0);
        // quit() also ends the program with code 0, so the return value alone cannot tell a
        // finished script from a timeout. A single-shot timer that has fired is no longer active,
        // which shows the difference.
        QVERIFY2(guard.isActive(), "the script did not finish");
        QCOMPARE(script.done, 3);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        // The file choice is record 0 and the remote-connection dialog record 1. Any further box
        // would raise the count and fail here.
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records().at(1).className, QStringLiteral("core::RemoteConnectionDialog"));
        QVERIFY(codeEditable);
        QCOMPARE(dialogPhone, Phone);
        QCOMPARE(dialogCode, code);
        QCOMPARE(connectedState, ConnectionRemote);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0).deviceNumber, DeviceNumber);
        QVERIFY(pluginCalls.contains(QStringLiteral("vorxOpenResult(true)")));
        QVERIFY(pluginCalls.contains(QStringLiteral("vorxTalkRecieved(1020)")));
        // The closing frame may still be on its way when the program returns. QTRY_VERIFY keeps
        // processing events while it waits, which the relay needs in order to receive it.
        QTRY_VERIFY(
            !relay.framesOfType(core::tunnel::Close).isEmpty()); // the program's end closes the tunnel

        QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
        DeviceInfo stored;
        // An empty result means the file could not be read. The record was saved without a code,
        // so the one found now can only have come from the dialog.
        QVERIFY(!core::Configuration::readFile(user, db, false, true, &stored).isEmpty());
        QCOMPARE(stored.vorx.rk, code);
        // The code must not reach the log with its dashes or without them. The copy is needed
        // because remove() changes the string it is called on, and code is const.
        for (const QString& form : {code, QString(code).remove('-')})
            QVERIFY2(!log.contains(form), qPrintable(log.lines().filter(form).join('\n')));
        // The device is declared after the relay and therefore destroyed before it, so the relay
        // has to let go of the pointer first.
        relay.setDevice(nullptr);
    }
};

MORVANE_TEST_MAIN(TestRemoteProgram)
#include "tst_remoteprogram.moc"

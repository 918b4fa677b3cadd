#include "linktiming.h"
#include "lossyproxy.h"
#include "model.h"
#include "remotefaults.h"
#include "remotesession.h"
#include "remotetesthelpers.h"
#include "remotetiming.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QtTest>

// Every fault switch of the remote unit simulator against every remote operation, through the
// plug-in object and the host's tunnel. Each row: the operation ends within its bound, with at
// most one box; a save reported as taken is on the unit, and one reported as not taken is not;
// with the fault cleared the same operation works, with no box.

using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::RemoteConnector;
using remotesession::Session;

namespace {

const QString unknownOutcome =
    QStringLiteral("Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. "
                   "Po novém připojení zkontrolujte nastavení zařízení.");

enum Operation
{
    Connect,
    Read,
    Save,
    StatusPoll,
    EventLog
};
const char* const operationNames[] = {"connect", "read", "save", "status poll", "event log"};

// The value each switch that takes one is tried with.
const QMap<QString, QString> switchValues = {{QStringLiteral("silent-read-after"), QStringLiteral("2")},
                                             {QStringLiteral("slow-maps"), QStringLiteral("200")},
                                             {QStringLiteral("lose-blocks"), QStringLiteral("3")}};

// Every message box answered with OK, its text kept; any other dialog is a problem.
void answerBoxes(testsupport::ModalAnswerer& answerer, QStringList& boxes)
{
    answerer.answer([&answerer, &boxes](QDialog* dialog) {
        answerBoxes(answerer, boxes);
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) {
            dialog->reject();
            return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
        }
        boxes << box->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
        return QString();
    });
}

QByteArray userName(const QByteArray& image, int row)
{
    return QByteArray(image.constData() + row * 56 + 35);
}

} // namespace

class TestKq57kRemoteFaults : public QObject
{
    Q_OBJECT

    // Runs one operation; true when it did what it is for.
    static bool run(Operation operation, Session& s, const QString& name)
    {
        KQ_57K& p = *s.plugin;
        switch (operation) {
        case Connect:
            return p.connectDevice(SourceRemote);
        case Read: {
            QSignalSpy loaded(p.configuration(), &moduleKQ_57K::Configuration::configurationLoaded);
            p.loadConfiguration(QByteArray(), false, QString());
            if (loaded.isEmpty() && !loaded.wait(30000))
                return false;
            return loaded.first().first().toBool() &&
                   p.configuration()->usersModel->data(1, 0, Framework::Model::StoredValueRole).toString() ==
                       QString::fromUtf8(userName(s.unit.image, 0));
        }
        case Save: {
            QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
            QSignalSpy taken(&p, &KQ_57K::configurationTakenSignal);
            if (!p.configuration()->usersModel->setData(1, 1, name, Qt::EditRole))
                return false;
            p.configurationSaveRequest();
            if (done.isEmpty() && !done.wait(30000))
                return false;
            return taken.size() == 1;
        }
        case StatusPoll: {
            RemoteConnector* link = s.connector();
            if (!link)
                return false;
            QSignalSpy statuses(link, &RemoteConnector::statusRecievedSignal);
            return statuses.wait(4 * moduleKQ_57K::LinkTiming::current().remotePollMs +
                                 moduleKQ_57K::LinkTiming::current().remoteResendMs);
        }
        case EventLog: {
            QSignalSpy history(&p, &KQ_57K::historyAvaliable);
            p.loadEvents();
            return !history.isEmpty() && history.first().first().toBool();
        }
        }
        return false;
    }

    // The longest an operation may take with the timings of these rows.
    static qint64 bound(Operation operation)
    {
        const moduleKQ_57K::LinkTiming& w = moduleKQ_57K::LinkTiming::current();
        const core::RemoteTiming& t = core::RemoteTiming::current();
        const int slack = 3000;
        switch (operation) {
        case Connect:
            return t.initWaitMs + t.phoneWaitMs + 2 * w.remoteFirstAnswerMs + slack;
        case Read:
            return w.remoteConfigReadMs + slack;
        case Save:
            // The acknowledgement, an upload that ends by its own waits, a read-back, the settle.
            return w.remoteConfigWriteMs + 4 * t.bulkUploadMs + t.bulkEofRepeats * t.bulkEofRepeatMs +
                   w.remoteConfigReadMs + w.remoteSaveSettleMs + slack;
        case StatusPoll:
            return 4 * w.remotePollMs + w.remoteResendMs + slack;
        case EventLog:
            return w.remoteLogReadMs + slack;
        }
        return 0;
    }

    static void clearFaults(kq57ksim::RemoteUnit& unit)
    {
        unit.knobs = kq57ksim::RemoteUnit::Knobs();
        unit.uploadFaults() = sim::ScriptedDevice::UploadFaults();
        unit.downloadFaults() = sim::ScriptedDevice::DownloadFaults();
    }

    // Connected with the unit's image read, the session from before closed first.
    static bool reconnect(Session& s)
    {
        if (s.connector())
            s.plugin->disconnectDevice();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return s.plugin->connectDevice(SourceRemote) && s.load();
    }

private slots:
    void init()
    {
        tunneltest::useTestKeys();
        tunneltest::shortenTiming();
        remotetest::useShortTiming();
        moduleKQ_57K::LinkTiming w = moduleKQ_57K::LinkTiming::current();
        w.remoteConfigReadMs = 1500;
        w.remoteConfigWriteMs = 1500;
        w.remoteLogReadMs = 1500;
        moduleKQ_57K::LinkTiming::set(w);
    }

    void cleanup()
    {
        core::RemoteTiming::reset();
        moduleKQ_57K::LinkTiming::reset();
    }

    void everySwitchAgainstEveryOperation_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("operation");
        kq57ksim::RemoteUnit unit;
        for (const kq57ksim::FaultSwitch& fault : kq57ksim::remoteFaultSwitches(unit)) {
            if (fault.takesValue && !switchValues.contains(fault.name))
                QFAIL(qPrintable(QStringLiteral("no value to try the switch %1 with").arg(fault.name)));
            for (int operation = Connect; operation <= EventLog; ++operation) {
                QTest::addRow("%s / %s", qPrintable(fault.name), operationNames[operation])
                    << fault.name << operation;
            }
        }
    }

    void everySwitchAgainstEveryOperation()
    {
        QFETCH(QString, fault);
        QFETCH(int, operation);
        const auto op = Operation(operation);
        Session s;
        KQ_57K& p = *s.plugin;
        // As the host answers the plug-in's save request.
        QObject::connect(&p, &KQ_57K::requestConfigurationSaveSignal, &p,
                         [&p] { p.saveConfigurationToDevice(); });
        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        answerBoxes(answerer, boxes);
        if (op != Connect)
            QVERIFY(p.connectDevice(SourceRemote) && s.load());
        QVERIFY(boxes.isEmpty());

        const QList<kq57ksim::FaultSwitch> switches = kq57ksim::remoteFaultSwitches(s.unit);
        const auto found = std::find_if(switches.cbegin(), switches.cend(),
                                        [&](const kq57ksim::FaultSwitch& f) { return f.name == fault; });
        QVERIFY(found != switches.cend());
        QVERIFY(found->set(switchValues.value(fault)));

        QElapsedTimer clock;
        clock.start();
        const bool worked = run(op, s, QStringLiteral("Svoboda"));
        const qint64 took = clock.elapsed();
        QVERIFY2(took < bound(op), qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY2(boxes.size() <= 1, qPrintable(boxes.join('\n')));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        if (op == Save) {
            // Taken or not, the report agrees with the unit; unknown only when it says so.
            const bool onUnit = userName(s.unit.image, 1) == "Svoboda";
            if (worked)
                QVERIFY2(onUnit && boxes.isEmpty(), "a save reported as taken is not on the unit");
            else
                QVERIFY2(!onUnit || boxes == QStringList{unknownOutcome},
                         qPrintable(QStringLiteral("the unit took a save reported as failed: ") +
                                    boxes.join('|')));
        }

        // The fault cleared, the same operation works, in this session or in a new one.
        clearFaults(s.unit);
        QTest::qWait(50);
        boxes.clear();
        if (op == Connect) {
            if (s.connector())
                p.disconnectDevice();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!s.connector() || !worked)
                QVERIFY(reconnect(s));
        }
        QVERIFY2(run(op, s, QStringLiteral("Dvořák")), operationNames[operation]);
        if (op == Save)
            QCOMPARE(userName(s.unit.image, 1), QByteArray("Dvořák"));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        p.disconnectDevice();
    }

    // A connect over a link that loses or doubles datagrams, through the whole connect and the
    // first read, within their bound, the unit written nothing: connected with the unit's
    // configuration and no box, or one box for the step that failed. "outcome" says how far the
    // row must get: "read" (connected with the configuration), "connected" (the read may fail:
    // a download cannot make up for every second datagram lost), "fails".
    void connectOverALossyLink_data()
    {
        QTest::addColumn<QStringList>("rules"); // "drop RULE" or "double RULE", RULE as the proxy's
        QTest::addColumn<QByteArray>("code");   // the programming code the unit asks for
        QTest::addColumn<QString>("outcome");
        const QByteArray none;
        QTest::newRow("every second datagram lost each way")
            << QStringList{"drop both:every=2"} << none << "connected";
        QTest::newRow("every second datagram to the program lost")
            << QStringList{"drop to-program:every=2"} << none << "connected";
        QTest::newRow("the phone check's answer lost once")
            << QStringList{"drop to-program:type=HB"} << none << "read";
        QTest::newRow("the INIT answer lost once")
            << QStringList{"drop to-program:type=AUTH"} << none << "read";
        QTest::newRow("the first status read's answer lost once")
            << QStringList{"drop to-program:type=TALK"} << none << "read";
        QTest::newRow("the code's answer lost once")
            << QStringList{"drop to-program:type=TALK@2"} << QByteArray("XJ") << "read";
        QTest::newRow("every answer doubled")
            << QStringList{"double to-program:every=1"} << QByteArray("XJ") << "read";
        QTest::newRow("nothing comes back") << QStringList{"drop to-program:every=1"} << none << "fails";
    }

    void connectOverALossyLink()
    {
        QFETCH(QStringList, rules);
        QFETCH(QByteArray, code);
        QFETCH(QString, outcome);
        sim::LossyProxy proxy;
        QVERIFY(proxy.listen());
        for (const QString& text : rules) {
            sim::LossyProxy::Rule rule;
            QString error;
            const bool duplicate = text.startsWith(QLatin1String("double "));
            QVERIFY2(sim::LossyProxy::parse(text.section(' ', 1), duplicate, &rule, &error),
                     qPrintable(error));
            proxy.rules.append(rule);
        }
        Session s(proxy.port());
        proxy.setRelay(QHostAddress(QHostAddress::LocalHost), s.relay.port());
        s.unit.knobs.requiredCode = code;
        KQ_57K& p = *s.plugin;
        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        answerBoxes(answerer, boxes);

        QElapsedTimer clock;
        clock.start();
        const bool connected = run(Connect, s, QString());
        const bool read = connected && run(Read, s, QString());
        const qint64 took = clock.elapsed();
        const QString what = QStringLiteral("connected: %1, read: %2, after %3 ms; boxes: %4")
                                 .arg(connected)
                                 .arg(read)
                                 .arg(took)
                                 .arg(boxes.join('|'));
        QVERIFY2(took < bound(Connect) + bound(Read), qPrintable(what));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY2(!proxy.events().isEmpty(), "no rule was applied");
        QCOMPARE(s.unit.appliedImages(), 0);
        QVERIFY2(read ? boxes.isEmpty() : boxes.size() == 1, qPrintable(what));
        if (outcome == QLatin1String("read"))
            QVERIFY2(read, qPrintable(what));
        else if (outcome == QLatin1String("connected"))
            QVERIFY2(connected, qPrintable(what));
        else
            QVERIFY2(!connected, qPrintable(what));
        p.disconnectDevice();
    }
};

MORVANE_TEST_MAIN(TestKq57kRemoteFaults)
#include "tst_kq57kremotefaults.moc"

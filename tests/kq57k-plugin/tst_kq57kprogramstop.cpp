#include "configuration.h"
#include "jsonvalue.h"
#include "localunit.h"
#include "modalanswerer.h"
#include "programchildclient.h"
#include "registrationcodes.h"
#include "remoteservers.h"
#include "simulatedunit.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// The program with the built KQ-57K plug-in, as a child process (morvane_program_child), killed
// hard (SIGKILL) at each step of a save to a simulated unit that runs in this process and so
// outlives it: on its serial line, or remote behind the relay and the parameter server. Whatever the moment,
// the database holds its previous bytes or the record the unit took (or, saved to the database only, the
// record that save stored), its registration agrees, and the next start shows no box about it.

namespace {

using programchild::Child;
using programchild::fileBytes;
using programchild::readDatabase;
using programchild::StoppedSave;
using programchild::userSettings;

const QString UserName = QStringLiteral("config.user[%1].name");
const QString SecondUser = QStringLiteral("users/names/name01");
const QString Edit = QStringLiteral("Svoboda");
const QString EditArgument = QStringLiteral("edit=moduleKQ_57K::Users,1,1,") + Edit;
const QString Differs =
    QStringLiteral("box:Informace|Nastavení zařízení se liší od posledního záznamu v Historii");
const QString WriteFailed = QStringLiteral("box:Chyba|Chyba ukládání konfigurace!");
const QString DatabaseOnly =
    QStringLiteral("box:Informace|Zařízení není připojeno: nastavení bylo uloženo jen do "
                   "databáze, do zařízení zapsáno nebylo.");

using kq57kremote::DeviceNumber;
using kq57kremote::Phone;
using kq57kremote::UnitSerial;

// User 2's name as the remote unit's image holds it.
QString remoteSecondUser(const QByteArray& image)
{
    return QString::fromUtf8(image.constData() + 56 + 35);
}

bool isConfigWrite(const QByteArray& packet)
{
    return packet.size() > 2 && packet.at(2) == 1;
}

// A remote unit behind its relay, found through the parameter server, all in this process; the
// child is sent to that parameter server.
struct RemoteServers : kq57kremote::RemoteServers
{
    using kq57kremote::RemoteServers::RemoteServers;
    QString paramPort() const { return QStringLiteral("paramport=%1").arg(params.port()); }
};

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

using testsupport::valueIn;

// What the file holds as user 2's name, and the serial number in its "info".
struct Stored
{
    QString serial;
    QString secondUser;
};

Stored storedIn(const QString& path)
{
    DeviceInfo record;
    const QByteArray json = readDatabase(path, &record);
    return {record.serialNumber, valueIn(json, SecondUser).toString()};
}

} // namespace

class TestKq57kProgramStop : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString app;
    QString db;
    std::unique_ptr<kq57ksim::SimulatedUnit> unit;
    sim::RelayKeyPair keys; // the relay's, made for the first remote row

    QString unitsSecondUser() const { return unit->storedConfiguration().value(UserName.arg(2)); }

    // A configuration line the unit was sent, commit excluded.
    bool writeArrived() const { return !kq57ktest::configWrites(*unit).isEmpty(); }

    // A local row starts from a unit whose first user is "Novák" and a database that a first
    // session stored from it (its texts saved in the program's language).
    void startLocalUnit()
    {
        QFile::remove(db);
        QString error;
        unit = kq57ktest::startLocalUnit(
            tmp.filePath(QStringLiteral("unit")),
            [](kq57ksim::SimulatedUnit& u) {
                u.setConfiguration(UserName.arg(1), quoted(QStringLiteral("Novák")));
            },
            &error);
        QVERIFY2(unit, qPrintable(error));

        Child first;
        first.start({app, QStringLiteral("save"), QStringLiteral("edit=moduleKQ_57K::Users,1,1,Malý"),
                     QStringLiteral("file=") + db, QStringLiteral("stop=ended")});
        QVERIFY2(first.stopHard(), qPrintable(first.output()));
        QCOMPARE(storedIn(db).secondUser, QStringLiteral("Malý"));
        QCOMPARE(unitsSecondUser(), quoted(QStringLiteral("Malý")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("site.kqb"));
        QVERIFY(programchild::installLanguages(app));
        QVERIFY(!testsupport::installBuiltPlugin(app + QStringLiteral("/plugins"),
                                                 QStringLiteral("kq57k_0_0_0_035.so"))
                     .isEmpty());
    }

    void init() { programchild::resetUserSettings(); }

    void cleanup()
    {
        if (unit)
            unit->stop();
        unit.reset();
        qunsetenv("MORVANE_KQ57K_PORTS");
    }

    void hardStopAtEveryStep_data()
    {
        QTest::addColumn<QString>("stop");      // the child's stop step; "write": once the unit got a line
        QTest::addColumn<QString>("unitFault"); // "", "refuse", "stop after a line"
        QTest::addColumn<bool>("offline");      // "Online" off before the edit
        QTest::addColumn<bool>("newFile");      // Save as into a new database
        QTest::addColumn<QString>("holds");     // the file afterwards: "previous", "taken", "stored only"
        QTest::addColumn<QStringList>("boxes"); // shown by the program up to its stop

        const QStringList none;
        QTest::newRow("Save as dialog open") << "dialog"
                                             << "" << false << false << "previous" << none;
        QTest::newRow("write unanswered") << "write"
                                          << "stop after a line" << false << false << "previous" << none;
        QTest::newRow("write refused, its box open")
            << "box"
            << "refuse" << false << false << "previous" << QStringList{WriteFailed};
        QTest::newRow("commit answered, the read after it running")
            << "read"
            << "" << false << false << "taken" << none;
        QTest::newRow("database-only box open")
            << "box"
            << "" << true << false << "stored only" << QStringList{DatabaseOnly};
        QTest::newRow("save ended") << "ended"
                                    << "" << false << false << "taken" << none;
        QTest::newRow("new database, write refused")
            << "box"
            << "refuse" << false << true << "previous" << QStringList{WriteFailed};
        QTest::newRow("new database, commit answered") << "read"
                                                       << "" << false << true << "taken" << none;
    }

    void hardStopAtEveryStep()
    {
        QFETCH(QString, stop);
        QFETCH(QString, unitFault);
        QFETCH(bool, offline);
        QFETCH(bool, newFile);
        QFETCH(QString, holds);
        QFETCH(QStringList, boxes);
        startLocalUnit();
        if (QTest::currentTestFailed())
            return;
        StoppedSave save;
        save.begin(db, tmp.filePath(QStringLiteral("new.kqb")), newFile);
        if (QTest::currentTestFailed())
            return;

        kq57ksim::Faults faults;
        faults.refuseWrites = unitFault == QLatin1String("refuse");
        if (unitFault == QLatin1String("stop after a line"))
            faults.stopAfterWrites = 1;
        unit->setFaults(faults);
        unit->clearLog();

        Child saving;
        QStringList args{app, QStringLiteral("save"), EditArgument};
        if (offline)
            args << QStringLiteral("offline");
        args << save.saveAsArgs(stop);
        if (stop != QLatin1String("write"))
            args << QStringLiteral("stop=") + stop;
        saving.start(args);
        if (stop == QLatin1String("write")) {
            QVERIFY2(saving.waitForLine(QStringLiteral("loaded")), qPrintable(saving.output()));
            QTRY_VERIFY_WITH_TIMEOUT(writeArrived(), programchild::ChildWaitMs);
        } else {
            QVERIFY2(saving.waitForLine(QStringLiteral("stopped")), qPrintable(saving.output()));
        }
        QVERIFY(saving.kill(SIGKILL));
        QVERIFY(saving.finish());
        QCOMPARE(saving.boxes(), boxes);

        // The record the unit took, or, with no unit, the one the save to the database stored.
        save.checkFiles(holds == QLatin1String("previous"),
                        [](const QByteArray& json) { return valueIn(json, SecondUser).toString() == Edit; });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(unitsSecondUser(), quoted(holds == QLatin1String("taken") ? Edit : QStringLiteral("Malý")));

        unit->setFaults(kq57ksim::Faults());
        Child next;
        QVERIFY(next.run({app, QStringLiteral("next")}));
        // A database that holds what the unit holds is no news; one saved without the unit differs.
        QCOMPARE(next.boxes(), holds == QLatin1String("stored only") ? QStringList{Differs} : QStringList());
    }

    // Two programs on one database, each with its own unit of that serial number. A's unit stops
    // answering in the middle of its save; B saves and B's unit takes it; then A's write fails (its
    // unit is gone), or A is killed, or B is killed while it reads its unit again and A's write fails. The
    // file holds B's record, A says only that its write failed, B says nothing, and the next start with B's
    // unit finds them alike.
    void twoProgramsOnOneDatabase_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("A's write fails") << "A fails";
        QTest::newRow("A killed") << "A killed";
        QTest::newRow("B killed, then A's write fails") << "B killed";
    }

    void twoProgramsOnOneDatabase()
    {
        QFETCH(QString, end);
        startLocalUnit();
        if (QTest::currentTestFailed())
            return;
        const QString serial = storedIn(db).serial;
        kq57ksim::SimulatedUnit other(tmp.filePath(QStringLiteral("unit-b")));
        other.setConfigurationStore(unit->storedConfiguration());
        other.setStatusStore(unit->status());
        QString error;
        QVERIFY2(other.start(&error), qPrintable(error));
        const QMap<QString, QString> toOther{{QStringLiteral("MORVANE_KQ57K_PORTS"), other.linkPath()}};

        kq57ksim::Faults stops;
        stops.stopAfterWrites = 1;
        unit->setFaults(stops);
        unit->clearLog();
        Child a;
        // A waits for its unit until this test lets its write fail.
        a.start({app, QStringLiteral("save"), EditArgument, QStringLiteral("timing=pieceWaitMs:120000"),
                 QStringLiteral("timing=exchangeMaxMs:240000")});
        QVERIFY2(a.waitForLine(QStringLiteral("loaded")), qPrintable(a.output()));
        QTRY_VERIFY_WITH_TIMEOUT(writeArrived(), programchild::ChildWaitMs);

        const bool killB = end == QLatin1String("B killed");
        Child b;
        b.start({app, QStringLiteral("save"), QStringLiteral("edit=moduleKQ_57K::Users,1,1,Černý"),
                 QStringLiteral("stop=") + (killB ? QStringLiteral("read") : QStringLiteral("ended"))},
                toOther);
        QVERIFY2(b.waitForLine(QStringLiteral("stopped")), qPrintable(b.output()));
        QCOMPARE(storedIn(db).secondUser, QStringLiteral("Černý"));
        QVERIFY(b.kill(SIGKILL));
        QVERIFY(b.finish());

        if (end == QLatin1String("A killed")) {
            QVERIFY(a.kill(SIGKILL));
        } else {
            unit->stop();
            QVERIFY(QTest::qWaitFor(
                [&a] {
                    a.read();
                    return !a.boxes().isEmpty();
                },
                programchild::ChildWaitMs));
            a.tell("quit");
        }
        QVERIFY(a.finish());

        QCOMPARE(storedIn(db).secondUser, QStringLiteral("Černý"));
        QCOMPARE(other.storedConfiguration().value(UserName.arg(2)), quoted(QStringLiteral("Černý")));
        QCOMPARE(unitsSecondUser(), quoted(QStringLiteral("Malý")));
        QCOMPARE(programchild::registered(serial), db);
        QVERIFY2(b.boxes().isEmpty(), qPrintable(b.output()));
        const QStringList told = a.boxes();
        QVERIFY2(told.isEmpty() ||
                     (told.size() == 1 && told.first().startsWith(QStringLiteral("box:Chyba|"))),
                 qPrintable(a.output()));

        Child next;
        QVERIFY(next.run({app, QStringLiteral("next")}, toOther));
        QCOMPARE(next.boxes(), QStringList());
        other.stop();
    }

    // The remote road: the unit's database (remote access stored) opened remotely, the image read,
    // user 2 edited and saved, and the program killed: with the upload unanswered, with the refusal's
    // box open, right after the unit took it, after the save ended.
    void remoteHardStop_data()
    {
        QTest::addColumn<QString>("stop");  // the child's stop step; "write": once the upload started
        QTest::addColumn<QString>("fault"); // "", "no map", "refuse"
        QTest::addColumn<bool>("taken");

        QTest::newRow("upload unanswered") << "write"
                                           << "no map" << false;
        QTest::newRow("write refused, its box open") << "box"
                                                     << "refuse" << false;
        QTest::newRow("upload taken") << "taken"
                                      << "" << true;
        QTest::newRow("save ended") << "ended"
                                    << "" << true;
    }

    void remoteHardStop()
    {
        QFETCH(QString, stop);
        QFETCH(QString, fault);
        QFETCH(bool, taken);
        if (keys.publicPem.isEmpty())
            keys = sim::generateRelayKeyPair(2032);
        QVERIFY(!keys.publicPem.isEmpty());
        const QString registration = QString::fromLatin1(testsupport::encodeRegistrationCode(DeviceNumber));
        RemoteServers servers(keys, registration);
        {
            auto user = userSettings();
            user->setValue(QStringLiteral("autoconnect"), false);
            kq57kremote::storeRemoteSettings(*user, keys.publicPem);
        }
        const QString remoteDb = tmp.filePath(QStringLiteral("remote.kqb"));
        QFile::remove(remoteDb);
        {
            DeviceInfo record;
            record.type = QStringLiteral("KQ-57K");
            record.serialNumber = UnitSerial;
            record.vorx.rk = registration;
            record.vorx.phone = Phone;
            auto user = userSettings();
            testsupport::ModalAnswerer answerer;
            answerer.chooseFile(remoteDb);
            QVERIFY(core::Configuration::save(*user, record, QStringLiteral("{}"),
                                              core::InstalationInfoDialog::Installation(), true));
        }
        const QStringList remote{QStringLiteral("remote=") + remoteDb, servers.paramPort()};

        // A first session stores the unit as it reads it, user 2 named "Malý".
        Child first;
        first.start(QStringList{app, QStringLiteral("save"),
                                QStringLiteral("edit=moduleKQ_57K::Users,1,1,Malý"),
                                QStringLiteral("stop=ended")} +
                    remote);
        QVERIFY2(first.stopHard(), qPrintable(first.output()));
        QCOMPARE(storedIn(remoteDb).secondUser, QStringLiteral("Malý"));
        QCOMPARE(remoteSecondUser(servers.unit.image), QStringLiteral("Malý"));
        const QByteArray before = fileBytes(remoteDb);

        servers.unit.uploadFaults().noMap = fault == QLatin1String("no map");
        if (fault == QLatin1String("refuse"))
            servers.unit.knobs.commandErrors = {1};
        const int packetsBefore = servers.unit.received().size();
        Child saving;
        QStringList args = QStringList{app, QStringLiteral("save"), EditArgument} + remote;
        if (stop != QLatin1String("write"))
            args << QStringLiteral("stop=") + stop;
        saving.start(args);
        if (stop == QLatin1String("write")) {
            QVERIFY2(saving.waitForLine(QStringLiteral("loaded")), qPrintable(saving.output()));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const auto packets = servers.unit.received().mid(packetsBefore);
                    return std::any_of(packets.cbegin(), packets.cend(), isConfigWrite);
                },
                programchild::ChildWaitMs));
            QTest::qWait(200);
        } else {
            QVERIFY2(saving.waitForLine(QStringLiteral("stopped")), qPrintable(saving.output()));
        }
        QVERIFY(saving.kill(SIGKILL));
        QVERIFY(saving.finish());
        const QStringList boxes = saving.boxes();
        QVERIFY2(fault == QLatin1String("refuse")
                     ? boxes.size() == 1 && boxes.first().startsWith("box:Chyba|")
                     : boxes.isEmpty(),
                 qPrintable(saving.output()));

        if (taken) {
            QCOMPARE(storedIn(remoteDb).secondUser, Edit);
            QCOMPARE(remoteSecondUser(servers.unit.image), Edit);
        } else {
            QCOMPARE(fileBytes(remoteDb), before);
            QCOMPARE(remoteSecondUser(servers.unit.image), QStringLiteral("Malý"));
        }
        QCOMPARE(programchild::registered(UnitSerial), remoteDb);

        servers.unit.uploadFaults() = sim::ScriptedDevice::UploadFaults();
        servers.unit.knobs.commandErrors.clear();
        Child next;
        QVERIFY(next.run(QStringList{app, QStringLiteral("next")} + remote));
        QCOMPARE(next.boxes(), QStringList());
    }
};

MORVANE_TEST_MAIN(TestKq57kProgramStop)
#include "tst_kq57kprogramstop.moc"

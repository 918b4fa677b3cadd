#include "configuration.h"
#include "programchildclient.h"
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
// outlives it. Whatever the moment, the database holds its previous bytes or the record the unit
// took (or, saved to the database only, the record that save stored), its registration agrees, and
// the next start shows no box about it.

namespace {

using programchild::Child;
using programchild::fileBytes;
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

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QJsonValue valueIn(const QByteArray& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
}

// What the file holds as user 2's name, and the serial number in its "info".
struct Stored
{
    QString serial;
    QString secondUser;
};

Stored storedIn(const QString& path)
{
    auto settings = userSettings();
    DeviceInfo record;
    const QByteArray json = core::Configuration::readFile(*settings, path, false, true, &record);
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

    QString unitsSecondUser() const { return unit->storedConfiguration().value(UserName.arg(2)); }

    // Configuration lines the unit was sent, commit excluded.
    bool writeArrived() const
    {
        for (const QString& line : unit->log()) {
            if (line.startsWith(QLatin1String("config.")) && line.contains(QLatin1Char('=')) &&
                !line.startsWith(QLatin1String("config.commit")))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("site.kqb"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/languages")));
        QVERIFY(QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                            app + QStringLiteral("/languages/cs.qm")));
        QVERIFY(!testsupport::installBuiltPlugin(app + QStringLiteral("/plugins"),
                                                 QStringLiteral("kq57k_0_0_0_035.so"))
                     .isEmpty());
    }

    // Each row starts from a unit whose first user is "Novák" and a database that a first session
    // stored from it (its texts saved in the program's language).
    void init()
    {
        programchild::resetUserSettings();
        QFile::remove(db);
        unit = std::make_unique<kq57ksim::SimulatedUnit>(tmp.filePath(QStringLiteral("unit")));
        unit->setRestartMs(200);
        unit->setConfiguration(UserName.arg(1), quoted(QStringLiteral("Novák")));
        QString error;
        QVERIFY2(unit->start(&error), qPrintable(error));
        qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());

        Child first;
        first.start({app, QStringLiteral("save"), QStringLiteral("edit=moduleKQ_57K::Users,1,1,Malý"),
                     QStringLiteral("file=") + db, QStringLiteral("stop=ended")});
        QVERIFY2(first.waitForLine(QStringLiteral("stopped")), qPrintable(first.output()));
        QVERIFY(first.kill(SIGKILL));
        QVERIFY(first.finish());
        QCOMPARE(storedIn(db).secondUser, QStringLiteral("Malý"));
        QCOMPARE(unitsSecondUser(), quoted(QStringLiteral("Malý")));
    }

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
        const QByteArray before = fileBytes(db);
        const QString serial = storedIn(db).serial;
        QVERIFY(!serial.isEmpty());
        QCOMPARE(programchild::registered(serial), db);
        const QString fresh = tmp.filePath(QStringLiteral("new.kqb"));
        QFile::remove(fresh);
        const QString target = newFile ? fresh : db;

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
        if (newFile || stop == QLatin1String("dialog"))
            args << QStringLiteral("saveas") << QStringLiteral("file=") + target;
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

        if (holds == QLatin1String("previous")) {
            QCOMPARE(fileBytes(db), before);
            QVERIFY(!QFileInfo::exists(fresh));
            QCOMPARE(programchild::registered(serial), db);
            QCOMPARE(unitsSecondUser(), quoted(QStringLiteral("Malý")));
        } else {
            // The record the unit took, or, with no unit, the one the save to the database stored.
            const Stored stored = storedIn(target);
            QCOMPARE(stored.serial, serial);
            QCOMPARE(stored.secondUser, Edit);
            QCOMPARE(unitsSecondUser(),
                     quoted(holds == QLatin1String("taken") ? Edit : QStringLiteral("Malý")));
            QCOMPARE(programchild::registered(serial), target);
            if (newFile)
                QCOMPARE(fileBytes(db), before);
        }

        unit->setFaults(kq57ksim::Faults());
        Child next;
        next.start({app, QStringLiteral("next")});
        QVERIFY(next.finish());
        QCOMPARE(next.process.exitStatus(), QProcess::NormalExit);
        // A database that holds what the unit holds is no news; one saved without the unit differs.
        QCOMPARE(next.boxes(), holds == QLatin1String("stored only") ? QStringList{Differs} : QStringList());
    }
};

MORVANE_TEST_MAIN(TestKq57kProgramStop)
#include "tst_kq57kprogramstop.moc"

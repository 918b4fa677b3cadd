#include "configuration.h"
#include "modalanswerer.h"
#include "programchildclient.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The program stopped from outside in the middle of a save: hard (SIGKILL) at every step of it, or
// by a signal that lets it end (a logout, a shutdown, Ctrl+C). The program runs as a child process
// (morvane_program_child, the program's own start with a scripted user) over the test plug-in; the
// next run shows what the database then holds. Whatever the moment, the file holds its previous
// bytes or the record the unit took, its registration agrees, and the next start says nothing
// about it. Two programs on one database keep the record a unit took.

namespace {

using programchild::Child;
using programchild::fileBytes;
using programchild::readDatabase;
using programchild::registered;
using programchild::userSettings;
using testsupport::TestDeviceBehaviour;

const QString Type = QStringLiteral("KQ-TEST");
const QString Previous = QStringLiteral("{\"unit\":1}");
const QString Edited = QStringLiteral("{\"edited\":2}");
const QString OtherEdit = QStringLiteral("{\"other program\":3}");
constexpr int UnitNeverAnswersMs = 600000;

DeviceInfo unitRecord(const QString& serial = QStringLiteral("S1"))
{
    DeviceInfo d;
    d.type = Type;
    d.serialNumber = serial;
    return d;
}

// How the test plug-in's unit answers a write.
enum class Unit
{
    NeverAnswers,
    TakesThenReads, // taken at once, the save's end (a read of the unit) never comes
    Takes           // taken and ended at once
};

TestDeviceBehaviour behaviour(Unit unit)
{
    TestDeviceBehaviour b;
    b.deviceType = Type;
    b.devices = {{unitRecord(), 0}};
    b.saveDoneLater = unit != Unit::Takes;
    b.saveDoneDelayMs = UnitNeverAnswersMs;
    b.takenAtOnce = unit == Unit::TakesThenReads;
    return b;
}

// The database of a unit, stored as a session of the program stores it.
QByteArray storeDatabase(const QString& path, const QString& serial, const QString& json)
{
    auto settings = userSettings();
    DeviceInfo record = unitRecord(serial);
    testsupport::ModalAnswerer answerer;
    answerer.chooseFile(path);
    if (!core::Configuration::save(*settings, record, json, core::Configuration::Installation(), true) ||
        !answerer.allAnswered())
        return QByteArray();
    return fileBytes(path);
}

// What the file holds: its configuration and the serial number in its "info".
QString storedRecord(const QString& path)
{
    DeviceInfo stored;
    const QByteArray json = readDatabase(path, &stored);
    return stored.serialNumber + QLatin1Char(' ') + QString::fromUtf8(json);
}

} // namespace

class TestProgramStop : public QObject
{
    Q_OBJECT

    QTemporaryDir programs;

    // A program folder whose test plug-in's unit answers writes that way.
    QString program(Unit unit)
    {
        const QString folder = programs.filePath(QString::number(int(unit)));
        if (!QFileInfo::exists(folder)) {
            if (testsupport::installTestPlugin(folder + QStringLiteral("/plugins"),
                                               QStringLiteral("kqtest_1_0_0_000.so"),
                                               behaviour(unit).toJsonText())
                    .isEmpty() ||
                !programchild::installLanguages(folder))
                return QString();
        }
        return folder;
    }

    // The next start on the same settings: the configuration the plug-in is handed, after any box.
    QString nextStart(Unit unit = Unit::Takes)
    {
        Child next;
        if (!next.run({program(unit), QStringLiteral("next")}))
            return QStringLiteral("(no next start) ") + next.output();
        return next.output();
    }

private slots:
    void initTestCase() { QVERIFY(programs.isValid()); }

    void init() { programchild::resetUserSettings(); }

    // A hard stop at each step of a save into the unit's database, into another unit's database
    // (Save as, replace confirmed), and into a new one (Save as). Before the unit took the save
    // the file is as it was, byte for byte, and so is its registration; from then on it holds the
    // record the unit took, registered to the unit. The next start shows no box and hands the
    // plug-in what the file holds.
    void hardStopAtEveryStep_data()
    {
        QTest::addColumn<QString>("step"); // where the program is stopped, see programchild.cpp
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("database"); // "unit's", "another unit's", "new"
        QTest::addColumn<bool>("taken");       // the file holds the record the unit took

        const struct
        {
            const char* name;
            const char* step;
            Unit unit;
            bool taken;
        } steps[] = {
            {"file dialog open", "dialog", Unit::NeverAnswers, false},
            {"asked to write", "asked", Unit::NeverAnswers, false},
            {"write unanswered", "saving", Unit::NeverAnswers, false},
            {"taken, the read after it running", "taken", Unit::TakesThenReads, true},
            {"save ended", "ended", Unit::Takes, true},
        };
        for (const auto& s : steps) {
            for (const char* database : {"unit's", "another unit's", "new"}) {
                if (qstrcmp(s.step, "dialog") == 0 && qstrcmp(database, "unit's") == 0)
                    continue; // a save into the registered database asks for no file
                QTest::addRow("%s, %s database", s.name, database)
                    << s.step << int(s.unit) << database << s.taken;
            }
        }
    }

    void hardStopAtEveryStep()
    {
        QFETCH(QString, step);
        QFETCH(int, unit);
        QFETCH(QString, database);
        QFETCH(bool, taken);
        const bool unitsOwn = database == QLatin1String("unit's");
        const bool existing = database != QLatin1String("new");
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        QByteArray before;
        if (existing) {
            before = storeDatabase(db, unitsOwn ? QStringLiteral("S1") : QStringLiteral("S2"), Previous);
            QVERIFY(!before.isEmpty());
        }

        Child saving;
        QStringList args{program(Unit(unit)), QStringLiteral("save"), QStringLiteral("json=") + Edited};
        if (!unitsOwn)
            args << QStringLiteral("saveas") << QStringLiteral("file=") + db;
        if (step != QLatin1String("saving"))
            args << QStringLiteral("stop=") + step;
        saving.start(args);
        QVERIFY2(saving.stopHard(step == QLatin1String("saving") ? step : QStringLiteral("stopped")),
                 qPrintable(saving.output()));
        QCOMPARE(saving.process.exitStatus(), QProcess::CrashExit);

        if (taken) {
            QCOMPARE(storedRecord(db), QStringLiteral("S1 ") + Edited);
            QCOMPARE(registered(QStringLiteral("S1")), db);
            QCOMPARE(registered(QStringLiteral("S2")), QString());
        } else {
            QCOMPARE(QFileInfo::exists(db), existing);
            QCOMPARE(fileBytes(db), before);
            QCOMPARE(registered(QStringLiteral("S1")), unitsOwn ? db : QString());
            QCOMPARE(registered(QStringLiteral("S2")), existing && !unitsOwn ? db : QString());
        }
        QVERIFY2(saving.boxes().isEmpty(), qPrintable(saving.output()));
        QCOMPARE(nextStart(), QStringLiteral("load:loadConfiguration(%1,false,)")
                                  .arg(taken      ? Edited
                                       : unitsOwn ? Previous
                                                  : QString()));
    }

    // Stopped by a signal that lets it end while the unit has not answered: the program ends at
    // once, without questions, and the file is as it was.
    void cleanQuitDuringTheSave_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("newDatabase");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGTERM, new database") << int(SIGTERM) << true;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
    }

    void cleanQuitDuringTheSave()
    {
        QFETCH(int, signal);
        QFETCH(bool, newDatabase);
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        const QByteArray before =
            newDatabase ? QByteArray() : storeDatabase(db, QStringLiteral("S1"), Previous);

        Child saving;
        QStringList args{program(Unit::NeverAnswers), QStringLiteral("save"),
                         QStringLiteral("json=") + Edited};
        if (newDatabase)
            args << QStringLiteral("saveas") << QStringLiteral("file=") + db;
        saving.start(args);
        QVERIFY2(saving.waitForLine(QStringLiteral("saving")), qPrintable(saving.output()));
        QVERIFY(saving.kill(signal));
        QVERIFY(saving.finish());
        QCOMPARE(saving.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(saving.process.exitCode(), 0);
        QVERIFY2(saving.boxes().isEmpty(), qPrintable(saving.output()));
        QCOMPARE(fileBytes(db), before);
        QCOMPARE(registered(QStringLiteral("S1")), newDatabase ? QString() : db);
        QCOMPARE(nextStart(),
                 QStringLiteral("load:loadConfiguration(%1,false,)").arg(newDatabase ? QString() : Previous));
    }

    // Two programs on one database, with the same settings. A's unit does not answer its save; B
    // saves and B's unit takes it; then A's write fails, or A is killed, or B is killed after its
    // unit took the save and A's write fails: the file holds B's record, no program is told
    // anything, and the next start gets B's record.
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
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        QVERIFY(!storeDatabase(db, QStringLiteral("S1"), Previous).isEmpty());

        Child a;
        a.start({program(Unit::NeverAnswers), QStringLiteral("save"), QStringLiteral("json=") + Edited});
        QVERIFY2(a.waitForLine(QStringLiteral("saving")), qPrintable(a.output()));

        Child b;
        const bool killB = end == QLatin1String("B killed");
        QStringList args{program(killB ? Unit::TakesThenReads : Unit::Takes), QStringLiteral("save"),
                         QStringLiteral("json=") + OtherEdit};
        if (killB)
            args << QStringLiteral("stop=taken");
        b.start(args);
        QVERIFY2(b.waitForLine(killB ? QStringLiteral("stopped") : QStringLiteral("ended")),
                 qPrintable(b.output()));
        QCOMPARE(storedRecord(db), QStringLiteral("S1 ") + OtherEdit);
        if (killB) {
            QVERIFY(b.kill(SIGKILL));
        } else {
            b.tell("quit");
        }
        QVERIFY(b.finish());

        if (end == QLatin1String("A killed")) {
            QVERIFY(a.kill(SIGKILL));
        } else {
            a.tell("done");
            QVERIFY2(a.waitForLine(QStringLiteral("ended")), qPrintable(a.output()));
            a.tell("quit");
        }
        QVERIFY(a.finish());

        QCOMPARE(storedRecord(db), QStringLiteral("S1 ") + OtherEdit);
        QCOMPARE(registered(QStringLiteral("S1")), db);
        QVERIFY2(a.boxes().isEmpty(), qPrintable(a.output()));
        QVERIFY2(b.boxes().isEmpty(), qPrintable(b.output()));
        QCOMPARE(nextStart(), QStringLiteral("load:loadConfiguration(%1,false,)").arg(OtherEdit));
    }
};

MORVANE_TEST_MAIN(TestProgramStop)
#include "tst_programstop.moc"

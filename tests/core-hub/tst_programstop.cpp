#include "configuration.h"
#include "modalanswerer.h"
#include "saverecovery.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <csignal>

// The program stopped from outside while a unit has not answered a save: by a signal that lets it
// end (a logout, a shutdown), or hard. The program runs as a child process (morvane_program_child,
// the program's own start with a scripted user) over the test plug-in, whose unit never answers a
// write; the next run shows what the database then holds.

namespace {

using testsupport::TestDeviceBehaviour;

const QString Type = QStringLiteral("KQ-TEST");
const QString Previous = QStringLiteral("{\"unit\":1}");
const QString Edited = QStringLiteral("{\"edited\":2}");
constexpr int UnitNeverAnswersMs = 600000;
constexpr int ChildWaitMs = 30000;

DeviceInfo unitRecord()
{
    DeviceInfo d;
    d.type = Type;
    d.serialNumber = QStringLiteral("S1");
    return d;
}

// The settings file the child program opens.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Child
{
    QProcess process;
    QStringList lines;

    void start(const QStringList& args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(testsupport::buildPath(QStringLiteral("tests/bin/morvane_program_child")), args);
    }
    // Reads lines until one equals `line`; false on time-out or when the child ended first.
    bool waitForLine(const QString& line)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ChildWaitMs) {
            while (process.canReadLine())
                lines << QString::fromUtf8(process.readLine()).trimmed();
            if (lines.contains(line))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
        return false;
    }
    bool finish()
    {
        const bool ended = process.waitForFinished(ChildWaitMs);
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
        const QByteArray rest = process.readAll();
        if (!rest.isEmpty())
            lines << QString::fromUtf8(rest).trimmed();
        return ended;
    }
};

} // namespace

class TestProgramStop : public QObject
{
    Q_OBJECT

    QTemporaryDir program;

private slots:
    void initTestCase()
    {
        QVERIFY(program.isValid());
        TestDeviceBehaviour b;
        b.deviceType = Type;
        b.devices = {{unitRecord(), 0}};
        b.saveDoneLater = true;
        b.saveDoneDelayMs = UnitNeverAnswersMs;
        b.deviceWrite = DeviceWriteDone;
        QVERIFY(!testsupport::installTestPlugin(program.filePath(QStringLiteral("plugins")),
                                                QStringLiteral("kqtest_1_0_0_000.so"), b.toJsonText())
                     .isEmpty());
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("languages"))));
        QVERIFY(QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                            program.filePath(QStringLiteral("languages/cs.qm"))));
    }

    void init()
    {
        QVERIFY(QDir(core::SaveRecovery::folder()).removeRecursively());
        auto settings = userSettings();
        settings->clear();
        settings->setValue(QStringLiteral("autoconnect"), true);
        settings->setValue(QStringLiteral("autoUpdate"), false);
        settings->setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
    }

    // Stopped while the unit has not answered: a signal that lets the program end settles the
    // store as any end does; a hard stop leaves the store, and the next start puts the database
    // back byte for byte and says so in one box. Either way the next session is handed what the
    // database held before, and no note is left.
    void stopDuringTheSave_data()
    {
        QTest::addColumn<int>("signal");
        // What the save replaces: the unit's registered database, another unit's database chosen in
        // the file dialog, or nothing (the save creates the file).
        QTest::addColumn<QString>("database");
        QTest::newRow("SIGTERM, the unit's database") << int(SIGTERM) << "unit's";
        QTest::newRow("SIGTERM, another unit's database") << int(SIGTERM) << "another unit's";
        QTest::newRow("SIGTERM, new database") << int(SIGTERM) << "none";
        QTest::newRow("SIGHUP, the unit's database") << int(SIGHUP) << "unit's";
        QTest::newRow("SIGKILL, the unit's database") << int(SIGKILL) << "unit's";
        QTest::newRow("SIGKILL, another unit's database") << int(SIGKILL) << "another unit's";
        QTest::newRow("SIGKILL, new database") << int(SIGKILL) << "none";
    }

    void stopDuringTheSave()
    {
        QFETCH(int, signal);
        QFETCH(QString, database);
        const bool existing = database != QLatin1String("none");
        const bool unitsOwn = database == QLatin1String("unit's");
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        QByteArray before;
        if (existing) {
            auto settings = userSettings();
            DeviceInfo record = unitRecord();
            if (!unitsOwn)
                record.serialNumber = QStringLiteral("S2");
            testsupport::ModalAnswerer answerer;
            answerer.chooseFile(db);
            QVERIFY(core::Configuration::save(*settings, record, Previous,
                                              core::Configuration::Installation(), true));
            QVERIFY(answerer.allAnswered());
            before = fileBytes(db);
            QVERIFY(!before.isEmpty());
        }

        Child saving;
        QStringList args{program.path(), QStringLiteral("save"), Edited};
        if (!unitsOwn)
            args << db << (existing ? QStringLiteral("replace") : QString());
        saving.start(args);
        QVERIFY2(saving.waitForLine(QStringLiteral("saving")), qPrintable(saving.lines.join('\n')));
        {
            auto settings = userSettings();
            QCOMPARE(core::Configuration::readFile(*settings, db, false, true), Edited.toUtf8());
        }
        QCOMPARE(::kill(pid_t(saving.process.processId()), signal), 0);
        QVERIFY(saving.finish());
        const bool hard = signal == SIGKILL;
        QCOMPARE(saving.process.exitStatus(), hard ? QProcess::CrashExit : QProcess::NormalExit);
        if (!hard) {
            QCOMPARE(saving.process.exitCode(), 0);
            // Settled before the program ended: nothing is left for the next start to put back.
            auto settings = userSettings();
            QCOMPARE(QFileInfo::exists(db), existing);
            if (existing) {
                DeviceInfo stored;
                QCOMPARE(core::Configuration::readFile(*settings, db, false, true, &stored),
                         Previous.toUtf8());
                QCOMPARE(stored.serialNumber, QString::fromLatin1(unitsOwn ? "S1" : "S2"));
            }
            QVERIFY(QDir(core::SaveRecovery::folder()).entryList({"*.json"}, QDir::Files).isEmpty());
        }

        Child next;
        next.start({program.path(), QStringLiteral("next")});
        QVERIFY(next.finish());
        QCOMPARE(next.process.exitStatus(), QProcess::NormalExit);
        QStringList expected;
        if (hard) {
            const QString path = QDir::toNativeSeparators(db);
            expected << QStringLiteral(
                            "box:Varování|Program byl ukončen během ukládání konfigurace, dříve než "
                            "zařízení zápis potvrdilo.\n") +
                            (existing
                                 ? QStringLiteral("Databáze %1 byla vrácena do stavu před tímto uložením.")
                                 : QStringLiteral("Databáze %1 vzniklá tímto uložením byla odstraněna."))
                                .arg(path);
        }
        expected << QStringLiteral("load:loadConfiguration(%1,false,)").arg(unitsOwn ? Previous : QString());
        QCOMPARE(next.lines.join('\n'), expected.join('\n'));
        QCOMPARE(QFileInfo::exists(db), existing);
        if (hard)
            QCOMPARE(fileBytes(db), before);
        QVERIFY(QDir(core::SaveRecovery::folder()).entryList({"*.json"}, QDir::Files).isEmpty());
        auto settings = userSettings();
        QCOMPARE(settings->value(QStringLiteral("Configurations/S1")).toString(), unitsOwn ? db : QString());
        QCOMPARE(settings->value(QStringLiteral("Configurations/S2")).toString(),
                 existing && !unitsOwn ? db : QString());
    }

    // A second program started while the first still waits for its unit leaves the first one's
    // store alone: only a note whose program has gone is put back.
    void saveOfARunningProgramIsLeftAlone()
    {
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        Child saving;
        saving.start({program.path(), QStringLiteral("save"), Edited, db});
        QVERIFY2(saving.waitForLine(QStringLiteral("saving")), qPrintable(saving.lines.join('\n')));

        Child second;
        second.start({program.path(), QStringLiteral("next")});
        QVERIFY(second.finish());
        QVERIFY2(second.lines.filter(QStringLiteral("box:")).isEmpty(), qPrintable(second.lines.join('\n')));
        {
            auto settings = userSettings();
            QCOMPARE(core::Configuration::readFile(*settings, db, false, true), Edited.toUtf8());
        }

        QCOMPARE(::kill(pid_t(saving.process.processId()), SIGTERM), 0);
        QVERIFY(saving.finish());
        QCOMPARE(saving.process.exitStatus(), QProcess::NormalExit);
        QVERIFY(!QFileInfo::exists(db));
        QVERIFY(QDir(core::SaveRecovery::folder()).entryList({"*.json"}, QDir::Files).isEmpty());
    }

    // A note left by a stop before the store replaced the file puts nothing back and tells nothing;
    // one left after it puts the file back byte for byte, also when its lock names this process's
    // id. A note this program holds stays.
    void noteLeftBeforeOrAfterTheStore()
    {
        QTemporaryDir data;
        const QString db = data.filePath(QStringLiteral("s1.kqb"));
        const QByteArray before = "the database as it was";
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        file.close();
        core::Configuration::Previous previous;
        previous.path = db;
        previous.existed = true;
        previous.file = before;
        const QString left = core::SaveRecovery::folder() + QStringLiteral("left-by-a-stopped-program.json");
        auto settings = userSettings();
        {
            core::SaveRecovery held(previous);
            QVERIFY(held.isWritten());
            const QStringList notes = QDir(core::SaveRecovery::folder()).entryList({"*.json"}, QDir::Files);
            QCOMPARE(notes.size(), 1);
            QVERIFY(QFile::copy(core::SaveRecovery::folder() + notes.first(), left));
            QVERIFY(core::SaveRecovery::recoverAbandoned(*settings).size() == 0); // only the copy, unchanged
            QVERIFY(!QFileInfo::exists(left));
            QVERIFY(QFileInfo::exists(core::SaveRecovery::folder() + notes.first()));

            QVERIFY(QFile::copy(core::SaveRecovery::folder() + notes.first(), left));
            // Its lock names this process's id, as after a restart of the computer, but nobody holds it.
            QFile lock(core::SaveRecovery::folder() + QStringLiteral("left-by-a-stopped-program.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                       QCoreApplication::applicationName().toUtf8() + '\n' +
                       QSysInfo::machineHostName().toUtf8() + '\n');
            lock.close();
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("stored, not answered") > 0);
            file.close();
            const QList<core::SaveRecovery::Outcome> outcomes =
                core::SaveRecovery::recoverAbandoned(*settings);
            QCOMPARE(outcomes.size(), 1);
            QVERIFY(outcomes.first().existed && outcomes.first().restored);
            QCOMPARE(fileBytes(db), before);
            QVERIFY(QFileInfo::exists(core::SaveRecovery::folder() + notes.first()));
        }
        QVERIFY(QDir(core::SaveRecovery::folder()).entryList({"*.json"}, QDir::Files).isEmpty());
    }

    // The box after a hard stop speaks the language the program runs in.
    void boxInTheChosenLanguage()
    {
        QTranslator english;
        QVERIFY(english.load(testsupport::buildPath(QStringLiteral("bin/languages/en.qm"))));
        QCoreApplication::installTranslator(&english);
        core::SaveRecovery::Outcome replaced;
        replaced.path = QStringLiteral("/data/a.kqb");
        replaced.existed = true;
        replaced.restored = true;
        core::SaveRecovery::Outcome created = replaced;
        created.path = QStringLiteral("/data/b.kqb");
        created.existed = false;
        core::SaveRecovery::Outcome stuck = replaced;
        stuck.path = QStringLiteral("/data/c.kqb");
        stuck.restored = false;
        const QString text = core::SaveRecovery::describe({replaced, created, stuck});
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(
            text.split(QLatin1Char('\n')),
            QStringList({QStringLiteral("The program was ended while it saved the configuration, before the "
                                        "device confirmed the write."),
                         QStringLiteral("The database /data/a.kqb was put back as it was before this save."),
                         QStringLiteral("The database /data/b.kqb, created by this save, was removed."),
                         QStringLiteral("The database /data/c.kqb could not be put back as it was before the "
                                        "save. It still holds the configuration that was not written to "
                                        "the device.")}));
    }
};

MORVANE_TEST_MAIN(TestProgramStop)
#include "tst_programstop.moc"

#include "configuration.h"
#include "kq31testbus.h"
#include "programchildclient.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The program with the built KQ-31 plug-in, as a child process (morvane_program_child), killed hard
// (SIGKILL) at each step of a save to its simulated unit. The unit lives in the child; the child
// prints its memory where it stops, and the next child starts its unit with that memory, so the
// unit outlives the program as a real one does. Whatever the moment, the database holds its
// previous bytes or the record the unit took (or, saved to the database only, the record that save
// stored), its registration agrees, and the next start shows no box about it.

namespace {

using programchild::Child;
using programchild::fileBytes;
using programchild::registered;
using programchild::userSettings;

const QString Edit = QStringLiteral("ZMENA");
const QString FirstEdit = QStringLiteral("PRVNI");
// IN1's activation report on the inputs page, and where the unit keeps it.
const QString EditArgument = QStringLiteral("edit=moduleKQ_31::Inputs,0,2,");
constexpr int ReportOffset = 0x07E;
constexpr int TextSize = 20;
const QString WriteFailed = QStringLiteral("box:Chyba|Zápis konfigurace do zařízení selhal!");
const QString DatabaseOnly =
    QStringLiteral("box:Informace|Zařízení není připojeno: nastavení bylo uloženo jen do "
                   "databáze, do zařízení zapsáno nebylo.");
const QString Differs =
    QStringLiteral("box:Varování|Nastavení zařízení se liší od posledního záznamu v Historii");

// The report the unit's memory (hex, as the child prints it) holds.
QString unitsReport(const QString& hex)
{
    const QByteArray memory = QByteArray::fromHex(hex.toLatin1());
    const QByteArray text = memory.mid(ReportOffset, TextSize);
    return QString::fromLatin1(text.left(text.indexOf('\0') < 0 ? TextSize : text.indexOf('\0')));
}

QString unitLine(const Child& child)
{
    const QStringList lines = child.lines.filter(QRegExp(QStringLiteral("^unit:")));
    return lines.isEmpty() ? QString() : lines.last().mid(5);
}

struct Stored
{
    QString serial;
    QByteArray json;
};

Stored storedIn(const QString& path)
{
    auto settings = userSettings();
    DeviceInfo record;
    const QByteArray json = core::Configuration::readFile(*settings, path, false, true, &record);
    return {record.serialNumber, json};
}

} // namespace

class TestKq31ProgramStop : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString app;
    QString db;
    QString unit; // the unit's memory in hex, as the last child left it

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        kq31testbus::install(); // the children's driver
        app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("site.kqb"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/languages")));
        QVERIFY(QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                            app + QStringLiteral("/languages/cs.qm")));
        QVERIFY(!testsupport::installKq31Plugin(app + QStringLiteral("/plugins")).isEmpty());
    }

    // Each row starts from a database that a first session stored from the unit, with IN1's report
    // "PRVNI" written to both.
    void init()
    {
        programchild::resetUserSettings();
        QFile::remove(db);
        Child first;
        first.start({app, QStringLiteral("save"), EditArgument + FirstEdit, QStringLiteral("file=") + db,
                     QStringLiteral("stop=ended")});
        QVERIFY2(first.waitForLine(QStringLiteral("stopped")), qPrintable(first.output()));
        QVERIFY(first.kill(SIGKILL));
        QVERIFY(first.finish());
        unit = unitLine(first);
        QCOMPARE(unitsReport(unit), FirstEdit);
        QVERIFY(storedIn(db).json.contains(FirstEdit.toUtf8()));
    }

    void hardStopAtEveryStep_data()
    {
        QTest::addColumn<QString>("stop");      // the child's stop step
        QTest::addColumn<QString>("unitFault"); // of the write: "", "silence", "refuse"
        QTest::addColumn<bool>("offline");      // "Online" off before the edit
        QTest::addColumn<bool>("newFile");      // Save as into a new database
        QTest::addColumn<QString>("holds");     // the file afterwards: "previous", "taken", "stored only"
        QTest::addColumn<QStringList>("boxes"); // shown by the program up to its stop

        const QStringList none;
        QTest::newRow("Save as dialog open") << "dialog"
                                             << "" << false << false << "previous" << none;
        QTest::newRow("write sent, unanswered") << "written"
                                                << "silence" << false << false << "previous" << none;
        QTest::newRow("write refused, its box open")
            << "box"
            << "refuse" << false << false << "previous" << QStringList{WriteFailed};
        QTest::newRow("write answered, the read after it running") << "read"
                                                                   << "" << false << false << "taken" << none;
        QTest::newRow("database-only box open")
            << "box"
            << "" << true << false << "stored only" << QStringList{DatabaseOnly};
        QTest::newRow("save ended") << "ended"
                                    << "" << false << false << "taken" << none;
        QTest::newRow("new database, write refused")
            << "box"
            << "refuse" << false << true << "previous" << QStringList{WriteFailed};
        QTest::newRow("new database, write answered") << "read"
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
        QCOMPARE(registered(serial), db);
        const QString fresh = tmp.filePath(QStringLiteral("new.kqb"));
        QFile::remove(fresh);
        const QString target = newFile ? fresh : db;

        Child saving;
        QStringList args{app, QStringLiteral("save"), EditArgument + Edit, QStringLiteral("unit=") + unit,
                         QStringLiteral("stop=") + stop};
        if (!unitFault.isEmpty())
            args << QStringLiteral("unitfault=WR_CONFIG:") + unitFault;
        if (offline)
            args << QStringLiteral("offline");
        if (newFile || stop == QLatin1String("dialog"))
            args << QStringLiteral("saveas") << QStringLiteral("file=") + target;
        saving.start(args);
        QVERIFY2(saving.waitForLine(QStringLiteral("stopped")), qPrintable(saving.output()));
        QVERIFY(saving.kill(SIGKILL));
        QVERIFY(saving.finish());
        // The simulated bus runs on a virtual clock: an unanswered frame may already have timed out,
        // and its failure be on screen, when the program stops.
        if (stop == QLatin1String("written") && saving.boxes() == QStringList{WriteFailed})
            boxes = saving.boxes();
        QCOMPARE(saving.boxes(), boxes);
        const QString unitAtTheStop = unitLine(saving);

        if (holds == QLatin1String("previous")) {
            QCOMPARE(fileBytes(db), before);
            QVERIFY(!QFileInfo::exists(fresh));
            QCOMPARE(registered(serial), db);
            QCOMPARE(unitsReport(unitAtTheStop), FirstEdit);
        } else {
            // The record the unit took, or, with no unit, the one the save to the database stored.
            const Stored stored = storedIn(target);
            QCOMPARE(stored.serial, serial);
            QVERIFY(stored.json.contains(Edit.toUtf8()));
            QCOMPARE(unitsReport(unitAtTheStop), holds == QLatin1String("taken") ? Edit : FirstEdit);
            QCOMPARE(registered(serial), target);
            if (newFile)
                QCOMPARE(fileBytes(db), before);
        }

        Child next;
        next.start({app, QStringLiteral("next"), QStringLiteral("unit=") + unitAtTheStop});
        QVERIFY(next.finish());
        QCOMPARE(next.process.exitStatus(), QProcess::NormalExit);
        // A database that holds what the unit holds is no news; one saved without the unit differs.
        QCOMPARE(next.boxes(), holds == QLatin1String("stored only") ? QStringList{Differs} : QStringList());
    }
};

MORVANE_TEST_MAIN(TestKq31ProgramStop)
#include "tst_kq31programstop.moc"

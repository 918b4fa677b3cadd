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
using programchild::readDatabase;
using programchild::StoppedSave;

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
        QVERIFY(programchild::installLanguages(app));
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
        QVERIFY2(first.stopHard(), qPrintable(first.output()));
        unit = unitLine(first);
        QCOMPARE(unitsReport(unit), FirstEdit);
        QVERIFY(readDatabase(db, nullptr).contains(FirstEdit.toUtf8()));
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
        StoppedSave save;
        save.begin(db, tmp.filePath(QStringLiteral("new.kqb")), newFile);
        if (QTest::currentTestFailed())
            return;

        Child saving;
        QStringList args{app, QStringLiteral("save"), EditArgument + Edit, QStringLiteral("unit=") + unit,
                         QStringLiteral("stop=") + stop};
        if (!unitFault.isEmpty())
            args << QStringLiteral("unitfault=WR_CONFIG:") + unitFault;
        if (offline)
            args << QStringLiteral("offline");
        args << save.saveAsArgs(stop);
        saving.start(args);
        QVERIFY2(saving.stopHard(), qPrintable(saving.output()));
        // The simulated bus runs on a virtual clock: an unanswered frame may already have timed out,
        // and its failure be on screen, when the program stops.
        if (stop == QLatin1String("written") && saving.boxes() == QStringList{WriteFailed})
            boxes = saving.boxes();
        QCOMPARE(saving.boxes(), boxes);
        const QString unitAtTheStop = unitLine(saving);

        // The record the unit took, or, with no unit, the one the save to the database stored.
        save.checkFiles(holds == QLatin1String("previous"),
                        [](const QByteArray& json) { return json.contains(Edit.toUtf8()); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(unitsReport(unitAtTheStop), holds == QLatin1String("taken") ? Edit : FirstEdit);

        Child next;
        QVERIFY(next.run({app, QStringLiteral("next"), QStringLiteral("unit=") + unitAtTheStop}));
        // A database that holds what the unit holds is no news; one saved without the unit differs.
        QCOMPARE(next.boxes(), holds == QLatin1String("stored only") ? QStringList{Differs} : QStringList());
    }
};

MORVANE_TEST_MAIN(TestKq31ProgramStop)
#include "tst_kq31programstop.moc"

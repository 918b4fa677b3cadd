/*
 * Drives the plug-in's history export, firmware check, firmware upload and language change against
 * one simulated unit on a test bus. A test fills or loads a session, queues the user's answers in
 * a ModalAnswerer, calls the plug-in, then compares the dialogs, emitted signals, files on disk
 * and what the unit received. Answers have to be queued before the call that opens the dialogs,
 * because each dialog takes the next one in line. The unit and the temporary folder are shared by
 * the whole run, while init() restores the unit and empties the firmware folder before each test
 * row.
 */
#include "firmwarefolder.h"
#include "intelhex.h"
#include "modalanswerer.h"
#include "pluginfixture.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kq31plugintest;
using testsupport::ModalAnswerer;

namespace {

// Keeps the message boxes as "title|text" and drops other dialogs, so a test can compare what the
// user was told without counting file dialogs. exportNotWritten() answers three dialogs and
// expects a single entry here.
QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records()) {
        if (record.className == QLatin1String("QMessageBox"))
            out << record.title + QLatin1Char('|') + record.text;
    }
    return out;
}

// Intel-HEX written here, independently of the link's parser.
using testsupport::hexLine;

// The program image the upload tests flash and expect back from the bootloader. It has to give the
// same bytes on each call, since one call builds the file and another the expected result.
QByteArray firmwareData()
{
    QByteArray bytes(2000, '\0');
    // Byte 4 is 4 * 13 + 7 = 59. As 13 is odd, the pattern repeats only after 256 bytes, so a
    // 32-byte record that is lost or written in its neighbour's place shows up in the comparison.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13 + 7) & 0xFF);
    return bytes.replace(0, 4, QByteArray::fromHex("0c945c00"));
}

QByteArray firmwareFile()
{
    // 2000 bytes make 62 full records of 32 and a last one of 16 at address 1984, so a short final
    // record is covered too. Type 0 records carry the data and the type 1 record ends the file.
    const QByteArray data = firmwareData();
    QByteArray text;
    for (int at = 0; at < data.size(); at += 32)
        text += hexLine(0, at, data.mid(at, 32));
    return text + hexLine(1, 0, QByteArray());
}

// True only if the file opened and took every byte. The folder is created first because init()
// removes the firmware folder. The file closes on return, which flushes it before the plug-in
// reads it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that cannot be opened reads as empty, just like an empty one, so tests that need a file
// to be absent ask QFile::exists() instead.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The events table with the given rows of (date, state).
void fillEvents(Item* events, const QList<QPair<QString, QString>>& rows)
{
    // The rows must exist before the cells are set: child 0 of the table is the date column, child
    // 1 the state column, and row i is child i of each.
    events->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        events->children().value(0)->children().value(i)->setValue(rows.at(i).first);
        events->children().value(1)->children().value(i)->setValue(rows.at(i).second);
    }
}

// Which of the commands the unit received, in order.
QStringList commandsOf(const kq31sim::SimUnit* unit, const QStringList& wanted)
{
    // Order follows the received frames first and the wanted list second. A command sent twice is
    // listed twice, which is how languageChange() tells the configuration read after an upload
    // from the later one.
    QStringList out;
    for (const QByteArray& bytes : unit->receivedSoFar()) {
        for (const QString& command : wanted) {
            if (bytes.contains(command.toLatin1()))
                out << command;
        }
    }
    return out;
}

const QString Bom = QString::fromUtf8("\xEF\xBB\xBF");
const QString TableHead = QStringLiteral("<table border=\"1\" style=\"border-collapse: collapse;\">\n"
                                         "<thead><tr><th>Datum</th><th>Stav</th></tr></thead><tbody>");

} // namespace

class tst_Kq31Periphery : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;
    // Lives for the whole run, so files outlast the test that wrote them. A name used by an
    // earlier test would bring up the replace question and upset the queue of answers.
    QTemporaryDir dir;

    kq31sim::SimBus* bus() const { return kq31TestBus(); }

    // A session on a model alone, its events table filled.
    struct ExportSession : Session
    {
        // The widget is created before the model is touched. start() is never called here, so an
        // export from this session rests on the rows given and not on a unit.
        explicit ExportSession(const QList<QPair<QString, QString>>& rows)
        {
            frame = plugin->createWidget();
            fillEvents(model()->eventsItem(), rows);
        }
    };

private slots:
    // Asserts the unit once, since init() and the tests dereference it unchecked. The search waits
    // are set here, ahead of the first session: 3000 ms for the first search and 300 ms for later
    // ones.
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "1");
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
        moduleKQ_31::PluginTiming timing;
        timing.firstSearchWaitMs = 3000;
        timing.laterSearchWaitMs = 300;
        moduleKQ_31::PluginTiming::set(timing);
        QVERIFY(dir.isValid());
    }

    // Runs before each data row, not just each function. The firmware id is set again because
    // languageChange() overwrites it, the five history slots are zeroed so that only rows a test
    // sets appear, and the firmware folder goes so that "no file" rows really have none.
    void init()
    {
        unit->resetToDefaults();
        unit->clearFaults();
        unit->firmwareId = "KQ31V12";
        unit->received.clear();
        for (int i = 0; i < 5; ++i)
            unit->setCounterHistory(i, 0, 400, 0, 0, 0);
        QDir(platform::firmwareFolder()).removeRecursively();
    }

    // Every form of the file over an older, longer file, which leaves no trace.
    void exportForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: a PDF
        // Each cell, the last one included, is closed by a semicolon, so an empty state leaves two
        // in a row: "02.02.;;". HTML shows the same empty cell as "&nbsp". The file ending is
        // matched by case, hence "h.HTML" gives CSV.
        const QString csv = Bom + QStringLiteral("01.02.;12.500;\r\n02.02.;;\r\n");
        const QString rows = QStringLiteral("<tr><td>01.02.</td><td>12.500</td></tr>\r\n"
                                            "<tr><td>02.02.</td><td>&nbsp</td></tr>\r\n</tbody></table>");
        QTest::newRow("csv") << "h.csv" << csv;
        QTest::newRow("any other end is csv") << "h.txt" << csv;
        QTest::newRow("capital HTML is csv") << "h.HTML" << csv;
        QTest::newRow("html") << "h.html" << Bom + TableHead + rows;
        QTest::newRow("htm") << "h.htm" << Bom + TableHead + rows;
        QTest::newRow("pdf") << "h.pdf" << QString();
    }

    void exportForms()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString path = dir.filePath(name);
        // 20000 bytes are far more than any of the text forms needs. If the export did not
        // truncate the file, the leftover x's would break the exact comparison below.
        QVERIFY(writeFile(path, QByteArray(20000, 'x')));
        ExportSession s(
            {{QStringLiteral("01.02."), QStringLiteral("12.500")}, {QStringLiteral("02.02."), QString()}});
        QSignalSpy loader(s.plugin.get(), SIGNAL(showLoaderSignal(bool, QString)));
        // exportHistory() returns only after its dialogs are closed, so the answerer has to be in
        // place with its queue filled beforehand. allAnswered() afterwards catches an answer
        // nobody asked for.
        ModalAnswerer answerer;
        answerer.chooseFile(path).press(QMessageBox::Yes); // the dialog's own question: replace it?
        s.plugin->exportHistory();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        const auto& dialog = answerer.records().at(0);
        QCOMPARE(dialog.title, QStringLiteral("Uložit jako"));
        QCOMPARE(dialog.nameFilters, (QStringList{QStringLiteral("Formát PDF (*.pdf)"),
                                                  QStringLiteral("CSV (oddělený středníkem)(*.csv)"),
                                                  QStringLiteral("Webová stránka (*.htm;*.html)")}));
        QCOMPARE(answerer.records().size(), 2); // nothing after the replace question
        // Text forms are compared whole, byte order mark included, and must not show the loader.
        // Only the PDF row goes on, where the loader is switched on once and off once.
        if (!expected.isEmpty()) {
            QCOMPARE(QString::fromUtf8(readFile(path)), expected);
            QVERIFY(loader.isEmpty());
            return;
        }
        QVERIFY(readFile(path).startsWith("%PDF"));
        QCOMPARE(loader.size(), 2);
        QCOMPARE(loader.at(0).at(0).toBool(), true);
        QCOMPARE(loader.at(1).at(0).toBool(), false);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is not installed");
        QProcess convert;
        convert.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(30000));
        QCOMPARE(convert.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(convert.readAllStandardOutput()).split('\n');
        // Blank lines are dropped and runs of spaces shrink to one, so the check rests on the
        // words and their order, not on column widths or page margins.
        QStringList words;
        for (const QString& line : lines) {
            if (!line.trimmed().isEmpty())
                words << line.simplified();
        }
        QCOMPARE(words, (QStringList{QStringLiteral("Datum Stav"), QStringLiteral("01.02. 12.500"),
                                     QStringLiteral("02.02."),
                                     QStringLiteral("1")})); // the printer numbers the page
    }

    // Cell texts are data, never markup or separators.
    void exportEscapes()
    {
        // Each cell holds a character that is special in one of the two formats: markup and quotes
        // for HTML; semicolon, quote and line break for CSV.
        ExportSession s({{QStringLiteral("<b>&"), QStringLiteral("a;b")},
                         {QStringLiteral("say \"x\""), QStringLiteral("1\n2")}});
        const QString html = dir.filePath(QStringLiteral("e.html"));
        const QString csv = dir.filePath(QStringLiteral("e.csv"));
        ModalAnswerer answerer;
        // Two exports take these two answers in turn. Neither file exists yet, so no replace
        // question comes between them.
        answerer.chooseFile(html).chooseFile(csv);
        s.plugin->exportHistory();
        s.plugin->exportHistory();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(QString::fromUtf8(readFile(html)),
                 Bom + TableHead +
                     QStringLiteral("<tr><td>&lt;b&gt;&amp;</td><td>a;b</td></tr>\r\n"
                                    "<tr><td>say &quot;x&quot;</td><td>1\n2</td></tr>\r\n</tbody></table>"));
        // A cell is quoted only when it holds a semicolon, a quote or a line break, and quotes
        // inside are doubled: say "x" becomes "say ""x""". The cell <b>& has none of these and
        // stays bare.
        QCOMPARE(QString::fromUtf8(readFile(csv)),
                 Bom + QStringLiteral("<b>&;\"a;b\";\r\n\"say \"\"x\"\"\";\"1\n2\";\r\n"));
    }

    void exportNotWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "h.csv";
        QTest::newRow("pdf") << "h.pdf";
    }

    // A file that cannot be written says so; a cancelled dialog writes nothing and says nothing.
    void exportNotWritten()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral("/proc/") + name;
        ExportSession s({{QStringLiteral("01.02."), QStringLiteral("12.500")}});
        ModalAnswerer answerer;
        // The first export uses up the file name and the OK for its error box, the second only the
        // rejection. Were the cancelled export to report something, boxes() would hold two
        // entries.
        answerer.chooseFile(path).press(QMessageBox::Ok).reject();
        s.plugin->exportHistory();
        s.plugin->exportHistory();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer),
                 QStringList{QStringLiteral("Chyba|Historii nelze uložit do souboru %1.").arg(path)});
        QVERIFY(!QFile::exists(path));
    }

    // The host leaves while the file dialog is up: the frame and the object go, the dialog is then
    // answered, and nothing is written.
    void exportWhileTheHostLeaves()
    {
        const QString path = dir.filePath(QStringLiteral("left.csv"));
        // The file must be absent at the start, or the dialog would ask to replace it and the
        // final check would prove nothing.
        QFile::remove(path);
        auto s = std::make_unique<ExportSession>(
            QList<QPair<QString, QString>>{{QStringLiteral("01.02."), QStringLiteral("12.500")}});
        QPointer<KQ_31> plugin = s->plugin.get();
        ModalAnswerer answerer;
        // The callback destroys the session from within the dialog's own event loop, while
        // exportHistory() is still on the stack. The file is chosen only after that, so the export
        // resumes with its object gone and must not touch it. The QPointer turning null proves the
        // deletion took place.
        answerer.run([&](QWidget*) { s.reset(); }).chooseFile(path);
        plugin->exportHistory();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(!plugin);
        QVERIFY(!QFile::exists(path));
    }

    // After a load from the unit the table holds its counter history and the export is offered;
    // it is withdrawn when the unit goes and never offered offline.
    void historyFilledAfterLoad()
    {
        // The state shown is the second argument divided by the third: 5000 / 400 = 12.500 and
        // 4600 / 400 = 11.500. The last three are day, month and two-digit year, so 1, 12, 26
        // reads as 1 December 2026. The three slots zeroed by init() yield no rows, hence the
        // count of two.
        unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
        unit->setCounterHistory(1, 4600, 400, 2, 12, 26);
        {
            Session s;
            QVERIFY(s.start());
            QSignalSpy available(s.plugin.get(), SIGNAL(historyAvaliable(bool)));
            QVERIFY(s.load(QByteArray()));
            QVERIFY(QTest::qWaitFor([&] { return !available.isEmpty(); }, 10000));
            // takeFirst() also empties the spy, so the single entry expected after
            // disconnectDevice() can only be the withdrawal.
            QCOMPARE(available.takeFirst().at(0).toBool(), true);
            Item* events = s.model()->eventsItem();
            const QString format = moduleKQ_31::LocalConnector::dateDisplayFormat();
            QCOMPARE(events->children().value(0)->children().size(), 2);
            QCOMPARE(events->children().value(0)->children().value(0)->value().toString(),
                     QDate(2026, 12, 1).toString(format));
            QCOMPARE(events->children().value(1)->children().value(0)->value().toString(),
                     QStringLiteral("12.500"));
            QCOMPARE(events->children().value(1)->children().value(1)->value().toString(),
                     QStringLiteral("11.500"));

            s.plugin->disconnectDevice();
            QCOMPARE(available.size(), 1);
            QCOMPARE(available.at(0).at(0).toBool(), false);
        }
        Session offline;
        QVERIFY(offline.start(SourceOffline));
        QSignalSpy available(offline.plugin.get(), SIGNAL(historyAvaliable(bool)));
        QVERIFY(offline.load(QByteArray()));
        QVERIFY(QTest::qWaitFor([&] { return !available.isEmpty(); }, 2000));
        QCOMPARE(available.at(0).at(0).toBool(), false);
    }

    // Digits are compared from the left with TW38514 and the first difference decides. TW39504
    // counts as newer because 9 > 8, though 0 < 1 follows; TW37599 is older because 7 < 8,
    // whatever comes after. A version that runs out without a difference counts as up to date. A
    // missing file outranks the comparison, even for a current unit.
    void firmwareCheck_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("filePresent");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "TW38514" << true << int(FirmwareUpToDate);
        QTest::newRow("last digit smaller on the unit") << "TW38513" << true << int(FirmwareUpdateAvailable);
        QTest::newRow("first differing digit decides") << "TW39504" << true << int(FirmwareUpToDate);
        QTest::newRow("earlier digit smaller, later greater")
            << "TW37599" << true << int(FirmwareUpdateAvailable);
        QTest::newRow("shorter, equal prefix") << "TW385" << true << int(FirmwareUpToDate);
        QTest::newRow("empty") << "" << true << int(FirmwareUpToDate);
        QTest::newRow("letters differ, digits equal") << "XY38514" << true << int(FirmwareUpToDate);
        QTest::newRow("letters in place of digits are skipped")
            << "TW3A513" << true << int(FirmwareUpdateAvailable);
        QTest::newRow("older unit, no file") << "TW38513" << false << int(FirmwareFileInvalid);
        QTest::newRow("current unit, no file") << "TW38514" << false << int(FirmwareFileInvalid);
    }

    void firmwareCheck()
    {
        QFETCH(QString, device);
        QFETCH(bool, filePresent);
        QFETCH(int, expected);
        KQ_31 plugin;
        plugin.language = QStringLiteral("cs");
        plugin.deviceInfo()->firmwareVersion = device;
        if (filePresent)
            QVERIFY(
                writeFile(platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe"), firmwareFile()));
        // The placeholders show that both outputs are overwritten, also when the result is
        // FirmwareFileInvalid.
        QString oldOut = QStringLiteral("o");
        QString newOut = QStringLiteral("n");
        // The folder passed in is not the one holding the file, so the rows with a file pass only
        // if the check looks in platform::firmwareFolder().
        QCOMPARE(int(plugin.checkFirmware(oldOut, newOut, QStringLiteral("/elsewhere"))), expected);
        QCOMPARE(oldOut, device);
        QCOMPARE(newOut, QStringLiteral("TW38514"));
    }

    // The default file lies in the folder the host's update client fills and its upload dialog opens.
    void uploadDefaultFile()
    {
        QCOMPARE(KQ_31::firmwareFolder(), platform::firmwareFolder());
        QVERIFY(writeFile(platform::firmwareFolder() + QStringLiteral("KQ31_en_514.hfe"), firmwareFile()));
        Session s;
        QVERIFY(s.start());
        // The language picks the default file, as no path is passed to uploadFirmware(). It has to
        // match the "en" in the name of the file written above.
        s.plugin->language = QStringLiteral("en");
        QSignalSpy ping(s.plugin.get(), SIGNAL(startPingTimer(bool)));
        QSignalSpy maximum(s.plugin.get(), SIGNAL(setLoaderMax(int)));
        QSignalSpy info(s.plugin.get(), SIGNAL(deviceInfoChanged(DeviceInfo)));
        ModalAnswerer answerer;
        QVERIFY(s.plugin->uploadFirmware());
        QVERIFY(answerer.records().isEmpty());
        // Only the first 2000 bytes are compared, because the image may extend beyond the data
        // that was flashed.
        QCOMPARE(bus()->bootloader(*unit).programImage().left(firmwareData().size()), firmwareData());
        QCOMPARE(ping.size(), 1);
        QCOMPARE(ping.at(0).at(0).toBool(), true);
        QCOMPARE(maximum.size(), 1);
        QVERIFY(!bus()->inBootloader(*unit));
    }

    // Without a link the upload fails silently. With one, an unusable file brings one error box
    // and ends the connection, but the unit must never enter its bootloader.
    void uploadFailures()
    {
        {
            KQ_31 noLink;
            ModalAnswerer answerer;
            QVERIFY(!noLink.uploadFirmware(dir.filePath(QStringLiteral("any.hfe"))));
            QVERIFY(answerer.records().isEmpty());
        }
        const QString bad = dir.filePath(QStringLiteral("bad.hfe"));
        QVERIFY(writeFile(bad, ":00000001FE\r\n")); // no data to flash
        for (const QString& path : {dir.filePath(QStringLiteral("missing.hfe")), bad}) {
            Session s;
            QVERIFY(s.start());
            QVERIFY(s.load(QByteArray())); // the unit read: its session goes on offline
            // The counter is not reset between the loop's sessions, so it is read here and
            // compared with itself afterwards.
            const int entries = bus()->bootloader(*unit).entries;
            QSignalSpy ended(s.plugin.get(), SIGNAL(disconnectDeviceSignal()));
            QSignalSpy ping(s.plugin.get(), SIGNAL(startPingTimer(bool)));
            ModalAnswerer answerer;
            answerer.press(QMessageBox::Ok);
            QVERIFY(!s.plugin->uploadFirmware(path));
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Chyba|Nahrávání firmware selhalo!\n"
                                                                 "Spojení se zařízením bylo ukončeno. "
                                                                 "Znovu se připojíte volbou Online.")});
            QCOMPARE(ended.size(), 1);
            QVERIFY(ping.isEmpty());
            QCOMPARE(bus()->bootloader(*unit).entries, entries);
        }
    }

    // The file name uses the last three characters of the unit's id, or the whole id if it is
    // shorter: "KQ31V12" looks for KQ31_de_V12.hfe and "12" for KQ31_de_12.hfe. English needs no
    // file and is matched regardless of case. In the last two rows the slash makes writeFile()
    // create a subfolder, so the file does exist and the refusal comes from the id itself.
    void languageChange_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("unitFirmware");
        QTest::addColumn<QString>("fileName"); // placed in the firmware folder; empty: none
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("flashed");
        const QStringList en{"$LANG_DEF|EN|$", "$LOAD_DEFAULT_VALUES$", "$RD_CONFIG$"};
        // The upload reads the unit again before the language command.
        const QStringList cz{"$RD_CONFIG$", "$LANG_DEF|CZ|$", "$LOAD_DEFAULT_VALUES$", "$RD_CONFIG$"};
        QTest::newRow("en") << "en" << QByteArray("KQ31V12") << QString() << en << false;
        QTest::newRow("EN") << "EN" << QByteArray("KQ31V12") << QString() << en << false;
        QTest::newRow("de, file present") << "de" << QByteArray("KQ31V12") << "KQ31_de_V12.hfe" << cz << true;
        QTest::newRow("de, id of three characters or fewer")
            << "de" << QByteArray("12") << "KQ31_de_12.hfe" << cz << true;
        QTest::newRow("de, no file") << "de" << QByteArray("KQ31V12") << QString() << QStringList() << false;
        QTest::newRow("de, file of another unit")
            << "de" << QByteArray("KQ31V12") << "KQ31_de_V13.hfe" << QStringList() << false;
        QTest::newRow("id ending in ../")
            << "de" << QByteArray("KQ31../") << "KQ31_de_../.hfe" << QStringList() << false;
        QTest::newRow("id ending in a/b")
            << "de" << QByteArray("KQ31a/b") << "KQ31_de_a/b.hfe" << QStringList() << false;
    }

    void languageChange()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, unitFirmware);
        QFETCH(QString, fileName);
        QFETCH(QStringList, commands);
        QFETCH(bool, flashed);
        // Set before the session starts, so that the plug-in reads this id from the unit.
        unit->firmwareId = unitFirmware;
        if (!fileName.isEmpty())
            QVERIFY(writeFile(platform::firmwareFolder() + fileName, firmwareFile()));
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        // The load has itself read the configuration. Without this, its $RD_CONFIG$ would head the
        // list of commands compared below.
        unit->forgetReceived();
        const int entries = bus()->bootloader(*unit).entries;
        s.plugin->language = language;

        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        // Rows without commands are the failing ones. They bring an error box after the question,
        // which needs an answer of its own.
        if (commands.isEmpty())
            answerer.press(QMessageBox::Ok);
        s.plugin->languageChanged();
        QVERIFY(QTest::qWaitFor([&] { return answerer.pendingAnswers() == 0; }, 10000));
        const auto& question = answerer.records().at(0);
        QCOMPARE(question.title, QStringLiteral("Otázka"));
        QCOMPARE(question.text, QStringLiteral("Chcete změnit jazyk komunikátoru?\n"
                                               "Nastavení bude změněno do výchozích hodnot v daném jazyce."));
        const QStringList watched{"$LANG_DEF|EN|$", "$LANG_DEF|CZ|$", "$LOAD_DEFAULT_VALUES$", "$RD_CONFIG$"};
        if (commands.isEmpty()) {
            QCOMPARE(boxes(answerer).value(1), QStringLiteral("Chyba|Nahrávání firmware selhalo!"));
            // Nothing signals that a command was not sent, so a stray one gets 50 ms to arrive
            // before the list is checked.
            QTest::qWait(50);
            QCOMPARE(commandsOf(unit, watched), QStringList());
        } else {
            // Waiting for the count alone could end while the plug-in is still busy, so the frame
            // must be enabled again too. The exact comparison after it catches extra or reordered
            // commands.
            QVERIFY(QTest::qWaitFor(
                [&] { return commandsOf(unit, watched).size() >= commands.size() && s.frame->isEnabled(); },
                20000));
            QCOMPARE(commandsOf(unit, watched), commands);
            QCOMPARE(boxes(answerer).size(), 1);
        }
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(bus()->bootloader(*unit).entries, entries + (flashed ? 1 : 0));
    }

    // Declining still refreshes the live texts through one ping but sends the unit neither a
    // language command nor a configuration read. Offline the question is not asked at all.
    void languageChangeDeclinedOrOffline()
    {
        {
            Session s;
            QVERIFY(s.start());
            QVERIFY(s.load(QByteArray()));
            unit->forgetReceived();
            s.plugin->language = QStringLiteral("en");
            QSignalSpy ping(s.plugin.get(), SIGNAL(requestPing(bool)));
            ModalAnswerer answerer;
            answerer.press(QMessageBox::No);
            s.plugin->languageChanged();
            QCOMPARE(ping.size(), 1); // the live texts are rewritten in the new language
            QCOMPARE(ping.at(0).at(0).toBool(), true);
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            QTest::qWait(50);
            // "$LANG_DEF" without its argument matches the command for either language.
            QCOMPARE(commandsOf(unit, {"$LANG_DEF", "$RD_CONFIG$"}), QStringList());
        }
        Session offline;
        QVERIFY(offline.start(SourceOffline));
        offline.plugin->language = QStringLiteral("en");
        ModalAnswerer answerer;
        offline.plugin->languageChanged();
        QTest::qWait(50);
        QVERIFY(answerer.records().isEmpty());
    }
};

MORVANE_TEST_MAIN(tst_Kq31Periphery)
#include "tst_kq31periphery.moc"

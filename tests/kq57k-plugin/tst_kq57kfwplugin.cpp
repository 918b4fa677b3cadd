#include "firmwarefile.h"
#include "firmwarefolder.h"
#include "modalanswerer.h"
#include "pluginrig.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTranslator>
#include <QtEndian>
#include <QtTest>

// The KQ-57K device object's firmware check and upload and its language change, driven as the
// host drives them, against simulated units on pseudo-terminals.

using kq57ksim::ProgrammingFaults;
using kq57ksim::SimulatedUnit;
using kq57ktest::HostStandIn;
using kq57ktest::PluginRig;
using moduleKQ_57K::KQ_57K;
using testsupport::ModalAnswerer;

// Lets the struct travel in a QVariant, which the faults column of failedUploadShowsOneBox_data
// and the matching QFETCH need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(kq57ksim::ProgrammingFaults)

namespace {

// A box's text and its informative text are separate fields of a record, so what failed and what
// became of the session are compared one by one.
const QString UploadFailed = QStringLiteral("Aktualizace firmware selhala!");
const QString SessionClosed = QStringLiteral("Spojení se zařízením bylo ukončeno.");

// A firmware file: the 8-byte head, 8 unused bytes, the CRC-32 of the whole file with its own
// field zeroed (little-endian), then the body.
QByteArray firmwareBytes(const QByteArray& head, const QByteArray& body, bool wrongCrc = false)
{
    // Cutting and padding to exactly 8 bytes keeps the later fields in place whatever the
    // version's length: "TV70216" has 7 characters and gets one zero byte, while "TV702161" fills
    // the field.
    QByteArray data = head.leftJustified(8, '\0', true) + QByteArray(8, '\x5a') + QByteArray(4, '\0') + body;
    // Computed while the field still holds its four zero bytes; storing anything there first would
    // change the sum.
    quint32 crc = moduleKQ_57K::firmwareCrc32(data);
    // One flipped bit is enough for a mismatch and leaves the head, the length and the body as in
    // a good file.
    if (wrongCrc)
        crc ^= 1;
    // Offset 16 is the 8 head bytes plus the 8 unused ones; the four bytes written end at 20,
    // where the body begins.
    qToLittleEndian(crc, data.data() + 16);
    return data;
}

// A fixed pattern that can be compared byte by byte: it runs 11, 48, 85 and so on, and repeats
// after 256 bytes because 37 is odd. A shorter body is the beginning of a longer one, so
// bodyOf(300) and bodyOf(301) differ just in the last byte.
QByteArray bodyOf(int size)
{
    QByteArray body;
    for (int i = 0; i < size; ++i)
        body += char((i * 37 + 11) & 0xff);
    return body;
}

// Makes missing parent folders first, since cleanup() takes the firmware folder away. WriteOnly
// truncates a file that is already there, and a failure ends the whole run, as the test would have
// nothing to check. The QFile closes on return, so the caller can have the file read at once.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qPrintable(path));
}

// The file that an empty path stands for. The name is appended without a separator, so the
// folder's string has to end with one.
QString defaultFile()
{
    return platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp");
}

// The message for a failing check: the answerer's own complaints first, then title and text of the
// boxes that came up, one per line, so that an unexpected box is named in the test's output.
QString problems(const ModalAnswerer& answerer)
{
    QStringList texts = answerer.problems();
    for (const auto& r : answerer.records())
        texts << r.title + QStringLiteral(": ") + r.text;
    return texts.join(QLatin1Char('\n'));
}

// The program's language as English for the texts these tests look at.
class EnglishTexts : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "moduleKQ_57K::Texts") == 0 && qstrcmp(source, "PROGRAMOVANI OK") == 0)
            return QStringLiteral("PROGRAMMING OK");
        // A null string means that this translator has no entry; Qt then asks the other
        // translators and falls back to the source text.
        return QString();
    }
    // The base class answers true while no translation file is loaded, and installTranslator()
    // returns false for such a translator without announcing a language change.
    bool isEmpty() const override { return false; }
};

// A unit connected locally with its firmware version, the frame built and the model loaded.
struct LocalSession
{
    // The order of the members matters: the unit reference comes from the rig, and host, which is
    // handed the rig's plug-in, is destroyed before the rig.
    PluginRig rig;
    SimulatedUnit& unit;
    std::unique_ptr<HostStandIn> host;

    explicit LocalSession(const QString& fwVersion = QStringLiteral("TV70215")) : unit(rig.addUnit())
    {
        // The quotation marks belong to the value, as in the unit's other strings. It is set
        // before any connect, so the first session already reads this version.
        unit.setStatus(QStringLiteral("status.system.fw_version"), '"' + fwVersion + '"');
        host = std::make_unique<HostStandIn>(rig.plugin.get());
    }
    // A failed connect stops here and nothing is loaded. Tests that need a session but no model
    // call rig.connectFirst() alone.
    bool start() { return rig.connectFirst() && rig.load(); }
    // Column 1 holds the text itself; row 0 is the one that EnglishTexts can translate.
    QString text(int row) const { return rig.cell(rig.plugin->configuration()->textsModel, 1, row); }
};

} // namespace

// The test slots build their own plug-in or rig and share nothing but the firmware folder. A slot
// whose name ends in _data fills the rows for the slot named before that ending, which then runs
// once per row.
class TestKq57kFirmwarePlugin : public QObject
{
    Q_OBJECT

private slots:
    // Qt carries a custom type through a queued connection only once it is registered, so this
    // comes before the first plug-in is built.
    void initTestCase() { moduleKQ_57K::registerLinkMetaTypes(); }
    // Runs after a failed test too. A default file left behind would break
    // emptyPathReadsTheDefaultFile, which begins by expecting none.
    void cleanup() { QDir(platform::firmwareFolder()).removeRecursively(); }

    // ---- firmware check ------------------------------------------------------------------

    void versionTable_data()
    {
        // The head is written as the whole file, without CRC or body: the check has to decide from
        // the version bytes alone.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("newOut");
        const int newer = FirmwareUpdateAvailable, same = FirmwareUpToDate, invalid = FirmwareFileInvalid;
        // The eighth character is a beta number, so TV702153 reads as TV70215b3. A release ranks
        // above its own betas, which is why this file is no update for a unit with TV70215.
        QTest::newRow("beta digit gets its b") << QByteArray("TV702153") << "TV70215" << same << "TV70215b3";
        // The explicit length keeps the zero byte in the array; built from the plain literal, the
        // array would end after seven characters.
        QTest::newRow("release after its beta")
            << QByteArray("TV70215\0", 8) << "TV70215b3" << newer << "TV70215";
        QTest::newRow("'0' in the eighth byte is the release")
            << QByteArray("TV702150") << "TV70215b3" << newer << "TV70215";
        // An older file gives the same result as an equal one, since the result tells just whether
        // there is something newer. newOut still names the file's version.
        QTest::newRow("older beta") << QByteArray("TV702152") << "TV70215b3" << same << "TV70215b2";
        QTest::newRow("newer beta") << QByteArray("TV702154") << "TV70215b3" << newer << "TV70215b4";
        QTest::newRow("beta against its release")
            << QByteArray("TV702152") << "TV70215" << same << "TV70215b2";
        QTest::newRow("same release") << QByteArray("TV70215\0", 8) << "TV70215" << same << "TV70215";
        // The release number is compared before the beta number: 70216 beats 70215, and the 9 no
        // longer counts.
        QTest::newRow("next release after betas")
            << QByteArray("TV70216\0", 8) << "TV70215b9" << newer << "TV70216";
        QTest::newRow("older release") << QByteArray("TV70214\0", 8) << "TV70215" << same << "TV70214";
        // A missing release number ranks below 70215: in the file it yields no update, and in the
        // unit, one row down, it makes TV70215 an update.
        QTest::newRow("file without a release") << QByteArray("TV\0", 3) << "TV70215" << same << "TV";
        QTest::newRow("unit without a release") << QByteArray("TV70215\0", 8) << "TV" << newer << "TV70215";
        QTest::newRow("unit without a version") << QByteArray("TV1\0", 4) << "" << newer << "TV1";
        // The file has to begin with TV. TW is refused although 70216 would be newer, and the two
        // rows below are too short to hold both letters.
        QTest::newRow("wrong magic") << QByteArray("TW70216\0", 8) << "TV70215" << invalid << "";
        QTest::newRow("one character") << QByteArray("T") << "TV70215" << invalid << "";
        QTest::newRow("empty file") << QByteArray() << "TV70215" << invalid << "";
    }

    void versionTable()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, device);
        QFETCH(int, result);
        QFETCH(QString, newOut);
        // A bare object is enough, as the check works from the path and the version in
        // deviceInfo() and needs no connection.
        KQ_57K plugin;
        plugin.deviceInfo()->firmwareVersion = device;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.gwp"));
        writeFile(path, head);
        // A marker: if it is still there after the call, the check left its out parameter alone.
        QString oldText = QStringLiteral("untouched");
        QString newText = QStringLiteral("untouched");
        QCOMPARE(int(plugin.checkFirmware(oldText, newText, path)), result);
        // An invalid file leaves both strings untouched. Otherwise both are filled, even when
        // there is no update, so a caller may show them in either case.
        if (result == FirmwareFileInvalid) {
            QCOMPARE(oldText, QStringLiteral("untouched"));
            QCOMPARE(newText, QStringLiteral("untouched"));
        } else {
            QCOMPARE(newText, newOut);
            QCOMPARE(oldText, device);
        }
    }

    // The same question is put before and after the default file is written; the change from
    // invalid to available shows that the file is looked up at the time of the call.
    void emptyPathReadsTheDefaultFile()
    {
        KQ_57K plugin;
        plugin.deviceInfo()->firmwareVersion = QStringLiteral("TV70215");
        QString oldText, newText;
        QVERIFY(plugin.defaultFirmwarePath().startsWith(platform::firmwareFolder()));
        QCOMPARE(plugin.checkFirmware(oldText, newText, QString()), FirmwareFileInvalid); // no file yet
        // A caller that names the slot by its signature string would learn of a missing
        // two-argument form only at run time, so its presence in the meta-object is checked here.
        QCOMPARE(plugin.metaObject()->indexOfSlot("checkFirmware(QString&,QString&)") >= 0, true);
        writeFile(defaultFile(), firmwareBytes("TV70216", bodyOf(4)));
        QCOMPARE(plugin.checkFirmware(oldText, newText), FirmwareUpdateAvailable);
        QCOMPARE(newText, QStringLiteral("TV70216"));
    }

    // ---- upload --------------------------------------------------------------------------

    void uploadFlashesTheUnit()
    {
        LocalSession s;
        QVERIFY(s.rig.connectFirst());
        const QByteArray body = bodyOf(300);
        writeFile(defaultFile(), firmwareBytes("TV70216", body));
        // Tells the unit which image its check accepts and which version it reports once that
        // image is flashed.
        s.unit.expectImage(body, QStringLiteral("TV70216"));
        QSignalSpy loader(s.rig.plugin.get(), &KQ_57K::showLoaderSignal);
        ModalAnswerer answerer;

        QVERIFY(s.rig.plugin->uploadFirmware()); // the default file

        QCOMPARE(s.unit.programmedBody(), body);
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
        // The first emission shows the loader with its title and the last one hides it; what comes
        // in between is left open.
        QCOMPARE(loader.first(), (QVariantList{true, QStringLiteral("Aktualizace firmware")}));
        QCOMPARE(loader.last().first().toBool(), false);
        // Polled, as the new version may reach deviceInfo() after uploadFirmware() has returned.
        QTRY_COMPARE(s.rig.plugin->deviceInfo()->firmwareVersion, QStringLiteral("TV70216"));
    }

    // Three places where an upload can stop, in the order it meets them: the file's own CRC, the
    // unit's answer to the program init, and the unit's check of the complete image.
    void failedUploadShowsOneBox_data()
    {
        QTest::addColumn<bool>("wrongCrc");
        QTest::addColumn<ProgrammingFaults>("faults");
        QTest::addColumn<bool>("otherImage");
        ProgrammingFaults none;
        ProgrammingFaults refusedInit;
        refusedInit.init = ProgrammingFaults::InitAnswer::Error;
        QTest::newRow("wrong CRC") << true << none << false;
        QTest::newRow("refused program init") << false << refusedInit << false;
        QTest::newRow("failing check") << false << none << true;
    }

    void failedUploadShowsOneBox()
    {
        QFETCH(bool, wrongCrc);
        QFETCH(ProgrammingFaults, faults);
        QFETCH(bool, otherImage);
        LocalSession s;
        QVERIFY(s.rig.connectFirst());
        const QByteArray body = bodyOf(300);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.gwp"));
        writeFile(path, firmwareBytes("TV70216", body, wrongCrc));
        // With 301 bytes expected and 300 sent under a correct CRC, the transfer runs to its end
        // and the unit's check is what fails.
        s.unit.expectImage(otherImage ? bodyOf(301) : body, QStringLiteral("TV70216"));
        s.unit.setProgrammingFaults(faults);
        QSignalSpy state(s.rig.plugin.get(), &KQ_57K::connectionStateChangedSignal);
        ModalAnswerer answerer;
        // While the box is up the session has ended already, with its port: nothing the user does
        // meanwhile reaches a unit that may sit in its bootloader.
        bool linkGoneAtBox = false;
        // -1 marks that no state signal had come before the box.
        int stateAtBox = -1;
        // The state is noted before the click, because the click closes the box and lets the
        // upload return.
        answerer.run([&](QWidget* dialog) {
            linkGoneAtBox = !s.rig.plugin->connector();
            stateAtBox = state.isEmpty() ? -1 : state.last().first().toInt();
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
        });

        QVERIFY(!s.rig.plugin->uploadFirmware(path));

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QVERIFY(linkGoneAtBox);
        QCOMPARE(stateAtBox, int(ConnectionNone));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
        QCOMPARE(answerer.records().at(0).text, UploadFailed);
        QCOMPARE(answerer.records().at(0).informativeText, SessionClosed);
        QVERIFY(!state.isEmpty());
        QCOMPARE(state.last().first().toInt(), int(ConnectionNone));
        // The session has ended with its port: the next connect opens it anew.
        QVERIFY(!s.rig.plugin->connector());
        // A late second answer of the link opens no further box.
        QTest::qWait(200);
        QCOMPARE(answerer.records().size(), 1);
        if (otherImage)
            return; // the check failed: the unit stays in its bootloader
        // The other two faults leave a unit that can be connected again, and that connect must not
        // add a box.
        QVERIFY(s.rig.connectFirst());
        QVERIFY2(answerer.records().size() == 1, qPrintable(problems(answerer)));
    }

    // The unit does not come back after "status.runmode=0": the upload's box is the only one.
    void unitAwayAfterRunModeZeroShowsOneBox()
    {
        LocalSession s;
        QVERIFY(s.start());
        // The first load's save of the texts ends with a read of its own.
        QTRY_VERIFY(s.host->reloads == 1 && s.rig.frame->isEnabled());
        QTest::qWait(200);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.gwp"));
        writeFile(path, firmwareBytes("TV70216", bodyOf(300)));
        kq57ksim::Faults away;
        away.neverComesBack = true;
        // Set after the load, because connecting and reading need a unit that answers; the fault
        // concerns the restart the upload asks for.
        s.unit.setFaults(away);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);

        QVERIFY(!s.rig.plugin->uploadFirmware(path));
        // Gives a late second box the time to show up before the records are counted.
        QTest::qWait(300);

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).text, UploadFailed);
        QVERIFY(!s.rig.plugin->connector());
    }

    // The session ends while the device object waits for its connect: the wait ends, nothing of
    // the gone connector is touched, and no box comes.
    void sessionEndedDuringTheConnectWait()
    {
        PluginRig rig;
        SimulatedUnit& unit = rig.addUnit();
        rig.buildWidget();
        // The steps of a connect are done by hand here, so that the fault can be set between the
        // search, which needs prompt answers, and the connect, which has to be kept waiting.
        const QList<DeviceInfo> found = rig.search();
        QCOMPARE(found.size(), 1);
        *rig.plugin->deviceInfo() = found.first();
        kq57ksim::Faults late;
        // The status reply is held back for 1500 ms and the disconnect comes after 300 ms, so the
        // session ends well inside the wait.
        late.lateReplies.insert(QStringLiteral("status"), 1500);
        unit.setFaults(late);
        ModalAnswerer answerer;
        // Fires from the event loop that runs while connectDevice() waits. With the plug-in as its
        // context, the timer does nothing once that object is gone.
        QTimer::singleShot(300, rig.plugin.get(), [&] { rig.plugin->disconnectDevice(); });

        QVERIFY(!rig.plugin->connectDevice(SourceLocal));

        QVERIFY(!rig.plugin->connector());
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    // A good default file is in place, so the missing connector is the one thing that can make the
    // upload return false, and it does so without a box.
    void withoutConnectorNothingIsAsked()
    {
        PluginRig rig;
        rig.buildWidget();
        writeFile(defaultFile(), firmwareBytes("TV70216", bodyOf(10)));
        ModalAnswerer answerer;
        QVERIFY(!rig.plugin->uploadFirmware(QString()));
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    // The unit sits in its bootloader and names an application version that leads to the offer.
    // Yes flashes the default file within the connect, so connectFirst() still ends with true.
    void unsupportedFirmwareOfferFlashesTheDefaultFile()
    {
        PluginRig rig;
        SimulatedUnit& unit = rig.addUnit(QString(), SimulatedUnit::Mode::Bootloader);
        unit.setApplicationIdentification("TV47290\r\n");
        const QByteArray body = bodyOf(200);
        writeFile(defaultFile(), firmwareBytes("TV70216", body));
        unit.expectImage(body, QStringLiteral("TV70216"));
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);

        QVERIFY(rig.connectFirst());

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(unit.programmedBody(), body);
    }

    // The offer for unsupported firmware taken with a damaged default file, at the first
    // connect: one box, and the device work ends (back at the start) so the host adds none.
    void unsupportedFirmwareOfferWithADamagedFileEndsTheWork()
    {
        PluginRig rig;
        SimulatedUnit& unit = rig.addUnit(QString(), SimulatedUnit::Mode::Bootloader);
        unit.setApplicationIdentification("TV47290\r\n");
        writeFile(defaultFile(), firmwareBytes("TV70216", bodyOf(200), true));
        QSignalSpy close(rig.plugin.get(), &KQ_57K::close);
        ModalAnswerer answerer;
        // The answers are used in the order they are queued: Yes for the offer, then Ok for the
        // failure.
        answerer.press(QMessageBox::Yes);
        answerer.press(QMessageBox::Ok);

        QVERIFY(!rig.connectFirst());

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records().at(1).text, UploadFailed);
        QCOMPARE(close.size(), 1);
        QVERIFY(!rig.plugin->connector());
    }

    // ---- language ------------------------------------------------------------------------

    void languageChangeYesLocalisesTheTexts_data()
    {
        // saves is the number of saves the change adds: with a local session the new texts go to
        // the unit through the host, and offline none is made.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("saves");
        QTest::newRow("local: saved through the host") << int(SourceLocal) << 1;
        QTest::newRow("offline: nothing saved") << int(SourceOffline) << 0;
    }

    void languageChangeYesLocalisesTheTexts()
    {
        QFETCH(int, source);
        QFETCH(int, saves);
        LocalSession s;
        if (source == SourceLocal) {
            QVERIFY(s.start());
        } else {
            s.rig.buildWidget();
            QVERIFY(s.rig.plugin->connectDevice(SourceOffline));
            QVERIFY(s.rig.load());
        }
        QCOMPARE(s.text(0), QStringLiteral("PROGRAMOVANI OK"));
        // Compared as a difference, since the first load makes a save of its own.
        const int savesBefore = s.host->saves;
        EnglishTexts english;
        // Installed just around languageChanged(), which does its translating during the call, so
        // the checks below run in the original language again.
        QCoreApplication::installTranslator(&english);
        QSignalSpy ping(s.rig.plugin.get(), &KQ_57K::requestPing);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);

        s.rig.plugin->languageChanged();
        QCoreApplication::removeTranslator(&english);

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chcete změnit jazyk komunikátoru?"));
        QCOMPARE(s.text(0), QStringLiteral("PROGRAMMING OK"));
        QTRY_COMPARE(s.host->saves - savesBefore, saves);
        QCOMPARE(ping.size(), 1);
    }

    // No keeps the unit's texts in their language while the frame's own captions are set anew: the
    // tab overwritten with "stale" must get its first caption back, and no save may follow.
    void languageChangeNoRetranslatesAndAsksForLiveValues()
    {
        LocalSession s;
        QVERIFY(s.start());
        auto* tabs = s.rig.frame->findChild<QTabWidget*>();
        QVERIFY(tabs);
        const QString first = tabs->tabText(0);
        tabs->setTabText(0, QStringLiteral("stale"));
        const int savesBefore = s.host->saves;
        EnglishTexts english;
        QCoreApplication::installTranslator(&english);
        QSignalSpy ping(s.rig.plugin.get(), &KQ_57K::requestPing);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::No);

        s.rig.plugin->languageChanged();
        QCoreApplication::removeTranslator(&english);

        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(tabs->tabText(0), first);
        QCOMPARE(ping.size(), 1);
        QCOMPARE(ping.first().first().toBool(), true);
        QCOMPARE(s.text(0), QStringLiteral("PROGRAMOVANI OK"));
        // A save would start from the event loop, so it gets 100 ms to appear before the count is
        // compared.
        QTest::qWait(100);
        QCOMPARE(s.host->saves, savesBefore);
    }

    // The language can change before there is a frame. Then there is nothing to translate, and
    // neither the question nor the ping may come.
    void languageChangeBeforeTheFrameAsksNothing()
    {
        PluginRig rig;
        QSignalSpy ping(rig.plugin.get(), &KQ_57K::requestPing);
        ModalAnswerer answerer;
        rig.plugin->languageChanged();
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
        QVERIFY(ping.isEmpty());
        QVERIFY(rig.buildWidget()); // and the object still works afterwards
    }
};

// The class has Q_OBJECT in a .cpp, so its moc output is included below, where the class is
// complete.
MORVANE_TEST_MAIN(TestKq57kFirmwarePlugin)
#include "tst_kq57kfwplugin.moc"

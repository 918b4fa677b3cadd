#include "configuration.h"
#include "core.h"
#include "device.h"
#include "firmwarefolder.h"
#include "gui.h"
#include "initialdialog.h"
#include "intelhex.h"
#include "keyboardmodifiers.h"
#include "kq31testbus.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programfixture.h"
#include "startup.h"
#include "testenvironment.h"
#include "watchdog.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The whole program with a simulated KQ-31 whose firmware update fails. Right after connecting
// nothing of the unit has been read: the work ends back at the start, and neither the database
// nor the unit holds anything new. Once the unit was read, the session goes on offline, and
// "Online", Save and leaving keep the three in step: the unit holds what it took, the database
// what was stored, and the pages show one of them with only the user's edits marked over it.

namespace {

using kq31sim::Fault;

const QString Offer = QStringLiteral("Informace|Firmware KQ31V12 bude aktualizován na TW38514");
const QString UploadFailed = QStringLiteral("Chyba|Nahrávání firmware selhalo!");
const QString UploadFailedOffline = QStringLiteral("Chyba|Nahrávání firmware selhalo!\nSpojení se zařízením "
                                                   "bylo ukončeno. Znovu se připojíte volbou Online.");
const QString LinkFailed = QStringLiteral("Chyba|Chyba komunikace se zařízením!");
const QString DatabaseOnly =
    QStringLiteral("Informace|Zařízení není připojeno: nastavení bylo uloženo jen do "
                   "databáze, do zařízení zapsáno nebylo.");
constexpr int ReportAddress = 0x07E; // IN1's activation report, 20 bytes
constexpr int NameAddress = 0x000;   // the unit's name, 20 bytes
const QString BootloaderOffer = QStringLiteral("Varování|Nalezen nepodporovaný firmware, aktualizovat?");
const QString Differs =
    QStringLiteral("Varování|Nastavení zařízení se liší od posledního záznamu v Historii");

enum class Failure
{
    DamagedFile, // refused before the unit hears of it: the unit stays in its application
    NoSync,      // the bootloader does not answer: the unit stays in it
    Unplugged    // the unit is gone at the first block
};

QByteArray padded(const char* text)
{
    return QByteArray(text).leftJustified(20, '\0');
}

// A firmware file of one block; damaged, one of its line checksums is wrong.
bool writeFirmwareFile(const QString& path, bool damaged)
{
    QByteArray data(512, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 13 + 7) & 0xFF);
    data.replace(0, 4, QByteArray::fromHex("0c945c00"));
    QByteArray text;
    for (int at = 0; at < data.size(); at += 32)
        text += testsupport::hexLine(0, at, data.mid(at, 32));
    if (damaged)
        text[text.size() - 4] = text.at(text.size() - 4) == 'A' ? 'B' : 'A';
    text += testsupport::hexLine(1, 0, QByteArray());
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QStringList boxes(const testsupport::ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records()) {
        if (record.className == QLatin1String("QMessageBox"))
            out << record.title + QLatin1Char('|') + record.text;
    }
    return out;
}

QByteArray rawFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("(no file)");
}

struct Program : ProgramBase
{
    QString db() const { return tmp.filePath(QStringLiteral("kq31.kqb")); }
    QModelIndex report() const
    {
        auto* view = hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Inputs"));
        return view ? view->model()->index(0, 2) : QModelIndex();
    }
    QString reportText() const { return report().data().toString(); }
    QString name() const
    {
        auto* edit = frame()->findChild<QLineEdit*>(QStringLiteral("leName"));
        return edit ? edit->text() : QStringLiteral("(no field)");
    }
    bool setReport(const QString& text)
    {
        return const_cast<QAbstractItemModel*>(report().model())->setData(report(), text);
    }
    ConfigurationState state() const { return controller->currentDevice()->configurationState(); }
    QAction* action(const char* name) const { return hub->window().findChild<QAction*>(QLatin1String(name)); }
    QString notice() const
    {
        auto* label = frame()->findChild<QLabel*>(QStringLiteral("storedNotice"));
        return label && label->isVisible() ? label->text() : QString();
    }
    QString noticeFor(const QString& path)
    {
        const QString text =
            QJsonDocument::fromJson(stored(path)).object().value(QStringLiteral("_stored")).toString();
        const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
        return QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci "
                              "uloženou v databázi %1.")
            .arg(date.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")));
    }

    // "Spojit se lokálně", then the unit of that serial number.
    bool choose(const QString& serial)
    {
        auto* button = start().findChild<QPushButton*>(QStringLiteral("localButton"));
        auto* list = start().findChild<QListWidget*>(QStringLiteral("listWidget"));
        button->click();
        QListWidgetItem* item = nullptr;
        // Each found unit is a label of its own in the list.
        const bool found = QTest::qWaitFor(
            [&] {
                for (int row = 0; row < list->count() && !item; ++row) {
                    auto* label = qobject_cast<QLabel*>(list->itemWidget(list->item(row)));
                    if (label && label->text().contains(serial))
                        item = list->item(row);
                }
                return item != nullptr;
            },
            10000);
        if (!found)
            return false;
        start().itemClicked(item);
        return true;
    }

    bool save()
    {
        QSignalSpy done(plugin(), SIGNAL(configurationSaveDoneSignal()));
        controller->configurationSaveRequest(false);
        return QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000);
    }

    void leave()
    {
        platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
        window().close();
        platform::clearKeyboardModifiersOverride();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QString serialOf(int unitIndex)
{
    return QStringLiteral("KQ31-SI-M000-000%1").arg(unitIndex + 1);
}

} // namespace

class tst_Kq31FwFailure : public QObject
{
    Q_OBJECT

    QString firmwarePath() const { return platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe"); }

    // A first session with the unit: IN1's report "POPLACH" saved into the unit and a new database.
    bool storeDatabase(Program& p, int unitIndex)
    {
        if (!p.choose(serialOf(unitIndex)) || !p.waitForPages() || !p.setReport(QStringLiteral("POPLACH")))
            return false;
        p.answerer.chooseFile(p.db());
        if (!p.save() || !p.waitForPages())
            return false;
        p.leave();
        return p.stored(p.db()).contains("POPLACH") && p.hub->isInitialDialogVisible();
    }

    static void arm(kq31sim::SimUnit* unit, Failure failure)
    {
        if (failure == Failure::NoSync)
            kq31TestBus()->bootloader(*unit).faults.noSyncAnswer = true;
        else if (failure == Failure::Unplugged)
            kq31TestBus()->bootloader(*unit).faults.unplugAtBlock = 0; // the file is one block
    }

private slots:
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "8");
        kq31testbus::install();
        for (int i = 0; i < 8; ++i)
            kq31TestUnit(i)->firmwareId = "KQ31V12";
    }

    void cleanup() { QFile::remove(firmwarePath()); }

    // The update offered right after connecting fails: one box, then the start dialog. Nothing of
    // the unit was read, so no pages with the description's defaults (or the database's
    // configuration) stand for it: no database comes into being or changes, nothing is
    // registered, the unit holds what it held.
    void failedUploadAtTheFirstConnect_data()
    {
        QTest::addColumn<int>("unitIndex");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("database");
        QTest::newRow("damaged file, no database") << 0 << int(Failure::DamagedFile) << false;
        QTest::newRow("damaged file, a database") << 0 << int(Failure::DamagedFile) << true;
        QTest::newRow("no answer to the sync byte, a database") << 1 << int(Failure::NoSync) << true;
        QTest::newRow("unit gone at a block, no database") << 2 << int(Failure::Unplugged) << false;
    }

    void failedUploadAtTheFirstConnect()
    {
        QFETCH(int, unitIndex);
        QFETCH(int, failure);
        QFETCH(bool, database);
        Watchdog watchdog(90);
        kq31sim::SimUnit* unit = kq31TestUnit(unitIndex);
        unit->resetToDefaults();
        Program p;
        QVERIFY(p.installed);
        if (database)
            QVERIFY(storeDatabase(p, unitIndex));
        const QByteArray dbBefore = rawFile(p.db());
        const QStringList registeredBefore = p.registered();
        const QByteArray memory = unit->configMemory();
        unit->configFrames.clear();
        QVERIFY(writeFirmwareFile(firmwarePath(), failure == int(Failure::DamagedFile)));
        arm(unit, Failure(failure));

        p.controller->setAutoUpdate(true);
        p.answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
        const int seen = p.answerer.records().size();
        QVERIFY(p.choose(serialOf(unitIndex)));
        QVERIFY(p.answerer.waitForRecords(seen + 2, 20000));
        QTRY_VERIFY(p.hub->isInitialDialogVisible());
        QTest::qWait(200); // a question or box that follows would come now

        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(boxes(p.answerer), (QStringList{Offer, UploadFailed}));
        QVERIFY(!p.controller->currentDevice());
        QCOMPARE(rawFile(p.db()), dbBefore);
        QCOMPARE(QDir(p.tmp.path()).entryList({QStringLiteral("*.kqb*")}).size(), database ? 1 : 0);
        QCOMPARE(p.registered(), registeredBefore);
        QCOMPARE(unit->configMemory(), memory);
        QVERIFY(unit->configFrames.isEmpty());
        if (failure != int(Failure::DamagedFile))
            return;

        // The unit is still in its application: chosen again, it is read.
        QFile::remove(firmwarePath());
        QVERIFY(p.choose(serialOf(unitIndex)));
        QVERIFY(p.waitForPages());
        QCOMPARE(p.reportText(), database ? QStringLiteral("POPLACH") : QString());
        QVERIFY(!p.state().testFlag(Changed));
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        if (!database) // a new unit, never stored: leaving asks
            p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
    }

    // Offline after a firmware upload from the menu failed, with IN1's report edited to "ZMENA"
    // before it: every road out keeps the edit marked over what was last read, writes the unit
    // only with it, and stores nothing the unit did not take as its own.
    void offlineAfterAFailedUpload_data()
    {
        QTest::addColumn<int>("unitIndex");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("road");
        QTest::newRow("unit in its application: Online, Save") << 3 << int(Failure::DamagedFile) << "online";
        QTest::newRow("unit in its bootloader: Online") << 4 << int(Failure::NoSync) << "online";
        QTest::newRow("unit in its bootloader: Save, Online") << 5 << int(Failure::NoSync) << "save";
        QTest::newRow("unit in its bootloader: leaving") << 6 << int(Failure::NoSync) << "leave";
    }

    void offlineAfterAFailedUpload()
    {
        QFETCH(int, unitIndex);
        QFETCH(int, failure);
        QFETCH(QString, road);
        Watchdog watchdog(90);
        kq31sim::SimUnit* unit = kq31TestUnit(unitIndex);
        unit->resetToDefaults();
        Program p;
        QVERIFY(p.installed);
        QVERIFY(storeDatabase(p, unitIndex));
        const QByteArray dbBefore = rawFile(p.db());
        const QByteArray memory = unit->configMemory();
        QVERIFY(p.choose(serialOf(unitIndex)));
        QVERIFY(p.waitForPages());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        unit->configFrames.clear();

        QVERIFY(writeFirmwareFile(firmwarePath(), failure == int(Failure::DamagedFile)));
        arm(unit, Failure(failure));
        p.answerer.chooseFile(firmwarePath()).press(QMessageBox::Ok);
        const int seen = p.answerer.records().size();
        p.action("actionCheckFirmwareUpdate")->trigger();
        QVERIFY(p.answerer.waitForRecords(seen + 2, 20000));
        QVERIFY(p.waitForPages());
        QAction* online = p.action("actionLocally");
        QTRY_VERIFY(!online->isChecked());
        QCOMPARE(boxes(p.answerer), QStringList{UploadFailedOffline});
        // The pages: what was read, the edit marked over it; nothing new in the unit or the database.
        QCOMPARE(p.reportText(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.notice(), QString());
        QCOMPARE(rawFile(p.db()), dbBefore);
        QCOMPARE(unit->configMemory(), memory);

        if (road == QLatin1String("leave")) {
            p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
            p.leave();
            QVERIFY(p.hub->isInitialDialogVisible());
        } else if (road == QLatin1String("save")) {
            // Without the unit the database alone takes the edit, over the values last read.
            p.answerer.press(QMessageBox::Ok);
            const int before = p.answerer.records().size();
            QVERIFY(p.save());
            QVERIFY(p.answerer.waitForRecords(before + 1));
            QVERIFY(p.waitForPages());
            QCOMPARE(boxes(p.answerer).last(), DatabaseOnly);
            const QByteArray storedNow = p.stored(p.db());
            QVERIFY(storedNow.contains("ZMENA"));
            QCOMPARE(p.reportText(), QStringLiteral("ZMENA"));
            // The pages show the database now, in place of the unit that failed the update.
            QCOMPARE(p.notice(), p.noticeFor(p.db()));
            // "Online" still finds no unit: the pages show the database's configuration, and say so.
            p.answerer.press(QMessageBox::Ok);
            const int tried = p.answerer.records().size();
            online->trigger();
            QVERIFY(p.answerer.waitForRecords(tried + 1, 20000));
            QVERIFY(p.waitForPages());
            QVERIFY(!online->isChecked());
            QCOMPARE(boxes(p.answerer).last(), LinkFailed);
            QCOMPARE(p.reportText(), QStringLiteral("ZMENA"));
            QCOMPARE(p.notice(), p.noticeFor(p.db()));
            p.leave();
        } else if (failure == int(Failure::NoSync)) {
            // "Online" finds no unit: the session stays offline with the edit.
            p.answerer.press(QMessageBox::Ok);
            const int before = p.answerer.records().size();
            online->trigger();
            QVERIFY(p.answerer.waitForRecords(before + 1, 20000));
            QVERIFY(p.waitForPages());
            QVERIFY(!online->isChecked());
            QCOMPARE(boxes(p.answerer).last(), LinkFailed);
            QCOMPARE(p.reportText(), QStringLiteral("ZMENA"));
            QVERIFY(p.state().testFlag(Changed));
            // Without the unit the host handed the database's configuration over again; the
            // pages say so, as after a failed first read.
            QCOMPARE(p.notice(), p.noticeFor(p.db()));
            QTest::qWait(300); // a second box for the same failure would come now
            QCOMPARE(boxes(p.answerer).count(LinkFailed), 1);
            p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
            p.leave();
            QCOMPARE(rawFile(p.db()), dbBefore);
        } else {
            // Renamed meanwhile, the unit no longer holds the database's record. "Online" reads it
            // again with the edit kept over it; Save writes exactly the edit over the unit's values.
            QFile::remove(firmwarePath());
            unit->setConfigBytes(NameAddress, padded("DVUR"));
            p.answerer.press(QMessageBox::Ok);
            online->trigger();
            QVERIFY(online->isChecked());
            QVERIFY(p.waitForPages());
            QTRY_COMPARE(p.reportText(), QStringLiteral("ZMENA"));
            QCOMPARE(boxes(p.answerer).last(), Differs);
            QCOMPARE(p.name(), QStringLiteral("DVUR"));
            QVERIFY(p.state().testFlag(Changed));
            QByteArray expected = unit->configMemory();
            expected.replace(ReportAddress, 20, padded("ZMENA"));
            QVERIFY(p.save());
            QVERIFY(p.waitForPages());
            QCOMPARE(unit->configMemory().toHex(), expected.toHex());
            const QByteArray storedNow = p.stored(p.db());
            QVERIFY(storedNow.contains("ZMENA"));
            QVERIFY(storedNow.contains("DVUR"));
            QCOMPARE(p.name(), QStringLiteral("DVUR"));
            QCOMPARE(p.state(), ConfigurationState());
            p.leave();
        }
        QVERIFY2(p.answerer.allAnswered(),
                 qPrintable(p.answerer.problems().join('\n') + " after " + boxes(p.answerer).join('\n')));
        // The unit took nothing but a Save made with it.
        if (road != QLatin1String("online") || failure == int(Failure::NoSync))
            QCOMPARE(unit->configMemory(), memory);
    }

    // A unit left in its bootloader by a failed update from the menu hears no command: "Online"
    // offers the update, as the only way back. Whatever the answer, the edit made before stays
    // marked and the database unchanged; declined or failed, the next "Online" offers it again.
    void onlineOffersTheUpdateToAUnitInItsBootloader_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("taken") << "yes";
        QTest::newRow("declined, then taken") << "no";
        QTest::newRow("taken without the default file, then with it") << "no file";
    }

    void onlineOffersTheUpdateToAUnitInItsBootloader()
    {
        QFETCH(QString, answer);
        Watchdog watchdog(90);
        kq31sim::SimUnit* unit = kq31TestUnit(7);
        kq31TestBus()->restoreUnit(*unit);
        unit->resetToDefaults();
        unit->firmwareId = "KQ31V12";
        Program p;
        QVERIFY(p.installed);
        QVERIFY(storeDatabase(p, 7));
        const QByteArray dbBefore = rawFile(p.db());
        const QByteArray memory = unit->configMemory();
        QVERIFY(p.choose(serialOf(7)));
        QVERIFY(p.waitForPages());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        QVERIFY(writeFirmwareFile(firmwarePath(), false));
        arm(unit, Failure::NoSync);
        p.answerer.chooseFile(firmwarePath()).press(QMessageBox::Ok);
        p.action("actionCheckFirmwareUpdate")->trigger();
        QVERIFY(p.answerer.waitForRecords(2, 20000));
        QVERIFY(p.waitForPages());
        QAction* online = p.action("actionLocally");
        QTRY_VERIFY(!online->isChecked());
        QVERIFY(kq31TestBus()->inBootloader(*unit));
        kq31TestBus()->bootloader(*unit).faults = kq31sim::BootloaderFaults();

        const QStringList before = boxes(p.answerer);
        if (answer == QLatin1String("no")) {
            p.answerer.press(QMessageBox::No);
        } else if (answer == QLatin1String("no file")) {
            QFile::remove(firmwarePath());
            p.answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
        }
        if (answer != QLatin1String("yes")) {
            online->trigger();
            QVERIFY(p.waitForPages());
            QTRY_COMPARE(p.answerer.pendingAnswers(), 0);
            QVERIFY(!online->isChecked());
            QStringList expected = before;
            expected << BootloaderOffer;
            if (answer == QLatin1String("no file"))
                expected << UploadFailedOffline;
            QCOMPARE(boxes(p.answerer), expected);
            QVERIFY(kq31TestBus()->inBootloader(*unit));
            QCOMPARE(p.reportText(), QStringLiteral("ZMENA"));
            QVERIFY(p.state().testFlag(Changed));
            QVERIFY(writeFirmwareFile(firmwarePath(), false));
        }
        // Taken: the default file is flashed, the unit read, the edit kept over it.
        const QStringList beforeTaken = boxes(p.answerer);
        p.answerer.press(QMessageBox::Yes);
        online->trigger();
        QVERIFY(p.waitForPages());
        QTRY_VERIFY(online->isChecked());
        QTRY_COMPARE(p.reportText(), QStringLiteral("ZMENA"));
        QCOMPARE(boxes(p.answerer), beforeTaken + QStringList{BootloaderOffer});
        QVERIFY(!kq31TestBus()->inBootloader(*unit));
        QCOMPARE(unit->firmwareId, kq31TestBus()->bootloader(*unit).newFirmwareId);
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.notice(), QString());
        QCOMPARE(rawFile(p.db()), dbBefore);
        QCOMPARE(unit->configMemory(), memory);
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        p.answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        p.leave();
        QVERIFY(p.hub->isInitialDialogVisible());
    }
};

MORVANE_TEST_MAIN(tst_Kq31FwFailure)
#include "tst_kq31fwfailure.moc"

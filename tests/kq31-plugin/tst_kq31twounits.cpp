#include "editsfixture.h"
#include "firmwarefolder.h"
#include "intelhex.h"
#include "testenvironment.h"
#include "watchdog.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

// Two units: another unit takes the session's place, in its bootloader after an update from the
// menu failed (behind the session's converter or behind another one), or running (behind the
// session's converter). Every row holds the same: the other unit is not the session's, so nothing of
// it reaches the pages, the status bar or the database, and nothing of the session reaches it beyond
// the update the user agreed to for the unit behind the session's converter; the edit stays marked
// for the session's own unit, which takes it once it is back.

using namespace kq31edits;

namespace {

const QString Offer = QStringLiteral("Varování|Nalezen nepodporovaný firmware, aktualizovat?");
const QString UploadFailed = QStringLiteral("Chyba|Nahrávání firmware selhalo!\nSpojení se zařízením bylo "
                                            "ukončeno. Znovu se připojíte volbou Online.");
const QString NoAnswer = QStringLiteral("Chyba|Zařízení neodpovídá!");
constexpr int TestColumn = 9; // the outputs page's test buttons
const QString OwnShown = QStringLiteral("KQ31-SI-M000-0001");
const QString OtherShown = QStringLiteral("KQ31-SI-M000-0009");
const QString OtherUnit = QStringLiteral("Chyba|Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo "
                                         "navázáno: zůstáváte offline a úpravy zůstávají zachovány pro "
                                         "zařízení %1.")
                              .arg(OwnShown);

QString firmwarePath()
{
    return platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe");
}

// A firmware file of one block.
bool writeFirmwareFile()
{
    QByteArray data(512, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 13 + 7) & 0xFF);
    data.replace(0, 4, QByteArray::fromHex("0c945c00"));
    QByteArray text;
    for (int at = 0; at < data.size(); at += 32)
        text += testsupport::hexLine(0, at, data.mid(at, 32));
    text += testsupport::hexLine(1, 0, QByteArray());
    QDir().mkpath(QFileInfo(firmwarePath()).path());
    QFile file(firmwarePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QStringList boxes(const testsupport::ModalAnswerer& answerer, int from = 0)
{
    QStringList out;
    const auto records = answerer.records();
    for (int i = from; i < records.size(); ++i) {
        if (records.at(i).className == QLatin1String("QMessageBox"))
            out << records.at(i).title + QLatin1Char('|') + records.at(i).text;
    }
    return out;
}

struct TwoUnits : Program
{
    QString statusBar()
    {
        auto* label = window().findChild<QLabel*>(QStringLiteral("infoLabel"));
        return label ? label->text() : QStringLiteral("(no label)");
    }
    // The value of a row of the information page, by its label.
    QString information(const QString& label)
    {
        for (auto* view : frame()->findChildren<QTableView*>(QStringLiteral("tableView"))) {
            QAbstractItemModel* model = view->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                if (model->index(row, 0).data().toString() == label)
                    return model->index(row, 1).data().toString();
            }
        }
        return QStringLiteral("(no row %1)").arg(label);
    }
    // The live texts of the thermometer, thermostat and counter pages, joined.
    QString liveTexts()
    {
        QStringList out;
        for (const char* name :
             {"lCurrTemp", "lActTeplota", "lStavTermostatu", "lNominalniTeplota", "lCounterActValue"}) {
            auto* label = frame()->findChild<QLabel*>(QLatin1String(name));
            out << (label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name)));
        }
        return out.join(QLatin1Char('|'));
    }
    QStringList pressOnline()
    {
        const int from = answerer.records().size();
        online()->trigger();
        (void)waitForPages();
        QTest::qWait(200); // a second box of the same failure would come now
        return boxes(answerer, from);
    }
};

} // namespace

class tst_Kq31TwoUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "2");
        kq31testbus::install();
        QVERIFY(kq31TestUnit(1));
    }

    void cleanup() { QFile::remove(firmwarePath()); }

    void anotherUnitInItsBootloader_data()
    {
        QTest::addColumn<bool>("sameConverter");
        QTest::newRow("behind the session's converter") << true;
        QTest::newRow("behind another converter") << false;
    }

    void anotherUnitInItsBootloader()
    {
        QFETCH(bool, sameConverter);
        Watchdog watchdog(120);
        kq31sim::SimBus& bus = *kq31TestBus();
        kq31sim::SimUnit* own = kq31TestUnit(0);
        kq31sim::SimUnit* spare = kq31TestUnit(1);
        for (kq31sim::SimUnit* u : {own, spare}) {
            bus.restoreUnit(*u);
            u->resetToDefaults();
            u->clearFaults();
            u->firmwareId = "KQ31V12";
        }
        TwoUnits p;
        QVERIFY(p.installed);
        QVERIFY(p.firstSession());
        const QByteArray dbBefore = p.stored(p.db);
        const QStringList registeredBefore = p.registered();

        // A session with its unit read and an edit; the update from the menu fails in the bootloader.
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        QVERIFY(writeFirmwareFile());
        bus.bootloader(*own).faults.noSyncAnswer = true;
        p.answerer.chooseFile(firmwarePath()).press(QMessageBox::Ok);
        const int seen = p.answerer.records().size();
        p.window().form().actionCheckFirmwareUpdate->trigger();
        QVERIFY(p.answerer.waitForRecords(seen + 2, 20000));
        QVERIFY(p.waitForPages());
        QCOMPARE(boxes(p.answerer).last(), UploadFailed);
        QVERIFY(bus.inBootloader(*own));
        const QByteArray ownMemory = own->configMemory();

        // The session's unit goes; another, in its bootloader, stands behind its converter or another.
        auto made = std::make_unique<kq31sim::SimUnit>(sameConverter ? own->usbSerial() : spare->usbSerial(),
                                                       QStringLiteral("KQ31SIM0000009"));
        made->setConfigBytes(NameOffset, padded("CIZI"));
        kq31sim::SimUnit* other = made.get();
        const QByteArray otherMemory = other->configMemory();
        std::unique_ptr<kq31sim::SimUnit> away;
        // Whatever happens below, the bus is left as it was for the next row.
        const auto putBack = qScopeGuard([&] {
            if (away && away.get() != other)
                away = bus.replaceUnit(*other, std::move(away), false);
            bus.restoreUnit(*own);
            bus.restoreUnit(*spare);
        });
        if (sameConverter) {
            away = bus.replaceUnit(*own, std::move(made), true);
        } else {
            bus.unplug(*own);
            away = bus.replaceUnit(*spare, std::move(made), true);
        }

        // "Online": the update is offered only for the unit behind the session's converter.
        if (sameConverter)
            p.answerer.press(QMessageBox::Yes);
        p.answerer.press(QMessageBox::Ok);
        const QStringList told = p.pressOnline();
        QCOMPARE(told, sameConverter ? (QStringList{Offer, OtherUnit}) : QStringList{NoAnswer});
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(!p.online()->isChecked());
        QVERIFY2(p.statusBar().contains(QStringLiteral("SN: ") + OwnShown), qPrintable(p.statusBar()));
        QVERIFY2(!p.statusBar().contains(OtherShown), qPrintable(p.statusBar()));
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(p.stored(p.db), dbBefore);
        QCOMPARE(p.registered(), registeredBefore);
        QCOMPARE(other->configMemory(), otherMemory);
        QVERIFY(other->configFrames.isEmpty());
        QCOMPARE(bus.inBootloader(*other), !sameConverter);
        QCOMPARE(other->firmwareId,
                 sameConverter ? bus.bootloader(*other).newFirmwareId : QByteArray("KQ31V12"));

        if (sameConverter) {
            // It runs now, behind the session's converter: still not the session's unit.
            p.answerer.press(QMessageBox::Ok);
            QCOMPARE(p.pressOnline(), QStringList{OtherUnit});
            QVERIFY(!p.online()->isChecked());
            QCOMPARE(p.report(), QStringLiteral("ZMENA"));
            QVERIFY(other->configFrames.isEmpty());
            // The session's unit back behind its converter, running again.
            away = bus.replaceUnit(*other, std::move(away), false);
        } else {
            bus.restoreUnit(*own);
        }
        QCOMPARE(own->configMemory(), ownMemory);

        // "Online" reads it with the edit kept; Save writes the edit to it and to its database.
        QCOMPARE(p.pressOnline(), QStringList());
        QVERIFY(p.online()->isChecked());
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QVERIFY(p.save());
        QVERIFY(p.waitForPages());
        QByteArray expected = ownMemory;
        expected.replace(ReportOffset, TextSize, padded("ZMENA"));
        QCOMPARE(own->configMemory().toHex(), expected.toHex());
        QVERIFY(p.stored(p.db).contains("ZMENA"));
        QCOMPARE(p.registered(), registeredBefore);
        QCOMPARE(other->configMemory(), otherMemory);
        QVERIFY(other->configFrames.isEmpty());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        p.leave();
    }

    // A running unit of another serial number takes the session's place behind its converter (a
    // cable moved): found at "Online" after an offline edit, at "Načti" while online, at Save or at
    // a command that changes the unit (the language change, a relay test, setting the clock) while
    // online with an edit. Not the session's unit: one box, offline, nothing of it shown or stored,
    // nothing written to it; the session's own unit, back, is read with the edit kept and takes it.
    void anotherRunningUnit_data()
    {
        QTest::addColumn<QString>("foundAt"); // "online", "reread", "save", "language", "relay", "clock"
        QTest::newRow("found at Online, an edit made offline") << "online";
        QTest::newRow("found at a re-read while online") << "reread";
        QTest::newRow("found at Save while online, an edit made online") << "save";
        QTest::newRow("found at the language change while online, an edit made online") << "language";
        QTest::newRow("found at a relay test while online, an edit made online") << "relay";
        QTest::newRow("found at setting the clock while online, an edit made online") << "clock";
        QTest::newRow("found at a firmware update while online, an edit made online") << "update";
    }

    void anotherRunningUnit()
    {
        QFETCH(QString, foundAt);
        const bool atOnline = foundAt == QLatin1String("online");
        const bool atSave = foundAt == QLatin1String("save");
        const bool atCommand = foundAt == QLatin1String("language") || foundAt == QLatin1String("relay") ||
                               foundAt == QLatin1String("clock") || foundAt == QLatin1String("update");
        // The edit is there to be kept.
        const bool edited = atOnline || atSave || atCommand;
        Watchdog watchdog(120);
        kq31sim::SimBus& bus = *kq31TestBus();
        kq31sim::SimUnit* own = kq31TestUnit(0);
        kq31sim::SimUnit* spare = kq31TestUnit(1);
        for (kq31sim::SimUnit* u : {own, spare}) {
            bus.restoreUnit(*u);
            u->resetToDefaults();
            u->clearFaults();
        }
        TwoUnits p;
        QVERIFY(p.installed);
        QVERIFY(p.firstSession());
        const QByteArray dbBefore = p.stored(p.db);
        const QStringList registeredBefore = p.registered();
        QVERIFY(p.connectLocally());
        const QString ownReport = p.report();
        if (atOnline) {
            QVERIFY(p.toggleOnline());
            // The link has let go of the converters: what it still had queued has gone to its unit.
            QVERIFY(QTest::qWaitFor([&] { return bus.openHandleCount() == 0; }, 10000));
        }
        if (edited)
            QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        const QByteArray ownMemory = own->configMemory();

        auto made = std::make_unique<kq31sim::SimUnit>(own->usbSerial(), QStringLiteral("KQ31SIM0000009"));
        made->setConfigBytes(NameOffset, padded("CIZI"));
        made->operatorName = "CIZI-NET";
        kq31sim::SimUnit* other = made.get();
        const QByteArray otherMemory = other->configMemory();
        std::unique_ptr<kq31sim::SimUnit> away = bus.replaceUnit(*own, std::move(made), false);
        const auto putBack = qScopeGuard([&] {
            if (away)
                away = bus.replaceUnit(*other, std::move(away), false);
            bus.restoreUnit(*own);
            bus.restoreUnit(*spare);
        });

        // The language change asks first whether to change it.
        if (foundAt == QLatin1String("language"))
            p.answerer.press(QMessageBox::Yes);
        // The update from the menu asks for its file first.
        if (foundAt == QLatin1String("update")) {
            QVERIFY(writeFirmwareFile());
            p.answerer.chooseFile(firmwarePath());
        }
        p.answerer.press(QMessageBox::Ok);
        QStringList told;
        if (atOnline) {
            told = p.pressOnline();
        } else {
            const int from = p.answerer.records().size();
            if (atSave) {
                p.controller->configurationSaveRequest(false);
            } else if (foundAt == QLatin1String("language")) {
                // The English language needs no firmware: the unit is asked to switch and to
                // load its defaults.
                Module::Device* device = p.controller->currentDevice();
                QVERIFY(device);
                device->language = QStringLiteral("en");
                device->languageChanged();
            } else if (foundAt == QLatin1String("relay")) {
                auto* outputs = p.window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Outputs"));
                QVERIFY(outputs);
                QVERIFY(QMetaObject::invokeMethod(outputs, "testButtonPressed", Q_ARG(int, 0)));
            } else if (foundAt == QLatin1String("update")) {
                p.window().form().actionCheckFirmwareUpdate->trigger();
            } else if (foundAt == QLatin1String("clock")) {
                auto* setTime = p.frame()->findChild<QPushButton*>(QStringLiteral("pbSetTime"));
                QVERIFY(setTime);
                setTime->click();
            } else {
                p.window().form().actionReloadConfiguration->trigger();
            }
            // A command has no answer of its own: the box it leads to is awaited.
            if (atCommand)
                QVERIFY(QTest::qWaitFor(
                    [&] { return boxes(p.answerer, from).size() >= (foundAt == "language" ? 2 : 1); },
                    10000));
            QVERIFY(p.waitForPages());
            QTest::qWait(200); // a second box of the same failure would come now
            told = boxes(p.answerer, from);
            if (foundAt == QLatin1String("language"))
                told.removeFirst();
        }
        QCOMPARE(told, QStringList{OtherUnit});
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QVERIFY(!p.online()->isChecked());
        QVERIFY2(p.statusBar().contains(QStringLiteral("SN: ") + OwnShown), qPrintable(p.statusBar()));
        QVERIFY2(!p.statusBar().contains(OtherShown), qPrintable(p.statusBar()));
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        QCOMPARE(p.report(), edited ? QStringLiteral("ZMENA") : ownReport);
        QCOMPARE(p.state().testFlag(Changed), edited);
        QCOMPARE(p.information(QStringLiteral("Operátor")), QString());
        QCOMPARE(p.liveTexts(), QStringLiteral("||||"));
        QCOMPARE(p.stored(p.db), dbBefore);
        QCOMPARE(p.registered(), registeredBefore);
        QCOMPARE(other->configMemory(), otherMemory);
        QVERIFY(other->configFrames.isEmpty());
        QCOMPARE(bus.bootloader(*other).entries, 0);
        // "Online" asked it its serial number only, a save or a command its serial number after
        // the polls' status: nothing else of it was read, or shown.
        if (edited) {
            for (const QByteArray& command : other->receivedSoFar())
                QVERIFY2(command.contains("RD_SYSINFO") || (!atOnline && command.contains("RD_STATUS")),
                         command.constData());
        }

        // The session's unit back behind its converter.
        away = bus.replaceUnit(*other, std::move(away), false);
        QCOMPARE(own->configMemory(), ownMemory);
        QCOMPARE(p.pressOnline(), QStringList());
        QVERIFY(p.online()->isChecked());
        QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
        if (foundAt == QLatin1String("relay")) {
            // The press that reached no relay waits for none: its button works again.
            auto* outputs = p.window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Outputs"));
            QVERIFY(outputs);
            QVERIFY(outputs->model()->index(0, TestColumn).flags().testFlag(Qt::ItemIsEnabled));
        }
        if (edited) {
            QCOMPARE(p.report(), QStringLiteral("ZMENA"));
            QVERIFY(p.state().testFlag(Changed));
            QVERIFY(p.save());
            QVERIFY(p.waitForPages());
            QByteArray expected = ownMemory;
            expected.replace(ReportOffset, TextSize, padded("ZMENA"));
            QCOMPARE(own->configMemory().toHex(), expected.toHex());
            QVERIFY(p.stored(p.db).contains("ZMENA"));
        } else {
            QCOMPARE(own->configMemory(), ownMemory);
            QCOMPARE(p.stored(p.db), dbBefore);
        }
        QCOMPARE(p.registered(), registeredBefore);
        QCOMPARE(other->configMemory(), otherMemory);
        QVERIFY(other->configFrames.isEmpty());
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        p.leave();
    }

    // The unit stops answering while the question whether to change its language is up: the
    // session ends with its box, and the Yes that follows has no unit to change; the edit stays
    // marked rather than the pages being replaced by the database's record.
    void unitGoneWhileLanguageQuestionOpen()
    {
        Watchdog watchdog(60);
        kq31sim::SimBus& bus = *kq31TestBus();
        kq31sim::SimUnit* own = kq31TestUnit(0);
        bus.restoreUnit(*own);
        own->resetToDefaults();
        own->clearFaults();
        const auto restore = qScopeGuard([&] {
            own->clearFaults();
            bus.restoreUnit(*own);
        });
        TwoUnits p;
        QVERIFY(p.installed);
        QVERIFY(p.firstSession());
        const QByteArray dbBefore = p.stored(p.db);
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        const QByteArray ownMemory = own->configMemory();
        own->forgetReceived();

        const int from = p.answerer.records().size();
        bool online = true;
        p.answerer.run([&](QWidget* dialog) {
            own->setFault(QLatin1String(kq31sim::Command::Any), kq31sim::Fault::Silence);
            online = !QTest::qWaitFor([&] { return !p.online()->isChecked(); }, 20000);
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
        });
        p.answerer.press(QMessageBox::Ok);
        Module::Device* device = p.controller->currentDevice();
        QVERIFY(device);
        device->language = QStringLiteral("en");
        device->languageChanged();
        QVERIFY(!online);
        QVERIFY(p.waitForPages());
        QTest::qWait(200); // a box of the ended session would come now
        QStringList told = boxes(p.answerer, from);
        QVERIFY(!told.isEmpty());
        told.removeFirst(); // the question
        QCOMPARE(told, QStringList{QStringLiteral("Chyba|Chyba komunikace se zařízením!")});
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        QVERIFY(p.state().testFlag(Changed));
        QCOMPARE(own->configMemory(), ownMemory);
        for (const QByteArray& command : own->receivedSoFar())
            QVERIFY2(!command.contains("LANG") && !command.contains("DEFAULT"), command.constData());
        QCOMPARE(p.stored(p.db), dbBefore);
        p.leave();
    }
};

MORVANE_TEST_MAIN(tst_Kq31TwoUnits)
#include "tst_kq31twounits.moc"

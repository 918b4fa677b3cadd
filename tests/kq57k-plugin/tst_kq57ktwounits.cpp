#include "editsrig.h"
#include "firmwarefolder.h"
#include "testfirmware.h"

#include <QLabel>
#include <QScopeGuard>
#include <QtEndian>

// Two units: the session's unit is gone, another waits in its bootloader on the port the session
// used or on another one, with an image it can start or one to update ("Online"), or runs on the
// session's port (Save while online). Every row holds the same: the other unit is not the
// session's, so nothing of it reaches the pages, the status bar or the database, and nothing of the
// session reaches it beyond the update the user agreed to for the unit on the session's port; the
// edit stays marked for the session's own unit.

using namespace kq57kedits;

namespace {

const QString OtherSerial = QStringLiteral("57K88888888888");
const QString OtherShown = QStringLiteral("57K8-88-8888-8888");
const QString OwnShown = QStringLiteral("57K1-23-4567-8901");
const QString Edit = QStringLiteral("ZEDIT");
const QString UpdateOffer = QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?");
const QString NoAnswer = QStringLiteral("Zařízení neodpovídá!");
const QString OtherUnit = QStringLiteral("Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: "
                                         "zůstáváte offline a úpravy zůstávají zachovány pro zařízení %1.")
                              .arg(OwnShown);
const QString NewVersion = QStringLiteral("TV70216");

QByteArray firmwareBody()
{
    return kq57ktest::firmwareBody(300, 11);
}

void writeDefaultFirmware()
{
    QVERIFY(kq57ktest::writeFirmware(platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp"),
                                     NewVersion.toLatin1(), firmwareBody()));
}

// The unit's identity as the database records it.
QString recordedUnit(const QString& db)
{
    auto user = programscript::userSettings();
    DeviceInfo record;
    core::Configuration::readFile(*user, db, false, true, &record, nullptr);
    return record.serialNumber + QLatin1Char('/') + record.firmwareVersion;
}

QStringList registered()
{
    auto user = programscript::userSettings();
    user->beginGroup(QStringLiteral("Configurations"));
    QStringList out;
    for (const QString& key : user->allKeys())
        out << key + QLatin1Char('=') + user->value(key).toString();
    return out;
}

} // namespace

class TestKq57kTwoUnits : public QObject
{
    Q_OBJECT

    EditsRig rig;
    std::unique_ptr<kq57ksim::SimulatedUnit> other;

    QString statusBar() const
    {
        auto* label = rig.hub->window().findChild<QLabel*>(QStringLiteral("infoLabel"));
        return label ? label->text() : QStringLiteral("(no label)");
    }

private slots:
    void initTestCase()
    {
        rig.setUp();
        writeDefaultFirmware();
    }
    void init() { rig.startUnit(); }
    void cleanup()
    {
        rig.stopUnit();
        if (other)
            other->stop();
        other.reset();
    }
    void cleanupTestCase()
    {
        QDir(platform::firmwareFolder()).removeRecursively();
        rig.uninstall();
    }

    void anotherUnitInItsBootloader_data()
    {
        QTest::addColumn<bool>("samePort");
        QTest::addColumn<bool>("toUpdate");
        QTest::addColumn<bool>("ownUnitBack");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("same port, image it starts") << true << false << false << QStringList{OtherUnit};
        QTest::newRow("same port, image to update")
            << true << true << false << QStringList{UpdateOffer, OtherUnit};
        QTest::newRow("another port, image it starts") << false << false << false << QStringList{NoAnswer};
        QTest::newRow("another port, image to update") << false << true << false << QStringList{NoAnswer};
        QTest::newRow("same port, then the session's unit back")
            << true << false << true << QStringList{OtherUnit};
    }

    void anotherUnitInItsBootloader()
    {
        QFETCH(bool, samePort);
        QFETCH(bool, toUpdate);
        QFETCH(bool, ownUnitBack);
        QFETCH(QStringList, boxes);
        QVERIFY(rig.firstSession());
        rig.seen.clear();
        const QStringList registeredBefore = registered();
        const QByteArray dbBefore = rig.stored();
        const QString recordBefore = recordedUnit(rig.db());
        const QMap<QString, QString> ownMemory = rig.unit->storedConfiguration();
        QMap<QString, QString> otherMemory;

        struct
        {
            QStringList boxes;
            QString statusBar, first, second;
            bool changed = false;
            bool online = true;
            QByteArray db;
            QStringList registered;
        } afterOnline;
        Script script;
        script.steps = {
            rig.startStep(),
            rig.step(
                QStringLiteral("read"), [this] { return rig.settledOn(QStringLiteral("Novák")); },
                [this] { rig.action("actionLocally")->trigger(); }),
            rig.step(
                QStringLiteral("offline"), [this] { return !rig.online() && rig.idle(); },
                [&] {
                    QVERIFY(rig.setUserName(1, Edit));
                    // The session's unit goes; another takes its place, or comes on another port.
                    const QString path = rig.unit->linkPath();
                    rig.unit->stop();
                    other = std::make_unique<kq57ksim::SimulatedUnit>(
                        samePort ? path : rig.tmp.filePath(QStringLiteral("other")));
                    other->setMode(kq57ksim::SimulatedUnit::Mode::Bootloader);
                    other->setApplicationIdentification(toUpdate ? "TV47290\r\n" : "TV70215\r\n");
                    other->setRestartMs(200);
                    other->setStatus(QStringLiteral("status.system.serial_number"), quoted(OtherSerial));
                    other->setConfiguration(UserName.arg(1), quoted(QStringLiteral("Cizí")));
                    other->expectImage(firmwareBody(), NewVersion);
                    otherMemory = other->storedConfiguration();
                    QString error;
                    QVERIFY2(other->start(&error), qPrintable(error));
                    qputenv("MORVANE_KQ57K_PORTS",
                            (samePort ? path : path + ':' + other->linkPath()).toLocal8Bit());
                    rig.action("actionLocally")->trigger();
                }),
            rig.step(
                // Over: refused with its boxes, or (the fault) connected and read.
                QStringLiteral("Online over"),
                [&] {
                    return rig.online() ? rig.settledOn(QString())
                                        : rig.idle() && rig.seen.size() >= boxes.size();
                },
                [&] {
                    afterOnline = {rig.seen,
                                   statusBar(),
                                   rig.userName(0),
                                   rig.userName(1),
                                   rig.state().testFlag(Changed),
                                   rig.online(),
                                   rig.stored(),
                                   registered()};
                    rig.seen.clear();
                    if (!ownUnitBack) {
                        rig.action("actionSave")->trigger();
                        return;
                    }
                    // The session's unit back on its port: the edit goes to it.
                    other->stop();
                    QString error;
                    QVERIFY2(rig.unit->start(&error), qPrintable(error));
                    rig.unit->clearLog();
                    rig.action("actionLocally")->trigger();
                }),
        };
        if (ownUnitBack) {
            script.steps << rig.step(
                QStringLiteral("own unit read"),
                [this] { return rig.online() && rig.settledOn(QStringLiteral("Novák")); },
                [this] { rig.action("actionSave")->trigger(); });
        }
        script.steps << rig.step(
            QStringLiteral("saved"), [this] { return rig.idle() && !rig.state().testFlag(Changed); },
            [this] {
                QTest::qWait(300); // a box of the save would come now
                rig.hub->window().close();
            });
        QCOMPARE(rig.run(script, 60000), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(rig.answerer.problems().isEmpty(), qPrintable(rig.answerer.problems().join('\n')));

        // "Online" told one thing, and the session stayed with its own unit's record.
        QCOMPARE(afterOnline.boxes, boxes);
        QCOMPARE(afterOnline.online, false);
        QVERIFY2(afterOnline.statusBar.contains(QStringLiteral("SN: ") + OwnShown),
                 qPrintable(afterOnline.statusBar));
        QVERIFY2(!afterOnline.statusBar.contains(OtherShown), qPrintable(afterOnline.statusBar));
        QCOMPARE(afterOnline.first, QStringLiteral("Novák"));
        QCOMPARE(afterOnline.second, Edit);
        QVERIFY(afterOnline.changed);
        QCOMPARE(afterOnline.db, dbBefore);
        QCOMPARE(afterOnline.registered, registeredBefore);
        // The other unit holds what it held: no configuration, no record of the session's versions;
        // on the session's port it was flashed when the user took the update offered for it.
        QCOMPARE(other->storedConfiguration(), otherMemory);
        QCOMPARE(other->commits(), 0);
        for (const QString& line : other->log())
            QVERIFY2(!line.startsWith(QLatin1String("config.")) &&
                         !line.startsWith(QLatin1String("status.log_add")),
                     qPrintable(line));
        QCOMPARE(other->programmedBody(), samePort && toUpdate ? firmwareBody() : QByteArray());
        QCOMPARE(other->mode() == kq57ksim::SimulatedUnit::Mode::Bootloader, !samePort);

        // The save: to the database of the session's unit alone, or, with that unit back, to it.
        const QByteArray after = rig.stored();
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name01")).toString(), Edit);
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name")).toString(), QStringLiteral("Novák"));
        QCOMPARE(registered(), registeredBefore);
        QCOMPARE(recordedUnit(rig.db()), recordBefore);
        QMap<QString, QString> ownNow = ownMemory;
        if (ownUnitBack) {
            QCOMPARE(rig.seen, QStringList());
            QCOMPARE(rig.written(), QStringList{UserName.arg(2) + QStringLiteral(" = ") + Edit});
            ownNow.insert(UserName.arg(2), quoted(Edit));
        } else {
            QCOMPARE(rig.seen, QStringList{DatabaseOnly});
        }
        QCOMPARE(rig.unit->storedConfiguration(), ownNow);
    }

    // A running unit of another serial number takes the session's place on its port while the
    // session is online with an edit, and Save is pressed. The port the link holds went with the
    // session's unit: nothing reaches the other one, which holds what it held; the save fails with
    // its one box, offline, the edit kept for the session's own unit, which takes it once it is back.
    void anotherRunningUnitAtSave()
    {
        QVERIFY(rig.firstSession());
        rig.seen.clear();
        // No status poll finds the port gone before Save does (the session would go offline, and
        // the save to the database only).
        const QVariantMap waits = rig.waits;
        rig.waits.insert(QStringLiteral("pollIntervalMs"), 600000);
        const auto restoreWaits = qScopeGuard([&] { rig.waits = waits; });
        const QStringList registeredBefore = registered();
        const QByteArray dbBefore = rig.stored();
        const QString recordBefore = recordedUnit(rig.db());
        const QMap<QString, QString> ownMemory = rig.unit->storedConfiguration();
        QMap<QString, QString> otherMemory;

        struct
        {
            QStringList boxes;
            QString statusBar, first, second;
            bool changed = false;
            bool online = true;
            QByteArray db;
            QStringList registered;
        } afterSave;
        Script script;
        script.steps = {
            rig.startStep(),
            rig.step(
                QStringLiteral("read"),
                [this] { return rig.online() && rig.settledOn(QStringLiteral("Novák")); },
                [&] {
                    QVERIFY(rig.setUserName(1, Edit));
                    const QString path = rig.unit->linkPath();
                    rig.unit->stop();
                    other = std::make_unique<kq57ksim::SimulatedUnit>(path);
                    other->setStatus(QStringLiteral("status.system.serial_number"), quoted(OtherSerial));
                    other->setConfiguration(UserName.arg(1), quoted(QStringLiteral("Cizí")));
                    otherMemory = other->storedConfiguration();
                    QString error;
                    QVERIFY2(other->start(&error), qPrintable(error));
                    rig.action("actionSave")->trigger();
                }),
            rig.step(
                QStringLiteral("save over"),
                [&] { return !rig.online() && rig.idle() && !rig.seen.isEmpty(); },
                [&] {
                    QTest::qWait(300); // a second box of the same failure would come now
                    afterSave = {rig.seen,
                                 statusBar(),
                                 rig.userName(0),
                                 rig.userName(1),
                                 rig.state().testFlag(Changed),
                                 rig.online(),
                                 rig.stored(),
                                 registered()};
                    rig.seen.clear();
                    // The session's unit back on its port: the edit goes to it.
                    other->stop();
                    QString error;
                    QVERIFY2(rig.unit->start(&error), qPrintable(error));
                    rig.unit->clearLog();
                    rig.action("actionLocally")->trigger();
                }),
            rig.step(
                QStringLiteral("own unit read"),
                [this] { return rig.online() && rig.settledOn(QStringLiteral("Novák")); },
                [this] { rig.action("actionSave")->trigger(); }),
            rig.step(
                QStringLiteral("saved"), [this] { return rig.idle() && !rig.state().testFlag(Changed); },
                [this] {
                    QTest::qWait(300); // a box of the save would come now
                    rig.hub->window().close();
                }),
        };
        QCOMPARE(rig.run(script, 60000), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(rig.answerer.problems().isEmpty(), qPrintable(rig.answerer.problems().join('\n')));

        QCOMPARE(afterSave.boxes, QStringList{WriteFailed});
        QCOMPARE(afterSave.online, false);
        QVERIFY2(afterSave.statusBar.contains(QStringLiteral("SN: ") + OwnShown),
                 qPrintable(afterSave.statusBar));
        QVERIFY2(!afterSave.statusBar.contains(OtherShown), qPrintable(afterSave.statusBar));
        QCOMPARE(afterSave.first, QStringLiteral("Novák"));
        QCOMPARE(afterSave.second, Edit);
        QVERIFY(afterSave.changed);
        QCOMPARE(afterSave.db, dbBefore);
        QCOMPARE(afterSave.registered, registeredBefore);
        // Nothing of the session reached the other unit, not even a question.
        QCOMPARE(other->storedConfiguration(), otherMemory);
        QCOMPARE(other->commits(), 0);
        QCOMPARE(other->log(), QStringList());

        // The save to the session's own unit, back: the edit alone.
        QCOMPARE(rig.seen, QStringList());
        QCOMPARE(rig.written(), QStringList{UserName.arg(2) + QStringLiteral(" = ") + Edit});
        QMap<QString, QString> ownNow = ownMemory;
        ownNow.insert(UserName.arg(2), quoted(Edit));
        QCOMPARE(rig.unit->storedConfiguration(), ownNow);
        const QByteArray after = rig.stored();
        QCOMPARE(valueIn(after, QStringLiteral("users/names/name01")).toString(), Edit);
        QCOMPARE(registered(), registeredBefore);
        QCOMPARE(recordedUnit(rig.db()), recordBefore);
    }
};

MORVANE_TEST_MAIN(TestKq57kTwoUnits)
#include "tst_kq57ktwounits.moc"

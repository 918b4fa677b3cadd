// The KQ-57K plug-in suite: the device clock, history, saves and factory reset.

#include "tst_kq57kplugin.h"

#include <QtTest>

using namespace kq57kpluginsuite;

// A new unit's first read puts its texts into the program's language, saves them and reads
// the unit again: the clock question comes once, however the two interleave.
void TestKq57kPlugin::clockQuestionOnceWhileTheTextsAreSaved()
{
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    unit.setStatus(QStringLiteral("status.system.time"),
                   QLatin1Char('"') + deviceClock(600000) + QStringLiteral("+04\""));
    unit.setConfiguration(QStringLiteral("config.system.clock_sync_source"), QStringLiteral("0"));
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    ModalAnswerer answerer;
    // Answered only once the texts are saved and the unit is read again.
    answerer.run([&](QWidget* dialog) {
        QVERIFY(QTest::qWaitFor([&] { return !done.isEmpty(); }, 20000));
        QTest::qWait(200);
        static_cast<QMessageBox*>(dialog)->button(QMessageBox::No)->click();
    });
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QTest::qWait(300);
    QCOMPARE(host.saves, 1);
    QCOMPARE(answerer.records().size(), 1);
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    QVERIFY(answerer.records().at(0).text.startsWith(QStringLiteral("Čas v zařízení se liší")));
}

// The tolerance is 120000 ms, both ways; an unreadable time is never off.
void TestKq57kPlugin::clockTolerance_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<bool>("differs");
    QTest::newRow("exactly 120000 behind") << qint64(-120000) << false;
    QTest::newRow("exactly 120000 ahead") << qint64(120000) << false;
    QTest::newRow("120001 behind") << qint64(-120001) << true;
    QTest::newRow("120001 ahead") << qint64(120001) << true;
}

void TestKq57kPlugin::clockTolerance()
{
    QFETCH(qint64, offsetMs);
    QFETCH(bool, differs);
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(moduleKQ_57K::deviceClockDiffers(now.addMSecs(offsetMs), now), differs);
    QVERIFY(!moduleKQ_57K::deviceClockDiffers(QDateTime(), now));
}

// The stored configuration differs from the unit: the notice once a session, the stored
// values in the history view, the unit's again in the live view.
void TestKq57kPlugin::historyView()
{
    PluginRig rig;
    rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    const QByteArray stored = withValue(host.stored.toUtf8(), FirstUserName, QStringLiteral("Jinde"));
    Framework::Model* users = p.configuration()->usersModel;
    const QString unitName = rig.cell(users, 1, 0);
    QVERIFY(unitName != QStringLiteral("Jinde"));

    QSignalSpy history(&p, &KQ_57K::enableHistorySignal);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QVERIFY(rig.load(stored));
    QVERIFY(answerer.waitForRecords(1));
    QCOMPARE(boxes(answerer),
             QStringList{"Informace|Nastavení zařízení se liší od posledního záznamu v Historii"});
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.at(0).at(0).toBool(), true);
    QVERIFY(p.configurationState().testFlag(NotStored));
    QCOMPARE(rig.cell(users, 1, 0), unitName);
    QVERIFY(rig.load(stored));
    QTest::qWait(100);
    QCOMPARE(answerer.records().size(), 1); // once a session

    p.showHistory();
    QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Jinde"));
    QVERIFY(!users->flags(users->index(0, 1)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(answerer.records().size(), 1);
    p.showActual();
    QCOMPARE(rig.cell(users, 1, 0), unitName);

    // A new session tells again.
    p.disconnectDevice();
    QVERIFY(p.connectDevice(SourceLocal));
    answerer.press(QMessageBox::Ok);
    QVERIFY(rig.load(stored));
    QVERIFY(answerer.waitForRecords(2));
    QCOMPARE(boxes(answerer).value(1), boxes(answerer).value(0));
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
}

// Every value a record holds counts, wherever it sits in the tree: a report tick has a child.
void TestKq57kPlugin::historyNoticeForEveryValue_data()
{
    QTest::addColumn<QString>("path"); // the value the record holds otherwise; none: the unit's record
    QTest::newRow("a record equal to the unit") << QString();
    QTest::newRow("user 1's name") << FirstUserName;
    QTest::newRow("user 1's report A on activation")
        << QStringLiteral("users/inputsOnReportsA/inputsOnReportA");
    QTest::newRow("user 1's report D on deactivation")
        << QStringLiteral("users/inputsOffReportsD/inputsOffReportD");
}

void TestKq57kPlugin::historyNoticeForEveryValue()
{
    QFETCH(QString, path);
    PluginRig rig;
    rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QByteArray record = host.stored.toUtf8();
    if (!path.isEmpty()) {
        const QJsonValue unitValue = valueIn(host.stored, path);
        QVERIFY2(!unitValue.isUndefined(), qPrintable(path));
        const QJsonValue other = unitValue.isBool() ? QJsonValue(!unitValue.toBool()) : QJsonValue("Jinde");
        record = withValue(record, path, other);
    }
    const QStringList expected =
        path.isEmpty() ? QStringList()
                       : QStringList{"Informace|Nastavení zařízení se liší od posledního záznamu v Historii"};

    QSignalSpy history(&p, &KQ_57K::enableHistorySignal);
    ModalAnswerer answerer;
    for (int i = 0; i < expected.size(); ++i)
        answerer.press(QMessageBox::Ok);
    QVERIFY(rig.load(record));
    QVERIFY(answerer.waitForRecords(expected.size()));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), expected);
    QCOMPARE(history.size(), expected.size());
    QCOMPARE(p.configurationState().testFlag(NotStored), !path.isEmpty());
    QVERIFY(!p.configurationState().testFlag(Changed));
}

// The history view compares its record with what the unit holds, not with the user's pending
// edits: a record equal to the unit tells nothing whatever is edited; the edit comes back in
// "Aktuální", still marked.
void TestKq57kPlugin::historyNoticeLeavesEditsOut_data()
{
    QTest::addColumn<QString>("path"); // the value edited before the history is shown
    QTest::newRow("user 1's name") << FirstUserName;
    QTest::newRow("user 1's report A on activation")
        << QStringLiteral("users/inputsOnReportsA/inputsOnReportA");
}

void TestKq57kPlugin::historyNoticeLeavesEditsOut()
{
    QFETCH(QString, path);
    PluginRig rig;
    rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000); // the texts saved, the unit read with its record
    Framework::Item* item = &p.configuration()->topItem;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        Framework::Item* next = nullptr;
        for (Framework::Item* child : item->children())
            if (child->objectName() == name)
                next = child;
        QVERIFY2(next, qPrintable(path));
        item = next;
    }
    const QVariant unitValue = item->value();
    const QVariant edit = unitValue.userType() == QMetaType::Bool ? QVariant(!unitValue.toBool())
                                                                  : QVariant(QStringLiteral("Jinde"));
    item->setCurrentValue(edit);
    QVERIFY(p.configurationState().testFlag(Changed));

    QSignalSpy history(&p, &KQ_57K::enableHistorySignal);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok); // a notice, should one come
    p.showHistory();
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList());
    QCOMPARE(history.size(), 0);
    QCOMPARE(item->value(), unitValue); // the record's
    QVERIFY(!p.configurationState().testFlag(NotStored));
    p.showActual();
    QCOMPARE(item->value(), edit);
    QVERIFY(item->isChangedItself());
    QVERIFY(p.configurationState().testFlag(Changed));
}

void TestKq57kPlugin::deviceClockCheck_data()
{
    // Offsets of the unit's clock from now, in seconds (its text has whole seconds); none: unreadable.
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("clockSource");
    QTest::addColumn<int>("questions");
    QTest::newRow("within two minutes") << 100 << true << 0 << 0;
    QTest::newRow("beyond two minutes") << 140 << true << 0 << 1;
    QTest::newRow("ahead beyond two minutes") << -140 << true << 0 << 1;
    QTest::newRow("unreadable") << 0 << false << 0 << 0;
    QTest::newRow("synchronised by the network") << 600 << true << 1 << 0;
}

void TestKq57kPlugin::deviceClockCheck()
{
    QFETCH(int, offset);
    QFETCH(bool, readable);
    QFETCH(int, clockSource);
    QFETCH(int, questions);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    const QString clock = readable ? deviceClock(offset * 1000LL) : QStringLiteral("not a time");
    unit.setStatus(QStringLiteral("status.system.time"), QLatin1Char('"') + clock + QStringLiteral("+04\""));
    unit.setConfiguration(QStringLiteral("config.system.clock_sync_source"), QString::number(clockSource));
    ModalAnswerer answerer;
    for (int i = 0; i < questions; ++i)
        answerer.press(QMessageBox::No);
    QVERIFY(rig.connectFirst());
    QVERIFY(rig.load());
    QVERIFY(rig.load()); // asked at the first load only
    QCOMPARE(answerer.records().size(), questions);
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    if (questions)
        QVERIFY(answerer.records().at(0).text.startsWith(QStringLiteral("Čas v zařízení se liší")));
}

void TestKq57kPlugin::localSaveEndsAfterTheUnitIsReadAgain()
{
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    ModalAnswerer answerer;
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    // The unit's factory texts are put into the program's language at the first load, and saved.
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QCOMPARE(host.saves, 1);
    QCOMPARE(unit.configuration().value(QStringLiteral("config.system.text.program_ok")),
             QStringLiteral("\"PROGRAMOVANI OK\""));

    QVERIFY(p.configuration()->usersModel->setData(1, 0, QStringLiteral("Novák"), Qt::EditRole));
    p.configurationSaveRequest();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
    QCOMPARE(host.reloads, 2); // not before the unit was read again
    QCOMPARE(unit.configuration().value(QStringLiteral("config.user[1].name")), QStringLiteral("\"Novák\""));
    QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0, Framework::Model::StoredValueRole),
             QStringLiteral("Novák"));
    QVERIFY(!p.configurationState().testFlag(Changed));
    QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
}

// A save the unit did not take ends as a failed save: the box, the unit's memory as it
// was, and the edit still on the page and still marked as an edit.
void TestKq57kPlugin::saveTheUnitDidNotTakeFails_data()
{
    QTest::addColumn<kq57ksim::Faults>("unitFaults");
    kq57ksim::Faults f;
    f.refuseWrites = true;
    QTest::newRow("every write refused") << f;
    f = kq57ksim::Faults();
    f.refuseCommit = true;
    QTest::newRow("commit refused") << f;
    f = kq57ksim::Faults();
    f.stopAfterWrites = 1;
    QTest::newRow("unit stops mid-save") << f;
}

void TestKq57kPlugin::saveTheUnitDidNotTakeFails()
{
    QFETCH(kq57ksim::Faults, unitFaults);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    loadQuietly(rig, done);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, QString> before = unit.storedConfiguration();
    const int reloads = host.reloads;
    unit.setFaults(unitFaults);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QSignalSpy state(&p, &KQ_57K::connectionStateChangedSignal);

    Framework::Model* users = p.configuration()->usersModel;
    QVERIFY(users->setData(1, 0, QStringLiteral("Novák"), Qt::EditRole));
    p.configurationSaveRequest();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
    QTRY_VERIFY(!answerer.records().isEmpty());

    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chyba ukládání konfigurace!"));
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    QVERIFY(!state.isEmpty());
    QCOMPARE(state.last().at(0).toInt(), int(ConnectionNone));
    QCOMPARE(host.reloads, reloads); // nothing is read back as saved
    QCOMPARE(unit.storedConfiguration(), before);
    QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));
    QVERIFY(p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
    QVERIFY(p.configurationState().testFlag(Changed));
}

void TestKq57kPlugin::factoryResetIsReadBackLocalisedAndSaved()
{
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    ModalAnswerer answerer;
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    const QString key = QStringLiteral("config.system.text.program_ok");
    QCOMPARE(unit.configuration().value(key), QStringLiteral("\"PROGRAMOVANI OK\""));

    // The unit goes back to its factory texts; the read-back puts them into the program's
    // language again and hands them to the host for storing and writing.
    p.resetDevice();
    QVERIFY(p.configurationState().testFlag(NotStored));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
    QCOMPARE(host.saves, 2);
    QVERIFY(unit.log().contains(QStringLiteral("config.reset = 1")));
    QCOMPARE(unit.configuration().value(key), QStringLiteral("\"PROGRAMOVANI OK\""));
    QVERIFY(host.stored.contains(QStringLiteral("PROGRAMOVANI OK")));
    QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
}

void TestKq57kPlugin::extendedViewSurvivesTheObject()
{
    userSettings()->remove(QStringLiteral("KQ-57K/extended"));
    {
        PluginRig rig;
        QWidget* frame = rig.buildWidget();
        auto* button = frame->findChild<QPushButton*>(QStringLiteral("extendedButton"));
        QVERIFY(button);
        QMetaObject::invokeMethod(frame, "extendedClicked");
    }
    QCOMPARE(userSettings()->value(QStringLiteral("KQ-57K/extended")).toBool(), true);
    PluginRig rig;
    QWidget* frame = rig.buildWidget();
    QVERIFY(rig.plugin->connectDevice(SourceOffline));
    auto* button = frame->findChild<QPushButton*>(QStringLiteral("extendedButton"));
    QCOMPARE(button->text(), QStringLiteral("Rozšířené"));
    QVERIFY(rig.load());
    QCOMPARE(button->text(), QStringLiteral("Základní")); // the extended set is shown
}

void TestKq57kPlugin::failedWriteOfAnUnstoredConfigurationLeavesItUnstored_data()
{
    QTest::addColumn<kq57ksim::Faults>("unitFaults");
    kq57ksim::Faults f;
    f.refuseWrites = true;
    QTest::newRow("write refused") << f;
    f = kq57ksim::Faults();
    f.stopAfterWrites = 1;
    QTest::newRow("unit gone after one line") << f;
}

// A unit without a stored configuration whose first save (the localised texts) it does not take:
// the host keeps no record of it, so the configuration still counts as not stored and leaving
// asks about it; the host hears that the write failed. The user pressed no Save: the one box says
// what was being saved, and the texts stay marked.
void TestKq57kPlugin::failedWriteOfAnUnstoredConfigurationLeavesItUnstored()
{
    QFETCH(kq57ksim::Faults, unitFaults);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QSignalSpy taken(&p, &KQ_57K::configurationTakenSignal);
    const QMap<QString, QString> memory = unit.storedConfiguration();
    unit.setFaults(unitFaults);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QVERIFY(rig.load()); // nothing stored for the unit
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QCOMPARE(host.saves, 1);
    QCOMPARE(taken.size(), 0);
    // The session has ended with its link: whatever the link still said has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!p.connector(), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(boxes(answerer),
             QStringList{QStringLiteral("Chyba|Texty SMS v jazyce programu se nepodařilo zapsat "
                                        "do zařízení. Zůstávají označené jako změny k uložení.")});
    QVERIFY(p.configurationState().testFlag(NotStored));
    QCOMPARE(unit.storedConfiguration(), memory);
    QCOMPARE(rig.cell(p.configuration()->textsModel, 1, 0), QStringLiteral("PROGRAMOVANI OK"));
    QVERIFY(p.configuration()->texts->flags().testFlag(Framework::Item::Changed));
}

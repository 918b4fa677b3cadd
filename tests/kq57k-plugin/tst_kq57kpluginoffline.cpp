// The KQ-57K plug-in suite: the offline flow, imports and failed first reads.

#include "tst_kq57kplugin.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace kq57kpluginsuite;

// ---- configuration flow ----------------------------------------------------------------

void TestKq57kPlugin::offlineFlowFlagsAndSaves()
{
    PluginRig rig;
    rig.buildWidget();
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QVERIFY(p.connectDevice(SourceOffline));
    QSignalSpy reload(&p, &KQ_57K::enableReload);
    QVERIFY(rig.load());
    QCOMPARE(reload.size(), 1);
    QCOMPARE(reload.first().first().toBool(), false);
    QVERIFY(p.configurationState().testFlag(NotStored));

    // Changed and invalid: only "changed" is reported; a plain save refuses and still ends.
    Framework::Model* texts = p.configuration()->textsModel;
    QVERIFY(texts->setData(1, 0, QString(40, QLatin1Char('S')), Qt::EditRole));
    Framework::Item* status = texts->item(1, 0);
    QVERIFY(p.configuration()->topItem.flags().testFlag(Framework::Item::Invalid));
    QCOMPARE(p.configurationState() & (Changed | Invalid), ConfigurationState(Changed));
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QSignalSpy request(&p, &KQ_57K::requestConfigurationSaveSignal);
    {
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        p.configurationSaveRequest();
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().at(0).text,
                 QStringLiteral("Nelze provést uložení. Upravte prosím zvýrazněné položky"));
    }
    QCOMPARE(done.size(), 1);
    QVERIFY(request.isEmpty());

    // Forced, the JSON goes out as it is; offline, the edits become the stored values at once.
    p.configurationSaveRequest(true);
    QCOMPARE(request.size(), 1);
    QVERIFY(request.first().first().toString().contains(QString(40, QLatin1Char('S'))));
    QCOMPARE(done.size(), 2);
    QCOMPARE(status->storedValue().toString(), QString(40, QLatin1Char('S')));
    QVERIFY(!p.configurationState().testFlag(NotStored));
}

void TestKq57kPlugin::failedImportReturnsToTheStoredConfiguration()
{
    PluginRig rig;
    rig.buildWidget();
    KQ_57K& p = *rig.plugin;
    QVERIFY(p.connectDevice(SourceOffline));
    QVERIFY(rig.load());
    QSignalSpy import(&p, &KQ_57K::enableImportSignal);
    QSignalSpy reload(&p, &KQ_57K::requestConfigurationLoadSignal);
    p.loadConfiguration("not a configuration", true, QStringLiteral("Databáze (*.kqb)"));
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    p.showImport();
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chyba importu!"));
    QCOMPARE(import.size(), 1);
    QCOMPARE(reload.size(), 1);
}

// A cell editor still open when the history is shown closes with "Aktuální": what was typed
// stays there, marked; the history shows its own value and takes no typing.
void TestKq57kPlugin::openEditorStaysWithItsView()
{
    PluginRig rig;
    rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok); // the unit differs from the database's record
    QVERIFY(rig.load(withValue(p.configuration()->topItem.toJsonString().toUtf8(), FirstUserName,
                               QStringLiteral("Chata"))));
    QVERIFY(answerer.waitForRecords(1));
    QTableView* users = nullptr;
    for (QTableView* view : rig.frame->findChildren<QTableView*>()) {
        if (qstrcmp(view->metaObject()->className(), "moduleKQ_57K::Users") == 0)
            users = view;
    }
    QVERIFY(users);
    // The first user, whom the history's record names "Chata".
    const QModelIndex cell = users->model()->index(0, 1);
    users->setCurrentIndex(cell);
    users->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(users->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Svoboda"));

    p.showHistory();
    QCoreApplication::processEvents();
    QVERIFY(!users->indexWidget(cell));
    QCOMPARE(cell.data().toString(), QStringLiteral("Chata"));

    p.showActual();
    QCOMPARE(cell.data().toString(), QStringLiteral("Svoboda"));
    QVERIFY(p.configurationState().testFlag(Changed));
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
}

// ---- factory defaults never take the place of a configuration -----------------------------

void TestKq57kPlugin::pollFailureDuringARead_data()
{
    QTest::addColumn<bool>("beforeTheRead");
    QTest::newRow("the link answers the read after the session ended") << false;
    QTest::newRow("the session ends before the link takes the read") << true;
}

// A status poll fails while a read starts; its box ends the session before the read's answer came,
// or before the link took the read at all. One failure, one box; the read ends as failed, the
// overlay goes and the pages come back with the configuration read before.
void TestKq57kPlugin::pollFailureDuringARead()
{
    QFETCH(bool, beforeTheRead);
    PluginRig rig;
    // The poll that fails: the link's own, before the read is asked for; or, with no poll of
    // the link's own, the one the read starts with.
    moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
    timing.pollIntervalMs = beforeTheRead ? 100 : 600000;
    moduleKQ_57K::LinkTiming::set(timing);
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Alice\""));
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    loadQuietly(rig, done);
    if (QTest::currentTestFailed())
        return;
    bool overlay = false;
    connect(&p, &KQ_57K::showLoaderSignal, this, [&](bool show, const QString&) { overlay = show; });

    kq57ktest::LinkHold hold(p);
    kq57ksim::Faults faults;
    faults.errorReplies = true;
    unit.setFaults(faults);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
    if (beforeTheRead)
        QVERIFY(QTest::qWaitFor([&] { return hold.holding(); }, 10000));
    QSignalSpy loaded(p.configuration(), &moduleKQ_57K::Configuration::configurationLoaded);
    p.loadConfiguration(host.stored.toUtf8(), false, QString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000); // the read is answered, as failed
    QCOMPARE(loaded.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!p.connector(), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Chyba|Chyba komunikace se zařízením!")});
    QVERIFY(!overlay);
    QVERIFY(rig.frame->isEnabled());
    QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0), QStringLiteral("Alice"));
}

// "Online" again while the link reads the unit, as the host does while connected: the session
// ends with the link's answer to the read already queued, or before the link could answer; that
// answer comes only while the new session connects. The read ends with its session, as failed,
// the pages showing what they held before it; the new session is left alone, and only its own
// link's answer ends its read.
void TestKq57kPlugin::readOfAnEndedSession_data()
{
    QTest::addColumn<bool>("answeredFirst");
    QTest::newRow("the link's answer is queued when the session ends") << true;
    QTest::newRow("the link answers once the session has ended") << false;
}

void TestKq57kPlugin::readOfAnEndedSession()
{
    QFETCH(bool, answeredFirst);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Alice\""));
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    loadQuietly(rig, done);
    if (QTest::currentTestFailed())
        return;
    unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Bob\""));
    bool overlay = false;
    connect(&p, &KQ_57K::showLoaderSignal, this, [&](bool show, const QString&) { overlay = show; });
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
    QSignalSpy loaded(p.configuration(), &moduleKQ_57K::Configuration::configurationLoaded);

    // In the link's thread: it has taken the read, or answered it (made after the plug-in's own
    // connection, so the answer is queued by then).
    const auto reached = std::make_shared<std::atomic_bool>(false);
    if (answeredFirst)
        connect(
            p.connector(), &moduleKQ_57K::Connector::loadedSignal, p.connector(),
            [reached](bool) { *reached = true; }, Qt::DirectConnection);
    else
        connect(
            p.connector(), &moduleKQ_57K::Connector::setLoaderMax, p.connector(),
            [reached](int) { *reached = true; }, Qt::DirectConnection);
    p.loadConfiguration(host.stored.toUtf8(), false, QString());
    // Only the link's passes into the tree run here; whatever it sends the plug-in stays queued.
    QDeadlineTimer deadline(20000);
    while (!*reached && !deadline.hasExpired()) {
        if (answeredFirst) {
            QCoreApplication::sendPostedEvents(&p.configuration()->topItem, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(p.configuration()->events, QEvent::MetaCall);
        }
        QThread::yieldCurrentThread();
    }
    QVERIFY(*reached);
    p.disconnectDevice();
    QCOMPARE(loaded.size(), 1); // the read ended with its session
    QCOMPARE(loaded.first().first().toBool(), false);
    QVERIFY(!overlay);
    QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0), QStringLiteral("Alice"));
    QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Chyba|Chyba načítání konfigurace!")});

    QVERIFY(p.connectDevice(SourceLocal));
    QVERIFY(p.connector());
    QVERIFY(rig.load(host.stored.toUtf8()));
    QTest::qWait(300); // anything else queued would come now
    QCOMPARE(loaded.size(), 2);
    QVERIFY(p.connector());
    QVERIFY(!overlay);
    QVERIFY(rig.frame->isEnabled());
    QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0), QStringLiteral("Bob"));
    // Then the new read's own notice alone: the unit no longer holds its record.
    QCOMPARE(boxes(answerer),
             (QStringList{
                 QStringLiteral("Chyba|Chyba načítání konfigurace!"),
                 QStringLiteral("Informace|Nastavení zařízení se liší od posledního záznamu v Historii")}));
}

// The first read of a session fails: what the database holds is shown as it is; without it
// nothing can be saved until a read succeeds, and leaving asks for nothing.
void TestKq57kPlugin::failedFirstRead_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("storedAt");
    QTest::addColumn<QString>("notice");
    const QString shown = QStringLiteral(
        "Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi");
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC);
    QTest::newRow("nothing stored") << false << QString() << QString();
    QTest::newRow("database holds the unit")
        << true << at.toString(Qt::ISODate)
        << shown + QLatin1Char(' ') + at.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")) +
               QLatin1Char('.');
    QTest::newRow("database holds the unit, stored without a date")
        << true << QString() << shown + QLatin1Char('.');
}

void TestKq57kPlugin::failedFirstRead()
{
    QFETCH(bool, stored);
    QFETCH(QString, storedAt);
    QFETCH(QString, notice);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    QByteArray json =
        withValue(p.configuration()->topItem.toJsonString().toUtf8(), FirstUserName, QStringLiteral("Chata"));
    if (!storedAt.isEmpty()) {
        QJsonObject object = QJsonDocument::fromJson(json).object();
        object.insert(QStringLiteral("_stored"), storedAt);
        json = QJsonDocument(object).toJson();
    }
    // Everything but the configuration is answered; its reply comes too late for the read.
    kq57ksim::Faults late;
    late.lateReplies.insert(QStringLiteral("config?"), 1000);
    unit.setFaults(late);
    QSignalSpy request(&p, &KQ_57K::requestConfigurationSaveSignal);
    {
        ModalAnswerer failure;
        failure.press(QMessageBox::Ok);
        QVERIFY(!rig.load(stored ? json : QByteArray()));
        QVERIFY(failure.waitForRecords(1));
        QTest::qWait(300);
        QCOMPARE(boxes(failure), QStringList{"Chyba|Chyba načítání konfigurace!"});
        QVERIFY2(failure.allAnswered(), qPrintable(problems(failure)));
    }
    // The pages say where what they show comes from.
    auto* frame = qobject_cast<Framework::Widget*>(rig.frame.data());
    QVERIFY(frame);
    QCOMPARE(frame->notice(), notice);
    ModalAnswerer answerer;
    QVERIFY(!p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
    QCOMPARE(p.configurationState(), ConfigurationState());
    auto* tabs = rig.frame->findChild<QTabWidget*>();
    auto* save = rig.frame->findChild<QPushButton*>(QStringLiteral("saveButton"));
    QVERIFY(!save->isEnabled());
    if (stored) {
        QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0), QStringLiteral("Chata"));
        QVERIFY(tabs->isEnabled());
        // Read at last: the pages show the unit's configuration, and the line goes.
        unit.stop();
        unit.setFaults(kq57ksim::Faults());
        QVERIFY(unit.start());
        HostStandIn host(&p);
        QVERIFY(p.connectDevice(SourceLocal));
        QVERIFY(rig.load(json));
        QCOMPARE(frame->notice(), QString());
        return;
    }
    QVERIFY(!tabs->isEnabled());
    QVERIFY(rig.frame->findChild<QLabel*>(QStringLiteral("label"))->text().contains(Unreadable));

    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    answerer.press(QMessageBox::Ok);
    p.configurationSaveRequest();
    QVERIFY(answerer.waitForRecords(1));
    QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Varování|") + Unreadable});
    QVERIFY(request.isEmpty());
    QCOMPARE(done.size(), 1);
    QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));

    // The unit started anew, connected again and read: the pages are back.
    unit.stop();
    unit.setFaults(kq57ksim::Faults());
    QVERIFY(unit.start());
    HostStandIn host(&p);
    QVERIFY(p.connectDevice(SourceLocal));
    QVERIFY(rig.load());
    QVERIFY(tabs->isEnabled());
}

// An import looked at and left for "Aktuální" shows what the unit holds; one edit saved then
// reaches the unit and the database alone, with the unit's other values.
void TestKq57kPlugin::importLeftForTheLiveViewKeepsTheUnit_data()
{
    QTest::addColumn<bool>("webPage");
    QTest::newRow("web service page") << true;
    QTest::newRow("database") << false;
}

void TestKq57kPlugin::importLeftForTheLiveViewKeepsTheUnit()
{
    QFETCH(bool, webPage);
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    unit.setConfiguration(QStringLiteral("config.system.service_pwd"), QStringLiteral("\"4242\""));
    unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Novák\""));
    QVERIFY(rig.connectFirst());
    KQ_57K& p = *rig.plugin;
    HostStandIn host(&p);
    ModalAnswerer answerer;
    QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000); // the texts in the program's language
    Framework::Model* users = p.configuration()->usersModel;
    QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));

    QByteArray data;
    QString filter;
    if (webPage) {
        QFile page(testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        data = page.readAll();
        filter = p.importFilters().first();
    } else {
        data = withValue(host.stored.toUtf8(), FirstUserName, QStringLiteral("Importovaný"));
        data = withValue(data, ProgrammingCode, QStringLiteral("8642"));
    }
    p.loadConfiguration(data, true, filter);
    p.showImport();
    QVERIFY(rig.cell(users, 1, 0) != QStringLiteral("Novák"));

    p.showActual();
    QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));
    QCOMPARE(p.configurationState() & Changed, ConfigurationState());
    QVERIFY(users->setData(1, 1, QStringLiteral("Svoboda"), Qt::EditRole));
    unit.clearLog();
    p.configurationSaveRequest();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
    QCOMPARE(unit.log().filter(QStringLiteral("config.")).filter(QStringLiteral(" = ")),
             QStringList{QStringLiteral("config.user[2].name = Svoboda")});
    QCOMPARE(unit.configuration().value(QStringLiteral("config.system.service_pwd")),
             QStringLiteral("\"4242\""));
    QCOMPARE(valueIn(host.stored, FirstUserName).toString(), QStringLiteral("Novák"));
    QCOMPARE(valueIn(host.stored, ProgrammingCode).toString(), QStringLiteral("4242"));
    QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
}

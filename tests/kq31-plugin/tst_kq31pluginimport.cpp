// The KQ-31 plug-in suite: imports, failed first reads and leaving a session.

#include "tst_kq31plugin.h"

#include <QtTest>

using namespace kq31pluginsuite;

void tst_Kq31Plugin::import_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("kq3Filter");
    QTest::addColumn<QString>("name");     // afterwards
    QTest::addColumn<QString>("password"); // afterwards
    QTest::addColumn<int>("errorBoxes");
    QByteArray image(500, '0');
    image.replace(0, 20, QByteArray("Sklep").leftJustified(20, '\0'));
    image.replace(0x14, 4, "5555");
    QTest::newRow("configuration file") << kq3File(image) << true << "Sklep"
                                        << "5555" << 0;
    // A failed import goes back to the live view as it was, the edit made there included.
    QTest::newRow("configuration file unreadable") << QByteArray("XYZ") << true << "Chata"
                                                   << "1234" << 1;
    QTest::newRow("database: names what it holds")
        << withValue("{}", NamePath.split(QLatin1Char('/')), QStringLiteral("Pudy")) << false << "Pudy"
        << "1234" << 0;
    QTest::newRow("configuration file through the database filter") << kq3File(image) << false << "Chata"
                                                                    << "1234" << 1;
}

void tst_Kq31Plugin::import()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, kq3Filter);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, errorBoxes);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.item(NamePath)->setCurrentValue(QStringLiteral("Chata"));
    ModalAnswerer answerer;
    for (int i = 0; i < errorBoxes; ++i)
        answerer.press(QMessageBox::Ok);
    s.plugin->loadConfiguration(data, true, kq3Filter ? s.plugin->importFilters().first() : QString());
    s.plugin->showImport();
    const QString passwordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
    QVERIFY(QTest::qWaitFor([&] { return s.item(NamePath)->value().toString() == name; }, 5000));
    QTRY_COMPARE(s.item(passwordPath)->value().toString(), password);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), errorBoxes);
    if (errorBoxes)
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
}

// ---- factory defaults never take the place of a configuration ----------------------------

// The first read of a session fails: the unit's configuration is unknown. What the database
// holds is shown as it is; without it nothing can be saved until a read succeeds.
void tst_Kq31Plugin::failedFirstRead_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("nothing stored") << false;
    QTest::newRow("database holds the unit") << true;
}

void tst_Kq31Plugin::failedFirstRead()
{
    QFETCH(bool, stored);
    QByteArray json;
    {
        Session first;
        QVERIFY(first.start());
        QVERIFY(first.load(QByteArray()));
        json = withValue(first.root()->toJsonString().toUtf8(), NamePath.split(QLatin1Char('/')),
                         QStringLiteral("CHATA"));
    }
    unit->setFault(kq31sim::Command::Config, Fault::Silence);
    Session s;
    QVERIFY(s.start());
    auto* tabs = s.frame->findChild<QTabWidget*>();
    auto* save = s.frame->findChild<QPushButton*>(QStringLiteral("saveButton"));
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QSignalSpy request(s.plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
    QVERIFY(s.load(stored ? json : QByteArray()));
    QVERIFY(answerer.waitForRecords(1));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList{"Chyba|Čtení konfigurace ze zařízení selhalo!"});
    // Nothing is marked, and leaving asks for nothing.
    QVERIFY(!s.root()->flags().testFlag(Item::Changed));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
    QVERIFY(!save->isEnabled());
    if (stored) {
        QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("CHATA"));
        QVERIFY(tabs->isEnabled());
        return;
    }
    QVERIFY(!tabs->isEnabled());
    QVERIFY(s.frame->findChild<QLabel*>(QStringLiteral("label"))->text().contains(Unreadable));

    // The host's Save is refused with the reason; nothing reaches the database or the unit.
    QSignalSpy done(s.plugin.get(), SIGNAL(configurationSaveDoneSignal()));
    answerer.press(QMessageBox::Ok);
    s.plugin->configurationSaveRequest();
    QVERIFY(answerer.waitForRecords(2));
    QCOMPARE(boxes(answerer).value(1), QStringLiteral("Varování|") + Unreadable);
    QVERIFY(request.isEmpty());
    QCOMPARE(done.size(), 1);
    QVERIFY(s.frame->isEnabled());
    QVERIFY(unit->configFrames.isEmpty());

    // The session went offline with the failed read; connected again, a read that succeeds gives
    // the pages back.
    unit->clearFaults();
    QVERIFY(s.plugin->connectDevice(SourceLocal));
    QVERIFY(s.load(QByteArray()));
    QVERIFY(tabs->isEnabled());
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState(NotStored));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
}

// A configuration file imported offline fills the pages from the file, as in a session with
// the unit: both trees end up the same.
void tst_Kq31Plugin::offlineImportFillsFromTheFile()
{
    const QByteArray file = siteFile(*unit, "Sklep", "5555");
    QJsonObject local;
    {
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        s.plugin->loadConfiguration(file, true, s.plugin->importFilters().first());
        s.plugin->showImport();
        QTRY_COMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Sklep"));
        local = configurationPart(s.root());
    }
    Session s;
    QVERIFY(s.start(SourceOffline));
    QByteArray stored = withValue(s.root()->toJsonString().toUtf8(), NamePath.split(QLatin1Char('/')),
                                  QStringLiteral("Chata"));
    stored = withValue(stored, PasswordPath.split(QLatin1Char('/')), QStringLiteral("1234"));
    QVERIFY(s.load(stored));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Chata"));
    ModalAnswerer answerer;
    s.plugin->loadConfiguration(file, true, s.plugin->importFilters().first());
    s.plugin->showImport();
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Sklep"));
    QCOMPARE(s.item(PasswordPath)->value().toString(), QStringLiteral("5555"));
    QVERIFY(s.item(NamePath)->flags().testFlag(Item::Changed));
    QVERIFY(answerer.records().isEmpty());
    const QJsonObject offline = configurationPart(s.root());
    QStringList differing;
    for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
        if (offline.value(it.key()) != it.value())
            differing << it.key() + QStringLiteral(": ") +
                             QString::fromUtf8(
                                 QJsonDocument(it.value().toObject()).toJson(QJsonDocument::Compact)) +
                             QStringLiteral(" / ") +
                             QString::fromUtf8(QJsonDocument(offline.value(it.key()).toObject())
                                                   .toJson(QJsonDocument::Compact));
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QLatin1Char(' '))));

    // "Aktuální": the database's values again, unmarked.
    s.plugin->showActual();
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Chata"));
    QCOMPARE(s.item(PasswordPath)->value().toString(), QStringLiteral("1234"));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
}

// An import looked at and left for "Aktuální": the pages show what the unit holds, and a save
// then writes and stores that, not the file and not the factory values.
void tst_Kq31Plugin::importLeftForTheLiveViewKeepsTheUnit_data()
{
    QTest::addColumn<bool>("kq3");
    QTest::newRow("configuration file") << true;
    QTest::newRow("database") << false;
}

void tst_Kq31Plugin::importLeftForTheLiveViewKeepsTheUnit()
{
    QFETCH(bool, kq3);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    const QByteArray memory = unit->configMemory();
    QByteArray data = siteFile(*unit, "Sklep", "5555");
    if (!kq3) {
        data = withValue(s.root()->toJsonString().toUtf8(), NamePath.split(QLatin1Char('/')),
                         QStringLiteral("Sklep"));
        data = withValue(data, PasswordPath.split(QLatin1Char('/')), QStringLiteral("5555"));
    }
    s.plugin->loadConfiguration(data, true, kq3 ? s.plugin->importFilters().first() : QString());
    s.plugin->showImport();
    QTRY_COMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Sklep"));
    QCOMPARE(s.item(PasswordPath)->value().toString(), QStringLiteral("5555"));

    s.plugin->showActual();
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
    QCOMPARE(s.item(PasswordPath)->value().toString(), QStringLiteral("1234"));
    QCOMPARE(s.plugin->configurationState() & Changed, ConfigurationState());
    const QByteArray json = s.save();
    QCOMPARE(valueIn(json, NamePath).toString(), QStringLiteral("KQ31"));
    QCOMPARE(valueIn(json, PasswordPath).toString(), QStringLiteral("1234"));
    QCOMPARE(unit->configFrames.size(), 5);
    QCOMPARE(unit->configMemory().left(0x18), memory.left(0x18));
}

// A file that cannot be read: a box says why, back to the live view of the unit, editable,
// and the host's import view closed.
void tst_Kq31Plugin::failedImportReturnsToTheLiveView_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("kq3Filter");
    QTest::addColumn<QString>("box");
    QTest::newRow("configuration file")
        << QByteArray("garbage!") << true << "Chyba|Chybná délka dat souboru.";
    const QString notJson = QStringLiteral("Chyba|Neplatný formát souboru.");
    QTest::newRow("database: not JSON") << QByteArray("garbage!") << false << notJson;
    QTest::newRow("database: not an object") << QByteArray("[1]") << false << notJson;
    QTest::newRow("database: empty object") << QByteArray("{}") << false << notJson;
}

void tst_Kq31Plugin::failedImportReturnsToTheLiveView()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, kq3Filter);
    QFETCH(QString, box);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.item(NamePath)->setCurrentValue(QStringLiteral("CHATA"));
    QSignalSpy importView(s.plugin.get(), SIGNAL(enableImportSignal(bool)));
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    s.plugin->loadConfiguration(data, true, kq3Filter ? s.plugin->importFilters().first() : QString());
    s.plugin->showImport();
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(boxes(answerer), QStringList{box});
    QVERIFY(!importView.isEmpty());
    QCOMPARE(importView.last().at(0).toBool(), false);
    QAbstractItemModel* users = s.model()->usersModel();
    QVERIFY(users->flags(users->index(0, 1)).testFlag(Qt::ItemIsEditable));
    QVERIFY(s.frame->findChild<QWidget*>(QStringLiteral("moduleKQ_31__Settings"))->isEnabled());
    QVERIFY(s.frame->isEnabled());
    // The edit made before the import is still there, marked.
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("CHATA"));
    QVERIFY(s.plugin->configurationState().testFlag(Changed));
}

// Errors queued behind the one whose box is up are the same failure: one box, one disconnect.
void tst_Kq31Plugin::communicationErrorsBehindTheBoxShowNothingMore()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    QSignalSpy ended(s.plugin.get(), SIGNAL(disconnectDeviceSignal()));
    ModalAnswerer answerer;
    answerer.run([&](QWidget* box) {
        emit s.plugin->link()->communicationError();
        QCoreApplication::processEvents();
        static_cast<QDialog*>(box)->accept();
    });
    emit s.plugin->link()->communicationError();
    QVERIFY(answerer.waitForRecords(1, 10000));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList{"Chyba|Chyba komunikace se zařízením!"});
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(ended.size(), 1);
}

// The name as the unit stores it: what is typed shows in capitals, so a save read back
// finds the unit as stored.
void tst_Kq31Plugin::nameTypedInLowerCaseIsStoredAsTheUnitKeepsIt()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    auto* edit = s.frame->findChild<QLineEdit*>(QStringLiteral("leName"));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("Garage"));
    QTRY_COMPARE(edit->text(), QStringLiteral("GARAGE"));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("GARAGE"));
    const QByteArray json = s.save();
    QVERIFY2(unit->configMemory().startsWith("GARAGE"), unit->configMemory().left(24).toHex().constData());
    ModalAnswerer answerer;
    QVERIFY(s.load(json));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList());
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
}

// The host leaves while the worker waits for the first load's fill pass. Nothing of the unit has
// been read, and the database has no record of it: there is nothing to ask about storing.
void tst_Kq31Plugin::leavingDuringLoad()
{
    Watchdog watchdog(30);
    Session s;
    QVERIFY(s.start());
    s.plugin->loadConfiguration(QByteArray(), false, QString());
    QVERIFY(waitForWorkerPass(s.plugin->link()));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
    delete s.frame;
    s.frame = nullptr;
    s.plugin.reset();
    QVERIFY(kq31TestBus()->openHandleCount() == 0);
}

// Save, then the host's reload, then the host leaves before the reload returns.
void tst_Kq31Plugin::leavingAfterSaveAndReload()
{
    Watchdog watchdog(30);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.item(NamePath)->setCurrentValue(QStringLiteral("Chata"));
    KQ_31* plugin = s.plugin.get();
    QByteArray stored;
    connect(plugin, &KQ_31::requestConfigurationSaveSignal, this,
            [&](const QString& json) { stored = json.toUtf8(); });
    connect(plugin, &KQ_31::requestConfigurationLoadSignal, this,
            [&] { plugin->loadConfiguration(stored, false, QString()); });
    QSignalSpy done(plugin, SIGNAL(configurationSaveDoneSignal()));
    plugin->configurationSaveRequest();
    plugin->saveConfigurationToDevice();
    QVERIFY(QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000));
    QVERIFY(waitForWorkerPass(plugin->link()));
    delete s.frame;
    s.frame = nullptr;
    s.plugin.reset();
    QCOMPARE(unit->configFrames.size(), 5);
}

// The link's error box is up when the host leaves: the box goes with the object.
void tst_Kq31Plugin::leavingWhileTheErrorBoxIsUp()
{
    Watchdog watchdog(30);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    ModalAnswerer answerer;
    answerer.run([&](QWidget*) {
        delete s.frame;
        s.frame = nullptr;
        s.plugin.reset();
    });
    kq31TestBus()->setStatusFails(*unit, true);
    QVERIFY(QTest::qWaitFor([&] { return !s.plugin; }, 10000));
    kq31TestBus()->setStatusFails(*unit, false);
    QCOMPARE(boxes(answerer), QStringList{"Chyba|Chyba komunikace se zařízením!"});
    QVERIFY(!QApplication::activeModalWidget());
}

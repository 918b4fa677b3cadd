// The KQ-31 plug-in suite: search, sessions, reads and writes of the unit.

#include "tst_kq31plugin.h"

#include <QtTest>

using namespace kq31pluginsuite;

// Two units: one each call, then the end; a new search waits only the later wait.
void tst_Kq31Plugin::search()
{
    KQ_31 plugin;
    QStringList serials;
    for (int i = 0; i < 2; ++i) {
        const DeviceInfo* found = plugin.findConnected();
        QVERIFY(found);
        serials << found->serialNumber;
    }
    QCOMPARE(serials.size(), 2);
    QVERIFY(serials.at(0) != serials.at(1));
    QVERIFY(!plugin.findConnected());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(plugin.findConnected()); // a new search
    plugin.stopSearch();
    while (plugin.findConnected()) {
    }
    QVERIFY(clock.elapsed() < 3000);
}

void tst_Kq31Plugin::offlineSession()
{
    Session s;
    QVERIFY(s.start(SourceOffline));
    QVERIFY(!s.plugin->link());
    Item* values = find(s.root(), QStringLiteral("informations/values"));
    QCOMPARE(find(values, QStringLiteral("serial"))->value().toString(), QStringLiteral("S-OFF"));
    QCOMPARE(find(values, QStringLiteral("registerKey"))->value().toString(), QStringLiteral("RK1"));
    QCOMPARE(find(values, QStringLiteral("ownphonenumber"))->value().toString(), QStringLiteral("+420777"));

    QVERIFY(s.load(QByteArray()));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState(NotStored));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ-31")); // the default
    s.item(NamePath)->setCurrentValue(QStringLiteral("Chata"));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState(Changed));

    QSignalSpy reload(s.plugin.get(), SIGNAL(requestConfigurationLoadSignal()));
    QSignalSpy done(s.plugin.get(), SIGNAL(configurationSaveDoneSignal()));
    const QByteArray json = s.save();
    QVERIFY(json.contains("Chata"));
    QCOMPARE(reload.size(), 1);
    QCOMPARE(done.size(), 1);
    QVERIFY(s.load(json));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Chata"));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
}

// What the unit holds shows; only a real difference from the stored configuration warns. An edit
// made offline and kept over the read ("Online") is no difference of the unit's, nor does it hide
// one.
void tst_Kq31Plugin::localLoad_data()
{
    QTest::addColumn<QString>("stored"); // "", "same", "other" (the name), "power" (the power-restore choice)
    QTest::addColumn<QString>("edit");   // the name edited offline before the read; none: no edit
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::addColumn<int>("state");
    const QStringList notice{"Varování|Nastavení zařízení se liší od posledního záznamu v Historii"};
    QTest::newRow("nothing stored") << "" << QString() << QStringList() << int(NotStored);
    QTest::newRow("stored as the unit holds it") << "same" << QString() << QStringList() << 0;
    QTest::newRow("stored name differs") << "other" << QString() << notice << 0;
    // A value on an item with children (a radio group's own).
    QTest::newRow("stored power-restore choice differs") << "power" << QString() << notice << 0;
    QTest::newRow("stored as the unit holds it, the name edited")
        << "same" << QStringLiteral("CHATA") << QStringList() << int(Changed);
    QTest::newRow("stored name differs, edited to the stored one")
        << "other" << QStringLiteral("Jinde") << notice << int(Changed);
}

void tst_Kq31Plugin::localLoad()
{
    QFETCH(QString, stored);
    QFETCH(QString, edit);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(int, state);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
    QByteArray json = s.root()->toJsonString().toUtf8();
    if (stored == QLatin1String("other"))
        json = withValue(json, NamePath.split(QLatin1Char('/')), QStringLiteral("Jinde"));
    const QString powerPath = QStringLiteral("settings/gbReconnectStatus/bgRenewPower");
    const int unitPower = s.item(powerPath)->value().toInt();
    if (stored == QLatin1String("power"))
        json = withValue(json, powerPath.split(QLatin1Char('/')), 1 - unitPower);
    if (stored.isEmpty())
        json.clear();
    if (!edit.isEmpty()) {
        s.plugin->disconnectDevice();
        s.item(NamePath)->setCurrentValue(edit);
        QVERIFY(s.plugin->connectDevice(SourceLocal));
    }
    // Live values move between the two reads.
    unit->signalPercent = 40;
    unit->pulses = 7777;

    ModalAnswerer answerer;
    for (int i = 0; i < expectedBoxes.size(); ++i)
        answerer.press(QMessageBox::Ok);
    QSignalSpy history(s.plugin.get(), SIGNAL(enableHistorySignal(bool)));
    QVERIFY(s.load(json));
    QVERIFY(answerer.waitForRecords(expectedBoxes.size(), 2000));
    QTest::qWait(50);
    QCOMPARE(boxes(answerer), expectedBoxes);
    QCOMPARE(history.size(), expectedBoxes.size());
    // The unit's, always, with the edit marked over it.
    QCOMPARE(s.item(NamePath)->value().toString(), edit.isEmpty() ? QStringLiteral("KQ31") : edit);
    QCOMPARE(s.item(NamePath)->storedValue().toString(), QStringLiteral("KQ31"));
    QCOMPARE(s.item(powerPath)->value().toInt(), unitPower);
    QCOMPARE(int(s.plugin->configurationState()), state);
}

void tst_Kq31Plugin::saveWritesTheUnit()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    // The unit keeps names in capitals.
    s.item(NamePath)->setCurrentValue(QStringLiteral("CHATA"));
    QSignalSpy reload(s.plugin.get(), SIGNAL(requestConfigurationLoadSignal()));
    const QByteArray json = s.save();
    QVERIFY(json.contains("CHATA"));
    QCOMPARE(unit->configFrames.size(), 5);
    QVERIFY2(unit->configMemory().startsWith("CHATA"), unit->configMemory().left(24).toHex().constData());
    QCOMPARE(reload.size(), 1);
    // The host answers the reload with what it stored.
    QVERIFY(s.load(json));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("CHATA"));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
}

// REL1's commands are shown on the outputs page and, for the thermostat, on its own page;
// IN2's reports on the inputs page and, for the thermometer, on its own page. An edit on
// either one is what the unit gets, and a reload shows it unchanged.
void tst_Kq31Plugin::sharedTextsFromEitherPage_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("function"); // ticked first: the field is edited, else the table
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::newRow("REL1 command in the outputs table") << "moduleKQ_31::Outputs" << 0 << "leSMSTC"
                                                       << ""
                                                       << "VRATA" << 0x0F8;
    QTest::newRow("REL1 command on the thermostat page") << "moduleKQ_31::Outputs" << 0 << "leSMSTC"
                                                         << "cbActTermostat"
                                                         << "TEPLO" << 0x0F8;
    QTest::newRow("IN2 report in the inputs table") << "moduleKQ_31::Inputs" << 1 << "leSMSThermAct"
                                                    << ""
                                                    << "DVERE" << 0x0A7;
    QTest::newRow("IN2 report on the thermometer page") << "moduleKQ_31::Inputs" << 1 << "leSMSThermAct"
                                                        << "cbActFun"
                                                        << "HORKO" << 0x0A7;
}

void tst_Kq31Plugin::sharedTextsFromEitherPage()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, function);
    QFETCH(QString, text);
    QFETCH(int, offset);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    auto* view = s.frame->findChild<QAbstractItemView*>(table);
    auto* edit = s.frame->findChild<QLineEdit*>(field);
    QVERIFY(view && edit);
    const QModelIndex cell = view->model()->index(row, 2);
    if (!function.isEmpty()) {
        s.frame->findChild<QCheckBox*>(function)->click();
        QVERIFY(edit->isEnabled());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    } else {
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QCOMPARE(cell.data().toString(), text);
    QCOMPARE(edit->text(), text);

    const QByteArray json = s.save();
    QVERIFY(!json.isEmpty());
    QCOMPARE(unit->configMemory().mid(offset, text.size()), text.toLatin1());
    QCOMPARE(unit->configMemory().at(offset + text.size()), '\0');

    ModalAnswerer answerer;
    QVERIFY(s.load(json));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList());
    QCOMPARE(view->model()->index(row, 2).data().toString(), text);
    QCOMPARE(edit->text(), text);
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
}

// The counter's new value is typed and stored, but the unit never reports it back: a reload
// neither warns of a difference nor leaves the configuration marked changed.
void tst_Kq31Plugin::counterSettingsSurviveAReload()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.frame->findChild<QCheckBox*>(QStringLiteral("cbActCounter"))->click();
    auto* pulses = s.frame->findChild<QAbstractSpinBox*>(QStringLiteral("leImpCount2Unit"));
    auto* unitName = s.frame->findChild<QLineEdit*>(QStringLiteral("leCountUnits"));
    auto* newValue = s.frame->findChild<QLineEdit*>(QStringLiteral("leNewValCounter"));
    QVERIFY(pulses && unitName && newValue);
    pulses->selectAll();
    QTest::keyClicks(pulses, QStringLiteral("250"));
    QTest::keyClicks(unitName, QStringLiteral("kWh"));
    QTest::keyClicks(newValue, QStringLiteral("12,5"));

    const QByteArray json = s.save();
    QVERIFY(json.contains("12,5"));
    QCOMPARE(unit->configMemory().mid(0x15E, 5), QByteArray("kWh\x00\xFA", 5));
    QCOMPARE(unit->configMemory().at(0x163), '1');

    ModalAnswerer answerer;
    for (int load = 0; load < 2; ++load) {
        QVERIFY(s.load(json));
        QTest::qWait(50);
        QCOMPARE(boxes(answerer), QStringList());
        QCOMPARE(s.plugin->configurationState(), ConfigurationState());
        QCOMPARE(pulses->text(), QStringLiteral("250"));
        QCOMPARE(unitName->text(), QStringLiteral("kWh"));
    }
}

// IN2's delay is one setting of the unit, chosen in the inputs table and, for the
// thermometer, on its page: the choice made last is what the unit gets.
void tst_Kq31Plugin::in2DelayFromEitherPage_data()
{
    QTest::addColumn<bool>("thermometer");
    QTest::addColumn<int>("choice");
    QTest::newRow("inputs table") << false << 7;
    QTest::newRow("thermometer page") << true << 9;
}

void tst_Kq31Plugin::in2DelayFromEitherPage()
{
    QFETCH(bool, thermometer);
    QFETCH(int, choice);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    QAbstractItemModel* inputs =
        s.frame->findChild<QAbstractItemView*>(QStringLiteral("moduleKQ_31::Inputs"))->model();
    auto* delay = s.frame->findChild<QComboBox*>(QStringLiteral("cbThermoDelay"));
    QVERIFY(inputs && delay);
    const QModelIndex in2Delay = inputs->index(1, 5);
    if (thermometer) {
        s.frame->findChild<QCheckBox*>(QStringLiteral("cbActFun"))->click();
        QVERIFY(delay->isEnabled());
        delay->setCurrentIndex(choice);
    } else {
        QVERIFY(inputs->flags(in2Delay).testFlag(Qt::ItemIsEditable));
        QVERIFY(inputs->setData(in2Delay, choice));
    }
    QCOMPARE(in2Delay.data(Qt::EditRole).toInt(), choice);
    QCOMPARE(delay->currentIndex(), choice);

    const QByteArray json = s.save();
    QCOMPARE(int(unit->configMemory().at(0x0CF)), choice);
    ModalAnswerer answerer;
    QVERIFY(s.load(json));
    QTest::qWait(50);
    QCOMPARE(boxes(answerer), QStringList());
    QCOMPARE(s.plugin->configurationState(), ConfigurationState());
    QCOMPARE(in2Delay.data(Qt::EditRole).toInt(), choice);
    QCOMPARE(delay->currentIndex(), choice);
}

// The unit refuses the write: the user is told, the edit stays marked after the reload.
void tst_Kq31Plugin::failedWriteKeepsTheEdit()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.item(NamePath)->setCurrentValue(QStringLiteral("Chata"));
    unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QSignalSpy reload(s.plugin.get(), SIGNAL(requestConfigurationLoadSignal()));
    const QByteArray json = s.save();
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(boxes(answerer), QStringList{"Chyba|Zápis konfigurace do zařízení selhal!"});
    QCOMPARE(reload.size(), 1);
    unit->clearFaults();
    QVERIFY(s.load(json));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Chata"));
    QVERIFY(s.item(NamePath)->flags().testFlag(Item::Changed));
    QCOMPARE(s.plugin->configurationState(), ConfigurationState(Changed));
}

// A read that fails keeps the tree; each failure shows one box.
void tst_Kq31Plugin::failedRead_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::newRow("configuration image")
        << kq31sim::Command::Config << "Chyba|Čtení konfigurace ze zařízení selhalo!";
    QTest::newRow("unit lost") << kq31sim::Command::Status << "Chyba|Chyba komunikace se zařízením!";
}

void tst_Kq31Plugin::failedRead()
{
    QFETCH(QString, command);
    QFETCH(QString, box);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    s.item(NamePath)->setCurrentValue(QStringLiteral("Chata"));
    unit->setFault(command, Fault::Silence);
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    QVERIFY(s.load(QByteArray("{}")));
    QVERIFY(answerer.waitForRecords(1));
    QTest::qWait(100);
    QCOMPARE(boxes(answerer), QStringList{box});
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("Chata"));
    QVERIFY(s.item(NamePath)->flags().testFlag(Item::Changed));
}

// Offline, then online again without a new search, as the host's "Online" does it; the same
// after a communication error ended the session.
void tst_Kq31Plugin::reconnectWithoutSearch()
{
    Watchdog watchdog(60);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    ModalAnswerer answerer;
    s.plugin->disconnectDevice();
    QVERIFY(s.plugin->connectDevice(SourceLocal));
    unit->setConfigBytes(0x000, QByteArray("ZNOVU").leftJustified(20, '\0'));
    QVERIFY(s.load(QByteArray()));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("ZNOVU"));

    answerer.press(QMessageBox::Ok);
    kq31TestBus()->setStatusFails(*unit, true);
    QVERIFY(answerer.waitForRecords(1, 10000));
    kq31TestBus()->setStatusFails(*unit, false);
    QTest::qWait(50);
    QVERIFY(s.plugin->connectDevice(SourceLocal));
    unit->setConfigBytes(0x000, QByteArray("POTRETI").leftJustified(20, '\0'));
    QVERIFY(s.load(QByteArray()));
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("POTRETI"));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(boxes(answerer), QStringList{"Chyba|Chyba komunikace se zařízením!"});
}

// Connected again, the read keeps what was edited without the unit; what the history view put
// over the tree is no edit.
void tst_Kq31Plugin::reconnectKeepsEditsNotTheHistory()
{
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    const QString passwordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
    const QByteArray stored = withValue(s.root()->toJsonString().toUtf8(), NamePath.split(QLatin1Char('/')),
                                        QStringLiteral("SKLEP"));
    ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok); // the unit differs from what is stored
    QVERIFY(s.load(stored));
    QVERIFY(answerer.waitForRecords(1));
    s.item(passwordPath)->setCurrentValue(QStringLiteral("4321"));
    s.plugin->showHistory();
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("SKLEP"));
    s.plugin->disconnectDevice();
    QVERIFY(s.plugin->connectDevice(SourceLocal));
    QVERIFY(s.load(stored));
    QTest::qWait(100);
    QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
    QVERIFY(!s.item(NamePath)->flags().testFlag(Item::Changed));
    QCOMPARE(s.item(passwordPath)->value().toString(), QStringLiteral("4321"));
    QVERIFY(s.item(passwordPath)->flags().testFlag(Item::Changed));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
}

// A cell editor still open when the history or an import is shown closes with "Aktuální": what
// was typed stays there, marked, and is what a save writes; the read-only view shows its own
// value and takes no typing.
void tst_Kq31Plugin::openEditorStaysWithItsView_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("history") << true;
    QTest::newRow("import") << false;
}

void tst_Kq31Plugin::openEditorStaysWithItsView()
{
    QFETCH(bool, history);
    Session s;
    QVERIFY(s.start());
    QVERIFY(s.load(QByteArray()));
    ModalAnswerer answerer;
    if (history) {
        answerer.press(QMessageBox::Ok); // the unit differs from what is stored
        QVERIFY(s.load(withValue(s.root()->toJsonString().toUtf8(), NamePath.split(QLatin1Char('/')),
                                 QStringLiteral("SKLEP"))));
        QVERIFY(answerer.waitForRecords(1));
    }
    auto* table = s.frame->findChild<QAbstractItemView*>(QStringLiteral("moduleKQ_31::Inputs"));
    QVERIFY(table);
    const QModelIndex cell = table->model()->index(0, 2);
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("OTEVRENO"));

    if (history) {
        s.plugin->showHistory();
    } else {
        s.plugin->loadConfiguration(siteFile(*unit, "Sklep", "5555"), true,
                                    s.plugin->importFilters().first());
        s.plugin->showImport();
    }
    QCoreApplication::processEvents();
    QVERIFY(!table->indexWidget(cell));
    QVERIFY(cell.data().toString() != QStringLiteral("OTEVRENO"));

    s.plugin->showActual();
    QCOMPARE(cell.data().toString(), QStringLiteral("OTEVRENO"));
    QVERIFY(s.plugin->configurationState().testFlag(Changed));
    QVERIFY(s.save().contains("OTEVRENO"));
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
}

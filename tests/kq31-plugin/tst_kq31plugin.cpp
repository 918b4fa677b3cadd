#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "modalanswerer.h"
#include "model.h"
#include "outputs.h"
#include "pluginfixture.h"
#include "testenvironment.h"
#include "testplugins.h"
#include "widget.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kq31plugintest;
using kq31sim::Fault;
using moduleKQ_31::Configuration;
using testsupport::ModalAnswerer;

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                     QStringLiteral("Morvane"));
}

// A stored configuration JSON with one value replaced.
QByteArray withValue(const QByteArray& json, const QStringList& path, const QJsonValue& value)
{
    std::function<QJsonObject(QJsonObject, int)> set = [&](QJsonObject object, int depth) {
        if (depth == path.size()) {
            object.insert(QStringLiteral("_value"), value);
            return object;
        }
        object.insert(path.at(depth), set(object.value(path.at(depth)).toObject(), depth + 1));
        return object;
    };
    return QJsonDocument(set(QJsonDocument::fromJson(json).object(), 0)).toJson(QJsonDocument::Compact);
}

QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records())
        out << record.title + QLatin1Char('|') + record.text;
    return out;
}

// A configuration file of the unit: its image as hexadecimal digits.
QByteArray kq3File(QByteArray image)
{
    image.append(QByteArray(1024 - image.size(), '\0'));
    return image.toHex().toUpper();
}

const QString PasswordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
const QString Unreadable =
    QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");

// The unit's factory image with another name and password, as a configuration file.
QByteArray siteFile(const kq31sim::SimUnit& unit, const QByteArray& name, const QByteArray& password)
{
    QByteArray image = unit.configMemory();
    image.replace(0x000, 20, name.leftJustified(20, '\0'));
    image.replace(0x014, 4, password);
    image[0x150] = 30; // temperature limits of a real site, 5 to 30 °C
    image[0x151] = 5;
    return kq3File(image);
}

// The value a configuration JSON holds at a path of object names.
QJsonValue valueIn(const QByteArray& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
}

// The configuration sections of a tree's JSON: what a session shows of the unit's settings,
// without the live and session values (the information rows, the clock, the counter's history).
QJsonObject configurationPart(Item* root)
{
    QJsonObject object = QJsonDocument::fromJson(root->toJsonString().toUtf8()).object();
    object.remove(QStringLiteral("informations"));
    object.remove(QStringLiteral("events"));
    QJsonObject settings = object.value(QStringLiteral("settings")).toObject();
    settings.remove(QStringLiteral("gbTime"));
    object.insert(QStringLiteral("settings"), settings);
    QJsonObject counter = object.value(QStringLiteral("counter")).toObject();
    counter.remove(QStringLiteral("gbHistory"));
    object.insert(QStringLiteral("counter"), counter);
    return object;
}

} // namespace

class tst_Kq31Plugin : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;

private slots:
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "2");
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
        moduleKQ_31::PluginTiming timing;
        timing.firstSearchWaitMs = 3000;
        timing.laterSearchWaitMs = 300;
        moduleKQ_31::PluginTiming::set(timing);
    }

    void init()
    {
        for (int i = 0; i < 2; ++i) {
            kq31TestUnit(i)->resetToDefaults();
            kq31TestUnit(i)->clearFaults();
            kq31TestUnit(i)->configFrames.clear();
        }
        userSettings().remove(QStringLiteral("KQ-31"));
    }

    void constantAnswers()
    {
        KQ_31 plugin;
        QCOMPARE(plugin.deviceType(), QStringLiteral("KQ-31"));
        QCOMPARE(plugin.deviceInfo()->type, QStringLiteral("KQ-31"));
        QCOMPARE(plugin.version(), QStringLiteral("0.0.0.035"));
        QCOMPARE(plugin.languageBlacklist(), QSet<QString>{QStringLiteral("ru")});
        QVERIFY(!plugin.isRemoteCapable());
        QVERIFY(!plugin.listFirst());
        QVERIFY(plugin.requiresPhoneNumber());
        QVERIFY(plugin.importFilters().isEmpty()); // no model before the widget
        const VorxParameters& vorx = plugin.deviceInfo()->vorx;
        QCOMPARE(vorx.port, 0);
        QCOMPARE(vorx.enc, 1);
        QVERIFY(vorx.ms);
        QVERIFY(!vorx.sessionHack);
        QCOMPARE(KQ_31::variantText(true), QStringLiteral("1"));
        QCOMPARE(KQ_31::variantText(qint64(86340000)), QStringLiteral("86340000"));
        QCOMPARE(KQ_31::variantText(1.5), QStringLiteral("1500"));
        QCOMPARE(KQ_31::variantText(QVariant(QDate(2024, 1, 1))), QString());
    }

    // The built library as the host meets it.
    void pluginLibrary()
    {
        QPluginLoader loader(testsupport::kq31PluginPath());
        const QJsonObject meta = loader.metaData();
        QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("org.quorvalen.morvane.kq31"));
        QCOMPARE(meta.value(QStringLiteral("className")).toString(), QStringLiteral("KQ_31"));
        QObject* first = loader.instance();
        QVERIFY2(first, qPrintable(loader.errorString()));
        QCOMPARE(loader.instance(), first);
        auto* device = qobject_cast<Module::Device*>(first);
        QVERIFY(device);
        QCOMPARE(device->deviceType(), QStringLiteral("KQ-31"));
        QVERIFY(loader.unload());
    }

    void extendedSetting_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: no key
        QTest::addColumn<bool>("extended");
        QTest::newRow("no key: basic view") << QVariant() << false;
        QTest::newRow("extended") << QVariant(true) << true;
    }

    void extendedSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, extended);
        if (stored.isValid())
            userSettings().setValue(QStringLiteral("KQ-31/extended"), stored);
        {
            Session s;
            s.frame = s.plugin->createWidget();
            QVERIFY(s.frame);
            QCOMPARE(s.frame->findChild<moduleKQ_31::Inputs*>()->isExtended(), extended);
            QCOMPARE(s.frame->findChild<moduleKQ_31::Outputs*>()->isExtended(), extended);
        }
        QSettings settings = userSettings();
        QVERIFY(settings.contains(QStringLiteral("KQ-31/extended")));
        QCOMPARE(settings.value(QStringLiteral("KQ-31/extended")).toBool(), extended);
    }

    void styleSheetIsUtf8()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("styles"));
        QFile file(root.filePath(QStringLiteral("styles/KQ_57_Style.qss")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString sheet = QStringLiteral("QLabel { qproperty-text: \"Žluťoučký kůň\"; }");
        file.write(sheet.toUtf8());
        file.close();
        Session s;
        s.frame = s.plugin->createWidget();
        s.plugin->loadStyle(root.path() + QLatin1Char('/'));
        QCOMPARE(s.frame->styleSheet(), sheet);
        // A missing file leaves the sheet as it was.
        s.plugin->loadStyle(root.path() + QStringLiteral("/missing/"));
        QCOMPARE(s.frame->styleSheet(), sheet);
    }

    void tabsInOrder()
    {
        Session s;
        s.frame = s.plugin->createWidget();
        QVERIFY(s.frame);
        QCOMPARE(s.frame->objectName(), QStringLiteral("Widget"));
        auto* tabs = s.frame->findChild<QTabWidget*>();
        QVERIFY(tabs);
        QStringList titles;
        QStringList pages;
        for (int i = 0; i < tabs->count(); ++i) {
            titles << tabs->tabText(i);
            pages << QString::fromLatin1(tabs->widget(i)->metaObject()->className());
        }
        QCOMPARE(pages,
                 (QStringList{"moduleKQ_31::Users", "moduleKQ_31::Inputs", "moduleKQ_31::Outputs",
                              "moduleKQ_31::Thermometer", "moduleKQ_31::Thermostat", "moduleKQ_31::Counter",
                              "moduleKQ_31::Settings", "moduleKQ_31::Informations"}));
        QCOMPARE(titles.at(3), QStringLiteral("Teploměr"));
        QCOMPARE(titles.at(6), QStringLiteral("Nastavení"));
        QVERIFY(tabs->tabToolTip(6).contains(
            QStringLiteral("Nastavení rozšířených možností zařízení a SIM karty")));
        QCOMPARE(s.plugin->importFilters(), QStringList{QStringLiteral("Soubor KQ-31 Config (*.kq3)")});
    }

    void defaultPasswordIsASetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("factory") << QString() << "8069";
        QTest::newRow("setting") << "4321"
                                 << "4321";
    }

    void defaultPasswordIsASetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isEmpty())
            userSettings().setValue(QStringLiteral("KQ-31/defaultPassword"), stored);
        bool ok = false;
        Configuration model(&ok);
        QVERIFY(ok);
        const Item* password =
            find(model.topItem(), QStringLiteral("settings/gbPasswords/lPassword/lePassword"));
        QCOMPARE(password->defaultValue().toString(), expected);
        QCOMPARE(password->value().toString(), expected);
    }

    void brokenDescription()
    {
        QTemporaryDir dir;
        QFile real(QStringLiteral(":/KQ31.json"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        QJsonObject description = QJsonDocument::fromJson(real.readAll()).object();
        description.remove(QStringLiteral("events"));
        const QString path = dir.filePath(QStringLiteral("broken.json"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QJsonDocument(description).toJson());
        broken.close();
        QTest::ignoreMessage(QtDebugMsg, "Json does not contain events object!");
        bool ok = true;
        Configuration model(&ok, nullptr, path);
        QVERIFY(!ok);
        QVERIFY(!model.usersModel());
    }

    // Two units: one each call, then the end; a new search waits only the later wait.
    void search()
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

    void offlineSession()
    {
        Session s;
        QVERIFY(s.start(SourceOffline));
        QVERIFY(!s.plugin->link());
        Item* values = find(s.root(), QStringLiteral("informations/values"));
        QCOMPARE(find(values, QStringLiteral("serial"))->value().toString(), QStringLiteral("S-OFF"));
        QCOMPARE(find(values, QStringLiteral("registerKey"))->value().toString(), QStringLiteral("RK1"));
        QCOMPARE(find(values, QStringLiteral("ownphonenumber"))->value().toString(),
                 QStringLiteral("+420777"));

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

    // What the unit holds shows; only a real difference from the stored configuration warns.
    void localLoad_data()
    {
        QTest::addColumn<QString>("stored"); // "", "same", "other"
        QTest::addColumn<QStringList>("expectedBoxes");
        QTest::addColumn<int>("state");
        QTest::newRow("nothing stored") << "" << QStringList() << int(NotStored);
        QTest::newRow("stored as the unit holds it") << "same" << QStringList() << 0;
        QTest::newRow("stored name differs")
            << "other" << QStringList{"Varování|Nastavení zařízení se liší od posledního záznamu v Historii"}
            << 0;
    }

    void localLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expectedBoxes);
        QFETCH(int, state);
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
        QByteArray json = s.root()->toJsonString().toUtf8();
        if (stored == QLatin1String("other"))
            json = withValue(json, NamePath.split(QLatin1Char('/')), QStringLiteral("Jinde"));
        if (stored.isEmpty())
            json.clear();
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
        QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31")); // the unit's, always
        QCOMPARE(int(s.plugin->configurationState()), state);
    }

    void saveWritesTheUnit()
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
    void sharedTextsFromEitherPage_data()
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

    void sharedTextsFromEitherPage()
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
    void counterSettingsSurviveAReload()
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
    void in2DelayFromEitherPage_data()
    {
        QTest::addColumn<bool>("thermometer");
        QTest::addColumn<int>("choice");
        QTest::newRow("inputs table") << false << 7;
        QTest::newRow("thermometer page") << true << 9;
    }

    void in2DelayFromEitherPage()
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
    void failedWriteKeepsTheEdit()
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
    void failedRead_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");
        QTest::newRow("configuration image")
            << kq31sim::Command::Config << "Chyba|Čtení konfigurace ze zařízení selhalo!";
        QTest::newRow("unit lost") << kq31sim::Command::Status << "Chyba|Chyba komunikace se zařízením!";
    }

    void failedRead()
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
    void reconnectWithoutSearch()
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

    void import_data()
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
        // A failed import goes back to the live view, which shows the unit.
        QTest::newRow("configuration file unreadable") << QByteArray("XYZ") << true << "KQ31"
                                                       << "1234" << 1;
        QTest::newRow("database: names what it holds")
            << withValue("{}", NamePath.split(QLatin1Char('/')), QStringLiteral("Pudy")) << false << "Pudy"
            << "1234" << 0;
        QTest::newRow("configuration file through the database filter") << kq3File(image) << false << "KQ31"
                                                                        << "1234" << 0;
    }

    void import()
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
    void failedFirstRead_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("database holds the unit") << true;
    }

    void failedFirstRead()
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

        // A read that succeeds gives the pages back.
        unit->clearFaults();
        QVERIFY(s.load(QByteArray()));
        QVERIFY(tabs->isEnabled());
        QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
        QCOMPARE(s.plugin->configurationState(), ConfigurationState(NotStored));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    }

    // A configuration file imported offline fills the pages from the file, as in a session with
    // the unit: both trees end up the same.
    void offlineImportFillsFromTheFile()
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
    void importLeftForTheLiveViewKeepsTheUnit_data()
    {
        QTest::addColumn<bool>("kq3");
        QTest::newRow("configuration file") << true;
        QTest::newRow("database") << false;
    }

    void importLeftForTheLiveViewKeepsTheUnit()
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

    // A file that cannot be read: back to the live view of the unit, editable, and the host's
    // import view closed.
    void failedImportReturnsToTheLiveView()
    {
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        s.item(NamePath)->setCurrentValue(QStringLiteral("CHATA"));
        QSignalSpy importView(s.plugin.get(), SIGNAL(enableImportSignal(bool)));
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        s.plugin->loadConfiguration("garbage!", true, s.plugin->importFilters().first());
        s.plugin->showImport();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer), QStringList{"Chyba|Chybná délka dat souboru."});
        QVERIFY(!importView.isEmpty());
        QCOMPARE(importView.last().at(0).toBool(), false);
        QAbstractItemModel* users = s.model()->usersModel();
        QVERIFY(users->flags(users->index(0, 1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(s.frame->findChild<QWidget*>(QStringLiteral("moduleKQ_31__Settings"))->isEnabled());
        QVERIFY(s.frame->isEnabled());
        QCOMPARE(s.item(NamePath)->value().toString(), QStringLiteral("KQ31"));
    }

    // Errors queued behind the one whose box is up are the same failure: one box, one disconnect.
    void communicationErrorsBehindTheBoxShowNothingMore()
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
    void nameTypedInLowerCaseIsStoredAsTheUnitKeepsIt()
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
        QVERIFY2(unit->configMemory().startsWith("GARAGE"),
                 unit->configMemory().left(24).toHex().constData());
        ModalAnswerer answerer;
        QVERIFY(s.load(json));
        QTest::qWait(100);
        QCOMPARE(boxes(answerer), QStringList());
        QCOMPARE(s.plugin->configurationState(), ConfigurationState());
    }

    // The host leaves while the worker waits for the load's fill pass.
    void leavingDuringLoad()
    {
        Watchdog watchdog(30);
        Session s;
        QVERIFY(s.start());
        s.plugin->loadConfiguration(QByteArray(), false, QString());
        QVERIFY(waitForWorkerPass(s.plugin->link()));
        delete s.frame;
        s.frame = nullptr;
        s.plugin.reset();
        QVERIFY(kq31TestBus()->openHandleCount() == 0);
    }

    // Save, then the host's reload, then the host leaves before the reload returns.
    void leavingAfterSaveAndReload()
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
    void leavingWhileTheErrorBoxIsUp()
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
};

MORVANE_TEST_MAIN(tst_Kq31Plugin)
#include "tst_kq31plugin.moc"

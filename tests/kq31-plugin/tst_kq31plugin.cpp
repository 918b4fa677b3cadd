// The KQ-31 plug-in suite: the plug-in object, its description and its pages.

#include "tst_kq31plugin.h"

#include <QtTest>

using namespace kq31pluginsuite;

// Two units are requested because init() resets units 0 and 1 without checking them.
void tst_Kq31Plugin::initTestCase()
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

// Clears the whole KQ-31 settings group, so rows of extendedSetting() and
// defaultPasswordIsASetting() that store nothing really start without the key, whatever the row
// before left behind.
void tst_Kq31Plugin::init()
{
    for (int i = 0; i < 2; ++i) {
        kq31TestUnit(i)->resetToDefaults();
        kq31TestUnit(i)->clearFaults();
        kq31TestUnit(i)->configFrames.clear();
    }
    userSettings().remove(QStringLiteral("KQ-31"));
}

// These answers must hold on a bare object, with no widget and no unit behind it. tabsInOrder()
// shows the other side: the import filter appears once the widget exists.
void tst_Kq31Plugin::constantAnswers()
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
    // A fraction is written in thousandths, 1.5 becoming "1500", whereas a whole number is passed
    // on unscaled. A type without a text form, such as a date, gives an empty string.
    QCOMPARE(KQ_31::variantText(true), QStringLiteral("1"));
    QCOMPARE(KQ_31::variantText(qint64(86340000)), QStringLiteral("86340000"));
    QCOMPARE(KQ_31::variantText(1.5), QStringLiteral("1500"));
    QCOMPARE(KQ_31::variantText(QVariant(QDate(2024, 1, 1))), QString());
}

// The built library as the host meets it.
void tst_Kq31Plugin::pluginLibrary()
{
    // The metadata is read before instance(), so the identifier and class name are checked without
    // creating the plug-in object.
    QPluginLoader loader(testsupport::kq31PluginPath());
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QStringLiteral("org.quorvalen.morvane.kq31"));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), QStringLiteral("KQ_31"));
    QObject* first = loader.instance();
    QVERIFY2(first, qPrintable(loader.errorString()));
    // The loader owns one root object and returns it on each call. unload() at the end deletes it,
    // so neither pointer may be used after that.
    QCOMPARE(loader.instance(), first);
    auto* device = qobject_cast<Module::Device*>(first);
    QVERIFY(device);
    QCOMPARE(device->deviceType(), QStringLiteral("KQ-31"));
    QVERIFY(loader.unload());
}

void tst_Kq31Plugin::extendedSetting_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no key
    QTest::addColumn<bool>("extended");
    QTest::newRow("no key: basic view") << QVariant() << false;
    QTest::newRow("extended") << QVariant(true) << true;
}

// The session ends with the inner block, and the setting is checked only after the plug-in is
// gone. The key must exist by then even in the row that started without it, holding the basic
// view.
void tst_Kq31Plugin::extendedSetting()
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

void tst_Kq31Plugin::styleSheetIsUtf8()
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("styles"));
    // loadStyle() gets only the root folder, ending in a slash, and finds this path below it. The
    // first comparison would fail if the file had another name.
    QFile file(root.filePath(QStringLiteral("styles/KQ_57_Style.qss")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString sheet = QStringLiteral("QLabel { qproperty-text: \"Žluťoučký kůň\"; }");
    file.write(sheet.toUtf8());
    // Closing flushes the buffered text, without which loadStyle() could find an empty file.
    file.close();
    Session s;
    s.frame = s.plugin->createWidget();
    s.plugin->loadStyle(root.path() + QLatin1Char('/'));
    QCOMPARE(s.frame->styleSheet(), sheet);
    // A missing file leaves the sheet as it was.
    s.plugin->loadStyle(root.path() + QStringLiteral("/missing/"));
    QCOMPARE(s.frame->styleSheet(), sheet);
}

// Pages are identified by class name, which does not depend on the language. The two titles and
// the tooltip then check that Czech texts reach the tabs unharmed.
void tst_Kq31Plugin::tabsInOrder()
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
    QVERIFY(
        tabs->tabToolTip(6).contains(QStringLiteral("Nastavení rozšířených možností zařízení a SIM karty")));
    QCOMPARE(s.plugin->importFilters(), QStringList{QStringLiteral("Soubor KQ-31 Config (*.kq3)")});
}

void tst_Kq31Plugin::defaultPasswordIsASetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("factory") << QString() << "8069";
    QTest::newRow("setting") << "4321"
                             << "4321";
}

// The setting has to be stored before the Configuration is built. It then replaces the factory
// password both as the default and as the current value, so the two never differ in a fresh model.
void tst_Kq31Plugin::defaultPasswordIsASetting()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    if (!stored.isEmpty())
        userSettings().setValue(QStringLiteral("KQ-31/defaultPassword"), stored);
    bool ok = false;
    Configuration model(&ok);
    QVERIFY(ok);
    const Item* password = find(model.topItem(), QStringLiteral("settings/gbPasswords/lPassword/lePassword"));
    QCOMPARE(password->defaultValue().toString(), expected);
    QCOMPARE(password->value().toString(), expected);
}

// Takes the real description and removes only "events", so the failure can have no other cause.
void tst_Kq31Plugin::brokenDescription()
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
    // Must precede the constructor that logs the message. The test also fails if the message never
    // comes.
    QTest::ignoreMessage(QtDebugMsg, "Json does not contain events object!");
    // Starts as true, so the false checked below must have been written by the constructor.
    bool ok = true;
    Configuration model(&ok, nullptr, path);
    QVERIFY(!ok);
    QVERIFY(!model.usersModel());
}

MORVANE_TEST_MAIN(tst_Kq31Plugin)

/*
 * Checks how the program starts: finding its root folder, preparing the settings, choosing and
 * installing a language, and ending a start that cannot go on. Apart from the checks of en.ts and
 * of the machine data folder, each test works in its own QTemporaryDir and leads the startup code
 * there through the application folder override or by setting rootPath directly. It then compares
 * return values, stored settings, translated texts and the message boxes met. The overrides and
 * rootPath are shared by the whole process, so cleanup() resets them between tests. Where a
 * message box is expected, a ModalAnswerer is armed before the call that opens it.
 */
#include "hosttestsupport.h"
#include "keyboardmodifiers.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

using namespace core;

// Qt Test runs the private slots in the order of their declaration, takes the rows of a test from
// the slot with the same name plus _data, and calls cleanup() after every row, not just after
// every test.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void findRootPathSearchesFiveFolders_data();
    void findRootPathSearchesFiveFolders();

    void initSettings_data();
    void initSettings();
    void geometryResetDropsTheGroup();

    void loadTranslationsFallback_data();
    void loadTranslationsFallback();
    void loadsQtTranslationOfTheLanguage();
    void nothingLoadsShowsUntranslatedError();
    void shippedTranslations();
    void englishTranslationIsComplete();

    void machineDataFolderIsSystemIniWithoutSuffix();

    void startWithoutTranslationEndsWithMinusOne();
    void startWithoutPluginsSaysSoAndQuits();
};

// Runs after failed tests too, because a failing QVERIFY or QCOMPARE returns from its test
// function at once and would skip a reset written at the test's end.
void TestStartup::cleanup()
{
    platform::clearKeyboardModifiersOverride();
    setApplicationFolderOverride(QString());
    rootPath.clear();
}

void TestStartup::findRootPathSearchesFiveFolders_data()
{
    QTest::addColumn<QList<int>>("languagesAt"); // folder levels above the application folder
    QTest::addColumn<int>("expectedLevel");      // -1: not found

    // The range searched is the application folder (level 0) and its four nearest ancestors, so
    // level 4 is the last hit and level 5 must give an empty path.
    QTest::newRow("application folder") << QList<int>{0} << 0;
    QTest::newRow("fourth ancestor") << QList<int>{4} << 4;
    QTest::newRow("fifth ancestor is too far") << QList<int>{5} << -1;
    // The farther folder is listed and created first, so the expected 1 shows that nearness
    // decides and not the order of creation.
    QTest::newRow("nearest wins") << QList<int>{3, 1} << 1;
    QTest::newRow("none") << QList<int>{} << -1;
}

void TestStartup::findRootPathSearchesFiveFolders()
{
    QFETCH(QList<int>, languagesAt);
    QFETCH(int, expectedLevel);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // level 5 .. level 0 = the application folder
    QStringList levels;
    QString path = tmp.path() + QStringLiteral("/r");
    // Builds the path from the top down and prepends each step, so the index in levels equals the
    // distance from the application folder: levels.at(5) is <tmp>/r and levels.at(0) is
    // <tmp>/r/l4/l3/l2/l1/l0.
    for (int level = 5; level >= 0; --level) {
        if (level < 5)
            path += QStringLiteral("/l%1").arg(level);
        levels.prepend(path);
    }
    QVERIFY(QDir().mkpath(levels.at(0)));
    for (int level : languagesAt)
        QVERIFY(QDir().mkpath(levels.at(level) + QStringLiteral("/languages")));

    setApplicationFolderOverride(levels.at(0));
    // A found root is expected with a trailing slash; the tests that set rootPath themselves keep
    // to the same form.
    const QString expected = expectedLevel < 0 ? QString() : levels.at(expectedLevel) + '/';
    QCOMPARE(findRootPath(), expected);
}

void TestStartup::initSettings_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("storedKey"); // empty: none stored
    QTest::addColumn<bool>("cleared");

    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("no modifier keeps all") << int(Qt::NoModifier) << key << false;
    // Only Shift by itself clears the settings, and the installation key is the one entry that
    // outlives it. The next two rows hold down Ctrl to show that any other combination leaves
    // everything in place.
    QTest::newRow("shift alone clears, key survives") << int(Qt::ShiftModifier) << key << true;
    QTest::newRow("shift with ctrl clears nothing") << int(Qt::ShiftModifier | Qt::ControlModifier) << key << false;
    QTest::newRow("ctrl alone clears nothing") << int(Qt::ControlModifier) << key << false;
    QTest::newRow("new key when none") << int(Qt::NoModifier) << QString() << false;
    QTest::newRow("shift alone, no key yet") << int(Qt::ShiftModifier) << QString() << true;
}

void TestStartup::initSettings()
{
    QFETCH(int, modifiers);
    QFETCH(QString, storedKey);
    QFETCH(bool, cleared);

    QTemporaryDir tmp;
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    if (!storedKey.isEmpty())
        settings.setValue(QStringLiteral("key"), storedKey);
    settings.setValue(QStringLiteral("lastLanguage"), QStringLiteral("de"));
    settings.setValue(QStringLiteral("autoUpdate"), false);
    settings.setValue(QStringLiteral("Configurations/123"), QStringLiteral("/x.kqb"));
    settings.setValue(QStringLiteral("Geometry/main"), QByteArray("layout"));

    // Must come before initSettings(), which is expected to act on the modifiers held at that
    // moment; the override makes the result independent of the real keyboard.
    platform::setKeyboardModifiersOverride(Qt::KeyboardModifiers(modifiers));
    core::initSettings(settings);

    const QString key = settings.value(QStringLiteral("key")).toString();
    // The global installationKey and the stored value have to agree whether the key was read or
    // newly made.
    QCOMPARE(installationKey, key);
    // A new key is 32 lowercase hexadecimal digits; a stored one must come back unchanged.
    if (storedKey.isEmpty())
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(key).hasMatch(), qPrintable(key));
    else
        QCOMPARE(key, storedKey);

    QCOMPARE(settings.contains(QStringLiteral("lastLanguage")), !cleared);
    QCOMPARE(settings.contains(QStringLiteral("autoUpdate")), !cleared);
    QCOMPARE(settings.contains(QStringLiteral("Configurations/123")), !cleared);
    QCOMPARE(settings.contains(QStringLiteral("Geometry/main")), !cleared);
    // Comparing the whole key list also catches entries the four checks above don't name.
    if (cleared)
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("key")});

    // Settings that were written survive into the next start.
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value(QStringLiteral("key")).toString(), key);
}

void TestStartup::geometryResetDropsTheGroup()
{
    QTemporaryDir tmp;
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Geometry/main"), QByteArray("layout"));
    settings.setValue(QStringLiteral("Geometry/reset"), true);
    settings.setValue(QStringLiteral("autoUpdate"), false);

    core::initSettings(settings);
    // The group disappears as a whole, and the reset flag with it. The request therefore works
    // once: the second initSettings() below finds no flag and keeps the layout stored in between.
    QVERIFY(!settings.childGroups().contains(QStringLiteral("Geometry")));
    QCOMPARE(settings.value(QStringLiteral("autoUpdate")).toBool(), false);

    // Without a reset request the layouts stay.
    settings.setValue(QStringLiteral("Geometry/main"), QByteArray("layout"));
    core::initSettings(settings);
    QCOMPARE(settings.value(QStringLiteral("Geometry/main")).toByteArray(), QByteArray("layout"));
}

void TestStartup::loadTranslationsFallback_data()
{
    // In the fixtures a translated text carries the code of its file, as in "zz:Chyba", so
    // errorText shows which file is really installed and not just which code was returned.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("lastLanguage");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("errorText"); // core::Core "Chyba" after loading

    QTest::newRow("stored language") << QStringList{"en", "zz"} << "zz"
                                     << "zz"
                                     << "zz:Chyba";
    QTest::newRow("missing language falls back to English") << QStringList{"zz", "en"} << "xx"
                                                            << "en"
                                                            << "en:Chyba";
    // The files are given as zz, yy and yy is expected, so the choice goes by name and not by the
    // order of the list.
    QTest::newRow("without English the first file by name") << QStringList{"zz", "yy"} << "xx"
                                                            << "yy"
                                                            << "yy:Chyba";
    // Both ids and qtbase_aa sort before zz, so either would be taken as the first file by name if
    // it were not left out.
    QTest::newRow("ids and Qt's own files are no program language")
        << QStringList{"ids", "qtbase_aa", "zz"} << "xx"
        << "zz"
        << "zz:Chyba";
    // A file without messages still counts as loaded: the result is cs, not the English fallback,
    // and the lookup returns the source text "Chyba" itself.
    QTest::newRow("source language file without messages") << QStringList{"cs", "en"} << "cs"
                                                           << "cs"
                                                           << "Chyba";
}

void TestStartup::loadTranslationsFallback()
{
    QFETCH(QStringList, files);
    QFETCH(QString, lastLanguage);
    QFETCH(QString, expected);
    QFETCH(QString, errorText);

    QTemporaryDir tmp;
    QVERIFY(hosttest::copyFixtureQm(tmp.filePath(QStringLiteral("languages")), files));
    rootPath = tmp.path() + '/';
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastLanguage"), lastLanguage);

    // The translators must live until the last translate() call below. Their destructors remove
    // them from the application, so the next row starts with none installed.
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QCOMPARE(loadTranslations(settings, appTranslator, qtTranslator), expected);
    // The language really loaded replaces the stored one, so after a fallback from xx to en the
    // settings hold en.
    QCOMPARE(settings.value(QStringLiteral("lastLanguage")).toString(), expected);
    QCOMPARE(QCoreApplication::translate("core::Core", "Chyba"), errorText);
}

void TestStartup::loadsQtTranslationOfTheLanguage()
{
    QTemporaryDir tmp;
    QVERIFY(hosttest::copyFixtureQm(tmp.filePath(QStringLiteral("languages")), {"zz", "qtbase_zz"}));
    rootPath = tmp.path() + '/';
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastLanguage"), QStringLiteral("zz"));

    {
        // The inner scope destroys both translators while the test goes on, which lets the check
        // after it see the application without them.
        QTranslator appTranslator;
        QTranslator qtTranslator;
        QCOMPARE(loadTranslations(settings, appTranslator, qtTranslator), QStringLiteral("zz"));
        QCOMPARE(QCoreApplication::translate("qtfixture", "probe"), QStringLiteral("qtbase_zz:probe"));
    }
    // The translators leave the application with their owner.
    QCOMPARE(QCoreApplication::translate("qtfixture", "probe"), QStringLiteral("probe"));
}

void TestStartup::nothingLoadsShowsUntranslatedError()
{
    QTemporaryDir tmp;
    QVERIFY(hosttest::copyFixtureQm(tmp.filePath(QStringLiteral("languages")), {"ids", "qtbase_aa"}));
    rootPath = tmp.path() + '/';
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastLanguage"), QStringLiteral("xx"));

    testsupport::ModalAnswerer answerer;
    // The answer has to be prepared beforehand, since a modal box keeps loadTranslations() from
    // returning until someone closes it.
    answerer.press(QMessageBox::Ok);
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QCOMPARE(loadTranslations(settings, appTranslator, qtTranslator), QString());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 1);
    // With no translation installed, title and text are plain English, unlike the Czech source
    // text "Chyba" used elsewhere.
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Unable to load any language file!"));
    QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
    // A failed load leaves the stored language alone; only a successful one writes it.
    QCOMPARE(settings.value(QStringLiteral("lastLanguage")).toString(), QStringLiteral("xx"));
    QCOMPARE(QCoreApplication::translate("core::Core", "Chyba"), QStringLiteral("Chyba"));
}

void TestStartup::shippedTranslations()
{
    QTemporaryDir tmp;
    const QString languages = tmp.filePath(QStringLiteral("languages"));
    QVERIFY(QDir().mkpath(languages));
    for (const QString& code : {QStringLiteral("cs"), QStringLiteral("en")})
        QVERIFY(QFile::copy(QStringLiteral(CORE_HOST_LANGUAGE_DIR "/") + code + ".qm", languages + '/' + code + ".qm"));
    rootPath = tmp.path() + '/';
    QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);

    for (const QString& code : {QStringLiteral("cs"), QStringLiteral("en")}) {
        settings.setValue(QStringLiteral("lastLanguage"), code);
        // Declared inside the loop so that the Czech pass leaves nothing installed when the
        // English one begins.
        QTranslator appTranslator;
        QTranslator qtTranslator;
        QCOMPARE(loadTranslations(settings, appTranslator, qtTranslator), code);
        // Czech is the source language, so "Chyba" stays as it is for cs and becomes "Error" for
        // en.
        QCOMPARE(QCoreApplication::translate("core::Core", "Chyba"),
                 code == QLatin1String("en") ? QStringLiteral("Error") : QStringLiteral("Chyba"));
    }
}

void TestStartup::englishTranslationIsComplete()
{
    QFile file(QStringLiteral(CORE_HOST_TS_DIR "/en.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QStringList missing;
    int messages = 0;
    // Goes through the file once and relies on the order of a .ts file: the context name comes
    // before its messages and the source before its translation, so context and source always
    // belong to the translation being read.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            // Plural translations hold their forms in child elements, which readElementText()
            // would report as an error by default.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Vanished and obsolete entries belong to texts no longer in the sources, so they are
            // neither counted nor required.
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                continue;
            ++messages;
            // An unfinished entry counts as missing even when it already has a text.
            if (type == QLatin1String("unfinished") || text.isEmpty())
                missing << context + QStringLiteral(": ") + source;
        }
    }
    // atEnd() is also true after a parse error, so without this check a broken file would pass
    // with only its first part examined. The count below likewise rules out a pass on a file
    // without any messages.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

void TestStartup::machineDataFolderIsSystemIniWithoutSuffix()
{
    // The expected folder lies below the test sandbox, has no .ini suffix and ends with a slash.
    QCOMPARE(machineDataFolder(), testsupport::sandboxPath() + QStringLiteral("/etc/xdg/Quorvalen/Morvane/"));
}

void TestStartup::startWithoutTranslationEndsWithMinusOne()
{
    QTemporaryDir tmp;
    // Five folders deep, so the root search never leaves the temporary folder.
    const QString app = tmp.path() + QStringLiteral("/a/b/c/d/e/app");
    QVERIFY(QDir().mkpath(app));
    setApplicationFolderOverride(app);

    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    // Without a language the start ends with -1 after the one error box, and rootPath stays empty
    // because no folder searched has a languages folder.
    QCOMPARE(runApplication(*qApp, QString()), -1);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Unable to load any language file!"));
    QVERIFY(rootPath.isEmpty());
}

void TestStartup::startWithoutPluginsSaysSoAndQuits()
{
    QTemporaryDir tmp;
    const QString app = tmp.filePath(QStringLiteral("app"));
    // The cs fixture has no messages, so the box expected below shows its Czech source texts.
    QVERIFY(hosttest::copyFixtureQm(app + QStringLiteral("/languages"), {"cs"}));
    setApplicationFolderOverride(app);
    {
        // The block ends the life of this QSettings before the start, which writes its changes
        // out. clear() removes what earlier starts may have stored, the key included, so the key
        // checked at the end comes from this start.
        QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
        user.clear();
        user.setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
    }

    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    // Missing plug-ins end the program with 0, in contrast to the -1 for a missing language.
    QCOMPARE(runApplication(*qApp, QString()), 0);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Nebyly nalezeny podpůrné části programu!"));
    QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);

    // The languages folder lies directly in the application folder, so the search ends at level 0.
    QCOMPARE(rootPath, app + '/');
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Morvane 2.1.0.035"));
    QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                   QStringLiteral("Morvane"));
    // The start must have stored the same key it keeps in memory, here a new one of 32 characters.
    QCOMPARE(user.value(QStringLiteral("key")).toString(), installationKey);
    QCOMPARE(installationKey.size(), 32);
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
MORVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"

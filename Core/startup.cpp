/*
 * Brings the program up and runs it until its event loop ends. runApplication drives the steps in
 * a fixed order: findRootPath fills rootPath, which loadTranslations reads; initSettings may clear
 * the settings, so it comes before the language is taken from them; the controller then receives
 * the settings, both translators and the language. An override of the application folder affects
 * the root search if it is set before runApplication is called.
 */
#include "startup.h"

#include "core.h"
#include "keyboardmodifiers.h"
#include "quitsignals.h"
#include "version.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QUuid>

namespace core {

QString rootPath;
QString installationKey;

namespace {
QString& applicationFolderOverride()
{
    static QString folder;
    return folder;
}

// How many folders the root search tries: the application folder and its ancestors.
constexpr int rootSearchDepth = 5;
} // namespace

QString applicationFolder()
{
    const QString& override = applicationFolderOverride();
    return override.isEmpty() ? QCoreApplication::applicationDirPath() : override;
}

void setApplicationFolderOverride(const QString& folder)
{
    applicationFolderOverride() = folder;
}

void initApplication()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(QStringLiteral("Morvane ") +
                                            QString::fromLatin1(versionText).replace('_', '.'));
}

QString findRootPath()
{
    QDir dir(applicationFolder());
    for (int i = 0; i < rootSearchDepth; ++i) {
        if (dir.exists(QStringLiteral("languages")))
            return dir.absolutePath() + '/';
        // At the top of the file system there is no parent and the search ends early. Started in
        // /opt/app/bin with /opt/app/languages present, the second pass returns "/opt/app/".
        if (!dir.cdUp())
            break;
    }
    return QString();
}

void initSettings(QSettings& settings)
{
    QString heldKey;
    if (platform::onlyShiftHeld()) {
        qDebug() << "Shift pressed, clearing settings";
        // clear() removes the key too, so it is read first and written back below.
        heldKey = settings.value(QStringLiteral("key")).toString();
        settings.clear();
    }
    // Also reads in what other processes have written, so the test for a key sees the file's
    // present state.
    settings.sync();

    QString key;
    if (settings.contains(QStringLiteral("key"))) {
        key = settings.value(QStringLiteral("key")).toString();
    } else {
        key = heldKey;
        // heldKey is empty unless Shift was held and a key was stored. The UUID text has 38
        // characters; without two braces and four hyphens 32 remain.
        if (key.isEmpty())
            key = QUuid::createUuid().toString().remove('{').remove('}').remove('-');
        settings.setValue(QStringLiteral("key"), key);
        qDebug() << "Key: " << key;
    }
    installationKey = key;

    // The group includes the reset flag itself, so a reset happens once.
    if (settings.value(QStringLiteral("Geometry/reset"), false).toBool())
        settings.remove(QStringLiteral("Geometry"));
}

QString loadTranslations(QSettings& settings, QTranslator& appTranslator, QTranslator& qtTranslator)
{
    QString lang = settings.contains(QStringLiteral("lastLanguage"))
                       ? settings.value(QStringLiteral("lastLanguage")).toString()
                       : QLocale::system().bcp47Name();
    // Without a root folder there is no translation folder to look in (not "/languages").
    const QString folder = rootPath.isEmpty() ? QString() : rootPath + QStringLiteral("/languages");

    bool loaded = false;
    if (!folder.isEmpty()) {
        if (qtTranslator.load(QStringLiteral("qtbase_") + lang, folder)) {
            qDebug() << "qtbase_" + lang;
            QCoreApplication::installTranslator(&qtTranslator);
        }

        // load() shortens a name at underscores and dots, not at hyphens: a system name "en-GB"
        // without a file of its own goes to the fallback.
        loaded = appTranslator.load(lang, folder);
        if (loaded) {
            qDebug() << "language:" << lang;
        } else {
            qDebug() << "Unable to load translator" << lang;
            // Fallback: English, then the other program translations in a stable order.
            QStringList candidates{QStringLiteral("en")};
            const QStringList files =
                QDir(folder).entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
            for (const QString& file : files) {
                // A qtbase_ file would load without error and end the search with Qt's texts in
                // place of the program's.
                if (file == QLatin1String("ids.qm") || file.startsWith(QLatin1String("qtbase_")))
                    continue;
                candidates << file;
            }
            for (const QString& candidate : qAsConst(candidates)) {
                if (appTranslator.load(candidate, folder)) {
                    // "de.qm" gives "de", the form a later load expects; "en" has no dot and stays
                    // whole.
                    const int dot = candidate.lastIndexOf('.');
                    lang = dot < 0 ? candidate : candidate.left(dot);
                    qDebug() << "language:" << lang;
                    loaded = true;
                    break;
                }
                qDebug() << "Unable to load translator" << candidate;
            }
        }
    }

    // The source language's file may hold no messages at all; Qt then refuses to install
    // it although it loaded, and the texts simply stay as written. Only a failed load fails.
    if (!loaded) {
        qDebug() << "Unable to install translator";
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("Unable to load any language file!"));
        return QString();
    }
    QCoreApplication::installTranslator(&appTranslator);
    // Stores the language that really loaded, so after a fallback the next start asks for it
    // first. A failed load leaves the old value.
    settings.setValue(QStringLiteral("lastLanguage"), lang);
    return lang;
}

QString machineDataFolder()
{
    // The object serves just to learn the path: /etc/xdg/A/B.ini becomes /etc/xdg/A/B/.
    const QSettings system(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalen"),
                           QStringLiteral("Morvane"));
    QString path = system.fileName();
    if (path.endsWith(QLatin1String(".ini")))
        path.chop(4);
    return path + '/';
}

int runApplication(QApplication& app, const QString& startPath, const Core::GuiFactory& guiFactory)
{
    initApplication();
    rootPath = findRootPath();

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    initSettings(settings);

    // The controller is given pointers to the settings, the translators and start, so they are
    // declared before it and destroyed after it.
    QTranslator appTranslator;
    QTranslator qtTranslator;
    const QString language = loadTranslations(settings, appTranslator, qtTranslator);
    if (language.isEmpty())
        return -1;

    const QString start = startPath;
    const bool autoUpdate = settings.value(QStringLiteral("autoUpdate"), true).toBool();
    Core controller(&app, &settings, &appTranslator, &qtTranslator, language, autoUpdate, &start, guiFactory);

    // An installer started by the update check takes over: nothing of the program is shown.
    if (autoUpdate && controller.checkUpdatesAtStart())
        return 0;
    QTimer::singleShot(0, &controller, &Core::start);
    // A logout, a shutdown or Ctrl+C ends the event loop, so that the controller's end settles a
    // save the unit has not answered.
    QuitSignals quitSignals([&controller] { controller.quit(); });
    // On return quitSignals is destroyed before the controller its callback refers to.
    return app.exec();
}

} // namespace core

// The controller's life cycle and its configuration traffic between the plug-in and the database.
#include "core.h"

#include "configuration.h"
#include "device.h"
#include "guiinterface.h"
#include "pluginwiring.h"
#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPluginLoader>
#include <QRegExp>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTranslator>

namespace core {

Core::Core(QApplication* application, QSettings* settings, QTranslator* appTranslator,
           QTranslator* qtTranslator, const QString& language, bool autoUpdate, const QString* startPath,
           const GuiFactory& guiFactory)
    : application(application), settings(settings), appTranslator(appTranslator), qtTranslator(qtTranslator),
      language(language), autoUpdate(autoUpdate), startPath(startPath)
{
    gui.reset(guiFactory ? guiFactory(application, settings, this, autoUpdate)
                         : createGui(application, settings, this, autoUpdate));
    // Queued and string-signature connections carry these records.
    registerContractMetaTypes();
    buildLanguageMenu();
    gui->setLanguages(languages, language);
    gui->reloadStyle();
}

Core::~Core()
{
    // A save still waiting for the unit when the program ends never reached it as far as we know:
    // its record was never written.
    held.reset();
    // The chosen plug-in's widget goes first (its pages use the plug-in's model), then its root
    // object, while its library is still loaded.
    delete pluginWidget.data();
    if (device) {
        delete device;
        device = nullptr;
    }
    teardown.destroyNow();
    for (QPluginLoader* loader : qAsConst(loaders)) {
        loader->unload();
        delete loader; // no event loop runs any more to delete it later
    }
    loaders.clear();
    remoteLoaders.clear();
    // Destroying the loader object leaves its library loaded: code of the chosen
    // plug-in may still be needed by widgets that the hub destroys after us.
    delete selectedLoader;
    selectedLoader = nullptr;
}

void Core::start()
{
    if (!startPath || startPath->isEmpty()) {
        returnToInitial();
        return;
    }
    // Without plug-ins the program is already ending; the database would only raise more questions.
    if (loadPlugins())
        offlineConfigurationSelected(*startPath);
}

bool Core::databaseOpened(const DeviceInfo& record, const QString& path, bool toldUser)
{
    if (!record.type.isEmpty())
        return true;
    // Missing, unreadable, deleted as damaged, or no other file chosen: with no device type there is
    // no plug-in to hand it to, and the program must not simply end. A failure the reader already
    // put to the user gets no second box.
    qDebug() << "No device record read from" << path;
    if (!toldUser)
        QMessageBox::warning(nullptr, tr("Chyba"),
                             tr("Databázi nelze otevřít") + QStringLiteral(" ") +
                                 QDir::toNativeSeparators(path));
    if (!gui->isInitialDialogVisible())
        gui->showInitialDialog();
    return false;
}

bool Core::readDatabase(const QString& path, DeviceInfo& record,
                        InstalationInfoDialog::Installation& installation)
{
    bool toldUser = false;
    Configuration::readFile(*settings, path, true, false, &record, &installation, &toldUser);
    return databaseOpened(record, path, toldUser);
}

void Core::loadConfiguration()
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return;
    if (quitting)
        return;
    const DeviceInfo* own = plugin()->deviceInfo();
    QString path;
    QByteArray data;
    if (own && !own->serialNumber.isEmpty()) {
        data = Configuration::loadBySerial(*settings, *own, false, &path, &passwordTold);
        // A registered file that is gone is no database in use.
        if (!path.isEmpty() && !QFileInfo::exists(path))
            path.clear();
    } else {
        path = offlinePath;
        data = Configuration::readFile(*settings, offlinePath, true, false, nullptr, nullptr, nullptr,
                                       &passwordTold);
    }
    // The database reader's questions may have outlived the device work.
    if (!device)
        return;
    showConfigurationPath(path);
    plugin()->loadConfiguration(data, false, QString());
}

void Core::reloadConfiguration()
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return;
    const ConfigurationState state = plugin()->configurationState();
    if (state & (Changed | Invalid)) {
        switch (gui->askSaveChanges(state)) {
        case 0:
            // A save ends with the plug-in reading the unit again; one that failed keeps the edits.
            saveAndWait();
            return;
        case 1:
            break;
        default:
            return;
        }
        if (!device)
            return;
    }
    loadConfiguration();
}

void Core::configurationSaveRequest(bool saveAsRequested)
{
    qDebug() << Q_FUNC_INFO;
    saveAs = saveAsRequested;
    if (device)
        plugin()->configurationSaveRequest();
}

void Core::saveConfiguration(QString data)
{
    qDebug() << Q_FUNC_INFO;
    if (!device)
        return;

    bool store = true;
    if (gui->currentTabIndex() == 2) {
        const int answer = gui->askImportSave();
        // The device work may have ended while the question was open.
        if (!device)
            return;
        switch (answer) {
        case 0:
            store = false;
            break;
        case 1:
            break;
        default:
            saveAs = false;
            saveSilently = false;
            plugin()->configurationWasNotSaved();
            return;
        }
    }

    // A new save: whatever an earlier one held or still answers says nothing of this one.
    held.reset();
    writePending = false;
    writeRefused = false;
    storeFailed = false;
    if (store) {
        gui->showLoader(true, tr("Ukládání konfigurace"));
        DeviceInfo copy = plugin()->deviceInfo() ? *plugin()->deviceInfo() : DeviceInfo();
        auto prepared = std::make_unique<Configuration::Record>();
        // Only the checks and the questions: nothing is written before the plug-in says it is true.
        if (Configuration::prepareSave(*settings, copy, data, gui->installation(), saveAs, prepared.get()))
            held = std::move(prepared);
    }

    gui->showLoader(true, tr("Ukládání konfigurace"));
    if (!device || quitting) {
        // Ended, or the program ending, during the file dialog or a question: nothing is left to
        // write the unit or to end the save, and nothing is stored.
        held.reset();
        gui->showLoader(false);
        saveSilently = false;
        saveAs = false;
        return;
    }
    const bool silently = saveSilently;
    saveSilently = false;
    saveAs = false;
    if (silently) {
        // The host's own store-only save: true at once, written before the plug-in is told.
        if (held)
            writeHeldRecord(false);
        if (device)
            plugin()->configurationWasNotSaved();
    } else {
        writePending = true;
        plugin()->saveConfigurationToDevice();
    }
}

void Core::onConfigurationTaken()
{
    // Twice, late, or of a save this host did not ask to write: nothing to do.
    if (!writePending || !device) {
        qDebug() << "Configuration taken without a write waiting for it";
        return;
    }
    writePending = false;
    if (held)
        writeHeldRecord(true);
}

void Core::onSaveDone()
{
    // An earlier save's end, or the end of one that was taken or not asked to write, drops nothing.
    if (!writePending)
        return;
    writePending = false;
    writeRefused = true;
    if (held) {
        // The plug-in's box tells which: the end of a save does not.
        qDebug() << "The unit was not seen taking the configuration (refused, or the outcome is "
                    "unknown); the database is not changed";
        held.reset();
    }
}

void Core::writeHeldRecord(bool unitTookIt)
{
    std::unique_ptr<Configuration::Record> record = std::move(held);
    if (!record)
        return;
    if (!Configuration::writeRecord(*settings, *record)) {
        storeFailed = true;
        gui->showLoader(false);
        const QString path = QDir::toNativeSeparators(record->path);
        QMessageBox::warning(
            nullptr, tr("Chyba"),
            unitTookIt ? tr("Zařízení konfiguraci přijalo, ale do databáze %1 ji nebylo možné "
                            "uložit. Databáze obsahuje předchozí záznam.")
                             .arg(path)
                       : tr("Konfiguraci se nepodařilo uložit do databáze") + QStringLiteral(" ") + path);
        return;
    }
    credentialsChanged = false;
    // Without a serial number nothing registers the file: the reload after the save must find it
    // by path.
    if (record->serial.isEmpty())
        offlinePath = record->path;
    showConfigurationPath(record->path);
}

void Core::showConfigurationPath(const QString& path)
{
    shownPath = path;
    gui->setConfigurationPath(path);
}

QString Core::importFilterFor(const QStringList& filters, const QString& path, const QString& chosen)
{
    const QString name = QFileInfo(path).fileName();
    QString fallback;
    for (const QString& filter : filters) {
        const int open = filter.lastIndexOf(QLatin1Char('('));
        const int close = filter.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            continue;
        const QStringList patterns =
            filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& pattern : patterns) {
            if (!QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(name))
                continue;
            // A filter that takes any file is the reader only when nothing more specific fits.
            if (pattern != QLatin1String("*") && pattern != QLatin1String("*.*"))
                return filter;
            if (fallback.isEmpty() || filter == chosen)
                fallback = filter;
        }
    }
    return fallback;
}

void Core::configurationImportRequested()
{
    if (!device)
        return;
    if (QMessageBox::information(nullptr, tr("Varování"),
                                 tr("Import nahradí současnou konfiguraci. Pokračovat?"),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes ||
        !device)
        return;

    const QStringList filters = plugin()->importFilters();
    QString filter = filters.join(QStringLiteral(";;"));
    const QString path = Configuration::choosePath(*settings, &filter);
    if (path.isEmpty() || !device)
        return;

    if (path.endsWith(QLatin1String(".kqb"), Qt::CaseSensitive)) {
        DeviceInfo record;
        InstalationInfoDialog::Installation installation;
        bool toldUser = false;
        const QByteArray data =
            Configuration::readFile(*settings, path, false, false, &record, &installation, &toldUser);
        if (!device)
            return;
        if (data.isEmpty()) {
            if (!toldUser)
                QMessageBox::warning(nullptr, tr("Chyba"),
                                     tr("Soubor nelze přečíst") + QStringLiteral(" ") +
                                         QDir::toNativeSeparators(path));
            return;
        }
        const QString ownType = plugin()->deviceInfo() ? plugin()->deviceInfo()->type : QString();
        if (record.type != ownType) {
            QMessageBox::warning(nullptr, tr("Varování"),
                                 tr("Vybrané nastavení neodpovídá stávajícímu typu zařízení!"));
            return;
        }
        gui->enableImport(true);
        plugin()->loadConfiguration(data, true, QString());
    } else {
        // The file's name decides its reader; the dialog's filter only narrowed the list.
        filter = importFilterFor(filters, path, filter);
        if (filter.isEmpty()) {
            QMessageBox::warning(nullptr, tr("Varování"),
                                 tr("Vybrané nastavení neodpovídá stávajícímu typu zařízení!"));
            return;
        }
        const QByteArray data = Configuration::readRawFile(path);
        if (data.isEmpty()) {
            QMessageBox::warning(nullptr, tr("Chyba"),
                                 tr("Soubor nelze přečíst") + QStringLiteral(" ") +
                                     QDir::toNativeSeparators(path));
            return;
        }
        gui->enableImport(true);
        // The plug-in picks its reader by the filter.
        plugin()->loadConfiguration(data, true, filter);
    }

    // The second switch always changes the tab, so the plug-in is always told to show the import.
    {
        QSignalBlocker blocker(gui->hubObject());
        gui->showActualView();
    }
    gui->showImportView();
}

void Core::configurationExportRequested()
{
    if (!device)
        return;
    const QString filters = plugin()->exportFilters().join(QStringLiteral(";;"));
    const QString path = QFileDialog::getSaveFileName(nullptr, QString(), QString(), filters);
    if (!path.isEmpty() && device)
        plugin()->exportConfiguration(path);
}

void Core::quit()
{
    // A save answer still queued must not start another read of the unit.
    quitting = true;
    QCoreApplication::quit();
}

void Core::setAutoUpdate(bool on)
{
    autoUpdate = on;
    settings->setValue(QStringLiteral("autoUpdate"), on);
}

} // namespace core

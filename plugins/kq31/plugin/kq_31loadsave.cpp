// Loading a configuration (from the unit, a file or an import), showing the stored, actual,
// history and import views, and saving to the unit.
#include "configuration.h"
#include "connectable.h"
#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "kq_31.h"
#include "kq_31items.h"
#include "localconnector.h"
#include "model.h"
#include "outputs.h"
#include "pagefill.h"
#include "plugintiming.h"
#include "pushbuttonconnectable.h"
#include "settings.h"
#include "thermometer.h"
#include "thermostat.h"
#include "users.h"
#include "valuesnapshot.h"
#include "widget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <utility>

namespace moduleKQ_31 {

using Framework::Item;
using pluginitems::childNamed;
using pluginitems::findItem;

void KQ_31::loadConfiguration(const QByteArray& data, bool import, const QString& path)
{
    qDebug() << Q_FUNC_INFO;
    const bool readsUnit = !import && data.isEmpty() && source == SourceLocal;
    emit showLoaderSignal(true, tr("Načítání konfigurace"));
    // The overlay lets queued answers in: a session that ended meanwhile (another unit behind the
    // converter) has nothing to read, and its edits are not replaced by an empty configuration.
    if (readsUnit && source != SourceLocal) {
        emit showLoaderSignal(false, QString());
        return;
    }
    unsaved = data.isEmpty();
    if (source == SourceOffline && data.isEmpty()) {
        qDebug() << "Source is offline and configuration is empty!";
        emit enableReload(false);
        if (pageFrame)
            pageFrame->setSaveEnabled(true);
    }
    setFrameEnabled(false);
    if (!configuration)
        return;
    if (!import) {
        configuration->setDynamicConfiguration(data);
        configuration->load();
        return;
    }
    configuration->setImportData(data, path);
    emit showLoaderSignal(false, QString());
}

void KQ_31::configurationLoaded(bool ok, bool differs)
{
    const bool otherUnit = std::exchange(otherUnitFound, false) && !ok;
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    if (ok) {
        configurationKnown = true;
        if (pageFrame)
            pageFrame->setLocked(QString());
        // Read from the unit; without one, from the database again (after a save), of a new date.
        // A session whose unit failed it (a failed upload, a lost link, a failed "Online") shows
        // the database's configuration from then on, and says so as after a failed first read;
        // one the user took offline does not: the unit was read.
        if (online) {
            unitRead = true;
            unitLost = false;
            showStoredNotice(false);
        } else if (showingStored || unitLost) {
            showStoredNotice(true);
        }
    } else if (!configurationKnown) {
        showStoredOrLock();
    }
    if (settingsPage)
        settingsPage->setControls();
    if (ok && source == SourceLocal && !runStartChecks())
        return;
    if (!ok) {
        // A tree read before keeps what it showed. A lost unit has been reported by bailOut already.
        if (online && otherUnit) {
            // Nothing of the other unit was taken; the edits stay marked for the session's own.
            if (!leaveOtherUnit())
                return;
        } else if (online) {
            // A connection that never read its unit is no session with it: the pages hold the
            // database's configuration or nothing, and a save must not write that over the unit.
            if (!unitRead) {
                unitLost = true;
                disconnectDevice();
            }
            if (!runBox(QMessageBox::Critical, tr("Chyba"), tr("Čtení konfigurace ze zařízení selhalo!")))
                return;
        }
    } else if (source == SourceLocal && differs) {
        emit configurationDiffers();
    }
    if (pageFrame)
        pageFrame->show();
}

QString KQ_31::unreadableText()
{
    return tr("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");
}

QString KQ_31::databaseOnlyText()
{
    return tr("Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení "
              "zapsáno nebylo.");
}

void KQ_31::showStoredNotice(bool shown)
{
    showingStored = shown;
    if (!pageFrame)
        return;
    if (!shown) {
        pageFrame->setNotice(QString());
        return;
    }
    const QDateTime date = configuration ? configuration->storedDate() : QDateTime();
    pageFrame->setNotice(
        date.isValid()
            ? tr("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v "
                 "databázi %1.")
                  .arg(date.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")))
            : tr("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v "
                 "databázi."));
}

void KQ_31::fillFromImport(const KQ31_Config& config, Item* root)
{
    PageFill fill(config, KQ31StatusData(), KQ31SysInfo(), PageFill::Mode::Import);
    // A special function that the first pass switches writes its own texts into the table it
    // shares them with, and the temperature fields keep to the limits of the configuration
    // before: the second pass, which switches nothing, within the file's limits, puts the
    // file's values back.
    for (int pass = 0; pass < 2; ++pass) {
        fill.fillPages(root);
        if (thermometerPage)
            thermometerPage->setThermometerLimits();
    }
}

void KQ_31::showStoredOrLock()
{
    // The unit's configuration is unknown: the description's defaults must never pass for it.
    if (configuration && configuration->showStoredConfiguration()) {
        configurationKnown = true;
        showStoredNotice(true);
        return;
    }
    unsaved = false;
    if (pageFrame)
        pageFrame->setLocked(unreadableText());
}

void KQ_31::leaveViews()
{
    if (shownView == 1) {
        emit enableImportSignal(false);
        emit enableHistorySignal(false);
    } else if (shownView == 2) {
        emit enableHistorySignal(false);
        emit enableImportSignal(false);
    }
    // A host that did not turn to "Aktuální": the pages leave the view all the same.
    if (shownView != 0)
        showActual();
}

void KQ_31::showActual()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (pageFrame)
        pageFrame->closeEditors(shownView == 0);
    shownView = 0;
    // Only what the import or history view put into the tree goes: edits made here stay, for the
    // question on leaving to find.
    if (configuration) {
        configuration->leaveImport();
        configuration->leaveHistory();
    }
    if (online)
        connectUpdates();
    if (configuration)
        configuration->setEditable(true);
    if (settingsPage)
        settingsPage->setEnabled(true);
    if (pageFrame)
        pageFrame->setDiscardEnabled(true);
}

void KQ_31::showHistory()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (pageFrame)
        pageFrame->closeEditors(shownView == 0);
    shownView = 1;
    if (configuration)
        configuration->leaveImport();
    disconnectUpdates();
    if (configuration)
        configuration->setEditable(false);
    if (settingsPage)
        settingsPage->setEnabled(false);
    if (configuration)
        configuration->enterHistory();
    if (pageFrame)
        pageFrame->setDiscardEnabled(false);
}

void KQ_31::showImport()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (pageFrame)
        pageFrame->closeEditors(shownView == 0);
    disconnectUpdates();
    if (configuration)
        configuration->setEditable(false);
    if (settingsPage)
        settingsPage->setEnabled(false);
    if (configuration) {
        QPointer<KQ_31> self(this);
        const bool imported = configuration->importConfiguration();
        if (!self)
            return; // the host left while the failure's box was up
        if (!imported) {
            // Nothing was imported: back to the live view, which the failure left untouched.
            showActual();
            if (pageFrame)
                pageFrame->setEnabled(true);
            emit enableImportSignal(false);
            return;
        }
        shownView = 2;
        if (pageFrame) {
            const bool changed = configuration->topItem()->flags().testFlag(Item::Changed);
            pageFrame->setSaveEnabled(changed);
            pageFrame->setDiscardEnabled(changed);
        }
    }
    if (pageFrame) {
        pageFrame->setDiscardEnabled(false);
        pageFrame->setEnabled(true);
    }
}

void KQ_31::configurationSaveRequest()
{
    if (pageFrame && pageFrame->isLocked()) {
        // Nothing of this unit was read: the pages hold no configuration to store or write.
        if (!runBox(QMessageBox::Warning, tr("Varování"), unreadableText()))
            return;
        configurationWasNotSaved();
        return;
    }
    if (!unitConfigurationKnown()) {
        // Nothing of this unit read or loaded yet: the description's defaults are not its own.
        configurationWasNotSaved();
        return;
    }
    setFrameEnabled(false);
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    emit requestConfigurationSaveSignal(configuration ? configuration->jsonToStore() : QString());
}

void KQ_31::saveConfiguration()
{
    configurationSaveRequest();
}

void KQ_31::saveConfigurationToDevice()
{
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    lostWhileSaving = false;
    if (!configuration) {
        configurationSaved();
        return;
    }
    writingToUnit = configuration->configurationSource() != SourceOffline;
    databaseOnlySave = !writingToUnit && unitLeft;
    configuration->saveToDevice();
}

void KQ_31::configurationSaved()
{
    const bool failed = configuration && configuration->lastSaveFailed();
    const bool otherUnit = std::exchange(otherUnitFound, false) && failed;
    const bool lost = lostWhileSaving;
    const bool databaseOnly = databaseOnlySave;
    writingToUnit = false;
    lostWhileSaving = false;
    databaseOnlySave = false;
    // The unit took it, or it goes to the database only: the host stores it before anything else
    // happens (a read, a box).
    if (!failed && configuration)
        emit configurationTakenSignal();
    emit enableReload(!lost && !otherUnit);
    if (pageFrame)
        pageFrame->setSaveEnabled(failed);
    emit enableHistorySignal(false);
    emit enableImportSignal(false);
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    if (!failed) {
        // A unit gone after the write cannot be read: its session has ended.
        if (!lost)
            emit requestConfigurationLoadSignal();
        emit configurationSaveDoneSignal();
        // The title and the pages still look like the session with the unit: say where the save went.
        if (databaseOnly)
            runBox(QMessageBox::Information, tr("Informace"), databaseOnlyText());
        return;
    }
    // The end of the save first: the host drops what it held for the unit at once.
    emit configurationSaveDoneSignal();
    if (otherUnit) {
        // Nothing was written to it: the session ends with its one box, and the edits stay marked
        // for the session's own unit, which the next connect reads.
        if (configuration)
            configuration->forgetKeptEdits();
        leaveOtherUnit();
        return;
    }
    if (!runBox(QMessageBox::Critical, tr("Chyba"), tr("Zápis konfigurace do zařízení selhal!")))
        return;
    // The edits stay in the tree, marked, for another try; the reload keeps them. A unit gone
    // during the write cannot be read: its session has ended, and the next connect reads it, the
    // edits still marked then kept over it.
    if (!lost)
        emit requestConfigurationLoadSignal();
    else if (configuration)
        configuration->forgetKeptEdits();
}

void KQ_31::configurationWasNotSaved()
{
    if (configuration)
        configuration->setEditable(true);
    setFrameEnabled(true);
    emit showLoaderSignal(false, QString());
    emit configurationSaveDoneSignal();
}

void KQ_31::resetDevice()
{
    setFrameEnabled(false);
    if (!configuration)
        return;
    // Factory values are configuration; the unit's own information (IMEI, live values) stays as read.
    Framework::ValueSnapshot information(configuration->informationsItem());
    configuration->topItem()->reset(1);
    information.restore();
    if (!connector) {
        requestFactorySave();
        return;
    }
    // The pages pass the new switches on to the link, which answers by refreshing the service-SMS
    // switches from its record: the save waits until that has run, one round through the link.
    QPointer<KQ_31> self(this);
    QMetaObject::invokeMethod(
        connector,
        [self] {
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self)
                        self->requestFactorySave();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void KQ_31::requestFactorySave()
{
    if (!configuration)
        return;
    // The service-SMS switches that the link refreshed take their factory values again. The unit
    // reports a low credit only while it watches the credit, and a reached SMS limit only while it
    // counts: the record holds what the unit will hold.
    const struct
    {
        const char* report;
        const char* activation;
    } dependent[] = {{"cbSMSReportLowCredit", "cbCreditActivated"},
                     {"cbSMSReportCountLimit", "cbLimitSMSActivated"}};
    for (const auto& pair : dependent) {
        Item* report = findItem(configuration->serviceSmsItem(), QLatin1String(pair.report));
        Item* activation = findItem(configuration->settingsItem(), QLatin1String(pair.activation));
        if (!report || !activation)
            continue;
        report->setCurrentValue(activation->value().toBool() ? report->defaultValue() : QVariant(false));
    }
    emit requestConfigurationSaveSignal(configuration->jsonToStore());
}

void KQ_31::discard()
{
    if (configuration)
        configuration->discardEdits();
    emit requestConfigurationLoadSignal();
}

bool KQ_31::unitConfigurationKnown() const
{
    // Offline, a new configuration starts from the defaults by the user's choice.
    return configurationKnown || source == SourceOffline;
}

ConfigurationState KQ_31::configurationState()
{
    // Locked pages hold nothing that could be stored, nor do a unit's pages before anything was
    // read or loaded for it (the firmware update offered right after connecting): only defaults.
    if ((pageFrame && pageFrame->isLocked()) || !unitConfigurationKnown())
        return ConfigurationState();
    if (configuration) {
        const Item::State state = configuration->topItem()->flags();
        if (state.testFlag(Item::Changed))
            return ConfigurationState(Changed);
        if (state.testFlag(Item::Invalid) || state.testFlag(Item::Error))
            return ConfigurationState(Invalid);
    }
    if (unsaved)
        return ConfigurationState(NotStored);
    return ConfigurationState();
}

QStringList KQ_31::importFilters()
{
    return configuration ? configuration->importFilters() : QStringList();
}

void KQ_31::enableHistory()
{
    if (historyWarned)
        return;
    emit showLoaderSignal(false, QString());
    if (!runBox(QMessageBox::Warning, tr("Varování"),
                tr("Nastavení zařízení se liší od posledního záznamu v Historii")))
        return;
    historyWarned = true;
    emit enableHistorySignal(true);
}

void KQ_31::showErrorMsg(QString message)
{
    qDebug() << "showErrorMsg";
    runBox(QMessageBox::Warning, tr("Chyba"), message);
}

} // namespace moduleKQ_31

// Configurations between the host's database, the model and the unit.

#include "clockcheck.h"
#include "configuration.h"
#include "informations.h"
#include "inputs.h"
#include "kq_57k.h"
#include "model.h"
#include "outputs.h"
#include "settings.h"
#include "signatureconnect.h"
#include "storeddate.h"
#include "texts.h"
#include "users.h"
#include "widget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QMessageBox>
#include <QSettings>

#include <utility>

namespace moduleKQ_57K {

namespace {

const char* const SettingsGroup = "KQ-57K";
const char* const ExtendedKey = "extended";
const char* const DeviceClockFormat = "yyyy-MM-dd,HH:mm:ss";
constexpr int SettingsSection = 0;
constexpr int StatusCommandRow = 3;
constexpr int TimeSection = 3;
constexpr int ClockRow = 0;
constexpr int ClockSourceRow = 1;

bool hasFlag(const Framework::Item& item, Framework::Item::StateFlag flag)
{
    return item.flags().testFlag(flag);
}

} // namespace

void KQ_57K::readExtendedSetting()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.sync();
    settings.beginGroup(QLatin1String(SettingsGroup));
    if (settings.contains(QLatin1String(ExtendedKey)))
        _extended = settings.value(QLatin1String(ExtendedKey)).toBool();
}

void KQ_57K::writeExtendedSetting()
{
    // A library still loaded at the program's end loses its object after the application and
    // the settings machinery are gone; the choice was written when it was made.
    if (!QCoreApplication::instance())
        return;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.sync();
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QLatin1String(ExtendedKey), _extended);
    settings.sync();
}

void KQ_57K::loadConfiguration(const QByteArray& data, bool import, const QString& path)
{
    qDebug() << Q_FUNC_INFO << data.size() << "bytes, import" << import;
    emit showLoaderSignal(true, tr("Načítání nastavení"));
    _unsaved = data.isEmpty();
    if (_unsaved)
        qDebug() << "_unsaved = true;";
    if (_source == SourceOffline && data.isEmpty()) {
        qDebug() << "Source is offline and configuration is empty!";
        emit enableReload(false);
    }
    if (_widget) {
        _widget->setEnabled(false);
        _widget->clearSelections();
    }
    if (!_configuration) {
        emit showLoaderSignal(false, QString());
        return;
    }
    if (import) {
        _configuration->setImportedConfiguration(data, path);
        emit showLoaderSignal(false, QString());
        return;
    }
    _beforeRead.clear();
    if (_configurationKnown && !(_widget && _widget->isLocked()))
        _beforeRead = Framework::ValueSnapshot(&_configuration->topItem);
    _configuration->setDynamicConfiguration(data);
    watchUnitRead();
    Configuration* configuration = _configuration;
    callLink(
        configuration, &Configuration::configurationLoaded, [configuration] { configuration->load(); },
        [this] {
            if (_configuration)
                _configuration->loaded(false);
        });
}

void KQ_57K::configurationLoaded(bool state)
{
    qDebug() << Q_FUNC_INFO << state;
    // The first load's own work runs once, also when its texts save reads the unit again
    // before it has ended.
    const bool firstLoad = !_loaded;
    _loaded = true;
    const bool unitRead = std::exchange(_pendingRead, false);
    const bool endedWithSession = _readEndsWithSession;
    // A unit lost during the read has its box from bailOut already, which may still be open or
    // may have ended the session before this answer came; what was read before the loss is no
    // configuration to store or write back.
    const bool lossReported = unitRead && _lossTold;
    if ((!state || lossReported) && !_beforeRead.isEmpty()) {
        // Before any box: the pages show again what they held, edits and marks included.
        _keptEdits.clear();
        _beforeRead.restore();
    }
    _beforeRead.clear();
    // Before any box: what the user sees is the unit's values with the edits over them.
    putKeptEditsBack();
    if (_widget)
        _widget->setEnabled(true);
    if (state && !lossReported) {
        _configurationKnown = true;
        if (_source != SourceOffline)
            showStoredNotice(false);
        if (_widget) {
            _widget->setLocked(QString());
            _widget->showExtended(_extended);
        }
        if (_source == SourceRemote)
            emit requestPing(true);
        if (_source == SourceLocal)
            startTimeUpdates();
        emit showLoaderSignal(false, QString());
        if (firstLoad)
            localiseTexts(false);
        if (_source == SourceLocal && firstLoad)
            checkDeviceTime();
    } else {
        emit showLoaderSignal(false, QString());
        // A read that ends with its session has no session left to end.
        if (!endedWithSession)
            disconnectDevice();
        if (!_configurationKnown)
            showStoredOrLock();
        if (!lossReported)
            QMessageBox::critical(nullptr, tr("Chyba"), tr("Chyba načítání konfigurace!"));
        // A session started while the box was open is not this one's to end.
        if (_source == SourceOffline && !endedWithSession)
            emit connectionStateChangedSignal(ConnectionNone);
    }
}

void KQ_57K::keepMarkedEdits()
{
    _keptEdits.clear();
    // Locked pages hold the description's defaults, no edits.
    if (!_configuration || !_configurationKnown || (_widget && _widget->isLocked()))
        return;
    _keptEdits.take(&_configuration->topItem);
    if (!_keptEdits.isEmpty())
        qDebug() << "Keeping" << _keptEdits.size() << "marked edits over the read";
}

void KQ_57K::putKeptEditsBack()
{
    if (_keptEdits.isEmpty() || !_configuration)
        return;
    _keptEdits.putBack(&_configuration->topItem);
}

void KQ_57K::leaveViews()
{
    if (_view == 1) {
        emit enableImportSignal(false);
        emit enableHistorySignal(false);
    } else if (_view == 2) {
        emit enableHistorySignal(false);
        emit enableImportSignal(false);
    }
    // A host that did not turn to "Aktuální": the pages leave the view all the same.
    if (_view != 0)
        showActual();
}

QString KQ_57K::databaseOnlyText()
{
    return tr("Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení "
              "zapsáno nebylo.");
}

QString KQ_57K::unreadableText()
{
    return tr("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");
}

void KQ_57K::showStoredNotice(bool shown)
{
    _showingStored = shown;
    if (!_widget)
        return;
    if (!shown) {
        _widget->setNotice(QString());
        return;
    }
    _widget->setNotice(
        _storedDate.isValid()
            ? tr("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v "
                 "databázi %1.")
                  .arg(_storedDate.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")))
            : tr("Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v "
                 "databázi."));
}

void KQ_57K::showStoredOrLock()
{
    // The unit's configuration is unknown: the description's defaults must never pass for it.
    if (_configuration && _configuration->showStoredConfiguration()) {
        _configurationKnown = true;
        _storedDate = Framework::StoredDate::of(_configuration->dynamicConfiguration);
        showStoredNotice(true);
        return;
    }
    _unsaved = false;
    if (_configuration)
        _configuration->enableModelUpdates();
    if (_widget)
        _widget->setLocked(unreadableText());
}

void KQ_57K::deviceLoaded(bool state)
{
    qDebug() << Q_FUNC_INFO << state;
    emit showLoaderSignal(false, QString());
    if (_widget)
        _widget->setEnabled(true);
    if (state)
        localiseTexts(true);
}

void KQ_57K::localiseTexts(bool force)
{
    if (!_configuration || !_texts)
        return;
    Framework::Item* statusCommand = settingsValue(SettingsSection, StatusCommandRow);
    if (force || _texts->hasDefaultTexts())
        _texts->setLocalisedTexts();
    if (statusCommand &&
        (force || statusCommand->value(false).toString() == statusCommand->defaultValue(false).toString()))
        statusCommand->setCurrentValue(statusCommand->defaultValue(true));

    const bool changed = (statusCommand && hasFlag(*statusCommand, Framework::Item::Changed)) ||
                         (_configuration->texts && hasFlag(*_configuration->texts, Framework::Item::Changed));
    if (!changed || _source == SourceOffline)
        return;
    // A unit that no longer holds its stored record (a reset unit) is not saved over that record
    // unasked: the texts stay marked, and the record stays what the history notice points to.
    if (!force && _configuration->storedDiffers) {
        qDebug() << "Texts localised, not saved: the unit differs from its stored record";
        return;
    }
    qDebug() << "saving texts";
    requestTextsSave();
}

void KQ_57K::requestTextsSave()
{
    _textsSave = true;
    configurationSaveRequest(true);
}

void KQ_57K::watchUnitRead()
{
    // A loss told while the session still ends (its box open) is this read's too.
    if (_connected)
        _lossTold = false;
    _pendingRead = _source != SourceOffline;
}

void KQ_57K::endReadWithSession()
{
    if (!_configuration || !_configuration->readUnanswered())
        return;
    qDebug() << "The read under way ends with its session";
    _readEndsWithSession = true;
    QPointer<KQ_57K> self(this);
    _configuration->loaded(false);
    if (self)
        _readEndsWithSession = false;
}

void KQ_57K::checkDeviceTime()
{
    if (_source != SourceLocal)
        return;
    Framework::Item* clockSource = settingsValue(TimeSection, ClockSourceRow);
    const int sourceValue = clockSource ? clockSource->storedValue().toInt() : 0;
    if (sourceValue == 1 || sourceValue == 2)
        return;
    Framework::Item* clock = settingsValue(TimeSection, ClockRow);
    // The unit's own text; without a readable time there is nothing to compare.
    const QDateTime device =
        clock ? QDateTime::fromString(clock->storedValue().toString(), QLatin1String(DeviceClockFormat))
              : QDateTime();
    if (!device.isValid()) {
        qDebug() << "Device time not known, not compared";
        return;
    }
    if (!deviceClockDiffers(device, QDateTime::currentDateTime()))
        return;
    if (QMessageBox::question(nullptr, tr("Otázka"),
                              tr("Čas v zařízení se liší o více než dvě minuty proti času PC.\n"
                                 "Synchronizovat čas podle PC?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes &&
        _connector)
        QMetaObject::invokeMethod(_connector, "setTime", Qt::QueuedConnection,
                                  Q_ARG(QDateTime, QDateTime::currentDateTime()));
}

void KQ_57K::takePhoneNumber(bool markUnsaved)
{
    Framework::Item* phone = phoneNumberItem();
    if (!phone)
        return;
    const QString number = phone->value().toString();
    if (!number.isEmpty() && number != info.vorx.phone) {
        info.vorx.phone = number;
        if (markUnsaved)
            _unsaved = true;
    }
}

void KQ_57K::configurationSaveRequest()
{
    _textsSave = false;
    configurationSaveRequest(false);
}

void KQ_57K::configurationSaveRequest(bool force)
{
    qDebug() << Q_FUNC_INFO << force;
    if (!_configuration) {
        configurationWasNotSaved();
        return;
    }
    if (_widget && _widget->isLocked()) {
        // Nothing of this unit was read: the pages hold no configuration to store or write.
        QMessageBox::warning(nullptr, tr("Varování"), unreadableText());
        configurationWasNotSaved();
        return;
    }
    takePhoneNumber(false);
    const Framework::Item& root = _configuration->topItem;
    if (force || ((!_widget || _widget->validate()) && !hasFlag(root, Framework::Item::Invalid) &&
                  !hasFlag(root, Framework::Item::Error))) {
        _storingDate = QDateTime::currentDateTimeUtc();
        emit requestConfigurationSaveSignal(Framework::StoredDate::jsonToStore(root, _storingDate));
        return;
    }
    QMessageBox::warning(nullptr, tr("Varování"),
                         tr("Nelze provést uložení. Upravte prosím zvýrazněné položky"));
    configurationWasNotSaved();
}

void KQ_57K::buttonsFollowEdits()
{
    if (_widget)
        _widget->setItemState(_configuration ? _configuration->topItem.flags() : Framework::Item::State());
}

void KQ_57K::configurationWasNotSaved()
{
    qDebug() << Q_FUNC_INFO;
    _textsSave = false;
    if (_configuration)
        _configuration->setEditable(true);
    if (_widget)
        _widget->setEnabled(true);
    emit showLoaderSignal(false, QString());
    emit configurationSaveDoneSignal();
}

void KQ_57K::saveConfigurationToDevice()
{
    qDebug() << Q_FUNC_INFO;
    _unsavedBeforeWrite = _unsaved;
    _unsaved = false;
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    if (!_configuration) {
        configurationSaved(false);
        return;
    }
    Configuration* configuration = _configuration;
    _writing = true;
    callLink(
        configuration, &Configuration::configurationSaved, [configuration] { configuration->save(); },
        [this] {
            if (_configuration)
                _configuration->saved(false);
        });
}

void KQ_57K::configurationSaved(bool state)
{
    qDebug() << Q_FUNC_INFO << state;
    _writing = false;
    const bool textsSave = _textsSave;
    _textsSave = false;
    // The unit took it, or it goes to the database only: the host stores it before anything else
    // happens (the read of a local session, a box).
    if (state)
        emit configurationTakenSignal();
    // The host stores nothing of a failed write: what was not stored before is not stored now either.
    if (!state)
        _unsaved = _unsavedBeforeWrite;
    // The unit may answer reads with lines it was sent but never stored: the edits of a write it
    // did not take stay marked over every read until one it took carried them.
    if (!state && _configuration)
        _keptEdits.writeNotTaken(&_configuration->topItem);
    else if (state && _source != SourceOffline)
        _keptEdits.forgetUnconfirmed();
    emit enableReload(true);
    if (_widget) {
        _widget->setSaveEnabled(false);
        _widget->setEnabled(true);
    }
    // The edits of a save the unit did not take are still marked: they can still be stored.
    if (!state)
        buttonsFollowEdits();
    emit enableHistorySignal(false);
    emit enableImportSignal(false);
    if (_source == SourceRemote) {
        emit configurationSaveDoneSignal();
    } else {
        emit showLoaderSignal(false, QString());
        if (!state) {
            emit configurationSaveDoneSignal();
        } else if (_source == SourceOffline) {
            if (_configuration)
                _configuration->topItem.apply();
            if (_showingStored) {
                _storedDate = _storingDate;
                showStoredNotice(true);
            }
            // The title and the pages still look like the session with the unit: say where the
            // save went.
            if (_unitLeft)
                QMessageBox::information(nullptr, tr("Informace"), databaseOnlyText());
            emit configurationSaveDoneSignal();
        } else {
            // A local save ends once the unit has been read again.
            connectSignature(_configuration, "configurationLoaded(bool)", this,
                             "configurationSaveDoneSignal()", Qt::UniqueConnection);
            emit requestConfigurationLoadSignal();
        }
    }
    if (!state) {
        const QString failed = saveFailedText(textsSave);
        disconnectDevice();
        QMessageBox::critical(nullptr, tr("Chyba"), failed);
        // A session started while the box was open is not this one's to end.
        if (_source == SourceOffline)
            emit connectionStateChangedSignal(ConnectionNone);
    }
}

ConfigurationState KQ_57K::configurationState()
{
    ConfigurationState state;
    // Locked pages hold nothing that could be stored.
    if (_widget && _widget->isLocked())
        return state;
    if (_configuration) {
        takePhoneNumber(true);
        const Framework::Item& root = _configuration->topItem;
        if (hasFlag(root, Framework::Item::Changed))
            state |= Changed;
        else if (hasFlag(root, Framework::Item::Invalid) || hasFlag(root, Framework::Item::Error))
            state |= Invalid;
    }
    if (_unsaved)
        state |= NotStored;
    if (accessCodeChanged)
        state |= AccessCodeChanged;
    return state;
}

void KQ_57K::enableHistory()
{
    _unsaved = true;
    qDebug() << "_unsaved = true;";
    if (_historyNoticeShown)
        return;
    emit showLoaderSignal(false, QString());
    QMessageBox::information(nullptr, tr("Informace"),
                             tr("Nastavení zařízení se liší od posledního záznamu v Historii"));
    _historyNoticeShown = true;
    emit enableHistorySignal(true);
}

void KQ_57K::showActual()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (_widget)
        _widget->closeEditors(_view == 0);
    _view = 0;
    if (!_configuration)
        return;
    // Only what the history or an import put into the tree goes; edits made here stay, so that
    // leaving the connection can still ask about them.
    _configuration->leaveView();
    if (_widget)
        _widget->setEnabled(true);
    for (Framework::TableView* page : pages())
        page->setConfigurationSource(_source);
    if (_connected)
        connectStatus();
    _configuration->setEditable(true);
    if (_settings)
        _settings->setEnabled(true);
    if (_widget)
        _widget->setItemState(_configuration->topItem.flags());
}

void KQ_57K::showHistory()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (_widget)
        _widget->closeEditors(_view == 0);
    if (!_configuration)
        return;
    _view = 1;
    _configuration->leaveView();
    _configuration->enterView();
    disconnectStatus();
    _configuration->setEditable(false);
    if (_settings)
        _settings->setEnabled(false);
    bool differs = false;
    _configuration->applyDynamicConfiguration(&differs);
    if (differs)
        enableHistory();
    if (_widget) {
        _widget->setItemState(_configuration->topItem.flags());
        _widget->setDiscardEnabled(false);
    }
}

void KQ_57K::showImport()
{
    // An edit under way belongs to "Aktuální"; the history and an import take none.
    if (_widget)
        _widget->closeEditors(_view == 0);
    if (!_configuration)
        return;
    _configuration->leaveView();
    disconnectStatus();
    _configuration->setEditable(false);
    if (_settings)
        _settings->setEnabled(false);
    if (_configuration->importConfiguration()) {
        _view = 2;
        if (_widget) {
            _widget->setItemState(_configuration->topItem.flags());
            _widget->setDiscardEnabled(false);
            _widget->setEnabled(true);
        }
        return;
    }
    showActual();
    emit enableImportSignal(false);
    QMessageBox::warning(nullptr, tr("Varování"), tr("Chyba importu!"));
    emit requestConfigurationLoadSignal();
}

QStringList KQ_57K::importFilters()
{
    return _configuration ? _configuration->importFilters() : QStringList();
}

void KQ_57K::resetDevice()
{
    if (_widget)
        _widget->setEnabled(false);
    emit resetDeviceSignal();
    emit showLoaderSignal(true, tr("Načítání nastavení"));
    if (_configuration)
        _configuration->reloadFromDevice();
    _unsaved = true;
    qDebug() << "_unsaved = true;";
}

void KQ_57K::discard()
{
    _keptEdits.forgetUnconfirmed();
    emit requestConfigurationLoadSignal();
}

} // namespace moduleKQ_57K

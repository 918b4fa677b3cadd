/*
 * Plays a device plug-in from a script: the constructor reads a JSON behaviour file beside the
 * library, and the host's calls are then answered from those values. Each host operation first
 * goes through record(), so the call log shows what arrived and in which order. Delays are real
 * waits in a local event loop run by spin(), which stopSearch() can cut short during a search.
 * Saves end through finishSave(), at once or from a timer. The emit methods at the end raise host
 * and tunnel signals on demand and leave the log alone.
 */
#include "testdevice.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

namespace testsupport {

namespace {
// The file this copy of the library was loaded from; each copy answers its own path.
QString libraryPath()
{
    Dl_info dlInfo{};
    // The function has internal linkage, so its address lies in this very copy even when several
    // are loaded. dli_fname can be relative, hence the absolute form.
    if (dladdr(reinterpret_cast<void*>(&libraryPath), &dlInfo) && dlInfo.dli_fname)
        return QFileInfo(QFile::decodeName(dlInfo.dli_fname)).absoluteFilePath();
    return QString();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// A missing file is normal and leaves the defaults. An unreadable or malformed one adds a warning
// and leaves them too, because setBehaviour() assigns nothing on failure.
TestDevice::TestDevice()
{
    QFile file(behaviourPath());
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            qWarning() << "Test device: cannot read" << file.fileName() << file.errorString();
        else if (!setBehaviour(QString::fromUtf8(file.readAll())))
            qWarning() << "Test device: bad behaviour file" << file.fileName();
    }
    // info and configuration are working copies taken once here; a later setBehaviour() does not
    // change them. With no file, info.type becomes "KQ-TEST" and configuration "{}".
    info = behaviour.info;
    if (info.type.isEmpty())
        info.type = behaviour.deviceType;
    configuration = behaviour.configurationJson;
}

// lastWidget is a QPointer and reads null once the host has deleted the widget, so there is no
// second delete.
TestDevice::~TestDevice()
{
    if (waitLoop)
        waitLoop->quit();
    // A widget the host never took over is still ours.
    if (lastWidget && !lastWidget->parent())
        delete lastWidget.data();
}

bool TestDevice::setBehaviour(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (!doc.isObject()) {
        qWarning() << "Test device: behaviour is not a JSON object:" << error.errorString();
        return false;
    }
    behaviour = TestDeviceBehaviour::fromJson(doc.object());
    return true;
}

QString TestDevice::pluginPath() const
{
    return libraryPath();
}

QString TestDevice::behaviourPath() const
{
    return libraryPath() + QStringLiteral(".json");
}

// The entry is in the log before callRecorded() goes out, so a directly connected slot already
// finds it in callLog(). Arguments are joined as they stand; commas inside JSON data look like
// separators.
void TestDevice::record(const QString& operation, const QStringList& arguments)
{
    const QString entry = operation + '(' + arguments.join(',') + ')';
    log.append(entry);
    emit callRecorded(entry);
}

QStringList TestDevice::callLog() const
{
    return log;
}

void TestDevice::clearCallLog()
{
    log.clear();
}

int TestDevice::callCount(const QString& operation) const
{
    // The bracket makes the name match in full: "vorxBulkFile" does not count
    // "vorxBulkFileRecieved(01)".
    const QString prefix = operation + '(';
    int count = 0;
    for (const QString& entry : log)
        count += entry.startsWith(prefix) ? 1 : 0;
    return count;
}

// Waits while events keep running, so the host can call back in, for example with stopSearch().
// With ms of 0 or less no loop runs. Only a stoppable wait heeds stopRequested, and it leaves the
// flag set for findConnected() to clear.
bool TestDevice::spin(int ms, bool stoppable)
{
    if (stoppable && stopRequested)
        return false;
    if (ms > 0) {
        QEventLoop loop;
        // The loop is the timer's context object, so a wait that ends early takes its pending
        // timeout with it.
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QEventLoop* outer = waitLoop;
        if (stoppable)
            waitLoop = &loop;
        loop.exec();
        // The loop lives on this stack frame, so waitLoop must stop pointing at it before the
        // block ends.
        waitLoop = outer;
    }
    return !(stoppable && stopRequested);
}

// Hands out one device per call and null at the end. With two devices and a stop during the wait
// for the second, the calls give the first device, then null, then the first device again. The
// returned pointer refers to current, which the next find overwrites.
const DeviceInfo* TestDevice::findConnected()
{
    record(QStringLiteral("findConnected"));
    if (searchIndex < behaviour.devices.size()) {
        // A copy, because setBehaviour() may replace the list while spin() runs events.
        const TestDeviceBehaviour::FoundDevice found = behaviour.devices.at(searchIndex);
        if (spin(found.delayMs, true)) {
            current = found.info;
            if (current.type.isEmpty())
                current.type = behaviour.deviceType;
            ++searchIndex;
            return &current;
        }
    } else {
        spin(behaviour.searchEndDelayMs, true);
    }
    // The search is over: the next call starts a new one.
    searchIndex = 0;
    // Cleared only here, so a stop that arrives between two calls still ends the next one.
    stopRequested = false;
    return nullptr;
}

void TestDevice::stopSearch()
{
    record(QStringLiteral("stopSearch"));
    // The flag must be set before the loop quits, since spin() reads it afterwards to tell a stop
    // from a timeout.
    stopRequested = true;
    if (waitLoop)
        waitLoop->quit();
}

QWidget* TestDevice::createWidget()
{
    record(QStringLiteral("createWidget"), {language});
    if (!behaviour.createWidget)
        return nullptr;
    // Made without a parent: the host takes it over by giving it one, and the destructor checks
    // for that.
    auto* widget = new QWidget;
    widget->setObjectName(behaviour.widgetObjectName);
    lastWidget = widget;
    return widget;
}

void TestDevice::loadStyle(const QString& rootPath)
{
    record(QStringLiteral("loadStyle"), {rootPath});
}

// Import data is only parked until showImport() applies it, and a second import before that
// replaces the first. Empty data in a plain load leaves the current configuration as it is.
void TestDevice::loadConfiguration(const QByteArray& data, bool import, const QString& path)
{
    record(QStringLiteral("loadConfiguration"), {QString::fromUtf8(data), boolText(import), path});
    if (import) {
        importedData = data;
        importPending = true;
    } else if (!data.isEmpty()) {
        configuration = QString::fromUtf8(data);
    }
}

void TestDevice::disconnectDevice()
{
    record(QStringLiteral("disconnectDevice"));
}

bool TestDevice::connectDevice(ConfigurationSource source)
{
    record(QStringLiteral("connectDevice"), {QString::number(int(source)), info.serialNumber});
    // An answer left from an earlier session must not count, so openResult is reset before the
    // signal. Only a true answer given during the emission connects; both 0 and -1 return false.
    // connectResult and connectDelayMs play no part on this path.
    if (behaviour.remoteMode && source == SourceRemote) {
        // The host's tunnel answers vorxOpenResult() while the open signal is still being emitted.
        openResult = -1;
        emit openVorxSignal();
        return openResult == 1;
    }
    // Not stoppable, so stopSearch() neither shortens this wait nor changes the result.
    spin(behaviour.connectDelayMs, false);
    return behaviour.connectResult;
}

QString TestDevice::version()
{
    record(QStringLiteral("version"));
    return behaviour.version;
}

// Points at the live member, so what the host writes there shows up later, such as the serial
// number connectDevice() logs.
DeviceInfo* TestDevice::deviceInfo()
{
    record(QStringLiteral("deviceInfo"));
    return &info;
}

void TestDevice::finishSave(bool taken)
{
    // taken is captured by value because the lambda may run after this method has returned.
    const auto end = [this, taken] {
        if (taken)
            emit configurationTakenSignal();
        emit configurationSaveDoneSignal();
    };
    // Without saveDoneLater the signals go out before the host's save call returns.
    if (!behaviour.saveDoneLater) {
        end();
        return;
    }
    // With this as context, the timeout is dropped if the device is destroyed first. A delay of 0
    // still waits for the event loop.
    QTimer::singleShot(behaviour.saveDoneDelayMs, this, end);
}

void TestDevice::saveConfigurationToDevice()
{
    record(QStringLiteral("saveConfigurationToDevice"));
    // The unit's acceptance is reported now, so finishSave() gets false to avoid saying it twice.
    // With saveDoneLater and a delay of 200, the taken signal comes inside this call and the done
    // signal about 200 ms later.
    if (behaviour.writeTaken && behaviour.takenAtOnce) {
        emit configurationTakenSignal();
        finishSave(false);
        return;
    }
    finishSave(behaviour.writeTaken);
}

void TestDevice::configurationWasNotSaved()
{
    record(QStringLiteral("configurationWasNotSaved"));
    emit showLoaderSignal(false, QString());
    finishSave(false);
}

void TestDevice::languageChanged()
{
    record(QStringLiteral("languageChanged"), {language});
}

void TestDevice::showActual()
{
    record(QStringLiteral("showActual"));
}

void TestDevice::showHistory()
{
    record(QStringLiteral("showHistory"));
}

// Clearing importPending makes an import apply once; a repeated call cannot overwrite a
// configuration loaded since.
void TestDevice::showImport()
{
    record(QStringLiteral("showImport"));
    if (importPending) {
        configuration = QString::fromUtf8(importedData);
        importPending = false;
    }
}

bool TestDevice::isRemoteCapable()
{
    record(QStringLiteral("isRemoteCapable"));
    return behaviour.remoteCapable;
}

bool TestDevice::requiresPhoneNumber()
{
    record(QStringLiteral("requiresPhoneNumber"));
    return behaviour.requiresPhoneNumber;
}

void TestDevice::resetDevice()
{
    record(QStringLiteral("resetDevice"));
}

void TestDevice::unusedSlot18(int value)
{
    record(QStringLiteral("unusedSlot18"), {QString::number(value)});
}

ConfigurationState TestDevice::configurationState()
{
    record(QStringLiteral("configurationState"));
    return ConfigurationState(behaviour.configurationState);
}

QStringList TestDevice::importFilters()
{
    record(QStringLiteral("importFilters"));
    return behaviour.importFilters;
}

QStringList TestDevice::exportFilters()
{
    record(QStringLiteral("exportFilters"));
    return behaviour.exportFilters;
}

FirmwareCheckResult TestDevice::checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath)
{
    record(QStringLiteral("checkFirmware"), {firmwarePath});
    oldOut = behaviour.firmwareOld;
    newOut = behaviour.firmwareNew;
    return FirmwareCheckResult(behaviour.firmwareCheck);
}

// Forwards with an empty path, so the log gets a single "checkFirmware()" entry.
FirmwareCheckResult TestDevice::checkFirmware(QString& oldOut, QString& newOut)
{
    return checkFirmware(oldOut, newOut, QString());
}

void TestDevice::exportConfiguration(const QString& path)
{
    record(QStringLiteral("exportConfiguration"), {path});
}

bool TestDevice::listFirst()
{
    record(QStringLiteral("listFirst"));
    return behaviour.listFirst;
}

QSet<QString> TestDevice::languageBlacklist()
{
    record(QStringLiteral("languageBlacklist"));
    // Turning the list into a set drops duplicates and the order given in the JSON.
    return QSet<QString>(behaviour.languageBlacklist.cbegin(), behaviour.languageBlacklist.cend());
}

QString TestDevice::deviceType()
{
    record(QStringLiteral("deviceType"));
    return behaviour.deviceType;
}

// Hex keeps binary data readable in the log: bytes 01 and AB are logged as
// "vorxTalkRecieved(01ab)".
void TestDevice::vorxTalkRecieved(const QByteArray& recieved)
{
    record(QStringLiteral("vorxTalkRecieved"), {QString::fromLatin1(recieved.toHex())});
}

// The stored answer matters only to a connectDevice() that is emitting openVorxSignal() right now.
void TestDevice::vorxOpenResult(bool opened)
{
    record(QStringLiteral("vorxOpenResult"), {boolText(opened)});
    openResult = opened ? 1 : 0;
}

void TestDevice::vorxBulkFileRecieved(const QByteArray& file)
{
    record(QStringLiteral("vorxBulkFileRecieved"), {QString::fromLatin1(file.toHex())});
}

void TestDevice::vorxBulkFileUploaded(bool state)
{
    record(QStringLiteral("vorxBulkFileUploaded"), {boolText(state)});
}

void TestDevice::exportHistory()
{
    record(QStringLiteral("exportHistory"));
}

bool TestDevice::uploadFirmware(QString path)
{
    record(QStringLiteral("uploadFirmware"), {path});
    return behaviour.uploadResult;
}

bool TestDevice::uploadFirmware()
{
    return uploadFirmware(QString());
}

void TestDevice::configurationSaveRequest()
{
    record(QStringLiteral("configurationSaveRequest"));
    emit requestConfigurationSaveSignal(configuration);
}

// Like the emitters below, this adds no log entry of its own; the log holds what the host called.
void TestDevice::emitShowLoader(bool show, const QString& text)
{
    emit showLoaderSignal(show, text);
}

// One timer is created on first use and reused, so later calls restart it with the new interval
// and send the same pointer. It is already running when the signal goes out.
void TestDevice::emitSetLoaderTimer(int intervalMs)
{
    if (!loaderTimer)
        loaderTimer = new QTimer(this);
    loaderTimer->start(intervalMs);
    emit setLoaderTimer(loaderTimer);
}

void TestDevice::emitSetLoaderMax(int max)
{
    emit setLoaderMax(max);
}

void TestDevice::emitSetLoaderValue(int value)
{
    emit setLoaderValue(value);
}

void TestDevice::emitInputStates(const QList<IoState>& states)
{
    emit inputStatesSignal(states);
}

void TestDevice::emitOutputStates(const QList<IoState>& states)
{
    emit outputStatesSignal(states);
}

void TestDevice::emitConnectionStateChanged(ConnectionState state)
{
    emit connectionStateChangedSignal(state);
}

// Leaves info untouched, so deviceInfo() keeps answering with the old record.
void TestDevice::emitDeviceInfoChanged(const DeviceInfo& device)
{
    emit deviceInfoChanged(device);
}

// Sends the given text; the stored configuration stays as it was.
void TestDevice::emitRequestConfigurationSave(const QString& json)
{
    emit requestConfigurationSaveSignal(json);
}

void TestDevice::emitRequestConfigurationLoad()
{
    emit requestConfigurationLoadSignal();
}

void TestDevice::emitConfigurationTaken()
{
    emit configurationTakenSignal();
}

// Independent of finishSave(): a done signal already waiting on its timer still follows.
void TestDevice::emitConfigurationSaveDone()
{
    emit configurationSaveDoneSignal();
}

void TestDevice::emitEnableReload(bool enable)
{
    emit enableReload(enable);
}

void TestDevice::emitEnableHistory(bool enable)
{
    emit enableHistorySignal(enable);
}

void TestDevice::emitEnableImport(bool enable)
{
    emit enableImportSignal(enable);
}

void TestDevice::emitHistoryAvaliable(bool available)
{
    emit historyAvaliable(available);
}

void TestDevice::emitShowInstallationInfo()
{
    emit showInstallationInfo();
}

void TestDevice::emitFlashIndicator()
{
    emit flashIndicator();
}

void TestDevice::emitClose(bool hard, bool silent)
{
    emit close(hard, silent);
}

// Unlike a remote connectDevice(), this does not evaluate the tunnel's answer.
void TestDevice::emitOpenVorx()
{
    emit openVorxSignal();
}

void TestDevice::emitSendToVorx(const QByteArray& data)
{
    emit sendToVorxSignal(data);
}

void TestDevice::emitBulkDownloadToBeStarted()
{
    emit bulkDownloadToBeStartedSignal();
}

void TestDevice::emitCloseVorx()
{
    emit closeVorxSignal();
}

void TestDevice::emitUploadBulk(const QByteArray& data, int a, int b)
{
    emit uploadBulk(data, a, b);
}

} // namespace testsupport

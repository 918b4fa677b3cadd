/*
 * Declares a plug-in object that stands in for a real device and does what its behaviour data
 * says. The host drives it through the Module::Device overrides and slots, and it answers through
 * signals. Tests steer the same object by name through the invokable methods, which read the log,
 * swap the behaviour or raise a signal. The private fields carry state between calls, such as the
 * place in a search, a pending import and the current configuration.
 */
#pragma once

// The test device plug-in's root object. Its behaviour and the way tests drive it are
// described in testdevicebehaviour.h.

#include "device.h"
#include "testdevicebehaviour.h"

#include <QObject>
#include <QPointer>

// Forward declarations are enough for the pointers here; the source file includes the full types.
class QEventLoop;
class QTimer;
class QWidget;

namespace testsupport {

// QObject has to be the first base class, as moc requires. Q_INTERFACES lets qobject_cast find the
// Module::Device part of the object.
class TestDevice : public QObject, public Module::Device
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID Module_Device_iid FILE "testdevice.json")
    Q_INTERFACES(Module::Device)
public:
    // Takes no arguments because Qt's plug-in loader creates the root object itself.
    TestDevice();
    ~TestDevice() override;

    // The result belongs to this object and holds until a later call finds another device; null
    // ends a search.
    const DeviceInfo* findConnected() override;
    // Returns null when the behaviour says so, so callers need to check.
    QWidget* createWidget() override;
    void loadStyle(const QString& rootPath) override;
    void loadConfiguration(const QByteArray& data, bool import, const QString& path) override;
    void disconnectDevice() override;
    bool connectDevice(ConfigurationSource source) override;
    QString version() override;
    DeviceInfo* deviceInfo() override;
    void saveConfigurationToDevice() override;
    void configurationWasNotSaved() override;
    void languageChanged() override;
    void showActual() override;
    void showHistory() override;
    void showImport() override;
    bool isRemoteCapable() override;
    bool requiresPhoneNumber() override;
    void resetDevice() override;
    void unusedSlot18(int value) override;
    void stopSearch() override;
    ConfigurationState configurationState() override;
    QStringList importFilters() override;
    QStringList exportFilters() override;
    void exportConfiguration(const QString& path) override;
    bool listFirst() override;
    QSet<QString> languageBlacklist() override;
    QString deviceType() override;

    // Invokable so that a test holding only a QObject pointer can call these by name, without
    // linking to the class. Renaming one breaks such calls at run time, not at build time.
    Q_INVOKABLE QStringList callLog() const;
    Q_INVOKABLE void clearCallLog();
    Q_INVOKABLE int callCount(const QString& operation) const;
    Q_INVOKABLE bool setBehaviour(const QString& json);
    Q_INVOKABLE QString behaviourPath() const;
    Q_INVOKABLE QString pluginPath() const;

    Q_INVOKABLE void emitShowLoader(bool show, const QString& text);
    Q_INVOKABLE void emitSetLoaderTimer(int intervalMs);
    Q_INVOKABLE void emitSetLoaderMax(int max);
    Q_INVOKABLE void emitSetLoaderValue(int value);
    Q_INVOKABLE void emitInputStates(const QList<IoState>& states);
    Q_INVOKABLE void emitOutputStates(const QList<IoState>& states);
    Q_INVOKABLE void emitConnectionStateChanged(ConnectionState state);
    Q_INVOKABLE void emitDeviceInfoChanged(const DeviceInfo& device);
    Q_INVOKABLE void emitRequestConfigurationSave(const QString& json);
    Q_INVOKABLE void emitRequestConfigurationLoad();
    Q_INVOKABLE void emitConfigurationTaken();
    Q_INVOKABLE void emitConfigurationSaveDone();
    Q_INVOKABLE void emitEnableReload(bool enable);
    Q_INVOKABLE void emitEnableHistory(bool enable);
    Q_INVOKABLE void emitEnableImport(bool enable);
    Q_INVOKABLE void emitHistoryAvaliable(bool available);
    Q_INVOKABLE void emitShowInstallationInfo();
    Q_INVOKABLE void emitFlashIndicator();
    Q_INVOKABLE void emitClose(bool hard, bool silent);
    Q_INVOKABLE void emitOpenVorx();
    Q_INVOKABLE void emitSendToVorx(const QByteArray& data);
    Q_INVOKABLE void emitBulkDownloadToBeStarted();
    Q_INVOKABLE void emitCloseVorx();
    Q_INVOKABLE void emitUploadBulk(const QByteArray& data, int a, int b);

public slots:
    // The spelling follows the base class, and string-based connections depend on it too.
    void vorxTalkRecieved(const QByteArray& recieved) override;
    void vorxOpenResult(bool opened) override;
    void vorxBulkFileRecieved(const QByteArray& file) override;
    void vorxBulkFileUploaded(bool state) override;
    void exportHistory() override;
    bool uploadFirmware(QString path) override;
    // An overload without a path, not an override; it forwards to the virtual one.
    bool uploadFirmware();
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath) override;
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut);
    void configurationSaveRequest() override;

signals:
    // Sent for each log entry before the operation does its work, so a test can react in the
    // middle of a call.
    void callRecorded(const QString& entry);

    // host wiring
    void showLoaderSignal(bool show, QString text);
    // The timer stays a child of this object, so receivers must not delete it.
    void setLoaderTimer(const QTimer* timer);
    void setLoaderMax(int max);
    void setLoaderValue(int value);
    void inputStatesSignal(QList<IoState> states);
    void outputStatesSignal(QList<IoState> states);
    void connectionStateChangedSignal(ConnectionState state);
    void deviceInfoChanged(DeviceInfo device);
    void requestConfigurationSaveSignal(QString json);
    void requestConfigurationLoadSignal();
    // For a save that the unit takes, this comes before configurationSaveDoneSignal(). A done
    // signal alone means nothing was reported as taken.
    void configurationTakenSignal();
    void configurationSaveDoneSignal();
    void enableReload(bool enable);
    void enableHistorySignal(bool enable);
    void enableImportSignal(bool enable);
    void historyAvaliable(bool available);
    void showInstallationInfo();
    void flashIndicator();
    void close(bool hard, bool silent);

    // tunnel wiring
    void openVorxSignal();
    void sendToVorxSignal(QByteArray data);
    void bulkDownloadToBeStartedSignal();
    void closeVorxSignal();
    void uploadBulk(QByteArray data, int a, int b);

private:
    // Without arguments the entry is the name with empty brackets, such as "version()".
    void record(const QString& operation, const QStringList& arguments = QStringList());
    // Spins a local event loop for that long; false when stopSearch() ended it.
    bool spin(int ms, bool stoppable);
    // Ends a save; `taken`: the unit took it, said before the end unless already said.
    void finishSave(bool taken);

    // Replaced as a whole by setBehaviour(), possibly while a wait is running.
    TestDeviceBehaviour behaviour;
    int openResult = -1; // the tunnel's answer during a remote connect: -1 none yet, 0 or 1
    QString behaviourError;
    QStringList log;
    // Index of the next entry in behaviour.devices; at or past the end, the next search call
    // finishes the search.
    int searchIndex = 0;
    // Set by stopSearch() and cleared when findConnected() returns null.
    bool stopRequested = false;
    // Storage behind the pointer findConnected() returns.
    DeviceInfo current;
    // Text sent on configurationSaveRequest(); changed by plain loads and applied imports.
    QString configuration;
    QByteArray importedData;
    // True from an import load until showImport() has used importedData.
    bool importPending = false;
    // The innermost stoppable wait, or null when none runs; it points to a loop on the stack of
    // spin() and is not owned.
    QEventLoop* waitLoop = nullptr;
    // Created on first use with this object as parent, which deletes it.
    QTimer* loaderTimer = nullptr;
    // Tracks the newest widget without owning it, and turns null when the host deletes it.
    QPointer<QWidget> lastWidget;
};

} // namespace testsupport

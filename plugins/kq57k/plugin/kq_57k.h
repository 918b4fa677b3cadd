#pragma once

#include "connector.h"
#include "device.h"
#include "item.h"
#include "markededits.h"
#include "objectsconnector.h"
#include "valuesnapshot.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace Framework {
class Item;
class TableView;
class Widget;
} // namespace Framework

namespace moduleKQ_57K {

class Configuration;
class Events;
class Informations;
class Inputs;
class Outputs;
class Settings;
class Texts;
class Users;

// The KQ-57K plug-in's root object: the host's Module::Device. Owns the configuration model,
// the session's connector and the worker thread of the local link; wires pages, model,
// connector and host by signal signatures and keeps the unit's live values on the pages.
class KQ_57K : public QObject, public Module::Device
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quorvalen.morvane.kq57k")
    Q_INTERFACES(Module::Device)
public:
    KQ_57K();
    ~KQ_57K() override;

    const DeviceInfo* findConnected() override;
    QWidget* createWidget() override;
    void loadStyle(const QString& rootPath) override;
    void loadConfiguration(const QByteArray& data, bool import, const QString& path) override;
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
    void stopSearch() override;
    ConfigurationState configurationState() override;
    QStringList importFilters() override;
    bool listFirst() override;
    QString deviceType() override;

    // The session's connector; null between sessions.
    Connector* connector() const { return _connector; }
    Configuration* configuration() const { return _configuration; }

    // Sets the waits of this library's link and device object (its own copies when loaded as
    // a plug-in): keys are the field names of LinkTiming and PluginTiming, values in
    // milliseconds (reopenTries a count). An empty map restores every default. False for an
    // unknown key; nothing is changed then.
    Q_INVOKABLE bool setTimings(const QVariantMap& values);

    // The file the update client downloads: KQ-57K.gwp in the firmware folder.
    QString defaultFirmwarePath() const;
    // Whether a file's version text is newer than the unit's.
    bool isNewerFirmware(const QString& newVersion) const;

signals:
    void showLoaderSignal(bool, QString = QString(""));
    void setLoaderTimer(const QTimer*);
    void inputStatesSignal(QList<IoState>);
    void outputStatesSignal(QList<IoState>);
    void connectionStateChangedSignal(ConnectionState);
    void requestConfigurationSaveSignal(QString);
    void requestConfigurationLoadSignal();
    void enableHistorySignal(bool);
    void enableImportSignal(bool);
    void enableReload(bool);
    void openVorxSignal();
    void sendToVorxSignal(QByteArray);
    void bulkDownloadToBeStartedSignal();
    void closeVorxSignal();
    void deviceInfoChanged(DeviceInfo);
    void uploadBulk(QByteArray, int, int);
    // Once per saveConfigurationToDevice(), when the unit took the write or the save goes to the
    // database only: the host stores the record then.
    void configurationTakenSignal();
    void configurationSaveDoneSignal();
    void historyAvaliable(bool);
    void showInstallationInfo();
    void flashIndicator();
    void requestPing(bool);
    void getDevicesSignal();
    void localDeviceSelectedSignal(DeviceInfo);
    void testOutputSignal(int);
    void disconnectDeviceSignal();
    void connectDeviceSignal();
    void resetDeviceSignal();
    void uploadFirmwareSignal(QString);
    void setLoaderMax(int);
    void setLoaderValue(int);
    void loadEvents(Framework::Item*);
    void close(bool, bool);

public slots:
    // Module::Device operations that the host also reaches by signature.
    void disconnectDevice() override;
    void exportHistory() override;
    bool uploadFirmware(QString path) override;
    bool uploadFirmware();
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath) override;
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut);
    void configurationSaveRequest() override;

    // What the host's tunnel delivers; acts only for a remote connector.
    void vorxTalkRecieved(const QByteArray& recieved) override;
    void vorxOpenResult(bool opened) override;
    void vorxBulkFileRecieved(const QByteArray& file) override;
    void vorxBulkFileUploaded(bool state) override;

    void testOutput(int index);
    void configurationSaveRequest(bool force);
    void deviceFound(DeviceInfo di);
    void allDevicesFound();
    void discard();

    void inputStatesChanged(QList<IoState> states);
    void outputStatesChanged(QList<IoState> states);
    void outputCountersChanged(Connector::Outputs counters);
    void inputCountersChanged(Connector::Inputs counters);
    void voltageChanged(int voltage);
    void rssiChanged(int rssi);
    void operatorChanged(QString name);
    void lastCreditChanged(qint32 credit);
    void smsSentChanged(int count);
    void serviceSmsSentChanged(int count);
    void inputVoltageChanged(Connector::Inputs voltages);
    void imeiChanged(QString imei);
    void timeChanged(QString time);
    void protocolVersionChanged(QString protocol);
    void firmwareChanged(QString firmware);

    void bailOut();

    void configurationLoaded(bool state);
    void deviceLoaded(bool state);
    void configurationSaved(bool state);
    // From the connector, before its answer to a save.
    void saveOutcomeKnown(bool known);
    void enableHistory();

    void stopTimeUpdates();
    void startTimeUpdates();

    void onDeviceInfoChange(DeviceInfo di);

    // The event history: read when the events tab becomes current or the page asks.
    void loadEvents();
    void eventsLoaded(bool state);
    void onTabChange(int tab);

private:
    // The session's events page: made and wired at the first connect, removed at disconnect.
    void addEventsPage(Connector* c);
    void removeEventsPage();
    // Creates the local connector and, when missing, its worker thread, and starts it.
    void createLocalConnector();
    // Replaces the connector by a remote one whose traffic leaves through this object.
    void createRemoteConnector();
    // The connect itself; connectDevice keeps the marked edits around it.
    bool connectSession(ConfigurationSource source);
    // "Zařízení neodpovídá!", unless the host tells the user itself.
    void reportNoAnswer(ConfigurationSource source);
    // Edits still marked when a unit is connected: the read that follows must not drop them.
    void keepMarkedEdits();
    // Back to "Aktuální" before a read: what the history or an import shows is no edit. The host
    // closes its history and import tabs, the one not shown first, so that it turns to "Aktuální".
    void leaveViews();
    // Puts the kept edits back over what the read (or the database) brought, marked again.
    void putKeptEditsBack();
    // The one box of a failed upload; the session has ended by then.
    void reportUploadFailure();
    // The one box when a unit started from its bootloader tells another serial number than the
    // session's; the session has ended by then.
    void reportOtherUnit();
    // Save and discard stay usable while edits are still marked, with or without a unit.
    void buttonsFollowEdits();
    // Runs a call into the link whose answer is `answered`. A remote call runs within it, and a
    // session that ends inside takes the link along with its answer: `unanswered` answers then,
    // as a failure, so that the overlay and the host's waits end.
    template <typename Sender, typename Signal>
    void callLink(const Sender* sender, Signal answered, const std::function<void()>& call,
                  const std::function<void()>& unanswered);
    void connectStatus();
    void disconnectStatus();
    // Makes (true) or removes (false) the live-value connections of the connector.
    void wireStatus(bool make);
    void fillDeviceInformation();
    // The table pages that follow the session's source (users, inputs, outputs, informations).
    QList<Framework::TableView*> pages() const;
    void setInformation(int row, const QVariant& value);
    void localiseTexts(bool force);
    // Marks the read that loadConfiguration asks of the unit as pending.
    void watchUnitRead();
    // A read still asked of the link when its session ends ends with it, as failed (with its box
    // unless the loss was told): whatever that link answers later is dropped.
    void endReadWithSession();
    void checkDeviceTime();
    // After a read that failed before any configuration of the unit was shown: the stored one
    // when the host handed one over, else the pages locked until a read succeeds.
    void showStoredOrLock();
    static QString unreadableText();
    // The line above the pages saying they show the database's configuration, stored on
    // `_storedDate`, because the unit's could not be read.
    void showStoredNotice(bool shown);
    static QString databaseOnlyText();
    // The box of a failed save: a save whose outcome could not be found out says so, and so does
    // the save of the texts that the program put into its language on its own.
    QString saveFailedText(bool textsSave);
    // Hands the localised texts to the host for storing and writing, as a save of its own.
    void requestTextsSave();
    // Ends the worker thread (the connector in it is deleted by the thread's own event processing).
    void stopThread();
    void readExtendedSetting();
    void writeExtendedSetting();
    // Settings item of a section (by index) and row (by index): the row's one value item.
    Framework::Item* settingsValue(int section, int row) const;
    Framework::Item* phoneNumberItem() const;
    void takePhoneNumber(bool markUnsaved);

    // The frame and pages belong to the host's window once handed over: guarded, not owned.
    QPointer<Framework::Widget> _widget;
    QThread* _thread = nullptr;
    QPointer<Connector> _connector;
    QPointer<Users> _users;
    QPointer<Inputs> _inputs;
    QPointer<Outputs> _outputs;
    QPointer<Settings> _settings;
    QPointer<Texts> _texts;
    QPointer<Informations> _informations;
    QPointer<Events> _events;
    Framework::ObjectsConnector _objectsConnector;
    quint8 _foundIndex = 0;
    Configuration* _configuration = nullptr;
    QList<DeviceInfo> _foundDevices;
    bool _searching = false;
    QTimer _searchTimer;
    int _searchWait;
    bool _probeRunning = false; // the link's probe for the search under way has not ended yet
    int _abandonedProbes = 0;   // probes of searches that gave up waiting; their answers come first
    bool _historyNoticeShown = false;
    bool _showingStored = false;
    QDateTime _storedDate;
    // When the configuration a save hands to the host was made: the date it is stored with.
    QDateTime _storingDate;
    ConfigurationSource _source = ConfigurationSource(3);
    bool _connected = false;
    bool _unsaved = false;
    // _unsaved as the running write found it.
    bool _unsavedBeforeWrite = false;
    // The last save's writes went out and whether the unit took them is not known.
    bool _saveOutcomeUnknown = false;

public:
    bool accessCodeChanged = false;

private:
    bool _loaded = false;
    bool _extended = false;
    // The tree holds a configuration of the unit: read from it, or stored for it.
    bool _configurationKnown = false;
    // The session had a unit and lost or left it: saves reach only the database now.
    bool _unitLeft = false;
    // A write or a firmware update is under way: its own answer tells a lost link, in its own box.
    bool _writing = false;
    bool _uploading = false;
    // The save under way is the one the program started itself for the localised texts.
    bool _textsSave = false;
    // The read of the unit asked for and not answered yet. It ends at the latest with the session
    // that asked for it.
    bool _pendingRead = false;
    // The session's link (0: none). Read answers are taken only from it: a link's answer queued
    // after its session ended belongs to a read that ended with that session.
    quint64 _sessionLink = 0;
    quint64 _links = 0;
    QMetaObject::Connection _readAnswers;
    // The read under way is ending with its session: there is no session left to end.
    bool _readEndsWithSession = false;
    // The link's failure was told in its own box during the session that asked for that read.
    bool _lossTold = false;

    // The port the session's unit was last found on: only there is a unit in its bootloader taken
    // for it, until its serial number says otherwise.
    QString _sessionPort;
    // The last upload flashed a unit that turned out to be another one.
    bool _otherUnitFlashed = false;

    // The marked edits kept over the read of a new connection.
    Framework::MarkedEdits _keptEdits;
    // What the pages held before a read of a known configuration: a read that fails part way
    // leaves values nobody can vouch for.
    Framework::ValueSnapshot _beforeRead;
    // The view the pages show: 0 "Aktuální", 1 the history, 2 an import.
    int _view = 0;
};

template <typename Sender, typename Signal>
void KQ_57K::callLink(const Sender* sender, Signal answered, const std::function<void()>& call,
                      const std::function<void()>& unanswered)
{
    const QPointer<KQ_57K> self(this);
    const QPointer<Connector> link = _connector;
    const bool linked = link;
    bool came = false;
    const auto answer = connect(sender, answered, this, [&came] { came = true; });
    call();
    if (!self)
        return;
    disconnect(answer);
    if (linked && !link && !came)
        unanswered();
}

} // namespace moduleKQ_57K

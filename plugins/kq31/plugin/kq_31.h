#pragma once

#include "device.h"
#include "kq31config.h"
#include "kq31status.h"
#include "objectsconnector.h"

#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QThread;

namespace Framework {
class Widget;
}

namespace moduleKQ_31 {

class Configuration;
class Counter;
class Informations;
class Inputs;
class LocalConnector;
class Outputs;
class Settings;
class Thermometer;
class Thermostat;
class Users;

// The KQ-31 plug-in's root object: the host drives the unit through its Module::Device
// interface. Owns the configuration model, the worker thread and the link; builds the page
// frame and wires the pages, the model, the link and the host together. GUI thread.
class KQ_31 : public QObject, public Module::Device
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.quorvalen.morvane.kq31" FILE "kq31.json")
    Q_INTERFACES(Module::Device)
public:
    KQ_31();
    ~KQ_31() override;

    const DeviceInfo* findConnected() override;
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
    void stopSearch() override;
    ConfigurationState configurationState() override;
    QStringList importFilters() override;
    bool listFirst() override;
    QSet<QString> languageBlacklist() override;
    QString deviceType() override;
    void vorxTalkRecieved(const QByteArray& recieved) override;
    void vorxBulkFileRecieved(const QByteArray& file) override;
    void configurationSaveRequest() override;

    // bool → "1"/"0", integers in decimal, double × 1000, text as it is.
    static QString variantText(const QVariant& value);
    static bool fileExists(const QString& path);
    // The folder of the firmware files, shared with the host's update client and upload dialog.
    static QString firmwareFolder();
    // Whether newId is newer than the unit's firmware identification.
    bool compareFirmware(const QString& newId) const;
    // The firmware file of the program's language; the language firmware for this unit, empty
    // when the unit's identification cannot name a file.
    QString defaultFirmwarePath() const;
    QString languageFirmwarePath() const;

    // For the tests: the model and the link of this object (null before they exist).
    Configuration* configurationModel() const { return configuration; }
    LocalConnector* link() const { return connector; }

public slots:
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath) override;
    FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut);
    void exportHistory() override;
    bool uploadFirmware(QString path) override;
    bool uploadFirmware();

    void deviceFound(DeviceInfo info);
    void allDevicesFound();
    void bailOut();
    void discard();
    void saveConfiguration();
    void configurationSaved();
    void enableHistory();
    void deviceStatusChanged(moduleKQ_31::KQ31Status status);
    void firmwareChanged(QString firmware);
    void inputStatesChanged(QList<IoState> states);
    void outputStatesChanged(QList<IoState> states);
    void blockIN2(bool blocked);
    void setDeviceTime();
    void typNastaveniCasuChanged(int index);
    void configurationLoaded(bool ok, bool differs);
    void sendPasswordDone(bool ok);
    void changeLanguage();
    void showServisSMS();
    void mirrorTemperatureReports(bool fromDialog);
    void resetCounter();
    void resetCounterHistory();
    void showErrorMsg(QString message);
    void loadEvents();
    void clearEvents();
    void eventsLoaded(bool ok);

signals:
    // towards the host
    void showLoaderSignal(bool show, QString text = QString());
    void setLoaderTimer(const QTimer* timer);
    void setLoaderMax(int maximum);
    void setLoaderValue(int value);
    void inputStatesSignal(QList<IoState> states);
    void outputStatesSignal(QList<IoState> states);
    void connectionStateChangedSignal(ConnectionState state);
    void requestConfigurationSaveSignal(QString json);
    void requestConfigurationLoadSignal();
    void enableHistorySignal(bool enable);
    void enableImportSignal(bool enable);
    void enableReload(bool enable);
    void deviceInfoChanged(DeviceInfo device);
    // Once per saveConfigurationToDevice(), when the unit took the write or the save goes to the
    // database only: the host stores the record then.
    void configurationTakenSignal();
    void configurationSaveDoneSignal();
    void close(bool quit, bool force);
    void historyAvaliable(bool available);
    // towards the link
    void getDevicesSignal();
    void localDeviceSelectedSignal(DeviceInfo device);
    void connectDeviceSignal();
    void disconnectDeviceSignal();
    void requestPing(bool force);
    void startPingTimer(bool on);
    void uploadFirmwareSignal(QString path);
    void setDeviceTime(QDateTime time);
    void switchLanguage(int language);
    void loadEvents(Framework::Item* eventsItem);
    void cleanEvents(Framework::Item* eventsItem);
    // inside the object
    void configurationDiffers();
    void changeLanguageSignal();
    void setTimeControl(bool enabled);

private slots:
    void historyAfterLoad(bool ok);
    // The read or save under way found another unit behind the session's converter.
    void linkFoundOtherUnit() { otherUnitFound = true; }
    // A command was not sent: another unit stands behind the session's converter.
    void linkCommandFoundOtherUnit();
    // A status the link read: shown only while the session it was read for lasts.
    void linkStatusChanged(const moduleKQ_31::KQ31Status& status);

private:
    void wirePeriphery();
    void createLink();
    // A new local session: the link's status answers count once the link has come to its requests.
    void beginLinkSession();
    // The source of the session, passed on to the model and the pages that follow it.
    void setSource(ConfigurationSource newSource);
    void wireLinkToPages();
    void connectUpdates();
    void disconnectUpdates();
    void fillInformation();
    // keepEdit: a cell the user marked keeps the edit.
    void setInformationValue(const QString& row, const QVariant& value, bool keepEdit = false);
    void setStateCells(Framework::Item* top, const QList<IoState>& states);
    // The thermometer's, thermostat's and counter's live texts, of a unit no longer connected.
    void clearLiveTexts();
    // Runs a message box without a parent (the host may release the frame while it is up); false
    // when this object was destroyed meanwhile: the caller then touches nothing of it.
    bool runBox(QMessageBox::Icon icon, const QString& title, const QString& text);
    void setFrameEnabled(bool enabled);
    // The start password and the clock check of a loaded local session; false when the
    // session ended (wrong code or cancel) or this object went meanwhile.
    bool runStartChecks();
    // A question with Yes and No and no default; false when this object went while it was up.
    bool askYesNo(const QString& title, const QString& text, QWidget* parent, bool& yes);
    // After a read that failed before any configuration of the unit was shown: the stored one
    // when the host handed one over, else the pages locked until a read succeeds.
    void showStoredOrLock();
    // The pages filled from an imported configuration file, as edits of what the unit holds.
    void fillFromImport(const KQ31_Config& config, Framework::Item* root);
    static QString unreadableText();
    static QString databaseOnlyText();
    // Ends the connection to a unit that reports another serial number than the session's, and
    // says so in one box; false when this object went while it was up.
    bool leaveOtherUnit();
    // Says above the pages that they show the database's configuration (of its date) in place of
    // the unit's, or takes that back.
    void showStoredNotice(bool shown);
    // The factory configuration, as the unit will hold it, to the host for storing and writing.
    void requestFactorySave();
    // Back to "Aktuální" before a read: what the history or an import shows is no edit. The host
    // closes its history and import tabs, the one not shown first, so that it turns to "Aktuální".
    void leaveViews();

    // The host's window owns the frame and its pages and may delete them before this object.
    QPointer<Framework::Widget> pageFrame;
    QThread* workerThread = nullptr;
    LocalConnector* connector = nullptr;
    bool unsaved = false;
    QMutex statusMutex;
    bool liveDeviceTime = true;
    bool passwordCheckPending = true;
    bool in2Blocked = false;
    bool thermometerHoldsIn2 = false;
    bool counterHoldsIn2 = false;
    bool clockChecked = false;
    DeviceInfo deviceRecord;
    QPointer<Users> usersPage;
    QPointer<Inputs> inputsPage;
    QPointer<Outputs> outputsPage;
    QPointer<Thermometer> thermometerPage;
    QPointer<Thermostat> thermostatPage;
    QPointer<Counter> counterPage;
    QPointer<Settings> settingsPage;
    QPointer<Informations> informationsPage;
    Framework::ObjectsConnector objectsConnector;
    quint8 foundIndex = 0;
    Configuration* configuration = nullptr;
    QList<DeviceInfo> foundDevices;
    bool searchRunning = false;
    QTimer searchTimer;
    int searchWait;
    bool historyWarned = false;
    ConfigurationSource source = SourceNone;
    bool online = false;
    bool extendedView = false;

    bool linkWiredToPages = false;
    bool bailOutShowing = false;
    // The tree holds a configuration of the unit: read from it, or stored for it.
    bool configurationKnown = false;
    bool unitConfigurationKnown() const;
    // An upload waits for the link: its own box reports a failure, the link's errors none.
    bool uploading = false;
    bool lostWhileUploading = false;
    // A save writes the unit: a lost unit is reported by the save's own box, once.
    bool writingToUnit = false;
    bool lostWhileSaving = false;
    // This connection has read the unit's configuration; one that has not is no session with it.
    bool unitRead = false;
    // The session had a unit and has it no more: a save reaches the database only, and says so.
    bool unitLeft = false;
    // Set by linkFoundOtherUnit() for the read's or save's answer that follows.
    bool otherUnitFound = false;
    // The local session under way (0: none), and the one whose requests the link has come to. The
    // link's status answers are taken only while the session they were read for lasts.
    quint64 liveSession = 0;
    quint64 linkSession = 0;
    quint64 sessions = 0;
    // The unit failed the session (a read, the link, an upload, a connect): the pages stand for it
    // with what the database holds until a read succeeds. Not so when the user went offline.
    bool unitLost = false;
    bool databaseOnlySave = false;
    // The pages show the database's configuration because the unit's could not be read.
    bool showingStored = false;
    // The view the pages show: 0 "Aktuální", 1 the history, 2 an import.
    int shownView = 0;
    QList<QPointer<QMessageBox>> openBoxes;
};

} // namespace moduleKQ_31

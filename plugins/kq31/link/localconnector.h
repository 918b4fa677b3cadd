#pragma once

#include "bootloadersession.h"
#include "connector.h"
#include "deviceinfo.h"
#include "ftdienc.h"
#include "guipass.h"
#include "kq31config.h"
#include "kq31status.h"
#include "kq31statusdata.h"
#include "kq31sysinfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTimer;

namespace Framework {
class Item;
}

namespace moduleKQ_31 {

// The KQ-31 link to a unit attached by USB. Its slots run in the plug-in's worker thread;
// the accessors and text functions are called from the GUI thread. Items are read and
// written only in the GUI thread, in passes the worker waits for.
class LocalConnector : public Connector
{
    Q_OBJECT
public:
    static constexpr int ReceiveBufferSize = 65535;
    static constexpr int ConfigImageSize = 500;
    static constexpr int ConfigBlockSize = 100;

    // backend null: the program's driver backend. Constructed in the GUI thread.
    explicit LocalConnector(std::shared_ptr<ftdidriver::Backend> backend = nullptr,
                            const QString& logPath = QTFTDI::FTDIEnc::defaultLogPath());
    ~LocalConnector() override;

    // Thread-safe: ends a wait for a GUI pass not yet started, turns passes not yet run into
    // no-ops and lets no further exchange start. Set before the worker thread is stopped.
    void requestStop();
    bool stopRequested() const { return guiPass.stopRequested(); }
    // True while the worker waits for a GUI pass.
    bool waitsForPass() const { return guiPass.waiting(); }

    // GUI-thread accessors: copies under dataLock.
    KQ31_Config config();
    QDateTime deviceTime();
    void setCounterResetRequest(bool on);
    void setHistoryResetRequest(bool on, Framework::Item* counterTop);
    bool isPasswordRequiredToStart();
    bool checkPassword(const QString& code);
    int upperTemperatureLimit();
    int lowerTemperatureLimit();
    static void clearCounterHistory(Framework::Item* counterTop);

    // Text functions.
    static QString dateTimeDisplayFormat(const QLocale& locale = QLocale());
    static QString dateDisplayFormat(const QLocale& locale = QLocale());
    static QString temperatureText(quint16 raw);
    static QString thermostatStateText(int state);
    static QString nominalTemperature(int state, const KQ31_Config& config);
    static QString currentTemperatureText(quint16 raw);
    static QString nominalTemperatureText(int state, const KQ31_Config& config);
    static QString counterValueText(double value, const QString& unit);
    static QString counterFunctionName(bool active);
    static QString thermometerFunctionName(bool active);
    static QString thermostatFunctionName(bool active);
    // The device name as the unit can hold it: accents dropped, only space to tilde kept.
    static QString cleanDeviceName(const QString& name);

    // The command exchange.
    bool sendCommand(const QString& command);
    // Before a command: drops what waits on the line, and after an exchange that got no answer
    // first waits until the line has been quiet for the settle time. False when it was not quiet
    // by the deadline.
    bool dropStaleInput(qint64 deadline);
    // Payload bytes of a framed reply, the reply text of an acknowledgement, or empty on failure.
    QByteArray getAnswer(const QString& command);
    // Head, payload and check of a framed reply.
    static QStringList splitReply(const QString& reply);
    static QByteArray textToBytes(const QString& text);

    // Worker-thread operations.
    void findKQ31(const QString& firstSerial);
    void reloadStatus(bool forceSend);
    // False when a reply was missing; the records it could not replace stay as they were.
    bool reloadConstantData();
    bool sendPasswordRequest();
    // False when the unit did not confirm the session's serial number (another one sets
    // otherUnitFound), nothing written then, or when any frame was not acknowledged.
    bool saveAll(KQ31_Config config);

    // Fill passes (GUI thread).
    bool fillPages(Framework::Item* root, bool asCurrent);
    void loadUsers(Framework::Item* usersTop);
    bool loadSMSSettings(Framework::Item* dialog, bool asCurrent);
    bool refreshLinkedSmsSwitches(Framework::Item* dialog, bool compareToDefault);
    void fillInputsPage(Framework::Item* inputsTop);
    void fillOutputsPage(Framework::Item* outputsTop);
    bool fillThermometerPage(Framework::Item* top, bool asCurrent);
    bool fillThermostatPage(Framework::Item* top, bool asCurrent);
    bool fillCounterPage(Framework::Item* top, bool asCurrent);
    bool fillSettingsPage(Framework::Item* top, bool asCurrent);
    bool fillInformationsPage(Framework::Item* informations, bool asCurrent);
    bool refreshOverLimitSwitches(Framework::Item* thermometerTop, bool compareToDefault);

    // Collect passes (GUI thread).
    void collectPages(Framework::Item* root);
    void collectUsers(Framework::Item* usersTop);
    void collectServiceSms(Framework::Item* dialog);
    void collectLinkedSmsSwitches(Framework::Item* dialog);
    void collectInputs(Framework::Item* inputsTop);
    void collectOutputs(Framework::Item* outputsTop);
    void collectThermometer(Framework::Item* top);
    void collectThermostat(Framework::Item* top);
    void collectCounter(Framework::Item* top);
    void collectOverLimitSwitches(Framework::Item* thermometerTop);
    void collectSettingsPage(Framework::Item* top);
    void collectSettings(Framework::Item* top);
    void collectInformations(Framework::Item* informationsTop);

    // The configuration image and its fields.
    static QByteArray buildConfigImage(KQ31_Config config, const QByteArray& lastImage = QByteArray());
    static void writeImageText(QByteArray& image, int offset, const QString& text, int width,
                               bool secret = false);
    static void writeImageFlag(QByteArray& image, int offset, bool value);
    static void writeImageByte(QByteArray& image, int offset, char value);
    static void writeImageBytes(QByteArray& image, int offset, const QByteArray& bytes);
    static void writeImageWord(QByteArray& image, int offset, quint16 value);
    static QByteArray encodeTimeOfDay(const QTime& time);
    static QByteArray encodeTimeHM(const QTime& time);
    static QByteArray encodeScaledCount(double value, quint16 multiplier);
    static quint8 toSignMagnitude(qint8 value);
    static qint8 fromSignMagnitude(quint8 byte);
    static QString blockHex(const QByteArray& image, int offset, int length);
    static QString blockCrcHex(const QByteArray& image, int offset, int length);
    // One configuration frame, upper case.
    static QString configFrame(const QByteArray& image, int block);

    static QByteArray decodeHexPayload(const QByteArray& hexText);
    static quint16 replyCrc16(const QByteArray& bytes);
    static QString itemValueText(const QVariant& value);

    // Whether an image offset holds the unit password or the SIM PIN.
    static bool isSecretOffset(int offset);
    // A command or reply as it may appear in the log: configuration payloads shrink to their
    // head, length and CRC, since they carry the password and the SIM PIN; the registration code
    // of a system-information reply is hidden.
    static QString diagnosticText(const QString& command, const QString& text);

    // The firmware update: file, bootloader sequence, result.
    bool loadFirmwareFile(const QString& path);
    // Whether the selected unit answers the bootloader's synchronisation byte within a short probe;
    // what it answered is dropped.
    bool bootloaderAnswers();
    int uploadFirmwareSteps();
    // Whether a system-information reply comes from the session's unit: its serial number is the
    // one the unit was opened by. Another one sets otherUnitFound; a reply without one is not
    // taken.
    bool isSessionUnit(const QByteArray& sysInfoReply);
    // Asks the unit behind the converter its serial number: true when it is the session's. Another
    // one sets otherUnitFound; silence or a reply without one leaves it clear.
    bool askSessionUnit();
    // Asks the unit behind the converter its serial number before anything that changes it: true
    // when it is the session's. Otherwise nothing may be sent: another unit sets otherUnitFound; a
    // silent one on a lost line ends the connection, else the poll goes on when it ran.
    bool confirmSessionUnit(bool wasPolling);
    // The same before a command; another unit is told by otherUnitCommandSignal().
    bool commandReachesSessionUnit(bool wasPolling);
    // The firmware files' descrambling offset, setting KQ-31/firmwareOffset.
    static quint8 firmwareOffset();

signals:
    void deviceFound(DeviceInfo device);
    void allDevicesFound();
    void deviceSelectionResult(bool found);
    void deviceStatusChanged(moduleKQ_31::KQ31Status status);
    void firmwareChanged(QString firmware);
    void firmwareWasUploaded(moduleKQ_31::FirmwareUploadResult result);
    void eventsLoaded(bool ok);
    void showLoader(bool show, QString message);
    void showLoaderSignal(bool show, QString message = QString());
    void sendPasswordDone(bool ok);
    void setThermometerLimits();
    void setThermometerState(bool on);
    void setThermostatState(bool on);
    void setCounterState(bool on);
    // A read or a save found another unit behind the session's converter; its loadedSignal(false)
    // or savedSignal(false) follows.
    void otherUnitSignal();
    // A command that changes the unit (the language, a relay, the clock, the password request)
    // found another unit behind the session's converter and was not sent; no answer follows.
    void otherUnitCommandSignal();

public slots:
    void testOutput(int index, bool set) override;
    void load(Framework::Item* topItem) override;
    void save(Framework::Item* topItem) override;
    void resetCounters() override;
    void disconnectDevice() override;
    void connectDevice() override;
    void resetDevice() override;
    void ping(bool force) override;
    void ping();

    void getSerialDevices();
    void deviceSelected(DeviceInfo di);
    void loadEvents(Framework::Item* eventsItem);
    void clearEvents(Framework::Item* eventsItem);
    void setSystemTime();
    void setDeviceTime(QDateTime time);
    void setRelayOutput(int relay);
    void setRelayOutput();
    void setLang(int lang);
    void setLang();
    void uploadFirmware(QString path);
    void SMSReportTempsChanged();
    void OverATXChanged();
    void sendPassword();
    void dataImported(moduleKQ_31::KQ31_Config cfgData, Framework::Item* topItem);
    void LimitSMSActivatedChanged(bool state);
    void CreditActivatedChanged(bool state);
    void startPingTimer(bool act);

protected:
    // Stops the poll timer when it exists and runs; true when it ran.
    bool stopPoll();
    void startPoll();
    void createPingTimer();
    // Runs fn in the GUI thread and waits; false when a stop request ended the wait.
    bool runInGui(const std::function<void()>& fn);
    void emitCommunicationError(const char* where);

    BootloaderSession bootloader;
    KQ31StatusData statusData;
    KQ31_Config configData;
    KQ31SysInfo sysInfo;
    // Written and read only inside GUI passes.
    QPointer<Framework::Item> thermometerItem;
    QPointer<Framework::Item> serviceSmsItem;
    QTFTDI::FTDIEnc port;
    QTimer* pingTimer = nullptr;
    bool connected = false;
    QByteArray configImage;
    QMutex dataLock;
    // The last exchange ended on a failed status query of the driver.
    bool portLost = false;
    // The last exchange ended without an answer: the next one waits for a quiet line first.
    bool resyncNeeded = false;
    // The last constant-data read found the unit silent to its status request.
    bool statusFailed = false;
    // A bootloader sequence failed and the unit did not answer afterwards: it may sit in its
    // bootloader, which the next connect asks before it takes the unit for running.
    bool mayBeInBootloader = false;
    // The last connect, re-read or save found another unit behind the converter.
    bool otherUnitFound = false;
    Framework::GuiPass guiPass;
};

} // namespace moduleKQ_31

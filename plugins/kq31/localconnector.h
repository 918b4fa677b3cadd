#pragma once

#include "bootloadersession.h"
#include "connector.h"
#include "ftdienc.h"
#include "kq31config.h"
#include "kq31status.h"
#include "kq31statusdata.h"
#include "kq31sysinfo.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QVariant>

#include <memory>

class QTimer;

namespace moduleKQ_31 {

// The KQ-31 link to a unit attached by USB; runs in the plug-in's worker thread.
class LocalConnector : public Connector
{
    Q_OBJECT
public:
    static constexpr int ReceiveBufferSize = 65535;
    static constexpr int ConfigImageSize = 500;
    static constexpr int ConfigBlockSize = 100;

    // backend null: the program's driver backend.
    explicit LocalConnector(std::shared_ptr<ftdidriver::Backend> backend = nullptr,
                            const QString& logPath = QTFTDI::FTDIEnc::defaultLogPath());
    ~LocalConnector() override;

    // The command exchange.
    bool sendCommand(const QString& command);
    // Payload bytes of a framed reply, the reply text of an acknowledgement, or empty on failure.
    QByteArray getAnswer(const QString& command);
    // Head, payload and check of a framed reply.
    static QStringList splitReply(const QString& reply);
    static QByteArray textToBytes(const QString& text);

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
    // head, length and CRC, since they carry the password and the SIM PIN.
    static QString diagnosticText(const QString& command, const QString& text);

    // The firmware update: file, bootloader sequence, result.
    bool loadFirmwareFile(const QString& path);
    int uploadFirmwareSteps();
    // The firmware files' descrambling offset, setting KQ-31/firmwareOffset.
    static quint8 firmwareOffset();

    // Connector services the firmware update relies on.
    bool reloadConstantData();

public slots:
    void uploadFirmware(QString path);
    void startPingTimer(bool act);

signals:
    void firmwareWasUploaded(moduleKQ_31::FirmwareUploadResult result);
    void showLoader(bool show, QString message);
    void deviceStatusChanged(moduleKQ_31::KQ31Status status);
    void firmwareChanged(QString firmware);

protected:
    BootloaderSession bootloader;
    KQ31StatusData statusData;
    KQ31_Config configData;
    KQ31SysInfo sysInfo;
    Framework::Item* thermometerItem = nullptr;
    Framework::Item* serviceSmsItem = nullptr;
    QTFTDI::FTDIEnc port;
    QTimer* pingTimer = nullptr;
    bool connected = false;
    QByteArray configImage;
    QMutex dataLock;
};

} // namespace moduleKQ_31

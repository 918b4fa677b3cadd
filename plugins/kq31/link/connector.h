#pragma once

#include <QMetaType>
#include <QObject>

namespace Framework {
class Item;
}

namespace moduleKQ_31 {

enum ConnectionResult
{
    ConnectionConnected = 0,
    ConnectionNoAnswer = 1,
    // The port is open, but the unit sits in its bootloader: only a firmware upload brings it back.
    ConnectionInBootloader = 2,
    // The unit behind the session's converter reports another serial number: not the session's unit.
    ConnectionOtherUnit = 3
};

enum FirmwareUploadResult
{
    FirmwareUploaded = 0,
    FirmwareFileNotOpened = 1,
    FirmwareSequenceFailed = 3,
    // Flashed and started, the unit reports another serial number than the session's.
    FirmwareOtherUnit = 4
};

// The abstract KQ-31 connector the plug-in object drives through queued signals.
class Connector : public QObject
{
    Q_OBJECT
public:
    explicit Connector(QObject* parent = nullptr);
    ~Connector() override;

signals:
    void communicationError();
    void connectionResult(ConnectionResult result);
    void loadedSignal(bool ok);
    void savedSignal(bool ok);
    void setLoaderMax(int maximum);
    void setLoaderValue(int value);

public slots:
    virtual void testOutput(int index, bool set) = 0;
    virtual void load(Framework::Item* topItem) = 0;
    virtual void save(Framework::Item* topItem) = 0;
    virtual void resetCounters() = 0;
    virtual void disconnectDevice() = 0;
    virtual void connectDevice() = 0;
    virtual void resetDevice() = 0;
    virtual void ping(bool force) = 0;
};

// The link's types under the names its queued signals and slots use.
void registerLinkMetaTypes();

} // namespace moduleKQ_31

Q_DECLARE_METATYPE(moduleKQ_31::ConnectionResult)
Q_DECLARE_METATYPE(moduleKQ_31::FirmwareUploadResult)

#pragma once

#include "deviceinfo.h"

#include <QMetaType>
#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace Framework {
class Item;
}

namespace moduleKQ_57K {

class Event;

// The abstract link between the KQ-57K device object and one unit. The device object
// reaches it only through string signal/slot connections.
class Connector : public QObject
{
    Q_OBJECT
public:
    enum ConnectionResult
    {
        Connected = 0,
        NoAnswer = 1,
        UnsupportedFirmware = 2,
        AuthorisationRefused = 3,
        AuthorisationCancelled = 4,
        // Started from its bootloader, the unit reports another serial number than the one
        // asked for: not the session's unit (local link only).
        OtherUnit = 5
    };
    Q_ENUM(ConnectionResult)

    struct Inputs
    {
        qint32 a = 0;
        qint32 b = 0;
        qint32 c = 0;
        qint32 d = 0;
    };

    struct Outputs
    {
        qint32 x = 0;
        qint32 y = 0;
    };

    explicit Connector(QObject* parent = nullptr);
    ~Connector() override;

    // Writes a decoded event into row `row` of the events table under eventsItem; a column
    // or row that is missing is skipped. Both links write their log rows with it.
    static void addEventRow(Event* event, Framework::Item* eventsItem, int row);
    // Direction texts of the event rows, with the output or input name stored under root
    // (the root of the parameter tree) when it has one.
    static QString outputText(int index, Framework::Item* root);
    static QString inputText(int index, Framework::Item* root);

signals:
    void connectionResult(ConnectionResult);
    void deviceInfoChanged(DeviceInfo);
    void communicationError();
    void loadedSignal(bool);
    void savedSignal(bool);
    // Just before savedSignal: false when the save's writes went out and whether the unit took
    // them could not be found out.
    void saveOutcomeKnown(bool known);
    void showLoaderSignal(bool, QString = QString(""));
    void setLoaderTimer(const QTimer*);
    void setLoaderMax(int);
    void setLoaderValue(int);
    void flashIndicator();

public slots:
    virtual void testOutput(int indext) = 0;
    virtual void load(Framework::Item* topItem) = 0;
    virtual void save(Framework::Item* topItem) = 0;
    virtual void resetInputCounter(int index) = 0;
    virtual void resetOutputCounter(int index) = 0;
    virtual void disconnectDevice() = 0;
    virtual void connectDevice() = 0;
    virtual void resetSentSms() = 0;
    virtual void resetSentServiceSms() = 0;
    virtual void resetDevice() = 0;
    virtual void ping(bool force) = 0;
};

// Registers the link's queued types under every name a signal or slot signature uses.
// A queued signal of an unregistered name is dropped, and the device object's waits
// have no time limit; every connector's constructor calls this.
void registerLinkMetaTypes();

} // namespace moduleKQ_57K

Q_DECLARE_METATYPE(moduleKQ_57K::Connector::Inputs)
Q_DECLARE_METATYPE(moduleKQ_57K::Connector::Outputs)

/*
 * Holds one device configuration as plain values, with in-class defaults that make a fresh object
 * complete: empty texts, null times, zero numbers and every switch off. It has no methods and
 * checks nothing, so ranges are up to the code that fills or reads it.
 */
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>

namespace moduleKQ_31 {

// The device configuration in typed form, between the device's configuration image and the pages.
// Phone numbers are held as readable text; the image builder packs them.
struct KQ31_Config
{
    // Length of phones and rights; their initialisers spell it out by hand, so a change here must
    // be made there too.
    static constexpr int UserCount = 10;

    QString name;
    QString password;
    bool passwordForSmsControl = false;
    bool passwordToStart = false;
    // Ten empty strings, so indexes 0 to 9 can be read before anything is filled in. QList does
    // not fix its length; code that replaces the list has to keep UserCount entries.
    QList<QString> phones = QList<QString>() << QString() << QString() << QString() << QString() << QString()
                                             << QString() << QString() << QString() << QString() << QString();
    QList<quint16> rights = QList<quint16>() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    QString in1OnReport;
    QString in1OffReport;
    int in1Delay = 0;
    QString in2OnReport;
    QString in2OffReport;
    int in2Delay = 0;
    QString rel1OnReport;
    QString rel1OffReport;
    QString rel1OnCommand;
    QString rel1OffCommand;
    // A default QTime is null, not midnight: isValid() is false until a time is set.
    QTime rel1OnTime;
    QString rel2OnReport;
    QString rel2OffReport;
    QString rel2OnCommand;
    QString rel2OffCommand;
    QTime rel2OnTime;
    int powerRestoreState = 0; // index of the settings page's choice: 0 last known state, 1 outputs off
    // Signed bytes, so the limits and the temperatures below hold -128 to 127.
    qint8 upperTempLimit = 0;
    qint8 lowerTempLimit = 0;
    bool thermometerMode = false;
    qint8 comfortTemp = 0;
    qint8 economyTemp = 0;
    quint8 hysteresis = 0; // index of the thermostat page's choice
    bool thermostatMode = false;
    bool reservedFlag = false;
    // 0 means that no scale is set; the status builder then leaves counterScaleSet false, and code
    // that divides by this must test for 0 first.
    quint16 impulsesPerUnit = 0;
    QString counterUnit;
    bool counterMode = false;
    double counterStartValue = 0;
    bool counterResetRequest = false;
    bool historyResetRequest = false;
    bool creditCheck = false;
    QString creditCommand;
    quint8 creditPosition = 0;
    quint16 creditLowLimit = 0;
    quint8 creditPeriod = 0;
    QTime creditTime;
    bool smsLimitActive = false;
    quint8 smsLimit = 0;
    bool reportPowerDropout = false;
    bool reportLowBattery = false;
    bool reportSensorFault = false;
    bool reportTempHigh = false;
    bool reportTempLow = false;
    bool reportLowCredit = false;
    bool reportSmsLimit = false;
    bool reportForwardSms = false;
    bool autoSmsActive = false;
    int autoSmsPeriod = 0;
    QTime autoSmsTime;
    QString simPin;
    bool reportPowerDelay = false;
    bool in1SwitchesRel1 = false;
    bool in1Inverted = false;
    QString ownPhone;
};

} // namespace moduleKQ_31

// Stands outside the namespace, with the qualified name, because the macro specialises a template
// of the global namespace.
Q_DECLARE_METATYPE(moduleKQ_31::KQ31_Config)

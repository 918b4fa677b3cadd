#pragma once

// Records and enums that cross between the host and the device plug-ins.
// Their layout is shared by all three deliverables: never reorder fields.

#include <QDebug>
#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

enum IoState : qint32
{
    IoStateInactive = 0,
    IoStateWarning = 1,
    IoStateActive = 2,
    IoStateUnknown = 3
};

enum ConnectionState
{
    ConnectionNone = 0,
    ConnectionLocal = 1,
    ConnectionRemote = 2
};

enum ConfigurationSource
{
    SourceLocal = 0,
    SourceRemote = 1,
    SourceOffline = 2,
    SourceNone = 3
};

enum FirmwareCheckResult
{
    FirmwareUnsupported = 0,
    FirmwareUpdateAvailable = 1,
    FirmwareUpToDate = 2,
    FirmwareFileInvalid = 4
};

enum ConfigurationStateFlag : qint32
{
    NotStored = 0x1,
    Changed = 0x2,
    Invalid = 0x4,
    AccessCodeChanged = 0x8
};
Q_DECLARE_FLAGS(ConfigurationState, ConfigurationStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ConfigurationState)

struct VorxParameters
{
    QString rk;
    QString phone;
    QString address;
    qint32 port = 0; // a quint16 value kept in a 32-bit field
    int enc = 0;
    bool ms = false;
    bool sessionHack = false;
};

struct DeviceInfo
{
    QString type;
    QString name;
    QString serialNumber;
    QString firmwareVersion;
    QString hardwareVersion;
    QString configurationVersion;
    QString accessCode;
    QMap<QString, IoState> inputs;
    QMap<QString, IoState> outputs;
    VorxParameters vorx;
};

Q_DECLARE_METATYPE(IoState)
Q_DECLARE_METATYPE(QList<IoState>)
Q_DECLARE_METATYPE(ConnectionState)
Q_DECLARE_METATYPE(ConfigurationSource)
Q_DECLARE_METATYPE(VorxParameters)
Q_DECLARE_METATYPE(DeviceInfo)

// The host calls this once at start, so that the registration never belongs to
// a plug-in library alone (a queued signal of an unregistered type is dropped).
inline void registerContractMetaTypes()
{
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<VorxParameters>("VorxParameters");
    qRegisterMetaType<IoState>("IoState");
    qRegisterMetaType<QList<IoState>>("QList<IoState>");
    qRegisterMetaType<ConnectionState>("ConnectionState");
    qRegisterMetaType<ConfigurationSource>("ConfigurationSource");
}

// Codes and registration numbers are secrets: debug output shows only whether they are set.
inline QDebug operator<<(QDebug dbg, const VorxParameters& v)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "VorxParameters(rk=" << (v.rk.isEmpty() ? "<empty>" : "<hidden>")
                  << ", phone=" << v.phone << ", address=" << v.address << ", port=" << v.port
                  << ", enc=" << v.enc << ", ms=" << v.ms << ", sessionHack=" << v.sessionHack << ')';
    return dbg;
}

inline QDebug operator<<(QDebug dbg, const DeviceInfo& d)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "DeviceInfo(type=" << d.type << ", name=" << d.name
                  << ", serialNumber=" << d.serialNumber << ", firmwareVersion=" << d.firmwareVersion
                  << ", hardwareVersion=" << d.hardwareVersion
                  << ", configurationVersion=" << d.configurationVersion
                  << ", accessCode=" << (d.accessCode.isEmpty() ? "<empty>" : "<hidden>")
                  << ", inputs=" << d.inputs.size() << ", outputs=" << d.outputs.size() << ", vorx=" << d.vorx
                  << ')';
    return dbg;
}

#pragma once

// The interface every device plug-in's root object implements. The order of the
// virtual operations is shared by the host and the plug-ins: never reorder it.

#include "deviceinfo.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

namespace Module {

// What the host expects of a plug-in's save signals (signatures in contractsignals.h): to its
// configurationSaveRequest() the plug-in answers requestConfigurationSaveSignal(QString) with the
// configuration, or ends the save itself. The host then holds that record aside and calls
// saveConfigurationToDevice() or configurationWasNotSaved(). For each saveConfigurationToDevice()
// the plug-in emits configurationTakenSignal() once, when what it handed over became true: the
// unit confirmed the write (before any read of the unit, requestConfigurationLoadSignal() or box),
// or the save goes to the database only (before its box). Only then is the database written.
// Every save ends with configurationSaveDoneSignal(); a record not taken by then is dropped.
class Device
{
public:
    Device() = default;
    virtual ~Device() = default;                                                                  // 0
    virtual const DeviceInfo* findConnected() = 0;                                                // 1
    virtual QWidget* createWidget() = 0;                                                          // 2
    virtual void loadStyle(const QString& rootPath) = 0;                                          // 3
    virtual void loadConfiguration(const QByteArray& data, bool import, const QString& path) = 0; // 4
    virtual void disconnectDevice() = 0;                                                          // 5
    virtual bool connectDevice(ConfigurationSource source) = 0;                                   // 6
    virtual QString version() = 0;                                                                // 7
    virtual DeviceInfo* deviceInfo() = 0;                                                         // 8
    virtual void saveConfigurationToDevice() = 0;                                                 // 9
    virtual void configurationWasNotSaved() = 0;                                                  // 10
    virtual void languageChanged() = 0;                                                           // 11
    virtual void showActual() = 0;                                                                // 12
    virtual void showHistory() = 0;                                                               // 13
    virtual void showImport() = 0;                                                                // 14
    virtual bool isRemoteCapable() = 0;                                                           // 15
    virtual bool requiresPhoneNumber() = 0;                                                       // 16
    virtual void resetDevice() = 0;                                                               // 17
    virtual void unusedSlot18(int) {}                                                             // 18
    virtual void stopSearch() {}                                                                  // 19
    virtual ConfigurationState configurationState() = 0;                                          // 20
    virtual QStringList importFilters() = 0;                                                      // 21
    virtual QStringList exportFilters() { return QStringList(); }                                 // 22
    virtual FirmwareCheckResult checkFirmware(QString& oldOut, QString& newOut,
                                              QString firmwarePath) = 0;             // 23
    virtual void exportConfiguration(const QString& path) { Q_UNUSED(path) }         // 24
    virtual bool listFirst() { return false; }                                       // 25
    virtual QSet<QString> languageBlacklist() { return QSet<QString>(); }            // 26
    virtual QString deviceType() = 0;                                                // 27
    virtual void vorxTalkRecieved(const QByteArray& recieved) { Q_UNUSED(recieved) } // 28
    virtual void vorxOpenResult(bool opened) { Q_UNUSED(opened) }                    // 29
    virtual void vorxBulkFileRecieved(const QByteArray& file) { Q_UNUSED(file) }     // 30
    virtual void vorxBulkFileUploaded(bool state) { Q_UNUSED(state) }                // 31
    virtual void exportHistory() = 0;                                                // 32
    virtual bool uploadFirmware(QString path) = 0;                                   // 33
    virtual void configurationSaveRequest() = 0;                                     // 34

    QString language;
    DeviceInfo info;

private:
    Q_DISABLE_COPY(Device)
};

} // namespace Module

#define Module_Device_iid "DEVICE"
Q_DECLARE_INTERFACE(Module::Device, Module_Device_iid)

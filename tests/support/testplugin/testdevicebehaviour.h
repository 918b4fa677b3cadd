#pragma once

// Behaviour of the test device plug-in (testdevice.so) and how tests drive it.
//
// Files. The build puts the plug-in at <build>/tests/plugins/testdevice.so. A copy under any
// file name reads its behaviour from a JSON file beside it named like the copy with ".json"
// appended (kq-test_1_0.so -> kq-test_1_0.so.json); without that file it uses the defaults below.
// Each copy is its own library, so several copies stand for several plug-ins (also of one type).
// Put copies in place with testsupport::installTestPlugin() (testplugins.h). The behaviour is read
// when the root object is created; setBehaviour() changes it for a live object.
//
// JSON keys are the field names below. Records (info, each entry of "devices", deviceInfo
// arguments) use the DeviceInfo field names: type, name, serialNumber, firmwareVersion,
// hardwareVersion, configurationVersion, accessCode, inputs and outputs (objects: label ->
// IoState number) and vorx (object: rk, phone, address, port, enc, ms, sessionHack). A found
// device may also carry "delayMs": findConnected() spins a local event loop that long before it
// returns that device (stopSearch() ends the wait). Found devices without "type" get deviceType.
//
// Root object. Class TestDevice: QObject first, Module::Device second; qt_metacast answers
// "DEVICE" and "Module::Device". It declares every host signal and tunnel signal and slot by
// the contract's signatures (contractsignals.h), plus the invokables below, reached with
// QMetaObject::invokeMethod(object, "name", Q_RETURN_ARG/Q_ARG ...):
//   QStringList callLog()            every operation received, oldest first (format below)
//   void clearCallLog()
//   int callCount(QString operation) entries of that operation
//   bool setBehaviour(QString json)  replace the behaviour (false and a warning on bad JSON)
//   QString behaviourPath()          the JSON file this copy looks for
//   QString pluginPath()             this copy's library file
//   void emitShowLoader(bool,QString), emitSetLoaderTimer(int intervalMs) (a started timer owned
//   by the plug-in), emitSetLoaderMax(int), emitSetLoaderValue(int),
//   emitInputStates(QList<IoState>), emitOutputStates(QList<IoState>),
//   emitConnectionStateChanged(ConnectionState), emitDeviceInfoChanged(DeviceInfo),
//   emitRequestConfigurationSave(QString), emitRequestConfigurationLoad(),
//   emitConfigurationTaken(), emitConfigurationSaveDone(), emitEnableReload(bool), emitEnableHistory(bool),
//   emitEnableImport(bool), emitHistoryAvaliable(bool), emitShowInstallationInfo(),
//   emitFlashIndicator(), emitClose(bool,bool), emitOpenVorx(), emitSendToVorx(QByteArray),
//   emitBulkDownloadToBeStarted(), emitCloseVorx(), emitUploadBulk(QByteArray,int,int)
// and the signal callRecorded(QString entry) for every log entry.
//
// Call log. One entry per call, "operation(arguments)", arguments joined by ",":
//   findConnected()  createWidget(<language>)  languageChanged(<language>)  loadStyle(<rootPath>)
//   loadConfiguration(<data as text>,<true|false>,<path>)  disconnectDevice()
//   connectDevice(<source number>,<serialNumber of info>)  version()  deviceInfo()
//   saveConfigurationToDevice()  configurationWasNotSaved()  showActual()  showHistory()
//   showImport()  isRemoteCapable()  requiresPhoneNumber()  resetDevice()  unusedSlot18(<n>)
//   stopSearch()  configurationState()  importFilters()  exportFilters()  checkFirmware(<path>)
//   exportConfiguration(<path>)  listFirst()  languageBlacklist()  deviceType()
//   vorxTalkRecieved(<hex>)  vorxOpenResult(<true|false>)  vorxBulkFileRecieved(<hex>)
//   vorxBulkFileUploaded(<true|false>)  exportHistory()  uploadFirmware(<path>)
//   configurationSaveRequest()
// <language> is the value of the `language` member at the call.
//
// Behaviour of the operations:
//   findConnected      the devices in order, then null; the call after null starts again. After
//                      stopSearch() the running or next call returns null (and the search restarts).
//                      searchEndDelayMs delays the final null like a device's delayMs.
//   createWidget       a new plain QWidget named widgetObjectName, or null with createWidget false
//   connectDevice      connectResult, after connectDelayMs (local event loop); with remoteMode and
//                      source 1 instead: emits openVorxSignal() and answers the vorxOpenResult()
//                      that arrives during that emission (false when none does). The session's
//                      traffic is then driven with emitSendToVorx() and the other emit invokables,
//                      and what the tunnel delivers shows in the call log (vorxTalkRecieved(<hex>)).
//   saveConfigurationToDevice, configurationWasNotSaved
//                      configurationSaveDoneSignal() at once, or with saveDoneLater on a
//                      saveDoneDelayMs timer (0 = zero timer); configurationWasNotSaved first
//                      emits showLoaderSignal(false, "")
//                      saveConfigurationToDevice with writeTaken also emits
//                      configurationTakenSignal(): just before its done signal, or with takenAtOnce
//                      at once (a save whose end waits for a read of the unit)
//   configurationSaveRequest
//                      requestConfigurationSaveSignal(current configuration): configurationJson,
//                      replaced by each non-empty loadConfiguration(data, false, ...) and by the
//                      imported data on showImport() after loadConfiguration(data, true, ...)
//   checkFirmware      firmwareCheck, with firmwareOld / firmwareNew written to the out texts
//   uploadFirmware     uploadResult
//   everything else    the field of the same name, or nothing

#include "deviceinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace testsupport {

struct TestDeviceBehaviour
{
    struct FoundDevice
    {
        DeviceInfo info;
        int delayMs = 0;
    };

    QString deviceType = QStringLiteral("KQ-TEST");
    QString version = QStringLiteral("1.0.0.000");
    bool listFirst = false;
    bool remoteCapable = false;
    bool requiresPhoneNumber = false;
    bool remoteMode = false; // a remote connect opens the host's tunnel, see connectDevice
    QStringList languageBlacklist;
    DeviceInfo info; // the plug-in's own record at start; its type is deviceType when empty
    QList<FoundDevice> devices;
    int searchEndDelayMs = 0;
    bool connectResult = true;
    int connectDelayMs = 0;
    int configurationState = 0;           // ConfigurationState flags
    int firmwareCheck = FirmwareUpToDate; // FirmwareCheckResult value
    QString firmwareOld;
    QString firmwareNew;
    bool uploadResult = true;
    QStringList importFilters;
    QStringList exportFilters;
    bool saveDoneLater = false;
    int saveDoneDelayMs = 0;
    bool writeTaken = true; // a saveConfigurationToDevice() is taken by the unit
    bool takenAtOnce = false;
    bool createWidget = true;
    QString widgetObjectName = QStringLiteral("testDeviceWidget");
    QString configurationJson = QStringLiteral("{}");

    static QJsonObject ioToJson(const QMap<QString, IoState>& map)
    {
        QJsonObject o;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            o.insert(it.key(), int(it.value()));
        return o;
    }

    static QMap<QString, IoState> ioFromJson(const QJsonObject& o)
    {
        QMap<QString, IoState> map;
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), IoState(it.value().toInt()));
        return map;
    }

    static QJsonObject deviceToJson(const DeviceInfo& d)
    {
        QJsonObject vorx{{"rk", d.vorx.rk},
                         {"phone", d.vorx.phone},
                         {"address", d.vorx.address},
                         {"port", d.vorx.port},
                         {"enc", d.vorx.enc},
                         {"ms", d.vorx.ms},
                         {"sessionHack", d.vorx.sessionHack}};
        return QJsonObject{{"type", d.type},
                           {"name", d.name},
                           {"serialNumber", d.serialNumber},
                           {"firmwareVersion", d.firmwareVersion},
                           {"hardwareVersion", d.hardwareVersion},
                           {"configurationVersion", d.configurationVersion},
                           {"accessCode", d.accessCode},
                           {"inputs", ioToJson(d.inputs)},
                           {"outputs", ioToJson(d.outputs)},
                           {"vorx", vorx}};
    }

    static DeviceInfo deviceFromJson(const QJsonObject& o)
    {
        DeviceInfo d;
        d.type = o.value("type").toString();
        d.name = o.value("name").toString();
        d.serialNumber = o.value("serialNumber").toString();
        d.firmwareVersion = o.value("firmwareVersion").toString();
        d.hardwareVersion = o.value("hardwareVersion").toString();
        d.configurationVersion = o.value("configurationVersion").toString();
        d.accessCode = o.value("accessCode").toString();
        d.inputs = ioFromJson(o.value("inputs").toObject());
        d.outputs = ioFromJson(o.value("outputs").toObject());
        const QJsonObject v = o.value("vorx").toObject();
        d.vorx.rk = v.value("rk").toString();
        d.vorx.phone = v.value("phone").toString();
        d.vorx.address = v.value("address").toString();
        d.vorx.port = v.value("port").toInt();
        d.vorx.enc = v.value("enc").toInt();
        d.vorx.ms = v.value("ms").toBool();
        d.vorx.sessionHack = v.value("sessionHack").toBool();
        return d;
    }

    QJsonObject toJson() const
    {
        QJsonArray found;
        for (const FoundDevice& f : devices) {
            QJsonObject o = deviceToJson(f.info);
            o.insert("delayMs", f.delayMs);
            found.append(o);
        }
        return QJsonObject{{"deviceType", deviceType},
                           {"version", version},
                           {"listFirst", listFirst},
                           {"remoteCapable", remoteCapable},
                           {"requiresPhoneNumber", requiresPhoneNumber},
                           {"remoteMode", remoteMode},
                           {"languageBlacklist", QJsonArray::fromStringList(languageBlacklist)},
                           {"info", deviceToJson(info)},
                           {"devices", found},
                           {"searchEndDelayMs", searchEndDelayMs},
                           {"connectResult", connectResult},
                           {"connectDelayMs", connectDelayMs},
                           {"configurationState", configurationState},
                           {"firmwareCheck", firmwareCheck},
                           {"firmwareOld", firmwareOld},
                           {"firmwareNew", firmwareNew},
                           {"uploadResult", uploadResult},
                           {"importFilters", QJsonArray::fromStringList(importFilters)},
                           {"exportFilters", QJsonArray::fromStringList(exportFilters)},
                           {"saveDoneLater", saveDoneLater},
                           {"saveDoneDelayMs", saveDoneDelayMs},
                           {"writeTaken", writeTaken},
                           {"takenAtOnce", takenAtOnce},
                           {"createWidget", createWidget},
                           {"widgetObjectName", widgetObjectName},
                           {"configurationJson", configurationJson}};
    }

    QByteArray toJsonText() const { return QJsonDocument(toJson()).toJson(); }

    static QStringList stringList(const QJsonValue& v)
    {
        QStringList out;
        for (const QJsonValue& e : v.toArray())
            out.append(e.toString());
        return out;
    }

    // Keys that are missing keep their defaults.
    static TestDeviceBehaviour fromJson(const QJsonObject& o)
    {
        TestDeviceBehaviour b;
        b.deviceType = o.value("deviceType").toString(b.deviceType);
        b.version = o.value("version").toString(b.version);
        b.listFirst = o.value("listFirst").toBool(b.listFirst);
        b.remoteCapable = o.value("remoteCapable").toBool(b.remoteCapable);
        b.requiresPhoneNumber = o.value("requiresPhoneNumber").toBool(b.requiresPhoneNumber);
        b.remoteMode = o.value("remoteMode").toBool(b.remoteMode);
        b.languageBlacklist = stringList(o.value("languageBlacklist"));
        if (o.contains("info"))
            b.info = deviceFromJson(o.value("info").toObject());
        for (const QJsonValue& v : o.value("devices").toArray()) {
            FoundDevice f;
            f.info = deviceFromJson(v.toObject());
            f.delayMs = v.toObject().value("delayMs").toInt();
            b.devices.append(f);
        }
        b.searchEndDelayMs = o.value("searchEndDelayMs").toInt(b.searchEndDelayMs);
        b.connectResult = o.value("connectResult").toBool(b.connectResult);
        b.connectDelayMs = o.value("connectDelayMs").toInt(b.connectDelayMs);
        b.configurationState = o.value("configurationState").toInt(b.configurationState);
        b.firmwareCheck = o.value("firmwareCheck").toInt(b.firmwareCheck);
        b.firmwareOld = o.value("firmwareOld").toString(b.firmwareOld);
        b.firmwareNew = o.value("firmwareNew").toString(b.firmwareNew);
        b.uploadResult = o.value("uploadResult").toBool(b.uploadResult);
        b.importFilters = stringList(o.value("importFilters"));
        b.exportFilters = stringList(o.value("exportFilters"));
        b.saveDoneLater = o.value("saveDoneLater").toBool(b.saveDoneLater);
        b.saveDoneDelayMs = o.value("saveDoneDelayMs").toInt(b.saveDoneDelayMs);
        b.writeTaken = o.value("writeTaken").toBool(b.writeTaken);
        b.takenAtOnce = o.value("takenAtOnce").toBool(b.takenAtOnce);
        b.createWidget = o.value("createWidget").toBool(b.createWidget);
        b.widgetObjectName = o.value("widgetObjectName").toString(b.widgetObjectName);
        b.configurationJson = o.value("configurationJson").toString(b.configurationJson);
        return b;
    }
};

} // namespace testsupport

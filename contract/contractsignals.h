/*
 * Holds the signatures as bare text, without the leading digit that Qt's SIGNAL() and SLOT()
 * macros add. The compiler can't check them against the declarations, so a mismatch shows only
 * when the connection is made at run time. They are in Qt's normalized form: no spaces after
 * commas, no parameter names, and plain types for const references.
 */
#pragma once

// Signal and slot signatures by which the host wires a plug-in's root object.
// Both sides connect by these strings, so they are kept in one place.

namespace Module {
namespace Signature {
// plug-in signals
constexpr const char* showLoader = "showLoaderSignal(bool,QString)";
// Here const stays, since it belongs to the type pointed to; normalizing drops it only from values
// and const references.
constexpr const char* setLoaderTimer = "setLoaderTimer(const QTimer*)";
constexpr const char* setLoaderMax = "setLoaderMax(int)";
constexpr const char* setLoaderValue = "setLoaderValue(int)";
// Type names are compared as text, so the plug-in's declaration must spell IoState the same way,
// without a namespace in front.
constexpr const char* inputStates = "inputStatesSignal(QList<IoState>)";
constexpr const char* outputStates = "outputStatesSignal(QList<IoState>)";
constexpr const char* connectionStateChanged = "connectionStateChangedSignal(ConnectionState)";
constexpr const char* deviceInfoChanged = "deviceInfoChanged(DeviceInfo)";
constexpr const char* requestConfigurationSave = "requestConfigurationSaveSignal(QString)";
constexpr const char* requestConfigurationLoad = "requestConfigurationLoadSignal()";
constexpr const char* configurationTaken = "configurationTakenSignal()";
constexpr const char* configurationSaveDone = "configurationSaveDoneSignal()";
constexpr const char* enableReload = "enableReload(bool)";
constexpr const char* enableHistory = "enableHistorySignal(bool)";
constexpr const char* enableImport = "enableImportSignal(bool)";
constexpr const char* historyAvaliable = "historyAvaliable(bool)";
constexpr const char* showInstallationInfo = "showInstallationInfo()";
constexpr const char* flashIndicator = "flashIndicator()";
constexpr const char* close = "close(bool,bool)";
// tunnel wiring, plug-in side
constexpr const char* openVorx = "openVorxSignal()";
constexpr const char* sendToVorx = "sendToVorxSignal(QByteArray)";
constexpr const char* bulkDownloadToBeStarted = "bulkDownloadToBeStartedSignal()";
constexpr const char* closeVorx = "closeVorxSignal()";
constexpr const char* uploadBulk = "uploadBulk(QByteArray,int,int)";
constexpr const char* vorxOpenResult = "vorxOpenResult(bool)";
// Device declares this one with const QByteArray&, which normalizes to QByteArray.
constexpr const char* vorxTalkRecieved = "vorxTalkRecieved(QByteArray)";
constexpr const char* vorxBulkFileRecieved = "vorxBulkFileRecieved(QByteArray)";
constexpr const char* vorxBulkFileUploaded = "vorxBulkFileUploaded(bool)";
constexpr const char* exportHistory = "exportHistory()";
} // namespace Signature
} // namespace Module

#pragma once

#include "modulerecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace core {

// The update client: one check of the program and its installed plug-ins against the update
// server's manifest, the dialogs that offer what is newer, and the downloads that install it.
// Created for one check, destroyed by its creator after updateFinished.
class Downloader : public QObject
{
    Q_OBJECT

public:
    enum CheckType
    {
        SoftwareCheck = 0,
        ModuleUpdate = 2
    };

    // One running download: the file name it will be stored under, its reply (owned by its
    // manager), the digest the file must have (empty: none given), the installed plug-in file it
    // replaces (empty: none), its place among the check's requests, and how the user is told of
    // it when it cannot be installed.
    struct PendingDownload
    {
        QString fileName;
        QNetworkReply* reply = nullptr;
        QString sha256;
        QString replaces;
        int sequence = 0;
        QString failureLine;
    };

    // The manifest as read, before any address is checked.
    struct Manifest
    {
        ModuleRecord program;
        QList<ModuleRecord> modules;
    };

    // Largest body accepted of each kind of download; a larger one is cut off as it arrives.
    struct Limits
    {
        qint64 manifestBytes = 1 << 20;
        qint64 changeLogBytes = 1 << 20;
        qint64 pluginBytes = qint64(64) << 20;
        qint64 firmwareBytes = qint64(16) << 20;
        qint64 installerBytes = qint64(256) << 20;
    };
    static const Limits& limits();
    // Tests lower the limits; resetLimits brings back the defaults.
    static void setLimits(const Limits& limits);
    static void resetLimits();

    // Tests watch each rename of a downloaded file into place before it happens; false makes it
    // fail as a crash at that moment would leave it undone. An empty hook removes it.
    using RenameHook = std::function<bool(const QString& from, const QString& to)>;
    static void setRenameHookForTests(const RenameHook& hook);

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    void setLanguage(QString language);
    void setAutoUpdate(bool autoUpdate);
    // Base address of the update server ("https://host[:port]"); empty: not configured.
    void setServerUrl(const QString& url);
    void checkPlugins(const QStringList& fileNames, const QString& pluginsFolder);

    // A body that is not a JSON object reads as an empty manifest; missing keys as empty texts.
    static Manifest parseManifest(const QByteArray& body);
    // Module name and version from a plug-in file name such as "abc_1_2_0_7.dll".
    static ModuleRecord parseFileName(const QString& fileName);
    // Negative when a is older than b. Parts made of digits on both sides compare by value.
    static int compareVersions(const QString& a, const QString& b);
    // The descriptive User-Agent of the manifest and download requests.
    static QString userAgent(const QString& version);
    // The file name a download is stored under: the address's last path segment, decoded and
    // without query; empty when it is unusable as a file name on any system the program runs on.
    static QString downloadFileName(const QUrl& url);
    // No separator, no "." or "..", no character or trailing dot or blank that Windows refuses,
    // no control or format character, and no device name that Windows reserves.
    static bool isSafeFileName(const QString& name);
    // Addresses from the manifest count only as https on the configured server's host and port.
    static bool isServerAddress(const QString& address, const QString& serverUrl);
    // A GET request with the User-Agent and the time-out for silence.
    static QNetworkRequest makeRequest(const QUrl& url, const QByteArray& userAgent);
    // Cuts the reply off when its body grows past maxBytes or the transfer takes longer than
    // wholeMs as a whole; readReply then reports why.
    static void guardReply(QNetworkReply* reply, qint64 maxBytes, int wholeMs);
    // The body of a reply that counts: no error, status 200, as long as its Content-Length says.
    // Otherwise false with the reason in error.
    static bool readReply(QNetworkReply* reply, QByteArray* body, QString* error);
    // Writes data beside target under a hidden name, syncs it and renames it over the target in
    // one step, so that the target is at every moment either the old file or the new one.
    static bool installFile(const QString& target, const QByteArray& data);

    QString tempFolderPath() const { return tempFolder; }
    QString firmwareFolderPath() const { return firmwareFolder; }

signals:
    void updateFinished(bool isAnyModuleUpdated, core::Downloader::CheckType updateType,
                        bool QuitApplication = false);
    void fwDownloadFinished(bool res, QString pathname = QString());
    void autoUpdateChanged(bool state);
    void allFWDownloadFinishedSignal();
    void allUpdatesFinishedSignal();
    void showLoaderSignal(bool show, QString text = QString());
    void setLoaderMaxSignal(int max);
    void setLoaderValueSignal(int value);

public slots:
    void replyFinished(QNetworkReply* reply);
    void replyChangeLogFinished(QNetworkReply* reply);
    void replyModulFinished(QNetworkReply* reply);
    void replyFirmwareFinished(QNetworkReply* reply);

protected slots:
    void allFWDownloadFinished();
    void allUpdatesFinished();

private:
    void doDownload();
    void requestModule(const ModuleRecord& record, const QString& replaces = QString());
    void requestFirmware(const ModuleRecord& record);
    void requestChangeLog(const ModuleRecord& record, const QString& question);
    QString takePendingModule(QNetworkReply* reply);
    PendingDownload takePending(QList<PendingDownload>& list, QNetworkReply* reply);
    QNetworkReply* send(QNetworkAccessManager* manager, const QString& address, const QString& overlayText,
                        qint64 maxBytes, int wholeMs);
    // False (and the reply released) for a reply that no request of this check is waiting for.
    static bool isPending(const PendingDownload& pending, QNetworkReply* reply);
    // The installer goes into a new folder only the user can enter, as a new file.
    bool writeInstaller(const QString& name, const QByteArray& data, QString* path, QString* error);
    void removeOlderVersion(const QString& older, const QString& installed);
    ModuleRecord sanitized(ModuleRecord record) const;
    void logHeaders(QNetworkReply* reply);
    // Hides the loader and reads a check's reply; on failure ends the check and releases the reply.
    bool takeCheckReply(QNetworkReply* reply, QByteArray* body);
    void finish(bool isAnyModuleUpdated, CheckType type, bool quitApplication);

    QString tempFolder;
    QString pluginsFolder;
    QString firmwareFolder;
    QNetworkAccessManager* manifestManager;
    QNetworkAccessManager* moduleManager;
    QNetworkAccessManager* firmwareManager;
    QNetworkAccessManager* changeLogManager;
    QMutex pendingMutex;
    bool modulesPending = false;
    bool autoUpdate = true;
    QString language;
    bool firmwarePending = false;
    QString version;
    QList<PendingDownload> pendingModules;
    QList<ModuleRecord> installedModules;
    QList<PendingDownload> pendingFirmware;
    ModuleRecord currentRecord;
    QString questionText;
    CheckType checkType = SoftwareCheck;
    QString serverUrl;
    QHash<QString, QString> installedFiles; // module name in lower case: its installed file
    int requests = 0;
    QMap<int, QString> installedPlugins; // by request order
    QMap<int, QString> installedFirmware;
    QMap<int, QString> notInstalled; // downloads the user chose that failed, by request order
    bool anyInstalled = false;
    bool finished = false;
};

} // namespace core

#pragma once

#include "modulerecord.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // manager) and the digest the file must have (empty: none given).
    struct PendingDownload
    {
        QString fileName;
        QNetworkReply* reply = nullptr;
        QString sha256;
    };

    explicit Downloader(QObject* parent = nullptr);
    ~Downloader() override;

    void setLanguage(QString language);
    void setAutoUpdate(bool autoUpdate);
    // Base address of the update server ("https://host[:port]"); empty: not configured.
    void setServerUrl(const QString& url);
    void checkPlugins(const QStringList& fileNames, const QString& pluginsFolder);

    // Module name and version from a plug-in file name such as "abc_1_2_0_7.dll".
    static ModuleRecord parseFileName(const QString& fileName);
    // Negative when a is older than b. Parts made of digits on both sides compare by value.
    static int compareVersions(const QString& a, const QString& b);
    // The descriptive User-Agent of the manifest and download requests.
    static QString userAgent(const QString& version);
    // The file name a download is stored under: the address's last path segment, decoded and
    // without query; empty when it is unusable as a file name.
    static QString downloadFileName(const QUrl& url);
    // A GET request with the User-Agent and the transfer time-out.
    static QNetworkRequest makeRequest(const QUrl& url, const QByteArray& userAgent);
    // The body of a reply that counts: no error, status 200, as long as its Content-Length says.
    // Otherwise false with the reason in error.
    static bool readReply(QNetworkReply* reply, QByteArray* body, QString* error);
    // Writes data beside target under a hidden name and renames it into place; an existing file
    // is only replaced once the new one is complete.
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
    void requestModule(const ModuleRecord& record);
    void requestFirmware(const QString& url, const QString& sha256 = QString());
    void requestChangeLog(const ModuleRecord& record, const QString& question);
    QString takePendingModule(QNetworkReply* reply);
    PendingDownload takePending(QList<PendingDownload>& list, QNetworkReply* reply);
    QNetworkReply* send(QNetworkAccessManager* manager, const QString& address, const QString& overlayText);
    // Addresses from the manifest count only as https on the configured server's host.
    bool isServerAddress(const QString& address) const;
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
    bool anyInstalled = false;
    bool finished = false;
};

} // namespace core

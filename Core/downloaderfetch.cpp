// The downloads the check asks for: plug-ins, firmware and change logs, and their replies.
#include "downloader.h"
#include "downloaderdetail.h"

#include "downloaddialog.h"
#include "downloadmoduledialog.h"
#include "firmwarefolder.h"
#include "installeropener.h"
#include "remotetiming.h"
#include "startup.h"
#include "version.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace core {

using downloaderdetail::isInstallerName;

namespace {

// An empty digest means the manifest gave none, and any body passes. Otherwise the expected text
// is trimmed and lowered first because toHex yields lower-case digits, so " AB12" from the
// manifest compares as "ab12".
bool digestMatches(const QByteArray& body, const QString& sha256)
{
    if (sha256.isEmpty())
        return true;
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() ==
           sha256.trimmed().toLower().toLatin1();
}

// A downloaded file is kept only under a usable name and with the digest the manifest gave.
bool usableDownload(const QString& name, const QByteArray& body, const QString& sha256, QString* error)
{
    // The name is tested before the digest, so a download with both faults is reported by its
    // name. The error text is written only on failure and otherwise keeps what the caller had in
    // it.
    if (name.isEmpty()) {
        *error = QStringLiteral("Unusable file name");
        return false;
    }
    if (!digestMatches(body, sha256)) {
        *error = QStringLiteral("SHA-256 does not match");
        return false;
    }
    return true;
}
} // namespace

// Starts one plug-in or installer download and queues what replyModulFinished will need to judge
// it. The file name in the address alone decides which of the two it is.
void Downloader::requestModule(const ModuleRecord& record, const QString& replaces)
{
    const bool installer = isInstallerName(QFileInfo(record.url).fileName());
    const QString what = record.appName + QStringLiteral(" (ver.") + record.version + QStringLiteral(")");
    // Only plug-ins are offered in place of an installed file; the program's own download replaces none.
    const QString failureLine =
        installer || replaces.isEmpty() ? tr("program %1").arg(what) : tr("zásuvný modul %1").arg(what);
    // The kind sets how large the body may grow: with the default limits a plug-in may reach 64 <<
    // 20 = 67108864 bytes and an installer four times that.
    QNetworkReply* reply = send(moduleManager, record.url, tr("Stahování aktualizace"),
                                installer ? limits().installerBytes : limits().pluginBytes,
                                RemoteTiming::current().updateDownloadMs);
    const QMutexLocker lock(&pendingMutex);
    // The sequence is taken under the same lock as the list. Plug-ins and firmware share the
    // counter, so two plug-ins followed by one firmware get 1, 2 and 3, and their keys in
    // notInstalled cannot collide.
    pendingModules << PendingDownload{
        QFileInfo(record.url).fileName(), reply, record.sha256, replaces, ++requests, failureLine};
}

void Downloader::requestFirmware(const ModuleRecord& record)
{
    QNetworkReply* reply = send(firmwareManager, record.fwUrl, tr("Stahování firmware"),
                                limits().firmwareBytes, RemoteTiming::current().updateDownloadMs);
    const QString failureLine =
        tr("firmware %1").arg(record.fwVersion + QStringLiteral(" (") + record.appName + QStringLiteral(")"));
    const QMutexLocker lock(&pendingMutex);
    pendingFirmware << PendingDownload{
        QFileInfo(record.fwUrl).fileName(), reply, record.fwSha256, QString(), ++requests, failureLine};
}

// The record and the question wait in members until replyChangeLogFinished reads them, so only one
// change log can be under way at a time; a second call would overwrite both. Nothing is added to
// the pending lists.
void Downloader::requestChangeLog(const ModuleRecord& record, const QString& question)
{
    currentRecord = record;
    questionText = question;
    send(changeLogManager, record.changelog + QStringLiteral("?lang=") + language,
         tr("Stahování seznamu změn"), limits().changeLogBytes, RemoteTiming::current().updateTransferMs);
}

// Finds the entry by address, not by pointer, and removes it; of several with the same address the
// earliest requested goes first. Without a match the returned entry has a null reply, which
// isPending looks for. Callers must not hold pendingMutex, since it is not recursive.
Downloader::PendingDownload Downloader::takePending(QList<PendingDownload>& list, QNetworkReply* reply)
{
    const QMutexLocker lock(&pendingMutex);
    for (int i = 0; i < list.size(); ++i) {
        // Each queued reply is dereferenced here, so a reply must stay alive until its entry has
        // left the list. The handlers therefore take the entry first and release the reply last.
        if (list.at(i).reply->url() == reply->url())
            return list.takeAt(i);
    }
    return PendingDownload();
}

QString Downloader::takePendingModule(QNetworkReply* reply)
{
    return takePending(pendingModules, reply).fileName;
}

void Downloader::logHeaders(QNetworkReply* reply)
{
    qDebug() << reply->header(QNetworkRequest::ContentTypeHeader)
             << reply->header(QNetworkRequest::LastModifiedHeader)
             << reply->header(QNetworkRequest::ContentLengthHeader);
    const QList<QByteArray> headers = reply->rawHeaderList();
    qDebug() << "Headers count : " << headers.size();
    // rawHeaderList holds names only, so the header values are not logged by this loop.
    for (int i = 0; i < headers.size(); ++i)
        qDebug() << i << " = " << headers.at(i);
    qDebug() << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

bool Downloader::isPending(const PendingDownload& pending, QNetworkReply* reply)
{
    if (pending.reply)
        return true;
    // Only what this check asked for is taken: without its entry there is no digest to check.
    qDebug() << "No pending download for" << reply->url().toString() << "- refused";
    // The caller is still handling this reply, so deletion is left to the event loop. After false
    // the caller must return without using the reply further.
    reply->deleteLater();
    return false;
}

// Takes the entry, reads and checks the body, then either opens an installer, which ends the
// check, or puts a plug-in in place and lets the remaining downloads go on.
void Downloader::replyModulFinished(QNetworkReply* reply)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(false, QString());
    const PendingDownload pending = takePending(pendingModules, reply);
    if (!isPending(pending, reply))
        return;
    const QString name = downloadFileName(reply->url());
    // When the address yields no usable name, the queued name still tells whether this was the
    // installer. The download fails in usableDownload either way, but an installer must end the
    // check below instead of being treated as one plug-in among several.
    const bool installer = isInstallerName(name.isEmpty() ? pending.fileName : name);

    QByteArray body;
    QString error;
    bool ok = readReply(reply, &body, &error);
    if (ok) {
        logHeaders(reply);
        ok = usableDownload(name, body, pending.sha256, &error);
    }

    if (ok && installer) {
        QString path;
        ok = writeInstaller(name, body, &path, &error);
        if (ok) {
            qDebug() << "Start of downloded app : " << path;
            const bool opened = platform::openInstaller(path);
            qDebug() << "Installer opened:" << opened;
            if (!opened)
                notInstalled.insert(pending.sequence, pending.failureLine);
            // The application is asked to quit only if the installer really opened; otherwise the
            // failure has already been recorded for the user.
            finish(opened, checkType, opened);
            reply->deleteLater();
            return;
        }
    } else if (ok) {
        const QString target = pluginsFolder + QLatin1Char('/') + name;
        // The new file is in place before the older one is removed, so a failed write leaves the
        // installed plug-in untouched.
        if (installFile(target, body)) {
            anyInstalled = true;
            installedPlugins.insert(pending.sequence, name);
            removeOlderVersion(pending.replaces, target);
        } else {
            ok = false;
            error = QStringLiteral("Cannot write ") + target;
        }
    }

    // Failures in reading, checking and writing all meet here. A failed plug-in is only noted, and
    // the code goes on to test whether it was the last one.
    if (!ok) {
        qDebug() << "ERROR!" << error << reply->url().fileName(QUrl::FullyDecoded);
        notInstalled.insert(pending.sequence, pending.failureLine);
        if (installer) {
            finish(false, checkType, false);
            reply->deleteLater();
            return;
        }
    }

    {
        const QMutexLocker lock(&pendingMutex);
        // This reply's own entry was taken above, so an empty list means it was the last. The
        // signal is emitted with pendingMutex held; a directly connected slot that locked it again
        // would deadlock.
        if (pendingModules.isEmpty()) {
            emit allUpdatesFinishedSignal();
            qDebug() << "Snad hotovo - stahovani modulu";
        }
    }
    reply->deleteLater();
}

void Downloader::removeOlderVersion(const QString& older, const QString& installed)
{
    // Only the plug-in this one replaces, in the same folder, under another name.
    if (older.isEmpty())
        return;
    const QFileInfo old(older);
    const QFileInfo now(installed);
    // With equal names installFile has already replaced the old file, and removing it would delete
    // the new version. For example, abc_1_2_0_6.dll goes once abc_1_2_0_7.dll is stored in the
    // same folder. Canonical paths let a folder reached through a symbolic link count as the same
    // one.
    if (!old.exists() || old.canonicalPath() != now.canonicalPath() || old.fileName() == now.fileName())
        return;
    const bool removed = QFile::remove(old.absoluteFilePath());
    qDebug() << "File " << old.absoluteFilePath() << " removed : " << removed;
}

void Downloader::replyFirmwareFinished(QNetworkReply* reply)
{
    qDebug() << "replyFinished";
    emit showLoaderSignal(false, QString());
    const PendingDownload pending = takePending(pendingFirmware, reply);
    if (!isPending(pending, reply))
        return;
    const QString name = downloadFileName(reply->url());

    QByteArray body;
    QString error;
    bool ok = readReply(reply, &body, &error);
    if (ok) {
        logHeaders(reply);
        qDebug() << "Firmware body bytes:" << body.size();
        ok = usableDownload(name, body, pending.sha256, &error);
        // The folder is created on demand. The name is appended without a separator, so
        // firmwareFolder has to end with one, unlike pluginsFolder.
        if (ok && (!QDir().mkpath(firmwareFolder) || !installFile(firmwareFolder + name, body))) {
            ok = false;
            error = QStringLiteral("Cannot write ") + firmwareFolder + name;
        }
    }
    if (ok) {
        anyInstalled = true;
        installedFirmware.insert(pending.sequence, name);
    } else {
        qDebug() << "ERROR!" << error;
        notInstalled.insert(pending.sequence, pending.failureLine);
        // Each failed firmware is announced at once; a success is only recorded here.
        emit fwDownloadFinished(false, QString());
    }

    {
        const QMutexLocker lock(&pendingMutex);
        // Firmware is counted apart from plug-ins, so this can fire while plug-in downloads are
        // still running.
        if (pendingFirmware.isEmpty()) {
            emit allFWDownloadFinishedSignal();
            qDebug() << "FW download hotovo - stahovani vsech FW";
        }
    }
    reply->deleteLater();
}

void Downloader::replyChangeLogFinished(QNetworkReply* reply)
{
    QByteArray body;
    // On false the check has already been ended and the reply released, so neither may be touched
    // again.
    if (!takeCheckReply(reply, &body))
        return;
    qDebug() << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    DownloadDialog dialog;
    dialog.setTexts(questionText, QString::fromUtf8(body));
    if (dialog.exec() == QDialog::Accepted) {
        emit showLoaderSignal(true, tr("Čekejte prosím"));
        // No replaced file is passed, so a failure will be worded as one of the program. The
        // loader shown just before is hidden again by replyModulFinished.
        requestModule(currentRecord);
    } else {
        finish(false, checkType, false);
    }
    reply->deleteLater();
}

} // namespace core

// The downloader's transfers and files: requests, guarded replies, and installing what came.
#include "downloader.h"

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

namespace {

Downloader::RenameHook& renameHook()
{
    static Downloader::RenameHook hook;
    return hook;
}

std::filesystem::path fileSystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames from over to in one step: an existing file at to is replaced, never first removed.
bool renameOver(const QString& from, const QString& to)
{
    if (renameHook() && !renameHook()(from, to))
        return false;
    std::error_code error;
    std::filesystem::rename(fileSystemPath(from), fileSystemPath(to), error);
    if (error)
        qDebug() << "Rename" << from << "to" << to << "failed:" << QString::fromStdString(error.message());
    return !error;
}

// Writes what was buffered through to the disk, so a rename after it never exposes a partial file.
bool syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Why a reply was cut off by the client itself (too large, too slow); read by readReply.
const char* const refusalProperty = "morvaneRefusal";
QByteArray sha256Of(const QByteArray& body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}
} // namespace

void Downloader::setRenameHookForTests(const RenameHook& hook)
{
    renameHook() = hook;
}

QNetworkRequest Downloader::makeRequest(const QUrl& url, const QByteArray& agent)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", agent);
    request.setTransferTimeout(RemoteTiming::current().updateTransferMs);
    return request;
}

void Downloader::guardReply(QNetworkReply* reply, qint64 maxBytes, int wholeMs)
{
    // A reply is cut off while it arrives: by its size, and by the time the whole transfer takes
    // (the request's own time-out only counts silence, and restarts with every byte).
    // The last progress of a reply may come when it has already finished: it is refused all the same.
    auto refuse = [reply](const QString& why) {
        if (reply->property(refusalProperty).isValid())
            return;
        reply->setProperty(refusalProperty, why);
        if (!reply->isFinished())
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [refuse, maxBytes](qint64 received, qint64 total) {
                if (received > maxBytes || total > maxBytes)
                    refuse(QStringLiteral("Body too large: more than %1 bytes").arg(maxBytes));
            });
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply,
            [refuse, wholeMs] { refuse(QStringLiteral("Transfer took longer than %1 ms").arg(wholeMs)); });
    connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(wholeMs);
}

bool Downloader::readReply(QNetworkReply* reply, QByteArray* body, QString* error)
{
    const QVariant refusal = reply->property(refusalProperty);
    if (refusal.isValid()) {
        *error = refusal.toString();
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        *error = reply->errorString();
        return false;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        *error = QStringLiteral("HTTP status %1 %2")
                     .arg(status)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return false;
    }
    *body = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body->size()) {
        *error = QStringLiteral("Incomplete body: %1 of %2 bytes").arg(body->size()).arg(length.toLongLong());
        return false;
    }
    return true;
}

bool Downloader::installFile(const QString& target, const QByteArray& data)
{
    const QFileInfo info(target);
    // A hidden name beside the target (the plug-in scan lists no hidden files), made afresh.
    QTemporaryFile part(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        qDebug() << "Cannot write beside" << target << part.errorString();
        return false;
    }
    const bool written = part.write(data) == data.size() && syncToDisk(part);
    part.setPermissions(info.exists() ? QFile::permissions(target)
                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    part.close();
    if (!written) {
        qDebug() << "Cannot write" << part.fileName() << part.errorString();
        return false;
    }
    // One step: until it, the file that was there stays whole; after it, the new one is.
    const bool renamed = renameOver(part.fileName(), target);
    qDebug() << "Move file " << part.fileName() << " in " << target << "done with : " << renamed;
    if (renamed)
        part.setAutoRemove(false);
    return renamed;
}

bool Downloader::writeInstaller(const QString& name, const QByteArray& data, QString* path, QString* error)
{
    // A folder of its own that only the user can enter; it stays after the program has ended,
    // since the installer runs then.
    if (!QDir().mkpath(tempFolder)) {
        *error = QStringLiteral("Cannot create ") + tempFolder;
        return false;
    }
    QTemporaryDir folder(tempFolder + QStringLiteral("/morvane-XXXXXX"));
    if (!folder.isValid()) {
        *error = QStringLiteral("Cannot create a folder in ") + tempFolder + QStringLiteral(": ") +
                 folder.errorString();
        return false;
    }
    folder.setAutoRemove(false);
    QFile file(folder.filePath(name));
    // A new file only: a link that is already there is not followed.
    if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        *error =
            QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    const bool written = file.write(data) == data.size() && syncToDisk(file);
    // What is handed over is what this file holds, read back through the same handle.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool same = written && file.seek(0) && hash.addData(&file) && hash.result() == sha256Of(data);
    file.close();
    if (!same) {
        *error = QStringLiteral("Cannot write ") + file.fileName();
        file.remove();
        folder.remove();
        return false;
    }
    *path = file.fileName();
    return true;
}

bool Downloader::isServerAddress(const QString& address, const QString& serverUrl)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QUrl server(serverUrl, QUrl::TolerantMode);
    constexpr int httpsPort = 443;
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           url.port(httpsPort) == server.port(httpsPort);
}

} // namespace core

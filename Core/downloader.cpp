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
#include <QUrl>

namespace core {

namespace {
bool isInstallerName(const QString& name)
{
    return name.trimmed().toLower().endsWith(QLatin1String(".exe"));
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Compares two digit strings by value, whatever their length or leading zeros.
int compareNumbers(QString a, QString b)
{
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() - b.size();
    return QString::compare(a, b);
}

ModuleRecord recordFromJson(const QJsonObject& object)
{
    ModuleRecord record;
    record.appName = object.value(QStringLiteral("appName")).toString();
    record.version = object.value(QStringLiteral("version")).toString();
    record.date = object.value(QStringLiteral("date")).toString();
    record.url = object.value(QStringLiteral("url")).toString();
    record.changelog = object.value(QStringLiteral("changelog")).toString();
    record.sha256 = object.value(QStringLiteral("sha256")).toString();
    const QJsonObject fw = object.value(QStringLiteral("fw")).toObject();
    record.fwVersion = fw.value(QStringLiteral("version")).toString();
    record.fwUrl = fw.value(QStringLiteral("url")).toString();
    record.fwDate = fw.value(QStringLiteral("date")).toString();
    record.fwChangelog = fw.value(QStringLiteral("changelog")).toString();
    record.fwSha256 = fw.value(QStringLiteral("sha256")).toString();
    return record;
}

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

Downloader::Downloader(QObject* parent)
    : QObject(parent), tempFolder(QStandardPaths::writableLocation(QStandardPaths::TempLocation)),
      pluginsFolder(QStringLiteral(".//plugins")), firmwareFolder(platform::firmwareFolder()),
      manifestManager(new QNetworkAccessManager(this)), moduleManager(new QNetworkAccessManager(this)),
      firmwareManager(new QNetworkAccessManager(this)), changeLogManager(new QNetworkAccessManager(this)),
      version(QString::fromLatin1(versionText))
{
    connect(manifestManager, &QNetworkAccessManager::finished, this, &Downloader::replyFinished,
            Qt::QueuedConnection);
    connect(moduleManager, &QNetworkAccessManager::finished, this, &Downloader::replyModulFinished);
    connect(firmwareManager, &QNetworkAccessManager::finished, this, &Downloader::replyFirmwareFinished,
            Qt::QueuedConnection);
    connect(changeLogManager, &QNetworkAccessManager::finished, this, &Downloader::replyChangeLogFinished,
            Qt::QueuedConnection);
    connect(this, &Downloader::allFWDownloadFinishedSignal, this, &Downloader::allFWDownloadFinished,
            Qt::QueuedConnection);
    connect(this, &Downloader::allUpdatesFinishedSignal, this, &Downloader::allUpdatesFinished,
            Qt::QueuedConnection);
}

Downloader::~Downloader() = default;

void Downloader::setLanguage(QString lang)
{
    language = lang;
}

void Downloader::setAutoUpdate(bool on)
{
    autoUpdate = on;
}

void Downloader::setServerUrl(const QString& url)
{
    serverUrl = url.trimmed();
    while (serverUrl.endsWith(QLatin1Char('/')))
        serverUrl.chop(1);
}

void Downloader::checkPlugins(const QStringList& fileNames, const QString& folder)
{
    installedModules.clear();
    pluginsFolder = folder;
    for (const QString& path : fileNames) {
        qDebug() << "Plugin : " << path;
        installedModules << parseFileName(QFileInfo(path).fileName().trimmed());
    }
    checkType = SoftwareCheck;
    doDownload();
}

ModuleRecord Downloader::parseFileName(const QString& name)
{
    ModuleRecord record;
    const int u = name.indexOf(QLatin1Char('_'));
    if (u <= 0) {
        const int dot = name.indexOf(QLatin1Char('.'));
        record.appName = dot >= 1 ? name.left(dot) : name;
        return record;
    }
    record.appName = name.left(u);
    if (u + 1 < name.size()) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= u + 1)
            record.version = name.mid(u + 1, dot - u - 1).replace(QLatin1Char('_'), QLatin1Char('.'));
    }
    return record;
}

int Downloader::compareVersions(const QString& a, const QString& b)
{
    qDebug() << "comparing" << a << b;
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0;; ++i) {
        if (i >= pa.size())
            return pa.size() - pb.size();
        if (i >= pb.size())
            return 1;
        const int result = allDigits(pa.at(i)) && allDigits(pb.at(i)) ? compareNumbers(pa.at(i), pb.at(i))
                                                                      : QString::compare(pa.at(i), pb.at(i));
        if (result != 0)
            return result;
    }
}

QString Downloader::userAgent(const QString& version)
{
    QStringList screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        screens << QStringLiteral("%1x%2:%3x%4")
                       .arg(geometry.width())
                       .arg(geometry.height())
                       .arg(qRound(screen->logicalDotsPerInchX()))
                       .arg(qRound(screen->logicalDotsPerInchY()));
    }
    return QStringLiteral("Quorvalen Morvane/") + version + QStringLiteral(" (uuid=") + installationKey +
           QStringLiteral(";r=REL;os=") + QSysInfo::kernelVersion() + QStringLiteral(";oss=") +
           QSysInfo::prettyProductName() + QStringLiteral(";hostname=") + QHostInfo::localHostName() +
           QStringLiteral(";scr=") + screens.join(QLatin1Char(',')) + QStringLiteral(";l=") +
           QLocale::system().name() + QStringLiteral(")");
}

QString Downloader::downloadFileName(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    }
    return name;
}

QNetworkRequest Downloader::makeRequest(const QUrl& url, const QByteArray& agent)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", agent);
    request.setTransferTimeout(RemoteTiming::current().updateTransferMs);
    return request;
}

bool Downloader::readReply(QNetworkReply* reply, QByteArray* body, QString* error)
{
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
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // Hidden names: the plug-in scan lists no hidden files.
    const QString part = folder + QLatin1Char('.') + info.fileName() + QStringLiteral(".part");
    const QString backup = folder + QLatin1Char('.') + info.fileName() + QStringLiteral(".old");

    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Cannot write" << part << file.errorString();
        return false;
    }
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        qDebug() << "Cannot write" << part << file.errorString();
        QFile::remove(part);
        return false;
    }

    const bool hadTarget = QFile::exists(target);
    if (hadTarget) {
        QFile::remove(backup);
        const bool moved = QFile::rename(target, backup);
        qDebug() << "File " << target << " removed : " << moved;
        if (!moved) {
            QFile::remove(part);
            return false;
        }
    }
    const bool renamed = QFile::rename(part, target);
    qDebug() << "Move file " << part << " in " << target << "done with : " << renamed;
    if (!renamed) {
        QFile::remove(part);
        if (hadTarget)
            QFile::rename(backup, target);
        return false;
    }
    if (hadTarget)
        QFile::remove(backup);
    return true;
}

bool Downloader::isServerAddress(const QString& address) const
{
    const QUrl url(address, QUrl::TolerantMode);
    const QUrl server(serverUrl, QUrl::TolerantMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.host().compare(server.host(), Qt::CaseInsensitive) == 0;
}

ModuleRecord Downloader::sanitized(ModuleRecord record) const
{
    auto check = [this, &record](QString& address, const char* what) {
        if (!address.isEmpty() && !isServerAddress(address)) {
            qDebug() << "Refused address outside the update server:" << record.appName << what << address;
            address.clear();
        }
    };
    check(record.url, "url");
    check(record.changelog, "changelog");
    check(record.fwUrl, "fw.url");
    return record;
}

QNetworkReply* Downloader::send(QNetworkAccessManager* manager, const QString& address,
                                const QString& overlayText)
{
    QNetworkReply* reply =
        manager->get(makeRequest(QUrl(address, QUrl::TolerantMode), userAgent(version).toUtf8()));
    emit showLoaderSignal(true, overlayText);
    connect(
        reply, &QNetworkReply::downloadProgress, reply,
        [this](qint64 received, qint64 total) {
            emit setLoaderMaxSignal(static_cast<int>(total));
            emit setLoaderValueSignal(static_cast<int>(received));
        },
        Qt::DirectConnection);
    return reply;
}

void Downloader::doDownload()
{
    qDebug() << "doDownload";
    const QUrl base(serverUrl, QUrl::TolerantMode);
    if (serverUrl.isEmpty()) {
        qDebug() << "Update server not configured";
        finish(false, checkType, false);
        return;
    }
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        qDebug() << "Update server address is not an https address:" << serverUrl;
        finish(false, checkType, false);
        return;
    }
    send(manifestManager, serverUrl + QStringLiteral("/morvane-release/"), tr("Kontrola aktualizací"));
    qDebug() << "doDownload end";
}

bool Downloader::takeCheckReply(QNetworkReply* reply, QByteArray* body)
{
    qDebug() << "replyFinished";
    emit showLoaderSignal(false, QString());
    QString error;
    if (readReply(reply, body, &error))
        return true;
    qDebug() << "ERROR!" << error;
    finish(false, checkType, false);
    reply->deleteLater();
    return false;
}

void Downloader::replyFinished(QNetworkReply* reply)
{
    QByteArray body;
    if (!takeCheckReply(reply, &body))
        return;

    const QJsonObject sw = QJsonDocument::fromJson(body).object().value(QStringLiteral("sw")).toObject();
    const ModuleRecord program = sanitized(recordFromJson(sw));
    const QJsonArray modules = sw.value(QStringLiteral("modules")).toArray();
    qDebug() << "appName : " << program.appName;
    qDebug() << "vDersion : " << program.version;
    qDebug() << "date : " << program.date;
    qDebug() << "Count of modules : " << modules.size();

    if (compareVersions(version, program.version) < 0) {
        if (program.url.isEmpty()) {
            qDebug() << "New program version without a usable address, not offered";
        } else {
            const QString question = tr("Nalezena nová verze Morvaneu") + QStringLiteral(" ") +
                                     program.version + QStringLiteral(" ") + tr("Aktualizovat?");
            if (!program.changelog.isEmpty()) {
                requestChangeLog(program, question);
            } else if (QMessageBox::question(nullptr, tr("Nová verze"), question,
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::Yes) == QMessageBox::Yes) {
                emit showLoaderSignal(true, tr("Čekejte prosím"));
                requestModule(program);
            } else {
                finish(false, checkType, false);
            }
            reply->deleteLater();
            qDebug() << "End of replyFinished.";
            return;
        }
    }

    if (checkType == SoftwareCheck) {
        QList<ModuleRecord> offered;
        for (int i = 0; i < modules.size(); ++i) {
            const ModuleRecord module = sanitized(recordFromJson(modules.at(i).toObject()));
            qDebug() << "Modul no." << i + 1 << " : ";
            qDebug() << "     appName : " << module.appName;
            qDebug() << "     version : " << module.version;
            qDebug() << "     date : " << module.date;
            qDebug() << "     firmware version : " << module.fwVersion;
            for (const ModuleRecord& installed : qAsConst(installedModules)) {
                if (installed.appName.toLower() != module.appName.toLower())
                    continue;
                if (compareVersions(installed.version, module.version) < 0) {
                    if (module.url.isEmpty())
                        qDebug() << "Module without a usable address, not offered:" << module.appName;
                    else
                        offered << module;
                }
                break;
            }
        }

        bool started = false;
        if (!offered.isEmpty()) {
            qDebug() << "**** Zobrazit dialog s vysledky";
            DownloadModuleDialog dialog;
            dialog.setAutoUpdate(autoUpdate);
            dialog.setLanguage(language);
            dialog.setVersion(version);
            dialog.setModules(offered);
            const int result = dialog.exec();
            if (result == QDialog::Accepted && !dialog.selectedModules.isEmpty()) {
                emit showLoaderSignal(true, tr("Čekejte prosím"));
                qDebug() << "Stahnout :";
                for (const ModuleRecord& module : qAsConst(dialog.selectedModules)) {
                    requestModule(module);
                    modulesPending = true;
                    if (!module.fwUrl.isEmpty()) {
                        requestFirmware(module.fwUrl, module.fwSha256);
                        firmwarePending = true;
                    }
                    qDebug() << "Odpaleno stahovani celeho modulu + fw";
                }
                started = true;
            } else if (result == QDialog::Accepted) {
                modulesPending = false;
            }
            if (dialog.autoUpdate() != autoUpdate) {
                autoUpdate = dialog.autoUpdate();
                emit autoUpdateChanged(autoUpdate);
            }
        }
        qDebug() << (started ? "Hotovo moduly updatovany" : "Hotovo bez stahovani modulu");
        if (!started)
            finish(false, ModuleUpdate, false);
    }
    reply->deleteLater();
    qDebug() << "End of replyFinished.";
}

void Downloader::requestModule(const ModuleRecord& record)
{
    QNetworkReply* reply = send(moduleManager, record.url, tr("Stahování aktualizace"));
    const QMutexLocker lock(&pendingMutex);
    pendingModules << PendingDownload{QFileInfo(record.url).fileName(), reply, record.sha256};
}

void Downloader::requestFirmware(const QString& url, const QString& sha256)
{
    QNetworkReply* reply = send(firmwareManager, url, tr("Stahování firmware"));
    const QMutexLocker lock(&pendingMutex);
    pendingFirmware << PendingDownload{QFileInfo(url).fileName(), reply, sha256};
}

void Downloader::requestChangeLog(const ModuleRecord& record, const QString& question)
{
    currentRecord = record;
    questionText = question;
    send(changeLogManager, record.changelog + QStringLiteral("?lang=") + language,
         tr("Stahování seznamu změn"));
}

Downloader::PendingDownload Downloader::takePending(QList<PendingDownload>& list, QNetworkReply* reply)
{
    const QMutexLocker lock(&pendingMutex);
    for (int i = 0; i < list.size(); ++i) {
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
    for (int i = 0; i < headers.size(); ++i)
        qDebug() << i << " = " << headers.at(i);
    qDebug() << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

void Downloader::replyModulFinished(QNetworkReply* reply)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(false, QString());
    const PendingDownload pending = takePending(pendingModules, reply);
    const QString name = downloadFileName(reply->url());
    const bool installer = isInstallerName(name.isEmpty() ? pending.fileName : name);

    QByteArray body;
    QString error;
    bool ok = readReply(reply, &body, &error);
    if (ok) {
        logHeaders(reply);
        ok = usableDownload(name, body, pending.sha256, &error);
    }

    if (ok && installer) {
        const QString path = tempFolder + QStringLiteral("//") + name;
        if (!QDir().mkpath(tempFolder) || !installFile(QDir::cleanPath(path), body)) {
            ok = false;
            error = QStringLiteral("Cannot write ") + path;
        } else {
            qDebug() << "Start of downloded app : " << path;
            const bool opened = platform::openInstaller(QFileInfo(path).absoluteFilePath());
            qDebug() << "Installer opened:" << opened;
            finish(opened, checkType, opened);
            reply->deleteLater();
            return;
        }
    } else if (ok) {
        const QString target = pluginsFolder + QLatin1Char('/') + name;
        if (installFile(target, body))
            anyInstalled = true;
        else
            qDebug() << "Plug-in not installed:" << target;
    }

    if (!ok) {
        qDebug() << "ERROR!" << error << reply->url().fileName(QUrl::FullyDecoded);
        if (installer) {
            finish(false, checkType, false);
            reply->deleteLater();
            return;
        }
    }

    {
        const QMutexLocker lock(&pendingMutex);
        if (pendingModules.isEmpty()) {
            emit allUpdatesFinishedSignal();
            qDebug() << "Snad hotovo - stahovani modulu";
        }
    }
    reply->deleteLater();
}

void Downloader::replyFirmwareFinished(QNetworkReply* reply)
{
    qDebug() << "replyFinished";
    emit showLoaderSignal(false, QString());
    const PendingDownload pending = takePending(pendingFirmware, reply);
    const QString name = downloadFileName(reply->url());

    QByteArray body;
    QString error;
    bool ok = readReply(reply, &body, &error);
    if (ok) {
        logHeaders(reply);
        qDebug() << "Firmware body bytes:" << body.size();
        ok = usableDownload(name, body, pending.sha256, &error);
        if (ok && (!QDir().mkpath(firmwareFolder) || !installFile(firmwareFolder + name, body))) {
            ok = false;
            error = QStringLiteral("Cannot write ") + firmwareFolder + name;
        }
    }
    if (ok) {
        anyInstalled = true;
    } else {
        qDebug() << "ERROR!" << error;
        emit fwDownloadFinished(false, QString());
    }

    {
        const QMutexLocker lock(&pendingMutex);
        if (pendingFirmware.isEmpty()) {
            emit allFWDownloadFinishedSignal();
            qDebug() << "FW download hotovo - stahovani vsech FW";
        }
    }
    reply->deleteLater();
}

void Downloader::allUpdatesFinished()
{
    qDebug() << "Vsechny moduly stazeny.";
    const bool firmwareRunning = firmwarePending;
    modulesPending = false;
    if (!firmwareRunning)
        finish(anyInstalled, ModuleUpdate, false);
}

void Downloader::allFWDownloadFinished()
{
    qDebug() << "Vsechen FW stazen.";
    const bool modulesRunning = modulesPending;
    firmwarePending = false;
    if (!modulesRunning)
        finish(anyInstalled, ModuleUpdate, false);
}

void Downloader::replyChangeLogFinished(QNetworkReply* reply)
{
    QByteArray body;
    if (!takeCheckReply(reply, &body))
        return;
    qDebug() << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    DownloadDialog dialog;
    dialog.setTexts(questionText, QString::fromUtf8(body));
    if (dialog.exec() == QDialog::Accepted) {
        emit showLoaderSignal(true, tr("Čekejte prosím"));
        requestModule(currentRecord);
    } else {
        finish(false, checkType, false);
    }
    reply->deleteLater();
}

void Downloader::finish(bool isAnyModuleUpdated, CheckType type, bool quitApplication)
{
    // One end per check: the host's wait and its teardown rely on it.
    if (finished) {
        qDebug() << "Update check already ended";
        return;
    }
    finished = true;
    emit updateFinished(isAnyModuleUpdated, type, quitApplication);
}

} // namespace core

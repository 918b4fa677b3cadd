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
Downloader::Limits& currentLimits()
{
    static Downloader::Limits limits;
    return limits;
}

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

QByteArray sha256Of(const QByteArray& body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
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

Downloader::Manifest Downloader::parseManifest(const QByteArray& body)
{
    Manifest manifest;
    const QJsonObject sw = QJsonDocument::fromJson(body).object().value(QStringLiteral("sw")).toObject();
    manifest.program = recordFromJson(sw);
    const QJsonArray modules = sw.value(QStringLiteral("modules")).toArray();
    for (const QJsonValue& module : modules)
        manifest.modules << recordFromJson(module.toObject());
    return manifest;
}

const Downloader::Limits& Downloader::limits()
{
    return currentLimits();
}

void Downloader::setLimits(const Limits& limits)
{
    currentLimits() = limits;
}

void Downloader::resetLimits()
{
    currentLimits() = Limits();
}

void Downloader::setRenameHookForTests(const RenameHook& hook)
{
    renameHook() = hook;
}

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
    installedFiles.clear();
    pluginsFolder = folder;
    for (const QString& path : fileNames) {
        qDebug() << "Plugin : " << path;
        installedModules << parseFileName(QFileInfo(path).fileName().trimmed());
        const QString key = installedModules.last().appName.toLower();
        if (!installedFiles.contains(key))
            installedFiles.insert(key, path);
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

bool Downloader::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Windows drops a trailing dot or blank, so such a name would land under another one.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    // Device names that Windows reserves, with any extension ("nul.txt" is the device too).
    static const QStringList reserved = [] {
        QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                          QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (const QString& digit :
             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
              QStringLiteral("8"), QStringLiteral("9"), QString(QChar(0x00B9)), QString(QChar(0x00B2)),
              QString(QChar(0x00B3))})
            names << QStringLiteral("COM") + digit << QStringLiteral("LPT") + digit;
        return names;
    }();
    return !reserved.contains(name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper());
}

QString Downloader::downloadFileName(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    return isSafeFileName(name) ? name : QString();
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

ModuleRecord Downloader::sanitized(ModuleRecord record) const
{
    auto check = [this, &record](QString& address, const char* what) {
        if (!address.isEmpty() && !isServerAddress(address, serverUrl)) {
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
                                const QString& overlayText, qint64 maxBytes, int wholeMs)
{
    QNetworkReply* reply =
        manager->get(makeRequest(QUrl(address, QUrl::TolerantMode), userAgent(version).toUtf8()));
    guardReply(reply, maxBytes, wholeMs);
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
    send(manifestManager, serverUrl + QStringLiteral("/morvane-release/"), tr("Kontrola aktualizací"),
         limits().manifestBytes, RemoteTiming::current().updateTransferMs);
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

    const Manifest manifest = parseManifest(body);
    const ModuleRecord program = sanitized(manifest.program);
    const QList<ModuleRecord>& modules = manifest.modules;
    qDebug() << "appName : " << program.appName;
    qDebug() << "vDersion : " << program.version;
    qDebug() << "date : " << program.date;
    qDebug() << "Count of modules : " << modules.size();

    if (compareVersions(version, program.version) < 0) {
        if (program.url.isEmpty()) {
            qDebug() << "New program version without a usable address, not offered";
        } else {
            QString question = tr("Nalezena nová verze Morvaneu") + QStringLiteral(" ") + program.version +
                               QStringLiteral(" ") + tr("Aktualizovat?");
            // The question says what it will download.
            const QString file = downloadFileName(QUrl(program.url, QUrl::TolerantMode));
            if (!file.isEmpty())
                question +=
                    QLatin1Char('\n') + (isInstallerName(file) ? tr("Stáhne se instalační program %1.")
                                                               : tr("Stáhne se soubor %1."))
                                            .arg(file);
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
            const ModuleRecord module = sanitized(modules.at(i));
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
                    requestModule(module, installedFiles.value(module.appName.toLower()));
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

void Downloader::requestModule(const ModuleRecord& record, const QString& replaces)
{
    const bool installer = isInstallerName(QFileInfo(record.url).fileName());
    QNetworkReply* reply = send(moduleManager, record.url, tr("Stahování aktualizace"),
                                installer ? limits().installerBytes : limits().pluginBytes,
                                RemoteTiming::current().updateDownloadMs);
    const QMutexLocker lock(&pendingMutex);
    pendingModules << PendingDownload{QFileInfo(record.url).fileName(), reply, record.sha256, replaces,
                                      ++requests};
}

void Downloader::requestFirmware(const QString& url, const QString& sha256)
{
    QNetworkReply* reply = send(firmwareManager, url, tr("Stahování firmware"), limits().firmwareBytes,
                                RemoteTiming::current().updateDownloadMs);
    const QMutexLocker lock(&pendingMutex);
    pendingFirmware << PendingDownload{QFileInfo(url).fileName(), reply, sha256, QString(), ++requests};
}

void Downloader::requestChangeLog(const ModuleRecord& record, const QString& question)
{
    currentRecord = record;
    questionText = question;
    send(changeLogManager, record.changelog + QStringLiteral("?lang=") + language,
         tr("Stahování seznamu změn"), limits().changeLogBytes, RemoteTiming::current().updateTransferMs);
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

bool Downloader::isPending(const PendingDownload& pending, QNetworkReply* reply)
{
    if (pending.reply)
        return true;
    // Only what this check asked for is taken: without its entry there is no digest to check.
    qDebug() << "No pending download for" << reply->url().toString() << "- refused";
    reply->deleteLater();
    return false;
}

void Downloader::replyModulFinished(QNetworkReply* reply)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(false, QString());
    const PendingDownload pending = takePending(pendingModules, reply);
    if (!isPending(pending, reply))
        return;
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
        QString path;
        ok = writeInstaller(name, body, &path, &error);
        if (ok) {
            qDebug() << "Start of downloded app : " << path;
            const bool opened = platform::openInstaller(path);
            qDebug() << "Installer opened:" << opened;
            finish(opened, checkType, opened);
            reply->deleteLater();
            return;
        }
    } else if (ok) {
        const QString target = pluginsFolder + QLatin1Char('/') + name;
        if (installFile(target, body)) {
            anyInstalled = true;
            installedPlugins.insert(pending.sequence, name);
            removeOlderVersion(pending.replaces, target);
        } else {
            qDebug() << "Plug-in not installed:" << target;
        }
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

void Downloader::removeOlderVersion(const QString& older, const QString& installed)
{
    // Only the plug-in this one replaces, in the same folder, under another name.
    if (older.isEmpty())
        return;
    const QFileInfo old(older);
    const QFileInfo now(installed);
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
    // Installed plug-ins and firmware are said in one box; a failure shows none.
    if (isAnyModuleUpdated && !quitApplication &&
        (!installedPlugins.isEmpty() || !installedFirmware.isEmpty())) {
        QStringList lines{tr("Aktualizace byla nainstalována:")};
        for (const QString& name : qAsConst(installedPlugins))
            lines << tr("zásuvný modul %1").arg(name);
        for (const QString& name : qAsConst(installedFirmware))
            lines << tr("firmware %1").arg(name);
        QMessageBox::information(nullptr, tr("Aktualizace"), lines.join(QLatin1Char('\n')));
    }
    emit updateFinished(isAnyModuleUpdated, type, quitApplication);
}

} // namespace core

// The update check: limits and settings, the manifest, names and versions of plug-ins, the
// check's request and reply, and the end of a run. Transfers and files are in
// downloaderfiles.cpp, the downloads of plug-ins, firmware and change logs in downloaderfetch.cpp.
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

namespace downloaderdetail {

// Ignores case and surrounding blanks, so " Setup.EXE " counts as an installer.
bool isInstallerName(const QString& name)
{
    return name.trimmed().toLower().endsWith(QLatin1String(".exe"));
}

} // namespace downloaderdetail

using downloaderdetail::isInstallerName;

namespace {

// One set of limits for the whole program, created with its defaults on first use. A change
// through setLimits reaches every Downloader, for the requests it starts afterwards.
Downloader::Limits& currentLimits()
{
    static Downloader::Limits limits;
    return limits;
}

// An empty text is not a number. compareVersions relies on this to compare empty version parts as
// text.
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
    // Stops at one character, so "000" becomes "0" and not an empty text.
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    // Without leading zeros the longer number is the larger: "10" against "9" gives 1. At equal
    // length the order of the characters is that of the values, so nothing is converted and long
    // numbers cannot overflow.
    if (a.size() != b.size())
        return a.size() - b.size();
    return QString::compare(a, b);
}

// A missing key, or one that is not a string, gives an empty field. A module without an "fw"
// object thus has an empty fwUrl, which replyFinished takes as no firmware to fetch.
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
} // namespace

// Does not report errors: a body that is not JSON gives a record with empty fields and no modules.
// compareVersions ranks that empty program version below one such as "1.2", so no update is
// offered. Addresses are taken as they come; replyFinished passes the records through sanitized
// before it uses them.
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

// The reference is to the shared object, so values read through it later follow any setLimits
// call.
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

// Each kind of transfer has its own network manager, so a finished reply reaches the right handler
// without being tagged. The managers are children of this object and go with it.
Downloader::Downloader(QObject* parent)
    : QObject(parent), tempFolder(QStandardPaths::writableLocation(QStandardPaths::TempLocation)),
      pluginsFolder(QStringLiteral(".//plugins")), firmwareFolder(platform::firmwareFolder()),
      manifestManager(new QNetworkAccessManager(this)), moduleManager(new QNetworkAccessManager(this)),
      firmwareManager(new QNetworkAccessManager(this)), changeLogManager(new QNetworkAccessManager(this)),
      version(QString::fromLatin1(versionText))
{
    // Queued, because replyFinished opens modal dialogs and these should run from the event loop,
    // not inside the manager's signal.
    connect(manifestManager, &QNetworkAccessManager::finished, this, &Downloader::replyFinished,
            Qt::QueuedConnection);
    connect(moduleManager, &QNetworkAccessManager::finished, this, &Downloader::replyModulFinished);
    connect(firmwareManager, &QNetworkAccessManager::finished, this, &Downloader::replyFirmwareFinished,
            Qt::QueuedConnection);
    connect(changeLogManager, &QNetworkAccessManager::finished, this, &Downloader::replyChangeLogFinished,
            Qt::QueuedConnection);
    // The two end signals are queued as well, so the code that emits them returns before the run
    // is wound up.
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

// Trailing slashes are dropped because doDownload appends a path that begins with one; "a/b//" is
// kept as "a/b".
void Downloader::setServerUrl(const QString& url)
{
    serverUrl = url.trimmed();
    while (serverUrl.endsWith(QLatin1Char('/')))
        serverUrl.chop(1);
}

// Starts a check for the given plug-in files. What an earlier call recorded about installed
// modules is dropped first, and the names are parsed before the request goes out, as replyFinished
// compares against them.
void Downloader::checkPlugins(const QStringList& fileNames, const QString& folder)
{
    installedModules.clear();
    installedFiles.clear();
    pluginsFolder = folder;
    for (const QString& path : fileNames) {
        qDebug() << "Plugin : " << path;
        installedModules << parseFileName(QFileInfo(path).fileName().trimmed());
        const QString key = installedModules.last().appName.toLower();
        // The first file of a name wins, matching replyFinished, which also stops at the first
        // installed module of that name. The version compared and the path handed to requestModule
        // thus belong to the same file.
        if (!installedFiles.contains(key))
            installedFiles.insert(key, path);
    }
    // Set before doDownload, which passes it to finish when the server address is refused.
    checkType = SoftwareCheck;
    doDownload();
}

// Splits a plug-in's file name at the first underscore into name and version. In "name_1_2_3.dll"
// the underscore is at 4 and the last dot at 10, so the five characters between them, "1_2_3",
// become version "1.2.3".
ModuleRecord Downloader::parseFileName(const QString& name)
{
    ModuleRecord record;
    const int u = name.indexOf(QLatin1Char('_'));
    // Without an underscore, or with one in front, there is no version: "name.dll" gives "name". A
    // name that starts with its only dot is kept whole.
    if (u <= 0) {
        const int dot = name.indexOf(QLatin1Char('.'));
        record.appName = dot >= 1 ? name.left(dot) : name;
        return record;
    }
    record.appName = name.left(u);
    if (u + 1 < name.size()) {
        // The last dot is the one before the extension, so "name_1.2.dll" keeps "1.2" as its
        // version. Without a dot after the underscore the version stays empty.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= u + 1)
            record.version = name.mid(u + 1, dot - u - 1).replace(QLatin1Char('_'), QLatin1Char('.'));
    }
    return record;
}

// Negative when a is older, zero when equal, positive when newer. Parts are compared in pairs, by
// value if both are digits and as text otherwise, so "1.10" is newer than "1.9". An empty version
// is older than "1.0", so a plug-in whose file name gives no version counts as outdated.
int Downloader::compareVersions(const QString& a, const QString& b)
{
    qDebug() << "comparing" << a << b;
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0;; ++i) {
        // Reached only when all parts so far were equal. The version with fewer parts is older:
        // "1.2" against "1.2.0" gives 2 - 3 = -1. If both end together, the result is 0.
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

// Builds the identification that send attaches to each request: program version, installation key,
// system, host name, screens and locale. The parameter hides the member of the same name, so the
// caller decides which version is reported.
QString Downloader::userAgent(const QString& version)
{
    QStringList screens;
    // A screen appears as its size and its rounded logical dots per inch, such as
    // "1920x1080:96x96"; several are joined by commas.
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

// Accepts a name only if it denotes a plain file in the folder it is joined to. Separators,
// relative names and what Windows would read differently are refused on every platform.
bool Downloader::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Windows drops a trailing dot or blank, so such a name would land under another one.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    // Goes by whole code points, so that a character stored as a surrogate pair is judged by its
    // own category and not by those of its halves.
    for (const uint c : name.toUcs4()) {
        // Format characters, among them the direction overrides, make a name read as another one.
        const QChar::Category category = QChar::category(c);
        // The bound of 0x80 comes before the cast to QChar, which holds only 16 bits: 0x1002F
        // would otherwise be cut to 0x2F and be mistaken for a slash.
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            (c < 0x80 && QStringLiteral("/\\:*?\"<>|").contains(QChar(c))))
            return false;
    }
    // Device names that Windows reserves, with any extension ("nul.txt" is the device too).
    static const QStringList reserved = [] {
        // Built once, on first use: 6 fixed names and 13 endings for each of COM and LPT, 32 in
        // all. The last three endings are the superscript digits one, two and three, which Windows
        // treats like the plain ones.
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
    // Only the part before the first dot counts, without blanks and in upper case, so "nul .txt"
    // is compared as "NUL".
    return !reserved.contains(name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper());
}

// Returns an empty text when the address ends in a slash or its name is refused. The name is
// decoded before the check, so "%3A" is seen as the colon it stands for.
QString Downloader::downloadFileName(const QUrl& url)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    return isSafeFileName(name) ? name : QString();
}

// Works on a copy and empties the addresses that do not belong to the update server; the other
// fields stay. After this, an empty address means missing or refused, and callers need no second
// test.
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

// The common start of a request: it sends it, puts the size and time limits on the reply, shows
// the loader and passes progress on. The manager given decides which handler receives the finished
// reply.
QNetworkReply* Downloader::send(QNetworkAccessManager* manager, const QString& address,
                                const QString& overlayText, qint64 maxBytes, int wholeMs)
{
    QNetworkReply* reply =
        manager->get(makeRequest(QUrl(address, QUrl::TolerantMode), userAgent(version).toUtf8()));
    guardReply(reply, maxBytes, wholeMs);
    emit showLoaderSignal(true, overlayText);
    // With the reply as context the connection ends when the reply is destroyed. While the length
    // is unknown, total is -1 and is passed on as that.
    connect(
        reply, &QNetworkReply::downloadProgress, reply,
        [this](qint64 received, qint64 total) {
            emit setLoaderMaxSignal(static_cast<int>(total));
            emit setLoaderValueSignal(static_cast<int>(received));
        },
        Qt::DirectConnection);
    return reply;
}

// Sends the request for the manifest, which replyFinished takes up. A refused address still ends
// the run through finish, so that a host waiting for updateFinished gets its signal.
void Downloader::doDownload()
{
    qDebug() << "doDownload";
    const QUrl base(serverUrl, QUrl::TolerantMode);
    if (serverUrl.isEmpty()) {
        qDebug() << "Update server not configured";
        finish(false, checkType, false);
        return;
    }
    // The scheme and a host are required here because everything later in the run is measured
    // against this address.
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        qDebug() << "Update server address is not an https address:" << serverUrl;
        finish(false, checkType, false);
        return;
    }
    send(manifestManager, serverUrl + QStringLiteral("/morvane-release/"), tr("Kontrola aktualizací"),
         limits().manifestBytes, RemoteTiming::current().updateTransferMs);
    qDebug() << "doDownload end";
}

// Hides the loader and reads the reply. On false the run has already been ended and the reply
// scheduled for deletion, so the caller must only return; on true the caller still has to delete
// the reply.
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

// Turns the manifest into offers. The program comes first: if a newer one can be offered, the
// modules are left for another run, whatever the user answers. Otherwise the outdated modules are
// offered in one dialog, and the run ends here or, once downloads have started, in their end
// handlers.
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
        // Without a usable address this only logs and goes on to the modules, so one bad entry
        // does not block their updates.
        if (program.url.isEmpty()) {
            qDebug() << "New program version without a usable address, not offered";
        } else {
            QString question = tr("Nalezena nová verze Morvaneu") + QStringLiteral(" ") + program.version +
                               QStringLiteral(" ") + tr("Aktualizovat?");
            // The question says what it will download.
            const QString file = downloadFileName(QUrl(program.url, QUrl::TolerantMode));
            // An empty name was refused by isSafeFileName; the question then leaves the file out.
            if (!file.isEmpty())
                question +=
                    QLatin1Char('\n') + (isInstallerName(file) ? tr("Stáhne se instalační program %1.")
                                                               : tr("Stáhne se soubor %1."))
                                            .arg(file);
            // With a change log the question is not asked here but travels with the request for
            // the log.
            if (!program.changelog.isEmpty()) {
                requestChangeLog(program, question);
            } else if (QMessageBox::question(nullptr, tr("Nová verze"), question,
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::Yes) == QMessageBox::Yes) {
                emit showLoaderSignal(true, tr("Čekejte prosím"));
                requestModule(program);
            } else {
                // Declining ends the run at once, as no download will end it later.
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
            // Goes through what is installed, so a module of the manifest that is not present here
            // is not offered.
            for (const ModuleRecord& installed : qAsConst(installedModules)) {
                if (installed.appName.toLower() != module.appName.toLower())
                    continue;
                // Only a strictly newer version is offered: installed "1.9" against "1.10" is,
                // equal versions are not.
                if (compareVersions(installed.version, module.version) < 0) {
                    if (module.url.isEmpty())
                        qDebug() << "Module without a usable address, not offered:" << module.appName;
                    else
                        offered << module;
                }
                break;
            }
        }

        // Records whether downloads are under way. It decides who ends the run: this method, or
        // the handlers for the end of the transfers.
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
                    // This flag and firmwarePending must be set before the queued end handlers
                    // run, as each handler ends the run when it finds the other's flag off.
                    modulesPending = true;
                    if (!module.fwUrl.isEmpty()) {
                        requestFirmware(module);
                        firmwarePending = true;
                    }
                    qDebug() << "Odpaleno stahovani celeho modulu + fw";
                }
                started = true;
            } else if (result == QDialog::Accepted) {
                modulesPending = false;
            }
            // Taken over whatever button closed the dialog, so the setting changes even if no
            // update is chosen. The signal is emitted only on a real change.
            if (dialog.autoUpdate() != autoUpdate) {
                autoUpdate = dialog.autoUpdate();
                emit autoUpdateChanged(autoUpdate);
            }
        }
        qDebug() << (started ? "Hotovo moduly updatovany" : "Hotovo bez stahovani modulu");
        // Covers no offers, a dismissed dialog and an accepted one with nothing selected. Without
        // this call the host would wait for an end that no transfer brings.
        if (!started)
            finish(false, ModuleUpdate, false);
    }
    reply->deleteLater();
    qDebug() << "End of replyFinished.";
}

// Together with allFWDownloadFinished this makes the later of the two end the run. If modules
// finish while firmware is loading, only modulesPending is cleared; the firmware handler then
// finds it off and calls finish.
void Downloader::allUpdatesFinished()
{
    qDebug() << "Vsechny moduly stazeny.";
    const bool firmwareRunning = firmwarePending;
    modulesPending = false;
    if (!firmwareRunning)
        finish(anyInstalled, ModuleUpdate, false);
}

// The counterpart of allUpdatesFinished: it clears its own flag and leaves the end to the modules
// if they are still loading.
void Downloader::allFWDownloadFinished()
{
    qDebug() << "Vsechen FW stazen.";
    const bool modulesRunning = modulesPending;
    firmwarePending = false;
    if (!modulesRunning)
        finish(anyInstalled, ModuleUpdate, false);
}

// The single exit of a run: it reports the outcome to the user if there is one, then emits
// updateFinished.
void Downloader::finish(bool isAnyModuleUpdated, CheckType type, bool quitApplication)
{
    // One end per check: the host's wait and its teardown rely on it.
    if (finished) {
        qDebug() << "Update check already ended";
        return;
    }
    // Set before the message box, whose exec runs an event loop: a second end arriving there is
    // turned away above.
    finished = true;
    // What the user chose to download is said in one box: what was installed and what could not
    // be. Only the check itself, which nobody asked for, ends without a word.
    QStringList lines;
    // When the program is about to quit, the installed items are not listed, but failures below
    // are still told.
    if (!quitApplication && (!installedPlugins.isEmpty() || !installedFirmware.isEmpty())) {
        lines << tr("Aktualizace byla nainstalována:");
        for (const QString& name : qAsConst(installedPlugins))
            lines << tr("zásuvný modul %1").arg(name);
        for (const QString& name : qAsConst(installedFirmware))
            lines << tr("firmware %1").arg(name);
    }
    // The blank line is added only after a list of installed items, so a report of failures alone
    // starts with its heading.
    if (!notInstalled.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << tr("Tyto aktualizace se nepodařilo nainstalovat:");
        lines << notInstalled.values();
        lines << tr("U nich se nic nezměnilo, zůstávají dosavadní verze.");
    }
    if (!lines.isEmpty()) {
        // Plain text: the names come from the manifest.
        QMessageBox box(notInstalled.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                        tr("Aktualizace"), lines.join(QLatin1Char('\n')), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        // Waits for the user, so the host hears of the end only after the box is closed.
        box.exec();
    }
    emit updateFinished(isAnyModuleUpdated, type, quitApplication);
}

} // namespace core

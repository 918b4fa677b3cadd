#include "downloaddialog.h"
#include "downloadmoduledialog.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "updatefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTextBrowser>
#include <QTextEdit>

using core::Downloader;
using core::ModuleRecord;
using namespace updatetest;

namespace {
const QString ownVersion = QStringLiteral("2.1.0.035");

struct Outcome
{
    int count = 0;
    bool any = false;
    int type = -1;
    bool quit = false;
    int requestsAtEnd = -1;
};

QJsonObject program(const QString& version, const QString& url = QString(),
                    const QString& changelog = QString())
{
    return QJsonObject{{QStringLiteral("appName"), QStringLiteral("Morvane")},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                       {QStringLiteral("url"), url},
                       {QStringLiteral("changelog"), changelog}};
}

QJsonObject module(const QString& name, const QString& version, const QString& url,
                   const QString& fwUrl = QString(), const QString& changelog = QString())
{
    QJsonObject m{{QStringLiteral("appName"), name},
                  {QStringLiteral("version"), version},
                  {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                  {QStringLiteral("url"), url},
                  {QStringLiteral("changelog"), changelog}};
    if (!fwUrl.isEmpty())
        m.insert(QStringLiteral("fw"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2")},
                                                   {QStringLiteral("url"), fwUrl}});
    return m;
}
ModuleRecord offer(const QString& name, const QString& version, const QString& changelog = QString())
{
    ModuleRecord record;
    record.appName = name;
    record.version = version;
    record.changelog = changelog;
    return record;
}
} // namespace

class TestUpdateClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void versions_data();
    void versions();
    void userAgentFromQtCalls();

    void newerProgram_data();
    void newerProgram();
    void nothingOffered_data();
    void nothingOffered();
    void untrustedCertificateFails();
    void unsetServerSendsNothing();

    void twoModulesWithFirmware();
    void faultsEndTheCheckOnce_data();
    void faultsEndTheCheckOnce();
    void fileNameSafety_data();
    void fileNameSafety();
    void unsafeNamesAreNotInstalled_data();
    void unsafeNamesAreNotInstalled();
    void replacingAPluginAlwaysLeavesOne_data();
    void replacingAPluginAlwaysLeavesOne();
    void replyWithoutPendingEntryIsRefused_data();
    void replyWithoutPendingEntryIsRefused();
    void oversizedBodiesAreCutOff_data();
    void oversizedBodiesAreCutOff();
    void slowServerIsCutOff_data();
    void slowServerIsCutOff();
    void installerIsWrittenPrivately();

    void moduleDialogSelection_data();
    void moduleDialogSelection();
    void moduleDialogAnswers_data();
    void moduleDialogAnswers();
    void changeLogsFetchedOnceAndCachedByAddress();
    void emptyProgramChangeLogHidesTheBrowser();

private:
    QString url(const QString& path) const { return server->baseUrl() + path; }
    QString pluginPath(const QString& name) const { return plugins + '/' + name; }
    void startCheck(const QStringList& installed, const QString& base);
    bool waitForEnd();

    Certificates certs;
    std::unique_ptr<updatesim::UpdateServer> server;
    std::unique_ptr<QTemporaryDir> work;
    QString plugins;
    InstallerRecorder opener;
    std::unique_ptr<Downloader> downloader;
    Outcome outcome;
    QList<bool> autoUpdateChanges;
    int firmwareFailures = 0;
    QByteArray originalTemp;
};

void TestUpdateClient::initTestCase()
{
    QVERIFY2(certs.make(), qPrintable(certs.trusted.error + certs.untrusted.error));
    shortenWaits();
    opener.install();
    core::installationKey = QStringLiteral("0123456789abcdef0123456789abcdef");
}

void TestUpdateClient::init()
{
    server = certs.server();
    QVERIFY(server);
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    // The change-log cache ".//tmp" lives in the working folder.
    QVERIFY(QDir::setCurrent(work->path()));
    plugins = work->filePath(QStringLiteral("plugins"));
    QVERIFY(QDir().mkpath(plugins));
    // Firmware goes to a folder whose parents do not exist yet.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work->filePath(QStringLiteral("data/deeper/share"))));
    opener.opened.clear();
    opener.succeed = true;
    // Downloaded installers go to the temporary folder: one of the test's own.
    originalTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(work->filePath(QStringLiteral("temp"))));
    QVERIFY(QDir().mkpath(work->filePath(QStringLiteral("temp"))));
    outcome = Outcome();
    autoUpdateChanges.clear();
    firmwareFailures = 0;
}

void TestUpdateClient::cleanup()
{
    Downloader::resetLimits();
    Downloader::setRenameHookForTests({});
    shortenWaits(); // also undoes a test's own waits
    qputenv("TMPDIR", originalTemp);
    downloader.reset();
    server.reset();
    QDir::setCurrent(QDir::tempPath());
    work.reset();
}

void TestUpdateClient::startCheck(const QStringList& installed, const QString& base)
{
    downloader = std::make_unique<Downloader>();
    downloader->setLanguage(QStringLiteral("cs"));
    downloader->setAutoUpdate(true);
    downloader->setServerUrl(base);
    connect(downloader.get(), &Downloader::updateFinished, this,
            [this](bool any, Downloader::CheckType type, bool quit) {
                ++outcome.count;
                outcome.any = any;
                outcome.type = type;
                outcome.quit = quit;
                outcome.requestsAtEnd = server ? server->requests().size() : -1;
            });
    connect(downloader.get(), &Downloader::autoUpdateChanged, this,
            [this](bool on) { autoUpdateChanges << on; });
    connect(downloader.get(), &Downloader::fwDownloadFinished, this, [this](bool ok, QString path) {
        QVERIFY(!ok && path.isEmpty());
        ++firmwareFailures;
    });
    QStringList paths;
    for (const QString& name : installed) {
        QVERIFY(writeFile(pluginPath(name), "installed " + name.toUtf8()));
        paths << pluginPath(name);
    }
    downloader->checkPlugins(paths, plugins);
}

bool TestUpdateClient::waitForEnd()
{
    const bool ended = QTest::qWaitFor([this] { return outcome.count > 0; }, 30000);
    // Anything still queued would show up as a second end.
    QTest::qWait(50);
    return ended;
}

void TestUpdateClient::fileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("version");

    QTest::newRow("no version") << "abc.dll"
                                << "abc"
                                << "";
    QTest::newRow("version") << "abc_1_2_0_7.dll"
                             << "abc"
                             << "1.2.0.7";
    QTest::newRow("leading underscore") << "_x.dll"
                                        << "_x"
                                        << "";
    QTest::newRow("underscore at the end") << "abc_.dll"
                                           << "abc"
                                           << "";
    QTest::newRow("no extension") << "abc_1_2"
                                  << "abc"
                                  << "";
    QTest::newRow("linux plug-in") << "kq57k_0_0_0_035.so"
                                   << "kq57k"
                                   << "0.0.0.035";
}

void TestUpdateClient::fileNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, appName);
    QFETCH(QString, version);
    const ModuleRecord record = Downloader::parseFileName(fileName);
    QCOMPARE(record.appName, appName);
    QCOMPARE(record.version, version);
}

void TestUpdateClient::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("padded, newer") << "0.0.0.035"
                                   << "0.0.0.036" << -1;
    QTest::newRow("equal") << "0.0.0.036"
                           << "0.0.0.036" << 0;
    QTest::newRow("numbers by value") << "0.0.0.9"
                                      << "0.0.0.10" << -1;
    QTest::newRow("numbers by value, reversed") << "1.10"
                                                << "1.9" << 1;
    QTest::newRow("padding does not count") << "1.035"
                                            << "1.34" << 1;
    QTest::newRow("more parts is newer") << "2.1.0.035"
                                         << "2.1.0.035.1" << -1;
    QTest::newRow("empty is older") << ""
                                    << "0.0.0.1" << -1;
    QTest::newRow("text parts as text") << "1.a"
                                        << "1.b" << -1;
    QTest::newRow("text against number as text") << "1.9"
                                                 << "1.b" << -1;
}

void TestUpdateClient::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = Downloader::compareVersions(a, b);
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, sign);
}

void TestUpdateClient::userAgentFromQtCalls()
{
    QStringList screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << QString::number(screen->geometry().width()) + 'x' +
                       QString::number(screen->geometry().height()) + ':' +
                       QString::number(qRound(screen->logicalDotsPerInchX())) + 'x' +
                       QString::number(qRound(screen->logicalDotsPerInchY()));
    QVERIFY(!screens.isEmpty());
    const QString expected = "Quorvalen Morvane/2.1.0.035 (uuid=0123456789abcdef0123456789abcdef;r=REL;os=" +
                             QSysInfo::kernelVersion() + ";oss=" + QSysInfo::prettyProductName() +
                             ";hostname=" + QHostInfo::localHostName() + ";scr=" + screens.join(',') +
                             ";l=" + QLocale::system().name() + ')';
    QCOMPARE(Downloader::userAgent(ownVersion), expected);
}

void TestUpdateClient::newerProgram_data()
{
    QTest::addColumn<bool>("withChangeLog");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("installer");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("quit");

    QTest::newRow("question, yes") << false << true << "morvane_2_1_0_036.exe" << true << true;
    QTest::newRow("question, no") << false << false << "morvane_2_1_0_036.exe" << true << false;
    QTest::newRow("change log, yes") << true << true << "morvane_2_1_0_036.exe" << true << true;
    QTest::newRow("change log, no") << true << false << "morvane_2_1_0_036.exe" << true << false;
    QTest::newRow("upper-case extension") << false << true << "MORVANE_2_1_0_036.EXE" << true << true;
    QTest::newRow("installer does not open") << false << true << "morvane_2_1_0_036.exe" << false << false;
}

void TestUpdateClient::newerProgram()
{
    QFETCH(bool, withChangeLog);
    QFETCH(bool, yes);
    QFETCH(QString, installer);
    QFETCH(bool, opens);
    QFETCH(bool, quit);

    const QByteArray setup = "installer bytes";
    server->setFile("/files/" + installer, setup);
    server->setFile(QStringLiteral("/changelog/sw.html"), "<p>Novinky</p>", "text/html");
    // A newer module as well: the plug-ins wait for the next check.
    server->setManifest(
        manifest(program(QStringLiteral("2.1.0.036"), url("/files/" + installer),
                         withChangeLog ? url(QStringLiteral("/changelog/sw.html")) : QString()),
                 QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"),
                                   url(QStringLiteral("/files/kq57k_0_0_0_036.so")))}));
    opener.succeed = opens;

    testsupport::ModalAnswerer answerer;
    answerer.press(yes ? QMessageBox::Yes : QMessageBox::No);
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

    QCOMPARE(answerer.records().size(), 1);
    const testsupport::ModalAnswerer::Record shown = answerer.records().first();
    // The question names what it will download.
    const QString question =
        "Nalezena nová verze Morvaneu 2.1.0.036 Aktualizovat?\nStáhne se instalační program " + installer +
        '.';
    if (withChangeLog) {
        QCOMPARE(shown.className, QStringLiteral("core::DownloadDialog"));
        QVERIFY2(shown.labels.contains(question), qPrintable(shown.labels.join('|')));
    } else {
        QCOMPARE(shown.title, QStringLiteral("Nová verze"));
        QCOMPARE(shown.text, question);
    }

    QStringList expectedPaths{QStringLiteral("/morvane-release/")};
    if (withChangeLog)
        expectedPaths << QStringLiteral("/changelog/sw.html?lang=cs");
    if (yes)
        expectedPaths << "/files/" + installer;
    QCOMPARE(server->requestedPaths(), expectedPaths);
    QCOMPARE(server->requests().first().userAgent, Downloader::userAgent(ownVersion));

    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.any, quit);
    QCOMPARE(outcome.type, int(Downloader::SoftwareCheck));
    QCOMPARE(outcome.quit, quit);
    if (yes) {
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(QFileInfo(opener.opened.first()).fileName(), installer);
        // A folder of its own in the temporary folder.
        QCOMPARE(QFileInfo(QFileInfo(opener.opened.first()).absolutePath()).absolutePath(),
                 work->filePath(QStringLiteral("temp")));
        QCOMPARE(readAll(opener.opened.first()), setup);
    } else {
        QVERIFY(opener.opened.isEmpty());
    }
    QVERIFY(!QFile::exists(pluginPath(QStringLiteral("kq57k_0_0_0_036.so"))));
}

void TestUpdateClient::nothingOffered_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("nothing newer") << manifest(
        program(ownVersion, QStringLiteral("https://127.0.0.1/x.exe")),
        QJsonArray{module(QStringLiteral("KQ57K"), QStringLiteral("0.0.0.035"),
                          QStringLiteral("https://127.0.0.1/kq57k_0_0_0_035.so")),
                   module(QStringLiteral("kq31"), QStringLiteral("9.0"),
                          QStringLiteral("https://127.0.0.1/kq31_9_0.so"))});
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>");
}

void TestUpdateClient::nothingOffered()
{
    QFETCH(QByteArray, body);
    server->setManifest(body);
    testsupport::ModalAnswerer answerer;
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.records().isEmpty(), "no dialog");
    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.any, false);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QCOMPARE(outcome.quit, false);
    QCOMPARE(server->requests().size(), 1);
}

void TestUpdateClient::untrustedCertificateFails()
{
    auto stranger = certs.server(false);
    QVERIFY(stranger);
    stranger->setManifest(manifest(program(QStringLiteral("9.0"), stranger->baseUrl() + "/x.exe"), {}));
    LogCapture log;
    testsupport::ModalAnswerer answerer;
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, stranger->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY(log.contains(QStringLiteral("ERROR!")));
    QVERIFY(answerer.records().isEmpty());
    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.type, int(Downloader::SoftwareCheck));
    QVERIFY(!outcome.any && !outcome.quit);
    QVERIFY(stranger->requests().isEmpty());
}

void TestUpdateClient::unsetServerSendsNothing()
{
    LogCapture log;
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, QString());
    // Ended before any event loop ran.
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(outcome.type, int(Downloader::SoftwareCheck));
    QVERIFY(log.contains(QStringLiteral("Update server not configured")));
    QTest::qWait(50);
    QCOMPARE(outcome.count, 1);
    QVERIFY(server->requests().isEmpty());
}

void TestUpdateClient::twoModulesWithFirmware()
{
    const QByteArray kq31 = "new kq31 library";
    const QByteArray kq57k = "new kq57k library";
    const QByteArray fw31 = "kq31 firmware";
    const QByteArray fw57 = "kq57k firmware";
    server->setFile(QStringLiteral("/files/kq31_0_0_0_036.so"), kq31);
    server->setFile(QStringLiteral("/files/kq57k_0_0_0_036.so"), kq57k);
    server->setFile(QStringLiteral("/fw/KQ-31.hex"), fw31);
    server->setFile(QStringLiteral("/fw/KQ-57K.gwp"), fw57);
    // A delay makes a firmware reply the last of the four.
    server->setFault(QStringLiteral("/fw/KQ-31.hex"), updatesim::Fault{updatesim::Fault::Delay, 0, {}, 150});
    QJsonObject first =
        module(QStringLiteral("kq31"), QStringLiteral("0.0.0.036"),
               url(QStringLiteral("/files/kq31_0_0_0_036.so")), url(QStringLiteral("/fw/KQ-31.hex")));
    first.insert(QStringLiteral("sha256"), sha256(kq31));
    QJsonObject second =
        module(QStringLiteral("KQ57K"), QStringLiteral("0.0.0.036"),
               url(QStringLiteral("/files/kq57k_0_0_0_036.so")), url(QStringLiteral("/fw/KQ-57K.gwp")));
    QJsonObject fw = second.value(QStringLiteral("fw")).toObject();
    fw.insert(QStringLiteral("sha256"), sha256(fw57).toUpper());
    second.insert(QStringLiteral("fw"), fw);
    server->setManifest(manifest(program(ownVersion), QJsonArray{first, second}));

    // A stale file of the new name is replaced; the installed older versions go once the new
    // ones are in place.
    QVERIFY(writeFile(pluginPath(QStringLiteral("kq31_0_0_0_036.so")), "stale"));
    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    startCheck({QStringLiteral("kq31_0_0_0_035.so"), QStringLiteral("kq57k_0_0_0_035.so")},
               server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

    QCOMPARE(server->requests().size(), 5);
    QCOMPARE(outcome.requestsAtEnd, 5);
    QCOMPARE(outcome.count, 1);
    QVERIFY(outcome.any);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QVERIFY(!outcome.quit);
    // One box says what was installed.
    QCOMPARE(answerer.records().size(), 2);
    const testsupport::ModalAnswerer::Record done = answerer.records().at(1);
    QCOMPARE(done.title, QStringLiteral("Aktualizace"));
    QCOMPARE(done.text, QStringLiteral("Aktualizace byla nainstalována:\nzásuvný modul kq31_0_0_0_036.so\n"
                                       "zásuvný modul kq57k_0_0_0_036.so\nfirmware KQ-31.hex\n"
                                       "firmware KQ-57K.gwp"));
    QCOMPARE(done.icon, QMessageBox::Information);
    QCOMPARE(readAll(pluginPath(QStringLiteral("kq31_0_0_0_036.so"))), kq31);
    QCOMPARE(readAll(pluginPath(QStringLiteral("kq57k_0_0_0_036.so"))), kq57k);
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("kq31_0_0_0_036.so"), QStringLiteral("kq57k_0_0_0_036.so")}));
    QCOMPARE(readAll(downloader->firmwareFolderPath() + "KQ-31.hex"), fw31);
    QCOMPARE(readAll(downloader->firmwareFolderPath() + "KQ-57K.gwp"), fw57);
    QVERIFY(
        downloader->firmwareFolderPath().startsWith(work->filePath(QStringLiteral("data/deeper/share/"))));
    QVERIFY(!autoUpdateChanges.size());
}

void TestUpdateClient::faultsEndTheCheckOnce_data()
{
    QTest::addColumn<QString>("faulty");    // "module" or "firmware": which download the fault hits
    QTest::addColumn<int>("kind");          // updatesim::Fault::Kind, or -1 for a manifest fault
    QTest::addColumn<QString>("moduleUrl"); // "" = the served module
    QTest::addColumn<QString>("fwUrl");     // "" = the served firmware, "-" = none
    QTest::addColumn<bool>("wrongDigest");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("requests");

    using updatesim::Fault;
    QTest::newRow("module 404") << "module" << int(Fault::Status) << ""
                                << "-" << false << true << 2;
    QTest::newRow("module 302") << "module" << int(Fault::Redirect) << ""
                                << "-" << false << true << 2;
    QTest::newRow("module cut short") << "module" << int(Fault::Truncate) << ""
                                      << "-" << false << true << 2;
    QTest::newRow("module silent") << "module" << int(Fault::Silent) << ""
                                   << "-" << false << true << 2;
    QTest::newRow("module wrong digest") << "module" << -1 << ""
                                         << "-" << true << true << 2;
    QTest::newRow("module on another host")
        << "module" << -1 << "https://localhost:PORT/files/kq57k_0_0_0_035.so"
        << "-" << false << false << 1;
    QTest::newRow("module on another port")
        << "module" << -1 << "https://127.0.0.1:OTHERPORT/files/kq57k_0_0_0_035.so"
        << "-" << false << false << 1;
    QTest::newRow("module over http") << "module" << -1 << "http://127.0.0.1:PORT/files/kq57k_0_0_0_035.so"
                                      << "-" << false << false << 1;
    QTest::newRow("module from a local file") << "module" << -1 << "file:///etc/hostname"
                                              << "-" << false << false << 1;
    QTest::newRow("module without file name") << "module" << -1 << "https://127.0.0.1:PORT/files/"
                                              << "-" << false << true << 2;
    QTest::newRow("module named ..") << "module" << -1 << "https://127.0.0.1:PORT/files/%2E%2E"
                                     << "-" << false << true << 2;
    QTest::newRow("firmware 500") << "firmware" << int(Fault::Status) << ""
                                  << "" << false << true << 3;
    QTest::newRow("firmware silent") << "firmware" << int(Fault::Silent) << ""
                                     << "" << false << true << 3;
    QTest::newRow("firmware wrong digest") << "firmware" << -1 << ""
                                           << "" << true << true << 3;
    QTest::newRow("firmware on another host") << "firmware" << -1 << ""
                                              << "https://localhost:PORT/fw/KQ-57K.gwp" << false << true << 2;
    QTest::newRow("no firmware address") << "firmware" << -1 << ""
                                         << "-" << false << true << 2;
}

void TestUpdateClient::faultsEndTheCheckOnce()
{
    QFETCH(QString, faulty);
    QFETCH(int, kind);
    QFETCH(QString, moduleUrl);
    QFETCH(QString, fwUrl);
    QFETCH(bool, wrongDigest);
    QFETCH(bool, offered);
    QFETCH(int, requests);

    const QString port = QString::number(server->serverPort());
    const QString installed = QStringLiteral("kq57k_0_0_0_035.so");
    const QByteArray library = "new kq57k library";
    // Another server on the same host serves a file of its own.
    auto other = certs.server();
    QVERIFY(other);
    other->setFile("/files/" + installed, "another server's library");
    moduleUrl.replace("OTHERPORT", QString::number(other->serverPort()));
    const QByteArray firmware = "new firmware";
    server->setFile("/files/" + installed, library);
    server->setFile(QStringLiteral("/fw/KQ-57K.gwp"), firmware);
    const QString faultPath =
        faulty == QLatin1String("module") ? "/files/" + installed : QStringLiteral("/fw/KQ-57K.gwp");
    if (kind >= 0)
        server->setFault(faultPath,
                         updatesim::Fault{updatesim::Fault::Kind(kind),
                                          faulty == QLatin1String("module") ? 404 : 500, url(faultPath), 0});

    QJsonObject entry =
        module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"),
               moduleUrl.isEmpty() ? url("/files/" + installed) : QString(moduleUrl).replace("PORT", port),
               fwUrl == QLatin1String("-") ? QString()
               : fwUrl.isEmpty()           ? url(QStringLiteral("/fw/KQ-57K.gwp"))
                                           : QString(fwUrl).replace("PORT", port));
    if (wrongDigest && faulty == QLatin1String("module"))
        entry.insert(QStringLiteral("sha256"), sha256("something else"));
    if (wrongDigest && faulty == QLatin1String("firmware")) {
        QJsonObject fw = entry.value(QStringLiteral("fw")).toObject();
        fw.insert(QStringLiteral("sha256"), sha256("something else"));
        entry.insert(QStringLiteral("fw"), fw);
    }
    server->setManifest(manifest(program(ownVersion), QJsonArray{entry}));

    const bool moduleInstalled = faulty == QLatin1String("firmware");
    testsupport::ModalAnswerer answerer;
    if (offered)
        answerer.press(QMessageBox::Yes);
    if (moduleInstalled)
        answerer.press(QMessageBox::Ok); // the box that says so
    LogCapture log;
    startCheck({installed}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), offered ? (moduleInstalled ? 2 : 1) : 0);
    if (moduleInstalled)
        QCOMPARE(answerer.records().at(1).text,
                 QStringLiteral("Aktualizace byla nainstalována:\nzásuvný modul ") + installed);
    QVERIFY(other->requests().isEmpty());

    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QVERIFY(!outcome.quit);
    QCOMPARE(server->requests().size(), requests);
    QCOMPARE(outcome.any, moduleInstalled);
    QCOMPARE(readAll(pluginPath(installed)), moduleInstalled ? library : "installed " + installed.toUtf8());
    // Nothing half-written is left beside the plug-in, and no firmware file came of the fault.
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{installed});
    QVERIFY(!QFile::exists(downloader->firmwareFolderPath() + "KQ-57K.gwp"));
    if (!offered)
        QVERIFY(log.contains(QStringLiteral("Refused address outside the update server")));
    if (faulty == QLatin1String("firmware") && requests == 3)
        QCOMPARE(firmwareFailures, 1);
}

void TestUpdateClient::fileNameSafety_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: refused
    const QString base = QStringLiteral("https://127.0.0.1/files/");
    QTest::newRow("plug-in") << base + "kq57k_0_0_0_036.so"
                             << "kq57k_0_0_0_036.so";
    QTest::newRow("installer") << base + "morvane_2_1_0_036.exe"
                               << "morvane_2_1_0_036.exe";
    QTest::newRow("decoded") << base + "KQ%2057K.gwp"
                             << "KQ 57K.gwp";
    QTest::newRow("a reserved word inside") << base + "console.dll"
                                            << "console.dll";
    QTest::newRow("no name") << base << "";
    QTest::newRow("dot dot") << base + "%2E%2E"
                             << "";
    QTest::newRow("backslash") << base + "a%5Cb.so"
                               << "";
    QTest::newRow("colon") << base + "c%3Akq57k.so"
                           << "";
    QTest::newRow("stream name") << base + "kq57k.so%3A%3A$DATA"
                                 << "";
    for (const char* c : {"%3F", "*", "%3C", "%3E", "%7C", "%22", "%01", "%7F"})
        QTest::newRow(qPrintable(QStringLiteral("character ") + c)) << base + "a" + c + "b.so"
                                                                    << "";
    QTest::newRow("trailing dot") << base + "kq57k.so."
                                  << "";
    QTest::newRow("trailing blank") << base + "kq57k.so%20"
                                    << "";
    for (const char* reserved : {"CON", "con.so", "PRN.dll", "aux", "Nul.txt", "COM1", "com9.so", "LPT1",
                                 "lpt0.gwp", "COM0", "CONIN$", "conout$.exe", "AUX.tar.gz", "nul "})
        QTest::newRow(qPrintable(QStringLiteral("reserved ") + reserved)) << base + reserved << "";
}

void TestUpdateClient::fileNameSafety()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(Downloader::downloadFileName(QUrl(address, QUrl::TolerantMode)), name);
}

void TestUpdateClient::unsafeNamesAreNotInstalled_data()
{
    QTest::addColumn<QString>("path"); // as the client asks for it
    QTest::newRow("colon") << "/files/kq57k%3A0_0_0_036.so";
    QTest::newRow("reserved name") << "/files/CON.so";
    QTest::newRow("trailing dot") << "/files/kq57k_0_0_0_036.so.";
}

void TestUpdateClient::unsafeNamesAreNotInstalled()
{
    QFETCH(QString, path);
    const QString installed = QStringLiteral("kq57k_0_0_0_035.so");
    server->setFile(path, "new library");
    server->setManifest(
        manifest(program(ownVersion),
                 QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url(path))}));
    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes);
    LogCapture log;
    startCheck({installed}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(server->requestedPaths(), (QStringList{QStringLiteral("/morvane-release/"), path}));
    QVERIFY(log.contains(QStringLiteral("Unusable file name")));
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any);
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{installed});
    QCOMPARE(QDir(work->filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestUpdateClient::replacingAPluginAlwaysLeavesOne_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("renameWorks");
    QTest::newRow("same name, rename works") << "kq57k_0_0_0_035.so" << true;
    QTest::newRow("same name, crash at the rename") << "kq57k_0_0_0_035.so" << false;
    QTest::newRow("new name, rename works") << "kq57k_0_0_0_036.so" << true;
    QTest::newRow("new name, crash at the rename") << "kq57k_0_0_0_036.so" << false;
}

void TestUpdateClient::replacingAPluginAlwaysLeavesOne()
{
    QFETCH(QString, newName);
    QFETCH(bool, renameWorks);
    const QString oldName = QStringLiteral("kq57k_0_0_0_035.so");
    const QByteArray oldBytes = "installed " + oldName.toUtf8();
    const QByteArray newBytes = "new kq57k library";
    server->setFile("/files/" + newName, newBytes);
    server->setManifest(manifest(
        program(ownVersion),
        QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url("/files/" + newName))}));

    // At the moment the new file goes into place, a whole plug-in must be there to load.
    QStringList loadableAtRename;
    int renames = 0;
    Downloader::setRenameHookForTests([&](const QString&, const QString& to) {
        // Only a file that goes into place under a name the plug-in scan sees, not a hidden one.
        if (QFileInfo(to).absolutePath() != QFileInfo(plugins).absoluteFilePath() ||
            QFileInfo(to).fileName().startsWith('.'))
            return true;
        ++renames;
        for (const QString& name : QDir(plugins).entryList(QDir::Files)) {
            const QByteArray bytes = readAll(pluginPath(name));
            if (bytes == oldBytes || bytes == newBytes)
                loadableAtRename << name;
        }
        return renameWorks;
    });
    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes);
    if (renameWorks)
        answerer.press(QMessageBox::Ok);
    startCheck({oldName}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QVERIFY(renames > 0);
    QVERIFY2(!loadableAtRename.isEmpty(), "no loadable plug-in while the new one went into place");

    // Afterwards one whole plug-in and nothing else: the new one, or the old one after the crash.
    const QString kept = renameWorks ? newName : oldName;
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{kept});
    QCOMPARE(readAll(pluginPath(kept)), renameWorks ? newBytes : oldBytes);
    QCOMPARE(outcome.any, renameWorks);
}

void TestUpdateClient::replyWithoutPendingEntryIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("plug-in") << "module"
                             << "/files/kq57k_0_0_0_036.so";
    QTest::newRow("installer") << "module"
                               << "/files/morvane_2_1_0_036.exe";
    QTest::newRow("firmware") << "firmware"
                              << "/fw/KQ-57K.gwp";
}

void TestUpdateClient::replyWithoutPendingEntryIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    server->setFile(path, "bytes nobody asked for");
    Downloader client;
    client.setServerUrl(server->baseUrl());
    // A reply the client never asked for, as if a finished signal came with another reply.
    QNetworkAccessManager other;
    QNetworkReply* reply = other.get(Downloader::makeRequest(QUrl(url(path)), "test"));
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
    LogCapture log;
    if (kind == QLatin1String("module"))
        client.replyModulFinished(reply);
    else
        client.replyFirmwareFinished(reply);
    QTest::qWait(50);
    QVERIFY(log.contains(QStringLiteral("No pending download")));
    QCOMPARE(QDir(QStringLiteral("plugins")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QFile::exists(client.firmwareFolderPath() + QFileInfo(path).fileName()));
    QVERIFY(opener.opened.isEmpty());
}

void TestUpdateClient::oversizedBodiesAreCutOff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault"); // updatesim::Fault::Kind of the oversized body
    QTest::newRow("manifest") << "manifest" << int(updatesim::Fault::None);
    QTest::newRow("program change log") << "changelog" << int(updatesim::Fault::None);
    QTest::newRow("installer") << "installer" << int(updatesim::Fault::None);
    QTest::newRow("plug-in") << "plugin" << int(updatesim::Fault::None);
    QTest::newRow("firmware") << "firmware" << int(updatesim::Fault::None);
    QTest::newRow("plug-in without a length, as it arrives")
        << "plugin" << int(updatesim::Fault::TrickleUnannounced);
}

void TestUpdateClient::oversizedBodiesAreCutOff()
{
    QFETCH(QString, kind);
    QFETCH(int, fault);
    Downloader::Limits limits;
    limits.manifestBytes = 4000;
    limits.changeLogBytes = 1000;
    limits.installerBytes = 1000;
    limits.pluginBytes = 1000;
    limits.firmwareBytes = 1000;
    Downloader::setLimits(limits);
    // Each body is over its limit only when its kind is tested; a slow one by far.
    const bool slowBody = fault != int(updatesim::Fault::None);
    const auto body = [&](const QString& of, qint64 limit) {
        return QByteArray(of == kind ? (slowBody ? 20 : 2) * limit : limit / 2, 'x');
    };
    const QString installerPath = QStringLiteral("/files/morvane_2_1_0_036.exe");
    const QString pluginPath_ = QStringLiteral("/files/kq57k_0_0_0_036.so");
    server->setFile(QStringLiteral("/changelog/sw.html"),
                    "<p>" + body(QStringLiteral("changelog"), 1000) + "</p>");
    server->setFile(installerPath, body(QStringLiteral("installer"), 1000));
    server->setFile(pluginPath_, body(QStringLiteral("plugin"), 1000));
    server->setFile(QStringLiteral("/fw/KQ-57K.gwp"), body(QStringLiteral("firmware"), 1000));
    if (fault != int(updatesim::Fault::None))
        server->setFault(pluginPath_, updatesim::Fault{updatesim::Fault::Kind(fault), 0, {}, 50, 500});
    const bool programOffer = kind == QLatin1String("changelog") || kind == QLatin1String("installer");
    QByteArray json = manifest(
        program(programOffer ? QStringLiteral("2.1.0.036") : ownVersion, url(installerPath),
                kind == QLatin1String("changelog") ? url(QStringLiteral("/changelog/sw.html")) : QString()),
        QJsonArray{
            module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url(pluginPath_),
                   kind == QLatin1String("firmware") ? url(QStringLiteral("/fw/KQ-57K.gwp")) : QString())});
    if (kind == QLatin1String("manifest"))
        json += QByteArray(8000, ' ');
    server->setManifest(json);

    testsupport::ModalAnswerer answerer;
    if (kind != QLatin1String("manifest") && kind != QLatin1String("changelog"))
        answerer.press(QMessageBox::Yes);
    if (kind == QLatin1String("firmware"))
        answerer.press(QMessageBox::Ok); // the plug-in is installed all the same
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QVERIFY(log.contains(QStringLiteral("too large")));
    QVERIFY2(clock.elapsed() < 1500, "cut off as it arrives, not when it has all come");
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.quit);
    QCOMPARE(outcome.any, kind == QLatin1String("firmware"));
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(QFile::exists(pluginPath(QStringLiteral("kq57k_0_0_0_036.so"))),
             kind == QLatin1String("firmware"));
    QVERIFY(!QFile::exists(downloader->firmwareFolderPath() + "KQ-57K.gwp"));
}

void TestUpdateClient::slowServerIsCutOff_data()
{
    QTest::addColumn<QString>("slow");
    QTest::newRow("manifest") << "manifest";
    QTest::newRow("plug-in") << "plugin";
}

void TestUpdateClient::slowServerIsCutOff()
{
    QFETCH(QString, slow);
    // A byte every 50 ms never lets the 2000 ms silence limit expire; the whole limits do.
    core::RemoteTiming timing = core::RemoteTiming::current();
    timing.updateTransferMs = 2000;
    timing.updateDownloadMs = 2000;
    core::RemoteTiming::set(timing);
    const QString pluginFile = QStringLiteral("/files/kq57k_0_0_0_036.so");
    server->setFile(pluginFile, QByteArray(400, 'p'));
    QByteArray json =
        manifest(program(ownVersion),
                 QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url(pluginFile))});
    server->setManifest(json + QByteArray(400, ' '));
    const QString slowPath =
        slow == QLatin1String("manifest") ? QStringLiteral("/morvane-release/") : pluginFile;
    server->setFault(slowPath, updatesim::Fault{updatesim::Fault::Trickle, 0, {}, 50, 1});

    testsupport::ModalAnswerer answerer;
    if (slow == QLatin1String("plugin"))
        answerer.press(QMessageBox::Yes);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(log.contains(QStringLiteral("ERROR!")));
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(outcome.type,
             int(slow == QLatin1String("manifest") ? Downloader::SoftwareCheck : Downloader::ModuleUpdate));
    QVERIFY(!QFile::exists(pluginPath(QStringLiteral("kq57k_0_0_0_036.so"))));
}

void TestUpdateClient::installerIsWrittenPrivately()
{
    const QString name = QStringLiteral("morvane_2_1_0_036.exe");
    const QByteArray setup = "installer bytes";
    server->setFile("/files/" + name, setup);
    server->setManifest(manifest(program(QStringLiteral("2.1.0.036"), url("/files/" + name)), {}));
    // Someone else left links in the shared temporary folder under the names one could guess.
    const QString temp = work->filePath(QStringLiteral("temp"));
    const QString victim = work->filePath(QStringLiteral("victim"));
    QVERIFY(writeFile(victim, "keep me"));
    for (const QString& link : {name, "." + name + ".part", "." + name + ".old"})
        QVERIFY(QFile::link(victim, temp + '/' + link));

    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes);
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(readAll(victim), QByteArray("keep me"));
    QCOMPARE(opener.opened.size(), 1);
    const QFileInfo opened(opener.opened.first());
    QCOMPARE(opened.fileName(), name);
    QVERIFY(!opened.isSymLink());
    QCOMPARE(readAll(opened.filePath()), setup);
    // In a folder of its own inside the temporary folder, that only the user can enter.
    const QFileInfo folder(opened.absolutePath());
    QCOMPARE(folder.absolutePath(), QFileInfo(temp).absoluteFilePath());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(outcome.quit);
}

void TestUpdateClient::moduleDialogSelection_data()
{
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("all") << QList<int>{} << QStringList{"a", "b", "c"};
    QTest::newRow("one unticked") << QList<int>{1} << QStringList{"a", "c"};
    QTest::newRow("none") << QList<int>{0, 1, 2} << QStringList{};
}

void TestUpdateClient::moduleDialogSelection()
{
    QFETCH(QList<int>, untick);
    QFETCH(QStringList, selected);

    core::DownloadModuleDialog dialog;
    QList<ModuleRecord> offered;
    for (const char* name : {"a", "b", "c"})
        offered << offer(QString::fromLatin1(name), QStringLiteral("1.0.%1").arg(offered.size()));
    // A module whose firmware comes with it says so.
    offered[1].fwUrl = QStringLiteral("https://127.0.0.1/fw/B.gwp");
    offered[1].fwVersion = QStringLiteral("4.2");
    dialog.setModules(offered);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    const QStringList texts{"a (ver.1.0.0)", "b (ver.1.0.1) + firmware 4.2", "c (ver.1.0.2)"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(list->item(row)->text(), texts.at(row));
        QCOMPARE(list->item(row)->checkState(), Qt::Checked);
    }
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(dialog.styleSheet().contains(QStringLiteral("#AAE0FF")));

    for (int row : untick)
        list->item(row)->setCheckState(Qt::Unchecked);
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Yes)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList names;
    for (const ModuleRecord& record : qAsConst(dialog.selectedModules))
        names << record.appName;
    QCOMPARE(names, selected);
}

void TestUpdateClient::moduleDialogAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<bool>>("changes");
    QTest::newRow("escape keeps the setting") << "escape" << QList<bool>{};
    QTest::newRow("later takes the check box") << "later" << QList<bool>{false};
    QTest::newRow("yes with nothing ticked") << "none" << QList<bool>{false};
}

void TestUpdateClient::moduleDialogAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QList<bool>, changes);

    server->setManifest(
        manifest(program(ownVersion), QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"),
                                                        url(QStringLiteral("/files/kq57k_0_0_0_036.so")))}));
    testsupport::ModalAnswerer answerer;
    answerer.run([answer](QWidget* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("cbAktualizace"))->setChecked(false);
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (answer == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (answer == QLatin1String("later")) {
            box->button(QDialogButtonBox::No)->click();
        } else {
            dialog->findChild<QListWidget*>(QStringLiteral("listWidget"))
                ->item(0)
                ->setCheckState(Qt::Unchecked);
            box->button(QDialogButtonBox::Yes)->click();
        }
    });
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().first().className, QStringLiteral("core::DownloadModuleDialog"));
    QCOMPARE(answerer.records().first().buttons,
             (QStringList{QStringLiteral("Stáhnout a aktualizovat"), QStringLiteral("Aktualizovat později"),
                          QStringLiteral("Automatická kontrola aktualizací")}));
    QCOMPARE(autoUpdateChanges, changes);
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QCOMPARE(server->requests().size(), 1);
}

void TestUpdateClient::changeLogsFetchedOnceAndCachedByAddress()
{
    server->setFile(QStringLiteral("/a/changelog.html?lang=cs"), "<p>Log A</p>", "text/html");
    server->setFile(QStringLiteral("/b/changelog.html?lang=cs"), "<p>Log B</p>", "text/html");
    server->setFault(QStringLiteral("/d/changelog.html"),
                     updatesim::Fault{updatesim::Fault::Status, 404, {}, 0});
    const QList<ModuleRecord> offered{
        offer(QStringLiteral("a"), QStringLiteral("1"), url(QStringLiteral("/a/changelog.html"))),
        offer(QStringLiteral("b"), QStringLiteral("1"), url(QStringLiteral("/b/changelog.html"))),
        offer(QStringLiteral("c"), QStringLiteral("1")),
        offer(QStringLiteral("d"), QStringLiteral("1"), url(QStringLiteral("/d/changelog.html")))};

    core::DownloadModuleDialog dialog;
    dialog.setLanguage(QStringLiteral("cs"));
    dialog.setVersion(ownVersion);
    dialog.setModules(offered);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listWidget"));
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"));

    list->setCurrentRow(0);
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    list->setCurrentRow(1);
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Log B"));
    list->setCurrentRow(0);
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    // A failed log leaves the view as it was.
    list->setCurrentRow(3);
    QTRY_COMPARE(server->requests().size(), 3);
    QTest::qWait(50);
    QCOMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    list->setCurrentRow(2);
    QCOMPARE(browser->toPlainText(), QString());

    QCOMPARE(server->requestedPaths(), (QStringList{QStringLiteral("/a/changelog.html?lang=cs"),
                                                    QStringLiteral("/b/changelog.html?lang=cs"),
                                                    QStringLiteral("/d/changelog.html?lang=cs")}));
    QCOMPARE(server->requests().first().userAgent, QStringLiteral("Quorvalen Morvane/2.1.0.035"));
    // Cached across dialogs, in the working folder.
    QCOMPARE(QDir(QStringLiteral("tmp")).entryList(QDir::Files).size(), 2);
    core::DownloadModuleDialog again;
    again.setLanguage(QStringLiteral("cs"));
    again.setModules(offered);
    again.findChild<QListWidget*>(QStringLiteral("listWidget"))->setCurrentRow(1);
    QCOMPARE(again.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"))->toPlainText(),
             QStringLiteral("Log B"));
    QCOMPARE(server->requests().size(), 3);
}

void TestUpdateClient::emptyProgramChangeLogHidesTheBrowser()
{
    core::DownloadDialog dialog;
    auto* browser = dialog.findChild<QTextEdit*>(QStringLiteral("tbChangelog"));
    auto* subtitle = dialog.findChild<QLabel*>(QStringLiteral("lbSubtitle"));
    dialog.setTexts(QStringLiteral("Aktualizovat?"), QStringLiteral("<html><body><p> </p></body></html>"));
    QVERIFY(browser->isHidden() && subtitle->isHidden());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbText"))->text(), QStringLiteral("Aktualizovat?"));
    dialog.setTexts(QStringLiteral("Aktualizovat?"), QStringLiteral("<p>Opravy</p>"));
    QVERIFY(!browser->isHidden() && !subtitle->isHidden());
    QCOMPARE(subtitle->text(), QStringLiteral("Přehled změn:"));
}

MORVANE_TEST_MAIN(TestUpdateClient)
#include "tst_updateclient.moc"

/*
 * Holds what the suite's source files share: the test class, the record of how a check ended, and
 * builders for test data. program() and module() build the JSON entries a manifest is made of, for
 * tests that run a whole check. offer() builds a ModuleRecord directly, for tests that fill a
 * dialog without a manifest. The fixture members are renewed around each test, so no test may
 * count on what another left behind.
 */
#pragma once

// The update client suite: one test class over several files, each of one area.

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

namespace updateclienttest {
inline const QString ownVersion = QStringLiteral("2.1.0.035");

// What the latest updateFinished reported. The defaults mean that no end has come yet.
struct Outcome
{
    int count = 0;
    bool any = false;
    // A Downloader::CheckType as int, so that -1 can stand for none.
    int type = -1;
    bool quit = false;
    // Number of requests the server had received when the signal came, which lets a test notice
    // requests made after the end.
    int requestsAtEnd = -1;
};

// The url and changelog keys are present even when empty, so program(ownVersion) is a complete
// entry that offers nothing newer.
inline QJsonObject program(const QString& version, const QString& url = QString(),
                           const QString& changelog = QString())
{
    return QJsonObject{{QStringLiteral("appName"), QStringLiteral("Morvane")},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                       {QStringLiteral("url"), url},
                       {QStringLiteral("changelog"), changelog}};
}

inline QJsonObject module(const QString& name, const QString& version, const QString& url,
                          const QString& fwUrl = QString(), const QString& changelog = QString())
{
    QJsonObject m{{QStringLiteral("appName"), name},
                  {QStringLiteral("version"), version},
                  {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                  {QStringLiteral("url"), url},
                  {QStringLiteral("changelog"), changelog}};
    // The fw object appears only with a firmware address, and its version is then 1.2.
    if (!fwUrl.isEmpty())
        m.insert(QStringLiteral("fw"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2")},
                                                   {QStringLiteral("url"), fwUrl}});
    return m;
}
// Leaves the remaining fields at their defaults; a test that needs firmware sets those itself.
inline ModuleRecord offer(const QString& name, const QString& version, const QString& changelog = QString())
{
    ModuleRecord record;
    record.appName = name;
    record.version = version;
    record.changelog = changelog;
    return record;
}
} // namespace updateclienttest
using namespace updateclienttest;

// QtTest runs the private slots in the order declared here. A slot ending in _data fills the table
// for its namesake, which then runs once per row, with init() and cleanup() around each row.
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
    void backgroundFailuresStaySilent_data();
    void backgroundFailuresStaySilent();
    void untrustedCertificateFails();
    void unsetServerSendsNothing();

    void twoModulesWithFirmware();
    void chosenDownloadsThatFailAreSaid_data();
    void chosenDownloadsThatFailAreSaid();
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
    void lateChangeLogIsCachedUnderItsOwnEntry();
    void changeLogCacheReplacesAPlantedLink();
    void emptyProgramChangeLogHidesTheBrowser();

private:
    // Valid only between init() and cleanup(), while the server exists. The path starts with a
    // slash.
    QString url(const QString& path) const { return server->baseUrl() + path; }
    QString pluginPath(const QString& name) const { return plugins + '/' + name; }
    // Call it after the manifest, the faults and the dialog answers are set, since the check
    // begins at once.
    void startCheck(const QStringList& installed, const QString& base);
    bool waitForEnd();

    Certificates certs;
    // New for each test, so its request list starts empty and can be compared as a whole.
    std::unique_ptr<updatesim::UpdateServer> server;
    // Everything a test writes lies below this folder and is deleted with it.
    std::unique_ptr<QTemporaryDir> work;
    QString plugins;
    InstallerRecorder opener;
    std::unique_ptr<Downloader> downloader;
    Outcome outcome;
    // Values of autoUpdateChanged in order; empty means that the setting was left alone.
    QList<bool> autoUpdateChanges;
    int firmwareFailures = 0;
    QByteArray originalTemp;
};

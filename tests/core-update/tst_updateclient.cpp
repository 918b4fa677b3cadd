// The update client suite: set-up, names and versions, the program's own check.

#include "tst_updateclient.h"

// Runs Downloader against a simulated update server and checks what it requests, which dialogs it
// shows and how each check ends. init() gives every test a new server and working folder. A test
// then sets the manifest, any fault and the dialog answers, and only afterwards calls
// startCheck(), which wires the client's signals to the shared outcome and starts the check.
// waitForEnd() runs the event loop until that outcome is filled, and the test compares it with the
// requests the server recorded. The parsing, version and user agent tests call static functions of
// Downloader and need no check.
void TestUpdateClient::initTestCase()
{
    // Must come before the first init(), which takes its server from these certificates. The
    // message joins both errors, so whichever certificate failed is named.
    QVERIFY2(certs.make(), qPrintable(certs.trusted.error + certs.untrusted.error));
    shortenWaits();
    opener.install();
    // A fixed key makes the user agent predictable: userAgentFromQtCalls() expects it as the uuid.
    core::installationKey = QStringLiteral("0123456789abcdef0123456789abcdef");
}

// Runs before every test and every data row. QtTest uses one object for the whole suite, so
// whatever a test leaves in the members has to be renewed or cleared here.
void TestUpdateClient::init()
{
    server = certs.server();
    QVERIFY(server);
    // Created while TMPDIR still has its original value, so the working folder lies in the real
    // temporary folder and the redirected one lies inside it.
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
    // QDir::tempPath() follows TMPDIR on Unix, so from here on temporary files land under the
    // working folder and vanish with it. newerProgram() checks the installer's place against this
    // path.
    qputenv("TMPDIR", QFile::encodeName(work->filePath(QStringLiteral("temp"))));
    QVERIFY(QDir().mkpath(work->filePath(QStringLiteral("temp"))));
    outcome = Outcome();
    autoUpdateChanges.clear();
    firmwareFailures = 0;
}

// Undoes init() and whatever the test changed. The order matters: the client goes first, then the
// server it talks to, and the folder it writes to goes last.
void TestUpdateClient::cleanup()
{
    // The limits and the rename hook are static, so they outlive the Downloader and would reach
    // into the next test if left set.
    Downloader::resetLimits();
    Downloader::setRenameHookForTests({});
    shortenWaits(); // also undoes a test's own waits
    // Restored before tempPath() is used below and before the next init() creates its folder.
    // Otherwise both would point into a working folder that is about to be removed.
    qputenv("TMPDIR", originalTemp);
    downloader.reset();
    server.reset();
    // Leaves the working folder before it is removed, so that the process does not stay in a
    // deleted folder and the removal is not blocked on systems that refuse to delete the current
    // one.
    QDir::setCurrent(QDir::tempPath());
    work.reset();
}

// Writes each installed name as a small file into the plug-in folder and starts a check over those
// paths. An empty base means that no server is set. All signals are connected before
// checkPlugins(), because a check may end inside that call, as unsetServerSendsNothing() shows.
void TestUpdateClient::startCheck(const QStringList& installed, const QString& base)
{
    downloader = std::make_unique<Downloader>();
    downloader->setLanguage(QStringLiteral("cs"));
    downloader->setAutoUpdate(true);
    downloader->setServerUrl(base);
    // Counts the ends instead of setting a flag, so that a second updateFinished is noticed. The
    // other fields keep the values of the latest one.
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
    // A firmware download that succeeds, or a failure that still names a path, fails the test.
    // QVERIFY returns from the lambda only, so such a signal is not counted either.
    connect(downloader.get(), &Downloader::fwDownloadFinished, this, [this](bool ok, QString path) {
        QVERIFY(!ok && path.isEmpty());
        ++firmwareFailures;
    });
    QStringList paths;
    // A file that cannot be written makes QVERIFY return from here before the check starts. The
    // caller still goes on, and its waitForEnd() then runs into the time limit.
    for (const QString& name : installed) {
        QVERIFY(writeFile(pluginPath(name), "installed " + name.toUtf8()));
        paths << pluginPath(name);
    }
    downloader->checkPlugins(paths, plugins);
}

// Returns false when no end came within 30 seconds. It does not judge how many came: callers
// compare outcome.count with 1 afterwards.
bool TestUpdateClient::waitForEnd()
{
    // Events are processed while waiting, so replies, timers and modal dialogs all run inside this
    // call.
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
    // The zeros of "035" are kept: the version is carried as text, not as numbers.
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

// The sign is negative when a is older than b, zero when they are equal and positive when a is
// newer.
void TestUpdateClient::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");

    QTest::newRow("padded, newer") << "0.0.0.035"
                                   << "0.0.0.036" << -1;
    QTest::newRow("equal") << "0.0.0.036"
                           << "0.0.0.036" << 0;
    // As text "9" would sort after "10"; by value 9 is less than 10, so a is older.
    QTest::newRow("numbers by value") << "0.0.0.9"
                                      << "0.0.0.10" << -1;
    QTest::newRow("numbers by value, reversed") << "1.10"
                                                << "1.9" << 1;
    // 035 counts as 35, which is more than 34, although as text "035" would come first.
    QTest::newRow("padding does not count") << "1.035"
                                            << "1.34" << 1;
    // The four shared parts are equal, so the extra fifth part decides.
    QTest::newRow("more parts is newer") << "2.1.0.035"
                                         << "2.1.0.035.1" << -1;
    QTest::newRow("empty is older") << ""
                                    << "0.0.0.1" << -1;
    QTest::newRow("text parts as text") << "1.a"
                                        << "1.b" << -1;
    // One of the two parts is no number, so both are compared as text, where "9" comes before "b".
    QTest::newRow("text against number as text") << "1.9"
                                                 << "1.b" << -1;
}

void TestUpdateClient::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = Downloader::compareVersions(a, b);
    // Reduces the result to its sign, since its size carries no meaning here.
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, sign);
}

// Builds the expected text from the same Qt calls, because system, host, screens and locale differ
// between machines. A screen of 1920 by 1080 at 96 dpi contributes "1920x1080:96x96", and several
// screens are joined by commas.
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

// The program is to quit only where the user agrees and the installer opens. In the rows answered
// with no, the value of opens has no effect.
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

// Offers a newer program together with a newer module and follows one answer through to the end.
// The expected requests prove that the program goes first and that the module is not fetched in
// the same check, whatever the answer.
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
    // Answers are queued before the check starts, because the dialogs open while waitForEnd() is
    // running and the test cannot act in between.
    answerer.press(yes ? QMessageBox::Yes : QMessageBox::No);
    // Only a refused installer after a yes brings a second dialog, the failure message, which
    // needs an OK of its own.
    const bool failed = yes && !opens;
    if (failed)
        answerer.press(QMessageBox::Ok);
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

    QCOMPARE(answerer.records().size(), failed ? 2 : 1);
    if (failed)
        QCOMPARE(answerer.records().at(1).text,
                 QStringLiteral("Tyto aktualizace se nepodařilo nainstalovat:\n"
                                "program Morvane (ver.2.1.0.036)\n"
                                "U nich se nic nezměnilo, zůstávají dosavadní verze."));
    const testsupport::ModalAnswerer::Record shown = answerer.records().first();
    // The question names what it will download.
    const QString question =
        "Nalezena nová verze Morvaneu 2.1.0.036 Aktualizovat?\nStáhne se instalační program " + installer +
        '.';
    // The same question appears in two forms: as a label of the change log dialog, or as the text
    // of a plain message box when the manifest gives no change log address.
    if (withChangeLog) {
        QCOMPARE(shown.className, QStringLiteral("core::DownloadDialog"));
        QVERIFY2(shown.labels.contains(question), qPrintable(shown.labels.join('|')));
    } else {
        QCOMPARE(shown.title, QStringLiteral("Nová verze"));
        QCOMPARE(shown.text, question);
    }

    // Paths in the order of the requests. The change log is fetched before the question is asked,
    // with the language from startCheck(), and the installer only after a yes.
    QStringList expectedPaths{QStringLiteral("/morvane-release/")};
    if (withChangeLog)
        expectedPaths << QStringLiteral("/changelog/sw.html?lang=cs");
    if (yes)
        expectedPaths << "/files/" + installer;
    QCOMPARE(server->requestedPaths(), expectedPaths);
    QCOMPARE(server->requests().first().userAgent, Downloader::userAgent(ownVersion));

    QCOMPARE(outcome.count, 1);
    // any follows quit: an installer that was downloaded but did not open does not count as an
    // update.
    QCOMPARE(outcome.any, quit);
    QCOMPARE(outcome.type, int(Downloader::SoftwareCheck));
    QCOMPARE(outcome.quit, quit);
    if (yes) {
        // The opener is called once even in the row where it reports failure, so the file checks
        // hold there too.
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

// The first row offers the program and the installed module at their present versions, and kq31
// 9.0, which is not installed and so is not offered however high its version. The addresses are
// never fetched.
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
    // The check got past the program to the modules. A body that is not JSON ends the same way,
    // unlike a failed request.
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QCOMPARE(outcome.quit, false);
    QCOMPARE(server->requests().size(), 1);
}

// The requests column shows where the check stopped: after the manifest alone, or after the
// manifest and the change log.
void TestUpdateClient::backgroundFailuresStaySilent_data()
{
    QTest::addColumn<QString>("faultPath");
    QTest::addColumn<int>("kind"); // updatesim::Fault::Kind
    QTest::addColumn<int>("requests");
    QTest::newRow("manifest 500") << "/morvane-release/" << int(updatesim::Fault::Status) << 1;
    QTest::newRow("manifest silent") << "/morvane-release/" << int(updatesim::Fault::Silent) << 1;
    QTest::newRow("program change log 404") << "/changelog/sw.html" << int(updatesim::Fault::Status) << 2;
}

// Failures of the check itself, before the user chose anything, end it without a word.
void TestUpdateClient::backgroundFailuresStaySilent()
{
    QFETCH(QString, faultPath);
    QFETCH(int, kind);
    QFETCH(int, requests);
    server->setManifest(manifest(program(QStringLiteral("2.1.0.036"), url(QStringLiteral("/files/x.exe")),
                                         url(QStringLiteral("/changelog/sw.html"))),
                                 {}));
    server->setFault(faultPath, updatesim::Fault{updatesim::Fault::Kind(kind), 500, {}, 0});
    testsupport::ModalAnswerer answerer;
    // Has to exist before the check starts, to catch the error line that is the only trace of the
    // failure.
    LogCapture log;
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY(log.contains(QStringLiteral("ERROR!")));
    QVERIFY2(answerer.records().isEmpty(), "no dialog");
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(server->requests().size(), requests);
}

// Offers version 9.0, which would bring up a question if the connection were accepted. The empty
// request list shows that it broke off during the TLS handshake, before anything was asked for.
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

// With an empty address the check ends inside startCheck(), without a request.
void TestUpdateClient::unsetServerSendsNothing()
{
    LogCapture log;
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, QString());
    // Ended before any event loop ran.
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(outcome.type, int(Downloader::SoftwareCheck));
    QVERIFY(log.contains(QStringLiteral("Update server not configured")));
    // Gives events their first chance to run, so a request or a second end left in the queue would
    // show up now.
    QTest::qWait(50);
    QCOMPARE(outcome.count, 1);
    QVERIFY(server->requests().isEmpty());
}

MORVANE_TEST_MAIN(TestUpdateClient)

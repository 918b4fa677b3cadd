// The update client suite: modules and firmware, faults, unsafe names and limits.

#include "tst_updateclient.h"

// Drives one check from manifest to closing box for two plug-ins that both bring firmware. The
// simulated server holds four files, the box is answered by the ModalAnswerer, and the outcome,
// the request count and the folders on disk are compared afterwards.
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
    // The digest is taken from the very bytes the server hands out, so this library must pass the
    // check. The second module gets its explicit digest on the firmware instead, which covers both
    // places where a manifest can carry one.
    first.insert(QStringLiteral("sha256"), sha256(kq31));
    // The identifier is in upper case here while the installed file is kq57k_0_0_0_035.so. The old
    // file must still be found and removed, so matching a manifest entry to an installed plug-in
    // may not depend on case.
    QJsonObject second =
        module(QStringLiteral("KQ57K"), QStringLiteral("0.0.0.036"),
               url(QStringLiteral("/files/kq57k_0_0_0_036.so")), url(QStringLiteral("/fw/KQ-57K.gwp")));
    // toObject() returns a copy. The changed object has to be inserted under "fw" again, or the
    // digest would never reach the manifest.
    QJsonObject fw = second.value(QStringLiteral("fw")).toObject();
    // Hex digits in upper case must count as the same digest: the firmware is expected to be
    // installed all the same.
    fw.insert(QStringLiteral("sha256"), sha256(fw57).toUpper());
    second.insert(QStringLiteral("fw"), fw);
    server->setManifest(manifest(program(ownVersion), QJsonArray{first, second}));

    // A stale file of the new name is replaced; the installed older versions go once the new
    // ones are in place.
    QVERIFY(writeFile(pluginPath(QStringLiteral("kq31_0_0_0_036.so")), "stale"));
    testsupport::ModalAnswerer answerer;
    // Answers are used in order: Yes accepts the offer, Ok closes the box with the result. That is
    // why the result is read from record 1 further down and the offer would be record 0.
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    startCheck({QStringLiteral("kq31_0_0_0_035.so"), QStringLiteral("kq57k_0_0_0_035.so")},
               server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

    // One request for the manifest, two for the libraries and two for the firmware make 5. A
    // repeated or skipped download would change the sum.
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
    // Hidden files are listed too, so a temporary file with a leading dot would show up here. The
    // exact list also proves that both 035 files are gone and that the stale file was not kept
    // under another name.
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("kq31_0_0_0_036.so"), QStringLiteral("kq57k_0_0_0_036.so")}));
    QCOMPARE(readAll(downloader->firmwareFolderPath() + "KQ-31.hex"), fw31);
    QCOMPARE(readAll(downloader->firmwareFolderPath() + "KQ-57K.gwp"), fw57);
    QVERIFY(
        downloader->firmwareFolderPath().startsWith(work->filePath(QStringLiteral("data/deeper/share/"))));
    QVERIFY(!autoUpdateChanges.size());
}

// Each row names the downloads whose digest is wrong and the full text the closing box must then
// show. Installed items are listed by file name, failed ones by identifier or version, because
// nothing was put in place for them.
void TestUpdateClient::chosenDownloadsThatFailAreSaid_data()
{
    QTest::addColumn<QStringList>("wrongDigests"); // of "kq31", "kq57k", "kq57k fw", "installer"
    QTest::addColumn<bool>("program");             // a newer program is offered instead of plug-ins
    QTest::addColumn<QString>("text");
    const QString notInstalled = QStringLiteral("Tyto aktualizace se nepodařilo nainstalovat:\n");
    const QString unchanged = QStringLiteral("\nU nich se nic nezměnilo, zůstávají dosavadní verze.");
    QTest::newRow("every plug-in and firmware") << QStringList{"kq31", "kq57k", "kq57k fw"} << false
                                                << notInstalled +
                                                       "zásuvný modul kq31 (ver.0.0.0.036)\nzásuvný modul "
                                                       "kq57k (ver.0.0.0.036)\nfirmware 1.2 (kq57k)" +
                                                       unchanged;
    // The firmware of kq57k is installed although the kq57k library fails: each download is judged
    // by its own digest. The box then has both parts, the installed ones first, with an empty line
    // between them.
    QTest::newRow("one of two plug-ins")
        << QStringList{"kq57k"} << false
        << "Aktualizace byla nainstalována:\nzásuvný modul kq31_0_0_0_036.so\n"
           "firmware KQ-57K.gwp\n\n" +
               notInstalled + "zásuvný modul kq57k (ver.0.0.0.036)" + unchanged;
    QTest::newRow("program installer")
        << QStringList{"installer"} << true << notInstalled + "program Morvane (ver.2.1.0.036)" + unchanged;
}

// Downloads the user chose that cannot be installed are named in one box, with what was installed.
void TestUpdateClient::chosenDownloadsThatFailAreSaid()
{
    // The fetched names are whole labels, not prefixes. A row with "kq57k" spoils the library
    // alone and leaves "kq57k fw" correct.
    QFETCH(QStringList, wrongDigests);
    QFETCH(bool, program);
    QFETCH(QString, text);
    // These bytes are never served. Their digest is well formed but matches none of the files, so
    // a download arrives complete and fails only at the comparison.
    const QByteArray other = "something else";
    const QMap<QString, QByteArray> files{{"/files/kq31_0_0_0_036.so", "new kq31 library"},
                                          {"/files/kq57k_0_0_0_036.so", "new kq57k library"},
                                          {"/fw/KQ-57K.gwp", "kq57k firmware"},
                                          {"/files/morvane_2_1_0_036.exe", "installer bytes"}};
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        server->setFile(it.key(), it.value());
    // Gives the digest for one manifest entry: that of the other bytes if the label is in
    // wrongDigests, else that of the served file. For the row "one of two plug-ins", "kq31" gets
    // its true digest and "kq57k" the wrong one.
    auto digest = [&](const QString& which, const QString& path) {
        return sha256(wrongDigests.contains(which) ? other : files.value(path));
    };
    QJsonObject kq31 = module(QStringLiteral("kq31"), QStringLiteral("0.0.0.036"),
                              url(QStringLiteral("/files/kq31_0_0_0_036.so")));
    kq31.insert(QStringLiteral("sha256"), digest("kq31", "/files/kq31_0_0_0_036.so"));
    QJsonObject kq57k =
        module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"),
               url(QStringLiteral("/files/kq57k_0_0_0_036.so")), url(QStringLiteral("/fw/KQ-57K.gwp")));
    kq57k.insert(QStringLiteral("sha256"), digest("kq57k", "/files/kq57k_0_0_0_036.so"));
    QJsonObject fw = kq57k.value(QStringLiteral("fw")).toObject();
    fw.insert(QStringLiteral("sha256"), digest("kq57k fw", "/fw/KQ-57K.gwp"));
    kq57k.insert(QStringLiteral("fw"), fw);
    QJsonObject sw = updateclienttest::program(program ? QStringLiteral("2.1.0.036") : ownVersion,
                                               url(QStringLiteral("/files/morvane_2_1_0_036.exe")));
    sw.insert(QStringLiteral("sha256"), digest("installer", "/files/morvane_2_1_0_036.exe"));
    server->setManifest(manifest(sw, QJsonArray{kq31, kq57k}));

    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    // The order matters: installed.at(1) is used below as the kq57k file that must be unchanged
    // after a failure.
    const QStringList installed{QStringLiteral("kq31_0_0_0_035.so"), QStringLiteral("kq57k_0_0_0_035.so")};
    startCheck(installed, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 2);
    const testsupport::ModalAnswerer::Record box = answerer.records().at(1);
    QCOMPARE(box.title, QStringLiteral("Aktualizace"));
    QCOMPARE(box.text, text);
    // A warning is expected even in the row where one plug-in and the firmware were installed; a
    // single failure is enough for it.
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.quit);
    // An installer whose digest is wrong must not be started, so nothing may have been handed to
    // the opener.
    QVERIFY(opener.opened.isEmpty());
    // What failed is as it was: the installed plug-in, no firmware file.
    QCOMPARE(outcome.any, !program && !wrongDigests.contains("kq31"));
    // The old file must still have the content it was set up with, not merely exist. A replacement
    // made before the digest was compared would show here.
    if (wrongDigests.contains("kq57k"))
        QCOMPARE(readAll(pluginPath(installed.at(1))), "installed " + installed.at(1).toUtf8());
    if (wrongDigests.contains("kq57k fw"))
        QVERIFY(!QFile::exists(downloader->firmwareFolderPath() + "KQ-57K.gwp"));
}

// Rows differ in where the check stops. A fault in the transfer, the digest or the file name is
// met after the user accepted, while a module address outside the server is refused before there
// is an offer.
void TestUpdateClient::faultsEndTheCheckOnce_data()
{
    QTest::addColumn<QString>("faulty");    // "module" or "firmware": which download the fault hits
    QTest::addColumn<int>("kind");          // updatesim::Fault::Kind, or -1 for a manifest fault
    QTest::addColumn<QString>("moduleUrl"); // "" = the served module
    QTest::addColumn<QString>("fwUrl");     // "" = the served firmware, "-" = none
    QTest::addColumn<bool>("wrongDigest");
    QTest::addColumn<bool>("offered");
    // Counts what reaches the server: 1 is the manifest alone, 2 adds the module, 3 adds the
    // firmware. A row whose address is refused must not raise the count, so "firmware on another
    // host" stays at 2.
    QTest::addColumn<int>("requests");

    using updatesim::Fault;
    QTest::newRow("module 404") << "module" << int(Fault::Status) << ""
                                << "-" << false << true << 2;
    // The count stays at 2 because the redirect is not followed; following it would cost at least
    // one more request.
    QTest::newRow("module 302") << "module" << int(Fault::Redirect) << ""
                                << "-" << false << true << 2;
    QTest::newRow("module cut short") << "module" << int(Fault::Truncate) << ""
                                      << "-" << false << true << 2;
    QTest::newRow("module silent") << "module" << int(Fault::Silent) << ""
                                   << "-" << false << true << 2;
    QTest::newRow("module wrong digest") << "module" << -1 << ""
                                         << "-" << true << true << 2;
    // localhost leads to the same machine, but the host in the address differs from that of the
    // update server. The comparison is on the address as written, not on where it leads.
    QTest::newRow("module on another host")
        << "module" << -1 << "https://localhost:PORT/files/kq57k_0_0_0_035.so"
        << "-" << false << false << 1;
    QTest::newRow("module on another port")
        << "module" << -1 << "https://127.0.0.1:OTHERPORT/files/kq57k_0_0_0_035.so"
        << "-" << false << false << 1;
    // Host and port are those of the server here, so the scheme alone is what gets this address
    // refused.
    QTest::newRow("module over http") << "module" << -1 << "http://127.0.0.1:PORT/files/kq57k_0_0_0_035.so"
                                      << "-" << false << false << 1;
    QTest::newRow("module from a local file") << "module" << -1 << "file:///etc/hostname"
                                              << "-" << false << false << 1;
    // The address belongs to the server, so it is offered and fetched, which gives 2 requests. It
    // ends in a slash, so there is no name to store the file under and the installation fails.
    QTest::newRow("module without file name") << "module" << -1 << "https://127.0.0.1:PORT/files/"
                                              << "-" << false << true << 2;
    // The two escaped dots decode to "..", the parent folder. Like the row above, this is fetched
    // first and refused when a file name is taken from the address.
    QTest::newRow("module named ..") << "module" << -1 << "https://127.0.0.1:PORT/files/%2E%2E"
                                     << "-" << false << true << 2;
    QTest::newRow("firmware 500") << "firmware" << int(Fault::Status) << ""
                                  << "" << false << true << 3;
    QTest::newRow("firmware silent") << "firmware" << int(Fault::Silent) << ""
                                     << "" << false << true << 3;
    QTest::newRow("firmware wrong digest") << "firmware" << -1 << ""
                                           << "" << true << true << 3;
    // The module is still offered and installed. Its firmware is left out without a request, and
    // the closing box does not mention it as failed.
    QTest::newRow("firmware on another host") << "firmware" << -1 << ""
                                              << "https://localhost:PORT/fw/KQ-57K.gwp" << false << true << 2;
    QTest::newRow("no firmware address") << "firmware" << -1 << ""
                                         << "-" << false << true << 2;
}

// Runs one fault through a whole check and demands a single outcome. The expected box, file
// contents and log line are worked out from the row's columns, so a new row needs no code here as
// long as its columns agree with each other.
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
    // The new library is served under the name of the installed one, although the manifest says
    // version 036. The folder listing is therefore the same after success and failure, and the
    // file's content tells which happened.
    const QString installed = QStringLiteral("kq57k_0_0_0_035.so");
    const QByteArray library = "new kq57k library";
    // Another server on the same host serves a file of its own.
    auto other = certs.server();
    QVERIFY(other);
    // The other server has the same path ready, so a request sent there would succeed and be
    // recorded. Its empty request list further down then proves that the client never asked.
    other->setFile("/files/" + installed, "another server's library");
    // OTHERPORT must be replaced before PORT, since it contains it. The other way round,
    // "OTHERPORT" would become "OTHER" followed by the main server's port and no longer be a valid
    // address.
    moduleUrl.replace("OTHERPORT", QString::number(other->serverPort()));
    const QByteArray firmware = "new firmware";
    server->setFile("/files/" + installed, library);
    server->setFile(QStringLiteral("/fw/KQ-57K.gwp"), firmware);
    const QString faultPath =
        faulty == QLatin1String("module") ? "/files/" + installed : QStringLiteral("/fw/KQ-57K.gwp");
    // A kind of -1 means the server behaves well and the fault lies in the manifest, so there is
    // nothing to set. A redirect points back at the same path, which keeps it on the update server
    // and leaves the redirect itself as the only reason to fail.
    if (kind >= 0)
        server->setFault(faultPath,
                         updatesim::Fault{updatesim::Fault::Kind(kind),
                                          faulty == QLatin1String("module") ? 404 : 500, url(faultPath), 0});

    // An empty column stands for the served file and "-" for no firmware at all. The addresses are
    // copied before replace(), which changes the string it is called on.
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

    // A firmware fault leaves the module good, so it must be installed in those rows. With
    // "firmware 500" and 3 requests the box names an installed module and a failed firmware; with
    // "firmware on another host" and 2 requests it names the module alone.
    const bool moduleInstalled = faulty == QLatin1String("firmware");
    // A download that was asked for and failed is said; one that was never asked for is not.
    const bool firmwareFailed = moduleInstalled && requests == 3;
    testsupport::ModalAnswerer answerer;
    if (offered)
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok); // the box that says what came of it
    LogCapture log;
    startCheck({installed}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), offered ? 2 : 0);
    if (offered) {
        // Builds the expected text from up to two parts. The empty line between them is added only
        // if both are there; a failed module starts directly with the second part.
        QString text = moduleInstalled
                           ? QStringLiteral("Aktualizace byla nainstalována:\nzásuvný modul ") + installed
                           : QString();
        if (firmwareFailed)
            text += QStringLiteral("\n\n");
        if (!moduleInstalled || firmwareFailed)
            text += QStringLiteral("Tyto aktualizace se nepodařilo nainstalovat:\n") +
                    (moduleInstalled ? QStringLiteral("firmware 1.2 (kq57k)")
                                     : QStringLiteral("zásuvný modul kq57k (ver.0.0.0.036)")) +
                    QStringLiteral("\nU nich se nic nezměnilo, zůstávají dosavadní verze.");
        const testsupport::ModalAnswerer::Record box = answerer.records().at(1);
        QCOMPARE(box.title, QStringLiteral("Aktualizace"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon,
                 moduleInstalled && !firmwareFailed ? QMessageBox::Information : QMessageBox::Warning);
    }
    QVERIFY(other->requests().isEmpty());

    QCOMPARE(outcome.count, 1);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QVERIFY(!outcome.quit);
    // Compared after the end of the check, so a retry or a followed redirect would also be
    // counted.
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

// Pairs an address with the file name the client may use for it; an empty name means refusal. The
// rules are those of Windows file names, and they hold on every platform the suite runs on.
void TestUpdateClient::fileNameSafety_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name"); // empty: refused
    const QString base = QStringLiteral("https://127.0.0.1/files/");
    QTest::newRow("plug-in") << base + "kq57k_0_0_0_036.so"
                             << "kq57k_0_0_0_036.so";
    QTest::newRow("installer") << base + "morvane_2_1_0_036.exe"
                               << "morvane_2_1_0_036.exe";
    // An escaped blank in the middle is decoded and kept. Blanks are refused only at the end of a
    // name.
    QTest::newRow("decoded") << base + "KQ%2057K.gwp"
                             << "KQ 57K.gwp";
    // The name begins with "con", but a device name counts only if it is the whole part before the
    // first dot.
    QTest::newRow("a reserved word inside") << base + "console.dll"
                                            << "console.dll";
    QTest::newRow("no name") << base << "";
    QTest::newRow("dot dot") << base + "%2E%2E"
                             << "";
    QTest::newRow("backslash") << base + "a%5Cb.so"
                               << "";
    // It decodes to "c:kq57k.so", which Windows reads as a path on drive c and not as a plain
    // name.
    QTest::newRow("colon") << base + "c%3Akq57k.so"
                           << "";
    // It decodes to "kq57k.so::$DATA". On NTFS that is the default data stream of kq57k.so, so two
    // different names would open the same file.
    QTest::newRow("stream name") << base + "kq57k.so%3A%3A$DATA"
                                 << "";
    // Escaped and plain forms are mixed, because the check has to work on the decoded name. The
    // last two are the control characters 0x01 and 0x7F.
    for (const char* c : {"%3F", "*", "%3C", "%3E", "%7C", "%22", "%01", "%7F"})
        QTest::newRow(qPrintable(QStringLiteral("character ") + c)) << base + "a" + c + "b.so"
                                                                    << "";
    // Windows drops dots and blanks at the end of a name, so the file created would not have the
    // name that was checked.
    QTest::newRow("trailing dot") << base + "kq57k.so."
                                  << "";
    // Format characters: "a<right-to-left override>exe.so" reads as "aos.exe".
    for (const char* c : {"%E2%80%AE", "%E2%80%8B", "%C2%AD", "%EF%BB%BF", "%F3%A0%80%81"})
        QTest::newRow(qPrintable(QStringLiteral("format character ") + c)) << base + "a" + c + "exe.so"
                                                                           << "";
    QTest::newRow("trailing blank") << base + "kq57k.so%20"
                                    << "";
    // Case does not matter, and neither does what follows the first dot: "AUX.tar.gz" is still the
    // device AUX. The last entry ends in a blank, which must not hide the reserved word.
    for (const char* reserved : {"CON", "con.so", "PRN.dll", "aux", "Nul.txt", "COM1", "com9.so", "LPT1",
                                 "lpt0.gwp", "COM0", "CONIN$", "conout$.exe", "AUX.tar.gz", "nul "})
        QTest::newRow(qPrintable(QStringLiteral("reserved ") + reserved)) << base + reserved << "";
}

void TestUpdateClient::fileNameSafety()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    // Tolerant mode accepts characters that ought to be escaped, such as the blank after "nul".
    // The address then reaches the name check instead of failing as an invalid URL.
    QCOMPARE(Downloader::downloadFileName(QUrl(address, QUrl::TolerantMode)), name);
}

void TestUpdateClient::unsafeNamesAreNotInstalled_data()
{
    // Kept in escaped form, because the same string is used to serve the file, to build the
    // address and to compare with the path the server recorded.
    QTest::addColumn<QString>("path"); // as the client asks for it
    QTest::newRow("colon") << "/files/kq57k%3A0_0_0_036.so";
    QTest::newRow("reserved name") << "/files/CON.so";
    QTest::newRow("trailing dot") << "/files/kq57k_0_0_0_036.so.";
    QTest::newRow("direction override") << "/files/kq57k_0_0_0_036%E2%80%AEexe.so";
}

// Takes a few of the refused names through a complete check. The file is fetched, as the recorded
// paths show, but neither the plug-in folder nor the temporary folder may hold any trace of it
// afterwards.
void TestUpdateClient::unsafeNamesAreNotInstalled()
{
    QFETCH(QString, path);
    const QString installed = QStringLiteral("kq57k_0_0_0_035.so");
    server->setFile(path, "new library");
    server->setManifest(
        manifest(program(ownVersion),
                 QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url(path))}));
    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    // The capture must exist before the check starts, or the refusal could be logged before
    // anything listens.
    LogCapture log;
    startCheck({installed}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().at(1).text,
             QStringLiteral("Tyto aktualizace se nepodařilo nainstalovat:\n"
                            "zásuvný modul kq57k (ver.0.0.0.036)\n"
                            "U nich se nic nezměnilo, zůstávají dosavadní verze."));
    QCOMPARE(server->requestedPaths(), (QStringList{QStringLiteral("/morvane-release/"), path}));
    QVERIFY(log.contains(QStringLiteral("Unusable file name")));
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any);
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{installed});
    QCOMPARE(QDir(work->filePath(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// With the same name the new file replaces the old one directly; with a new name the old one has
// to be removed as a separate step. Both ways are run with a rename that works and one that does
// not.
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
    // The hook is asked about each rename, and its answer decides whether it goes ahead. Renames
    // to other folders or to names with a leading dot are let through uncounted, so a false
    // renameWorks hits only the step that makes a plug-in visible.
    Downloader::setRenameHookForTests([&](const QString&, const QString& to) {
        // Only a file that goes into place under a name the plug-in scan sees, not a hidden one.
        if (QFileInfo(to).absolutePath() != QFileInfo(plugins).absoluteFilePath() ||
            QFileInfo(to).fileName().startsWith('.'))
            return true;
        ++renames;
        // Hidden files are left out on purpose, as a plug-in set aside under a dotted name could
        // not be loaded. Comparing whole contents also keeps a half-written file from counting as
        // loadable.
        for (const QString& name : QDir(plugins).entryList(QDir::Files)) {
            const QByteArray bytes = readAll(pluginPath(name));
            if (bytes == oldBytes || bytes == newBytes)
                loadableAtRename << name;
        }
        return renameWorks;
    });
    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    startCheck({oldName}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().at(1).text,
             renameWorks ? QStringLiteral("Aktualizace byla nainstalována:\nzásuvný modul ") + newName
                         : QStringLiteral("Tyto aktualizace se nepodařilo nainstalovat:\n"
                                          "zásuvný modul kq57k (ver.0.0.0.036)\n"
                                          "U nich se nic nezměnilo, zůstávají dosavadní verze."));
    // Without this, a client that never reached the hook would leave the list empty for a
    // different reason, and the next message would mislead.
    QVERIFY(renames > 0);
    QVERIFY2(!loadableAtRename.isEmpty(), "no loadable plug-in while the new one went into place");

    // Afterwards one whole plug-in and nothing else: the new one, or the old one after the crash.
    const QString kept = renameWorks ? newName : oldName;
    // In the rows with the same name this list is equal for success and crash, so the content
    // compared next makes the difference there.
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{kept});
    QCOMPARE(readAll(pluginPath(kept)), renameWorks ? newBytes : oldBytes);
    QCOMPARE(outcome.any, renameWorks);
}

// The installer shares the kind "module" with the plug-in because its reply goes through the same
// handler.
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

// Calls the reply handlers directly with a finished reply from a separate network manager. The
// client has no record of such a download, so it must log that and leave the disk and the opener
// alone.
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
    // The handlers expect a finished reply. Waiting first makes sure that the missing record is
    // the reason for the refusal, not an incomplete body.
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
    LogCapture log;
    if (kind == QLatin1String("module"))
        client.replyModulFinished(reply);
    else
        client.replyFirmwareFinished(reply);
    // Runs the event loop for a moment, so that work the handler might have queued would have
    // happened before the checks.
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

// Sets small limits, makes exactly one body exceed its own and expects the check to stop for that
// reason. The other bodies stay under their limits, so the log line can come only from the kind
// under test.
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
    // For a limit of 1000 the tested kind gets 2000 bytes, or 20000 if it comes slowly, and the
    // others get 500. The change log has 7 bytes of tags around it, which still leaves it well
    // below 1000.
    const auto body = [&](const QString& of, qint64 limit) {
        return QByteArray(of == kind ? (slowBody ? 20 : 2) * limit : limit / 2, 'x');
    };
    const QString installerPath = QStringLiteral("/files/morvane_2_1_0_036.exe");
    // The underscore keeps this server path apart from the helper pluginPath(), which is still
    // needed below to look at the installed file.
    const QString pluginPath_ = QStringLiteral("/files/kq57k_0_0_0_036.so");
    server->setFile(QStringLiteral("/changelog/sw.html"),
                    "<p>" + body(QStringLiteral("changelog"), 1000) + "</p>");
    server->setFile(installerPath, body(QStringLiteral("installer"), 1000));
    server->setFile(pluginPath_, body(QStringLiteral("plugin"), 1000));
    server->setFile(QStringLiteral("/fw/KQ-57K.gwp"), body(QStringLiteral("firmware"), 1000));
    // Sends 500 bytes every 50 ms. The whole 20000 bytes would take 40 steps, about 2000 ms, while
    // the limit of 1000 is passed after about three steps.
    if (fault != int(updatesim::Fault::None))
        server->setFault(pluginPath_, updatesim::Fault{updatesim::Fault::Kind(fault), 0, {}, 50, 500});
    // A change log and an installer are asked for only when a newer program is offered; the other
    // kinds need the program to be up to date so that the plug-in is offered.
    const bool programOffer = kind == QLatin1String("changelog") || kind == QLatin1String("installer");
    QByteArray json = manifest(
        program(programOffer ? QStringLiteral("2.1.0.036") : ownVersion, url(installerPath),
                kind == QLatin1String("changelog") ? url(QStringLiteral("/changelog/sw.html")) : QString()),
        QJsonArray{
            module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"), url(pluginPath_),
                   kind == QLatin1String("firmware") ? url(QStringLiteral("/fw/KQ-57K.gwp")) : QString())});
    // Blanks after the closing brace leave the JSON valid, so size alone can be the reason to
    // refuse it: 8000 is twice the limit of 4000.
    if (kind == QLatin1String("manifest"))
        json += QByteArray(8000, ' ');
    server->setManifest(json);

    testsupport::ModalAnswerer answerer;
    // The check's own replies end it without a word; a chosen download says what came of it.
    const bool chosen = kind != QLatin1String("manifest") && kind != QLatin1String("changelog");
    if (chosen)
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), chosen ? 2 : 0);
    if (chosen)
        QVERIFY2(answerer.records().last().text.contains(QStringLiteral("se nepodařilo nainstalovat:")),
                 qPrintable(answerer.records().last().text));
    QVERIFY(log.contains(QStringLiteral("too large")));
    // For the slow body this tells the two ways of checking apart: cutting off early takes a
    // fraction of a second, waiting for the whole body about 2000 ms.
    QVERIFY2(clock.elapsed() < 1500, "cut off as it arrives, not when it has all come");
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.quit);
    // The plug-in offered with the oversized firmware has 500 bytes and is installed, so something
    // did change in that row. In all other rows nothing is installed.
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

// Serves either the manifest or the plug-in byte by byte and expects the limit on the whole
// transfer to end the check, with the outcome type showing which stage was reached.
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
    // The padding makes the manifest long enough: 400 extra bytes at one per 50 ms need at least
    // 20 seconds. The 400 bytes of the plug-in take as long.
    server->setManifest(json + QByteArray(400, ' '));
    const QString slowPath =
        slow == QLatin1String("manifest") ? QStringLiteral("/morvane-release/") : pluginFile;
    server->setFault(slowPath, updatesim::Fault{updatesim::Fault::Trickle, 0, {}, 50, 1});

    testsupport::ModalAnswerer answerer;
    if (slow == QLatin1String("plugin"))
        answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    startCheck({QStringLiteral("kq57k_0_0_0_035.so")}, server->baseUrl());
    QVERIFY(waitForEnd());
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    // The limit is 2000 ms, so 6000 leaves room for a slow machine and is still far below the 20
    // seconds of a complete transfer.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(log.contains(QStringLiteral("ERROR!")));
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    // A manifest that never completes leaves the check in its first stage. A slow plug-in is met
    // only after the offer was accepted, so the type has moved on to the module update.
    QCOMPARE(outcome.type,
             int(slow == QLatin1String("manifest") ? Downloader::SoftwareCheck : Downloader::ModuleUpdate));
    QVERIFY(!QFile::exists(pluginPath(QStringLiteral("kq57k_0_0_0_036.so"))));
}

// Takes a program update up to the moment the installer is opened. It checks that the file is a
// real one in a new private folder and that links already lying in the temporary folder were not
// written through.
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
    // Covers the final name and the dotted .part and .old names beside it. Writing to any of them
    // directly in the temporary folder would follow the link and change the victim file.
    for (const QString& link : {name, "." + name + ".part", "." + name + ".old"})
        QVERIFY(QFile::link(victim, temp + '/' + link));

    testsupport::ModalAnswerer answerer;
    // A single answer is enough: when the installer is opened there is no closing box, and the
    // outcome asks the program to quit.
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
    // The parent of the installer's folder must be the temporary folder, so the file lies exactly
    // one level below it and not in it.
    QCOMPARE(folder.absolutePath(), QFileInfo(temp).absoluteFilePath());
    // The mask leaves out the owner's bits and keeps the six for group and others. The result has
    // to be empty, so one readable bit for the group would already fail.
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(outcome.quit);
}

// The update client suite: the module dialog and the change logs.

#include "tst_updateclient.h"

// Exercises the module dialog and the program's change log dialog, mostly by filling them directly
// and reaching their widgets by object name. Choosing a row in the module list loads that module's
// change log, from the server or from the cache under "tmp" in the working folder. init() makes
// that folder anew, so each test starts with an empty cache and its request counts tell a fetch
// from a cache hit. Only moduleDialogAnswers() goes through a whole check.
void TestUpdateClient::moduleDialogSelection_data()
{
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("all") << QList<int>{} << QStringList{"a", "b", "c"};
    QTest::newRow("one unticked") << QList<int>{1} << QStringList{"a", "c"};
    // Yes still accepts the dialog with nothing ticked; the selection is then simply empty.
    QTest::newRow("none") << QList<int>{0, 1, 2} << QStringList{};
}

// Ticks decide what is installed, and the current row decides whose change log is shown. The test
// reads the ticks only, through selectedModules after the dialog was accepted.
void TestUpdateClient::moduleDialogSelection()
{
    QFETCH(QList<int>, untick);
    QFETCH(QStringList, selected);

    core::DownloadModuleDialog dialog;
    QList<ModuleRecord> offered;
    // The size is read before the record is added, so the versions become 1.0.0, 1.0.1 and 1.0.2.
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
    // Every row is ticked but none is selected, so no change log is asked for until the user picks
    // a row.
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(dialog.styleSheet().contains(QStringLiteral("#AAE0FF")));

    for (int row : untick)
        list->item(row)->setCheckState(Qt::Unchecked);
    // click() runs the connected slots at once, so the result and the selected modules can be read
    // without showing the dialog or running an event loop.
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Yes)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QStringList names;
    for (const ModuleRecord& record : qAsConst(dialog.selectedModules))
        names << record.appName;
    QCOMPARE(names, selected);
}

// The changes column lists the expected autoUpdateChanged values: an empty list means no signal at
// all, and a single false means that the user switched the check off.
void TestUpdateClient::moduleDialogAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<bool>>("changes");
    QTest::newRow("escape keeps the setting") << "escape" << QList<bool>{};
    QTest::newRow("later takes the check box") << "later" << QList<bool>{false};
    QTest::newRow("yes with nothing ticked") << "none" << QList<bool>{false};
}

// Runs a whole check up to the module dialog and closes it in three ways. None of them starts a
// download, so the manifest stays the only request.
void TestUpdateClient::moduleDialogAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QList<bool>, changes);

    server->setManifest(
        manifest(program(ownVersion), QJsonArray{module(QStringLiteral("kq57k"), QStringLiteral("0.0.0.036"),
                                                        url(QStringLiteral("/files/kq57k_0_0_0_036.so")))}));
    testsupport::ModalAnswerer answerer;
    // Runs later, while the dialog is open inside waitForEnd(), and therefore keeps its own copy
    // of the answer.
    answerer.run([answer](QWidget* dialog) {
        // Unticked in every row, so the rows differ only in how the dialog is closed: Escape drops
        // the change, both buttons pass it on.
        dialog->findChild<QCheckBox*>(QStringLiteral("cbAktualizace"))->setChecked(false);
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (answer == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (answer == QLatin1String("later")) {
            box->button(QDialogButtonBox::No)->click();
        } else {
            // Unticks the only module, so Yes leaves nothing to download.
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
    // The check box is listed with the two push buttons.
    QCOMPARE(answerer.records().first().buttons,
             (QStringList{QStringLiteral("Stáhnout a aktualizovat"), QStringLiteral("Aktualizovat později"),
                          QStringLiteral("Automatická kontrola aktualizací")}));
    QCOMPARE(autoUpdateChanges, changes);
    QCOMPARE(outcome.count, 1);
    QVERIFY(!outcome.any && !outcome.quit);
    QCOMPARE(outcome.type, int(Downloader::ModuleUpdate));
    QCOMPARE(server->requests().size(), 1);
}

// Four modules cover the cases: a and b have logs, c has no address and d fails. Going back to a
// is answered without a new request, so only three reach the server.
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
    // The language becomes the "?lang=cs" of the addresses, and the version goes into the user
    // agent, which here has the short form without the system details.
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
    // The failure leaves no mark in the view to wait for. The test waits for the third request to
    // arrive and then gives the reply time to come back.
    QTRY_COMPARE(server->requests().size(), 3);
    QTest::qWait(50);
    QCOMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    list->setCurrentRow(2);
    // Compared without waiting: a module without an address clears the view at once, where a
    // failed log leaves the old text.
    QCOMPARE(browser->toPlainText(), QString());

    QCOMPARE(server->requestedPaths(), (QStringList{QStringLiteral("/a/changelog.html?lang=cs"),
                                                    QStringLiteral("/b/changelog.html?lang=cs"),
                                                    QStringLiteral("/d/changelog.html?lang=cs")}));
    QCOMPARE(server->requests().first().userAgent, QStringLiteral("Quorvalen Morvane/2.1.0.035"));
    // Cached across dialogs, in the working folder.
    QCOMPARE(QDir(QStringLiteral("tmp")).entryList(QDir::Files).size(), 2);
    // A new dialog can know Log B only from the files the first one wrote. The text is there
    // without running the event loop, and the count stays at three.
    core::DownloadModuleDialog again;
    again.setLanguage(QStringLiteral("cs"));
    again.setModules(offered);
    again.findChild<QListWidget*>(QStringLiteral("listWidget"))->setCurrentRow(1);
    QCOMPARE(again.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"))->toPlainText(),
             QStringLiteral("Log B"));
    QCOMPARE(server->requests().size(), 3);
}

// Switches from a to b while the log of a is still on its way. The late answer must be stored
// under the address it was requested from, not under the row that is current when it arrives.
void TestUpdateClient::lateChangeLogIsCachedUnderItsOwnEntry()
{
    server->setFile(QStringLiteral("/a/changelog.html?lang=cs"), "<p>Log A</p>", "text/html");
    server->setFile(QStringLiteral("/b/changelog.html?lang=cs"), "<p>Log B</p>", "text/html");
    // The 700 ms leave time to choose row 1 and receive Log B before Log A comes.
    server->setFault(QStringLiteral("/a/changelog.html"),
                     updatesim::Fault{updatesim::Fault::Delay, 0, {}, 700});
    const QList<ModuleRecord> offered{
        offer(QStringLiteral("a"), QStringLiteral("1"), url(QStringLiteral("/a/changelog.html"))),
        offer(QStringLiteral("b"), QStringLiteral("1"), url(QStringLiteral("/b/changelog.html")))};
    // The cache file belongs to the complete address, language query included. A throwaway dialog
    // can name it, since the name does not depend on what was set in the dialog.
    const QString cacheA =
        core::DownloadModuleDialog().cacheFile(url(QStringLiteral("/a/changelog.html?lang=cs")));
    const QString cacheB =
        core::DownloadModuleDialog().cacheFile(url(QStringLiteral("/b/changelog.html?lang=cs")));
    {
        core::DownloadModuleDialog dialog;
        dialog.setLanguage(QStringLiteral("cs"));
        dialog.setModules(offered);
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listWidget"));
        auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"));
        list->setCurrentRow(0);
        // Makes sure that the request for a is under way before the row changes; otherwise there
        // would be no late answer to test.
        QTRY_COMPARE(server->requests().size(), 1);
        list->setCurrentRow(1);
        QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Log B"));
        // A's late log goes to A's file and does not replace what is shown for B.
        QTRY_VERIFY(QFile::exists(cacheA));
        // The file may appear just before the view is touched, so a wrong replacement gets a
        // moment to show itself.
        QTest::qWait(50);
        QCOMPARE(browser->toPlainText(), QStringLiteral("Log B"));
        QCOMPARE(readAll(cacheA), QByteArray("<p>Log A</p>"));
        QCOMPARE(readAll(cacheB), QByteArray("<p>Log B</p>"));
    }
    // The next run shows each entry its own log, from the cache.
    core::DownloadModuleDialog again;
    again.setLanguage(QStringLiteral("cs"));
    again.setModules(offered);
    auto* list = again.findChild<QListWidget*>(QStringLiteral("listWidget"));
    auto* browser = again.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"));
    // Both logs are compared without waiting, which only the cache can satisfy. The request count
    // below confirms that nothing was fetched again.
    list->setCurrentRow(1);
    QCOMPARE(browser->toPlainText(), QStringLiteral("Log B"));
    list->setCurrentRow(0);
    QCOMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    QCOMPARE(server->requests().size(), 2);
}

// Puts a symbolic link where the cache file belongs. Storing the log has to replace the link with
// an ordinary file instead of writing through it to the link's target.
void TestUpdateClient::changeLogCacheReplacesAPlantedLink()
{
    server->setFile(QStringLiteral("/a/changelog.html?lang=cs"), "<p>Log A</p>", "text/html");
    core::DownloadModuleDialog dialog;
    dialog.setLanguage(QStringLiteral("cs"));
    dialog.setModules(
        {offer(QStringLiteral("a"), QStringLiteral("1"), url(QStringLiteral("/a/changelog.html")))});
    // A link under the cache name, to a file that does not exist yet.
    const QString cached = dialog.cacheFile(url(QStringLiteral("/a/changelog.html?lang=cs")));
    // Does not exist, so the cache has nothing to read through the link and the log is fetched. If
    // it exists afterwards, the log was written through the link.
    const QString victim = work->filePath(QStringLiteral("victim.txt"));
    QVERIFY(QDir().mkpath(QStringLiteral("tmp")));
    QVERIFY(QFile::link(victim, cached));

    dialog.findChild<QListWidget*>(QStringLiteral("listWidget"))->setCurrentRow(0);
    auto* browser = dialog.findChild<QTextBrowser*>(QStringLiteral("tbChangelog"));
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Log A"));
    QVERIFY(!QFile::exists(victim));
    // isSymLink() looks at the entry itself, so this shows that the link is gone, not merely that
    // the content can be read.
    QVERIFY(!QFileInfo(cached).isSymLink());
    QFile file(cached);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<p>Log A</p>"));
}

// A log of tags and blanks only counts as empty. The second setTexts() on the same dialog shows
// that browser and subtitle come back when there is text.
void TestUpdateClient::emptyProgramChangeLogHidesTheBrowser()
{
    core::DownloadDialog dialog;
    auto* browser = dialog.findChild<QTextEdit*>(QStringLiteral("tbChangelog"));
    auto* subtitle = dialog.findChild<QLabel*>(QStringLiteral("lbSubtitle"));
    dialog.setTexts(QStringLiteral("Aktualizovat?"), QStringLiteral("<html><body><p> </p></body></html>"));
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // child, whether it was hidden on purpose or not.
    QVERIFY(browser->isHidden() && subtitle->isHidden());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbText"))->text(), QStringLiteral("Aktualizovat?"));
    dialog.setTexts(QStringLiteral("Aktualizovat?"), QStringLiteral("<p>Opravy</p>"));
    QVERIFY(!browser->isHidden() && !subtitle->isHidden());
    QCOMPARE(subtitle->text(), QStringLiteral("Přehled změn:"));
}

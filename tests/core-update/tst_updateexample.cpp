/*
 * Plays one complete plug-in update on a real Downloader: an example folder is written, served by
 * a local test server, offered in the module dialog, downloaded and installed into a temporary
 * folder. The certificates have to exist before the server can be made, and the dialog answers
 * have to be queued before checkPlugins starts the check. The callbacks gather what happened in
 * local variables, and the comparisons follow once updateFinished has arrived and the dialogs are
 * known to be answered.
 */
#include "example.h"
#include "modalanswerer.h"
#include "testenvironment.h"
#include "updatefixture.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

using core::Downloader;
using namespace updatetest;

// The example folder the update server writes for trying the check by hand: the program
// offers its plug-in, downloads it with its firmware, and installs both.
class TestUpdateExample : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // make() also adds the test CA to the default SSL configuration, so it has to run before a
        // connection to the server is tried.
        QVERIFY2(certs.make(), qPrintable(certs.trusted.error));
        shortenWaits();
    }

    void offeredDownloadedAndInstalled()
    {
        QTemporaryDir work;
        QVERIFY(QDir::setCurrent(work.path()));
        // Qt takes its data location and temporary path on Linux from these two variables. Both
        // point into work before the server and downloader exist, so what is written there goes
        // away with the folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("share"))));
        qputenv("TMPDIR", QFile::encodeName(work.path()));
        const QString built = work.filePath(QStringLiteral("built"));
        const QString installed = work.filePath(QStringLiteral("plugins"));
        QVERIFY(QDir().mkpath(built) && QDir().mkpath(installed));
        const QByteArray library = "the built KQ-57K plug-in";
        QVERIFY(writeFile(built + QStringLiteral("/kq57k_0_0_0_035.so"), library));
        QVERIFY(writeFile(built + QStringLiteral("/kq31_0_0_0_035.so"), "the KQ-31 plug-in"));
        QVERIFY(writeFile(installed + QStringLiteral("/kq57k_0_0_0_035.so"), library));

        std::unique_ptr<updatesim::UpdateServer> server = certs.server();
        QVERIFY(server);
        const QString folder = work.filePath(QStringLiteral("example"));
        server->setFolder(folder);
        const updatesim::Example example =
            updatesim::Example::write(folder, server->baseUrl(), built, QStringLiteral("2.1.0.035"));
        QVERIFY2(example.error.isEmpty(), qPrintable(example.error));
        QCOMPARE(example.offeredPlugin, QStringLiteral("kq57k_0_0_0_036.so"));
        QCOMPARE(example.offeredVersion, QStringLiteral("0.0.0.036"));

        Downloader downloader;
        downloader.setLanguage(QStringLiteral("en"));
        downloader.setAutoUpdate(true);
        downloader.setServerUrl(server->baseUrl());
        int ends = 0;
        bool any = false;
        connect(&downloader, &Downloader::updateFinished, this, [&](bool a, Downloader::CheckType, bool) {
            ++ends;
            any = a;
        });
        QStringList offered;
        testsupport::ModalAnswerer answerer;
        const QString changeLog = QStringLiteral("/kq57k-changelog.html?lang=en");
        answerer.answer([&](QDialog* dialog) -> QString {
            auto* list = dialog->findChild<QListWidget*>();
            if (!list)
                return QStringLiteral("not the module dialog");
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            // Selected, the entry shows its change log.
            list->setCurrentRow(0);
            // The request for the change log goes out asynchronously, so the wait keeps events
            // running for up to 10 seconds before the dialog is closed by the button below.
            if (!QTest::qWaitFor([&] { return server->requestedPaths().contains(changeLog); }, 10000))
                return QStringLiteral("no change log was asked for");
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!buttons || !buttons->button(QDialogButtonBox::Yes))
                return QStringLiteral("no download button");
            buttons->button(QDialogButtonBox::Yes)->click();
            return QString();
        });
        answerer.press(QMessageBox::Ok);
        downloader.checkPlugins({installed + QStringLiteral("/kq57k_0_0_0_035.so")}, installed);
        QVERIFY(QTest::qWaitFor([&] { return ends > 0; }, 30000));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

        QCOMPARE(offered.size(), 1);
        QVERIFY2(offered.first().contains(QStringLiteral("0.0.0.036")), qPrintable(offered.first()));
        QVERIFY(any);
        QCOMPARE(ends, 1);
        // One box says what was installed.
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records().at(1).text, QStringLiteral("Aktualizace byla nainstalována:\n"
                                                               "zásuvný modul kq57k_0_0_0_036.so\n"
                                                               "firmware KQ-57K.gwp"));
        // The older version goes once the new one is in place.
        QVERIFY(!QFile::exists(installed + QStringLiteral("/kq57k_0_0_0_035.so")));
        // The digests in the manifest match: both files are installed.
        QCOMPARE(readAll(installed + QStringLiteral("/kq57k_0_0_0_036.so")), library);
        // The name is appended without a slash, so firmwareFolderPath() has to end in one.
        const QByteArray firmware = readAll(downloader.firmwareFolderPath() + QStringLiteral("KQ-57K.gwp"));
        QCOMPARE(firmware, readAll(folder + QStringLiteral("/KQ-57K.gwp")));
        // The length 8 is given because the eighth byte is a NUL; without it the array would end
        // after seven characters and the NUL would go unchecked.
        QVERIFY(firmware.startsWith(QByteArray("TV70216\0", 8)));
        QVERIFY(server->requestedPaths().contains(changeLog));
    }

private:
    Certificates certs;
};

MORVANE_TEST_MAIN(TestUpdateExample)
#include "tst_updateexample.moc"

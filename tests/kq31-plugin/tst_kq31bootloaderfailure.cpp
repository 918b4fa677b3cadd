#include "firmwarefolder.h"
#include "intelhex.h"
#include "modalanswerer.h"
#include "pluginfixture.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QtTest>

// A bootloader that fails leaves the unit in its bootloader, silent to the link, or the unit is
// gone: the user hears of it once, from the upload, whose box says that the session has ended,
// and it has ended by then, once. Each row spends a unit.

using namespace kq31plugintest;
using testsupport::ModalAnswerer;

namespace {

QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records())
        out << record.title + QLatin1Char('|') + record.text;
    return out;
}

using testsupport::hexLine;

bool writeFirmwareFile(const QString& path)
{
    QByteArray data(512, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 13 + 7) & 0xFF);
    data.replace(0, 4, QByteArray::fromHex("0c945c00"));
    QByteArray text;
    for (int at = 0; at < data.size(); at += 32)
        text += hexLine(0, at, data.mid(at, 32));
    text += hexLine(1, 0, QByteArray());
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class tst_Kq31BootloaderFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "4");
        kq31testbus::install();
        moduleKQ_31::PluginTiming timing;
        timing.firstSearchWaitMs = 3000;
        timing.laterSearchWaitMs = 300;
        moduleKQ_31::PluginTiming::set(timing);
    }

    void oneBoxOneEnd_data()
    {
        QTest::addColumn<int>("unitIndex");
        QTest::addColumn<bool>("languageChange");
        QTest::addColumn<bool>("unplug"); // else no answer to the sync byte
        QTest::newRow("upload from the menu") << 0 << false << false;
        QTest::newRow("language change") << 1 << true << false;
        QTest::newRow("unit gone at a block") << 2 << false << true;
    }

    void oneBoxOneEnd()
    {
        QFETCH(int, unitIndex);
        QFETCH(bool, languageChange);
        QFETCH(bool, unplug);
        kq31sim::SimUnit* unit = kq31TestUnit(unitIndex);
        QVERIFY(unit);
        unit->firmwareId = "KQ31V12";
        const QString path = platform::firmwareFolder() + QStringLiteral("KQ31_de_V12.hfe");
        QVERIFY(writeFirmwareFile(path));
        // The unit found first is the one still in its application.
        Session s;
        QVERIFY(s.start());
        QCOMPARE(s.plugin->deviceInfo()->serialNumber,
                 QStringLiteral("KQ31-SI-M000-000%1").arg(unitIndex + 1));
        QVERIFY(s.load(QByteArray()));
        if (unplug)
            kq31TestBus()->bootloader(*unit).faults.unplugAtBlock = 0; // the file is one block
        else
            kq31TestBus()->bootloader(*unit).faults.noSyncAnswer = true;

        QSignalSpy ended(s.plugin.get(), SIGNAL(disconnectDeviceSignal()));
        QSignalSpy indicator(s.plugin.get(), SIGNAL(connectionStateChangedSignal(ConnectionState)));
        ModalAnswerer answerer;
        if (languageChange)
            answerer.press(QMessageBox::Yes);
        int endedAtBox = -1;
        int offlineAtBox = -1;
        answerer.run([&](QWidget* dialog) {
            endedAtBox = ended.size();
            offlineAtBox = indicator.size();
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
        });
        if (languageChange) {
            s.plugin->language = QStringLiteral("de");
            s.plugin->languageChanged();
        } else {
            QVERIFY(!s.plugin->uploadFirmware(path));
        }
        QVERIFY(QTest::qWaitFor([&] { return answerer.pendingAnswers() == 0; }, 20000));
        QTest::qWait(300);
        QStringList expected{QStringLiteral("Chyba|Nahrávání firmware selhalo!\n"
                                            "Spojení se zařízením bylo ukončeno. Znovu se připojíte volbou "
                                            "Online.")};
        if (languageChange)
            expected.prepend(QStringLiteral("Otázka|Chcete změnit jazyk komunikátoru?\n"
                                            "Nastavení bude změněno do výchozích hodnot v daném jazyce."));
        QCOMPARE(boxes(answerer), expected);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(endedAtBox, 1);
        QVERIFY(offlineAtBox > 0);
        QCOMPARE(indicator.last().at(0).value<ConnectionState>(), ConnectionNone);
        if (!unplug)
            QVERIFY(kq31TestBus()->inBootloader(*unit));
    }

    // The update offered right after connecting runs before anything of the unit is read: the
    // pages hold only the description's defaults, which no question may offer to store or write,
    // and the overlay keeps the window's "Online", "Load" and closing away from the first moment
    // (the link reads the file after a wait, and only then shows its progress).
    void nothingReadBeforeTheUpdate()
    {
        kq31sim::SimUnit* unit = kq31TestUnit(3);
        QVERIFY(unit);
        unit->firmwareId = "KQ31V12";
        const QString path = platform::firmwareFolder() + QStringLiteral("KQ31_de_V12.hfe");
        QVERIFY(writeFirmwareFile(path));
        Session s;
        QVERIFY(s.start());
        QCOMPARE(s.plugin->deviceInfo()->serialNumber, QStringLiteral("KQ31-SI-M000-0004"));
        QCOMPARE(int(s.plugin->configurationState()), 0);
        QSignalSpy stores(s.plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
        QSignalSpy saveEnds(s.plugin.get(), SIGNAL(configurationSaveDoneSignal()));
        s.plugin->configurationSaveRequest();
        QCOMPARE(stores.size(), 0);
        QCOMPARE(saveEnds.size(), 1);

        bool overlay = false;
        bool overlayAtUpload = false;
        connect(s.plugin.get(), &moduleKQ_31::KQ_31::showLoaderSignal, this,
                [&](bool show, const QString&) { overlay = show; });
        connect(s.plugin.get(), &moduleKQ_31::KQ_31::uploadFirmwareSignal, this,
                [&] { overlayAtUpload = overlay; });
        QVERIFY(s.plugin->uploadFirmware(path));
        QVERIFY(overlayAtUpload);
        QVERIFY(!overlay);
        QCOMPARE(int(s.plugin->configurationState()), 0);
    }
};

MORVANE_TEST_MAIN(tst_Kq31BootloaderFailure)
#include "tst_kq31bootloaderfailure.moc"

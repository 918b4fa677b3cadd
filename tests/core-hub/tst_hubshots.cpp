/*
 * Shows the real main window offscreen or on screen with a plug-in's page in it and checks the
 * picture it gives. The hub is fed a page, device data and connection state, the window is grabbed
 * into an image, and that image is saved and sampled. Page and menu bar are checked by colour,
 * heading and status bar by counting dark pixels.
 */
#include "recordingcore.h"

#include "device.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QLabel>
#include <QMenuBar>
#include <QPluginLoader>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Each channel must match by itself: against #AAE0FF (170, 224, 255) with tolerance 12, a red of
// 182 passes and 183 fails, however close green and blue are.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    // Clipping keeps pixel() inside the image; an area wholly outside gives an empty rectangle and
    // a count of 0. The background #AAE0FF has a grey value of 210, far above the limit of 100, so
    // it isn't counted.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

} // namespace

// The main window as the program shows it: style sheet loaded by the hub, a device page from
// a plug-in set through the hub, status bar filled through the hub. Saved to the build folder.
class TestHubShots : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowWithPluginPage()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        // Declared after the settings it points to, so an early return from a failed check
        // destroys the core first.
        auto core = std::make_unique<RecordingCore>(&settings);
        core::Gui* hub = core->hub();
        QVERIFY(hub);

        QPluginLoader loader(testsupport::testPluginPath());
        auto* device = qobject_cast<Module::Device*>(loader.instance());
        // A failed load and a plug-in without the Device interface both end as null here.
        QVERIFY2(device, qPrintable(loader.errorString()));
        QWidget* page = device->createWidget();
        QVERIFY(page);
        // The test plug-in's page is empty; give it something to read.
        auto* layout = new QVBoxLayout(page);
        auto* heading = new QLabel(QStringLiteral("Nastavení zařízení KQ-TEST"), page);
        QFont font = heading->font();
        font.setPointSize(16);
        heading->setFont(font);
        layout->addWidget(heading);
        // The stretch holds the heading at the top, leaving the page's bottom edge free of text
        // for the colour sample.
        layout->addStretch();

        hub->setLanguages({"cs", "en"}, QStringLiteral("cs"));
        hub->setTitleSource(SourceLocal);
        hub->setWidget(page);
        DeviceInfo di;
        di.type = QStringLiteral("KQ-TEST");
        di.serialNumber = QStringLiteral("000123");
        di.firmwareVersion = QStringLiteral("1.02");
        di.inputs = {{QStringLiteral("IN1"), IoState(1)}, {QStringLiteral("IN2"), IoState(0)}};
        di.outputs = {{QStringLiteral("OUT1"), IoState(1)}};
        hub->setDeviceInfo(di);
        hub->setConnectionState(ConnectionLocal);
        hub->enableHistory(true);
        hub->incrementDownload(3 * 1024);

        core::MainWindow& window = hub->window();
        window.resize(900, 560);
        hub->showMainWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(900, 560);
        QCoreApplication::processEvents();

        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = testsupport::buildPath(QStringLiteral("screenshots/hub-mainwindow.png"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Saved before the pixel checks, so a failing one still leaves the picture to look at.
        QVERIFY(shot.save(path));

        // The page shows through to the central area's colour.
        const QPoint inPage = page->mapTo(&window, QPoint(page->width() / 2, page->height() - 10));
        QVERIFY2(near(shot.pixel(inPage), QColor("#AAE0FF")), qPrintable(QColor(shot.pixel(inPage)).name()));
        // The menu bar's gradient starts light blue on the left.
        QMenuBar* bar = window.menuBar();
        const QPoint inBar = bar->mapTo(&window, QPoint(1, bar->height() / 2));
        QVERIFY2(near(shot.pixel(inBar), QColor("#AAE0FF"), 20), qPrintable(QColor(shot.pixel(inBar)).name()));
        // Text is drawn: the heading and the status bar.
        const QRect headingArea(heading->mapTo(&window, QPoint(0, 0)), heading->size());
        QVERIFY(darkPixels(shot, headingArea) > 50);
        QStatusBar* status = window.statusBar();
        QVERIFY(darkPixels(shot, QRect(status->mapTo(&window, QPoint(0, 0)), status->size())) > 50);

        core.reset();
        // No event loop runs here, so pending deleteLater() calls are carried out by hand while
        // the plug-in's code is still loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        loader.unload();
    }
};

MORVANE_TEST_MAIN(TestHubShots)
#include "tst_hubshots.moc"

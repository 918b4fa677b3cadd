/*
 * Builds a main window and its busy overlay with fixed data, grabs each as a picture and probes
 * single pixels for expected colours. The application style sheet is loaded once before the tests,
 * because those colours come from it. Each test saves its grab as a PNG before the pixel checks,
 * so the picture is there to look at when a colour is off. Probe points are taken in a child
 * widget's coordinates and mapped to the grabbed window, so they follow the layout.
 */
#include "mainwindow.h"
#include "testenvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

using core::MainWindow;

namespace {

// Compares channel by channel with the limit included: at the default 12, red 232 against 244
// passes and 231 fails.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// RGB32 has no alpha, so the pixels read later are plain opaque colours.
QImage grabOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Text is drawn when a label's picture holds clearly dark pixels.
int darkPixels(QWidget* widget)
{
    // qGray weighs the channels into 0..255: the placeholder's text colour #303030 gives 48 and
    // counts, its background #F4F8FC gives 247 and does not.
    const QImage image = grabOf(widget);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// The folder is made first, since QImage::save does not create missing folders. The path comes
// back for use in failure messages.
QString save(const QImage& image, const QString& name)
{
    const QString path = testsupport::buildPath(QStringLiteral("screenshots/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path);
    return path;
}

} // namespace

// Renders the windows offscreen with the application style sheet, to PNG files in the build
// folder, and checks a few colours and that text is drawn.
class TestWindowShots : public QObject
{
    Q_OBJECT

private slots:
    // Must succeed before the other tests mean anything: QtTest skips them when this function
    // fails.
    void initTestCase()
    {
        QFile sheet(QStringLiteral(":/styles/defaultStyle.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }

    void mainWindow()
    {
        QSettings settings(testsupport::sandboxPath() + "/shots.ini", QSettings::IniFormat);
        MainWindow w(&settings, true);
        w.resize(900, 600);

        auto* placeholder = new QLabel(QStringLiteral("Stránka zařízení"));
        placeholder->setObjectName(QStringLiteral("placeholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setStyleSheet(QStringLiteral("background: #F4F8FC; color: #303030; font-size: 16pt;"));
        w.setWidget(placeholder);

        DeviceInfo di;
        di.type = QStringLiteral("KQ-31");
        di.firmwareVersion = QStringLiteral("1.07");
        di.hardwareVersion = QStringLiteral("3");
        di.serialNumber = QStringLiteral("310045");
        // The order matters below: the first input is the inactive one, the second the active one.
        di.inputs = {{"IN1", IoStateInactive}, {"IN2", IoStateActive}};
        di.outputs = {{"OUT1", IoStateWarning}, {"OUT2", IoStateUnknown}};
        w.setDeviceInfo(di);
        w.setConfigurationPath(QStringLiteral("/home/technik/Dokumenty/chata.kqb"));
        w.setConnectionState(ConnectionRemote);
        w.viewTabBar()->setTabEnabled(1, true);
        w.viewTabBar()->show();
        w.addDownloaded(1536);
        w.addUploaded(512);
        w.setLanguages({"cs", "en"}, "cs");
        w.show();
        // The window must be up and laid out before the grab, or the mapped positions would not
        // match the picture.
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QImage shot = grabOf(&w);
        const QString path = save(shot, QStringLiteral("mainwindow.png"));
        QVERIFY2(!shot.isNull(), qPrintable(path));

        // The page's own background fills the middle of the window.
        const QPoint middle = placeholder->mapTo(&w, QPoint(20, placeholder->height() - 20));
        // The point lies 20 pixels in from the left and bottom edges, clear of the centred text.
        QVERIFY(near(shot.pixel(middle), QColor("#F4F8FC")));
        // The header row starts at the light blue of its gradient.
        auto* header = w.findChild<QWidget*>(QStringLiteral("historyWrapper"));
        QVERIFY(near(shot.pixel(header->mapTo(&w, QPoint(2, header->height() / 2))), QColor("#AAE0FF"), 20));
        // An active input is red, an inactive one green.
        auto buttons = w.findChild<QWidget*>(QStringLiteral("inputsWidget"))->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        const QColor inactive = shot.pixel(buttons[0]->mapTo(&w, QPoint(2, 2)));
        const QColor active = shot.pixel(buttons[1]->mapTo(&w, QPoint(2, 2)));
        // Broad limits tell green from red without pinning the exact shade; the corner point keeps
        // away from the button's text.
        QVERIFY2(inactive.green() > 200 && inactive.red() < 200, qPrintable(inactive.name()));
        QVERIFY2(active.red() > 200 && active.green() < 200, qPrintable(active.name()));

        QVERIFY(darkPixels(w.form().instalationLabel) > 20);
        QVERIFY(darkPixels(w.findChild<QLabel*>(QStringLiteral("infoLabel"))) > 20);
        QVERIFY(darkPixels(placeholder) > 20);
    }

    void busyOverlay()
    {
        QSettings settings(testsupport::sandboxPath() + "/shots.ini", QSettings::IniFormat);
        MainWindow w(&settings, true);
        w.show();
        core::Loader& loader = w.overlay();
        loader.setMessage(QStringLiteral("Načítání konfigurace"));
        loader.timerTimedOut();
        loader.setMax(100);
        loader.setValue(60);
        loader.showOverlay();
        QVERIFY(QTest::qWaitForWindowExposed(&loader));

        const QImage shot = grabOf(&loader);
        save(shot, QStringLiteral("busyoverlay.png"));
        QCOMPARE(shot.size(), QSize(300, 233));
        // Three pixels in from the bottom right corner the panel must be almost pure white, hence
        // the tight tolerance.
        QVERIFY(near(shot.pixel(shot.width() - 3, shot.height() - 3), Qt::white, 2));

        QProgressBar* bar = loader.form().progressBar;
        // With 60 of 100 set, the filled part reaches past a quarter of the bar's width, so this
        // point lies inside it.
        const QColor chunk = shot.pixel(bar->mapTo(&loader, QPoint(bar->width() / 4, bar->height() / 2)));
        QVERIFY2(near(chunk, QColor("#FABB00"), 16), qPrintable(chunk.name()));
        QLabel* logo = loader.form().logoLabel;
        const QColor logoColour = shot.pixel(logo->mapTo(&loader, QPoint(logo->width() / 2, 6)));
        QVERIFY2(logoColour.blue() > 150 && logoColour.red() < 120, qPrintable(logoColour.name()));

        QVERIFY(darkPixels(loader.form().appInfoLabel) > 40);
        QVERIFY(darkPixels(loader.form().messageLabel) > 40);
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
MORVANE_TEST_MAIN(TestWindowShots)
#include "tst_windowshots.moc"

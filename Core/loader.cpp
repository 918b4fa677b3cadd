/*
 * Runs the busy overlay: its message, its progress and its place on the screen. showOverlay()
 * marks the overlay as wanted and puts an event filter on the application; the filter lists the
 * modal windows that open, and the overlay returns once that list is empty. Progress comes either
 * from setMax() and setValue(), or from setTimer(), which estimates it with a step timer until the
 * followed timer fires or is destroyed. When a task bar is attached, it is given the same values
 * as the bar.
 */
#include "loader.h"

#include "taskbarprogress.h"
#include "version.h"
#include "windowtiming.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

namespace core {

namespace {
// Opens a span, so each text that starts with it must end with the closing tag.
const char* const spanStart12 = "<span style=\" font-size:12pt;\">";
}

Loader::Loader(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Form>()), stepInterval(WindowTiming::current().stepIntervalMs)
{
    buildForm();

    // The overlay is therefore modal itself, which is why showOverlay() and eventFilter() leave
    // out `this` when they look for modal windows.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);

    ui->appInfoLabel->setText(QStringLiteral("<span style=\" font-size:18pt;\">Morvane</span> ") +
                              QLatin1String(versionText));

    ui->messageLabel->setTextFormat(Qt::RichText);
    ui->messageLabel->setAlignment(Qt::AlignCenter);
    // A drag may begin on the labels too.
    ui->appInfoLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->messageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    dotTimer.setParent(this);
    dotTimer.setObjectName(QStringLiteral("dotTimer"));
    dotTimer.setInterval(WindowTiming::current().dotIntervalMs);
    connect(&dotTimer, &QTimer::timeout, this, &Loader::timerTimedOut);

    // Filters the overlay's own events for dragging. showOverlay() adds the same filter to the
    // application to see other windows.
    installEventFilter(this);
    ui->progressBar->hide();
}

// Defined here because the header only forward-declares TaskbarProgress, and unique_ptr needs the
// full type to delete it.
Loader::~Loader() = default;

void Loader::buildForm()
{
    setObjectName(QStringLiteral("core__Loader"));
    setFixedSize(300, 233);
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral("background-color: white;"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* topRow = new QHBoxLayout();
    topRow->setContentsMargins(6, 6, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 8);
    ui->logoLabel = new QLabel(this);
    ui->logoLabel->setObjectName(QStringLiteral("logoLabel"));
    ui->logoLabel->setMaximumSize(80, 80);
    ui->logoLabel->setPixmap(QPixmap(QStringLiteral(":/icons/logo.png")));
    ui->logoLabel->setScaledContents(true);
    topRow->addWidget(ui->logoLabel, 0, Qt::AlignLeft);
    column->addLayout(topRow);

    ui->appInfoLabel = new QLabel(this);
    ui->appInfoLabel->setObjectName(QStringLiteral("appInfoLabel"));
    column->addWidget(ui->appInfoLabel, 0, Qt::AlignHCenter);

    column->addSpacerItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    ui->messageLabel = new QLabel(this);
    ui->messageLabel->setObjectName(QStringLiteral("messageLabel"));
    ui->messageLabel->setMinimumSize(248, 19);
    ui->messageLabel->setWordWrap(true);
    column->addWidget(ui->messageLabel, 0, Qt::AlignHCenter);

    ui->progressBar = new QProgressBar(this);
    ui->progressBar->setObjectName(QStringLiteral("progressBar"));
    ui->progressBar->setMinimumWidth(248);
    ui->progressBar->setMaximumHeight(5);
    ui->progressBar->setTextVisible(false);
    ui->progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk {background-color: #FABB00}"));
    column->addWidget(ui->progressBar, 0, Qt::AlignHCenter);

    // Takes up the free height, so the rows above stay in place when the progress bar is hidden or
    // shown.
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Call this before setMax() or setTimer(): it hides the progress bar, and they show it again. The
// text is escaped, so < and & appear as written.
void Loader::setMessage(QString text)
{
    message = text;
    ui->messageLabel->clear();
    if (text.isEmpty())
        dotTimer.stop();
    else
        dotTimer.start();
    ui->messageLabel->setText(QLatin1String(spanStart12) + text.toHtmlEscaped() +
                              QStringLiteral("...</span>"));
    dots = 2;
    ui->progressBar->hide();
}

void Loader::timerTimedOut()
{
    // The count runs 0, 1, 2, 3 and back to 0. At 1 the message ends in one dot and two hard
    // spaces: filling all three places keeps the centred text from jumping, and plain spaces at
    // the end would be lost in rich text.
    dots = dots == 3 ? 0 : dots + 1;
    QString places;
    for (int i = 0; i < 3; ++i)
        places += i < dots ? QStringLiteral(".") : QStringLiteral("&nbsp;");
    ui->messageLabel->setText(QStringLiteral("<html>") + QLatin1String(spanStart12) +
                              message.toHtmlEscaped() + places + QStringLiteral("</span></html>"));
}

void Loader::showOverlay()
{
    if (!wanted) {
        wanted = true;
        qApp->installEventFilter(this);
    }
    // A question already open keeps the overlay away until it is answered.
    QWidget* open = QApplication::activeModalWidget();
    // This window was shown before the filter was installed, so no event will report it; it is
    // listed by hand.
    if (open && open != this && open->isVisible())
        modalWindowShown(open);
    if (dialogs.isEmpty())
        placeAndShow();
}

void Loader::placeAndShow()
{
    QWidget* owner = parentWidget();
    if (owner && owner->isVisible()) {
        // With the owner at (100, 50) and 900 x 600 in size, the 300 x 233 overlay goes to x = 100
        // + 300 = 400 and y = 50 + 183 = 233. Without a visible owner it keeps its position.
        const QRect area = owner->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
}

void Loader::hideOverlay()
{
    if (taskbarProgress) {
        taskbarProgress->reset();
        taskbarProgress->setVisible(false);
    }
    if (wanted) {
        wanted = false;
        qApp->removeEventFilter(this);
    }
    dialogs.clear();
    hide();
}

void Loader::modalWindowShown(QWidget* window)
{
    if (!dialogs.contains(window))
        dialogs << window;
    hide();
}

void Loader::modalWindowHidden(QWidget* window)
{
    dialogs.removeAll(window);
    // A dialog destroyed without a hide event leaves a null entry. Left in, it would keep the list
    // from ever becoming empty and the overlay from coming back.
    dialogs.removeAll(nullptr);
    if (wanted && dialogs.isEmpty())
        placeAndShow();
}

void Loader::attachTaskbar(QWidget* window)
{
    if (!window) {
        taskbarProgress.reset();
        return;
    }
    taskbarProgress = platform::TaskbarProgressFactory::create(window);
    if (taskbarProgress)
        taskbarProgress->setVisible(true);
}

// Cuts the connections to the earlier timer, or its time-out would still fill the bar. Deleting
// the step timer sets its QPointer to null, so a second call does nothing.
void Loader::stopFollowing()
{
    if (followedTimer)
        disconnect(followedTimer, nullptr, this, nullptr);
    followedTimer = nullptr;
    delete stepTimer;
}

void Loader::setTimer(const QTimer* timer)
{
    // Null is ignored, and a timer already being followed stays followed.
    if (!timer)
        return;
    stopFollowing();
    stepTimer = new QTimer(this);
    stepTimer->setObjectName(QStringLiteral("stepTimer"));
    stepTimer->setInterval(stepInterval);

    // The bar counts milliseconds: a timer of 5000 ms gives a maximum of 5000, and each step adds
    // stepInterval. The timer is only watched, neither started nor owned here.
    const int maximum = timer->interval();
    ui->progressBar->setMaximum(maximum);

    followedTimer = timer;
    connect(stepTimer, &QTimer::timeout, this, &Loader::incrementProgress);
    connect(timer, &QObject::destroyed, this, &Loader::deleteTimer);
    connect(timer, &QTimer::timeout, this, &Loader::setMaximalProgress);

    ui->progressBar->setValue(0);
    ui->progressBar->show();
    if (taskbarProgress) {
        taskbarProgress->setValue(0);
        taskbarProgress->setMaximum(maximum);
        taskbarProgress->setVisible(true);
    }
    stepTimer->start();
}

void Loader::setMax(int max)
{
    // Without this, the step timer would go on moving the bar between the values given to
    // setValue().
    stopFollowing();
    ui->progressBar->setMaximum(max);
    ui->progressBar->show();
    if (taskbarProgress) {
        taskbarProgress->setMaximum(max);
        taskbarProgress->setVisible(true);
    }
}

void Loader::setValue(int value)
{
    // With a maximum of 10, values up to 9 are shown; 10 hides the bar and puts it back to 0.
    if (value < ui->progressBar->maximum()) {
        ui->progressBar->setValue(value);
        ui->progressBar->show();
        if (taskbarProgress) {
            taskbarProgress->setValue(value);
            taskbarProgress->setVisible(true);
        }
    } else {
        // At or past the maximum the work is finished.
        ui->progressBar->hide();
        ui->progressBar->setValue(0);
        if (taskbarProgress)
            taskbarProgress->setVisible(false);
    }
}

void Loader::deleteTimer()
{
    setMaximalProgress();
    ui->progressBar->hide();
}

// With a maximum of 250 and a step of 100, the bar goes to 100 and 200 and then waits, since 300
// is refused. setMaximalProgress() fills the rest at the time-out.
void Loader::incrementProgress()
{
    // The bar refuses values past its maximum; the task bar mirrors what the bar took.
    ui->progressBar->setValue(ui->progressBar->value() + stepInterval);
    if (taskbarProgress)
        taskbarProgress->setValue(ui->progressBar->value());
    if (stepTimer)
        stepTimer->start(stepInterval);
}

void Loader::setMaximalProgress()
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    if (taskbarProgress)
        taskbarProgress->setValue(taskbarProgress->maximum());
    // A timer that fires and is then destroyed leads here twice. The second time the QPointer is
    // null and nothing is left to stop.
    if (stepTimer) {
        stepTimer->stop();
        delete stepTimer;
    }
}

bool Loader::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != this && wanted && (type == QEvent::Show || type == QEvent::Hide) &&
        watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        // Only modal windows are listed when shown, but a hidden one is recognised by being in the
        // list, whatever its modality is by then.
        if (type == QEvent::Show && window->isWindow() && window->isModal())
            modalWindowShown(window);
        else if (type == QEvent::Hide && dialogs.contains(window))
            modalWindowHidden(window);
        return false;
    }
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                pressPos = mouse->pos();
                dragging = true;
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() & Qt::LeftButton) && dragging) {
                // Positions are relative to the overlay. Pressed at (10, 10) and now at (13, 8),
                // it moves by (3, -2), which brings the pointer back over (10, 10). So pressPos
                // stays valid for the whole drag.
                move(pos() + (mouse->pos() - pressPos));
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // On a release, buttons() no longer contains the button just let go, so button() has
            // to be checked as well.
            if ((mouse->buttons() & Qt::LeftButton) || mouse->button() == Qt::LeftButton) {
                dragging = false;
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace core

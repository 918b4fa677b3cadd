#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;

namespace platform {
class TaskbarProgress;
}

namespace core {

// The small always-on-top busy overlay: logo, product and version, a message with
// animated dots and a thin progress bar, driven either explicitly (setMax/setValue)
// or by following a plug-in's time-out timer. Application-modal while shown.
class Loader : public QWidget
{
    Q_OBJECT

public:
    struct Form
    {
        QLabel* logoLabel = nullptr;
        QLabel* appInfoLabel = nullptr;
        QLabel* messageLabel = nullptr;
        QProgressBar* progressBar = nullptr;
    };

    explicit Loader(QWidget* parent = nullptr);
    ~Loader() override;

    const Form& form() const { return *ui; }

    void setMessage(QString text);
    // While shown, the overlay steps aside for every modal dialog that opens (a question, a file
    // dialog): staying on top, it would hide it. It comes back when the last one has closed.
    void showOverlay();
    void hideOverlay();
    void attachTaskbar(QWidget* window);

    // The task-bar mirror of the progress; null until a window is attached.
    platform::TaskbarProgress* taskbar() const { return taskbarProgress.get(); }

public slots:
    void setTimer(const QTimer* timer);
    void setMax(int max);
    void setValue(int value);
    void timerTimedOut();
    void deleteTimer();
    void incrementProgress();
    void setMaximalProgress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void stopFollowing();
    void placeAndShow();
    // A modal window other than the overlay, shown or hidden while the overlay is wanted.
    void modalWindowShown(QWidget* window);
    void modalWindowHidden(QWidget* window);

    std::unique_ptr<Form> ui;
    QTimer dotTimer;
    int dots = 3;
    QString message;
    QPoint pressPos;
    bool dragging = false;
    QPointer<QTimer> stepTimer;
    int stepInterval;
    // Only one plug-in timer is followed at a time; an earlier one is disconnected.
    QPointer<const QTimer> followedTimer;
    std::unique_ptr<platform::TaskbarProgress> taskbarProgress;
    bool wanted = false;              // shown by showOverlay(), until hideOverlay()
    QList<QPointer<QWidget>> dialogs; // open modal windows the overlay stepped aside for
};

} // namespace core

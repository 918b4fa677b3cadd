/*
 * Checks the Loader overlay through its public calls and the widgets of its form, comparing the
 * progress bar with a recorded copy of the task-bar progress. The bar is moved either by an
 * estimate that steps along with a QTimer handed to setTimer, or by explicit setMax and setValue
 * calls, which end the estimate. Timing values and the task-bar factory are global, so init() sets
 * them before a Loader is made and cleanup() removes the factory. Several slots call the timer
 * handlers directly to avoid waiting for real time.
 */
#include "loader.h"
#include "recordingtaskbar.h"
#include "testenvironment.h"
#include "windowtiming.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using core::Loader;

using testsupport::lastTaskbarProgress;

class TestLoader : public QObject
{
    Q_OBJECT

private:
    // A parent window and an overlay over it, with a recorded task-bar mirror.
    struct Fixture
    {
        // window is declared before loader because it must exist as the parent when the Loader is
        // made. It also owns the Loader, which is therefore never deleted here.
        QWidget window;
        Loader* loader;
        Fixture() : loader(new Loader(&window)) { loader->attachTaskbar(&window); }
        QProgressBar* bar() const { return loader->form().progressBar; }
        // Counts the step timers left under the overlay: 1 while an estimate runs, 0 when none
        // does. A timer forgotten when the estimate changes hands would raise it to 2.
        int stepTimers() const { return loader->findChildren<QTimer*>(QStringLiteral("stepTimer")).size(); }
    };

private slots:
    void init()
    {
        // estimateRunsUntilTimerFires() shortens the step interval for the whole process; without
        // this reset the 250 ms steps expected elsewhere would be 10.
        core::WindowTiming::reset();
        testsupport::recordTaskbarProgress();
    }
    void cleanup() { platform::TaskbarProgressFactory::setFactory(nullptr); }

    void constructionState()
    {
        QWidget window;
        Loader loader(&window);
        QCOMPARE(loader.objectName(), QStringLiteral("core__Loader"));
        QCOMPARE(loader.size(), QSize(300, 233));
        QCOMPARE(loader.windowModality(), Qt::ApplicationModal);
        QVERIFY(loader.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(loader.windowType(), Qt::SplashScreen);
        QVERIFY(loader.form().progressBar->isHidden());
        QVERIFY(!loader.form().logoLabel->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(loader.form().appInfoLabel->text(),
                 QStringLiteral("<span style=\" font-size:18pt;\">Morvane</span> 2.1.0.035"));
        QVERIFY(loader.form().messageLabel->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!loader.taskbar()); // nothing attached yet
    }

    // Each step adds the step interval; the bar refuses values past its maximum.
    void estimateSteps_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");
        // A step is 250 by default. Ten steps give 2500 of 10000; with 600, the third step would
        // be 750, which QProgressBar ignores, so 500 stays; with 500, the second step lands on the
        // maximum and is accepted.
        QTest::newRow("quarter of 10 s") << 10000 << 10 << 2500;
        QTest::newRow("stops below maximum") << 600 << 3 << 500;
        QTest::newRow("exactly at maximum") << 500 << 2 << 500;
    }
    void estimateSteps()
    {
        QFETCH(int, interval);
        QFETCH(int, steps);
        QFETCH(int, expected);
        Fixture f;
        QTimer pluginTimer;
        pluginTimer.setInterval(interval);
        f.loader->setTimer(&pluginTimer);
        QCOMPARE(f.bar()->maximum(), interval);
        QCOMPARE(f.bar()->value(), 0);
        QVERIFY(!f.bar()->isHidden());
        QCOMPARE(lastTaskbarProgress()->maximum(), interval);
        QVERIFY(lastTaskbarProgress()->isVisible());
        for (int i = 0; i < steps; ++i)
            f.loader->incrementProgress();
        QCOMPARE(f.bar()->value(), expected);
        QCOMPARE(lastTaskbarProgress()->value(), expected);
    }

    void estimateRunsUntilTimerFires()
    {
        core::WindowTiming timing;
        // Steps of 10 ms leave about twenty in the 200 ms estimate, enough for the bar to be seen
        // moving before the timeout.
        timing.stepIntervalMs = 10;
        core::WindowTiming::set(timing);
        Fixture f;
        QTimer pluginTimer;
        pluginTimer.setSingleShot(true);
        pluginTimer.setInterval(200);
        f.loader->setTimer(&pluginTimer);
        QCOMPARE(f.stepTimers(), 1);
        QSignalSpy fired(&pluginTimer, &QTimer::timeout);
        pluginTimer.start();
        QTRY_VERIFY(f.bar()->value() > 0); // the estimate moves on its own
        QVERIFY(fired.wait(5000));
        // The timeout sets the bar to the maximum however far the estimate had come. Unlike the
        // destroyed timer in the next test, it leaves the bar visible.
        QCOMPARE(f.bar()->value(), 200);
        QCOMPARE(lastTaskbarProgress()->value(), 200);
        QVERIFY(!f.bar()->isHidden());
        QCOMPARE(f.stepTimers(), 0);
    }

    void destroyedTimerFillsAndHides()
    {
        Fixture f;
        // Made on the heap because its destruction is the event under test; the single step leaves
        // the bar at 250, so the value 1000 below comes from the deletion.
        auto* pluginTimer = new QTimer;
        pluginTimer->setInterval(1000);
        f.loader->setTimer(pluginTimer);
        f.loader->incrementProgress();
        delete pluginTimer;
        QCOMPARE(f.bar()->value(), 1000);
        QVERIFY(f.bar()->isHidden());
        QCOMPARE(f.stepTimers(), 0);
        f.loader->incrementProgress(); // no step timer left to restart: must not crash
    }

    void nullTimerChangesNothing()
    {
        Fixture f;
        f.loader->setTimer(nullptr);
        QVERIFY(f.bar()->isHidden());
        QCOMPARE(f.stepTimers(), 0);
    }

    // Only the latest timer handed over drives the bar.
    void followsOneTimerAtATime()
    {
        Fixture f;
        QTimer first;
        first.setInterval(5000);
        auto* firstOwned = new QTimer;
        firstOwned->setInterval(7000);
        QTimer second;
        second.setInterval(8000);

        f.loader->setTimer(&first);
        f.loader->setTimer(firstOwned);
        f.loader->setTimer(&second);
        QCOMPARE(f.stepTimers(), 1);
        f.loader->incrementProgress();

        // Invoked by name, timeout is emitted without waiting 5 seconds. Were first still
        // followed, the bar would jump to 8000; were firstOwned, its deletion would hide it. The
        // value stays at one step, 250.
        QMetaObject::invokeMethod(&first, "timeout"); // an earlier timer firing late
        delete firstOwned;                            // an earlier timer going away
        QCOMPARE(f.bar()->maximum(), 8000);
        QCOMPARE(f.bar()->value(), 250);
        QVERIFY(!f.bar()->isHidden());
        QCOMPARE(f.stepTimers(), 1);

        QMetaObject::invokeMethod(&second, "timeout");
        QCOMPARE(f.bar()->value(), 8000);
        QCOMPARE(f.stepTimers(), 0);
    }

    void explicitMaximumEndsEstimate()
    {
        Fixture f;
        QTimer pluginTimer;
        pluginTimer.setInterval(5000);
        f.loader->setTimer(&pluginTimer);
        // setMax() takes over from the estimate: its step timer goes and the plug-in timer is let
        // go, so the later timeout leaves 20 of 60 untouched instead of filling the bar.
        f.loader->setMax(60);
        QCOMPARE(f.stepTimers(), 0);
        QCOMPARE(f.bar()->maximum(), 60);
        QVERIFY(!f.bar()->isHidden());
        QCOMPARE(lastTaskbarProgress()->maximum(), 60);

        f.loader->setValue(20);
        QMetaObject::invokeMethod(&pluginTimer, "timeout"); // no longer followed
        QCOMPARE(f.bar()->value(), 20);
        QCOMPARE(lastTaskbarProgress()->value(), 20);
    }

    void valueAtMaximumHidesBar()
    {
        Fixture f;
        f.loader->setMax(100);
        f.loader->setValue(40);
        QCOMPARE(f.bar()->value(), 40);
        QVERIFY(lastTaskbarProgress()->isVisible());

        // Reaching the maximum counts as finished: the bar hides and returns to 0, and the
        // task-bar progress hides too. The next value, 1, shows both again without another
        // setMax().
        f.loader->setValue(100);
        QVERIFY(f.bar()->isHidden());
        QCOMPARE(f.bar()->value(), 0);
        QVERIFY(!lastTaskbarProgress()->isVisible());

        f.loader->setValue(1);
        QVERIFY(!f.bar()->isHidden());
        QCOMPARE(f.bar()->value(), 1);
        QCOMPARE(lastTaskbarProgress()->value(), 1);
        QVERIFY(lastTaskbarProgress()->isVisible());
    }

    void messageDots()
    {
        Fixture f;
        auto* dotTimer = f.loader->findChild<QTimer*>(QStringLiteral("dotTimer"));
        QVERIFY(dotTimer);
        QCOMPARE(dotTimer->interval(), 1000);
        f.loader->setMax(10);
        f.loader->setMessage(QStringLiteral("Načítání"));
        QVERIFY(dotTimer->isActive());
        QVERIFY(f.bar()->isHidden()); // a new message hides the bar
        QLabel* label = f.loader->form().messageLabel;
        QCOMPARE(label->text(), QStringLiteral("<span style=\" font-size:12pt;\">Načítání...</span>"));

        const QString nb = QStringLiteral("&nbsp;");
        // The first tick repeats the three dots, then the places run empty, one, two and three
        // dots in a cycle of four. Non-breaking spaces stand in for missing dots, so each state
        // has three places; plain spaces would collapse in rich text.
        const QStringList expectedPlaces{"...", nb + nb + nb, "." + nb + nb, ".." + nb, "...", nb + nb + nb};
        for (const QString& places : expectedPlaces) {
            f.loader->timerTimedOut();
            QCOMPARE(label->text(), QStringLiteral("<html><span style=\" font-size:12pt;\">Načítání") +
                                        places + QStringLiteral("</span></html>"));
        }

        // The sequence above ended on three empty places, so without a restart the next tick would
        // show a single dot.
        f.loader->setMessage(QStringLiteral("Ukládání")); // restarts at three dots
        f.loader->timerTimedOut();
        QVERIFY(label->text().contains(QStringLiteral("Ukládání...</span>")));

        f.loader->setMessage(QString());
        QVERIFY(!dotTimer->isActive());
        QCOMPARE(label->text(), QStringLiteral("<span style=\" font-size:12pt;\">...</span>"));

        // A message is text, not markup, in both forms of the label.
        f.loader->setMessage(QStringLiteral("Soubor <b>a&b</b>"));
        const QString escaped = QStringLiteral("Soubor &lt;b&gt;a&amp;b&lt;/b&gt;");
        QVERIFY2(label->text().contains(escaped + QStringLiteral("...")), qPrintable(label->text()));
        f.loader->timerTimedOut();
        QVERIFY2(label->text().contains(escaped), qPrintable(label->text()));
    }

    void placement()
    {
        Fixture f;
        f.loader->move(17, 23);
        f.loader->showOverlay(); // parent hidden: stays where it was
        QCOMPARE(f.loader->pos(), QPoint(17, 23));
        f.loader->hideOverlay();

        f.window.setGeometry(100, 50, 900, 600);
        f.window.show();
        f.loader->showOverlay();
        QVERIFY(f.loader->isVisible());
        // The overlay is centred on the parent: x is 100 + 600 / 2 = 400, y is 50 + 367 / 2 = 233,
        // with the half pixel dropped by integer division.
        QCOMPARE(f.loader->pos(), QPoint(100 + (900 - 300) / 2, 50 + (600 - 233) / 2));
        QCOMPARE(f.loader->size(), QSize(300, 233));

        f.loader->setMax(100);
        f.loader->setValue(30);
        f.loader->hideOverlay();
        QVERIFY(!f.loader->isVisible());
        QVERIFY(!lastTaskbarProgress()->isVisible());
        QCOMPARE(lastTaskbarProgress()->value(), 0);
        QVERIFY(lastTaskbarProgress()->calls.contains(QStringLiteral("reset()")));
    }

    void taskbarAttachment()
    {
        QWidget window;
        Loader loader(&window);
        loader.attachTaskbar(&window);
        QVERIFY(loader.taskbar());
        QVERIFY(loader.taskbar()->isVisible());
        loader.attachTaskbar(nullptr);
        QVERIFY(!loader.taskbar());
        loader.setMax(10); // without a task bar the bar alone moves
        loader.setValue(5);
        // Hiding clears only the task-bar side, as placement() shows; the bar in the form keeps 5.
        loader.hideOverlay();
        QCOMPARE(loader.form().progressBar->value(), 5);
    }

    // A modal dialog opened over the overlay, or already open when it is shown, has the screen
    // until it closes: then the overlay comes back, unless it was hidden meanwhile.
    void stepsAsideForModalDialogs_data()
    {
        QTest::addColumn<bool>("dialogFirst");
        QTest::addColumn<bool>("hiddenMeanwhile");
        QTest::addColumn<bool>("nested"); // a second question opened from the first
        QTest::newRow("dialog over the overlay") << false << false << false;
        QTest::newRow("overlay shown while a dialog is open") << true << false << false;
        QTest::newRow("hidden while the dialog is open") << false << true << false;
        QTest::newRow("a question from a question") << false << false << true;
    }

    void stepsAsideForModalDialogs()
    {
        QFETCH(bool, dialogFirst);
        QFETCH(bool, hiddenMeanwhile);
        QFETCH(bool, nested);
        Fixture f;
        f.window.show();
        if (!dialogFirst)
            f.loader->showOverlay();
        QStringList seen;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Otázka"), QStringLiteral("?"), QMessageBox::Ok,
                        &f.window);
        // exec() blocks, so the steps run from a zero timer inside the dialog's own event loop and
        // note the overlay's visibility as 0 or 1. They finish with accept(), or exec() would
        // never return.
        QTimer::singleShot(0, &box, [&] {
            if (dialogFirst)
                f.loader->showOverlay();
            seen << QStringLiteral("first:%1").arg(f.loader->isVisible());
            if (nested) {
                QMessageBox inner(QMessageBox::Warning, QStringLiteral("Chyba"), QStringLiteral("!"),
                                  QMessageBox::Ok, &box);
                QTimer::singleShot(0, &inner, [&] {
                    seen << QStringLiteral("inner:%1").arg(f.loader->isVisible());
                    inner.accept();
                });
                inner.exec();
                // The inner question is closed but the first is still open, so the overlay has to
                // stay away until both are gone.
                seen << QStringLiteral("back in first:%1").arg(f.loader->isVisible());
            }
            if (hiddenMeanwhile)
                f.loader->hideOverlay();
            box.accept();
        });
        box.exec();
        QStringList expected{QStringLiteral("first:0")};
        if (nested)
            expected << QStringLiteral("inner:0") << QStringLiteral("back in first:0");
        QCOMPARE(seen, expected);
        // exec() has returned, so the overlay is back, whether it was shown before or during the
        // dialog; only a hideOverlay() in between keeps it away.
        QCOMPARE(f.loader->isVisible(), !hiddenMeanwhile);
        f.loader->hideOverlay();
        QVERIFY(!f.loader->isVisible());
    }

    void dragMovesByPointerDelta()
    {
        Fixture f;
        f.loader->move(200, 100);
        f.loader->show();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, f.loader->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(f.loader, &event);
            return event.isAccepted();
        };
        send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
        // Pressed at (10, 10) and moved to (40, 25), the pointer travelled (30, 15), which takes
        // the overlay from (200, 100) to (230, 115).
        QCOMPARE(f.loader->pos(), QPoint(230, 115));
        send(QEvent::MouseButtonRelease, QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
        // The move still reports the left button as held, so the overlay must remember the release
        // itself and not judge by the buttons alone.
        send(QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(f.loader->pos(), QPoint(230, 115)); // released: no further drag
        // The right button never drags.
        send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::RightButton);
        QCOMPARE(f.loader->pos(), QPoint(230, 115));
    }
};

MORVANE_TEST_MAIN(TestLoader)
#include "tst_loader.moc"

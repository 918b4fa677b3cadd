/*
 * Tests an editor that holds a time in milliseconds and shows it as hours, minutes, seconds and
 * tenths, with fewer sections for some steps. formatMsecs() rounds a value down to the step,
 * brings it into the limits and returns its text. Setting, stepping, the wheel, typing and pasting
 * are then checked from outside by text, value, cursor and signals. stepBy() and typing() set
 * limits or step before the value, since changing those later leaves the present value alone.
 * Signal spies are attached after the setup, so they count the tested action alone.
 */
#include "testenvironment.h"
#include "timeedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using Framework::TimeEdit;

class TestTimeEdit : public QObject
{
    Q_OBJECT
private slots:
    void formatMsecs_data();
    void formatMsecs();
    void newEditorShowsZero();
    void setMsecsNormalisesAndEmitsOnlyOnChange();
    void limitSettersDoNotNormalise();
    void stepBy_data();
    void stepBy();
    void wheelStepsSectionUnderCursorAndIsConsumed();
    void focusInMovesCursorToStart();
    void typing_data();
    void typing();
    void typingDoesNotEmitForSameValue();
    void pastedGarbageIsSafe_data();
    void pastedGarbageIsSafe();
};

void TestTimeEdit::formatMsecs_data()
{
    // msecs goes in and normalised comes out of the same variable: formatMsecs() writes the
    // rounded and limited value back to its first argument. In the call the maximum stands before
    // the minimum, and the columns follow that order.
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<qint64>("normalised");
    QTest::addColumn<QString>("text");

    const qint64 max = TimeEdit::DefaultMaximum;
    QTest::newRow("zero") << qint64(0) << qint64(500) << max << qint64(0) << false << qint64(0)
                          << "00:00:00:0";
    // 3723456 holds 7446 whole steps of 500, or 3723000 ms, which is 3600000 + 120000 + 3000: one
    // hour, two minutes, three seconds.
    QTest::newRow("rounded down to step")
        << qint64(3723456) << qint64(500) << max << qint64(0) << false << qint64(3723000) << "01:02:03:0";
    QTest::newRow("half second") << qint64(3723500) << qint64(500) << max << qint64(0) << false
                                 << qint64(3723500) << "01:02:03:5";
    QTest::newRow("step 100") << qint64(3723456) << qint64(100) << max << qint64(0) << false
                              << qint64(3723400) << "01:02:03:4";
    // A step of exactly a second, a minute or an hour also shortens the text to the sections it
    // can change. A step of 2000 is whole seconds too but keeps the tenths: 1861 steps make
    // 3722000, shown as 01:02:02:0.
    QTest::newRow("step second cuts tenths")
        << qint64(3723456) << qint64(1000) << max << qint64(0) << false << qint64(3723000) << "01:02:03";
    QTest::newRow("step minute cuts seconds")
        << qint64(3723456) << qint64(60000) << max << qint64(0) << false << qint64(3720000) << "01:02";
    QTest::newRow("step hour keeps hours")
        << qint64(3723456) << qint64(3600000) << max << qint64(0) << false << qint64(3600000) << "01";
    QTest::newRow("step 2000 keeps all")
        << qint64(3723456) << qint64(2000) << max << qint64(0) << false << qint64(3722000) << "01:02:02:0";
    // The limit applies to the rounded value. 400000000 is a multiple of 500 and stays above the
    // maximum of 359999900, so it becomes the maximum, which is itself no multiple of 500.
    // 359999950, a few rows down, first rounds to 359999500 and is then within the limits.
    QTest::newRow("above maximum") << qint64(400000000) << qint64(500) << max << qint64(0) << false << max
                                   << "99:59:59:9";
    QTest::newRow("maximum off the step is reached")
        << qint64(360000000) << qint64(500) << max << qint64(0) << false << max << "99:59:59:9";
    QTest::newRow("maximum reads back unchanged")
        << max << qint64(500) << max << qint64(0) << false << max << "99:59:59:9";
    // Above the maximum but below it once rounded to the step.
    QTest::newRow("just above maximum rounds")
        << qint64(359999950) << qint64(500) << max << qint64(0) << false << qint64(359999500) << "99:59:59:5";
    // Rounded to 200, 500 would become 400 and, being below the minimum with wrapping on, jump to
    // the maximum. A value equal to a limit is therefore kept as it is.
    QTest::newRow("minimum off the step reads back unchanged")
        << qint64(500) << qint64(200) << max << qint64(500) << true << qint64(500) << "00:00:00:5";
    QTest::newRow("just under maximum rounds")
        << qint64(359999899) << qint64(500) << max << qint64(0) << false << qint64(359999500) << "99:59:59:5";
    QTest::newRow("inside custom limits") << qint64(2000) << qint64(500) << qint64(36000000) << qint64(500)
                                          << false << qint64(2000) << "00:00:02:0";
    QTest::newRow("below minimum") << qint64(0) << qint64(500) << qint64(36000000) << qint64(500) << false
                                   << qint64(500) << "00:00:00:5";
    // With wrapping, a value below the minimum goes to the maximum, here 36000000 ms or ten hours,
    // and not to the minimum as in the row before.
    QTest::newRow("below minimum wraps to maximum")
        << qint64(0) << qint64(500) << qint64(36000000) << qint64(500) << true << qint64(36000000)
        << "10:00:00:0";
    QTest::newRow("negative value") << qint64(-700) << qint64(500) << max << qint64(0) << false << qint64(0)
                                    << "00:00:00:0";
    // A negative maximum is replaced by the default one, so 400001234 ends there. A maximum of 0
    // counts as a real limit, and two rows down it brings 5000 to 0.
    QTest::newRow("defaults for bad limits")
        << qint64(400001234) << qint64(0) << qint64(-1) << qint64(-5) << false << max << "99:59:59:9";
    QTest::newRow("step below 1 is 500")
        << qint64(1234) << qint64(-3) << max << qint64(0) << false << qint64(1000) << "00:00:01:0";
    QTest::newRow("maximum 0 stays 0")
        << qint64(5000) << qint64(500) << qint64(0) << qint64(0) << false << qint64(0) << "00:00:00:0";
    QTest::newRow("time of day") << qint64(86399999) << qint64(60000) << qint64(86340000) << qint64(0)
                                 << false << qint64(86340000) << "23:59";
}

void TestTimeEdit::formatMsecs()
{
    QFETCH(qint64, msecs);
    QFETCH(qint64, step);
    QFETCH(qint64, maximum);
    QFETCH(qint64, minimum);
    QFETCH(bool, wrapping);
    QFETCH(qint64, normalised);
    QFETCH(QString, text);

    // This call has to come first, since it changes msecs, which the next line then checks. QFETCH
    // made a copy, so the table row itself is untouched.
    QCOMPARE(TimeEdit::formatMsecs(msecs, step, maximum, minimum, wrapping), text);
    QCOMPARE(msecs, normalised);
}

void TestTimeEdit::newEditorShowsZero()
{
    TimeEdit edit(nullptr);
    QCOMPARE(edit.text(), QStringLiteral("00:00:00:0"));
    QCOMPARE(edit.msecs(), qint64(0));
}

void TestTimeEdit::setMsecsNormalisesAndEmitsOnlyOnChange()
{
    TimeEdit edit(nullptr);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);

    edit.setMsecs(400000000);
    QCOMPARE(edit.msecs(), qint64(359999900));
    QCOMPARE(edit.text(), QStringLiteral("99:59:59:9"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toLongLong(), qint64(359999900));

    edit.setMsecs(400000000);
    QCOMPARE(spy.count(), 1);

    // A value that rounds to the current one is no change either.
    edit.setMsecs(3723000);
    // The count of 2 below stands for the jump to the maximum and the first of these two calls.
    edit.setMsecs(3723456);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(edit.text(), QStringLiteral("01:02:03:0"));
}

void TestTimeEdit::limitSettersDoNotNormalise()
{
    TimeEdit edit(nullptr);
    edit.setMsecs(7200000);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);

    edit.setMaximum(3600000);
    edit.setStep(60000);
    // Two hours now lie above the maximum of one hour, and a minute step would hide the seconds,
    // yet value and text stay. The next setMsecs() applies both at once: 7200000 becomes 3600000
    // and the text shrinks to 01:00.
    QCOMPARE(edit.msecs(), qint64(7200000));
    QCOMPARE(edit.text(), QStringLiteral("02:00:00:0"));
    QCOMPARE(spy.count(), 0);

    edit.setMsecs(7200000);
    QCOMPARE(edit.msecs(), qint64(3600000));
    QCOMPARE(edit.text(), QStringLiteral("01:00"));
    QCOMPARE(spy.count(), 1);
}

void TestTimeEdit::stepBy_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<bool>("wrapping");
    // Index into a text such as 00:00:00:0. The rows use 0 to 2 for hours, 4 and 5 for minutes, 7
    // and 8 for seconds, 9 and 10 for tenths, so a cursor right behind a section still belongs to
    // it. The selection afterwards starts at the first digit of that section: 0, 3, 6 or 9.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("up");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<QString>("selected");

    const qint64 max = TimeEdit::DefaultMaximum;
    QTest::newRow("hours up") << qint64(3600000) << qint64(0) << false << 1 << true << qint64(7200000)
                              << "02:00:00:0" << 0 << "02";
    QTest::newRow("hours up past maximum") << qint64(99 * 3600000LL + 1800000) << qint64(0) << false << 0
                                           << true << max << "99:59:59:9" << 0 << "99";
    QTest::newRow("hours down below zero")
        << qint64(1800000) << qint64(0) << false << 2 << false << qint64(0) << "00:00:00:0" << 0 << "00";
    // 1800000 - 3600000 is below zero and wraps to the maximum itself; the half hour left over is
    // not carried across.
    QTest::newRow("hours down below zero wraps")
        << qint64(1800000) << qint64(0) << true << 2 << false << max << "99:59:59:9" << 0 << "99";
    QTest::newRow("up at maximum wraps")
        << max << qint64(0) << true << 9 << true << qint64(0) << "00:00:00:0" << 9 << "0";
    QTest::newRow("up at maximum stays")
        << max << qint64(0) << false << 4 << true << max << "99:59:59:9" << 3 << "59";
    QTest::newRow("down at minimum wraps")
        << qint64(500) << qint64(500) << true << 0 << false << max << "99:59:59:9" << 0 << "99";
    QTest::newRow("down at minimum stays")
        << qint64(500) << qint64(500) << false << 7 << false << qint64(500) << "00:00:00:5" << 6 << "00";
    QTest::newRow("minutes") << qint64(0) << qint64(0) << false << 5 << true << qint64(60000) << "00:01:00:0"
                             << 3 << "01";
    QTest::newRow("seconds") << qint64(0) << qint64(0) << false << 8 << true << qint64(1000) << "00:00:01:0"
                             << 6 << "01";
    // The last section moves by the step, 500 ms here, so the digit goes from 0 to 5 and not to 1.
    QTest::newRow("last section by step")
        << qint64(0) << qint64(0) << false << 10 << true << qint64(500) << "00:00:00:5" << 9 << "5";
}

void TestTimeEdit::stepBy()
{
    QFETCH(qint64, start);
    QFETCH(qint64, minimum);
    QFETCH(bool, wrapping);
    QFETCH(int, cursor);
    QFETCH(bool, up);
    QFETCH(qint64, result);
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(QString, selected);

    TimeEdit edit(nullptr);
    edit.setMinimum(minimum);
    edit.setWrapping(wrapping);
    edit.setMsecs(start);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);

    edit.stepBy(cursor, up);
    QCOMPARE(edit.msecs(), result);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.selectionStart(), selectionStart);
    QCOMPARE(edit.selectedText(), selected);
    // A step that ends where it began, as at a limit without wrapping, must stay silent.
    QCOMPARE(spy.count(), result == start ? 0 : 1);
}

void TestTimeEdit::wheelStepsSectionUnderCursorAndIsConsumed()
{
    TimeEdit edit(nullptr);
    edit.setMsecs(3600000);
    edit.setCursorPosition(4);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);

    const QPointF pos(5, 5);
    auto wheel = [&](int delta) {
        QWheelEvent event(pos, edit.mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // An event starts out accepted, so it is set to ignored first. If it is accepted
        // afterwards, the editor took it, and a parent widget would not get it.
        event.ignore();
        const bool handled = QApplication::sendEvent(&edit, &event);
        return handled && event.isAccepted();
    };

    QVERIFY(wheel(120));
    QCOMPARE(edit.msecs(), qint64(3660000));
    QCOMPARE(edit.selectedText(), QStringLiteral("01"));

    // The section stays selected; the wheel keeps stepping it. Zero counts as down.
    QVERIFY(wheel(-120));
    // The minutes go down twice, from 3660000 to 3600000 and then to 3540000, which is 59 minutes.
    QVERIFY(wheel(0));
    QCOMPARE(edit.msecs(), qint64(3540000));
    QCOMPARE(edit.text(), QStringLiteral("00:59:00:0"));
    QCOMPARE(spy.count(), 3);
}

void TestTimeEdit::focusInMovesCursorToStart()
{
    TimeEdit edit(nullptr);
    edit.setMsecs(3723000);
    // Any position away from the start, so that the jump to 0 is visible.
    edit.setCursorPosition(7);
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &event);
    QCOMPARE(edit.cursorPosition(), 0);
}

void TestTimeEdit::typing_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys"); // '<' stands for Backspace
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<qint64>("msecs");

    const qint64 twelve = 12 * 3600000LL;
    // No minute starts with 7, so the digit goes to the second place behind a 0, and the cursor
    // passes the colon, from 3 to 6.
    QTest::newRow("7 into minutes moves to second digit") << twelve << qint64(500) << 3 << "7"
                                                          << "12:07:00:0" << 6 << qint64(twelve + 7 * 60000);
    QTest::newRow("hours digit by digit") << qint64(0) << qint64(500) << 0 << "35"
                                          << "35:00:00:0" << 3 << qint64(35 * 3600000LL);
    // Backspace removes the 3, and the 5 that is left moves to the tens with a 0 behind it, so 35
    // hours become 50 and not 5.
    QTest::newRow("backspace in hours") << qint64(35 * 3600000LL) << qint64(500) << 1 << "<"
                                        << "50:00:00:0" << 1 << qint64(50 * 3600000LL);
    QTest::newRow("seconds then jump") << twelve << qint64(500) << 6 << "45"
                                       << "12:00:45:0" << 9 << qint64(twelve + 45000);
    QTest::newRow("tenths") << twelve << qint64(500) << 9 << "5"
                            << "12:00:00:5" << 10 << qint64(twelve + 500);
    // 700 ms are rounded down to the step of 500, so the typed 7 shows as 5.
    QTest::newRow("tenths rounded to step") << twelve << qint64(500) << 9 << "7"
                                            << "12:00:00:5" << 10 << qint64(twelve + 500);
    QTest::newRow("largest hours") << qint64(0) << qint64(500) << 0 << "99"
                                   << "99:00:00:0" << 3 << qint64(99 * 3600000LL);
    QTest::newRow("whole line typed over") << twelve << qint64(500) << 0 << "0102030"
                                           << "01:02:03:0" << 10 << qint64(3723000);
}

void TestTimeEdit::typing()
{
    QFETCH(qint64, start);
    QFETCH(qint64, step);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, cursorAfter);
    QFETCH(qint64, msecs);

    TimeEdit edit(nullptr);
    edit.setStep(step);
    edit.setMsecs(start);
    edit.setCursorPosition(cursor);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);

    for (const QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edit, QString(key));
    }
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.cursorPosition(), cursorAfter);
    QCOMPARE(edit.msecs(), msecs);
    // Several keys may emit on the way, so it is the last signal that has to carry the final
    // value.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toLongLong(), msecs);
}

void TestTimeEdit::typingDoesNotEmitForSameValue()
{
    TimeEdit edit(nullptr);
    edit.setMsecs(12 * 3600000LL);
    edit.setCursorPosition(1);
    QSignalSpy spy(&edit, &TimeEdit::msecsChanged);
    // Types a 2 over the 2 of 12: the cursor moves on to the minutes, but the value stays the
    // same.
    QTest::keyClicks(&edit, QStringLiteral("2"));
    QCOMPARE(edit.text(), QStringLiteral("12:00:00:0"));
    QCOMPARE(edit.cursorPosition(), 3);
    QCOMPARE(spy.count(), 0);
}

void TestTimeEdit::pastedGarbageIsSafe_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");

    QTest::newRow("letters") << "ab"
                             << "00:00:00:0";
    // A lone digit is read from the left as the tens of the hours, as after Backspace, so 5 means
    // 50.
    QTest::newRow("no colons") << "5"
                               << "50:00:00:0";
    // This many hours in milliseconds do not fit in 64 bits. The result must still be the maximum
    // and not a wrapped-around number; the next row asks the same of the minutes.
    QTest::newRow("huge hours") << "9000000000000000"
                                << "99:59:59:9";
    QTest::newRow("huge minutes") << "00:9000000000000000000:00:0"
                                  << "99:59:59:9";
    QTest::newRow("negative hours") << "-5"
                                    << "00:00:00:0";
}

void TestTimeEdit::pastedGarbageIsSafe()
{
    QFETCH(QString, pasted);
    QFETCH(QString, text);

    TimeEdit edit(nullptr);
    edit.setMsecs(3600000);
    edit.selectAll();
    edit.insert(pasted); // a user edit, as a paste is
    QCOMPARE(edit.text(), text);
    // A variable, since formatMsecs() writes to its first argument. Formatting the stored value
    // again must give the expected text, which ties the value to what is shown.
    qint64 shown = edit.msecs();
    QCOMPARE(TimeEdit::formatMsecs(shown, edit.step(), edit.maximum(), edit.minimum(), edit.wrapping()),
             text);
}

MORVANE_TEST_MAIN(TestTimeEdit)
#include "tst_timeedit.moc"

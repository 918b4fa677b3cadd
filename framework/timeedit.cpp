/*
 * Keeps a duration in milliseconds and its text in agreement. Wheel steps, typing and setMsecs
 * change msecsValue and then go through showText, where formatMsecs rounds and bounds the value in
 * place while it builds the text. msecsChanged follows last, and only if the corrected value
 * differs from the one before.
 */
#include "timeedit.h"

#include <QDebug>
#include <QFocusEvent>
#include <QStringList>
#include <QWheelEvent>

#include <limits>

namespace Framework {

namespace {

constexpr qint64 MsecsPerHour = 3600000;
constexpr qint64 MsecsPerMinute = 60000;
constexpr qint64 MsecsPerSecond = 1000;
constexpr qint64 MsecsPerTenth = 100;

// What one wheel step adds at a cursor position, and which characters are selected afterwards.
struct Section
{
    qint64 amount = 0; // 0: the position lies in no section
    int start = 0;
    int length = 0;
};

// The position just behind a section's last digit still belongs to it: 2 is hours, 3 is minutes.
// The last section moves by the edit's own step, not by a fixed unit.
Section sectionAt(int cursorPosition, qint64 step)
{
    if (cursorPosition >= 0 && cursorPosition <= 2)
        return {MsecsPerHour, 0, 2};
    if (cursorPosition >= 3 && cursorPosition <= 5)
        return {MsecsPerMinute, 3, 2};
    if (cursorPosition >= 6 && cursorPosition <= 8)
        return {MsecsPerSecond, 6, 2};
    if (cursorPosition >= 9 && cursorPosition <= 10)
        return {step, 9, 1};
    return {};
}

// part * factor + sum, saturating, so that pasted digit runs cannot overflow.
qint64 addScaled(qint64 sum, qint64 part, qint64 factor)
{
    qint64 scaled = 0;
    if (__builtin_mul_overflow(part, factor, &scaled))
        return part < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    qint64 result = 0;
    // A sum overflows only when both terms have the same sign, so the sign of scaled tells which
    // end to return.
    if (__builtin_add_overflow(sum, scaled, &result))
        return scaled < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

} // namespace

TimeEdit::TimeEdit(QWidget* parent) : QLineEdit(parent)
{
    updateText();
    // textEdited reports the user's edits but not setText, so showText does not lead back into
    // onTextChange.
    connect(this, &QLineEdit::textEdited, this, &TimeEdit::onTextChange);
}

QString TimeEdit::formatMsecs(qint64& msecs, qint64 step, qint64 maximum, qint64 minimum, bool wrapping)
{
    // A step below 1 or a negative limit selects the default.
    if (step < 1)
        step = DefaultStep;
    if (maximum < 0)
        maximum = DefaultMaximum;
    if (minimum < 0)
        minimum = DefaultMinimum;

    // The limits themselves are kept as they are: a maximum off the step (the default one with
    // step 500) is reachable, and a value at a limit shows and reads back unchanged. A value
    // above the maximum is rounded like any other and bounded only if it is still above.
    if (msecs != maximum && msecs != minimum && msecs % step != 0)
        msecs = (msecs / step) * step;

    // Wrapping here works downwards only: with minimum 0, one minute less than 30000 is -30000 and
    // becomes the maximum, while a value above the maximum stops there.
    if (msecs > maximum)
        msecs = maximum;
    else if (msecs < minimum)
        msecs = wrapping ? maximum : minimum;

    const qint64 hours = msecs / MsecsPerHour;
    const qint64 minutes = (msecs - hours * MsecsPerHour) / MsecsPerMinute;
    const qint64 seconds = (msecs - hours * MsecsPerHour - minutes * MsecsPerMinute) / MsecsPerSecond;
    // At step 100, 3723400 splits into 1 h, 2 min, 3 s and a rest of 400. The text grows to
    // 01:02:03:400 and is cut to ten characters, 01:02:03:4. The fixed positions for the padding
    // zeros rely on hours of at most two digits.
    const qint64 rest = msecs - hours * MsecsPerHour - minutes * MsecsPerMinute - seconds * MsecsPerSecond;

    QString text = QString::number(hours);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    text += QLatin1Char(':') + QString::number(minutes);
    if (text.size() < 5)
        text.insert(3, QLatin1Char('0'));
    text += QLatin1Char(':') + QString::number(seconds);
    if (text.size() < 8)
        text.insert(6, QLatin1Char('0'));
    text += QLatin1Char(':') + QString::number(rest);
    text.truncate(10);

    // A step of exactly one second, minute or hour hides the sections below it: 01:02:03, 01:02 or
    // 01.
    if (step == MsecsPerSecond)
        text.truncate(8);
    else if (step == MsecsPerMinute)
        text.truncate(5);
    else if (step == MsecsPerHour)
        text.truncate(2);
    return text;
}

void TimeEdit::showText(int cursor)
{
    // formatMsecs takes msecsValue by reference, so showing it also corrects it. setText moves the
    // cursor to the end, so the cursor is placed afterwards.
    setText(formatMsecs(msecsValue, stepValue, maximumValue, minimumValue, wrappingValue));
    setCursorPosition(cursor);
}

void TimeEdit::updateText()
{
    showText(cursorPosition());
}

void TimeEdit::setMsecs(qint64 value)
{
    const qint64 previous = msecsValue;
    msecsValue = value;
    updateText();
    // Compared after the correction: at step 500, setting 1700 over 1500 rounds back to 1500 and
    // emits nothing.
    if (msecsValue != previous)
        emit msecsChanged(msecsValue);
}

void TimeEdit::stepBy(int cursorPosition, bool up)
{
    const Section section = sectionAt(cursorPosition, stepValue);
    if (section.amount == 0)
        return;

    const qint64 previous = msecsValue;
    // Going up, only a value already at the maximum wraps; one that overshoots first stops at the
    // maximum.
    if (up) {
        if (msecsValue != maximumValue)
            msecsValue += section.amount;
        else if (wrappingValue)
            msecsValue = minimumValue;
    } else {
        if (msecsValue != minimumValue)
            msecsValue -= section.amount;
        else if (wrappingValue)
            msecsValue = maximumValue;
    }
    updateText();

    // A shortened text (step of a whole second, minute or hour) has no later sections.
    const int length = qMin(section.length, text().size() - section.start);
    // The selection leaves the cursor at the section's end, 5 for minutes, which sectionAt still
    // counts as minutes, so further wheel steps stay in the section.
    if (length > 0)
        setSelection(section.start, length);

    if (msecsValue != previous)
        emit msecsChanged(msecsValue);
}

bool TimeEdit::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FocusIn:
        setCursorPosition(0);
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(e);
        stepBy(cursorPosition(), wheel->angleDelta().y() > 0);
        // Consumed here, so that a surrounding scroll area does not move as well.
        e->accept();
        return true;
    }
    default:
        break;
    }
    return QLineEdit::event(e);
}

void TimeEdit::onTextChange(QString text)
{
    const int entryCursor = cursorPosition();
    int cursor = entryCursor;

    const QChar colon(QLatin1Char(':'));
    int p1 = text.indexOf(colon);
    int p2 = text.indexOf(colon, p1 + 1);
    int p3 = text.indexOf(colon, p2 + 1);

    // A deleted separator is put back where the user is typing.
    if (p1 == -1) {
        text.insert(entryCursor, colon);
        p1 = entryCursor;
    }
    if (p2 == -1) {
        text.insert(entryCursor, colon);
        p2 = entryCursor;
    }
    if (p3 == -1) {
        text.append(colon);
        p3 = text.size() - 1;
    }

    // Empty parts are kept because a part's position decides its unit.
    QStringList parts = text.split(colon, Qt::KeepEmptyParts);
    for (QString& part : parts) {
        if (part.isEmpty())
            part = QStringLiteral("00");
    }

    int section = 3;
    if (entryCursor <= p1)
        section = 0;
    else if (entryCursor <= p2)
        section = 1;
    else if (entryCursor <= p3)
        section = 2;

    QString& edited = parts[section];
    if (section < 3) {
        // A typed digit pushes out the last one: 1 before 00 gives 100, cut to 10. A deleted digit
        // is replaced by a zero at the end: 12 without its 2 becomes 10.
        if (edited.size() > 2)
            edited.chop(1);
        else if (edited.size() < 2)
            edited.append(QLatin1Char('0'));
        // Minutes and seconds cannot start with 6-9: the digit becomes the section's second one.
        if (section > 0 && edited.at(0) >= QLatin1Char('6') && edited.at(0) <= QLatin1Char('9')) {
            // Typing 7 before the minutes 00 gives 700, cut to 70 and turned into 07; the cursor
            // then ends up behind the next colon.
            edited = QLatin1Char('0') + edited.at(0);
            ++cursor;
        }
    } else if (edited.size() > 1) {
        edited.chop(1);
    }

    // Typing jumps over the colon that ends a section.
    if (cursor + 1 < text.size() && text.at(cursor + 1) == colon)
        ++cursor;

    if (parts.size() < 4)
        parts.append(QStringLiteral("00"));
    for (int i = 0; i < parts.size() - 1; ++i) {
        while (parts[i].size() < 2)
            parts[i].append(QLatin1Char('0'));
    }

    qDebug() << Q_FUNC_INFO << parts.at(0) << parts.at(1) << parts.at(2) << parts.at(3);

    const qint64 factors[4] = {MsecsPerHour, MsecsPerMinute, MsecsPerSecond, MsecsPerTenth};
    qint64 value = 0;
    // The last part counts tenths: a typed 7 adds 700, which the default step 500 rounds to 500,
    // shown as 5. A part that is no number adds 0, and parts after the fourth are ignored.
    for (int i = 0; i < 4; ++i)
        value = addScaled(value, parts.at(i).toLongLong(), factors[i]);

    const qint64 previous = msecsValue;
    msecsValue = value;
    showText(cursor);
    if (msecsValue != previous)
        emit msecsChanged(msecsValue);
}

} // namespace Framework

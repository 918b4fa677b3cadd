#pragma once

#include <QLineEdit>

namespace Framework {

// Line edit for a duration in milliseconds, shown as hh:mm:ss:t and edited section by section
// by typing or with the mouse wheel.
class TimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultStep = 500;
    static constexpr qint64 DefaultMaximum = 359999900; // 99:59:59:9
    static constexpr qint64 DefaultMinimum = 0;

    explicit TimeEdit(QWidget* parent = nullptr);

    qint64 msecs() const { return msecsValue; }
    void setMsecs(qint64 value);

    // One wheel step of the section at cursorPosition.
    void stepBy(int cursorPosition, bool up);

    // Normalises the value and shows it, keeping the cursor.
    void updateText();

    // The limits and the step are stored only; the value follows at its next change.
    void setStep(qint64 value) { stepValue = value; }
    void setMaximum(qint64 value) { maximumValue = value; }
    void setMinimum(qint64 value) { minimumValue = value; }
    void setWrapping(bool value) { wrappingValue = value; }
    qint64 step() const { return stepValue; }
    qint64 maximum() const { return maximumValue; }
    qint64 minimum() const { return minimumValue; }
    bool wrapping() const { return wrappingValue; }

    // Rounds msecs down to the step, bounds it to the limits (in place) and returns its text.
    static QString formatMsecs(qint64& msecs, qint64 step, qint64 maximum, qint64 minimum, bool wrapping);

signals:
    void msecsChanged(qint64 msecs);

protected:
    bool event(QEvent* e) override;

private slots:
    void onTextChange(QString text);

private:
    void showText(int cursor);

    qint64 msecsValue = 0;
    qint64 stepValue = DefaultStep;
    qint64 maximumValue = DefaultMaximum;
    qint64 minimumValue = DefaultMinimum;
    bool wrappingValue = false;
};

} // namespace Framework

/*
 * Declares the temperature watch page. Its report texts travel both ways by column number, out
 * through textSMSReportEdited and in through reportValueChanged.
 */
#pragma once

#include "tabwidgetbase.h"

#include <QWidget>

namespace moduleKQ_31 {

namespace Ui {
class Thermometer;
}

// Temperature watch on IN2 with its limits and service reports.
class Thermometer : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Thermometer(QWidget* parent = nullptr);
    ~Thermometer() override;

    QString helpText() override;

signals:
    void ThermometerEnable(bool on);
    // Sent for either limit box and without a value, so the listener has to read the states
    // itself.
    void OverATXChanged();
    // Column 2 is the activation text and column 3 the deactivation text.
    void textSMSReportEdited(int column, const QString& text);

public slots:
    void enableControls(bool val);
    // Call once both limits hold their loaded values.
    void setThermometerLimits();
    void reportValueChanged(int column, const QString& text);

private slots:
    void cbActFunChanged(bool val);
    void cbOverATHChanged(bool val);
    void cbOverATLChanged(bool val);
    void leATHLostFocus();
    void leATLLostFocus();
    void textSMSThermActEdited(const QString& val);
    void textSMSThermDeactEdited(const QString& val);

protected:
    void changeEvent(QEvent* event) override;

private:
    Ui::Thermometer* ui;
};

} // namespace moduleKQ_31

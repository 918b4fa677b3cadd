/*
 * Declares the settings page, a plain form whose outcome reaches the owner through three signals.
 * The owner calls setControls when the fields must match the boxes, and reports a change of source
 * through setConfigurationSource.
 */
#pragma once

#include "deviceinfo.h"
#include "tabwidgetbase.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace moduleKQ_31 {

namespace Ui {
class Settings;
}

// Unit name, passwords, power restore, automatic SMS, clock, GSM and credit watch.
class Settings : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    QString helpText() override;
    void setControls();
    void setConfigurationSource(ConfigurationSource source);

signals:
    // A request without a value: the listener decides which time to use.
    void setDeviceTime();
    // Carries the index of the chosen item: 0 by hand, 1 from the computer.
    void typNastaveniCasuChanged(int index);
    void AutoSMSActivatedChanged(bool on);

public slots:
    void setTimeControl(bool enabled);

private slots:
    void cbLimitSMSActivatedChanged(bool on);
    void cbAutoSMSActivatedChanged(bool on);
    void cbCreditActivatedChanged(bool on);
    void setTime();
    void nastaveniCasuChanged(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void maskUntilRevealed(QLineEdit* edit, QCheckBox* reveal);
    void retranslatePage();
    void setCreditFieldsEnabled(bool on);

    // Owned by the page and deleted in its destructor.
    Ui::Settings* ui;
};

} // namespace moduleKQ_31

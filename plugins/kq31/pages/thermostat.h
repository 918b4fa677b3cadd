/*
 * Declares the thermostat page, which trades command texts with its owner by column number.
 */
#pragma once

#include "tabwidgetbase.h"

#include <QWidget>

namespace moduleKQ_31 {

namespace Ui {
class Thermostat;
}

// Thermostat on REL1 with comfort and economy temperatures.
class Thermostat : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Thermostat(QWidget* parent = nullptr);
    ~Thermostat() override;

    QString helpText() override;

signals:
    // Comes after both command texts have been sent.
    void ThermostatEnable(bool val);
    // Column 2 is the comfort command and column 3 the economy command; reportValueChanged uses
    // the same numbers.
    void textSMSCommandEdited(int column, const QString& text);

public slots:
    void reportValueChanged(int col, const QString& val);

private slots:
    void cbActTermostatChanged(bool val);
    void textSMSTCEdited(const QString& val);
    void textSMSTEEdited(const QString& val);

private:
    Ui::Thermostat* ui;
};

} // namespace moduleKQ_31

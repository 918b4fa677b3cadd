/*
 * Declares a tab page that turns a check box, number fields and buttons into signals; the page
 * itself resets nothing, so whoever connects resetCounter and resetCounterHistory has to do the
 * work.
 */
#pragma once

#include "deviceinfo.h"
#include "tabwidgetbase.h"

#include <QWidget>

namespace moduleKQ_31 {

namespace Ui {
class Counter;
}

// Pulse counter on IN2 with its current value and history.
class Counter : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Counter(QWidget* parent = nullptr);
    ~Counter() override;

    QString helpText() override;
    void setConfigurationSource(ConfigurationSource source);

signals:
    void CounterEnable(bool on);
    void resetCounter();
    void resetCounterHistory();

public slots:
    void enableControls(bool val);

private slots:
    void cbActCounterChanged(bool val);
    void pbResetCounterClicked();
    void pbResetHistoryClicked();
    void enablePBResetCounter(const QString& val);
    void adjustImpulseCountValue(const QString& val);

private:
    Ui::Counter* ui;
    // Copy of the activation box's state, read when the typed value changes.
    bool _counterActive = false;
};

} // namespace moduleKQ_31

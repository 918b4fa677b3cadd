#pragma once

#include "tabwidgetbase.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLineEdit;

namespace moduleKQ_57K {

namespace Ui {
class Settings;
}

// The form page of the unit's settings. Its bound widgets carry the names of the settings
// items; the page adds input patterns, rules between fields, the link between the
// communication choice and the unit's two switches, and the clock commands.
class Settings : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    QString helpText() override;

signals:
    void stopTimeUpdates();
    void startTimeUpdates();
    // A null date-time asks the unit to take its clock from the GSM network.
    void setTime(QDateTime time);

public slots:
    void commandChanged();
    void timeSourceChanged(int index);
    void gprsEnableChanged(bool on);
    void communicationButtonToggled(QAbstractButton* button, bool checked);
    void remoteCommunicationTypeChanged();
    void setTimeClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTimeSources();
    void retranslatePage();
    // A page rule for one widget; the widget is usable only while its item allows it too.
    void setAllowed(QWidget* widget, bool allowed);
    void enforce(QWidget* widget);
    static void maskUntilRevealed(QLineEdit* edit, QCheckBox* reveal);

    Ui::Settings* ui;
    // What the page rules allow, per governed widget.
    QHash<QWidget*, bool> allowedByRule;
    // Set while a chosen communication type sets the two switches.
    bool choosingCommunication = false;
};

} // namespace moduleKQ_57K

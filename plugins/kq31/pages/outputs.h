#pragma once

#include "kq31status.h"
#include "tableview.h"
#include "tabwidgetbase.h"

#include <QMutex>

namespace Framework {
class ComboBoxDelegate;
class LineEditDelegate;
class Model;
class PushButtonDelegate;
class TimeEditDelegate;
} // namespace Framework

namespace moduleKQ_31 {

// Relays REL1 and REL2 with their commands, reports and test buttons.
class Outputs : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Outputs(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~Outputs() override;

    QString helpText() override;
    void resizeColumns() override;
    // Hides the view's own: the test buttons also follow the source.
    void setConfigurationSource(int source);
    // A session ended: a press still waiting for its relay waits no more, its button works again.
    void forgetPendingTests();
    static QString defaultCommandText(int row, int column);
    // The switching modes in the order of their stored index.
    static QStringList modeTexts();

public slots:
    void specFunction1(bool on);
    void specFunction2(bool on);
    void specFunction3(bool on);
    void deviceStatusChanged(moduleKQ_31::KQ31Status status);
    void textSMSCommandEdited(int column, const QString& text);
    void testButtonPressed(int row);
    void comboBoxSelectedIndex(int row, int index);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

signals:
    void textValueChanged(int column, const QString& text);
    void testButtonPressedSignal(int relay);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct PendingTest
    {
        bool active = false;
        bool stateAtPress = false;
    };

    bool rowLocked(int row) const;
    // Enables or disables a relay's row under a function and hides its texts.
    void lockRow(int row, bool locked);
    void installModeDelegate();

    Framework::Model* items = nullptr;
    Framework::LineEditDelegate* reportDelegate = nullptr;
    Framework::LineEditDelegate* commandDelegate = nullptr;
    Framework::TimeEditDelegate* timeDelegate = nullptr;
    Framework::PushButtonDelegate* testDelegate = nullptr;
    Framework::ComboBoxDelegate* modeDelegate = nullptr;
    bool thermometerActive = false;
    bool thermostatActive = false;
    bool counterActive = false;
    bool forwarding = false;
    // Guards relayOn and pendingTest between a press and the statuses that follow it.
    QMutex mutex;
    bool relayOn[2] = {false, false};
    PendingTest pendingTest[2];
};

} // namespace moduleKQ_31

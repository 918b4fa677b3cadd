#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace Framework {
class ComboBoxDelegate;
}

namespace moduleKQ_57K {

// The relays X and Y: names, function, SMS commands, on time, who may control them,
// live state, test buttons and counters.
class Outputs : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Outputs(QAbstractItemModel* model, QWidget* parent = nullptr);

    QString helpText() override;
    // Equal on and off commands of one relay (case and trailing blanks aside) are refused.
    bool validate() override;
    void resizeColumns() override;

signals:
    void testButtonPressedSignal(int relay);
    void resetOutputCounter(int relay);
    // relayX: true for X, false for Y; show: the users' own control columns of that relay apply.
    void callControlEnabledForEverybody(bool relayX, bool show);
    void smsControlEnabledForEverybody(bool relayX, bool show);

public slots:
    void testButtonPressed(int relay);
    void functionChanged(int relay, int function);
    // The view's own handling of the model's notice, then the page's: the command check and
    // the two control signals.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    static QStringList functionChoices();

    Framework::ComboBoxDelegate* functionDelegate = nullptr;
    // Set while validate() marks cells, whose notices must not start another check.
    bool checking = false;
};

} // namespace moduleKQ_57K

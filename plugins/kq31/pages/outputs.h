#pragma once

#include "kq31status.h"
#include "tableview.h"
#include "tabwidgetbase.h"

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
    static QString defaultCommandText(int row, int column);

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
};

} // namespace moduleKQ_31

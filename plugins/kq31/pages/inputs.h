#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace moduleKQ_31 {

// Inputs IN1 and IN2; IN2 can be taken over by the thermometer or the counter.
class Inputs : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Inputs(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~Inputs() override;

    QString helpText() override;
    void resizeColumns() override;

public slots:
    void specFunction1(bool on);
    void specFunction2(bool on);
    void specFunction3(bool on);
    void textSMSReportEdited(int column, const QString& text);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

signals:
    void textValueChanged(int column, const QString& text);
};

} // namespace moduleKQ_31

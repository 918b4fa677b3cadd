#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace Framework {
class CheckBoxDelegate;
class ComboBoxDelegate;
class LineEditDelegate;
class Model;
} // namespace Framework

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

    // The activation delays in the order of their stored index.
    static QStringList delayTexts();

public slots:
    void specFunction1(bool on);
    void specFunction2(bool on);
    void specFunction3(bool on);
    void textSMSReportEdited(int column, const QString& text);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

signals:
    void textValueChanged(int column, const QString& text);

private:
    // Locks or unlocks the IN2 row under a function that holds the input.
    void lockIn2(bool locked);

    Framework::Model* items = nullptr;
    Framework::LineEditDelegate* textDelegate = nullptr;
    Framework::CheckBoxDelegate* flagDelegate = nullptr;
    Framework::ComboBoxDelegate* delayDelegate = nullptr;
    bool thermometerActive = false;
    bool counterActive = false;
    bool forwarding = false;
};

} // namespace moduleKQ_31

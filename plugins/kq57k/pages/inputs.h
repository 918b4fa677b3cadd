#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace moduleKQ_57K {

// The inputs A to D: names, SMS reports, delays, live state, counters and voltages.
class Inputs : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Inputs(QAbstractItemModel* model, QWidget* parent = nullptr);

    QString helpText() override;
    void resizeColumns() override;

signals:
    void resetInputCounter(int input);
};

} // namespace moduleKQ_57K

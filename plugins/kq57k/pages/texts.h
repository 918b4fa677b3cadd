#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace moduleKQ_57K {

// The ten system texts the unit puts into its SMS messages.
class Texts : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Texts(QAbstractItemModel* model, QWidget* parent = nullptr);

    QString helpText() override;
    void resizeColumns() override;

    // Whether the unit holds its factory texts (the stored values, edits aside).
    bool hasDefaultTexts();
    // Puts the texts of the program's language into the value column as edits.
    void setLocalisedTexts();
};

} // namespace moduleKQ_57K

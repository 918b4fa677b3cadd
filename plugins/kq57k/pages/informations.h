#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

class QPushButton;

namespace moduleKQ_57K {

// Device information and counters read from the unit.
class Informations : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Informations(QAbstractItemModel* model, QWidget* parent = nullptr);

    QList<QAbstractButton*> buttons() override;
    QString helpText() override;
    void resizeColumns() override;

signals:
    void resetSentSms();
    void resetSentServiceSms();
    void showInstallationInfo();

public slots:
    // The row of the pressed action button.
    void buttonClicked(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* installationButton = nullptr;
};

} // namespace moduleKQ_57K

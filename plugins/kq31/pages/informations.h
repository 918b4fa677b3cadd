#pragma once

#include "tabwidgetbase.h"

#include <QWidget>

class QAbstractItemModel;

namespace moduleKQ_31 {

namespace Ui {
class Informations;
}

// Identity and live state of the unit; live values hide while it is not connected.
class Informations : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Informations(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~Informations() override;

    QString helpText() override;

public slots:
    void connectDevice();
    void disconnectDevice();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showLiveValues(bool shown);

    Ui::Informations* ui;
};

} // namespace moduleKQ_31

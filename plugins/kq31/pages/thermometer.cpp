#include "thermometer.h"

#include "ui_thermometer.h"

namespace moduleKQ_31 {

Thermometer::Thermometer(QWidget* parent) : QWidget(parent), ui(new Ui::Thermometer)
{
    ui->setupUi(this);
}

Thermometer::~Thermometer()
{
    delete ui;
}

QString Thermometer::helpText()
{
    return tr("Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.");
}

void Thermometer::enableControls(bool) {}

void Thermometer::setThermometerLimits() {}

void Thermometer::reportValueChanged(int, const QString&) {}

void Thermometer::cbActFunChanged(bool val)
{
    emit ThermometerEnable(val);
}

void Thermometer::cbOverATHChanged(bool) {}

void Thermometer::cbOverATLChanged(bool) {}

void Thermometer::leATHLostFocus() {}

void Thermometer::leATLLostFocus() {}

void Thermometer::textSMSThermActEdited(const QString&) {}

void Thermometer::textSMSThermDeactEdited(const QString&) {}

void Thermometer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_31

#include "thermostat.h"

#include "ui_thermostat.h"

namespace moduleKQ_31 {

Thermostat::Thermostat(QWidget* parent) : QWidget(parent), ui(new Ui::Thermostat)
{
    ui->setupUi(this);
}

Thermostat::~Thermostat()
{
    delete ui;
}

QString Thermostat::helpText()
{
    return tr("Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.");
}

void Thermostat::reportValueChanged(int, const QString&) {}

void Thermostat::cbActTermostatChanged(bool val)
{
    emit ThermostatEnable(val);
}

void Thermostat::textSMSTCEdited(const QString&) {}

void Thermostat::textSMSTEEdited(const QString&) {}

} // namespace moduleKQ_31

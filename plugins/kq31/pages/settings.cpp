#include "settings.h"

#include "ui_settings.h"

namespace moduleKQ_31 {

Settings::Settings(QWidget* parent) : QWidget(parent), ui(new Ui::Settings)
{
    ui->setupUi(this);
}

Settings::~Settings()
{
    delete ui;
}

QString Settings::helpText()
{
    return tr(
        "Doporučujeme nepoužívat předplacenou SIM kartu. Pokud je použita vždy nastavte Hlídání kreditu SIM");
}

void Settings::setControls() {}

void Settings::setConfigurationSource(ConfigurationSource) {}

void Settings::setTimeControl(bool) {}

void Settings::cbLimitSMSActivatedChanged(bool) {}

void Settings::cbAutoSMSActivatedChanged(bool) {}

void Settings::cbCreditActivatedChanged(bool) {}

void Settings::setTime()
{
    emit setDeviceTime();
}

void Settings::nastaveniCasuChanged(int) {}

void Settings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_31

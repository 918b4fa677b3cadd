#include "servicesmssettingdialog.h"

#include "ui_servicesmssettingdialog.h"

namespace moduleKQ_31 {

ServiceSMSSettingDialog::ServiceSMSSettingDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::ServiceSMSSettingDialog)
{
    // The form starts with the power-failure switch checked, so that binding an unchecked one
    // toggles it and the delay switch follows.
    ui->setupUi(this);
    setWindowTitle(tr("Nastavení servisních SMS"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->cbSMSReportPowerDropout, &QCheckBox::toggled, this,
            &ServiceSMSSettingDialog::cbSMSReportPowerDropoutChanged);
    connect(ui->cbSMSReportTempHigh, &QCheckBox::toggled, this,
            &ServiceSMSSettingDialog::cbSMSReportTempsChanged);
    connect(ui->cbSMSReportTempLow, &QCheckBox::toggled, this,
            &ServiceSMSSettingDialog::cbSMSReportTempsChanged);
    // The unit has these reports, but they are not offered here.
    ui->cbSMSReportLowCredit->hide();
    ui->cbSMSReportCountLimit->hide();
    ui->lSMSReportLowCredit->hide();
    ui->lSMSReportCountLimit->hide();
}

ServiceSMSSettingDialog::~ServiceSMSSettingDialog()
{
    disconnect(ui->cbSMSReportPowerDropout, &QCheckBox::toggled, this,
               &ServiceSMSSettingDialog::cbSMSReportPowerDropoutChanged);
    disconnect(ui->cbSMSReportTempHigh, &QCheckBox::toggled, this,
               &ServiceSMSSettingDialog::cbSMSReportTempsChanged);
    disconnect(ui->cbSMSReportTempLow, &QCheckBox::toggled, this,
               &ServiceSMSSettingDialog::cbSMSReportTempsChanged);
    delete ui;
}

void ServiceSMSSettingDialog::cbSMSReportPowerDropoutChanged(bool on)
{
    ui->cbSMSReportDelay->setEnabled(on);
    if (!on)
        ui->cbSMSReportDelay->setChecked(false);
}

void ServiceSMSSettingDialog::cbSMSReportTempsChanged(bool)
{
    emit SMSReportTempsChanged();
}

} // namespace moduleKQ_31

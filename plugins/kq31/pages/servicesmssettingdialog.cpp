#include "servicesmssettingdialog.h"

#include "ui_servicesmssettingdialog.h"

namespace moduleKQ_31 {

ServiceSMSSettingDialog::ServiceSMSSettingDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::ServiceSMSSettingDialog)
{
    ui->setupUi(this);
}

ServiceSMSSettingDialog::~ServiceSMSSettingDialog()
{
    delete ui;
}

void ServiceSMSSettingDialog::cbSMSReportPowerDropoutChanged(bool) {}

void ServiceSMSSettingDialog::cbSMSReportTempsChanged(bool)
{
    emit SMSReportTempsChanged();
}

} // namespace moduleKQ_31

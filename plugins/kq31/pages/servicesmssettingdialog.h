#pragma once

#include <QDialog>

namespace moduleKQ_31 {

namespace Ui {
class ServiceSMSSettingDialog;
}

// Which service reports the unit sends to its service numbers; bound to the users' dialog items.
class ServiceSMSSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServiceSMSSettingDialog(QWidget* parent = nullptr);
    ~ServiceSMSSettingDialog() override;

signals:
    void SMSReportTempsChanged();

private slots:
    void cbSMSReportPowerDropoutChanged(bool on);
    void cbSMSReportTempsChanged(bool val);

private:
    Ui::ServiceSMSSettingDialog* ui;
};

} // namespace moduleKQ_31

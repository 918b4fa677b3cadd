// Counter and history resets, the service-SMS dialog.
#include "configuration.h"
#include "kq_31.h"
#include "localconnector.h"
#include "servicesmssettingdialog.h"

#include <QDebug>

namespace moduleKQ_31 {

bool KQ_31::askYesNo(const QString& title, const QString& text, QWidget* parent, bool& yes)
{
    QPointer<KQ_31> self(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(static_cast<QPushButton*>(nullptr));
    openBoxes.append(box);
    const int answer = box->exec();
    delete box.data();
    if (!self)
        return false;
    openBoxes.removeAll(nullptr);
    yes = answer == QMessageBox::Yes;
    return true;
}

void KQ_31::resetCounter()
{
    bool yes = false;
    if (!askYesNo(tr("Varování"),
                  tr("Současně s vynulováním čítače budou uložena i změněná data.\nPokračovat?"), nullptr,
                  yes) ||
        !yes)
        return;
    qDebug() << "Vyvolat ulozeni";
    // Offline without a link there is no unit to take the request; the save only stores.
    if (connector)
        connector->setCounterResetRequest(true);
    configurationSaveRequest();
}

void KQ_31::resetCounterHistory()
{
    bool yes = false;
    if (!askYesNo(tr("Varování"),
                  tr("Současně s vymazáním historie čítače budou uložena i změněná data.\nPokračovat?"),
                  nullptr, yes) ||
        !yes)
        return;
    qDebug() << "Vyvolat ulozeni";
    if (connector)
        connector->setHistoryResetRequest(true, configuration ? configuration->counterItem() : nullptr);
    configurationSaveRequest();
}

void KQ_31::showServisSMS()
{
    QPointer<KQ_31> self(this);
    QPointer<ServiceSMSSettingDialog> dialog = new ServiceSMSSettingDialog(nullptr);
    if (configuration && configuration->serviceSmsItem())
        objectsConnector.connect(dialog.data(), configuration->serviceSmsItem()->children());
    // After binding: the switches that binding sets reach nobody.
    QMetaObject::Connection mirror;
    if (connector)
        mirror = connect(dialog.data(), &ServiceSMSSettingDialog::SMSReportTempsChanged, connector,
                         &LocalConnector::SMSReportTempsChanged);
    dialog->exec();
    if (self)
        disconnect(mirror);
    delete dialog.data();
}

} // namespace moduleKQ_31

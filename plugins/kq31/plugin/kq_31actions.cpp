// Counter and history resets, the service-SMS dialog.
#include "configuration.h"
#include "kq_31.h"
#include "kq_31items.h"
#include "localconnector.h"
#include "servicesmssettingdialog.h"

#include <QDebug>

namespace moduleKQ_31 {

using Framework::Item;
using pluginitems::findItem;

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
    // Without a unit there is nothing to take the request; the save only stores, and a request
    // left in the link would reach the unit with a later save that did not ask for it.
    if (connector && online)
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
    if (connector && online)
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
    else
        // Queued: the switch's item takes the new value after the dialog's own signal.
        mirror = connect(
            dialog.data(), &ServiceSMSSettingDialog::SMSReportTempsChanged, this,
            [this] { mirrorTemperatureReports(true); }, Qt::QueuedConnection);
    dialog->exec();
    if (self)
        disconnect(mirror);
    delete dialog.data();
}

// The service-SMS dialog and the thermometer page switch the same two reports. A link keeps
// them in step through the unit's record; without one (offline) they are copied here, or the
// page collected last would write its stale copy.
void KQ_31::mirrorTemperatureReports(bool fromDialog)
{
    if (connector || !configuration)
        return;
    static const char* const pairs[][2] = {{"cbSMSReportTempHigh", "cbOverATH"},
                                           {"cbSMSReportTempLow", "cbOverATL"}};
    for (const auto& pair : pairs) {
        Item* inDialog = findItem(configuration->serviceSmsItem(), QLatin1String(pair[0]));
        Item* onPage = findItem(configuration->thermometerItem(), QLatin1String(pair[1]));
        if (!inDialog || !onPage)
            continue;
        if (fromDialog)
            onPage->setCurrentValue(inDialog->value());
        else
            inDialog->setCurrentValue(onPage->value());
    }
}

} // namespace moduleKQ_31

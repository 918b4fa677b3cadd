#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

namespace Framework {
class PushButtonConnectable;
}

namespace moduleKQ_31 {

// The ten users with their phone numbers and rights.
class Users : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Users(QAbstractItemModel* model, QWidget* parent = nullptr);
    ~Users() override;

    QList<QAbstractButton*> buttons() override;
    QString helpText() override;
    void resizeColumns() override;

    // Bound by the plug-in object to the users' service-SMS item.
    Framework::PushButtonConnectable* serviceSmsButton() const { return smsButton; }

public slots:
    void specFunction3(bool on);
    void AutoSMSActivatedChanged(bool on);
    void servisSMSButtonPressed();

signals:
    void servisSMSButtonPressedSignal();

private:
    Framework::PushButtonConnectable* smsButton = nullptr;
};

} // namespace moduleKQ_31

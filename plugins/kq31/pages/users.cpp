#include "users.h"

#include "pushbuttonconnectable.h"

namespace moduleKQ_31 {

Users::Users(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Users"));
    smsButton = new Framework::PushButtonConnectable(this);
    connect(smsButton, &QPushButton::pressed, this, &Users::servisSMSButtonPressed);
}

Users::~Users() = default;

QList<QAbstractButton*> Users::buttons()
{
    return {smsButton};
}

QString Users::helpText()
{
    return tr("Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.");
}

void Users::resizeColumns() {}

void Users::specFunction3(bool) {}

void Users::AutoSMSActivatedChanged(bool) {}

void Users::servisSMSButtonPressed()
{
    emit servisSMSButtonPressedSignal();
}

} // namespace moduleKQ_31

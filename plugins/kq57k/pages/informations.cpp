/*
 * Shows the unit's data as a table with one item per row and columns for key, value and action
 * button. The constructor installs the delegates and the two reset widgets. Presses in the action
 * column arrive at buttonClicked, which copies the registration code or emits a reset signal,
 * while the two widgets emit the same signals directly. The page changes no counter itself; that
 * is left to whoever listens to the signals.
 */
#include "informations.h"

#include "lineeditdelegate.h"
#include "pushbuttondelegate.h"
#include "readablecells.h"
#include "textboxwithbuttonwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>

namespace moduleKQ_57K {

namespace {

enum Column
{
    Key = 0,
    Value = 1,
    Action = 2
};

// The numbers are row positions in the model, used both to place widgets and to interpret a
// pressed row, so they must follow the model's row order.
enum Row
{
    Voltage = 0,
    Signal = 1,
    RegistrationCode = 2,
    Firmware = 3,
    Hardware = 4,
    SerialNumber = 5,
    Operator = 6,
    Imei = 7,
    LastCredit = 8,
    SmsSent = 9,
    ServiceSmsSent = 10,
    PhoneNumber = 11,
};

} // namespace

Informations::Informations(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K::Informations"));
    Framework::makeReadOnlyCellsReadable(this);

    // The view does not take ownership of column delegates, so they get this page as parent.
    auto* text = new Framework::LineEditDelegate(this);
    setItemDelegateForColumn(Key, text);
    setItemDelegateForColumn(Value, text);
    auto* action = new Framework::PushButtonDelegate(this);
    setItemDelegateForColumn(Action, action);
    connect(action, &Framework::PushButtonDelegate::buttonPressed, this, &Informations::buttonClicked);

    // Without a model there is no index to attach a widget to. setIndexWidget gives the widget to
    // the view and lays it over the value cell.
    if (model) {
        auto* resetSms = new Framework::TextBoxWithButtonWidget(this);
        resetSms->setObjectName(QStringLiteral("resetSentSms"));
        setIndexWidget(model->index(SmsSent, Value), resetSms);
        connect(resetSms, &Framework::TextBoxWithButtonWidget::clicked, this, &Informations::resetSentSms);
        auto* resetServiceSms = new Framework::TextBoxWithButtonWidget(this);
        resetServiceSms->setObjectName(QStringLiteral("resetSentServiceSms"));
        setIndexWidget(model->index(ServiceSmsSent, Value), resetServiceSms);
        connect(resetServiceSms, &Framework::TextBoxWithButtonWidget::clicked, this,
                &Informations::resetSentServiceSms);
    }

    installationButton = new QPushButton(tr("Informace o instalaci"), this);
    installationButton->setObjectName(QStringLiteral("installationInfoButton"));
    installationButton->hide();
    connect(installationButton, &QPushButton::clicked, this, &Informations::showInstallationInfo);

    // This list leaves out rows 0 to 3: voltage, signal, registration code and firmware.
    basicHiddenRows = {Hardware,   SerialNumber, Operator,       Imei,
                       LastCredit, SmsSent,      ServiceSmsSent, PhoneNumber};
    offlineHiddenRows = {Imei, Voltage, Signal, Operator, LastCredit, SmsSent, ServiceSmsSent};
    applyRowVisibility();

    resizeColumns();
}

QList<QAbstractButton*> Informations::buttons()
{
    return {installationButton};
}

QString Informations::helpText()
{
    return tr(
        "Kopírovat zkopíruje do schránky (= CTRL+C) registrační kód. Počítadla SMS vynulujete tlačítkem "
        "křížek.");
}

void Informations::resizeColumns()
{
    // This mode keeps the columns fitted as their contents change, and it rules out resizing by
    // hand.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void Informations::buttonClicked(int row)
{
    switch (row) {
    case RegistrationCode: {
        const QString code =
            model() ? model()->index(RegistrationCode, Value).data(Qt::DisplayRole).toString() : QString();
        // An empty code, which is also what a missing model gives, leaves the clipboard as it was.
        if (!code.isEmpty())
            QApplication::clipboard()->setText(code);
        break;
    }
    case SmsSent:
        emit resetSentSms();
        break;
    case ServiceSmsSent:
        emit resetSentServiceSms();
        break;
    default:
        break;
    }
}

void Informations::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && installationButton)
        installationButton->setText(tr("Informace o instalaci"));
    Framework::TableView::changeEvent(event);
}

} // namespace moduleKQ_57K

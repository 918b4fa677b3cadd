/*
 * Shows the users' table with a phone number and a row of tick boxes per user, under a header that
 * groups paired columns. The view may sit on proxy models, so changes to cell states go through
 * itemModel, which finds the model at the bottom. Two slots lock columns when other functions
 * claim them, and the service SMS button is only lent out and its press passed on.
 */
#include "users.h"

#include "checkboxdelegate.h"
#include "hierarchicalheaderview.h"
#include "lineeditdelegate.h"
#include "model.h"
#include "pushbuttonconnectable.h"
#include "readablecells.h"

#include <QAbstractProxyModel>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>

namespace moduleKQ_31 {

namespace {

// Columns of the item model. Number 8 has no name here, yet the delegate loop in the constructor
// covers it as well.
enum Column
{
    Position = 0,
    PhoneNumber = 1,
    SmsRel1 = 2,
    SmsRel2 = 3,
    RingRel1 = 4,
    RingRel2 = 5,
    ReportIn1 = 6,
    ReportIn2 = 7,
    AutoSms = 9,
    ServiceSms = 10,
};

// Rows that the locking slots walk through; the model must have at least this many.
constexpr int UserCount = 10;
constexpr int PhoneColumnMinimum = 210;
const char* const PhonePattern = "[0-9+]{0,16}";

} // namespace

Users::Users(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Users"));
    Framework::makeReadOnlyCellsReadable(this);

    if (Framework::Model* items = itemModel()) {
        const QColor rights(84, 239, 127);
        items->setColumnColors(
            {{SmsRel1, rights}, {SmsRel2, rights}, {RingRel1, rights}, {RingRel2, rights}});
        items->setCenteredColumns({Position});
    }
    // The header has to be in place before buildHeaderModel, which hands it the view's model.
    header = new HierarchicalHeaderView(Qt::Horizontal, this);
    header->setStretchLastSection(true);
    setHorizontalHeader(header);
    buildHeaderModel();

    resizeColumns();

    phoneDelegate = new Framework::LineEditDelegate(QLatin1String(PhonePattern));
    setItemDelegateForColumn(PhoneNumber, phoneDelegate);
    rightsDelegate = new Framework::CheckBoxDelegate();
    for (int column = SmsRel1; column <= ServiceSms; ++column)
        setItemDelegateForColumn(column, rightsDelegate);

    // The frame shows it in its bar while the page is current.
    smsButton = new Framework::PushButtonConnectable(this);
    smsButton->hide();
    connect(smsButton, &QPushButton::pressed, this, &Users::servisSMSButtonPressed);
}

Users::~Users()
{
    // An item view does not take ownership of its delegates and these were created without a
    // parent, so they are deleted here.
    delete phoneDelegate;
    delete rightsDelegate;
}

QList<QAbstractButton*> Users::buttons()
{
    return {smsButton};
}

QString Users::helpText()
{
    return tr("Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.");
}

// Peels off the proxies one by one until the source is reached. The result is null if that is not
// a Framework::Model, and callers check for it.
Framework::Model* Users::itemModel() const
{
    QAbstractItemModel* shown = model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(shown))
        shown = proxy->sourceModel();
    return qobject_cast<Framework::Model*>(shown);
}

void Users::buildHeaderModel()
{
    Framework::Model* items = itemModel();
    if (!items)
        return;
    auto* headerModel = new QStandardItemModel(this);
    // Builds one top title with its leaves side by side below it. The first argument counts top
    // titles, not table columns.
    const auto group = [headerModel](int headerColumn, const QString& text, const QStringList& leaves) {
        auto* top = new QStandardItem(text);
        for (const QString& leaf : leaves)
            top->appendColumn({new QStandardItem(leaf)});
        headerModel->setItem(0, headerColumn, top);
    };
    headerModel->setItem(0, 0, new QStandardItem(tr("Pozice")));
    headerModel->setItem(0, 1, new QStandardItem(tr("Telefonní číslo")));
    // Groups only over the paired columns; the later columns keep the table's own titles.
    for (int column = 0; column < items->columnCount(); ++column) {
        // A group takes one place at the top but two table columns: group 2 stands over columns 2
        // and 3, group 3 over 4 and 5, group 4 over 6 and 7.
        if (column == SmsRel1)
            group(2, tr("Ovládání výstupu SMS"), {QStringLiteral("REL1"), QStringLiteral("REL2")});
        else if (column == RingRel1)
            group(3, tr("Ovládání výstupu prozvoněním"), {QStringLiteral("REL1"), QStringLiteral("REL2")});
        else if (column == ReportIn1)
            group(4, tr("SMS report aktivace / deaktivace"), {QStringLiteral("IN1"), QStringLiteral("IN2")});
    }
    // The header data goes into the item model first, so it is there when the header is given the
    // view's model.
    items->setHeaderModel(headerModel);
    header->setModel(model());
}

// Contents decide the widths, but the phone column never ends up below 210: a measured 120 becomes
// 210, while 250 stays.
void Users::resizeColumns()
{
    resizeColumnsToContents();
    setColumnWidth(PhoneNumber, std::max(columnWidth(PhoneNumber), PhoneColumnMinimum));
}

void Users::specFunction3(bool on)
{
    Framework::Model* items = itemModel();
    if (!items)
        return;
    // The counter holds IN2 and REL2: their rights stay stored but cannot be changed.
    for (int row = 0; row < UserCount; ++row) {
        // This setData takes the column before the row. Only EnabledRole is written, so the ticks
        // survive and are usable again when the counter is switched off.
        for (int column : {SmsRel2, RingRel2, ReportIn2})
            items->setData(column, row, !on, Framework::Model::EnabledRole);
    }
}

// Unlike specFunction3, switching off also clears the ticks. Switching on again only unlocks the
// column, and the users have to be ticked anew.
void Users::AutoSMSActivatedChanged(bool on)
{
    qDebug() << "Zakryt sloupec AutoSMS";
    Framework::Model* items = itemModel();
    if (!items)
        return;
    for (int row = 0; row < UserCount; ++row) {
        items->setData(AutoSms, row, on, Framework::Model::EnabledRole);
        if (!on)
            items->setData(AutoSms, row, false, Qt::EditRole);
    }
}

void Users::servisSMSButtonPressed()
{
    emit servisSMSButtonPressedSignal();
}

void Users::changeEvent(QEvent* event)
{
    // The cast skips the rebuild while the view does not yet have its grouped header, as
    // buildHeaderModel needs it. The titles are made from translated texts and so must be built
    // again for the new language.
    if (event->type() == QEvent::LanguageChange && qobject_cast<HierarchicalHeaderView*>(horizontalHeader()))
        buildHeaderModel();
    Framework::TableView::changeEvent(event);
}

} // namespace moduleKQ_31

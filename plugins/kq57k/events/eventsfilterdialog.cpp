/*
 * Lets the user choose which events to leave out, by type, input, output, user and date.
 * showFilter() writes a filter into the widgets; buttonClicked() reads them back and sends the
 * result with apply(). In between, the widgets' signals toggle keys in changedItems, from which
 * evalChangedItems() decides whether Apply is enabled. Setting widgets from code raises such
 * signals too, so showFilter() has to end with resetChangedItems().
 */
#include "eventsfilterdialog.h"

#include "eventgroups.h"
#include "filterlistitems.h"
#include "ui_eventsfilterdialog.h"
#include "usersproxymodel.h"

#include <QEvent>
#include <QPushButton>

namespace moduleKQ_57K {

namespace {

// The list signals itemChanged just for items whose state really changes, so rows already in the
// wanted state are not counted as changes.
void setAllChecked(QListWidget* list, Qt::CheckState state)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(state);
}

} // namespace

EventsFilterDialog::EventsFilterDialog(QAbstractItemModel* usersModel, QWidget* parent)
    : QDialog(parent), ui(new Ui::EventsFilterDialog)
{
    qRegisterMetaType<Filter>();
    // The short name is registered too, because Qt looks up queued arguments by the name written
    // in the signature.
    qRegisterMetaType<Filter>("Filter");
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    fillGroupsAndEvents();

    usersCheckModel = new UsersProxyModel(this);
    usersCheckModel->setSourceModel(usersModel);
    ui->usersView->setModel(usersCheckModel);

    // The first item's height is the measure. QRect::bottom() is top plus height minus 1, so an
    // item 17 pixels high limits the list to 4 * 16 + 18 = 82 pixels.
    const QRect input = ui->inputsListWidget->visualItemRect(ui->inputsListWidget->item(0));
    ui->inputsListWidget->setMaximumHeight(4 * (input.bottom() - input.top()) + 18);
    const QRect output = ui->outputsListWidget->visualItemRect(ui->outputsListWidget->item(0));
    ui->outputsListWidget->setMaximumHeight(2 * (output.bottom() - output.top()) + 10);

    // toggled comes only when the state changes, so the first state is set by hand.
    ui->sinceDateTimeEdit->setEnabled(ui->sinceCheckBox->isChecked());
    ui->toDateTimeEdit->setEnabled(ui->toCheckBox->isChecked());
    connect(ui->sinceCheckBox, &QCheckBox::toggled, ui->sinceDateTimeEdit, &QWidget::setEnabled);
    connect(ui->toCheckBox, &QCheckBox::toggled, ui->toDateTimeEdit, &QWidget::setEnabled);

    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &EventsFilterDialog::buttonClicked);
    for (QPushButton* button : {ui->allGroupsButton, ui->invertGroupsButton, ui->noGroupsButton,
                                ui->allEventsButton, ui->invertEventsButton, ui->noEventsButton})
        connect(button, &QPushButton::clicked, this, &EventsFilterDialog::selectDeselectInvert);
    connect(ui->allUsersButton, &QPushButton::clicked, usersCheckModel, &UsersProxyModel::selectAll);
    connect(ui->noUsersPushButton, &QPushButton::clicked, usersCheckModel, &UsersProxyModel::unselectAll);
    connect(ui->invertUsersButton, &QPushButton::clicked, usersCheckModel, &UsersProxyModel::invert);
    connect(ui->allIoButton, &QPushButton::clicked, this, [this] {
        setAllChecked(ui->inputsListWidget, Qt::Checked);
        setAllChecked(ui->outputsListWidget, Qt::Checked);
    });
    connect(ui->noIoButton, &QPushButton::clicked, this, [this] {
        setAllChecked(ui->inputsListWidget, Qt::Unchecked);
        setAllChecked(ui->outputsListWidget, Qt::Unchecked);
    });
    connect(ui->inputsListWidget, &QListWidget::itemChanged, this, &EventsFilterDialog::ioChanged);
    connect(ui->outputsListWidget, &QListWidget::itemChanged, this, &EventsFilterDialog::ioChanged);
    // clicked comes from the user, not from setChecked(), so showFilter() marks no change through
    // these two boxes.
    connect(ui->sinceCheckBox, &QCheckBox::clicked, this, &EventsFilterDialog::itemChanged);
    connect(ui->toCheckBox, &QCheckBox::clicked, this, &EventsFilterDialog::itemChanged);
    connect(ui->sinceDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &EventsFilterDialog::evalChangedItems);
    connect(ui->toDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &EventsFilterDialog::evalChangedItems);
    connect(usersCheckModel, &QAbstractItemModel::dataChanged, this, &EventsFilterDialog::usersDataChanged);

    ui->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
}

EventsFilterDialog::~EventsFilterDialog()
{
    delete ui;
}

// Builds both lists from the event group table, one row for each group and each member type. The
// items start checked, which means shown, as in a filter that excludes nothing. Old items are
// deleted by clear(), so pointers to them must not be kept across a call.
void EventsFilterDialog::fillGroupsAndEvents()
{
    ui->groupsListWidget->clear();
    ui->eventsListWidget->clear();
    const QMap<int, EventGroup>& groups = EventGroups::groups();
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        auto* groupItem = new GroupItem(groupName(group.key()), ui->groupsListWidget);
        groupItem->setFlags(groupItem->flags() | Qt::ItemIsUserCheckable);
        groupItem->setCheckState(Qt::Checked);
        groupItem->setBackground(group->colour);
        for (auto member = group->typeColours.constBegin(); member != group->typeColours.constEnd();
             ++member) {
            auto* item = new ListItem(member.key(), groupItem, ui->eventsListWidget);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            item->setBackground(member->isValid() ? member.value() : group->colour);
            // Connected after the first setCheckState(), so filling the list marks nothing as
            // changed.
            connect(item, &ListItem::checkStateChanged, this, &EventsFilterDialog::itemChanged);
        }
    }
    ui->eventsListWidget->setMinimumWidth(qMax(ui->eventsListWidget->sizeHintForColumn(0) + 30,
                                               ui->eventsListWidgetButtons->sizeHint().width()));
    ui->groupsListWidget->setMinimumWidth(qMax(ui->groupsListWidget->sizeHintForColumn(0) + 10,
                                               ui->groupsListWidgetButtons->sizeHint().width()));
}

// The filter holds what is left out, so a listed number means an unchecked row: excluding type 10
// and output 1 unchecks the EVENT_INPUT_ON row and the second output. For inputs, outputs and
// users the row is the number; for types the item carries it.
void EventsFilterDialog::showFilter(const Filter& filter)
{
    for (int row = 0; row < ui->eventsListWidget->count(); ++row) {
        auto* item = static_cast<ListItem*>(ui->eventsListWidget->item(row));
        item->setCheckState(filter.excludedTypes.contains(item->type()) ? Qt::Unchecked : Qt::Checked);
    }
    for (int row = 0; row < ui->inputsListWidget->count(); ++row)
        ui->inputsListWidget->item(row)->setCheckState(
            filter.excludedInputs.contains(char(row)) ? Qt::Unchecked : Qt::Checked);
    for (int row = 0; row < ui->outputsListWidget->count(); ++row)
        ui->outputsListWidget->item(row)->setCheckState(
            filter.excludedOutputs.contains(char(row)) ? Qt::Unchecked : Qt::Checked);
    ui->sinceCheckBox->setChecked(filter.sinceEnabled);
    ui->toCheckBox->setChecked(filter.toEnabled);
    if (filter.since.isValid())
        ui->sinceDateTimeEdit->setDateTime(filter.since);
    if (filter.to.isValid())
        ui->toDateTimeEdit->setDateTime(filter.to);
    for (int row = 0; row < usersCheckModel->rowCount(); ++row)
        usersCheckModel->setData(usersCheckModel->index(row, 0),
                                 filter.excludedUsers.contains(char(row)) ? Qt::Unchecked : Qt::Checked,
                                 Qt::CheckStateRole);
    resetChangedItems();
    show();
}

// Limits both date editors to the given span; if either end is invalid, nothing changes. Without
// setValues the user's dates stay, except that the editors move a date outside the new span to its
// nearer end.
void EventsFilterDialog::setSinceTo(const QDateTime& since, const QDateTime& to, bool setValues)
{
    if (!since.isValid() || !to.isValid())
        return;
    ui->sinceDateTimeEdit->setDateTimeRange(since, to);
    ui->toDateTimeEdit->setDateTimeRange(since, to);
    if (setValues) {
        ui->sinceDateTimeEdit->setDateTime(since);
        ui->toDateTimeEdit->setDateTime(to);
    }
    // Read back from the editors, since the new range may have moved their values; later
    // comparisons start from these.
    appliedSince = ui->sinceDateTimeEdit->dateTime();
    appliedTo = ui->toDateTimeEdit->dateTime();
}

// Serves Apply and OK, told by their roles; other buttons send nothing. The dates are passed on
// even when their boxes are unchecked, and the two enabled flags tell whether they count.
void EventsFilterDialog::buttonClicked(QAbstractButton* button)
{
    const QDialogButtonBox::ButtonRole role = ui->buttonBox->buttonRole(button);
    if (role != QDialogButtonBox::ApplyRole && role != QDialogButtonBox::AcceptRole)
        return;

    Filter filter;
    for (int row = 0; row < ui->eventsListWidget->count(); ++row) {
        auto* item = static_cast<ListItem*>(ui->eventsListWidget->item(row));
        if (item->checkState() == Qt::Unchecked)
            filter.excludedTypes.insert(item->type());
    }
    for (int row = 0; row < ui->inputsListWidget->count(); ++row) {
        if (ui->inputsListWidget->item(row)->checkState() == Qt::Unchecked)
            filter.excludedInputs.insert(char(row));
    }
    for (int row = 0; row < ui->outputsListWidget->count(); ++row) {
        if (ui->outputsListWidget->item(row)->checkState() == Qt::Unchecked)
            filter.excludedOutputs.insert(char(row));
    }
    filter.since = ui->sinceDateTimeEdit->dateTime();
    filter.to = ui->toDateTimeEdit->dateTime();
    filter.sinceEnabled = ui->sinceCheckBox->isChecked();
    filter.toEnabled = ui->toCheckBox->isChecked();
    for (int row = 0; row < usersCheckModel->rowCount(); ++row) {
        const QVariant state = usersCheckModel->index(row, 0).data(Qt::CheckStateRole);
        // A row that gives no check state is not excluded; without the isValid() test its toInt()
        // would be 0, the value of Qt::Unchecked.
        if (state.isValid() && state.toInt() == Qt::Unchecked)
            filter.excludedUsers.insert(char(row));
    }
    emit apply(filter);
    resetChangedItems();
}

// One slot for six buttons: the sender decides both the action and the list. Any other sender, or
// a direct call without one, returns before action is read, as it would have no value then.
void EventsFilterDialog::selectDeselectInvert()
{
    const QObject* button = sender();
    QListWidget* list = nullptr;
    enum
    {
        SetAll,
        SetNone,
        Invert
    } action;
    if (button == ui->allGroupsButton || button == ui->allEventsButton)
        action = SetAll;
    else if (button == ui->noGroupsButton || button == ui->noEventsButton)
        action = SetNone;
    else if (button == ui->invertGroupsButton || button == ui->invertEventsButton)
        action = Invert;
    else
        return;
    if (button == ui->allGroupsButton || button == ui->noGroupsButton || button == ui->invertGroupsButton)
        list = ui->groupsListWidget;
    else
        list = ui->eventsListWidget;

    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (action == SetAll)
            item->setCheckState(Qt::Checked);
        else if (action == SetNone)
            item->setCheckState(Qt::Unchecked);
        else
            item->setCheckState(item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
}

// Slot for the event items and the two date boxes. The sender's address is the key, so a direct
// call, which has no sender, does nothing.
void EventsFilterDialog::itemChanged()
{
    if (!sender())
        return;
    toggleChange(objectKey(sender()));
    evalChangedItems();
}

void EventsFilterDialog::usersItemChanged(int row)
{
    toggleChange(row);
    evalChangedItems();
}

void EventsFilterDialog::ioChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    toggleChange(objectKey(item));
    evalChangedItems();
}

// A date counts only while its box is checked, and is compared by value with the one last applied,
// so setting it back by hand disables Apply again if nothing else has changed.
void EventsFilterDialog::evalChangedItems()
{
    const bool dates =
        (ui->sinceCheckBox->isChecked() && ui->sinceDateTimeEdit->dateTime() != appliedSince) ||
        (ui->toCheckBox->isChecked() && ui->toDateTimeEdit->dateTime() != appliedTo);
    ui->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(!changedItems.isEmpty() || dates);
}

void EventsFilterDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi() reaches just the texts of the form; the group and event items got theirs
        // when they were made and have to be built anew.
        ui->retranslateUi(this);
        fillGroupsAndEvents();
    }
}

void EventsFilterDialog::resetChangedItems()
{
    changedItems.clear();
    appliedSince = ui->sinceDateTimeEdit->dateTime();
    appliedTo = ui->toDateTimeEdit->dateTime();
    ui->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
}

// Uses the bare row numbers as keys. This relies on the model reporting a row once for each flip
// of its check state; a report without the check state role is ignored, an empty role list
// included.
void EventsFilterDialog::usersDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles)
{
    if (!roles.contains(Qt::CheckStateRole))
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        toggleChange(row);
    evalChangedItems();
}

// Keeps a key while its item has been flipped an odd number of times: unchecking a row inserts the
// key, checking it again removes it, and the set is empty as before.
void EventsFilterDialog::toggleChange(qint64 key)
{
    if (!changedItems.remove(key))
        changedItems.insert(key);
}

// Bit 62 keeps addresses apart from the user rows in the same set: row 5 has the key 5, and no row
// number, being an int, reaches that bit.
qint64 EventsFilterDialog::objectKey(const void* object)
{
    return qint64(quintptr(object)) | (qint64(1) << 62);
}

// Type 11 has a colour of its own, type 10 takes that of its group. A type in no group, such as 0,
// gives an invalid colour, which the caller has to expect.
QColor EventsFilterDialog::eventColour(int type)
{
    const QMap<int, EventGroup>& groups = EventGroups::groups();
    for (const EventGroup& group : groups) {
        const auto member = group.typeColours.constFind(type);
        if (member != group.typeColours.constEnd())
            return member->isValid() ? *member : group.colour;
    }
    return QColor();
}

QString EventsFilterDialog::groupName(int group)
{
    switch (group) {
    case 0:
        return tr("Výstupy");
    case 1:
        return tr("Vstupy");
    case 2:
        return tr("Obecné");
    case 3:
        return tr("Poruchy");
    default:
        return QString();
    }
}

} // namespace moduleKQ_57K

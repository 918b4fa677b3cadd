/*
 * Edits the two relays as table rows and keeps dependent cells in step. A choice in the function
 * column goes through functionChanged, which enables and fills the on time or disables and clears
 * it. Model changes come in through dataChanged, which rechecks the SMS commands with validate and
 * tells listeners for each relay whether anybody may control it. Presses of the test and counter
 * buttons are only passed on as signals.
 */
#include "outputs.h"

#include "checkboxdelegate.h"
#include "comboboxdelegate.h"
#include "item.h"
#include "lineeditdelegate.h"
#include "model.h"
#include "pushbuttondelegate.h"
#include "readablecells.h"
#include "textboxwithbuttondelegate.h"
#include "timeeditdelegate.h"

#include <QEvent>
#include <QScopedValueRollback>

namespace moduleKQ_57K {

namespace {

enum Column
{
    Position = 0,
    Name = 1,
    Function = 2,
    OnCommand = 3,
    OffCommand = 4,
    OnTime = 5,
    RingFromAnybody = 6,
    SmsFromAnybody = 7,
    LiveState = 8,
    Test = 9,
    Counter = 10,
    Note = 11,
};

// The values are positions in functionChoices, so both must change together. The Column enumerator
// Function hides this type's name, so a plain Function below means column 2.
enum Function
{
    OnOff = 0,
    Pulse = 1
};

constexpr int RelayCount = 2;
constexpr int OnTimeStepMs = 1000;
constexpr int DefaultPulseMs = 1000;
constexpr int WideColumnMinimum = 150;

// Gives the form in which commands are compared: upper case, trailing white space removed, leading
// white space kept. For example "on1 " becomes "ON1", but " on1" becomes " ON1".
QString commandText(const QAbstractItemModel* model, int column, int row)
{
    QString text = model->index(row, column).data(Qt::DisplayRole).toString().toUpper();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Both ends count: a change from column 5 to 7 covers RingFromAnybody (6) but not LiveState (8).
bool covers(const QModelIndex& topLeft, const QModelIndex& bottomRight, int column)
{
    return topLeft.column() <= column && column <= bottomRight.column();
}

} // namespace

Outputs::Outputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K::Outputs"));
    Framework::makeReadOnlyCellsReadable(this);

    if (auto* itemModel = qobject_cast<Framework::Model*>(model)) {
        itemModel->setBackgroundColor(QColor(84, 239, 127));
        itemModel->setCenteredColumns({Position, Counter});
    }

    auto* text = new Framework::LineEditDelegate(this);
    for (int column : {Position, Name, OnCommand, OffCommand, LiveState, Note})
        setItemDelegateForColumn(column, text);
    setItemDelegateForColumn(OnTime, new Framework::TimeEditDelegate(OnTimeStepMs, false, this));
    auto* check = new Framework::CheckBoxDelegate(this);
    setItemDelegateForColumn(RingFromAnybody, check);
    setItemDelegateForColumn(SmsFromAnybody, check);

    auto* test = new Framework::PushButtonDelegate(this);
    setItemDelegateForColumn(Test, test);
    connect(test, &Framework::PushButtonDelegate::buttonPressed, this, &Outputs::testButtonPressed);

    auto* counter = new Framework::TextBoxWithButtonDelegate(this);
    setItemDelegateForColumn(Counter, counter);
    connect(counter, &Framework::TextBoxWithButtonDelegate::buttonPressed, this,
            &Outputs::resetOutputCounter);

    functionDelegate = new Framework::ComboBoxDelegate(functionChoices(), this);
    setItemDelegateForColumn(Function, functionDelegate);
    connect(functionDelegate, &Framework::ComboBoxDelegate::currentIndexChanged, this,
            &Outputs::functionChanged);

    basicHiddenColumns = {RingFromAnybody, SmsFromAnybody, Counter};
    offlineHiddenColumns = {Counter, LiveState, Test};
    applyColumnVisibility();

    resizeColumns();
}

QStringList Outputs::functionChoices()
{
    return {tr("Zapni/vypni"), tr("Impulz")};
}

QString Outputs::helpText()
{
    return tr("Pro více možností nastavování stiskněte tlačítko Rozšířené.");
}

void Outputs::resizeColumns()
{
    resizeColumnsToContents();
    for (int column : {Name, OnCommand, OffCommand}) {
        if (columnWidth(column) < WideColumnMinimum)
            setColumnWidth(column, WideColumnMinimum);
    }
}

void Outputs::testButtonPressed(int relay)
{
    emit testButtonPressedSignal(relay);
}

void Outputs::functionChanged(int relay, int function)
{
    auto* itemModel = qobject_cast<Framework::Model*>(model());
    if (!itemModel)
        return;
    // A pulse gets an on time other than zero: 0 becomes 1000 ms, while 5000 is kept. These calls
    // take the column before the row, the reverse of index().
    if (function == Pulse) {
        itemModel->setData(OnTime, relay, true, Framework::Model::EnabledRole);
        if (itemModel->data(OnTime, relay, Qt::DisplayRole).toInt() == 0)
            itemModel->setData(OnTime, relay, DefaultPulseMs, Qt::EditRole);
    } else if (function == OnOff) {
        // The time is cleared, not remembered: 5000 ms becomes 0 here, and a return to Pulse then
        // gives 1000.
        itemModel->setData(OnTime, relay, false, Framework::Model::EnabledRole);
        itemModel->setData(OnTime, relay, 0, Qt::EditRole);
    }
}

bool Outputs::validate()
{
    auto* itemModel = qobject_cast<Framework::Model*>(model());
    if (!itemModel)
        return true;

    bool valid = true;
    // The loop goes on after a failure, so the marks of both relays are renewed and an old mark
    // disappears once its pair differs. Commands of different relays are not compared with each
    // other.
    for (int relay = 0; relay < RelayCount; ++relay) {
        const QString on = commandText(itemModel, OnCommand, relay);
        const QString off = commandText(itemModel, OffCommand, relay);
        // Two empty commands are equal yet accepted. With "on1 " and "ON1" both sides read "ON1",
        // so both cells are marked.
        const bool invalid = !on.isEmpty() && on == off;
        const int role = invalid ? Framework::Model::SetFlagsRole : Framework::Model::ClearFlagsRole;
        itemModel->setData(OnCommand, relay, int(Framework::Item::Error), role);
        itemModel->setData(OffCommand, relay, int(Framework::Item::Error), role);
        valid = valid && !invalid;
    }
    updateGeometries();
    return valid;
}

void Outputs::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QVector<int>& roles)
{
    // The base view handles the change first, even during a check, so the marks set by validate
    // still reach the view; only the page's own reactions below are skipped.
    Framework::TableView::dataChanged(topLeft, bottomRight, roles);
    if (checking || !model())
        return;

    const auto isCommand = [](int column) { return column == OnCommand || column == OffCommand; };
    if (roles.contains(Qt::DisplayRole) && isCommand(topLeft.column()) && isCommand(bottomRight.column())) {
        // While the guard lives, notices raised by validate's setData calls return early above.
        // Leaving the block restores the former value.
        QScopedValueRollback<bool> guard(checking, true);
        validate();
    }

    const auto announce = [&](int column, void (Outputs::*signal)(bool, bool)) {
        if (!covers(topLeft, bottomRight, column))
            return;
        // Only relays within the changed rows are announced. If row 1 of RingFromAnybody becomes
        // true, the signal carries (false, false): relay Y, own control columns not needed.
        for (int relay = 0; relay < RelayCount; ++relay) {
            if (relay < topLeft.row() || relay > bottomRight.row())
                continue;
            const bool anybody = model()->index(relay, column).data(Qt::DisplayRole).toBool();
            emit(this->*signal)(relay == 0, !anybody);
        }
    };
    announce(RingFromAnybody, &Outputs::callControlEnabledForEverybody);
    announce(SmsFromAnybody, &Outputs::smsControlEnabledForEverybody);
}

void Outputs::changeEvent(QEvent* event)
{
    // Texts already given to the delegate do not follow a language change, so the choices are
    // translated and set anew in the same order.
    if (event->type() == QEvent::LanguageChange && functionDelegate)
        functionDelegate->setChoices(functionChoices());
    Framework::TableView::changeEvent(event);
}

} // namespace moduleKQ_57K

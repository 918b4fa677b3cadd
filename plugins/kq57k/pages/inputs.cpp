/*
 * Shows the inputs as table rows, with a delegate for each column chosen by the kind of value.
 * Edits pass between the delegates and the model without going through this class; only a press of
 * the counter's button leaves it, as the signal resetInputCounter. The page adds no state of its
 * own, so the constructor does nearly all the work.
 */
#include "inputs.h"

#include "checkboxdelegate.h"
#include "lineeditdelegate.h"
#include "model.h"
#include "readablecells.h"
#include "textboxwithbuttondelegate.h"
#include "timeeditdelegate.h"

#include <QHeaderView>

namespace moduleKQ_57K {

namespace {

enum Column
{
    Position = 0,
    Name = 1,
    ActivationText = 2,
    DeactivationText = 3,
    RingAfterSms = 4,
    LiveState = 5,
    ActivationDelay = 6,
    DeactivationDelay = 7,
    Counter = 8,
    Voltage = 9,
    Note = 10,
};

constexpr int DelayStepMs = 100;
constexpr int WideColumnMinimum = 150;

} // namespace

Inputs::Inputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K::Inputs"));
    Framework::makeReadOnlyCellsReadable(this);

    // Colour and centring are set through Framework::Model; with another kind of model the table
    // is still built, just without them.
    if (auto* itemModel = qobject_cast<Framework::Model*>(model)) {
        itemModel->setBackgroundColor(QColor(212, 180, 195));
        itemModel->setCenteredColumns({Position, Counter});
    }

    auto* text = new Framework::LineEditDelegate(this);
    for (int column : {Position, Name, ActivationText, DeactivationText, LiveState, Voltage, Note})
        setItemDelegateForColumn(column, text);
    auto* delay = new Framework::TimeEditDelegate(DelayStepMs, false, this);
    setItemDelegateForColumn(ActivationDelay, delay);
    setItemDelegateForColumn(DeactivationDelay, delay);
    setItemDelegateForColumn(RingAfterSms, new Framework::CheckBoxDelegate(this));
    auto* counter = new Framework::TextBoxWithButtonDelegate(this);
    setItemDelegateForColumn(Counter, counter);
    // One signal is connected to another, so the delegate's number is passed on unchanged and no
    // counter is reset here.
    connect(counter, &Framework::TextBoxWithButtonDelegate::buttonPressed, this, &Inputs::resetInputCounter);

    basicHiddenColumns = {ActivationDelay, DeactivationDelay, Counter, Voltage};
    offlineHiddenColumns = {Counter, Voltage, LiveState};
    remoteHiddenColumns = {Voltage};
    applyColumnVisibility();

    resizeColumns();
}

QString Inputs::helpText()
{
    return tr("Pro více možnosti nastavování stiskněte tlačítko Rozšířené.");
}

void Inputs::resizeColumns()
{
    resizeColumnsToContents();
    for (int column : {Name, ActivationText, DeactivationText}) {
        // The minimum is a floor after fitting: a column fitted to 90 pixels becomes 150, one of
        // 220 stays.
        if (columnWidth(column) < WideColumnMinimum)
            setColumnWidth(column, WideColumnMinimum);
    }
}

} // namespace moduleKQ_57K

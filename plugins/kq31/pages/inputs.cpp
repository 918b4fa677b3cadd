/*
 * Table of the two inputs, where special functions can take a row over. The specFunction slots
 * hear that the thermometer, thermostat or counter was switched and change names, locks and flags
 * in the model behind the view. Report texts of IN2 are shared with another page: dataChanged
 * sends them out as textValueChanged, and textSMSReportEdited writes the incoming ones. Without a
 * Framework::Model the table still shows, but nothing is locked or forwarded.
 */
#include "inputs.h"

#include "checkboxdelegate.h"
#include "comboboxdelegate.h"
#include "item.h"
#include "lineeditdelegate.h"
#include "localconnector.h"
#include "model.h"
#include "readablecells.h"

#include <QHeaderView>
#include <QScopedValueRollback>

namespace moduleKQ_31 {

namespace {

enum Column
{
    Position = 0,
    Function = 1,
    OnReport = 2,
    OffReport = 3,
    State = 4,
    Delay = 5,
    Inversion = 6,
    SwitchesRel1 = 7,
};

enum Row
{
    In1 = 0,
    In2 = 1,
};

constexpr int ReportColumnMinimum = 309;
const char* const ReportPattern = "[a-zA-Z0-9-+*/:,_.&!\\s]{0,20}";

} // namespace

Inputs::Inputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Inputs"));
    Framework::makeReadOnlyCellsReadable(this);

    items = qobject_cast<Framework::Model*>(model);
    if (items) {
        items->setBackgroundColor(QColor(212, 180, 195));
        items->setCenteredColumns({});
        // IN2 has neither inversion nor the REL1 rule.
        items->setData(Inversion, In2, false, Framework::Model::EnabledRole);
        items->setData(SwitchesRel1, In2, false, Framework::Model::EnabledRole);
    }

    textDelegate = new Framework::LineEditDelegate(QLatin1String(ReportPattern));
    setItemDelegateForColumn(OnReport, textDelegate);
    setItemDelegateForColumn(OffReport, textDelegate);
    flagDelegate = new Framework::CheckBoxDelegate();
    setItemDelegateForColumn(Inversion, flagDelegate);
    setItemDelegateForColumn(SwitchesRel1, flagDelegate);
    delayDelegate = new Framework::ComboBoxDelegate(delayTexts(), this);
    setItemDelegateForColumn(Delay, delayDelegate);

    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    resizeColumns();
}

Inputs::~Inputs()
{
    // The view does not own its delegates, and these two have no parent; delayDelegate is a child
    // and goes with the view.
    delete textDelegate;
    delete flagDelegate;
}

QStringList Inputs::delayTexts()
{
    // The position in this list is the stored number: 5 means 1 s and 21 means 30 min. Inserting
    // or reordering entries would give configurations already stored another delay.
    return {
        QStringLiteral("0.1 s"),  QStringLiteral("0.2 s"), QStringLiteral("0.3 s"), QStringLiteral("0.4 s"),
        QStringLiteral("0.5 s"),  QStringLiteral("1 s"),   QStringLiteral("2 s"),   QStringLiteral("3 s"),
        QStringLiteral("4 s"),    QStringLiteral("5 s"),   QStringLiteral("10 s"),  QStringLiteral("15 s"),
        QStringLiteral("20 s"),   QStringLiteral("25 s"),  QStringLiteral("30 s"),  QStringLiteral("1 min"),
        QStringLiteral("2 min"),  QStringLiteral("4 min"), QStringLiteral("5 min"), QStringLiteral("10 min"),
        QStringLiteral("15 min"), QStringLiteral("30 min")};
}

QString Inputs::helpText()
{
    return tr(
        "Pokud je vstup využit zvláštní funkcí (např. Měřič spotřeby), je jeho nastavení nepřístupné. Jeho "
        "nastavení se provádí v příslušné záložce.");
}

void Inputs::resizeColumns()
{
    resizeColumnsToContents();
    // Contents of 320 and 250 give 320 for both; 100 and 400 give 309 and 400, so the second
    // column is never set narrower than the first.
    int width = std::max(ReportColumnMinimum, columnWidth(OnReport));
    setColumnWidth(OnReport, width);
    width = std::max(width, columnWidth(OffReport));
    setColumnWidth(OffReport, width);
}

void Inputs::lockIn2(bool locked)
{
    // Inversion and SwitchesRel1 are left out because the constructor disables them on IN2, and
    // unlocking must not enable them. Callers check items first.
    for (int column = Position; column <= Delay; ++column)
        items->setData(column, In2, !locked, Framework::Model::EnabledRole);
    const int flagRole = locked ? Framework::Model::SetFlagsRole : Framework::Model::ClearFlagsRole;
    // Position and Function stay readable, so a locked row still shows which function holds it.
    for (int column = OnReport; column <= Delay; ++column)
        items->setData(column, In2, int(Framework::Item::HideText), flagRole);
}

void Inputs::specFunction1(bool on)
{
    thermometerActive = on;
    // The function that took IN2 first keeps it until both are off.
    if (!items || counterActive)
        return;
    items->setData(Function, In2, LocalConnector::thermometerFunctionName(thermometerActive),
                   Framework::Model::StoredValueRole);
    lockIn2(thermometerActive || counterActive);
}

// With the thermometer on, only the flag is kept here; it then makes specFunction1 leave the row
// locked when the thermometer goes off, until this slot gets false.
void Inputs::specFunction3(bool on)
{
    counterActive = on;
    if (!items || thermometerActive)
        return;
    items->setData(Function, In2, LocalConnector::counterFunctionName(on), Framework::Model::StoredValueRole);
    lockIn2(on);
}

void Inputs::specFunction2(bool on)
{
    if (!items)
        return;
    // The thermostat drives REL1 itself.
    items->setData(SwitchesRel1, In1, !on, Framework::Model::EnabledRole);
    // The tick is removed too, since a disabled cell would otherwise keep the rule set. Switching
    // the thermostat off enables the cell but does not bring the tick back.
    if (on)
        items->setData(SwitchesRel1, In1, false, Qt::EditRole);
}

void Inputs::textSMSReportEdited(int column, const QString& text)
{
    if (items)
        items->setData(column, In2, text, Qt::EditRole);
}

void Inputs::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                         const QVector<int>& roles)
{
    // The view hears the model through its own connection. While a text is being forwarded, the
    // thermometer page's echo of it is not sent back again.
    if (items && !forwarding && roles.contains(Qt::DisplayRole) && topLeft == bottomRight &&
        topLeft.row() == In2) {
        const QScopedValueRollback<bool> guard(forwarding, true);
        const int column = topLeft.column();
        if (column == OnReport || column == OffReport)
            emit textValueChanged(column, topLeft.data(Qt::DisplayRole).toString());
    }
    Framework::TableView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace moduleKQ_31

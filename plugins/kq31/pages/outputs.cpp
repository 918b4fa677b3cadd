/*
 * Table of the two relays with their commands, switching mode, time and a test button. Special
 * functions lock a relay's row through lockRow, after which the time cell is set again to suit the
 * mode. A test press turns its button off and is remembered with the relay's state;
 * deviceStatusChanged gives the button back when that state differs, and forgetPendingTests gives
 * up the wait. The mutex guards pendingTest and relayOn, which these paths share. REL1's command
 * texts are exchanged with another page by signal and slot.
 */
#include "outputs.h"

#include "comboboxdelegate.h"
#include "deviceinfo.h"
#include "item.h"
#include "lineeditdelegate.h"
#include "localconnector.h"
#include "model.h"
#include "pushbuttondelegate.h"
#include "readablecells.h"
#include "timeeditdelegate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QMutexLocker>
#include <QScopedValueRollback>

namespace moduleKQ_31 {

namespace {

enum Column
{
    Position = 0,
    Function = 1,
    OnCommand = 2,
    OffCommand = 3,
    Mode = 4,
    OnTime = 5,
    OnReport = 6,
    OffReport = 7,
    State = 8,
    Test = 9,
    Note = 10,
};

enum Row
{
    Rel1 = 0,
    Rel2 = 1,
};

enum SwitchingMode
{
    OnOff = 0,
    Impulse = 1,
};

constexpr int RelayCount = 2;
constexpr int TimeStepMs = 1000;
constexpr int DefaultImpulseMs = 1000;
constexpr int TextColumnMinimum = 309;
const char* const ReportPattern = "[a-zA-Z0-9-+*/:,_.&!\\s]{0,20}";
const char* const CommandPattern = "[a-zA-Z0-9-+*/:,_.&!\\s]{0,10}";

} // namespace

Outputs::Outputs(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(model, parent)
{
    setObjectName(QStringLiteral("moduleKQ_31::Outputs"));
    Framework::makeReadOnlyCellsReadable(this);

    items = qobject_cast<Framework::Model*>(model);
    if (items) {
        items->setBackgroundColor(QColor(84, 239, 127));
        items->setCenteredColumns({Position, Test});
    }

    reportDelegate = new Framework::LineEditDelegate(QLatin1String(ReportPattern));
    setItemDelegateForColumn(OnReport, reportDelegate);
    setItemDelegateForColumn(OffReport, reportDelegate);
    commandDelegate = new Framework::LineEditDelegate(QLatin1String(CommandPattern));
    setItemDelegateForColumn(OnCommand, commandDelegate);
    setItemDelegateForColumn(OffCommand, commandDelegate);
    timeDelegate = new Framework::TimeEditDelegate(TimeStepMs, false, this);
    setItemDelegateForColumn(OnTime, timeDelegate);
    testDelegate = new Framework::PushButtonDelegate();
    setItemDelegateForColumn(Test, testDelegate);
    connect(testDelegate, &Framework::PushButtonDelegate::buttonPressed, this, &Outputs::testButtonPressed);
    installModeDelegate();

    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    resizeColumns();
}

Outputs::~Outputs()
{
    // The time and mode delegates are children of the view and are not deleted here.
    delete reportDelegate;
    delete commandDelegate;
    delete testDelegate;
}

// The order must match SwitchingMode, because comboBoxSelectedIndex compares the chosen position
// with OnOff.
QStringList Outputs::modeTexts()
{
    return {tr("Zapni/Vypni"), tr("Impulzní")};
}

void Outputs::installModeDelegate()
{
    // The texts are handed over when a delegate is built, so a language change needs a new one.
    // The old one goes by deleteLater, as the view still refers to it until the next lines replace
    // it.
    if (modeDelegate)
        modeDelegate->deleteLater();
    modeDelegate = new Framework::ComboBoxDelegate(modeTexts(), this);
    setItemDelegateForColumn(Mode, modeDelegate);
    connect(modeDelegate, &Framework::ComboBoxDelegate::currentIndexChanged, this,
            &Outputs::comboBoxSelectedIndex);
}

QString Outputs::helpText()
{
    return tr("Pokud je výstup využit zvláštní funkcí (např. Termostat), je jeho nastavení nepřístupné. Jeho "
              "nastavení se provádí v příslušné záložce.");
}

void Outputs::resizeColumns()
{
    resizeColumnsToContents();
    int width = std::max(TextColumnMinimum, columnWidth(OnCommand));
    setColumnWidth(OnCommand, width);
    width = std::max(width, columnWidth(OffCommand));
    setColumnWidth(OffCommand, width);
}

void Outputs::setConfigurationSource(int source)
{
    Framework::TableView::setConfigurationSource(source);
    if (!items)
        return;
    const bool live = source == SourceLocal || source == SourceRemote;
    for (int row = Rel1; row < RelayCount; ++row)
        items->setData(Test, row, live, Framework::Model::EnabledRole);
}

void Outputs::forgetPendingTests()
{
    QMutexLocker lock(&mutex);
    for (int row = Rel1; row < RelayCount; ++row) {
        if (!pendingTest[row].active)
            continue;
        // Cleared for a locked row too, though its button is left alone: lockRow works out the
        // button when the row is freed.
        pendingTest[row].active = false;
        if (items && !rowLocked(row))
            items->setData(Test, row, configurationSource() != SourceOffline, Framework::Model::EnabledRole);
    }
}

// Relays are numbered from 1 in the texts: row 0 gives ZAPNI1 and VYPNI1, row 1 ZAPNI2 and VYPNI2,
// before translation. Other columns give an empty string.
QString Outputs::defaultCommandText(int row, int column)
{
    if (column == OnCommand)
        return tr("ZAPNI") + QString::number(row + 1);
    if (column == OffCommand)
        return tr("VYPNI") + QString::number(row + 1);
    return {};
}

bool Outputs::rowLocked(int row) const
{
    return row == Rel1 ? thermostatActive : (thermometerActive || counterActive);
}

// Callers make sure items is set and do not hold the mutex, which is taken here. Unlocking enables
// the whole row, the time cell too, so callers set OnTime again afterwards.
void Outputs::lockRow(int row, bool locked)
{
    for (int column = Position; column <= Note; ++column)
        items->setData(column, row, !locked, Framework::Model::EnabledRole);
    // A freed row's test button stays off offline and while a press waits for its relay.
    if (!locked) {
        const bool offline = configurationSource() == SourceOffline;
        QMutexLocker lock(&mutex);
        items->setData(Test, row, !offline && !pendingTest[row].active, Framework::Model::EnabledRole);
    }
    const int flagRole = locked ? Framework::Model::SetFlagsRole : Framework::Model::ClearFlagsRole;
    for (int column = OnCommand; column <= Note; ++column)
        items->setData(column, row, int(Framework::Item::HideText), flagRole);
}

// The slot numbers differ from the inputs page: here 1 is the thermostat and 2 the thermometer,
// there it is the other way round.
void Outputs::specFunction1(bool on)
{
    if (!items) {
        thermostatActive = on;
        return;
    }
    const bool written = items->setData(Function, Rel1, LocalConnector::thermostatFunctionName(on),
                                        Framework::Model::StoredValueRole);
    qDebug() << "Zapis textu" << written;
    lockRow(Rel1, on);
    // Has to follow lockRow, which has just enabled the cell on a freed row: a relay in on/off
    // mode has no time to edit.
    items->setData(OnTime, Rel1, !on && items->data(Mode, Rel1, Qt::DisplayRole).toInt() != OnOff,
                   Framework::Model::EnabledRole);
    thermostatActive = on;
}

void Outputs::specFunction2(bool on)
{
    thermometerActive = on;
    if (!items)
        return;
    items->setData(Function, Rel2, LocalConnector::thermometerFunctionName(on),
                   Framework::Model::StoredValueRole);
    lockRow(Rel2, counterActive || thermometerActive);
    items->setData(OnTime, Rel2, !on && items->data(Mode, Rel2, Qt::DisplayRole).toInt() != OnOff,
                   Framework::Model::EnabledRole);
}

// While the thermometer is on, only the flag changes; specFunction2 reads it to decide on the lock
// when the thermometer goes off.
void Outputs::specFunction3(bool on)
{
    counterActive = on;
    if (!items || thermometerActive)
        return;
    lockRow(Rel2, on);
    items->setData(OnTime, Rel2, !on && items->data(Mode, Rel2, Qt::DisplayRole).toInt() != OnOff,
                   Framework::Model::EnabledRole);
    items->setData(Function, Rel2, LocalConnector::counterFunctionName(on),
                   Framework::Model::StoredValueRole);
}

void Outputs::comboBoxSelectedIndex(int row, int index)
{
    if (!items)
        return;
    const bool locked = rowLocked(row);
    items->setData(OnTime, row, index != OnOff && !locked, Framework::Model::EnabledRole);
    items->setData(Mode, row, !locked, Framework::Model::EnabledRole);
    if (index == OnOff) {
        // An on/off relay has no switching time.
        items->setData(OnTime, row, 0, Qt::EditRole);
    } else if (items->data(OnTime, row, Qt::DisplayRole).toLongLong() == 0) {
        // Impulse mode needs a time above zero. A relay going to on/off and back therefore ends
        // with 1000 ms, not its earlier time, while a nonzero time such as 5000 is kept.
        items->setData(OnTime, row, DefaultImpulseMs, Qt::EditRole);
    }
}

void Outputs::testButtonPressed(int row)
{
    if (row < Rel1 || row >= RelayCount)
        return;
    {
        QMutexLocker lock(&mutex);
        if (items) {
            // The state at the press is what the answer is measured against; a status repeating it
            // does not count.
            pendingTest[row] = {true, relayOn[row]};
            items->setData(Test, row, false, Framework::Model::EnabledRole);
        }
    }
    // Sent after the lock is released, since a slot may lead straight back to deviceStatusChanged,
    // which takes the same mutex. Row 0 goes out as relay 1.
    emit testButtonPressedSignal(row + 1);
}

void Outputs::deviceStatusChanged(moduleKQ_31::KQ31Status status)
{
    qDebug() << "Status!!!";
    QMutexLocker lock(&mutex);
    relayOn[Rel1] = status.relay1On;
    relayOn[Rel2] = status.relay2On;
    if (!items)
        return;
    for (int row = Rel1; row < RelayCount; ++row) {
        // Pressed with the relay off, the button waits through each status that says off and
        // returns with the first that says on.
        if (!pendingTest[row].active || relayOn[row] == pendingTest[row].stateAtPress)
            continue;
        // A locked row keeps its button off, but the wait ends all the same, so that unlocking can
        // enable it.
        if (!rowLocked(row))
            items->setData(Test, row, true, Framework::Model::EnabledRole);
        pendingTest[row].active = false;
    }
}

void Outputs::textSMSCommandEdited(int column, const QString& text)
{
    if (items)
        items->setData(column, Rel1, text, Qt::EditRole);
}

void Outputs::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QVector<int>& roles)
{
    // As on the inputs page: REL1's commands go to the thermostat page, without their echo.
    if (items && !forwarding && roles.contains(Qt::DisplayRole) && topLeft == bottomRight &&
        topLeft.row() == Rel1) {
        // Rolled back when the function returns; until then a write by textSMSCommandEdited still
        // reaches the base class but emits nothing.
        const QScopedValueRollback<bool> guard(forwarding, true);
        const int column = topLeft.column();
        if (column == OnCommand || column == OffCommand)
            emit textValueChanged(column, topLeft.data(Qt::DisplayRole).toString());
    }
    Framework::TableView::dataChanged(topLeft, bottomRight, roles);
}

void Outputs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        installModeDelegate();
    Framework::TableView::changeEvent(event);
}

} // namespace moduleKQ_31

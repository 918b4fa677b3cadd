/*
 * Table page whose live cells are blanked and shown again as the device goes away and comes back.
 * The connect and disconnect slots both go to showLiveValues, which writes flags into the model
 * and leaves the values themselves alone. Until one of them is called, the cells stay as the model
 * has them.
 */
#include "informations.h"

#include "item.h"
#include "model.h"
#include "readablecells.h"
#include "ui_informations.h"

#include <QEvent>
#include <QHeaderView>

namespace moduleKQ_31 {

namespace {

constexpr int ValueColumn = 1;
constexpr int SignalRow = 1;
// Supply, operator, credit, SMS count, battery, time, temperature, thermostat, counter.
const int LiveRows[] = {0, 6, 8, 9, 10, 11, 12, 13, 14};

} // namespace

Informations::Informations(QAbstractItemModel* model, QWidget* parent)
    : QWidget(parent), ui(new Ui::Informations)
{
    ui->setupUi(this);
    ui->tableView->setModel(model);
    Framework::makeReadOnlyCellsReadable(ui->tableView);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

Informations::~Informations()
{
    delete ui;
}

QString Informations::helpText()
{
    return tr("Zde naleznete veškeré informace o typu, verzi a stavu zařízení.");
}

void Informations::showLiveValues(bool shown)
{
    auto* model = qobject_cast<Framework::Model*>(ui->tableView->model());
    // A model of another class is still displayed, but its live values cannot be hidden.
    if (!model)
        return;
    // HideText is cleared to show and set to hide, cell by cell in the value column, so the other
    // columns stay as they are.
    const int flagRole = shown ? Framework::Model::ClearFlagsRole : Framework::Model::SetFlagsRole;
    for (int row : LiveRows)
        model->setData(ValueColumn, row, int(Framework::Item::HideText), flagRole);
    // The signal stays readable, on grey, while the unit is away.
    model->setData(ValueColumn, SignalRow, shown, Framework::Model::EnabledRole);
}

void Informations::connectDevice()
{
    showLiveValues(true);
}

void Informations::disconnectDevice()
{
    showLiveValues(false);
}

void Informations::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->tableView->horizontalHeader()->adjustSize();
    }
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_31

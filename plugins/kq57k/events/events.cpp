#include "events.h"

#include "checkboxdelegate.h"
#include "eventsproxymodel.h"
#include "lineeditdelegate.h"
#include "readablecells.h"
#include "ui_events.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>

namespace moduleKQ_57K {

namespace {

constexpr int DateColumn = 1;

// Date bounds alone do not count: the button tells that rows are left out by kind.
bool hasExclusions(const EventsFilterDialog::Filter& f)
{
    return !f.excludedInputs.isEmpty() || !f.excludedOutputs.isEmpty() || !f.excludedTypes.isEmpty() ||
           !f.excludedUsers.isEmpty();
}

} // namespace

Events::Events(QAbstractItemModel* eventsModel, QAbstractItemModel* usersModel, QWidget* parent)
    : QWidget(parent), ui(new Ui::Events), users(usersModel)
{
    ui->setupUi(this);

    loadButton = new QPushButton(tr("Načíst"), this);
    loadButton->hide();
    connect(loadButton, &QPushButton::clicked, this, &Events::loadEvents);

    ui->tableView->setItemDelegateForColumn(7, new Framework::CheckBoxDelegate(this));
    ui->tableView->setItemDelegateForColumn(2, new Framework::CheckBoxDelegate(this));
    ui->tableView->setItemDelegateForColumn(8, new Framework::LineEditDelegate(this));

    proxy = new EventsProxyModel(this);
    proxy->setSourceModel(eventsModel);
    ui->tableView->setModel(proxy);

    // The rows keep the order in which the link wrote them.
    ui->tableView->setSortingEnabled(false);
    Framework::makeReadOnlyCellsReadable(ui->tableView);
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int column : {0, 2, 3, 4, 5, 6, 7})
        ui->tableView->hideColumn(column);

    connect(ui->filterPushButton, &QPushButton::clicked, this, &Events::openFilter);
    connect(ui->colorizeButton, &QPushButton::toggled, proxy, &EventsProxyModel::setColorize);
    ui->colorizeButton->setChecked(true);
}

Events::~Events()
{
    delete ui;
}

QList<QAbstractButton*> Events::buttons()
{
    return {loadButton};
}

bool Events::validate()
{
    return true;
}

QString Events::helpText()
{
    return tr("Pomocí tlačítka Nastavení filtru lze omezit počet zobrazených událostí.");
}

void Events::updateFilterRange()
{
    setFilterSinceTo(false);
}

QAbstractItemModel* Events::exportModel() const
{
    if (isVisible())
        return ui->tableView->model();
    return proxy->sourceModel();
}

void Events::setLanguage(const QString& code)
{
    // Without a language (a page outside a session) the system's format stays.
    ui->tableView->setLocale(code.isEmpty() ? QLocale() : QLocale(code));
}

void Events::setFilterSinceTo(bool reset)
{
    if (!filterDialog)
        return;
    const QAbstractItemModel* model = ui->tableView->model();
    QDateTime earliest;
    QDateTime latest;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QDateTime date = model->index(row, DateColumn).data(Qt::DisplayRole).toDateTime();
        // Events from before the unit's clock was set carry 1 January 1970.
        if (!date.isValid() || date.date() == QDate(1970, 1, 1))
            continue;
        if (!earliest.isValid() || date < earliest)
            earliest = date;
        if (!latest.isValid() || latest < date)
            latest = date;
    }
    filterDialog->setSinceTo(earliest, latest, reset);
}

void Events::setFilter(EventsFilterDialog::Filter f)
{
    proxy->setFilter(f);
    ui->filterPushButton->setChecked(hasExclusions(f));
}

void Events::openFilter()
{
    if (!filterDialog) {
        filterDialog = new EventsFilterDialog(users, this);
        connect(filterDialog, &EventsFilterDialog::apply, this, &Events::setFilter);
        setFilterSinceTo(true);
    }
    // A click toggles the checkable button; it shows whether a filter is in force, not the click.
    const EventsFilterDialog::Filter current = proxy->filter();
    ui->filterPushButton->setChecked(hasExclusions(current));
    filterDialog->showFilter(current);
}

void Events::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        loadButton->setText(tr("Načíst"));
        // Event texts are translated when the records are decoded.
        if (!isHidden())
            emit loadEvents();
    }
    QWidget::changeEvent(event);
}

} // namespace moduleKQ_57K

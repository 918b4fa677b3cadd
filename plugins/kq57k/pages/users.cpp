/*
 * Shows the users in a sortable table under a two-level header. Two models are in play: the view
 * works on a sorting proxy, while itemModel keeps the source, which supplies colours, header texts
 * and the grouped header. The constructor builds the proxy, the header and the delegates in that
 * order, and a language change rebuilds the header texts. Columns for control by SMS or ringing
 * are shown or hidden per relay through showColumns, which edits the list of hidden columns and
 * applies it.
 */
#include "users.h"

#include "checkboxdelegate.h"
#include "hierarchicalheaderview.h"
#include "lineeditdelegate.h"
#include "model.h"
#include "readablecells.h"
#include "sortfilterproxymodel.h"
#include "spinboxdelegate.h"

#include <QEvent>
#include <QStandardItemModel>

namespace moduleKQ_57K {

namespace {

// The gaps leave room for the other inputs: activation reports take columns 3 to 6 for A to D,
// deactivation reports 7 to 10.
enum Column
{
    Position = 0,
    Name = 1,
    PhoneNumber = 2,
    ActivationReportA = 3,
    DeactivationReportA = 7,
    SmsControlX = 11,
    SmsControlY = 12,
    RingControlX = 13,
    RingControlY = 14,
    RingLimitX = 15,
    RingLimitY = 16,
    Note = 17,
    Trailing = 18,
};

constexpr int InputCount = 4;
constexpr int WideColumnMinimum = 150;

const char* const PhoneNumberPattern = "(^$|^\\+?\\d+$)";

} // namespace

// The base gets no model because the view must show the proxy, which does not exist yet at that
// point. itemModel stays null when the given model is of another kind, and colours and header
// groups are then left out.
Users::Users(QAbstractItemModel* model, QWidget* parent) : Framework::TableView(nullptr, parent)
{
    setObjectName(QStringLiteral("moduleKQ_57K::Users"));
    Framework::makeReadOnlyCellsReadable(this);
    itemModel = qobject_cast<Framework::Model*>(model);

    if (itemModel) {
        QHash<int, QColor> colours;
        // Columns 3 to 10 concern inputs and 11 to 16 relays; they use the same colours as the
        // Inputs and Outputs pages.
        for (int column = ActivationReportA; column < SmsControlX; ++column)
            colours.insert(column, QColor(212, 180, 195));
        for (int column = SmsControlX; column < Note; ++column)
            colours.insert(column, QColor(84, 239, 127));
        itemModel->setColumnColors(colours);
        itemModel->setCenteredColumns({Position});
    }

    proxy = new Framework::SortFilterProxyModel(this);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Rows are sorted only on request. With dynamic sorting, editing a name could move its row
    // away at once.
    proxy->setDynamicSortFilter(false);
    proxy->setSourceModel(model);

    header = new HierarchicalHeaderView(Qt::Horizontal, this);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    setHorizontalHeader(header);
    setModel(proxy);

    auto* text = new Framework::LineEditDelegate(this);
    for (int column : {Position, Name, Note})
        setItemDelegateForColumn(column, text);
    setItemDelegateForColumn(PhoneNumber,
                             new Framework::LineEditDelegate(QLatin1String(PhoneNumberPattern), this));
    // One check-box delegate per group of columns.
    const QList<QPair<int, int>> checkGroups{{ActivationReportA, DeactivationReportA},
                                             {DeactivationReportA, SmsControlX},
                                             {SmsControlX, RingLimitX}};
    // The second number of each pair is excluded, so {3, 7} covers columns 3 to 6 and the groups
    // join without overlap, ending at 14.
    for (const auto& group : checkGroups) {
        auto* check = new Framework::CheckBoxDelegate(this);
        for (int column = group.first; column < group.second; ++column)
            setItemDelegateForColumn(column, check);
    }
    auto* limit = new Framework::SpinBoxDelegate(this);
    setItemDelegateForColumn(RingLimitX, limit);
    setItemDelegateForColumn(RingLimitY, limit);

    // The proxy must already be set here, since buildHeaderModel hands model() to the header.
    buildHeaderModel();

    setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's current indicator; this call then fixes the
    // starting order.
    sortByColumn(Position, Qt::AscendingOrder);

    resizeColumns();
}

QString Users::helpText()
{
    return tr("Kliknutím na název sloupce seznam podle něj seřadíte. Držením CTRL (+Shift) + klikáním "
              "označíte více "
              "uživatelů, kterým hromadně změníte parametry.");
}

void Users::resizeColumns()
{
    resizeColumnsToContents();
    for (int column : {Name, PhoneNumber}) {
        if (columnWidth(column) < WideColumnMinimum)
            setColumnWidth(column, WideColumnMinimum);
    }
}

void Users::buildHeaderModel()
{
    if (!itemModel)
        return;

    // Each leaf is appended as a column of its own below the group's item, so the leaves lie side
    // by side.
    const auto group = [](const QString& text, const QStringList& leaves) {
        auto* top = new QStandardItem(text);
        for (const QString& leaf : leaves)
            top->appendColumn({new QStandardItem(leaf)});
        return top;
    };
    const auto plain = [this](int column) {
        return new QStandardItem(itemModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    };
    const QStringList inputs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D")};
    const QStringList relays{QStringLiteral("X"), QStringLiteral("Y")};
    Q_ASSERT(inputs.size() == InputCount);

    auto* headerModel = new QStandardItemModel(itemModel);
    // Read from left to right, the leaves must match Column: 3 plain, 4 and 4 for the inputs, 2, 2
    // and 2 for the relays, then 2 plain, which makes 19 for columns 0 to 18.
    headerModel->appendRow({plain(Position), plain(Name), plain(PhoneNumber),
                            group(tr("Report aktivace"), inputs), group(tr("Report deaktivace"), inputs),
                            group(tr("Ovládání výstupu SMS"), relays),
                            group(tr("Ovládání prozvoněním"), relays), group(tr("Limit ovládání"), relays),
                            plain(Note), plain(Trailing)});
    itemModel->setHeaderModel(headerModel);
    header->setModel(model());
}

void Users::showColumns(const QList<int>& columns, bool show)
{
    // A column hidden twice is listed twice. removeAll drops every entry, so a single show undoes
    // repeated hiding.
    for (int column : columns) {
        if (show)
            alwaysHiddenColumns.removeAll(column);
        else
            alwaysHiddenColumns.append(column);
    }
    applyColumnVisibility();
}

void Users::setCallControlEnabledForEverybody(bool relayX, bool show)
{
    // The limit goes with the ring control of the same relay: X handles columns 13 and 15, Y
    // handles 14 and 16.
    showColumns(relayX ? QList<int>{RingControlX, RingLimitX} : QList<int>{RingControlY, RingLimitY}, show);
}

void Users::setSmsControlEnabledForEverybody(bool relayX, bool show)
{
    showColumns({relayX ? SmsControlX : SmsControlY}, show);
    resizeColumns();
}

void Users::changeEvent(QEvent* event)
{
    // The header texts first: the view lays the header out again in its own handling.
    if (event->type() == QEvent::LanguageChange)
        buildHeaderModel();
    Framework::TableView::changeEvent(event);
}

} // namespace moduleKQ_57K

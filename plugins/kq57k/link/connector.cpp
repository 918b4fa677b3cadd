/*
 * Turns decoded events into cells of the parameter tree and registers the link's types for queued
 * signals. In the tree a section's children are its columns and a column's children its cells, so
 * a lookup goes from the root through section and column to the row. addEventRow() writes along
 * this path, while outputText() and inputText() follow it to find stored names.
 */
#include "connector.h"

#include "event.h"
#include "item.h"
#include "localconnector.h"

#include <QVariant>

#include <mutex>
#include <utility>

namespace moduleKQ_57K {

Connector::Connector(QObject* parent) : QObject(parent)
{
    registerLinkMetaTypes();
}

Connector::~Connector() = default;

namespace {

// Section and column indexes of the parameter tree that the direction texts read.
constexpr int InputsSection = 1;
constexpr int OutputsSection = 2;
constexpr int NamesColumn = 1;

// Passes a null item through, so the nested lookups need no check at each level.
Framework::Item* childAt(const Framework::Item* item, int index)
{
    return item ? item->children().value(index) : nullptr;
}

// The stored name of row index in the names column of a section, empty when there is none.
QString storedName(Framework::Item* root, int section, int index)
{
    const Framework::Item* cell = childAt(childAt(childAt(root, section), NamesColumn), index);
    return cell ? cell->storedValue().toString() : QString();
}

} // namespace

void Connector::addEventRow(Event* event, Framework::Item* eventsItem, int row)
{
    if (!event || !eventsItem)
        return;
    const QDateTime date = event->date();
    // The device counts from 1970 until its clock is set; such dates are left empty. An unset
    // clock read west of Greenwich falls on the last day of 1969.
    const bool unset = date.isValid() && date.date().year() <= 1970;
    QString direction;
    // A negative index means the event has none, and an output takes precedence over an input. The
    // parent of eventsItem serves as the root for the stored names.
    if (event->output() >= 0)
        direction = outputText(event->output(), eventsItem->parentItem());
    else if (event->input() >= 0)
        direction = inputText(event->input(), eventsItem->parentItem());

    // Each pair carries its own column number, so the order of the list does not decide where a
    // value lands. Column 0 takes the Event::Filter value, the type EventsProxyModel reads from
    // column 0 to filter and colour rows.
    const std::pair<int, QVariant> columns[] = {
        {0, QVariant::fromValue(event->filter())},
        {6, event->type()},
        {7, event->delivered()},
        {1, unset ? QVariant(QString()) : QVariant(date)},
        {2, event->synchronised()},
        {3, event->syncSource()},
        {4, int(event->sinceSync())},
        {5, event->timeZone()},
        {8, event->typeText()},
        {9, event->sources()},
        {10, direction},
        {11, event->details()},
    };
    for (const auto& column : columns) {
        if (Framework::Item* cell = childAt(childAt(eventsItem, column.first), row))
            cell->setValue(column.second);
    }
}

QString Connector::outputText(int index, Framework::Item* root)
{
    QString label = storedName(root, OutputsSection, index);
    // Without a stored name, index 0 gives X, 1 gives Y and 2 gives "2".
    if (label.isEmpty())
        label = index == 0 ? QStringLiteral("X") : index == 1 ? QStringLiteral("Y") : QString::number(index);
    return tr("výstup") + QLatin1Char(' ') + label;
}

QString Connector::inputText(int index, Framework::Item* root)
{
    QString label = storedName(root, InputsSection, index);
    // Inputs 0 to 3 become A to D, as 'A' + 2 is C; input 4 is shown as "4".
    if (label.isEmpty())
        label = index >= 0 && index < 4 ? QString(QLatin1Char(char('A' + index))) : QString::number(index);
    return tr("vstup") + QLatin1Char(' ') + label;
}

void registerLinkMetaTypes()
{
    static std::once_flag once;
    // Connectors may be constructed repeatedly and in different threads; call_once runs the
    // registrations a single time and makes a concurrent caller wait until they are done.
    std::call_once(once, [] {
        registerContractMetaTypes();
        qRegisterMetaType<Connector::ConnectionResult>("Connector::ConnectionResult");
        qRegisterMetaType<Connector::ConnectionResult>("ConnectionResult");
        qRegisterMetaType<Connector::Inputs>("Connector::Inputs");
        qRegisterMetaType<Connector::Outputs>("Connector::Outputs");
        qRegisterMetaType<LocalConnector::FirmwareUploadResult>("LocalConnector::FirmwareUploadResult");
        qRegisterMetaType<const QTimer*>("const QTimer*");
        qRegisterMetaType<Framework::Item*>("Framework::Item*");
    });
}

} // namespace moduleKQ_57K

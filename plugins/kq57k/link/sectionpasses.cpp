/*
 * Converts between the unit's key and value records and the item tree, in both directions.
 * planLoad() tells the caller which sections and separate keys to read, and fill() and
 * fillEvents() then put the replies into the items. For saving, collectChanges() walks the same
 * tree and turns items flagged Changed into command lines, grouped by section. Users, inputs and
 * outputs use one field table for both directions, so a column and its key are paired in a single
 * place. Sending and receiving are left to the caller.
 */
#include "sectionpasses.h"

#include "connector.h"
#include "event.h"
#include "item.h"

#include <QDebug>

#include <limits>

namespace moduleKQ_57K {
namespace SectionPasses {

namespace {

using Framework::Item;

// Decides how a column is converted. fillTable() switches on it for reading and writtenText() for
// writing, so a new kind needs a case in both, and the two must undo each other.
enum class Kind
{
    Text,     // "field = text"
    Report,   // "field=true", no blanks
    Flag,     // "field = true" when the value as integer is above 0
    Integer,  // "field = decimal"
    Function, // no field: 1 when the row's on-time is above 0; its edits go with the on-time
    OnTime,   // unit seconds, cell milliseconds
    Negated   // the unit's flag is the opposite of the cell
};

// Ties a column, counted from 0 among the section's children, to the part of the key after the
// record prefix. Column 1 of the first user is "config.user[1]." plus "name".
struct Field
{
    int column;
    const char* name;
    Kind kind;
};

const Field userFields[] = {
    {1, "name", Kind::Text},
    {2, "phone_number", Kind::Text},
    {3, "input_permissions[1].report_on", Kind::Report},
    {4, "input_permissions[2].report_on", Kind::Report},
    {5, "input_permissions[3].report_on", Kind::Report},
    {6, "input_permissions[4].report_on", Kind::Report},
    {7, "input_permissions[1].report_off", Kind::Report},
    {8, "input_permissions[2].report_off", Kind::Report},
    {9, "input_permissions[3].report_off", Kind::Report},
    {10, "input_permissions[4].report_off", Kind::Report},
    {11, "relay_permissions[1].can_sms", Kind::Flag},
    {12, "relay_permissions[2].can_sms", Kind::Flag},
    {13, "relay_permissions[1].can_call", Kind::Flag},
    {14, "relay_permissions[2].can_call", Kind::Flag},
    {15, "relay_permissions[1].usage_limit", Kind::Integer},
    {16, "relay_permissions[2].usage_limit", Kind::Integer},
};

// Column 5 has no entry, so it is neither filled nor collected by the table passes.
const Field inputFields[] = {
    {1, "name", Kind::Text},
    {2, "on_text", Kind::Text},
    {3, "off_text", Kind::Text},
    {4, "call_after_sms", Kind::Flag},
    {6, "turn_on_delay", Kind::Integer},
    {7, "turn_off_delay", Kind::Integer},
};

// Used by the table below and by the on-time case in fillTable(), which sets this column; both
// must mean the same one.
const int functionColumn = 2;
const Field outputFields[] = {
    {1, "name", Kind::Text},
    {functionColumn, "", Kind::Function},
    {3, "on_text", Kind::Text},
    {4, "off_text", Kind::Text},
    {5, "on_time", Kind::OnTime},
    {6, "use_call_permissions", Kind::Negated},
    {7, "use_sms_permissions", Kind::Negated},
};

const QString userPrefix = QStringLiteral("config.user[");
const QString inputPrefix = QStringLiteral("config.input[");
const QString relayPrefix = QStringLiteral("config.relay[");

// A half-open range over one of the constant arrays above; it owns nothing.
struct Table
{
    const Field* begin;
    const Field* end;
};

template <size_t N> Table tableOf(const Field (&fields)[N])
{
    return {fields, fields + N};
}

// Without a row count of its own, a section has as many rows as its longest column. Shorter
// columns then lack cells, which the callers check for.
int rowsOf(const Item* section)
{
    if (section->rowCount() > 0)
        return section->rowCount();
    int rows = 0;
    for (const Item* column : section->children())
        rows = qMax(rows, column->children().size());
    return rows;
}

// Rows count from 0 and the unit's records from 1: row 0 of the users gives "config.user[1].".
QString recordPrefix(const QString& prefix, int row)
{
    return prefix + QString::number(row + 1) + QStringLiteral("].");
}

// Tests the stored type, not whether a conversion would work, so a bool or a numeric string is not
// an integer here.
bool isInteger(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Keeps the value an int where it fits. 2147483 seconds are 2147483000 ms and stay an int; 2147484
// seconds pass the limit of 2147483647 and stay 64-bit.
QVariant fitted(qint64 value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

// A key the reply lacks reads as an empty value of the item's kind.
QVariant emptyLike(const QVariant& example)
{
    // The type matters because settingsValueText() picks the written form by it. An example of any
    // other type, an invalid one included, gives an empty string.
    switch (example.userType()) {
    case QMetaType::Bool:
        return false;
    case QMetaType::Double:
        return 0.0;
    default:
        return isInteger(example) ? QVariant(0) : QVariant(QString());
    }
}

void fillTable(Item* section, const QString& prefix, Table table, const Records& records)
{
    const int rows = rowsOf(section);
    for (int row = 0; row < rows; ++row) {
        const QString record = recordPrefix(prefix, row);
        for (const Field* field = table.begin; field != table.end; ++field) {
            // QList::value() returns null for a position out of range. A missing column ends the
            // whole pass, while a missing cell skips just that cell.
            Item* column = section->children().value(field->column);
            if (!column) {
                qDebug() << "Column" << field->column << "does not exist!";
                return;
            }
            Item* cell = column->children().value(row);
            if (!cell) {
                qDebug() << "Row" << row << "column" << field->column << "does not exist!";
                continue;
            }
            // A missing key gives an invalid QVariant, which reads below as empty text, false or
            // 0.
            const QVariant value = records.config.value(record + QLatin1String(field->name));
            switch (field->kind) {
            case Kind::Text:
                cell->setValue(value.toString());
                break;
            case Kind::Report:
            case Kind::Flag:
                cell->setValue(value.toBool());
                break;
            case Kind::Integer:
                // Integer types are passed on unchanged, so unsigned and 64-bit values are not cut
                // to int; other types go through toInt().
                cell->setValue(isInteger(value) ? value : QVariant(value.toInt()));
                break;
            case Kind::Function:
                break; // set with the on-time of its row
            case Kind::OnTime: {
                // 3 seconds put 3000 in the cell, enable it and set the function to 1. With 0 the
                // cell holds 0 and is disabled, and the function is 0.
                const qint64 seconds = value.toLongLong();
                cell->setValue(fitted(seconds * 1000));
                // A relay without on-time is switched on and off, not pulsed.
                cell->setEnabled(seconds > 0);
                if (Item* functions = section->children().value(functionColumn)) {
                    if (Item* function = functions->children().value(row))
                        function->setValue(seconds > 0 ? 1 : 0);
                }
                break;
            }
            case Kind::Negated:
                // Because of the negation, a key missing from the reply sets the cell to true.
                cell->setValue(!value.toBool());
                break;
            }
        }
    }
}

void fillSettings(Item* section, const Records& records)
{
    for (Item* group : section->children()) {
        for (Item* item : group->children()) {
            // An item with its own command was read separately, and its children are not looked
            // at. If its key is missing it keeps its value, whereas a missing child key below
            // resets the child to an empty value.
            if (!item->command().isEmpty()) {
                const auto found = records.separate.constFind(item->command());
                if (found != records.separate.constEnd())
                    item->setValue(found.value());
                continue;
            }
            for (Item* child : item->children()) {
                if (child->command().isEmpty())
                    continue;
                const auto found = records.config.constFind(child->command());
                child->setValue(found != records.config.constEnd() ? found.value()
                                                                   : emptyLike(child->defaultValue()));
            }
        }
    }
}

void fillTexts(Item* section, const Records& records)
{
    // Column 0 carries the keys as item commands and column 1 the texts; the two are matched by
    // row index.
    Item* names = section->children().value(0);
    Item* values = section->children().value(1);
    if (!names || !values) {
        qDebug() << "Column" << (names ? 1 : 0) << "does not exist!";
        return;
    }
    for (Item* name : names->children()) {
        Item* value = values->children().value(name->index());
        if (!value) {
            qDebug() << "Row" << name->index() << "column" << 1 << "does not exist!";
            continue;
        }
        value->setValue(records.config.value(name->command()).toString());
    }
}

void fillInformations(Item* section, const Records& records)
{
    const QString phone =
        records.config.value(QStringLiteral("config.system.device_phone_number")).toString();
    // An unknown phone number leaves the cell as it is instead of clearing it.
    if (phone.isEmpty())
        return;
    Item* values = section->children().value(1);
    Item* cell = values ? values->children().value(11) : nullptr;
    if (!cell) {
        qDebug() << "Row" << 11 << "column" << 1 << "does not exist!";
        return;
    }
    cell->setValue(phone);
}

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The reverse of the conversions in fillTable(). An on-time cell of 3000 gives "on_time = 3", with
// any rest below a second dropped, and a negated cell that is false gives "use_call_permissions =
// true".
QString writtenText(const Field& field, const QVariant& value)
{
    const QString name = QLatin1String(field.name);
    switch (field.kind) {
    case Kind::Text:
        return name + QStringLiteral(" = ") + value.toString();
    case Kind::Report:
        return name + QLatin1Char('=') + boolText(value.toBool());
    case Kind::Flag:
        return name + QStringLiteral(" = ") + boolText(value.toInt() > 0);
    case Kind::Integer:
        return name + QStringLiteral(" = ") + decimal(value);
    case Kind::OnTime:
        return name + QStringLiteral(" = ") + QString::number(value.toLongLong() / 1000);
    case Kind::Negated:
        return name + QStringLiteral(" = ") + boolText(value.toInt() <= 0);
    case Kind::Function:
        break;
    }
    // Reached for the function kind only, which collectTable() skips before it calls this.
    return QString();
}

// Collects a line for each changed cell, in row order. A missing column or cell clears the
// complete flag, so the caller can tell a partial result from one without changes; lines found
// before a missing column are still returned.
SectionLines collectTable(const Item* section, const QString& prefix, Table table)
{
    SectionLines out;
    out.section = section->index();
    const int rows = rowsOf(section);
    for (int row = 0; row < rows; ++row) {
        const QString record = recordPrefix(prefix, row);
        for (const Field* field = table.begin; field != table.end; ++field) {
            const Item* column = section->children().value(field->column);
            if (!column) {
                qDebug() << "Column" << field->column << "does not exist!";
                out.complete = false;
                return out;
            }
            const Item* cell = column->children().value(row);
            if (!cell) {
                qDebug() << "Row" << row << "column" << field->column << "does not exist!";
                out.complete = false;
                continue;
            }
            // The function has no line of its own; it stays an edit until the unit took the save.
            if (field->kind == Kind::Function || !cell->flags().testFlag(Item::Changed))
                continue;
            // A changed name in the second input row gives "config.input[2].name = Gate", without
            // quotes, unlike the settings and texts.
            out.lines += record + writtenText(*field, cell->value(true));
        }
    }
    return out;
}

// Goes through the tree at any depth, so it reaches both the items with their own command and the
// children that fillSettings() fills. Lines of children come before that of their parent.
void collectSettings(const Item* item, QStringList& lines)
{
    for (const Item* child : item->children())
        collectSettings(child, lines);
    if (!item->command().isEmpty() && item->flags().testFlag(Item::Changed))
        lines += item->command() + QStringLiteral(" = ") + settingsValueText(item->value(true));
}

SectionLines collectTexts(const Item* section)
{
    SectionLines out;
    out.section = section->index();
    const Item* names = section->children().value(0);
    const Item* values = section->children().value(1);
    if (!names || !values) {
        qDebug() << "Column" << (names ? 1 : 0) << "does not exist!";
        out.complete = false;
        return out;
    }
    for (const Item* name : names->children()) {
        // Uses the same pairing by row index as fillTexts(); the key comes from the name item, the
        // flag and text from the value item.
        const Item* value = values->children().value(name->index());
        if (value && value->flags().testFlag(Item::Changed))
            out.lines +=
                name->command() + QStringLiteral(" = \"") + value->value(true).toString() + QLatin1Char('"');
    }
    return out;
}

} // namespace

QString decimal(const QVariant& value)
{
    // Unsigned values take their own path because the signed conversion would turn the largest
    // 64-bit ones negative.
    if (value.userType() == QMetaType::UInt || value.userType() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}

QString settingsValueText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return boolText(value.toBool());
    case QMetaType::Double:
        // Fractional settings are written in thousandths with up to six significant digits: 1.5
        // becomes "1500" and 0.25 becomes "250".
        return QString::number(value.toDouble() * 1000, 'g', 6);
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    default:
        return isInteger(value) ? decimal(value) : QString();
    }
}

LoadPlan planLoad(const Item* topItem)
{
    LoadPlan plan;
    for (Item* section : topItem->children()) {
        // The range test relies on Users being the lowest and Events the highest of the section
        // indexes to load.
        if (section->index() < Users || section->index() > Events)
            continue;
        plan.sections += section->index();
        // Events are handed over as an item because fillEvents() fills them from raw records, not
        // from keys.
        if (section->index() == Events)
            plan.events = section;
        if (section->index() != Settings)
            continue;
        // Gathers the same items that fillSettings() later looks up in the separate records, so
        // the two loops must agree on which items count.
        for (const Item* group : section->children()) {
            for (const Item* item : group->children()) {
                if (!item->command().isEmpty())
                    plan.separateKeys += item->command();
            }
        }
    }
    return plan;
}

void fillEvents(Item* eventsItem, const QVector<QVector<quint8>>& records)
{
    // The rows are set up before any is filled. No records means no rows.
    eventsItem->setRowCount(records.size());
    for (int row = 0; row < records.size(); ++row) {
        // The event lives for one pass of the loop, so addEventRow() must not keep the pointer.
        Event event(records.at(row));
        Connector::addEventRow(&event, eventsItem, row);
    }
}

void fill(Item* topItem, int section, const Records& records)
{
    // Here the section number is the position among the top item's children; a section that is not
    // there is skipped silently.
    Item* item = topItem->children().value(section);
    if (!item)
        return;
    switch (section) {
    case Users:
        fillTable(item, userPrefix, tableOf(userFields), records);
        break;
    case Inputs:
        fillTable(item, inputPrefix, tableOf(inputFields), records);
        break;
    case Outputs:
        // Read under the section's own key, written under the fixed one.
        fillTable(item, item->command() + QLatin1Char('['), tableOf(outputFields), records);
        break;
    case Settings:
        fillSettings(item, records);
        break;
    case Texts:
        fillTexts(item, records);
        break;
    case Informations:
        fillInformations(item, records);
        break;
    // Events end up here and stay untouched, since fillEvents() handles them.
    default:
        break;
    }
}

// Each section handled here adds an entry even when nothing changed, so an entry with no lines is
// normal. Informations and events are not written back and add none.
QList<SectionLines> collectChanges(const Item* topItem)
{
    QList<SectionLines> all;
    for (const Item* section : topItem->children()) {
        switch (section->index()) {
        case Users:
            all += collectTable(section, userPrefix, tableOf(userFields));
            break;
        case Inputs:
            all += collectTable(section, inputPrefix, tableOf(inputFields));
            break;
        case Outputs:
            all += collectTable(section, relayPrefix, tableOf(outputFields));
            break;
        case Settings: {
            SectionLines settings;
            settings.section = Settings;
            collectSettings(section, settings.lines);
            all += settings;
            break;
        }
        case Texts:
            all += collectTexts(section);
            break;
        default:
            break;
        }
    }
    return all;
}

} // namespace SectionPasses
} // namespace moduleKQ_57K

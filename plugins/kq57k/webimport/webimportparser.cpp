/*
 * Imports a web form page into the configuration tree. parse() patches the page into well-formed
 * XML, gathers its named fields into a hash and hands them to apply(), which writes them to the
 * tree items. Fields that map to one item are written as they are met; users, output times and
 * tick boxes are spread over several keys, so they are collected first and written after the loop.
 * The tree is not touched when the XML cannot be read or holds no filled field. Items are
 * addressed by child index, so the constants below must match the tree's layout.
 */
#include "webimportparser.h"

#include "item.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <array>
#include <limits>

namespace moduleKQ_57K {

namespace {

using Framework::Item;

// Sections by their place under the root, as the description creates them.
enum Section
{
    Users = 0,
    Inputs = 1,
    Outputs = 2,
    Settings = 3
};

// Columns of the users table.
enum UserColumn
{
    // OnReportsA and OffReportsA each open a run of four columns, one per input: 3 to 6 and 7 to
    // 10.
    Numbers = 2,
    OnReportsA = 3,
    OffReportsA = 7,
    CallsX = 13,
    CallsY = 14,
    LimitsX = 15,
    LimitsY = 16
};

// Columns of the inputs and outputs tables, groups and items of the settings form.
const int OnReports = 2, OffReports = 3, RingAfterSendSms = 4;
const int Functions = 2, OnCommands = 3, OffCommands = 4, OnTimes = 5;
// FirstOption opens a run of six items, 4 to 9, in the first settings group.
const int SettingsGroup = 0, CreditGroup = 2, FirstOption = 4;

// Limits run to 99: a value outside a byte is kept at 255, so its cell shows it invalid
// instead of wrapping to a valid-looking number.
const int LimitOutOfRange = 255;
const int ImpulseFunction = 1, SwitchFunction = 0;

// What the page says about one phone number, merged from the call lists of both outputs and the
// report lists of the four inputs.
struct User
{
    bool callX = false;
    bool callY = false;
    quint8 limitX = 0;
    quint8 limitY = 0;
    std::array<bool, 4> reports{};
};

struct Output
{
    // Sum of the hour, minute and second fields.
    qint64 seconds = 0;
    // Tells a time given as zero from a time the page does not give at all.
    bool seen = false;
};

// An index outside the list yields null, just as a null parent does.
Item* child(Item* parent, int index)
{
    return parent ? parent->children().value(index) : nullptr;
}

// Walks down one level per index. Once a level is missing the result stays null to the end, and
// write() then skips the value, so callers need no checks of their own.
Item* below(Item* from, std::initializer_list<int> indexes)
{
    for (int index : indexes)
        from = child(from, index);
    return from;
}

// A missing item only skips its value.
void write(Item* item, const QVariant& value)
{
    if (item)
        item->setCurrentValueAgainstDefault(value);
}

// Integers take the tree's number form: int when they fit, else 64 bits.
QVariant integer(qint64 value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return value;
}

// Text that is no number, or one too long for 64 bits, counts as 0.
qint64 decimal(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// "99" gives 99, "300" and "-1" give 255, and text that is no number gives 0.
quint8 limit(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok) {
        // A number too long for 64 bits is out of range, not "no number".
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        return digits.match(text).hasMatch() ? LimitOutOfRange : 0;
    }
    return value < 0 || value > 255 ? LimitOutOfRange : quint8(value);
}

// Computes value * factor + addend, stopping at the ends of the 64-bit range instead of
// overflowing.
qint64 saturated(qint64 value, qint64 factor, qint64 addend)
{
    qint64 product = 0;
    qint64 sum = 0;
    // The sign of an overflowing product follows from its factors: unlike signs run to the
    // minimum, like signs to the maximum.
    const qint64 bound =
        (value < 0) != (factor < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (__builtin_mul_overflow(value, factor, &product))
        product = bound;
    // An addition can overflow only when both operands have the same sign, so the product's sign
    // alone tells the direction.
    if (__builtin_add_overflow(product, addend, &sum))
        sum = product < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

QStringList lines(const QString& value)
{
    return value.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// The link sends a value as one line and the unit keeps it without its line breaks: the tree
// takes it the same way, so that a save leaves the unit and the tree in agreement.
QString oneLine(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

// The reader's message without the names it quotes from the page.
QString readerError(const QXmlStreamReader& reader)
{
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    return reader.errorString().replace(quoted, QStringLiteral("'…'"));
}

// Keys whose text goes into one item as it stands: section, then the path below it.
struct TextKey
{
    const char* key;
    int section;
    std::array<int, 3> path; // -1: no further level
};

// An entry reads as section, group, row: "ARY" goes to the outputs section, group 3, row 1. The
// settings entries go one level deeper.
const TextKey textKeys[] = {
    {"NPC", Settings, {SettingsGroup, 2, 0}}, {"STS", Settings, {SettingsGroup, 3, 0}},
    {"ARX", Outputs, {OnCommands, 0, -1}},    {"ARY", Outputs, {OnCommands, 1, -1}},
    {"DRX", Outputs, {OffCommands, 0, -1}},   {"DRY", Outputs, {OffCommands, 1, -1}},
    {"ATA", Inputs, {OnReports, 0, -1}},      {"ATB", Inputs, {OnReports, 1, -1}},
    {"ATC", Inputs, {OnReports, 2, -1}},      {"ATD", Inputs, {OnReports, 3, -1}},
    {"DTA", Inputs, {OffReports, 0, -1}},     {"DTB", Inputs, {OffReports, 1, -1}},
    {"DTC", Inputs, {OffReports, 2, -1}},     {"DTD", Inputs, {OffReports, 3, -1}},
};

// In these three lists the position of a key is the input or option number that apply() uses as an
// index, so the order must not change.
const char* const reportKeys[] = {"TNA", "TNB", "TNC", "TND"};
const char* const ringKeys[] = {"DNA", "DNB", "DNC", "DND"};
const char* const optionKeys[] = {"DIPa", "DIPb", "DIPc", "DIPd", "DIPe", "DIPf"};

// Position of the key in the list, compared exactly and with case, or -1 when it is not there.
int indexOf(const QString& key, const char* const* keys, int count)
{
    for (int i = 0; i < count; ++i) {
        if (key == QLatin1String(keys[i]))
            return i;
    }
    return -1;
}

} // namespace

// The page is taken by value because the repairs below edit it in place.
bool WebImportParser::parse(QByteArray page, Framework::Item* root)
{
    // XML allows a single top-level element, so the page's fields are wrapped in one root.
    page.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>");
    // The service's form leaves these elements open; each is closed where its line ends.
    page.replace("\"></fieldset>", "\"/></fieldset>");
    // Only a tag that ends right after its name attribute, directly before the line break, is
    // closed here.
    page.replace("]\">\n", "]\"/>\n");
    // A bare "checked" is not valid XML. Replacing it also gives a ticked box the value "true",
    // which apply() looks for; an unticked box ends up with no value and is not stored.
    page.replace("checked>\n", "value=\"true\"/>\n");
    page.append("</root>");

    QHash<QString, QString> values;
    // Key and value outlive a single token, because an element's text arrives after its start tag.
    // The end tag clears both, so a value cannot slip to the next field.
    QString key;
    QString value;
    QXmlStreamReader reader(page);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            key.clear();
            value.clear();
        } else if (reader.isCharacters()) {
            // A lone line break between tags is layout, not a value.
            value = reader.text() == QLatin1String("\n") ? QString() : reader.text().toString();
        } else if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (attribute.name() == QLatin1String("name")) {
                    // Field names are written "c[KEY]".
                    const QStringRef name = attribute.value();
                    // Drops the two leading characters and the last one: "c[STN]" has six, so
                    // three are kept from position 2, giving "STN".
                    key = name.size() > 3 ? name.mid(2, name.size() - 3).toString() : QString();
                } else if (attribute.name() == QLatin1String("value")) {
                    value = attribute.value().toString();
                }
            }
        }
        // Checked after every token, so the pair is stored as soon as both halves are known. A
        // later value for the same key replaces the earlier one, and empty values are not stored.
        if (!key.isEmpty() && !value.isEmpty())
            values.insert(key, value);
    }
    // The page holds the programming code: only the reader's verdict is logged.
    if (reader.hasError()) {
        // The position refers to the patched page, whose first line is longer by the text put in
        // front.
        qDebug().noquote() << readerError(reader) << reader.lineNumber() << reader.columnNumber();
        return false;
    }
    if (values.isEmpty())
        return false;
    apply(values, root);
    return true;
}

// The hash has no fixed order, so nothing here may depend on which key comes first. The values are
// changed in place while they are cleaned.
void WebImportParser::apply(QHash<QString, QString>& values, Framework::Item* root)
{
    // Sorted by number as text, which gives the rows a repeatable order whatever the hash order:
    // "10" comes before "9".
    QMap<QString, User> users;
    Output outputs[2];
    // A box without a stored value counts as off; both arrays are written in full at the end.
    bool rings[4] = {};
    bool options[6] = {};

    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString& key = it.key();
        QString& value = it.value();

        bool known = false;
        for (const TextKey& textKey : textKeys) {
            if (key != QLatin1String(textKey.key))
                continue;
            known = true;
            Item* section = child(root, textKey.section);
            if (!section)
                return;
            Item* item = section;
            // A -1 stays on the level reached so far.
            for (int index : textKey.path)
                item = index < 0 ? item : child(item, index);
            value = oneLine(value);
            // Text that consisted of line breaks alone leaves the item as it was.
            if (!value.isEmpty())
                write(item, value);
        }
        if (known)
            continue;

        if (key == QLatin1String("STN")) {
            Item* settings = child(root, Settings);
            if (!settings)
                return;
            value = oneLine(withoutBlanks(value));
            const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (parts.size() >= 1)
                write(below(settings, {SettingsGroup, 0, 0}), parts.at(0));
            if (parts.size() >= 2)
                write(below(settings, {SettingsGroup, 1, 0}), parts.at(1));
        } else if (key == QLatin1String("CRD")) {
            Item* settings = child(root, Settings);
            if (!settings)
                return;
            value = oneLine(withoutBlanks(value));
            const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The four values belong together: with fewer, none is written.
            if (parts.size() < 4)
                continue;
            // The page's order differs from the tree's. From "a,10,20,30" item 0 takes a, item 2
            // takes 10, item 3 takes 20 and item 1 takes 30.
            write(below(settings, {CreditGroup, 0, 0}), parts.at(0));
            write(below(settings, {CreditGroup, 2, 0}), integer(decimal(parts.at(1))));
            write(below(settings, {CreditGroup, 3, 0}), integer(decimal(parts.at(2))));
            write(below(settings, {CreditGroup, 1, 0}), integer(decimal(parts.at(3))));
        } else if (key == QLatin1String("ALDX") || key == QLatin1String("ALDY")) {
            const bool x = key.endsWith(QLatin1Char('X'));
            for (const QString& line : lines(value)) {
                // Empty parts are kept here, so there is a part 0 even for a line of blanks.
                const QStringList parts = withoutBlanks(line).split(QLatin1Char(','));
                // The first mention of a number creates its entry and later mentions find it, so
                // one number ends up in one row. A line without a comma permits the call and
                // leaves the limit at 0.
                User& user = users[parts.at(0)];
                if (parts.size() >= 2)
                    (x ? user.limitX : user.limitY) = limit(parts.at(1));
                (x ? user.callX : user.callY) = true;
            }
        } else if (const int report = indexOf(key, reportKeys, 4); report >= 0) {
            // Each line is one number to be told about this input.
            for (const QString& line : lines(value))
                users[withoutBlanks(line)].reports[report] = true;
        } else if (key.size() == 4 && key.startsWith(QLatin1String("TM")) &&
                   (key.at(2) == QLatin1Char('X') || key.at(2) == QLatin1Char('Y'))) {
            const QChar unit = key.at(3);
            // The last letter of the key is the unit; with any other letter the field is skipped.
            const qint64 factor = unit == QLatin1Char('h')   ? 3600
                                  : unit == QLatin1Char('m') ? 60
                                  : unit == QLatin1Char('s') ? 1
                                                             : 0;
            if (factor == 0)
                continue;
            Output& output = outputs[key.at(2) == QLatin1Char('X') ? 0 : 1];
            // The units add up in whatever order they come: 1 h, 30 min and 5 s make 3600 + 1800 +
            // 5 = 5405 seconds.
            output.seconds = saturated(decimal(value), factor, output.seconds);
            output.seen = true;
        } else if (const int ring = indexOf(key, ringKeys, 4); ring >= 0) {
            rings[ring] = value == QLatin1String("true");
        } else if (const int option = indexOf(key, optionKeys, 6); option >= 0) {
            options[option] = value == QLatin1String("true");
        }
    }

    // A page that names no users leaves the table as it is.
    if (!users.isEmpty()) {
        Item* section = child(root, Users);
        if (!section)
            return;
        int row = 0;
        for (auto it = users.constBegin(); it != users.constEnd(); ++it, ++row) {
            const User& user = it.value();
            write(below(section, {Numbers, row}), it.key());
            write(below(section, {CallsX, row}), user.callX);
            write(below(section, {CallsY, row}), user.callY);
            write(below(section, {LimitsX, row}), int(user.limitX));
            write(below(section, {LimitsY, row}), int(user.limitY));
            for (int input = 0; input < 4; ++input) {
                // The page has one list per input, so it sets both the on and the off report:
                // input 2 goes to columns 5 and 9.
                write(below(section, {OnReportsA + input, row}), user.reports[input]);
                write(below(section, {OffReportsA + input, row}), user.reports[input]);
            }
        }
    }

    for (int row = 0; row < 2; ++row) {
        // An output without a time field keeps its function and its time.
        if (!outputs[row].seen)
            continue;
        Item* section = child(root, Outputs);
        if (!section)
            return;
        // Milliseconds in 64 bits: an over-long time stays visibly above the item's maximum.
        const qint64 milliseconds = saturated(outputs[row].seconds, 1000, 0);
        // The page's time decides the function: 5 seconds make an impulse output with 5000 ms, a
        // total of zero makes a switch output.
        write(below(section, {Functions, row}), outputs[row].seconds != 0 ? ImpulseFunction : SwitchFunction);
        write(below(section, {OnTimes, row}), integer(milliseconds));
    }

    Item* inputs = child(root, Inputs);
    if (!inputs)
        return;
    // Unlike the users and outputs, these rows are written even when the page has no such key,
    // which turns them off.
    for (int row = 0; row < 4; ++row)
        write(below(inputs, {RingAfterSendSms, row}), rings[row]);

    Item* settings = child(root, Settings);
    if (!settings)
        return;
    // The options sit directly in the group, one level higher than the text settings, so the path
    // has two steps.
    for (int option = 0; option < 6; ++option)
        write(below(settings, {SettingsGroup, FirstOption + option}), options[option]);
}

} // namespace moduleKQ_57K

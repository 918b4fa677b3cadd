/*
 * Translates between the flat bytes of a unit's configuration image and the item tree shown to the
 * user. Loading and saving walk the tree, not the image: a cell finds its field by its column
 * index, a setting by its command, and its row picks the record or text slot. All conversion then
 * goes through readField() and writeField(), which depend only on offset, size and kind. Nothing
 * is kept between calls. Offsets are not checked against the image, so it must have its full
 * length before a call.
 */
#include "configimage.h"

#include "item.h"

#include <QDebug>

#include <iterator>
#include <limits>

namespace moduleKQ_57K {
namespace ConfigImage {

namespace {

using Framework::Item;

// Starts at the highest byte and shifts down to the lowest: the bytes 10 27 give 0x27, then
// 0x2710, which is 10000. The result has 32 bits, so size may be at most 4.
quint32 readUnsigned(const QByteArray& image, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(image.at(offset + i));
    return value;
}

// Stores the low byte first and drops whatever does not fit into size bytes: 300 (0x12C) in one
// byte becomes 0x2C, which is 44.
void writeUnsigned(QByteArray& image, int offset, int size, quint64 value)
{
    for (int i = 0; i < size; ++i)
        image[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Numbers keep the item's type where it has one: check boxes hold booleans.
QVariant flagLike(bool set, quint8 byte, const QVariant& like)
{
    if (like.userType() == QMetaType::Bool)
        return set;
    return int(byte);
}

// The default value decides the type; the current value counts only where no default is set.
QVariant typeOf(const Item* item)
{
    return item->defaultValue().isValid() ? item->defaultValue() : item->value();
}

struct Section
{
    int offset;
    int recordSize;
    int records;
};

template <size_t N>
void loadTable(const QByteArray& image, Item* section, const Section& layout, const Field (&fields)[N])
{
    for (Item* column : section->children()) {
        const Field* field = nullptr;
        // Each column occurs at most once in a table, so running to the end without stopping still
        // finds the only match.
        for (const Field& candidate : fields)
            field = candidate.column == column->index() ? &candidate : field;
        if (!field)
            continue;
        for (Item* cell : column->children()) {
            const int row = cell->index();
            // Rows beyond the table are left alone; their offset would fall into the next section
            // of the image.
            if (row < 0 || row >= layout.records)
                continue;
            // The on-time of output row 1 (column 5) lies at 5600 + 1 * 98 + 93 = 5791.
            const int offset = layout.offset + row * layout.recordSize + field->offset;
            cell->setValue(readField(image, offset, field->size, field->kind, typeOf(cell)));
            if (field->kind != Kind::OnTime)
                continue;
            // An output without on-time is switched, not pulsed.
            const bool pulsed = readUnsigned(image, offset, field->size) > 0;
            // The image has no field for the function, so it is derived from the on-time of the
            // same row: 1 for pulsed, 0 for switched.
            if (Item* functions = section->children().value(outputFunctionColumn)) {
                if (Item* function = functions->children().value(row))
                    function->setValue(pulsed ? 1 : 0);
            }
            if (!pulsed)
                cell->setEnabled(false);
        }
    }
}

// A column without a field (the outputs' function, which goes with the on-time) writes nothing.
template <size_t N>
void saveTable(QByteArray& image, Item* section, const Section& layout, const Field (&fields)[N])
{
    for (Item* column : section->children()) {
        const Field* field = nullptr;
        for (const Field& candidate : fields)
            field = candidate.column == column->index() ? &candidate : field;
        if (!field)
            continue;
        for (Item* cell : column->children()) {
            const int row = cell->index();
            if (row < 0 || row >= layout.records)
                continue;
            const int offset = layout.offset + row * layout.recordSize + field->offset;
            writeField(image, offset, field->size, field->kind, cell->value(true));
        }
    }
}

const SystemField* systemField(const QString& command)
{
    // Cuts the 14 characters of "config.system.", so "config.system.gprs.apn" is looked up as
    // "gprs.apn". The prefix itself is not compared.
    const QString key = command.mid(14);
    for (const SystemField& field : systemFields) {
        if (key == QLatin1String(field.command))
            return &field;
    }
    return nullptr;
}

// Every item of the settings section that carries a command: items of a group, or the
// children of a group's item without one.
template <typename F> void forEachSetting(Item* section, F f)
{
    for (Item* group : section->children()) {
        for (Item* item : group->children()) {
            if (!item->command().isEmpty()) {
                f(item);
                continue;
            }
            for (Item* child : item->children()) {
                if (!child->command().isEmpty())
                    f(child);
            }
        }
    }
}

Item* column(Item* section, int index)
{
    return section ? section->children().value(index) : nullptr;
}

} // namespace

QVariant readField(const QByteArray& image, int offset, int size, Kind kind, const QVariant& like)
{
    switch (kind) {
    case Kind::Unsigned: {
        const quint32 value = readUnsigned(image, offset, size);
        // A four-byte value above 2147483647 goes out as qint64, since as an int it would turn
        // negative.
        if (value > quint32(std::numeric_limits<int>::max()))
            return qint64(value);
        return int(value);
    }
    case Kind::UnsignedLong:
        return readUnsigned(image, offset, size);
    case Kind::Signed:
        // Reinterprets the 32 bits, so FF FF FF FF reads as -1. This needs a four-byte field: a
        // shorter one would not have its sign extended.
        return qint32(readUnsigned(image, offset, size));
    case Kind::Flag: {
        // An item that is not boolean gets the byte itself, so a 2 stays 2 here, although writing
        // it back stores 1.
        const quint8 byte = quint8(image.at(offset));
        return flagLike(byte != 0, byte, like);
    }
    case Kind::InvertedFlag:
        return image.at(offset) == 0;
    case Kind::Text: {
        const QByteArray field = image.mid(offset, size);
        // The text ends at the first zero byte and what follows is ignored; without a zero the
        // whole field is the text.
        const int end = field.indexOf('\0');
        return QString::fromUtf8(end < 0 ? field : field.left(end));
    }
    case Kind::OnTime:
        // Two bytes of seconds give at most 65535000 ms, which still fits an int.
        return int(readUnsigned(image, offset, size) * 1000);
    }
    return QVariant();
}

bool writeField(QByteArray& image, int offset, int size, Kind kind, const QVariant& value)
{
    switch (kind) {
    case Kind::Unsigned:
    case Kind::UnsignedLong:
    case Kind::Signed:
        // Going through a signed 64-bit number keeps negative values intact: -1 is stored as FF FF
        // FF FF. A value that does not convert to a number is stored as 0.
        writeUnsigned(image, offset, size, quint64(value.toLongLong()));
        return true;
    case Kind::Flag:
        image[offset] = value.toBool() ? 1 : 0;
        return true;
    case Kind::InvertedFlag:
        image[offset] = value.toBool() ? 0 : 1;
        return true;
    case Kind::Text: {
        const QByteArray text = value.toString().toUtf8();
        // The zero byte needs room too, so a 31-byte field takes at most 30 bytes of UTF-8, and
        // fewer characters when some are accented. The check comes before any write, so a refused
        // text leaves the field as it was.
        if (text.size() + 1 > size)
            return false;
        // Replaces exactly as many bytes as it inserts; otherwise the image would change length
        // and every later field would move.
        image.replace(offset, text.size(), text);
        image[offset + text.size()] = '\0';
        return true;
    }
    case Kind::OnTime:
        // Whole seconds only: 1500 ms is stored as 1, and 999 ms as 0, which loads again as a
        // switched output.
        writeUnsigned(image, offset, size, quint64(value.toLongLong() / 1000));
        return true;
    }
    return false;
}

void loadUsers(const QByteArray& image, Framework::Item* section)
{
    loadTable(image, section, {UsersOffset, UserSize, UserCount}, userFields);
}

void loadInputs(const QByteArray& image, Framework::Item* section)
{
    loadTable(image, section, {InputsOffset, InputSize, InputCount}, inputFields);
}

void loadOutputs(const QByteArray& image, Framework::Item* section)
{
    loadTable(image, section, {OutputsOffset, OutputSize, OutputCount}, outputFields);
}

void loadSettings(const QByteArray& image, Framework::Item* section)
{
    forEachSetting(section, [&](Item* item) {
        const SystemField* field = systemField(item->command());
        // Items with an unknown command and the write-only field keep the value they already have.
        if (!field || field->direction == Direction::WriteOnly)
            return;
        item->setValue(readField(image, field->offset, field->size, field->kind, typeOf(item)));
    });
}

void loadTexts(const QByteArray& image, Framework::Item* section)
{
    Item* names = column(section, 0);
    Item* values = column(section, 1);
    if (!names || !values)
        return;
    for (Item* name : names->children()) {
        const int row = name->index();
        Item* value = values->children().value(row);
        if (!value)
            continue;
        // Guards textSlots[row]. Rows and slots part after row 5: row 6 uses slot 7, at 6416 + 31
        // * 7 = 6633.
        if (row < 0 || row >= int(std::size(textSlots))) {
            qDebug() << "Unknown text index!" << row;
            // Cleared so that no text from an earlier load stays beside a row the image does not
            // supply.
            value->setValue(QString());
            continue;
        }
        value->setValue(readField(image, textSlotOffset(textSlots[row]), TextSlotSize, Kind::Text));
    }
}

void saveUsers(QByteArray& image, Framework::Item* section)
{
    saveTable(image, section, {UsersOffset, UserSize, UserCount}, userFields);
}

// Bytes 0 to 3, 97 to 100 and 110 of each record belong to no field and keep what the image
// already holds, so saving should start from an image read from the unit.
void saveInputs(QByteArray& image, Framework::Item* section)
{
    saveTable(image, section, {InputsOffset, InputSize, InputCount}, inputFields);
}

void saveOutputs(QByteArray& image, Framework::Item* section)
{
    saveTable(image, section, {OutputsOffset, OutputSize, OutputCount}, outputFields);
}

void saveSettings(QByteArray& image, Framework::Item* section)
{
    forEachSetting(section, [&](Item* item) {
        const SystemField* field = systemField(item->command());
        // The read-only field is skipped, so its byte goes back to the unit as it came.
        if (!field || field->direction == Direction::ReadOnly)
            return;
        writeField(image, field->offset, field->size, field->kind, item->value(true));
    });
}

void saveTexts(QByteArray& image, Framework::Item* section)
{
    Item* values = column(section, 1);
    if (!values)
        return;
    for (Item* value : values->children()) {
        const int row = value->index();
        if (row < 0 || row >= int(std::size(textSlots))) {
            qDebug() << "Unknown text index!" << row;
            continue;
        }
        writeField(image, textSlotOffset(textSlots[row]), TextSlotSize, Kind::Text, value->value(true));
    }
}

} // namespace ConfigImage
} // namespace moduleKQ_57K

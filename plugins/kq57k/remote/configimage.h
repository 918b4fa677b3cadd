#pragma once

#include <QByteArray>
#include <QVariant>

namespace Framework {
class Item;
}

namespace moduleKQ_57K {

// The binary configuration image that a remote KQ-57K reads and writes as one file, and
// the tables that map its fields to the parameter tree. One table drives both the reader
// and the writer of a section, so the two directions cannot drift apart.
namespace ConfigImage {

constexpr int Size = 7186;

constexpr int UsersOffset = 0;
constexpr int UserSize = 56;
constexpr int UserCount = 100;
constexpr int OutputsOffset = 5600;
constexpr int OutputSize = 98;
constexpr int OutputCount = 2;
constexpr int InputsOffset = 5796;
constexpr int InputSize = 111;
constexpr int InputCount = 4;
constexpr int SystemOffset = 6240;
constexpr int SystemSize = 944;
constexpr int TailSize = 2;
constexpr int TextSlotsOffset = 6416;
constexpr int TextSlotSize = 31;

static_assert(UsersOffset + UserCount * UserSize == OutputsOffset);
static_assert(OutputsOffset + OutputCount * OutputSize == InputsOffset);
static_assert(InputsOffset + InputCount * InputSize == SystemOffset);
static_assert(SystemOffset + SystemSize + TailSize == Size);

enum class Kind : quint8
{
    Unsigned,     // little-endian, 1, 2 or 4 bytes
    UnsignedLong, // little-endian, 4 bytes, kept unsigned in the item
    Signed,       // little-endian, 4 bytes
    Flag,         // read as the byte, written as 1 or 0
    InvertedFlag, // the item is true when the byte is 0
    Text,         // UTF-8 and a zero byte; written only when both fit
    OnTime,       // seconds in the image, milliseconds in the item
};

enum class Direction : quint8
{
    Both,
    ReadOnly,
    WriteOnly,
};

struct Field
{
    int column; // column of the section
    int offset; // within the record
    int size;
    Kind kind;
};

struct SystemField
{
    const char* command; // without "config.system."
    int offset;          // within the image
    int size;
    Kind kind;
    Direction direction;
};

constexpr Field userFields[] = {
    {15, 0, 1, Kind::Unsigned}, {13, 1, 1, Kind::Flag},  {11, 2, 1, Kind::Flag},  {16, 3, 1, Kind::Unsigned},
    {14, 4, 1, Kind::Flag},     {12, 5, 1, Kind::Flag},  {3, 6, 1, Kind::Flag},   {7, 7, 1, Kind::Flag},
    {4, 8, 1, Kind::Flag},      {8, 9, 1, Kind::Flag},   {5, 10, 1, Kind::Flag},  {9, 11, 1, Kind::Flag},
    {6, 12, 1, Kind::Flag},     {10, 13, 1, Kind::Flag}, {2, 14, 21, Kind::Text}, {1, 35, 21, Kind::Text},
};

constexpr int outputFunctionColumn = 2;
constexpr Field outputFields[] = {
    {3, 0, 31, Kind::Text},   {4, 31, 31, Kind::Text},        {1, 62, 31, Kind::Text},
    {5, 93, 2, Kind::OnTime}, {6, 95, 1, Kind::InvertedFlag}, {7, 96, 1, Kind::InvertedFlag},
};

constexpr Field inputFields[] = {
    {2, 4, 31, Kind::Text},    {3, 35, 31, Kind::Text},   {1, 66, 31, Kind::Text},
    {6, 101, 4, Kind::Signed}, {7, 105, 4, Kind::Signed}, {4, 109, 1, Kind::Flag},
};

constexpr SystemField systemFields[] = {
    {"service_phone_number[1]", 6240, 21, Kind::Text, Direction::Both},
    {"service_phone_number[2]", 6261, 21, Kind::Text, Direction::Both},
    {"sim_pin", 6282, 9, Kind::Text, Direction::Both},
    {"service_pwd", 6291, 31, Kind::Text, Direction::Both},
    {"status_cmd", 6322, 31, Kind::Text, Direction::Both},
    {"dip.bad_sms_forwarding", 6406, 1, Kind::Flag, Direction::Both},
    {"dip.daily_service_calls", 6407, 1, Kind::Flag, Direction::Both},
    {"dip.on_change_sms_forwarding", 6408, 1, Kind::Flag, Direction::Both},
    {"dip.sms_limit", 6409, 1, Kind::Flag, Direction::Both},
    {"dip.relay_status_feedback", 6410, 1, Kind::Flag, Direction::Both},
    {"dip.reply_to_user_commands", 6411, 1, Kind::Flag, Direction::Both},
    {"clock_sync_source", 6414, 1, Kind::Unsigned, Direction::ReadOnly},
    {"dst_enable", 6415, 1, Kind::Flag, Direction::Both},
    {"ussd.command", 6788, 31, Kind::Text, Direction::Both},
    {"ussd.credit_limit", 6819, 4, Kind::UnsignedLong, Direction::Both},
    {"ussd.period", 6823, 2, Kind::Unsigned, Direction::Both},
    {"ussd.reply_credit_position", 6825, 1, Kind::Unsigned, Direction::Both},
    {"gprs.apn", 7103, 21, Kind::Text, Direction::Both},
    {"gprs.username", 7124, 21, Kind::Text, Direction::Both},
    {"gprs.password", 7145, 21, Kind::Text, Direction::Both},
    {"gprs.enable", 7182, 1, Kind::Flag, Direction::Both},
    {"gprs.enable_logging", 7183, 1, Kind::Flag, Direction::WriteOnly},
};

// Slot of each row of the texts section; slots 6 and 8 are the unit's own.
constexpr int textSlots[] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 11};

constexpr int textSlotOffset(int slot)
{
    return TextSlotsOffset + TextSlotSize * slot;
}

// One field of an image as an item value; `like` gives the item's type for flags.
QVariant readField(const QByteArray& image, int offset, int size, Kind kind,
                   const QVariant& like = QVariant());
// Writes a value into one field; false when a text does not fit (the field is kept).
bool writeField(QByteArray& image, int offset, int size, Kind kind, const QVariant& value);

// Image to items, one section each. The image must hold Size bytes.
void loadUsers(const QByteArray& image, Framework::Item* section);
void loadInputs(const QByteArray& image, Framework::Item* section);
void loadOutputs(const QByteArray& image, Framework::Item* section);
void loadSettings(const QByteArray& image, Framework::Item* section);
void loadTexts(const QByteArray& image, Framework::Item* section);

// Items to image; every item of the section is written, changed or not.
void saveUsers(QByteArray& image, Framework::Item* section);
void saveInputs(QByteArray& image, Framework::Item* section);
void saveOutputs(QByteArray& image, Framework::Item* section);
void saveSettings(QByteArray& image, Framework::Item* section);
void saveTexts(QByteArray& image, Framework::Item* section);

} // namespace ConfigImage
} // namespace moduleKQ_57K

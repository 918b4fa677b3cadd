// Event records of the KQ-57K log: decoding into fields and texts, the event groups and
// their colours, and the rows the links write into the events table.
#include "connector.h"
#include "event.h"
#include "eventgroups.h"
#include "eventsfilterdialog.h"
#include "item.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <time.h>

using Framework::Item;
using moduleKQ_57K::Connector;
using moduleKQ_57K::Event;
using moduleKQ_57K::EventsFilterDialog;

namespace {

const QString Description = QStringLiteral(":/KQ57K.json");
// The order counts: buildTree() creates the sections in this order and the tests reach them by
// position, 1 for inputs, 2 for outputs and 6 for events.
const QStringList Sections = {QStringLiteral("users"),   QStringLiteral("inputs"),
                              QStringLiteral("outputs"), QStringLiteral("settings"),
                              QStringLiteral("texts"),   QStringLiteral("informations"),
                              QStringLiteral("events")};
constexpr int EventsSection = 6;
constexpr int Columns = 12;

// Expected values of a row by column index.
using ColumnValues = QMap<int, QVariant>;

// The tree as the configuration model builds it: the sections in their order under "topItem".
std::unique_ptr<Item> buildTree()
{
    QFile file(Description);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the description resource is missing");
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    auto root = std::make_unique<Item>(QStringLiteral("topItem"));
    // Each section is handed to root as its parent and is reached later through root->children(),
    // so the tree must be kept alive through the returned pointer. A section missing from the
    // description gets an empty object.
    for (const QString& section : Sections)
        new Item(section, root.get(), description.value(section).toObject());
    return root;
}

QVector<quint8> bytesOf(const QByteArray& record)
{
    QVector<quint8> bytes;
    for (char c : record)
        bytes << quint8(c);
    return bytes;
}

// Header with an unset clock and zone 0, then the type byte.
QByteArray head(int typeByte)
{
    // Gives the seven bytes a record needs to be decoded: the synchronisation byte, four bytes of
    // time, the zone and the type. The top bit of the type byte marks a delivered event, so
    // head(0x81) is a delivered type 1. fromHex() skips the spaces, which merely part the fields.
    return QByteArray::fromHex("00 00000000 00") + char(typeByte);
}

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// A length-prefixed text.
QByteArray text(const QByteArray& utf8)
{
    // The length is the number of UTF-8 bytes, not of characters, in a single byte. For a text
    // with a zero byte inside, pass a QByteArray of known size: the overload for plain literals
    // stops at the first zero.
    return char(utf8.size()) + utf8;
}

QByteArray text(const char* utf8)
{
    return text(QByteArray(utf8));
}

QVariantMap fieldsOf(const Event& e)
{
    // Collects what an Event tells into a map, so that a data row can name just the fields it is
    // about. The small integers are cast to int to match the plain numbers in the expected maps.
    const Event::Filter f = e.filter();
    return {{"date", e.date()},
            {"sinceSync", int(e.sinceSync())},
            {"timeZone", e.timeZone()},
            {"synchronised", e.synchronised()},
            {"syncSource", e.syncSource()},
            {"typeText", e.typeText()},
            {"sources", e.sources()},
            {"delivered", e.delivered()},
            {"type", e.type()},
            {"output", int(e.output())},
            {"input", int(e.input())},
            {"details", e.details()},
            {"filterDate", f.date},
            {"filterType", f.type},
            {"filterUser", f.user},
            {"filterInput", f.input},
            {"filterOutput", f.output}};
}

// An event whose indexes are set after decoding: no record carries both an output and an input.
class StagedEvent : public Event
{
public:
    // Decodes the record first and then overwrites the protected members. The indexes are kept
    // twice, in the event and in its filter, so both copies are set to agree.
    StagedEvent(const QByteArray& record, int output, int input) : Event(bytesOf(record))
    {
        m_output = qint8(output);
        m_input = qint8(input);
        m_filter.output = output;
        m_filter.input = input;
    }
};

// The host's per-user settings file, where the plug-in keeps its group.
std::unique_ptr<QSettings> pluginSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

} // namespace

// Three layers are tested: an Event made straight from bytes, the tables of texts, groups and
// colours, and the rows that Connector::addEventRow() writes into a tree built anew for each test.
// Where a slot has a partner ending in _data, Qt Test runs it once for each row the partner adds.
class TestKq57kEvents : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data();
    void decoding();
    void everyTypeAndLengthStaysInside();
    void typeTexts();
    void groupsAndColours_data();
    void groupsAndColours();
    void everyTypeInOneGroup();
    void configurationChangeBySettings_data();
    void configurationChangeBySettings();
    void eventRows_data();
    void eventRows();
    void outputWinsOverInput();
    void unsetClockWestOfGreenwich();
    void rowOutsideTableWritesNothing();
    void filterComparesByValue();
};

void TestKq57kEvents::decoding_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QVariantMap>("expected");

    // One byte short of the type byte, so nothing is decoded: even the synchronised bit of E5 is
    // ignored, and the indexes keep -1 for "none".
    QTest::newRow("6 bytes: not decoded")
        << hex("E5 00000000 04") << QVariantMap{{"date", QDateTime()},   {"type", 0},
                                                {"typeText", QString()}, {"timeZone", QString()},
                                                {"synchronised", false}, {"output", -1},
                                                {"filterUser", -1}};
    // E5 is 1110 0101 in bits: the top bit says synchronised, the next two make 3 for NTP, and the
    // rest is 5 for the age of the synchronisation. The time is little-endian, so 00E1F505 reads
    // as 0x05F5E100, which is 100000000 seconds. Zone 04 counts quarters of an hour and gives +1;
    // type 0C is 12.
    QTest::newRow("header E5, zone +1, time")
        << hex("E5 00E1F505 04 0C")
        << QVariantMap{{"synchronised", true},
                       {"syncSource", "NTP"},
                       {"sinceSync", 5},
                       {"timeZone", "+1"},
                       {"date", QDateTime::fromSecsSinceEpoch(100000000)},
                       {"filterDate", QDateTime::fromSecsSinceEpoch(100000000)},
                       {"type", 12},
                       {"typeText", "spuštění"},
                       {"details", QString()},
                       {"output", -1},
                       {"input", -1}};
    QTest::newRow("header 20: GSM, unsynchronised")
        << hex("20 00000000 00 0C")
        << QVariantMap{{"synchronised", false},
                       {"syncSource", "GSM"},
                       {"sinceSync", 0},
                       {"date", QDateTime::fromMSecsSinceEpoch(0)}};
    QTest::newRow("zone 0") << hex("00 00000000 00 0C") << QVariantMap{{"timeZone", "0"}};
    // The zone is a signed byte: F8 is -8 quarters of an hour, so -2 hours.
    QTest::newRow("zone -2") << hex("00 00000000 F8 0C") << QVariantMap{{"timeZone", "-2"}};
    QTest::newRow("zone +1.5") << hex("00 00000000 06 0C") << QVariantMap{{"timeZone", "+1.5"}};

    // Seven header bytes and six more make 13. The output, the user and the count of 5 are there,
    // but the record ends before the phone: the indexes are kept while both texts stay empty, so
    // the count is not shown either.
    QTest::newRow("type 1 delivered, n = 13: stops")
        << head(0x81) + hex("01 04 05000000")
        << QVariantMap{{"delivered", true},    {"type", 1},           {"filterType", 1},
                       {"output", 1},          {"filterOutput", 1},   {"filterUser", 4},
                       {"sources", QString()}, {"details", QString()}};
    // The user index 04 is shown as 5, one higher, while the filter keeps the index itself. The
    // four count bytes are little-endian.
    QTest::newRow("type 1 named user") << head(1) + hex("00 04 03000000") + text("+420600") + text("Petr")
                                       << QVariantMap{{"sources", "Petr (5), +420600"},
                                                      {"details", "počet aktivací: 3"},
                                                      {"typeText", "zapnutí výstupu SMS"}};
    QTest::newRow("type 1 user FF: no number")
        << head(1) + hex("00 FF 03000000") + text("+420600") + text("Brána")
        << QVariantMap{{"sources", "Brána, +420600"}, {"details", "počet aktivací: 3"}, {"filterUser", 255}};
    // Index 64 hex is 100 and shows as 101; FF in the row above shows no number. The count
    // FFFFFF7F is the largest signed 32-bit value and means that there is none, so the details
    // stay empty.
    QTest::newRow("type 1 user 100 is the last numbered")
        << head(1) + hex("00 64 FFFFFF7F") + text("+420600") + text("Eva")
        << QVariantMap{{"sources", "Eva (101), +420600"}, {"details", QString()}};
    QTest::newRow("type 1 bare phone")
        << head(1) + hex("00 04 03000000") + text("+420600")
        << QVariantMap{{"sources", "+420600"}, {"details", "počet aktivací: 3"}};
    // Type 2 has a credit byte between the user and the count. FF hides the credit here; in the
    // next row 32 hex shows as 50 while the count is the one left out.
    QTest::newRow("type 2 credit 255")
        << head(2) + hex("01 02 FF 07000000") + text("+420600") + text("Jan")
        << QVariantMap{{"sources", "Jan (3), +420600"}, {"details", "počet aktivací: 7"}, {"output", 1}};
    QTest::newRow("type 2 credit, no count")
        << head(2) + hex("01 02 32 FFFFFF7F") + text("+420600")
        << QVariantMap{{"sources", "+420600"}, {"details", "kredit: 50"}};
    QTest::newRow("type 3") << head(3) + hex("00 09000000") + text("DILNA-PC")
                            << QVariantMap{
                                   {"sources", "DILNA-PC"}, {"details", "počet aktivací: 9"}, {"output", 0}};
    QTest::newRow("type 4, n = 12: stops")
        << head(4) + hex("01 09000000") << QVariantMap{{"details", QString()}, {"output", 1}};
    // Unlike type 1, a phone without the length byte of a name gives no source at all; the indexes
    // read before it are kept.
    QTest::newRow("type 5 ends after the phone")
        << head(5) + hex("01 01") + text("+420600")
        << QVariantMap{{"sources", QString()}, {"output", 1}, {"filterUser", 1}};
    QTest::newRow("type 5 named") << head(5) + hex("01 01") + text("+420600") + text("Jana")
                                  << QVariantMap{{"sources", "Jana (2), +420600"}, {"details", QString()}};
    QTest::newRow("type 6 credit") << head(6) + hex("00 00 0C") + text("+420600")
                                   << QVariantMap{{"sources", "+420600"}, {"details", "kredit: 12"}};
    // No byte follows the type, yet output 0 is reported. Type 11 cut at the same place reports no
    // input, so the two must not be made alike.
    QTest::newRow("type 7, n = 7") << head(7) << QVariantMap{{"output", 0}, {"filterOutput", 0}};
    QTest::newRow("type 8") << head(8) + hex("01") + text("DILNA-PC")
                            << QVariantMap{{"sources", "DILNA-PC"}, {"output", 1}};
    QTest::newRow("type 10") << head(10) + hex("02 03000000") + text("Vrata")
                             << QVariantMap{{"input", 2},
                                            {"filterInput", 2},
                                            {"output", -1},
                                            {"filterOutput", -1},
                                            {"details", "Vrata, počet aktivací: 3"}};
    QTest::newRow("type 11, n = 7: no input") << head(11) << QVariantMap{{"input", -1}, {"filterInput", -1}};
    // The explicit sizes keep the zero byte inside the text. An input's name shows it in full,
    // while the text of type 24 in the next row ends there.
    QTest::newRow("type 11 name keeps a zero byte")
        << head(11) + hex("01") + text(QByteArray("ab\0cd", 5))
        << QVariantMap{{"input", 1}, {"details", QString::fromUtf8("ab\0cd", 5)}};
    QTest::newRow("type 24 text ends at a zero byte")
        << head(24) + text(QByteArray("ab\0cd", 5)) << QVariantMap{{"details", "ab"}};
    QTest::newRow("type 24 length past the end")
        << head(24) + hex("20") + "abc" << QVariantMap{{"details", "abc"}};
    QTest::newRow("type 19 phone past the end")
        << head(19) + hex("09") + "+42" << QVariantMap{{"details", "+42, "}};
    QTest::newRow("type 23") << head(23) + text("+420600") + text("LIMIT")
                             << QVariantMap{{"details", "+420600, LIMIT"}};
    QTest::newRow("type 21 masks both codes")
        << head(21) + text("1234") + text("9876") << QVariantMap{{"details", "původní: ****, nový: ****"}};
    QTest::newRow("type 25") << head(25) + text("+420600") + text("HELLO")
                             << QVariantMap{{"sources", "+420600"}, {"details", "HELLO"}};
    // The first byte says whether the credit counts: with 00 the 50 hex after it is ignored, with
    // 01 it shows as 80.
    QTest::newRow("type 26 no credit") << head(26) + hex("00 50 000000") + text("*101#") + text("Kredit 100")
                                       << QVariantMap{{"details", "ussd: *101#, ussd odpověď: Kredit 100"}};
    QTest::newRow("type 26 credit") << head(26) + hex("01 50 000000") + text("*101#")
                                    << QVariantMap{{"details", "kredit: 80, ussd: *101#, ussd odpověď: "}};
    QTest::newRow("type 27 both texts")
        << head(27) + text("+420601") + text("+420602") << QVariantMap{{"details", "+420601, +420602"}};
    QTest::newRow("type 27 second only")
        << head(27) + text("") + text("+420602") << QVariantMap{{"details", "+420602"}};
    QTest::newRow("type 28") << head(28) + hex("03") + text("modem") + text("reset")
                             << QVariantMap{{"details", "modem: 3: reset"}};
    // The bytes are pairs of minimum and maximum: 40 and 44, then 50 and 51. The average is taken
    // over the four values: 185 / 4 = 46.25, shown as 46.
    QTest::newRow("type 29 history") << head(29) + hex("28 2C 32 33")
                                     << QVariantMap{{"details", "minimum: 40%, maximum: 51%, průměr: 46%"}};
    // A pair is dropped as a whole when its first byte is out of range, here 255 and 101 for a
    // percentage. The 5 and the 0 beside them do not count, and with no pair left dashes are
    // shown.
    QTest::newRow("type 29 no counted pair")
        << head(29) + hex("FF 05 65 00") << QVariantMap{{"details", "minimum: -, maximum: -, průměr: -"}};
    // Signed pairs: 20 and 25, then -128 and 99, then -5 and -3. The middle pair is skipped, so 99
    // does not become the maximum, and the average is 37 / 4 = 9.25, shown as 9.
    QTest::newRow("type 30 skips -128, averages negatives")
        << head(30) + hex("14 19 80 63 FB FD")
        << QVariantMap{{"details", "minimum: -5°C, maximum: 25°C, průměr: 9°C"}};
    // The missing half of the pair counts as 0, which makes the minimum 0 and the average (10 + 0)
    // / 2 = 5.
    QTest::newRow("type 30 odd sample count")
        << head(30) + hex("0A") << QVariantMap{{"details", "minimum: 0°C, maximum: 10°C, průměr: 5°C"}};
    QTest::newRow("type 30 no counted pair")
        << head(30) + hex("80 10 80 20") << QVariantMap{{"details", "minimum: -, maximum: -, průměr: -"}};
    QTest::newRow("type 31 masks the password")
        << head(31) + text("internet") + text("jan") + text("tajne")
        << QVariantMap{{"details", "APN: internet, uživatelské jméno: jan, heslo: ****"}};
    QTest::newRow("type 32 remote, origin datum")
        << head(32) + hex("03 10") << QVariantMap{{"sources", "vzdálený přístup: Morvane"}};
    QTest::newRow("type 32 remote, other bytes")
        << head(32) + hex("03 10 01") << QVariantMap{{"sources", "vzdálený přístup"}};
    QTest::newRow("type 32 computer name")
        << head(32) + hex("01") + text("DILNA-PC") << QVariantMap{{"sources", "Morvane: DILNA-PC"}};
    QTest::newRow("type 32 system") << head(32) + hex("02") + text("X") << QVariantMap{{"sources", "systém"}};
    QTest::newRow("type 32, n = 7") << head(32) << QVariantMap{{"sources", QString()}};
    QTest::newRow("type 33") << head(33) + text("+420600") + text("STATUS")
                             << QVariantMap{{"sources", "+420600"}, {"details", "sms: STATUS"}};
    // The record holds the new version first. One of eight characters gets a "b" before its last
    // character; one of seven is shown as it is.
    QTest::newRow("type 112 versions")
        << head(112) + text("12345678") + text("1234567")
        << QVariantMap{{"details", "nový: 1234567b8, starý: 1234567"}, {"typeText", "aktualizace firmware"}};
    QTest::newRow("type 57 unknown") << head(57) + hex("01 02 03")
                                     << QVariantMap{{"typeText", "neznámá událost 57"},
                                                    {"details", QString()},
                                                    {"sources", QString()},
                                                    {"output", -1}};
    // Padded with zeros to 60 bytes, the length at which the log marks the details as cut. The row
    // after this one shows that empty details get no dots.
    QTest::newRow("60 bytes: more follows")
        << (head(24) + text("PIN")).leftJustified(60, '\0') << QVariantMap{{"details", "PIN..."}};
    QTest::newRow("60 bytes after a stop: no dots")
        << (head(5) + hex("01 01 FF")).leftJustified(60, '\0')
        << QVariantMap{{"details", QString()}, {"sources", QString()}};
}

void TestKq57kEvents::decoding()
{
    QFETCH(QByteArray, record);
    QFETCH(QVariantMap, expected);
    const Event event(bytesOf(record));
    const QVariantMap actual = fieldsOf(event);
    // Walks the expected fields, so the ones a row leaves out are not checked. A misspelt field
    // name yields an invalid QVariant from actual and fails instead of passing unseen.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(actual.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2 instead of %3")
                                .arg(it.key(), actual.value(it.key()).toString(), it.value().toString())));
}

void TestKq57kEvents::everyTypeAndLengthStaysInside()
{
    // Length bytes of 0xFF point past the end of every record; a sanitizer run catches a read
    // outside the vector. Cut records keep the header they have.
    for (int type = 0; type < 128; ++type) {
        // From 7 bytes, the shortest record that is decoded, to a little past the full 60. The
        // types stop at 127 because the top bit of that byte is the delivered flag. The dots are
        // expected from 59 bytes on, provided there are details to follow.
        for (int n = 7; n <= 64; ++n) {
            QVector<quint8> record(n, 0xFF);
            record[6] = quint8(type);
            const Event event(record);
            QCOMPARE(event.type(), type);
            QCOMPARE(event.details().endsWith(QStringLiteral("...")), n >= 59 && !event.details().isEmpty());
        }
    }
}

void TestKq57kEvents::typeTexts()
{
    QCOMPARE(Event::eventTypeText(0), QStringLiteral("žádná událost"));
    QCOMPARE(Event::eventTypeText(34), QStringLiteral("změna času"));
    QCOMPARE(Event::eventTypeText(-1), QStringLiteral("neznámá událost -1"));
    QCOMPARE(Event::changeSourceText(1), QStringLiteral("Morvane"));
    QCOMPARE(Event::changeSourceText(4), QString());
    QCOMPARE(Event::timeSyncSourceText(0), QStringLiteral("žádný"));
    QCOMPARE(Event::timeSyncSourceText(2), QStringLiteral("server"));
    // Every type of the enumeration has a text of its own, not its bare key.
    const QMetaEnum types = QMetaEnum::fromType<Event::EventType>();
    // Goes through the enumeration itself, so a type added later is checked without a change here.
    // An underscore would give away the bare key.
    for (int i = 0; i < types.keyCount(); ++i)
        QVERIFY2(!Event::eventTypeText(types.value(i)).contains(QLatin1Char('_')) &&
                     !Event::eventTypeText(types.value(i)).startsWith(QStringLiteral("neznámá")),
                 types.key(i));
    QCOMPARE(QMetaEnum::fromType<Event::ConfigurationChangeSource>().valueToKey(3), "CHANGE_SOURCE_VORX");
}

void TestKq57kEvents::groupsAndColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("0 in no group") << 0 << QColor();
    QTest::newRow("3 takes its group's colour") << 3 << QColor(84, 239, 127);
    QTest::newRow("7 own colour") << 7 << QColor(QStringLiteral("#4BCC6D"));
    QTest::newRow("10 input group") << 10 << QColor(212, 180, 195);
    QTest::newRow("11 own colour") << 11 << QColor(QStringLiteral("#B79CA9"));
    QTest::newRow("112 general") << 112 << QColor(QStringLiteral("#A6CAF0"));
    QTest::newRow("31 failure") << 31 << QColor(QStringLiteral("#F7B75B"));
    QTest::newRow("57 in no group") << 57 << QColor();
}

void TestKq57kEvents::groupsAndColours()
{
    QFETCH(int, type);
    QFETCH(QColor, colour);
    QCOMPARE(EventsFilterDialog::eventColour(type), colour);
}

void TestKq57kEvents::everyTypeInOneGroup()
{
    const auto& groups = moduleKQ_57K::EventGroups::groups();
    QCOMPARE(groups.keys(), (QList<int>{0, 1, 2, 3}));
    const QStringList names = {"Výstupy", "Vstupy", "Obecné", "Poruchy"};
    for (int g = 0; g < 4; ++g)
        QCOMPARE(EventsFilterDialog::groupName(g), names.at(g));
    QCOMPARE(EventsFilterDialog::groupName(4), QString());
    QCOMPARE(EventsFilterDialog::groupName(-1), QString());

    const QMetaEnum types = QMetaEnum::fromType<Event::EventType>();
    for (int i = 0; i < types.keyCount(); ++i) {
        int memberships = 0;
        for (const auto& group : groups)
            memberships += group.typeColours.contains(types.value(i));
        // Type 0 belongs to no group and each other type to exactly one. A type in two groups
        // would have no single colour, one in none could not be found under a group.
        QVERIFY2(memberships == (types.value(i) == 0 ? 0 : 1), types.key(i));
    }
}

void TestKq57kEvents::configurationChangeBySettings_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("sources");

    // The text of a type 32 record is compared with the two phones from the settings. The
    // remote-access phone is replaced by the web address and the other by a fixed text, for a
    // phone source (00) as well as a computer (01), but not for the system (02).
    QTest::newRow("remote-access phone")
        << true << head(32) + hex("00") + text("+420111") << QStringLiteral("https://vzdalene.example.cz");
    QTest::newRow("auto-configuration phone")
        << true << head(32) + hex("00") + text("+420222") << QStringLiteral("automatická konfigurace");
    QTest::newRow("computer named like the server")
        << true << head(32) + hex("01") + text("+420111") << QStringLiteral("https://vzdalene.example.cz");
    QTest::newRow("other phone") << true << head(32) + hex("00") + text("+420333")
                                 << QStringLiteral("telefon: +420333");
    QTest::newRow("system source is not matched")
        << true << head(32) + hex("02") + text("+420111") << QStringLiteral("systém");
    // The length says 7 but four bytes follow, so the text is dropped along with its colon. The
    // last row differs: its text is complete and empty, so the colon stays.
    QTest::newRow("text cut by the record's end")
        << true << head(32) + hex("00 07") + "+420" << QStringLiteral("telefon");
    QTest::newRow("unset: phone as any other")
        << false << head(32) + hex("00") + text("+420111") << QStringLiteral("telefon: +420111");
    // With nothing stored the phones from the settings are empty too, and an empty text in the
    // record must not be taken for a match with them.
    QTest::newRow("unset: empty text matches nothing")
        << false << head(32) + hex("00 00") << QStringLiteral("telefon: ");
}

void TestKq57kEvents::configurationChangeBySettings()
{
    QFETCH(bool, configured);
    QFETCH(QByteArray, record);
    QFETCH(QString, sources);
    {
        const auto settings = pluginSettings();
        // Clears what an earlier run may have left, without which the "unset" rows would depend on
        // it. The block ends before the event is read, so the settings object has written its
        // changes by then.
        settings->remove(QStringLiteral("KQ-57K"));
        if (configured) {
            settings->setValue(QLatin1String(Event::remoteAccessPhoneKey), "+420111");
            settings->setValue(QLatin1String(Event::autoConfigPhoneKey), "+420222");
            settings->setValue(QLatin1String(Event::remoteAccessWebKey), "https://vzdalene.example.cz");
        }
    }
    const QString actual = Event(bytesOf(record)).sources();
    // Cleaned up before the comparison, because a failing QCOMPARE returns at once and would leave
    // the test's values in the settings file.
    pluginSettings()->remove(QStringLiteral("KQ-57K"));
    QCOMPARE(actual, sources);
}

void TestKq57kEvents::eventRows_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<ColumnValues>("columns");

    // A delivered type 1 with output 1, user index 4 and a count of 3. The filter built below is
    // what column 0 has to hold: raw indexes for comparing, while the columns after it hold values
    // and texts.
    const QByteArray named = hex("E5 00E1F505 04 81 01 04 03000000") + text("+420600") + text("Petr");
    Event::Filter filter;
    filter.date = QDateTime::fromSecsSinceEpoch(100000000);
    filter.type = 1;
    filter.user = 4;
    filter.output = 1;
    QTest::newRow("whole row") << named
                               << ColumnValues{{0, QVariant::fromValue(filter)},
                                               {1, QDateTime::fromSecsSinceEpoch(100000000)},
                                               {2, true},
                                               {3, "NTP"},
                                               {4, 5},
                                               {5, "+1"},
                                               {6, 1},
                                               {7, true},
                                               {8, "zapnutí výstupu SMS"},
                                               {9, "Petr (5), +420600"},
                                               {10, "výstup Brána"},
                                               {11, "počet aktivací: 3"}};
    QTest::newRow("time 0: empty date") << head(12) << ColumnValues{{1, QString()}};
    // Read as 0x00ED5000 this is about 180 days, the end of June 1970. A date in 1970 is taken for
    // a clock that was never set and shown as an empty text. The next row, 0x01E1D700, is 31577856
    // seconds, about half a day into 1971, so it is still 1971 in zones up to eleven hours west.
    QTest::newRow("mid-1970: empty date") << hex("00 0050ED00 00 0C") << ColumnValues{{1, QString()}};
    QTest::newRow("1971 shows") << hex("00 00D7E101 00 0C")
                                << ColumnValues{{1, QDateTime::fromSecsSinceEpoch(0x01E1D700)}};
    QTest::newRow("too short: invalid date, type 0")
        << hex("00 00E1F505 04") << ColumnValues{{1, QDateTime()}, {6, 0}, {8, QString()}};
    QTest::newRow("type 13: no direction") << head(13) << ColumnValues{{10, QString()}};
    // An output or input without a name goes by its letter: output 0 is X and input 1 is B. Input
    // 5 has no letter, so its index is shown instead.
    QTest::newRow("output 0 unnamed") << head(7) + hex("00") << ColumnValues{{10, "výstup X"}};
    QTest::newRow("input 1 unnamed") << head(11) + hex("01") << ColumnValues{{10, "vstup B"}};
    QTest::newRow("input 2 named") << head(11) + hex("02") << ColumnValues{{10, "vstup Vrata"}};
    QTest::newRow("input 5 unnamed") << head(11) + hex("05") << ColumnValues{{10, "vstup 5"}};
}

void TestKq57kEvents::eventRows()
{
    QFETCH(QByteArray, record);
    QFETCH(ColumnValues, columns);

    auto root = buildTree();
    Item* events = root->children().value(EventsSection);
    // Two rows, so that the event goes into row 1 and row 0 can be checked for having stayed
    // untouched.
    events->setRowCount(2);
    // Named output Y and input C, with an edit that is not stored yet on output X.
    root->children().value(2)->children().value(1)->children().value(1)->setValue(QStringLiteral("Brána"));
    // Sets the edited value alone. The row "output 0 unnamed" still expects X, so names are taken
    // from the stored values.
    root->children().value(2)->children().value(1)->children().value(0)->setCurrentValue(
        QStringLiteral("Edit"));
    root->children().value(1)->children().value(1)->children().value(2)->setValue(QStringLiteral("Vrata"));

    Event event(bytesOf(record));
    Connector::addEventRow(&event, events, 1);

    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const Item* cell = events->children().value(it.key())->children().value(1);
        // The types are compared first, because QVariant may convert when it compares: an empty
        // text and an invalid date have to be told apart in column 1.
        QCOMPARE(cell->value().userType(), it.value().userType());
        QVERIFY2(cell->value() == it.value(), qPrintable(QString::number(it.key())));
        // A written cell must not look like an edit waiting to be stored, so both of its values
        // have to agree.
        QCOMPARE(cell->storedValue(), cell->value());
    }
    for (int column = 0; column < Columns; ++column)
        QVERIFY(!events->children().value(column)->children().value(0)->value().isValid());
}

void TestKq57kEvents::outputWinsOverInput()
{
    auto root = buildTree();
    Item* events = root->children().value(EventsSection);
    // Type 12 carries neither index, so both come from the staging: output 0 and input 2. Column
    // 10 has room for one direction, and the output takes it.
    StagedEvent event(head(12), 0, 2);
    Connector::addEventRow(&event, events, 0);
    QCOMPARE(events->children().value(10)->children().value(0)->value().toString(),
             QStringLiteral("výstup X"));
}

void TestKq57kEvents::unsetClockWestOfGreenwich()
{
    // Five hours west, as a rule that needs no zone files.
    const QByteArray zone = qgetenv("TZ");
    // EST5 means five hours behind UTC with no summer time; tzset() makes the C library read it
    // again. Time 0 then falls on 31 December 1969 at 19:00, so a test for the year 1970 alone
    // would miss the unset clock.
    qputenv("TZ", "EST5");
    tzset();
    auto root = buildTree();
    Item* events = root->children().value(EventsSection);
    Event event(bytesOf(head(12)));
    const int year = event.date().date().year();
    Connector::addEventRow(&event, events, 0);
    const QVariant date = events->children().value(1)->children().value(0)->value();
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    // Checked after the zone is restored, since a failing check returns at once and would leave
    // the other tests in the wrong zone.
    QCOMPARE(year, 1969);
    QCOMPARE(date, QVariant(QString()));
}

void TestKq57kEvents::rowOutsideTableWritesNothing()
{
    auto root = buildTree();
    Item* events = root->children().value(EventsSection);
    events->setRowCount(2);
    QSignalSpy changed(events->children().value(8)->children().value(1), &Item::valueChanged);
    Event event(bytesOf(head(13)));
    // With two rows the valid ones are 0 and 1, so 2 is the first index past the end. Neither call
    // may add a cell, fill one or send a change.
    Connector::addEventRow(&event, events, 2);
    Connector::addEventRow(&event, events, -1);
    for (int column = 0; column < Columns; ++column) {
        QCOMPARE(events->children().value(column)->children().size(), 2);
        for (const Item* cell : events->children().value(column)->children())
            QVERIFY(!cell->value().isValid());
    }
    QCOMPARE(changed.count(), 0);
}

void TestKq57kEvents::filterComparesByValue()
{
    // Dates with an offset live outside the QDateTime object: equal values differ in memory.
    Event::Filter a;
    a.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    a.type = 10;
    a.input = 2;
    Event::Filter b = a;
    // Built anew rather than copied from a, because a copy would share its data with a and be
    // equal in memory too.
    b.date = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    Event::Filter c = a;
    c.input = 3;

    // Comes before the variants are compared: QVariant does not know by itself how to compare the
    // values of a type of our own.
    moduleKQ_57K::registerEventMetaTypes();
    QCOMPARE(QMetaType::type("moduleKQ_57K::Event::Filter"), qMetaTypeId<Event::Filter>());
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(b));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(c));

    Item cell(QStringLiteral("filter"));
    cell.setValue(QVariant::fromValue(a));
    QSignalSpy changed(&cell, &Item::valueChanged);
    cell.setValue(QVariant::fromValue(b));
    // An equal filter must not count as a change, or loading the same events again would send a
    // signal for each row. The spy was made after the first setValue(), so that one is not in the
    // count.
    QCOMPARE(changed.count(), 0);
    cell.setValue(QVariant::fromValue(c));
    QCOMPARE(changed.count(), 1);
}

MORVANE_TEST_MAIN(TestKq57kEvents)
#include "tst_kq57kevents.moc"

// The KQ-31 parameter description is the stored configuration format: its keys name the
// members of every configuration kept in a database, its roles decide what is saved and
// its indexes are how the device link finds items. These tests pin it against a table.
#include "item.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Framework::Item;

namespace {

// Page order matters here: buildTree() creates the pages in this order, and expectedTree() gives
// them the indexes 0 to 8 to match, so "counter" stands sixth and must have index 5. A QJsonObject
// keeps its keys sorted, so walking the description itself would put "counter" first.
const QStringList Pages = {
    QStringLiteral("users"),       QStringLiteral("inputs"),       QStringLiteral("outputs"),
    QStringLiteral("thermometer"), QStringLiteral("thermostat"),   QStringLiteral("counter"),
    QStringLiteral("settings"),    QStringLiteral("informations"), QStringLiteral("events")};

// Minimum and maximum are compared for each item, so an item without a limit must report exactly
// this value. A limit that appears by accident in the description therefore fails the table test
// too.
constexpr qint64 NoLimit = Item::UnsetLimit;
// Only the flags in this mask are compared with the table; a flag left out of it can change
// unnoticed by that comparison. Bold is in the mask although no row expects it, so an item that
// turns bold fails.
const Item::State DescribedFlags = Item::Silent | Item::DoNotTranslate | Item::AutoIncrement | Item::Bold;

// Returns the bytes unparsed because resourceIsOneObjectOfNinePages() has to see the byte order
// mark, which is lost once the text is a JSON document.
QByteArray descriptionBytes()
{
    QFile file(QStringLiteral(":/KQ31.json"));
    // QVERIFY cannot be used in a function that returns a value, since it expands to a plain
    // return. qFatal ends the whole run instead, which suits a resource that each of these tests
    // depends on.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the description resource is missing");
    return file.readAll();
}

QJsonObject descriptionObject()
{
    // A parse error is not reported here: the result is then an empty object and the trees built
    // from it lack their items. The error itself is checked in resourceIsOneObjectOfNinePages(),
    // so look at that test first when many fail together.
    return QJsonDocument::fromJson(descriptionBytes()).object();
}

// The tree as the configuration model builds it: the pages in their fixed order under "topItem".
std::unique_ptr<Item> buildTree()
{
    // Each call parses the description again and returns a new tree, so a test may edit or reset
    // its tree without affecting another. A page missing from the description still becomes an
    // item, built from an empty object, and then differs from the table.
    const QJsonObject description = descriptionObject();
    auto root = std::make_unique<Item>(QStringLiteral("topItem"));
    for (const QString& page : Pages)
        new Item(page, root.get(), description.value(page).toObject());
    return root;
}

// Follows a path of object names down from the root, which is not itself part of the path:
// "outputs/notes/state01" goes through the page and the column to the second cell. Returns null as
// soon as one name is not found, so callers check the result before using an item whose existence
// is in question.
Item* at(Item* root, const QString& path)
{
    Item* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        Item* next = nullptr;
        // The loop does not stop at a match, so among children of one name the last would win.
        // collect() rejects such duplicates, which keeps the lookup unambiguous.
        for (Item* child : item->children()) {
            if (child->objectName() == name)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Fills the map depth first with paths relative to the root, in the same form as the keys of
// Table, so the two maps can be compared key by key. It returns nothing because QVERIFY2 needs a
// void function; the items stay owned by the tree, and the map is valid only as long as that tree
// lives.
void collect(Item* item, const QString& path, QMap<QString, Item*>* out)
{
    for (Item* child : item->children()) {
        const QString childPath =
            path.isEmpty() ? child->objectName() : path + QLatin1Char('/') + child->objectName();
        // Two items of one name under one parent would share one member of the saved JSON.
        QVERIFY2(!out->contains(childPath), qPrintable(childPath));
        out->insert(childPath, child);
        collect(child, childPath, out);
    }
}

QString cloneName(const QString& name, int row)
{
    // Row 0 is the prototype and keeps its bare name; later rows add the row number padded to two
    // digits. "number" in row 3 becomes "number03", and "smsIN2" in row 9 becomes "smsIN209",
    // where only the last two digits are the row.
    return row == 0 ? name : name + QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
}

// What one item must report in a new tree. The value and the default are held apart for the sake
// of the numbered user rows: rows 1 to 9 there have a value that differs from their default, while
// everywhere else add() makes the two equal.
struct Expected
{
    int index;
    QVariant value; // the value of a new tree
    QVariant def;
    Item::Role role;
    bool editable;
    qint64 min;
    qint64 max;
    Item::State flags;
};

// Every item of the tree with what the description must give it, written out from the
// pages' tables once; the role and editability are the resolved ones.
class Table
{
public:
    // Keyed by the full path and open to direct change, because expectedTree() corrects the
    // default of the numbered rows after adding them.
    QMap<QString, Expected> items;

    // The one value given is stored both as the value and as the default, since a new tree starts
    // from its defaults. Without further arguments an item is editable, unlimited and free of the
    // described flags.
    void add(const QString& path, int index, const QVariant& value, Item::Role role, bool editable = true,
             qint64 min = NoLimit, qint64 max = NoLimit, Item::State flags = {})
    {
        // QMap::insert would silently replace an earlier row, and a path typed twice would then
        // hide one of the two expectations. The check reports it and returns before the insert, so
        // the first row stays.
        QVERIFY2(!items.contains(path), qPrintable(path));
        items.insert(path, Expected{index, value, value, role, editable, min, max, flags});
    }
    // Pages, groups, labels, buttons: a text and no role.
    void text(const QString& path, int index, const QVariant& text, bool editable = true)
    {
        add(path, index, text, Item::NONE, editable);
    }
    // A column of a table whose cells are clones of one prototype.
    void column(const QString& path, int index, const QString& header, Item::Role role, bool editable,
                const QString& cell, int rows, const QVariant& value, Item::Role cellRole, bool cellEditable,
                qint64 max = NoLimit)
    {
        // The header and its cells have separate roles and editability, because a column may keep
        // its cells while its header is fixed text. For "outputs/timer" with the cell "onTime" and
        // 2 rows this adds the header, then "onTime" at index 0 and "onTime01" at index 1. The
        // limit applies to the cells alone, and only as a maximum.
        add(path, index, header, role, editable);
        for (int row = 0; row < rows; ++row)
            add(path + QLatin1Char('/') + cloneName(cell, row), row, value, cellRole, cellEditable, NoLimit,
                max);
    }
    // A label with the one value node it carries.
    void field(const QString& label, int index, const QString& caption, const QString& value,
               const QVariant& def, bool editable = true, qint64 min = NoLimit, qint64 max = NoLimit,
               Item::State flags = {})
    {
        // The editability, limits and flags passed in belong to the value node, not to the label.
        // The label has no role and stays editable even when its value is not, so "lATH" is
        // expected editable while "leATH" below it is not.
        text(label, index, caption);
        add(label + QLatin1Char('/') + value, 0, def, Item::DYNAMIC, editable, min, max, flags);
    }
};

// An item that holds no value is not the same as a switch that is off: "inputs/inversinput"
// expects Off in its first cell and None in its second.
const QVariant None;
const QVariant Off(false);
const QVariant On(true);
QVariant s(const char* text)
{
    return QVariant(QString::fromUtf8(text));
}

// Builds the expected table by hand instead of deriving it from the JSON, since a table read from
// the description would agree with any mistake in it. The names here are the stored keys, so they
// must be copied exactly, even where a cell is named unlike its column.
Table expectedTree()
{
    Table t;
    // Short names for the roles, so that each row of the table fits on a line. R is the role that
    // the saved JSON spells "dynamicState", and O is the one used for values that only the
    // database holds.
    const auto D = Item::DYNAMIC, S = Item::STATIC, R = Item::DYNAMICSTATE, O = Item::DYNAMICONLY,
               N = Item::NONE;

    // Users: ten users under a two-level header, and the service SMS switches.
    t.text("users", 0, s("Uživatelé"));
    t.add("users/usersTable", 0, None, N);
    // The AutoIncrement flag is expected on the column, not on its cells, which are added below
    // without flags.
    t.add("users/usersTable/indexes", 0, s("Pozice"), S, false, NoLimit, NoLimit, Item::AutoIncrement);
    for (int row = 0; row < 10; ++row) {
        const QString path = "users/usersTable/indexes/" + cloneName("index", row);
        // The index counts from 0 and the shown position from 1: row 3 is "index03" with index 3,
        // value 4 and default 1. The default stays that of the prototype in each row, so it has to
        // be set after add(), which had copied 4 into it.
        t.add(path, row, row + 1, S, false);
        t.items[path].def = 1; // rows are numbered on from the prototype's default
    }
    t.column("users/usersTable/numbers", 1, "Telefonní číslo", S, true, "number", 10, None, D, true, 16);
    // This header is DYNAMIC where the other headers of the table are STATIC, and so its text is
    // written to the saved configuration. savedConfigurationHoldsWhatTheRolesSay() depends on that
    // difference.
    t.column("users/usersTable/smssX", 2, "SMS REL1", D, true, "smsX", 10, Off, D, true);
    t.column("users/usersTable/smssY", 3, "SMS REL2", S, true, "smsY", 10, Off, D, true);
    t.column("users/usersTable/callsX", 4, "Prozvonění REL1", S, true, "callX", 10, Off, D, true);
    t.column("users/usersTable/callY", 5, "Prozvonění REL2", S, true, "callY", 10, Off, D, true);
    t.column("users/usersTable/smsIN1", 6, "Aktivace IN1", S, true, "smsIN1", 10, Off, D, true);
    t.column("users/usersTable/smsIN2", 7, "Aktivace IN2", S, true, "smsIN2", 10, Off, D, true);
    // The cells of "callIN" are named "smsIN". Both names are members of stored configurations, so
    // they are kept as they are; renaming a cell to match its column would cut it off from the
    // values already saved.
    t.column("users/usersTable/callIN", 8, "Prozvonit při SMS reportu", S, true, "smsIN", 10, Off, D, true);
    t.column("users/usersTable/smsAuto", 9, "Automatická SMS", S, true, "smsAuto", 10, Off, D, true);
    t.column("users/usersTable/smsService", 10, "Servisní SMS", S, true, "smsService", 10, Off, D, true);
    t.text("users/dialog", 1, s("Nastavení servisních SMS"));
    // The position in this array is the expected index, so entries must not be reordered. The
    // order differs from that of the similar list under settings, which is alphabetical.
    const struct
    {
        const char* name;
        const char* caption;
        bool on;
    } dialog[] = {{"PowerDropout", "Výpadek napájení 230V", true},
                  {"Delay", "Zpozdit o 30 minut", false},
                  {"LowBattery", "Nízký stav záložního akumulátoru", true},
                  {"TempDetecFault", "Porucha teplotního čidla", true},
                  {"TempHigh", "Překročení horní meze teploty", true},
                  {"TempLow", "Překročení dolní meze teploty", true},
                  {"ForwardSMS", "Přeposlat nesrozumitelné SMS", true},
                  {"LowCredit", "Upozornění na nízký kredit na SIM", true},
                  {"CountLimit", "Překročení denního limitu SMS", true}};
    // Each entry gives a label and a switch inside it. For i = 1 these are "lSMSReportDelay" at
    // index 1 and "cbSMSReportDelay" below it at index 0, the only switch of the nine that starts
    // off.
    for (int i = 0; i < 9; ++i) {
        const QString name = QString::fromLatin1(dialog[i].name);
        t.text("users/dialog/lSMSReport" + name, i, s(dialog[i].caption));
        t.add("users/dialog/lSMSReport" + name + "/cbSMSReport" + name, 0, dialog[i].on, D, true, NoLimit,
              70);
    }

    // Inputs: IN1 and IN2.
    t.text("inputs", 1, s("Vstupy"));
    t.add("inputs/indexes", 0, s("Pozice"), N, false);
    t.add("inputs/indexes/indexA", 0, s("IN1"), N, false, NoLimit, NoLimit, Item::DoNotTranslate);
    t.add("inputs/indexes/indexB", 1, s("IN2"), N, false, NoLimit, NoLimit, Item::DoNotTranslate);
    // A "dynamicState" children role marks the column itself; its cells stay without a role.
    t.column("inputs/specFunc", 1, "Zvláštní funkce", R, false, "specFunc", 2, s("Žádná"), N, false);
    t.add("inputs/onReports", 2, s("SMS report o aktivaci"), N);
    // These cells are named "onReport1" and "onReport2" and have different defaults, so column()
    // cannot describe them: it would expect "onReport" and "onReport01" with one common value.
    t.add("inputs/onReports/onReport1", 0, s("AKTIVACE IN1"), D, true, NoLimit, 20);
    t.add("inputs/onReports/onReport2", 1, s("AKTIVACE IN2"), D, true, NoLimit, 20);
    t.add("inputs/offReports", 3, s("SMS report o deaktivaci"), N);
    t.add("inputs/offReports/offReport1", 0, s("DEAKTIVACE IN1"), D, true, NoLimit, 20);
    t.add("inputs/offReports/offReport2", 1, s("DEAKTIVACE IN2"), D, true, NoLimit, 20);
    t.column("inputs/states", 4, "Aktuální stav", R, false, "state", 2, None, N, false);
    t.column("inputs/delay", 5, "Zpoždění aktivace", N, true, "delay", 2, 3, D, true);
    // Here the role sits on the column and the two cells have none. Only the first cell is a
    // working switch; the second has no value and cannot be edited.
    t.add("inputs/inversinput", 6, s("Inverze vstupu"), R);
    t.add("inputs/inversinput/idxA", 0, Off, N);
    t.add("inputs/inversinput/idxB", 1, None, N, false);
    t.add("inputs/actinput2rel1", 7, s("Aktivace vstupu sepne REL1"), R);
    t.add("inputs/actinput2rel1/idxA", 0, Off, N);
    t.add("inputs/actinput2rel1/idxB", 1, None, N, false);

    // Outputs: REL1 and REL2; command and report widths are those of the unit's image.
    t.text("outputs", 2, s("Výstupy"));
    t.add("outputs/indexes", 0, s("Pozice"), N, false);
    t.add("outputs/indexes/indexX", 0, s("REL1"), N, false, NoLimit, NoLimit, Item::DoNotTranslate);
    t.add("outputs/indexes/indexY", 1, s("REL2"), N, false, NoLimit, NoLimit, Item::DoNotTranslate);
    t.column("outputs/specFunc", 1, "Zvláštní funkce", R, false, "specFunc", 2, s("Žádná"), N, false);
    t.add("outputs/onCommands", 2, s("SMS příkaz pro zapnutí"), N);
    t.add("outputs/onCommands/onCommand1", 0, s("ZAPNI1"), D, true, NoLimit, 10);
    t.add("outputs/onCommands/onCommand2", 1, s("ZAPNI2"), D, true, NoLimit, 10);
    t.add("outputs/offCommands", 3, s("SMS příkaz pro vypnutí"), N);
    t.add("outputs/offCommands/offCommand1", 0, s("VYPNI1"), D, true, NoLimit, 10);
    t.add("outputs/offCommands/offCommand2", 1, s("VYPNI2"), D, true, NoLimit, 10);
    // The cells of this column are named "state", as are those of "outputs/states" and
    // "outputs/notes". They remain distinct because the column is part of the path, and only the
    // notes among them have a role.
    t.column("outputs/impulse", 4, "Způsob spínání", R, true, "state", 2, None, N, true);
    // Taken as milliseconds, the limit 86399000 is 23:59:59, the last time that the hh:mm:ss of
    // the caption can show.
    t.column("outputs/timer", 5, "Doba sepnutí [hh:mm:ss]", N, true, "onTime", 2, 0, D, true, 86399000);
    t.add("outputs/onReports", 6, s("SMS report o zapnutí"), N);
    t.add("outputs/onReports/onReport1", 0, s("RELE1 ZAPNUTO"), D, true, NoLimit, 20);
    t.add("outputs/onReports/onReport2", 1, s("RELE2 ZAPNUTO"), D, true, NoLimit, 20);
    t.add("outputs/offReports", 7, s("SMS report o vypnutí"), N);
    t.add("outputs/offReports/offReport1", 0, s("RELE1 VYPNUTO"), D, true, NoLimit, 20);
    t.add("outputs/offReports/offReport2", 1, s("RELE2 VYPNUTO"), D, true, NoLimit, 20);
    t.column("outputs/states", 8, "Aktuální stav", R, false, "state", 2, None, N, false);
    t.column("outputs/tests", 9, "Test", N, true, "test", 2, s("Test"), N, true);
    // The notes exist only in the database.
    t.column("outputs/notes", 10, "Poznámka", N, true, "state", 2, None, O, true);

    // Thermometer.
    const QString th = QStringLiteral("thermometer/gbNastaveniHlidTeploty/");
    t.text("thermometer", 3, s("Teploměr"));
    t.text("thermometer/gbNastaveniHlidTeploty", 0, s("Nastavení hlídání teploty"));
    // The two temperature limits are bounded on one side each: the upper has only a maximum, 125,
    // and the lower only a minimum, -30. The side left open must report NoLimit.
    t.field(th + "lATH", 0, "Horní teplotní mez (ATH) [°C]", "leATH", 30, false, NoLimit, 125);
    t.field(th + "lATL", 1, "Dolní teplotní mez (ATL) [°C]", "leATL", 5, false, -30);
    t.field(th + "lActFun", 2, "Aktivovat režim Hlídání teploty", "cbActFun", Off);
    t.field(th + "lSMSThermAct", 3, "SMS report při teplotě mimo nastavené meze", "leSMSThermAct",
            s("AKTIVACE IN2"), false, NoLimit, 70);
    t.field(th + "lSMSThermDeact", 4, "SMS report při návratu teploty do nastavených mezí", "leSMSThermDeact",
            s("DEAKTIVACE IN2"), false, NoLimit, 70);
    t.field(th + "lThermoDelay", 5, "Zpoždění odesílání reportů [s]", "cbThermoDelay", 3, false, NoLimit, 70);
    t.text("thermometer/gbSMSReports", 1, s("SMS reporty na servisní čísla"));
    t.field("thermometer/gbSMSReports/lOverATH", 0, "Překročení horní teplotní meze (ATH)", "cbOverATH", On);
    t.field("thermometer/gbSMSReports/lOverATL", 1, "Podtečení dolní teplotní meze (ATL)", "cbOverATL", On);
    t.text("thermometer/gbThermometer", 2, s("Aktuální hodnota"));
    t.text("thermometer/gbThermometer/lCurrTemp", 0, s("Teplota [°C]"));

    // Thermostat.
    const QString ts = QStringLiteral("thermostat/gbNastaveniTermostat/");
    t.text("thermostat", 4, s("Termostat"));
    t.text("thermostat/gbNastaveniTermostat", 0, s("Nastavení termostatu"));
    t.field(ts + "lActTermostat", 0, "Aktivovat režim Termostat (REL1)", "cbActTermostat", Off);
    t.field(ts + "lHystereze", 1, "Hystereze [°C]", "cbHystereze", 2, false);
    t.field(ts + "lSMSTC", 2, "SMS příkaz pro aktivaci komfortní teploty", "leSMSTC", s("ZAPNI1"), false,
            NoLimit, 70);
    t.field(ts + "lSMSTE", 3, "SMS příkaz pro aktivaci ekonomické teploty", "leSMSTE", s("VYPNI1"), false,
            NoLimit, 70);
    t.field(ts + "lTC", 4, "Komfortní teplota (TC) [°C]", "leTC", 23, false, -30, 99);
    t.field(ts + "lTE", 5, "Ekonomická teplota (TE) [°C]", "leTE", 15, false, -30, 99);
    t.text("thermostat/gbActHodnoty", 1, s("Aktuální hodnoty"));
    t.text("thermostat/gbActHodnoty/lActTeplota", 0, s("Teplota [°C]"));
    t.text("thermostat/gbActHodnoty/lStavTermostatu", 1, s("Stav termostatu"));
    t.text("thermostat/gbActHodnoty/lNominalniTeplota", 2, s("Nastavená teplota [°C]"));

    // Counter.
    const QString cn = QStringLiteral("counter/gbNastaveniMerice/");
    t.text("counter", 5, s("Měřič spotřeby"));
    t.text("counter/gbNastaveniMerice", 0, s("Nastavení měřiče spotřeby"));
    t.field(cn + "lActCounter", 0, "Aktivovat režim Měřič spotřeby", "cbActCounter", Off);
    t.field(cn + "lCountUnits", 1, "Měřená jednotka", "leCountUnits", s("kWh"), false, NoLimit, 3);
    t.field(cn + "lImpCount2Unit", 2, "Počet impulzů na jednotku", "leImpCount2Unit", 1000, false);
    t.field(cn + "lNewValCounter", 3, "Výchozí stav počítadla", "leNewValCounter", None, false, NoLimit, 70);
    t.text(cn + "pbResetCounter", 4, s("Nastavit hodnotu počítadla"));
    t.text("counter/gbActValue", 1, s("Aktuální hodnota"));
    t.text("counter/gbActValue/lCounterActValue", 0, s("-"));
    t.text("counter/gbHistory", 2, s("Historie naměřených hodnot"));
    // The five dates come first and the five values after them, so that the indexes run on without
    // a gap. For n = 3 the date has index 2 and the value index 7; the last value gets 9, and
    // "lDate" follows with 10.
    for (int n = 1; n <= 5; ++n) {
        t.text(QStringLiteral("counter/gbHistory/lCounterDate%1").arg(n), n - 1, QString(""));
        t.text(QStringLiteral("counter/gbHistory/lCounterValue%1").arg(n), n + 4, QString(""));
    }
    t.text("counter/gbHistory/lDate", 10, s("Datum"));
    t.text("counter/gbHistory/lStatus", 11, s("Stav"));
    t.text("counter/gbHistory/pbResetHistory", 12, s("Vymazat historii"));

    // Settings; indexes without "_index" follow the key order.
    t.text("settings", 6, s("Nastavení"));
    const QString pw = QStringLiteral("settings/gbPasswords/");
    t.text("settings/gbPasswords", 0, s("Obecné"));
    t.field(pw + "lName", 0, "Název", "leName", s("KQ-31"), true, NoLimit, 20);
    t.field(pw + "lPINSIM", 1, "PIN SIM karty", "lePINSIM", None, true, NoLimit, 4);
    // The unit's factory password; the plug-in can replace it from its setting.
    t.field(pw + "lPassword", 2, "Heslo", "lePassword", s("8069"), true, NoLimit, 4);
    t.field(pw + "lPasswordRunSW", 3, "Použít heslo pro spuštění SW", "cbPasswordRunSW", None);
    t.field(pw + "lPasswordSMSControl", 4, "Použít heslo pro SMS ovládání", "cbSMSControl", On);
    t.text(pw + "label_2", 5, s("Heslo použít pro"));
    t.text("settings/gbReconnectStatus", 1, s("Stav výstupů po obnově napájení"));
    // The choice is stored on the group, which is DYNAMIC, while its two radio buttons are plain
    // texts without a role. The round trip test therefore sets the group to 1 and does not touch a
    // button.
    t.add("settings/gbReconnectStatus/bgRenewPower", 0, None, D);
    t.text("settings/gbReconnectStatus/bgRenewPower/rbReconnectStatusLastState", 0, s("Poslední známý stav"));
    t.text("settings/gbReconnectStatus/bgRenewPower/rbReconnectStatusOutputOut", 1, s("Výstupy vypnuté"));
    const QString au = QStringLiteral("settings/gbAutoSMS/");
    t.text("settings/gbAutoSMS", 2, s("Automatická SMS"));
    t.field(au + "lAutoSMS", 0, "Perioda zasílání [den]", "sbAutoSMSDD", 1, true, 1, 60);
    // Taken as milliseconds, the default 43200000 is 12:00 and the limit 86340000 is 23:59, the
    // last minute of the day.
    t.field(au + "lAutoSMS2", 1, "Čas odesílání [hh:mm]", "cbAutoSMSHH", 43200000, true, NoLimit, 86340000);
    t.field(au + "lAutoSMSActivated", 2, "Aktivní automatická SMS", "cbAutoSMSActivated", On);
    t.text("settings/gbTime", 3, s("Čas"));
    t.field("settings/gbTime/lCas", 0, "Čas zařízení", "teCas", None, true, NoLimit, NoLimit, Item::Silent);
    t.field("settings/gbTime/lNastaveniCasu", 1, "Seřizování času", "cbNastaveniCasu", None, true, NoLimit,
            NoLimit, Item::Silent);
    t.text("settings/gbTime/pbSetTime", 2, s("Nastavit"));
    t.text("settings/gbGSM", 4, s("Nastavení GSM"));
    t.field("settings/gbGSM/lCBLimitSMS", 0, "Aktivovat denní limit SMS", "cbLimitSMSActivated", On);
    t.field("settings/gbGSM/lLimitSMS", 1, "Denní limit SMS", "sbLimitSMS", 50, true, NoLimit, 255);
    // The same label and value names also occur under "gbPasswords", where the value is limited to
    // 4. The group in the path keeps the two apart; this one has no limit, and it is the one with
    // a hint of its own.
    t.field("settings/gbGSM/lPINSIM", 2, "PIN SIM karty", "lePINSIM", None);
    const QString cr = QStringLiteral("settings/gbCredit/");
    t.text("settings/gbCredit", 5, s("Hlídání kreditu SIM"));
    t.field(cr + "lCreditActive", 0, "Hlídat kredit na SIM kartě", "cbCreditActivated", None);
    t.field(cr + "lCreditCommand", 1, "Sekvence kreditu SIM", "leCreditCommand", None, true, NoLimit, 6);
    t.field(cr + "lCreditLowLimit", 2, "Kredit - limit", "sbCreditLowLimit", None, true, NoLimit, 999);
    t.field(cr + "lCreditPerioda", 3, "Kredit - perioda [den]", "leCreditDD", None, true, 1, 14);
    t.field(cr + "lCreditPerioda3", 4, "Kredit - čas dotazu [hh:mm]", "leCreditHH", None);
    t.field(cr + "lCreditPosition", 5, "Kredit - pozice v textu", "sbCreditPosition", None);
    t.text("settings/gbSMSReport", 6, s("Servisní SMS hlášení"));
    // These are in alphabetical order because the index follows the key order, so a new entry must
    // go in its sorted place and moves the later ones on by one. The captions end in a colon,
    // unlike those of the dialog, which makes them separate texts to translate.
    const struct
    {
        const char* name;
        const char* caption;
    } reports[] = {{"CountLimit", "Překročení denního limitu SMS:"},
                   {"Delay", "Zpozdit o 30 minut:"},
                   {"ForwardSMS", "Přeposlat nesrozumitelné SMS:"},
                   {"LowBattery", "Nízký stav záložního akumulátoru:"},
                   {"LowCredit", "Upozornění na nízký kredit na SIM:"},
                   {"PowerDropout", "Výpadek napájení 230V:"},
                   {"TempDetecFault", "Porucha teplotního čidla:"},
                   {"TempHigh", "Překročení horní meze teploty:"},
                   {"TempLow", "Překročení dolní meze teploty:"}};
    for (int i = 0; i < 9; ++i) {
        const QString name = QString::fromLatin1(reports[i].name);
        t.field("settings/gbSMSReport/lSMSReport" + name, i, QString::fromUtf8(reports[i].caption),
                "cbSMSReport" + name, None);
    }

    // Informations: read-only except the unit's own number, limited like the image's phone field.
    t.text("informations", 7, s("Informace"), false);
    t.add("informations/keys", 0, None, N, false);
    t.add("informations/values", 1, s("Hodnota"), N, false);
    // Each entry describes a pair of items with one name and one index, the caption under "keys"
    // and the value under "values". The role belongs to the value alone; the caption has none.
    const struct
    {
        const char* name;
        const char* key;
        Item::Role role;
    } rows[] = {{"powerOn", "Napájení 230V", R},
                {"rssi", "GSM signál", D},
                {"registerKey", "Registrační kód", S},
                {"firmware", "Verze firmware", S},
                {"hardware", "Verze hardware", S},
                {"serial", "Sériové číslo", S},
                {"operator", "Operátor", R},
                {"imei", "IMEI", D},
                {"lastCredit", "Poslední zjištěný stav kreditu", R},
                {"smsSent", "Odesláno SMS", R},
                {"voltage", "Stav akumulátoru", R},
                {"systemTime", "Systémový čas", R},
                {"cpuTemp", "Aktuální teplota", R},
                {"tempStatus", "Stav termostatu", R},
                {"impulsCounter", "Aktuální stav počítadla impulsů", R}};
    for (int i = 0; i < 15; ++i) {
        const QString name = QString::fromLatin1(rows[i].name);
        t.add("informations/keys/" + name, i, s(rows[i].key), N, false);
        t.add("informations/values/" + name, i, None, rows[i].role, false);
    }
    // Added outside the loop because its value, unlike the fifteen before it, can be edited and
    // has a default, a limit and a flag. Index 15 continues the count from the loop, so a row
    // added to the array must move it on.
    t.add("informations/keys/ownphonenumber", 15, s("Telefonní číslo zařízení"), N, false);
    t.add("informations/values/ownphonenumber", 15, QString(""), D, true, NoLimit, 16, Item::DoNotTranslate);

    // Events: the counter history, filled at run time.
    t.add("events", 8, s("Události"), S, false);
    t.add("events/dates", 0, s("Datum"), N, false);
    t.add("events/dates/date", 0, None, N, false);
    t.add("events/events", 1, s("Stav"), N, false);
    t.add("events/events/event", 0, None, N, false);
    return t;
}

// qInstallMessageHandler takes a plain function, which cannot carry a list of its own, so the
// messages are gathered here. The test that uses the list clears it first.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The message type is ignored, so even a debug message printed while a tree is built fails the
    // test. Nothing is passed on to the console meanwhile.
    captured << text;
}

// Turns the two-character forms for line break and tab back into the characters themselves; a
// backslash before anything else yields that following character. It reads from left to right and
// consumes both characters at once, so a doubled backslash followed by n gives a backslash and an
// n. Separate replacements could take the second backslash and the n for a line break.
QString unescape(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text has nothing to escape and is copied as it is.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                   : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                              : next;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// context + source -> English, from the translation list kept beside the description.
QMap<QPair<QString, QString>, QString> readTranslations(QStringList* problems)
{
    // The context is part of the key because one source text may occur both as a value and as a
    // hint, with a different translation for each.
    QMap<QPair<QString, QString>, QString> out;
    QFile file(QStringLiteral(KQ31_RESOURCE_DIR "/description-en.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        *problems << QStringLiteral("cannot open %1").arg(file.fileName());
        return out;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 because the first line is not a translation. Reports use i + 1 to count from
    // one, but blank lines have already been dropped and are not counted.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char('\t'));
        // value() gives an empty string for a field that is not there, so the key can be built
        // before the number of fields is known. at(2) is reached only after the size has been
        // checked.
        const QPair<QString, QString> key(fields.value(0), unescape(fields.value(1)));
        if (fields.size() != 3 || fields.at(2).trimmed().isEmpty())
            *problems << QStringLiteral("line %1 is not context, source, English").arg(i + 1);
        else if (out.contains(key))
            *problems << QStringLiteral("line %1 repeats a source").arg(i + 1);
        else
            out.insert(key, unescape(fields.at(2)));
    }
    return out;
}

// Every text the reader passes to the translator, with the narrowest field ("_max") that
// holds it as a default (0: no limit).
void describedTexts(const QJsonObject& node, QMap<QPair<QString, QString>, int>* out)
{
    // Only text is translated, so numbers, flags and empty defaults are passed over.
    const QJsonValue value = node.value(QLatin1String("_default_value"));
    if (value.isString() && !value.toString().isEmpty()) {
        const QPair<QString, QString> key(QStringLiteral("value"), value.toString());
        // A default may appear in several fields, but has one translation, which must fit the
        // narrowest. "ZAPNI1" is used with the limits 10 and 70, so 10 is kept whichever comes
        // first. A missing limit reads as 0 and does not replace a known one, while a real limit
        // does replace 0.
        const int max = node.value(QLatin1String("_max")).toInt();
        const int known = out->value(key, 0);
        out->insert(key, known > 0 && (max <= 0 || known < max) ? known : max);
    }
    if (node.contains(QLatin1String("_hint")))
        out->insert({QStringLiteral("hint"), node.value(QLatin1String("_hint")).toString()}, 0);
    // Each member that is an object is taken as a child node and searched in the same way, so
    // texts are found at any depth without naming the pages.
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (it.value().isObject())
            describedTexts(it.value().toObject(), out);
    }
}

} // namespace

// Each test that needs a tree builds its own, so the tests can run alone or in another order. Qt
// Test calls hints_data() by its name to supply the rows for hints(), so the two must be renamed
// together.
class TestKq31Description : public QObject
{
    Q_OBJECT
private slots:
    void resourceIsOneObjectOfNinePages();
    void readerAcceptsEveryKey();
    void treeMatchesThePages();
    void hints_data();
    void hints();
    void savedConfigurationHoldsWhatTheRolesSay();
    void configurationRoundTripChangesNothing();
    void englishCoversEveryText();
};

void TestKq31Description::resourceIsOneObjectOfNinePages()
{
    const QByteArray bytes = descriptionBytes();
    // The file must begin with the UTF-8 byte order mark. An editor that drops it on saving leaves
    // valid JSON but fails here.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    // Both lists are sorted copies because this test asks only which pages exist; their order is
    // checked through the indexes of the tree. Comparing the whole lists finds a page too many as
    // well as one missing.
    QStringList keys = document.object().keys();
    QStringList pages = Pages;
    keys.sort();
    pages.sort();
    QCOMPARE(keys, pages);
}

void TestKq31Description::readerAcceptsEveryKey()
{
    // Any "unsupported key", "unknown role" or missing first row is a key the reader drops.
    captured.clear();
    // The handler is in place only while the tree is built, with no check in between: a failed
    // check returns at once and would leave the handler installed for the tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    auto root = buildTree();
    qInstallMessageHandler(previous);
    QCOMPARE(captured, QStringList());
}

void TestKq31Description::treeMatchesThePages()
{
    auto root = buildTree();
    const Table table = expectedTree();
    QMap<QString, Item*> items;
    collect(root.get(), QString(), &items);

    // The comparison runs both ways: this loop finds items the table does not know, and the next
    // finds rows without an item. With one loop alone, either an addition or a loss in the
    // description would go unnoticed.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        QVERIFY2(table.items.contains(it.key()), qPrintable(QStringLiteral("unexpected item ") + it.key()));
    for (auto it = table.items.cbegin(); it != table.items.cend(); ++it) {
        const QString& path = it.key();
        const Expected& e = it.value();
        Item* item = items.value(path);
        QVERIFY2(item, qPrintable(QStringLiteral("missing item ") + path));
        // Kept in a variable because constData() points into it and the checks below use it as
        // their message. A failure names only the path, so the failing line tells which property
        // differs.
        const QByteArray where = path.toUtf8();
        QVERIFY2(item->index() == e.index, where.constData());
        // The table writes plain integers while numbers read from JSON may have another numeric
        // type; QVariant compares the two by value, so the difference does not matter.
        QVERIFY2(item->defaultValue() == e.def, where.constData());
        QVERIFY2(item->value() == e.value, where.constData());
        QVERIFY2(item->role() == e.role, where.constData());
        // The item answers with an enumeration, not a bool. Any answer other than EditableYes
        // counts as not editable.
        QVERIFY2((item->editable() == Item::EditableYes) == e.editable, where.constData());
        QVERIFY2(item->minimum() == e.min, where.constData());
        QVERIFY2(item->maximum() == e.max, where.constData());
        QVERIFY2((item->flags() & DescribedFlags) == e.flags, where.constData());
        // A new tree is clean.
        QVERIFY2(!(item->flags() & (Item::Changed | Item::Invalid | Item::Error)), where.constData());
    }

    QVERIFY(at(root.get(), "users/usersTable"));
    // Row counts and the command are properties of the whole table or page and have no place in
    // Expected, so they are checked here one by one.
    QCOMPARE(at(root.get(), "users/usersTable")->rowCount(), 10);
    QCOMPARE(at(root.get(), "inputs")->rowCount(), 2);
    QCOMPARE(at(root.get(), "outputs")->rowCount(), 2);
    QCOMPARE(at(root.get(), "outputs")->command(), QStringLiteral("config.relay"));
}

void TestKq31Description::hints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hint");
    // Escaped quotes, kept blanks and line breaks travel into the translation keys as they are.
    QTest::newRow("quotes") << "outputs/impulse"
                            << QString::fromUtf8(
                                   "Nastavení typu reakce výstupu. Při použití funkce\"Impulz\" je "
                                   "možné předčasné vypnutí SMS příkazem.");
    QTest::newRow("trailing blanks") << "events/events" << QString::fromUtf8("Stav počítadla   ");
    QTest::newRow("blank before break")
        << "users/usersTable/callY"
        << QString::fromUtf8("Prozvoněním se změní stav relé a hovor bude odmítnut. \nOdešle se zpět SMS o "
                             "aktuálním stavu.");
    QTest::newRow("inner blanks")
        << "settings/gbPasswords/lPasswordSMSControl"
        << QString::fromUtf8("Pokud je zapnuto, musí byt každý SMS příkaz uvozen heslem: "
                             "HESLO/mezera/PŘÍKAZ.\nPokud je vypnuto, lze ovládat pouze z telefonních čísel "
                             "uživatelů podle nastavení \noprávnění na kartě \"Základní nastavení\". Heslo "
                             "se nezadává:    PŘÍKAZ\nSMS příkaz pro zapnutí hesla \"xxxx PSWD ON\"\nSMS "
                             "příkaz pro vypnutí hesla \"xxxx PSWD OFF\"");
    QTest::newRow("second PIN")
        << "settings/gbGSM/lPINSIM"
        << QString::fromUtf8("PIN vložené SIM karty.\nPokud je na kartě vypnut, pole nechte prázdné.");
    QTest::newRow("keys column") << "informations/keys" << QString::fromUtf8("Poskytovatel GSM služeb");
    QTest::newRow("dialog caption") << "users/dialog/lSMSReportCountLimit"
                                    << QString::fromUtf8("Výběr skupin servisních reportů");
    // Nodes without a hint get the generated key, which shows no tooltip untranslated.
    QTest::newRow("page without hint") << "thermometer" << QString::fromUtf8("Teploměr__hint");
    // The generated key is the item's own text with "__hint" added, so "SMS REL1" gives "SMS
    // REL1__hint". Changing a header thus changes the key as well.
    QTest::newRow("column without hint") << "users/usersTable/smssX" << QStringLiteral("SMS REL1__hint");
    QTest::newRow("first PIN") << "settings/gbPasswords/lPINSIM" << QStringLiteral("PIN SIM karty__hint");
    QTest::newRow("row without hint")
        << "informations/keys/lastCredit" << QString::fromUtf8("Poslední zjištěný stav kreditu__hint");
}

void TestKq31Description::hints()
{
    QFETCH(QString, path);
    QFETCH(QString, hint);
    auto root = buildTree();
    Item* item = at(root.get(), path);
    QVERIFY(item);
    // Asks for the untranslated hint, so the result does not depend on which translation is
    // loaded.
    QCOMPARE(item->hint(false), hint);
}

void TestKq31Description::savedConfigurationHoldsWhatTheRolesSay()
{
    auto root = buildTree();
    // As the device link leaves the tree after a read.
    Item* numbers = at(root.get(), "users/usersTable/numbers");
    QVERIFY(numbers);
    // A new tree has no value in these cells, and the check below wants one saved in each cell
    // outside "indexes". They are therefore filled first, as a read from the unit would do.
    for (Item* number : numbers->children())
        number->setValue(QStringLiteral("+420"));
    Item* note = at(root.get(), "outputs/notes/state");
    QVERIFY(note);
    note->setCurrentValue(QStringLiteral("kotel"));
    const QJsonObject saved = QJsonDocument::fromJson(root->toJsonString().toUtf8()).object();
    // Walks the saved JSON by the same paths as the tree. A step that does not exist gives an
    // empty object instead of an error, and contains() is then false for it.
    auto member = [&saved](const QString& path) {
        QJsonObject object = saved;
        for (const QString& name : path.split(QLatin1Char('/')))
            object = object.value(name).toObject();
        return object;
    };
    const QString value = QStringLiteral("_value");

    const QJsonObject table = member("users/usersTable");
    for (auto column = table.begin(); column != table.end(); ++column) {
        const QJsonObject cells = column.value().toObject();
        int rows = 0;
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            // Members that begin with an underscore, such as "_value" and "_role", describe the
            // column itself and are not rows.
            if (cell.key().startsWith(QLatin1Char('_')))
                continue;
            ++rows;
            // One comparison covers both cases: the cells of "indexes" must have no saved value,
            // as they are STATIC, and the cells of the other columns must have one.
            QVERIFY2(cell.value().toObject().contains(value) == (column.key() != QLatin1String("indexes")),
                     qPrintable(column.key() + QLatin1Char('/') + cell.key()));
        }
        QCOMPARE(rows, 10);
    }
    // The one column whose header is saved.
    QCOMPARE(member("users/usersTable/smssX").value(value).toString(), QStringLiteral("SMS REL1"));
    QVERIFY(!member("users/usersTable/numbers").contains(value));
    // Compared as a JSON value, not through toBool(), which would also give false if the member
    // were missing. A switch must be saved even when it is off and equal to its default.
    QCOMPARE(member("users/dialog/lSMSReportDelay/cbSMSReportDelay").value(value), QJsonValue(false));

    // State columns are a record of the moment, never read back.
    QCOMPARE(member("inputs/states").value(QStringLiteral("_role")).toString(),
             QStringLiteral("dynamicState"));
    QVERIFY(!member("inputs/states/state").contains(value));
    QCOMPARE(member("informations/values/powerOn").value(QStringLiteral("_role")).toString(),
             QStringLiteral("dynamicState"));

    QCOMPARE(member("outputs/notes/state").value(value).toString(), QStringLiteral("kotel"));
    QVERIFY(!member("outputs/tests/test").contains(value));
    QVERIFY(!member("informations/values/firmware").contains(value));
    QVERIFY(member("informations/values/ownphonenumber").contains(value));
    QCOMPARE(member("settings/gbAutoSMS/lAutoSMS2/cbAutoSMSHH").value(value).toDouble(), 43200000.0);
    QCOMPARE(member("settings/gbPasswords/lPassword/lePassword").value(value).toString(),
             QStringLiteral("8069"));
    // The caption on the label is not saved, only the value node inside it.
    QVERIFY(!member("settings/gbPasswords/lPassword").contains(value));
    QVERIFY(!member("events/events/event").contains(value));
}

void TestKq31Description::configurationRoundTripChangesNothing()
{
    auto edited = buildTree();
    // Gives false both when the path does not exist and when the item refuses the value, so one
    // QVERIFY around each edit covers the two.
    auto edit = [&edited](const char* path, const QVariant& value) {
        Item* item = at(edited.get(), QString::fromLatin1(path));
        return item && item->setCurrentValue(value);
    };
    // One edit of every kind of saved value: text, flag, index, large number, database-only note.
    QVERIFY(edit("users/usersTable/numbers/number03", QStringLiteral("+420777123456")));
    QVERIFY(edit("users/usersTable/smsIN2/smsIN209", true));
    QVERIFY(edit("inputs/onReports/onReport2", QString::fromUtf8("POŽÁR")));
    QVERIFY(edit("inputs/delay/delay01", 21));
    // The largest value the field takes, just as -30 for "leATL" below is the smallest. Both
    // limits must count as allowed values.
    QVERIFY(edit("outputs/timer/onTime01", 86399000));
    QVERIFY(edit("outputs/notes/state01", QString::fromUtf8("čerpadlo")));
    // The table expects this item not to be editable, yet setCurrentValue() must accept the value.
    QVERIFY(edit("thermometer/gbNastaveniHlidTeploty/lATL/leATL", -30));
    QVERIFY(edit("settings/gbCredit/lCreditPerioda3/leCreditHH", 86340000));
    QVERIFY(edit("settings/gbReconnectStatus/bgRenewPower", 1));
    QVERIFY(edit("informations/values/ownphonenumber", QStringLiteral("+420601")));
    const QString text = edited->toJsonString();
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();

    // Reading its own text back changes nothing.
    QCOMPARE(edited->fromJson(object, false, false), 0);

    // A fresh tree that reads it writes the same text, so nothing is lost or retyped on the way.
    auto fresh = buildTree();
    QCOMPARE(fresh->fromJson(object, false, false), 9);
    // Comparing the text and not the parsed objects also catches a number that comes back in
    // another form.
    QCOMPARE(fresh->toJsonString(), text);
    QCOMPARE(fresh->fromJson(object, false, false), 0);
    // A device read reverts to what the unit holds; the notes stay, the unit never had them.
    fresh->reset(0);
    QCOMPARE(at(fresh.get(), "outputs/notes/state01")->value(), QVariant(QString::fromUtf8("čerpadlo")));
    // The second row had been set to 21 and must fall back to 3, its default, although it came
    // from a configuration just read. The note above is DYNAMICONLY and keeps its text through the
    // same reset.
    QCOMPARE(at(fresh.get(), "inputs/delay/delay01")->value(), QVariant(3));
}

void TestKq31Description::englishCoversEveryText()
{
    // Problems are gathered and compared once at the end, so one run lists each missing, stale or
    // oversized text instead of stopping at the first.
    QStringList problems;
    const auto english = readTranslations(&problems);
    QMap<QPair<QString, QString>, int> texts;
    const QJsonObject description = descriptionObject();
    for (auto page = description.begin(); page != description.end(); ++page)
        describedTexts(page.value().toObject(), &texts);

    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (!english.contains(it.key()))
            problems << QStringLiteral("untranslated %1 \"%2\"").arg(it.key().first, it.key().second);
    }
    // The reverse direction finds translations whose source has gone from the description or was
    // changed there by as little as a blank.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (!texts.contains(it.key()))
            problems
                << QStringLiteral("not in the description: %1 \"%2\"").arg(it.key().first, it.key().second);
    }

    // A translated default is what a reset in English writes to the unit: it must fit the
    // field and pass the editors' character rule.
    const QRegularExpression unitText(QStringLiteral("^[a-zA-Z0-9-+*/:,_.&!\\s]*$"));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const int max = it.value();
        // Hints and defaults without a limit have no field to fit into, and a text without a
        // translation was already reported above.
        if (max <= 0 || !english.contains(it.key()))
            continue;
        const QString translated = english.value(it.key());
        // The size is counted in UTF-8 bytes, not characters, so an accented letter takes two of
        // the places in the field.
        if (translated.toUtf8().size() > max || !unitText.match(translated).hasMatch())
            problems << QStringLiteral("\"%1\" does not fit its field").arg(translated);
    }
    QCOMPARE(problems, QStringList());
}

// The include below must stay at the end of this source: the class with Q_OBJECT is declared here
// and not in a header, so its generated code has to be compiled after it.
MORVANE_TEST_GUILESS_MAIN(TestKq31Description)
#include "tst_kq31description.moc"

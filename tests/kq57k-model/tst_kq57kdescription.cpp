/*
 * Checks that the item tree a Configuration builds from its JSON description keeps the shape that
 * other data depends on. The helpers turn an item into one line of text and read the expected
 * lines from a table file, so that tree and table can be compared as strings in both directions. A
 * recursive walk over the tree serves both the search for unlisted items and the collection of
 * translatable texts. Each test builds its own Configuration, so the only state that could pass
 * between tests is the user's settings file, which one test writes and clears again. Other tests
 * cover table models, damaged descriptions, a JSON round trip and the translation sources.
 */
#include "configuration.h"
#include "kq57ktesthelpers.h"
#include "model.h"
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

using Framework::Item;
using kq57ktest::at;
using moduleKQ_57K::Configuration;

namespace {

// The names must match the spelling in the table file, since the comparison is made on plain text.
// With no default label, a compiler that checks enum switches can report a role added later; until
// it gets a name here it prints as "?".
QString roleName(Item::Role role)
{
    switch (role) {
    case Item::DYNAMIC:
        return QStringLiteral("dynamic");
    case Item::DYNAMICONLY:
        return QStringLiteral("dynamicOnly");
    case Item::DYNAMICSTATE:
        return QStringLiteral("dynamicState");
    case Item::STATIC:
        return QStringLiteral("static");
    case Item::INHERIT:
        return QStringLiteral("inherit");
    case Item::NONE:
        return QStringLiteral("none");
    }
    return QStringLiteral("?");
}

// Works like roleName: the returned words are part of the table format, so changing one means
// changing the table file as well.
QString editableName(Item::Editable editable)
{
    switch (editable) {
    case Item::EditableYes:
        return QStringLiteral("yes");
    case Item::EditableNo:
        return QStringLiteral("no");
    case Item::EditableAuto:
        return QStringLiteral("auto");
    case Item::EditableInherit:
        return QStringLiteral("inherit");
    }
    return QStringLiteral("?");
}

// Borrows the JSON writer for quoting and escaping. The text is wrapped in a one-element array,
// giving for example ["abc"], and cutting the first and last byte leaves "abc" with its quotes.
// Line breaks inside the text come out as \n, so a quoted value stays on one table line.
QString quoted(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// An invalid variant prints as a bare dash, while a string holding a dash prints with quotes, so
// the two cannot be confused. Int and LongLong print alike, which means the table does not tell
// these two types apart. Other types carry their type name, so a double of 1.5 becomes
// double(1.5).
QString valueText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("-");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QString:
        return quoted(value.toString());
    default:
        return QStringLiteral("%1(%2)").arg(QLatin1String(value.typeName()), value.toString());
    }
}

// UnsetLimit is the marker for "no limit"; it is shown as a dash so that the marker's number never
// has to appear in the table.
QString limitText(qint64 limit)
{
    return limit == Item::UnsetLimit ? QStringLiteral("-") : QString::number(limit);
}

// The names come out in the fixed order of these tests, joined by commas without spaces, and the
// table must list them the same way: "bold,silent" matches but "silent,bold" does not. Flags other
// than these four, such as Changed, are left out of the comparison.
QString flagsText(Item::State state)
{
    QStringList names;
    if (state.testFlag(Item::AutoIncrement))
        names << QStringLiteral("autoIncrement");
    if (state.testFlag(Item::Bold))
        names << QStringLiteral("bold");
    if (state.testFlag(Item::DoNotTranslate))
        names << QStringLiteral("doNotTranslate");
    if (state.testFlag(Item::Silent))
        names << QStringLiteral("silent");
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(','));
}

// One line of the structure table for a built item.
QString describe(const QString& path, const Item* item)
{
    // A null command prints as a dash, but an empty one that is not null prints as "". The label
    // below makes no such distinction: null and empty both give a dash.
    const QString command = item->command().isNull() ? QStringLiteral("-") : quoted(item->command());
    const QString label = item->label().isEmpty() ? QStringLiteral("-") : quoted(item->label());
    // The order of these eleven fields is the column order of the table file. The separator has to
    // be the same one structureTable uses when it joins its trimmed fields, or no line would ever
    // match.
    return QStringList{path,
                       QString::number(item->index()),
                       valueText(item->defaultValue()),
                       limitText(item->minimum()),
                       limitText(item->maximum()),
                       command,
                       roleName(item->role()),
                       roleName(item->childrenRole()),
                       editableName(item->editable()),
                       flagsText(item->flags()),
                       label}
        .join(QStringLiteral(" | "));
}

// path -> normalised table line
QMap<QString, QString> structureTable()
{
    // The table file is required: qFatal ends the whole test program when it cannot be opened, so
    // no test goes on with an empty table.
    QFile file(QStringLiteral(KQ57K_STRUCTURE_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing %s", qPrintable(file.fileName()));
    QMap<QString, QString> table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Skips blank lines, including the empty piece that split leaves after a final line break.
        // A comment must have its # in the first column; an indented one would be read as a table
        // row.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('|'));
        for (QString& field : fields)
            field = field.trimmed();
        // Trimming and joining again removes the padding used to align columns, so "users |  0"
        // becomes "users | 0". The first field, the path, is the key; if a path occurs twice, the
        // later line replaces the earlier one.
        table.insert(fields.first(), fields.join(QStringLiteral(" | ")));
    }
    return table;
}

// Visits a parent before its children and builds paths from object names, as in
// users/names/name07. The top item itself is neither visited nor part of a path. When visit
// returns false, the whole subtree below that child is skipped.
void walk(Item* item, const QString& path, const std::function<bool(Item*, const QString&)>& visit)
{
    for (Item* child : item->children()) {
        const QString childPath = path.isEmpty() ? child->objectName() : path + '/' + child->objectName();
        if (visit(child, childPath))
            walk(child, childPath, visit);
    }
}

// A row cloned from the prototype row of its column: "name07" next to "name".
bool isClone(const Item* item, const QString& path, const QMap<QString, QString>& table)
{
    // The prototype is the sibling at index 0. An item without a parent, the prototype itself and
    // anything with an index below 1 cannot be clones.
    const Item* parent = item->parentItem();
    const Item* prototype = parent ? parent->children().value(0) : nullptr;
    if (!prototype || prototype == item || item->index() < 1)
        return false;
    // The index is padded with zeros to two digits: prototype "name" and index 7 give "name07".
    // The name must agree with the item's index, so an item called name07 at index 8 does not
    // count as a clone.
    const QString expectedName =
        prototype->objectName() + QStringLiteral("%1").arg(item->index(), 2, 10, QLatin1Char('0'));
    // Swaps the last path part for the prototype's name: users/names/name07 becomes
    // users/names/name. The table must list that path, so rows of an unlisted prototype are not
    // excused. Without a slash, lastIndexOf gives -1 and the prefix is empty.
    const QString prototypePath = path.left(path.lastIndexOf('/') + 1) + prototype->objectName();
    return item->objectName() == expectedName && table.contains(prototypePath);
}

// Each entry is a kind, a tab and the source text. Both translation tests build their own sets in
// this same form, so the prefixes must stay equal to the kinds in the English file and the context
// names in the .ts file. Being a set, it holds a text shared by several items once.
QSet<QString> textsOf(Configuration& configuration)
{
    // What the items translate: string defaults and labels in "value", hints in "hint".
    QSet<QString> texts;
    const QMap<QString, QString> table = structureTable();
    walk(&configuration.topItem, QString(), [&](Item* item, const QString& path) {
        // Clones are skipped with everything below them; their prototype row is visited in its own
        // right.
        if (isClone(item, path, table))
            return false;
        // The flag holds back only this item's own texts. Returning true keeps the walk going,
        // because children may still have texts to translate.
        if (item->flags().testFlag(Item::DoNotTranslate))
            return true;
        if (item->defaultValue().userType() == QMetaType::QString &&
            !item->defaultValue().toString().isEmpty())
            texts << QStringLiteral("value\t") + item->defaultValue().toString();
        if (!item->label().isEmpty())
            texts << QStringLiteral("value\t") + item->label();
        const QString hint = item->hint(false);
        // A hint ending in "__hint" is not counted as a text to translate.
        if (!hint.isEmpty() && !hint.endsWith(QLatin1String("__hint")))
            texts << QStringLiteral("hint\t") + hint;
        return true;
    });
    return texts;
}

// Starts from the real embedded description and drops one top-level member, so the result is still
// valid JSON and the missing section is its only defect. The brokenDescriptions rows depend on
// that to reach the check for that one section.
QByteArray descriptionWithout(const QString& member)
{
    QFile file(QStringLiteral(":/KQ57K.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no embedded description");
    QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    description.remove(member);
    return QJsonDocument(description).toJson();
}

// Removing the group name also removes the keys stored beneath it. The organisation and
// application names must be the same as those used in builtInCodesComeFromSettings, or the values
// written there would stay behind. The sync writes the removal to the file at once.
void clearBuiltInSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.remove(QStringLiteral("KQ-57K"));
    settings.sync();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The two structure tests belong together: one goes from the table
// to the tree, the other from the tree to the table.
class TestKq57kDescription : public QObject
{
    Q_OBJECT
private slots:
    void treeMatchesStructureTable();
    void treeHoldsNothingBeyondTheTable();
    void modelsOverSections_data();
    void modelsOverSections();
    void brokenDescriptions_data();
    void brokenDescriptions();
    void builtInCodesComeFromSettings();
    void jsonRoundTrip();
    void everyTextHasEnglish();
    void extractedTextsReachTranslationSources();
};

void TestKq57kDescription::treeMatchesStructureTable()
{
    // The stored configuration format is this tree: every name, index, default, limit,
    // device key, role and flag the database and the unit rely on.
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    const QMap<QString, QString> table = structureTable();
    QVERIFY(!table.isEmpty());
    // Differences are collected instead of stopping at the first, so one run shows the full list,
    // with the expected and the built line under each other.
    QStringList problems;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const Item* item = at(&configuration.topItem, it.key());
        if (!item) {
            problems << QStringLiteral("missing: ") + it.key();
            continue;
        }
        const QString actual = describe(it.key(), item);
        if (actual != it.value())
            problems << QStringLiteral("table: ") + it.value() + QStringLiteral("\n built: ") + actual;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestKq57kDescription::treeHoldsNothingBeyondTheTable()
{
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    const QMap<QString, QString> table = structureTable();
    QStringList unlisted;
    // Listed items are entered, clones and unlisted items are not. An unlisted item is therefore
    // reported once, by its topmost path, without a line for each of its descendants.
    walk(&configuration.topItem, QString(), [&](Item* item, const QString& path) {
        if (table.contains(path))
            return true;
        if (!isClone(item, path, table))
            unlisted << path;
        return false;
    });
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join('\n')));
    // The sections must fill the indexes 0 to 6 without a gap.
    QCOMPARE(configuration.topItem.children().keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));

    // Clones count on in the position column and keep what their prototype row is.
    Item* root = &configuration.topItem;
    // Column 0 of users holds the position, which counts from 1 while the row index counts from 0:
    // row 0 holds 1 and row 99 holds 100.
    for (int row = 0; row < 100; ++row)
        QCOMPARE(configuration.users->children().value(0)->children().value(row)->value(), QVariant(row + 1));
    // The last rows are taken as samples: name99 of 100 users and onDelay03 of 4 inputs. If
    // cloning stopped too early, these would be the first to be missing.
    Item* lastName = at(root, "users/names/name99");
    QVERIFY(lastName);
    QCOMPARE(lastName->maximum(), 20);
    QCOMPARE(lastName->role(), Item::DYNAMIC);
    QVERIFY(lastName->flags().testFlag(Item::DoNotTranslate));
    Item* lastDelay = at(root, "inputs/onDelays/onDelay03");
    QVERIFY(lastDelay);
    QCOMPARE(lastDelay->value(), QVariant(500));
    QCOMPARE(lastDelay->minimum(), 500);
    QCOMPARE(lastDelay->maximum(), 36000000);
    // This path leads through a clone, row 42, to a child item below it, so it shows that a cloned
    // row also gets the children of its prototype.
    QVERIFY(at(root, "users/inputsOffReportsD/inputsOffReportD42/reportD00"));
    QCOMPARE(at(root, "users/notes/note99")->role(), Item::DYNAMICONLY);
}

void TestKq57kDescription::modelsOverSections_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // Every table model but the events one carries a trailing empty column.
    QTest::newRow("users") << "users" << 100 << 19;
    QTest::newRow("inputs") << "inputs" << 4 << 12;
    QTest::newRow("outputs") << "outputs" << 2 << 13;
    QTest::newRow("texts") << "texts" << 10 << 3;
    QTest::newRow("informations") << "informations" << 12 << 4;
    QTest::newRow("events") << "events" << 1 << 12;
}

void TestKq57kDescription::modelsOverSections()
{
    QFETCH(QString, section);
    QFETCH(int, rows);
    QFETCH(int, columns);
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    // Keyed by section name, so a row naming a section that is not listed here yields a null model
    // and fails the check below instead of being used.
    const QMap<QString, Framework::Model*> models{{"users", configuration.usersModel},
                                                  {"inputs", configuration.inputsModel},
                                                  {"outputs", configuration.outputsModel},
                                                  {"texts", configuration.textsModel},
                                                  {"informations", configuration.informationsModel},
                                                  {"events", configuration.eventsModel}};
    Framework::Model* model = models.value(section);
    QVERIFY(model);
    QCOMPARE(model->root()->objectName(), section);
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->columnCount(), columns);

    // The editable switch leaves the events page's model alone.
    configuration.setEditable(false);
    QCOMPARE(model->isEditable(), section == QLatin1String("events"));
    configuration.setEditable(true);
    QVERIFY(model->isEditable());
}

void TestKq57kDescription::brokenDescriptions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("sections");

    // A null content names a missing file, "<dir>" a folder in place of the file.
    QTest::newRow("missing file") << QByteArray() << "Cannot find configuration file!" << 0;
    QTest::newRow("folder") << QByteArray("<dir>") << "Unable to open json file!" << 0;
    QTest::newRow("not JSON") << QByteArray("{\"users\": {") << "Json parse error!" << 0;
    QTest::newRow("array") << QByteArray("[{}]") << "Json is not an object!" << 0;
    QTest::newRow("empty object") << QByteArray("{}") << "Json object is empty!" << 0;
    // The expected count is the number of sections read before the missing one. With the order
    // users, inputs, outputs, settings, texts, informations, events, a missing users leaves 0, a
    // missing settings leaves 3 and a missing events leaves 6.
    QTest::newRow("no users") << descriptionWithout("users") << "Json does not contain users object!" << 0;
    QTest::newRow("no settings") << descriptionWithout("settings") << "Json does not contain settings object!"
                                 << 3;
    QTest::newRow("no events") << descriptionWithout("events") << "Json does not contain events object!" << 6;
}

void TestKq57kDescription::brokenDescriptions()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(int, sections);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("KQ57K.json"));
    // The null check has to be isNull, not isEmpty, as only a null content stands for a missing
    // file; in that case nothing is created at the path.
    if (content == "<dir>") {
        QVERIFY(QDir().mkdir(path));
    } else if (!content.isNull()) {
        // The QFile lives only in this block. Its destructor closes the file and flushes the
        // content before the Configuration below reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The log has to exist before the Configuration, because the description is read, and the
    // message given, during construction.
    kq57ktest::MessageLog log;
    // Starts as true so that the check proves the constructor itself reported the failure. The
    // tests that expect success start from false for the same reason.
    bool ok = true;
    Configuration configuration(&ok, nullptr, path);
    QVERIFY(!ok);
    QVERIFY2(log.hasLineStartingWith(message), qPrintable(log.lines().join('\n')));

    // Sections read before the missing one stay; no model exists.
    QCOMPARE(configuration.topItem.children().size(), sections);
    // The list must keep the order in which sections are read, because the loop compares positions
    // with the count: for 3 sections, users, inputs and outputs are set and the four from settings
    // on are null.
    const QList<Item*> pointers{configuration.users,    configuration.inputs, configuration.outputs,
                                configuration.settings, configuration.texts,  configuration.informations,
                                configuration.events};
    for (int i = 0; i < pointers.size(); ++i)
        QCOMPARE(pointers.at(i) != nullptr, i < sections);
    for (Framework::Model* model :
         {configuration.usersModel, configuration.inputsModel, configuration.outputsModel,
          configuration.textsModel, configuration.informationsModel, configuration.eventsModel})
        QVERIFY(!model);

    // A tree without models still takes every request without crashing.
    configuration.setSource(1);
    configuration.setEditable(false);
    configuration.load();
    configuration.revert();
}

// Runs in two stages: with the settings cleared the built-in defaults apply, then stored values
// must take their place. The static getters are asked in both stages, so they have to follow a
// change made while the program runs.
void TestKq57kDescription::builtInCodesComeFromSettings()
{
    const QString code = QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");
    const QString user = QStringLiteral("settings/gsm/usernameLabel/username");
    const QString password = QStringLiteral("settings/gsm/passwordLabel/password");

    // Clears what an earlier run that ended midway may have left, since the first stage depends on
    // there being no stored values.
    clearBuiltInSettings();
    {
        bool ok = false;
        Configuration configuration(&ok);
        QVERIFY(ok);
        QCOMPARE(at(&configuration.topItem, code)->defaultValue(), QVariant(QStringLiteral("XJ")));
        QCOMPARE(at(&configuration.topItem, user)->defaultValue(), QVariant(QStringLiteral("kalumbro")));
        QCOMPARE(at(&configuration.topItem, password)->defaultValue(), QVariant(QStringLiteral("kalumbro")));
        QCOMPARE(Configuration::factoryProgrammingCode(), QStringLiteral("XJ"));
    }

    {
        // The inner block ends the life of this settings object before the next Configuration is
        // built, and the sync has by then written the values to the file.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
        settings.beginGroup(QStringLiteral("KQ-57K"));
        settings.setValue(QStringLiteral("programmingCode"), QStringLiteral("Q7Z9"));
        settings.setValue(QStringLiteral("apnUser"), QStringLiteral("m2m"));
        settings.setValue(QStringLiteral("apnPassword"), QStringLiteral("h3slo"));
        settings.endGroup();
        settings.sync();
    }
    {
        bool ok = false;
        Configuration configuration(&ok);
        QVERIFY(ok);
        Item* root = &configuration.topItem;
        // The reset to factory values (an import, a factory reset) gives the settings' codes.
        at(root, code)->setValue(QStringLiteral("AB"));
        // The code was changed just before, so its check shows that a reset replaces an edited
        // value with the stored one, not merely that a new tree starts with it.
        root->reset(1);
        QCOMPARE(at(root, code)->value(), QVariant(QStringLiteral("Q7Z9")));
        QCOMPARE(at(root, user)->value(), QVariant(QStringLiteral("m2m")));
        QCOMPARE(at(root, password)->value(), QVariant(QStringLiteral("h3slo")));
        QCOMPARE(Configuration::factoryProgrammingCode(), QStringLiteral("Q7Z9"));
        QCOMPARE(Configuration::defaultApnUser(), QStringLiteral("m2m"));
        QCOMPARE(Configuration::defaultApnPassword(), QStringLiteral("h3slo"));
        // The APN name is no secret and stays in the description.
        QCOMPARE(at(root, "settings/gsm/apnLabel/apn")->value(), QVariant(QStringLiteral("kalumbro")));
    }
    clearBuiltInSettings();
}

void TestKq57kDescription::jsonRoundTrip()
{
    bool ok = false;
    Configuration source(&ok);
    QVERIFY(ok);
    Configuration target(&ok);
    QVERIFY(ok);

    // A configuration as a unit read leaves it: texts, flags, limits, a large delay, notes.
    const QList<QPair<QString, QVariant>> values{
        {"users/names/name07", QStringLiteral("Jana Dvořáková")},
        {"users/numbers/number07", QStringLiteral("+420 601 234 567")},
        {"users/inputsOnReportsB/inputsOnReportB07", true},
        {"users/callY/callY07", true},
        {"users/limitsX/limitX07", 42},
        {"inputs/names/name02", QStringLiteral("Dveře \"zadní\"")},
        {"inputs/onDelays/onDelay02", 36000000},
        {"inputs/OffReports/OffReportC", QStringLiteral("POPLACH C")},
        {"outputs/onTimes/onTime01", 2500},
        {"outputs/ringFromAnywhere/ringFromAnywhere", true},
        {"settings/settings/programmingCodeLabel/programmingCode", QStringLiteral("Z9")},
        {"settings/credit/creditPeriodLabel/period", 30},
        {"settings/communication/gprsEnabled", false},
        {"texts/values/status", QStringLiteral("STAV:")},
        {"informations/values/phoneNumber", QStringLiteral("+420777000111")},
    };
    // Kept apart from the values because the import is expected to restore these without counting
    // them.
    const QList<QPair<QString, QVariant>> notes{
        {"users/notes/note07", QStringLiteral("Brána sever")},
        {"settings/communication/buttonGroup", 2},
    };
    for (const auto& value : values + notes)
        at(&source.topItem, value.first)->setValue(value.second);
    const QString text = source.topItem.toJsonString();
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();

    // The tree reads its own text without a change.
    QCOMPARE(source.topItem.fromJson(object, false, false), 0);
    QVERIFY(!source.topItem.flags().testFlag(Item::Changed));

    // A fresh tree takes every value (the notes as stored ones) and writes the same text.
    QCOMPARE(target.topItem.fromJson(object, false, false), values.size());
    for (const auto& value : values + notes) {
        // Comparing variants alone may convert between types, so a 42 that came back as a double
        // would still equal the int 42. The check of userType makes sure the type survives as
        // well.
        const QVariant read = at(&target.topItem, value.first)->value();
        QCOMPARE(read, value.second);
        QCOMPARE(read.userType(), value.second.userType());
    }
    QCOMPARE(target.topItem.toJsonString(), text);
}

void TestKq57kDescription::everyTextHasEnglish()
{
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    const QSet<QString> texts = textsOf(configuration);
    // Guards against a walk that finds little or nothing, which would leave the comparison with
    // hardly anything to check.
    QVERIFY(texts.size() > 100);

    QFile file(QStringLiteral(KQ57K_ENGLISH_TEXTS));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSet<QString> english;
    QStringList problems;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A line needs exactly three fields separated by tabs: kind, source text and a translation
        // that is not empty. Lines of a kind other than value or hint must have this form too, but
        // take no part in the comparison.
        if (fields.size() != 3 || fields.at(2).isEmpty())
            problems << QStringLiteral("bad line: ") + line;
        else if (fields.at(0) == QLatin1String("value") || fields.at(0) == QLatin1String("hint"))
            english << fields.at(0) + '\t' + fields.at(1);
    }
    // The two set differences cover both directions: texts of the tree that lack a translation,
    // and translations whose source text no longer occurs in the tree.
    for (const QString& text : texts - english)
        problems << QStringLiteral("no English: ") + text;
    for (const QString& text : english - texts)
        problems << QStringLiteral("not in the description: ") + text;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void TestKq57kDescription::extractedTextsReachTranslationSources()
{
    // The translation build step: the script's source read by lupdate gives exactly what the items translate.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Both tools are needed from outside the program, so their absence skips the test rather than
    // failing it.
    if (python.isEmpty() || !QFileInfo::exists(QStringLiteral(KQ57K_LUPDATE)))
        QSKIP("python3 or lupdate is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("KQ57K.description-texts.cpp"));
    const QString ts = dir.filePath(QStringLiteral("en.ts"));
    // Succeeds only if the program ended within 60 seconds, did not crash and returned 0. A
    // program that cannot be started also gives false, because waitForFinished then fails.
    auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    };
    // The order matters: the script writes the .cpp file that lupdate reads in the next step to
    // produce the .ts file.
    QVERIFY(run(python, {QStringLiteral(KQ57K_EXTRACT_SCRIPT), QStringLiteral(KQ57K_DESCRIPTION),
                         QStringLiteral("-o"), source}));
    QVERIFY(run(QStringLiteral(KQ57K_LUPDATE), {QStringLiteral("-silent"), QStringLiteral("-source-language"),
                                                QStringLiteral("cs_CZ"), QStringLiteral("-target-language"),
                                                QStringLiteral("en"), source, QStringLiteral("-ts"), ts}));

    QFile file(ts);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QSet<QString> messages;
    // In a .ts file the name element of a context comes before its messages, so the last name read
    // applies to the source elements that follow. Joining both with a tab gives the form used by
    // textsOf.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages << context + '\t' + xml.readElementText();
    }
    // The loop also ends when the parser meets an error, so without this check a damaged file
    // would look like one with fewer messages.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    // Compares the sets exactly: a text the script misses fails the test just as an extra one
    // does.
    QCOMPARE(messages, textsOf(configuration));
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output included below must be
// compiled together with it; otherwise its meta-object code would be missing when linking.
MORVANE_TEST_MAIN(TestKq57kDescription)
#include "tst_kq57kdescription.moc"

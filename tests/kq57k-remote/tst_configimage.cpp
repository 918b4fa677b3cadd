// The configuration image both ways, against an image built here field by field.
#include "configimage.h"
#include "linkfixture.h"
#include "testenvironment.h"

#include <QtTest>

namespace img = moduleKQ_57K::ConfigImage;
using Framework::Item;
using kq57ktest::DescriptionTree;

namespace {

// Indexes handed to DescriptionTree::section() and cell(), so the numbers have to follow the order
// of the sections in the tree.
enum Section
{
    Users = 0,
    Inputs = 1,
    Outputs = 2,
    Settings = 3,
    Texts = 4
};

// Writes the lowest size bytes of value, low byte first: 2 in two bytes becomes 02 00. Higher
// bytes are dropped.
void put(QByteArray& image, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        image[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Replaces exactly as many bytes as the text has, so the image keeps its length and the offsets
// behind stay valid. The zero byte comes on top: a text as long as its field would put it into the
// next one.
void putText(QByteArray& image, int offset, const QByteArray& text)
{
    image.replace(offset, text.size(), text);
    image[offset + text.size()] = '\0';
}

// Reads up to the first zero byte and knows no field size, so a lost terminator shows as pattern
// bytes trailing the expected text.
QString textAt(const QByteArray& image, int offset)
{
    return QString::fromUtf8(image.constData() + offset);
}

// Every byte is first filled with a pattern, so fields the program leaves alone show.
QByteArray golden()
{
    // The pattern runs from 0x80 to 0xBC and holds no zero, so it can neither end a text nor pass
    // for a cleared flag.
    QByteArray image(7186, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(0x80 | (i % 61));
    // Users: limits and control flags, report flags, phone, name.
    for (int user = 0; user < 100; ++user) {
        // A user takes 56 bytes: 14 of limits and flags, 21 of phone from +14 and 21 of name from
        // +35. A hundred of them end at 5600, where the outputs begin.
        const int base = user * 56;
        for (int i = 0; i < 14; ++i)
            image[base + i] = 0;
        putText(image, base + 14, "");
        putText(image, base + 35, "");
    }
    const char controls[] = {5, 1, 1, 0, 0, 1};
    image.replace(0, 6, controls, 6);
    image[6] = 1;  // report activation of A
    image[13] = 1; // report deactivation of D
    putText(image, 14, "+420603111222");
    putText(image, 35, "Správce");
    // Written with replace() because putText() would add its zero byte at 112, the first byte of
    // the third user.
    image.replace(56 + 35, 21, "ABCDEFGHIJKLMNOPQRSTU"); // fills its field: no zero byte
    putText(image, 99 * 56 + 35, "Poslední");
    // Outputs X and Y.
    putText(image, 5600, "XON");
    // An output takes 98 bytes: texts at +0, +31 and +62, a two-byte time in seconds at +93 and
    // two flags at +95 and +96. The second output therefore starts at 5698, and the byte at +97
    // keeps the pattern.
    putText(image, 5631, "XOFF");
    putText(image, 5662, "Topení");
    put(image, 5693, 0, 2);
    image[5695] = 0;
    image[5696] = 0;
    putText(image, 5698, "YON");
    putText(image, 5729, "YOFF");
    putText(image, 5760, "Brána");
    put(image, 5791, 2, 2);
    image[5793] = 1;
    image[5794] = 1;
    // Inputs A to D.
    for (int input = 0; input < 4; ++input) {
        // An input takes 111 bytes, so four of them end at 6240, where the system area starts.
        // Bytes +0 to +3, +97 to +100 and +110 keep the pattern and must survive a save.
        const int base = 5796 + input * 111;
        putText(image, base + 4, QByteArray("zap ") + char('A' + input));
        putText(image, base + 35, QByteArray("vyp ") + char('A' + input));
        putText(image, base + 66, QByteArray("Vstup ") + char('A' + input));
        // Different for every input, so a value read with a wrong stride cannot match: the last
        // input holds 703.
        put(image, base + 101, 700 + input, 4);
        put(image, base + 105, 36000000, 4);
        image[base + 109] = input == 2 ? 1 : 0;
    }
    // System area.
    putText(image, 6240, "+420111");
    putText(image, 6261, "+420222");
    putText(image, 6282, "8642");
    putText(image, 6291, "Qk7Zp");
    putText(image, 6322, "STAV?");
    for (int i = 6406; i <= 6411; ++i)
        image[i] = 0;
    // Has to follow the loop above, which clears this byte along with its neighbours.
    image[6409] = 1; // sms limit
    image[6414] = 2; // clock source
    image[6415] = 1; // daylight saving
    const char* texts[] = {"T0",    "T1",      "T2",    "T3",   "T4",  "T5",
                           "UNIT6", "SMAZANO", "UNIT8", "STAV", "OK!", "CHYBA"};
    // Twelve slots of 31 bytes fill 6416 to 6787. Slots 6 and 8 belong to no row of the texts
    // section, so row 6 is slot 7, row 7 is slot 9 and row 9 is slot 11.
    for (int slot = 0; slot < 12; ++slot)
        putText(image, 6416 + 31 * slot, texts[slot]);
    putText(image, 6788, "*101#");
    // Above 2147483647 on purpose: read as a signed number it would come out as -1294967296.
    put(image, 6819, 3000000000u, 4);
    put(image, 6823, 30, 2);
    image[6825] = 12;
    putText(image, 7103, "internet");
    putText(image, 7124, "uzivatel");
    putText(image, 7145, "apnheslo");
    image[7182] = 1;
    image[7183] = 1; // logging: never read
    return image;
}

void loadAll(const QByteArray& image, DescriptionTree& tree)
{
    img::loadUsers(image, tree.section(Users));
    img::loadInputs(image, tree.section(Inputs));
    img::loadOutputs(image, tree.section(Outputs));
    img::loadSettings(image, tree.section(Settings));
    img::loadTexts(image, tree.section(Texts));
}

// Writes into the image it is given, which must already be a complete one: bytes without an item
// are kept from it, not created.
void saveAll(QByteArray& image, DescriptionTree& tree)
{
    img::saveUsers(image, tree.section(Users));
    img::saveInputs(image, tree.section(Inputs));
    img::saveOutputs(image, tree.section(Outputs));
    img::saveSettings(image, tree.section(Settings));
    img::saveTexts(image, tree.section(Texts));
}

} // namespace

// Each test loads the same golden image into a fresh tree. The first checks the items, the second
// saves them unedited and compares all bytes, the third edits items and looks at the bytes they
// should and should not reach.
class ConfigImageTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryField();
    void roundTripKeepsEveryOtherByte();
    void writesEdits();
};

void ConfigImageTest::readsEveryField()
{
    DescriptionTree tree;
    QVERIFY(tree.isComplete());
    QVERIFY(tree.named(Settings, "remoteLogEnabled"));
    // The image holds 1 for logging. Starting from false, the check for false further down can
    // only pass if loading leaves this item alone.
    tree.named(Settings, "remoteLogEnabled")->setValue(false);
    loadAll(golden(), tree);

    // Takes the column before the row: cell(Users, 15, 0) is column 15 of the first user.
    const auto cell = [&](int section, int column, int row) {
        return tree.cell(section, column, row)->value();
    };
    QCOMPARE(cell(Users, 15, 0).toInt(), 5);
    QCOMPARE(cell(Users, 13, 0), QVariant(true));
    QCOMPARE(cell(Users, 11, 0), QVariant(true));
    QCOMPARE(cell(Users, 16, 0).toInt(), 0);
    QCOMPARE(cell(Users, 14, 0), QVariant(false));
    QCOMPARE(cell(Users, 12, 0), QVariant(true));
    QCOMPARE(cell(Users, 3, 0), QVariant(true));
    QCOMPARE(cell(Users, 7, 0), QVariant(false));
    QCOMPARE(cell(Users, 10, 0), QVariant(true));
    QCOMPARE(cell(Users, 2, 0).toString(), QStringLiteral("+420603111222"));
    QCOMPARE(cell(Users, 1, 0).toString(), QStringLiteral("Správce"));
    QCOMPARE(cell(Users, 1, 1).toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
    QCOMPARE(cell(Users, 1, 99).toString(), QStringLiteral("Poslední"));
    // Loading must set stored values, not edits; otherwise a freshly read configuration would look
    // modified.
    QVERIFY(!tree.cell(Users, 1, 0)->flags().testFlag(Item::Changed));

    QCOMPARE(cell(Outputs, 3, 0).toString(), QStringLiteral("XON"));
    QCOMPARE(cell(Outputs, 4, 1).toString(), QStringLiteral("YOFF"));
    QCOMPARE(cell(Outputs, 1, 0).toString(), QStringLiteral("Topení"));
    QCOMPARE(cell(Outputs, 5, 0).toInt(), 0);
    QCOMPARE(cell(Outputs, 2, 0).toInt(), 0);
    // With a time of 0 the function is 0 and the time cannot be edited. The other output, with 2
    // seconds in the image, gets function 1, an enabled time and 2000 milliseconds.
    QVERIFY(!tree.cell(Outputs, 5, 0)->isEnabled());
    QCOMPARE(cell(Outputs, 5, 1).toInt(), 2000);
    QCOMPARE(cell(Outputs, 2, 1).toInt(), 1);
    QVERIFY(tree.cell(Outputs, 5, 1)->isEnabled());
    // Both output flags are stored inverted: 0 in the image reads as true, 1 as false.
    QCOMPARE(cell(Outputs, 6, 0), QVariant(true));
    QCOMPARE(cell(Outputs, 7, 0), QVariant(true));
    QCOMPARE(cell(Outputs, 6, 1), QVariant(false));
    QCOMPARE(cell(Outputs, 7, 1), QVariant(false));

    QCOMPARE(cell(Inputs, 2, 3).toString(), QStringLiteral("zap D"));
    QCOMPARE(cell(Inputs, 3, 0).toString(), QStringLiteral("vyp A"));
    QCOMPARE(cell(Inputs, 1, 1).toString(), QStringLiteral("Vstup B"));
    QCOMPARE(cell(Inputs, 6, 3).toInt(), 703);
    QCOMPARE(cell(Inputs, 7, 0).toInt(), 36000000);
    QCOMPARE(cell(Inputs, 4, 2), QVariant(true));
    QCOMPARE(cell(Inputs, 4, 1), QVariant(false));

    const auto setting = [&](const char* name) { return tree.named(Settings, QLatin1String(name))->value(); };
    QCOMPARE(setting("serviceNumber2").toString(), QStringLiteral("+420222"));
    QCOMPARE(setting("pinCode").toString(), QStringLiteral("8642"));
    QCOMPARE(setting("programmingCode").toString(), QStringLiteral("Qk7Zp"));
    QCOMPARE(setting("statusCommand").toString(), QStringLiteral("STAV?"));
    QCOMPARE(setting("limitMaxSms"), QVariant(true));
    QCOMPARE(setting("copyToService"), QVariant(false));
    QCOMPARE(setting("timeSourceComboBox").toInt(), 2);
    QCOMPARE(setting("command").toString(), QStringLiteral("*101#"));
    QCOMPARE(setting("minimum").toLongLong(), 3000000000LL);
    QCOMPARE(setting("minimum").userType(), int(QMetaType::UInt)); // the credit limit is unsigned
    QCOMPARE(setting("period").toInt(), 30);
    QCOMPARE(setting("period").userType(), int(QMetaType::Int));
    QCOMPARE(setting("position").toInt(), 12);
    QCOMPARE(setting("apn").toString(), QStringLiteral("internet"));
    QCOMPARE(setting("username").toString(), QStringLiteral("uzivatel"));
    QCOMPARE(setting("password").toString(), QStringLiteral("apnheslo"));
    QCOMPARE(setting("gprsEnabled"), QVariant(true));
    QCOMPARE(setting("remoteLogEnabled"), QVariant(false));

    QCOMPARE(cell(Texts, 1, 0).toString(), QStringLiteral("T0"));
    QCOMPARE(cell(Texts, 1, 5).toString(), QStringLiteral("T5"));
    // Slot 6 is skipped, so from here on the row number and the slot number differ.
    QCOMPARE(cell(Texts, 1, 6).toString(), QStringLiteral("SMAZANO"));
    QCOMPARE(cell(Texts, 1, 7).toString(), QStringLiteral("STAV"));
    QCOMPARE(cell(Texts, 1, 9).toString(), QStringLiteral("CHYBA"));
}

void ConfigImageTest::roundTripKeepsEveryOtherByte()
{
    DescriptionTree tree;
    const QByteArray original = golden();
    loadAll(original, tree);
    QByteArray image = original;
    saveAll(image, tree);

    QByteArray expected = original;
    expected[7183] = 0; // logging is written from its item, which was not read
    // Checked first because the loop indexes both arrays by this size. Comparing byte by byte lets
    // a failure name the offset of the first difference.
    QCOMPARE(image.size(), 7186);
    for (int i = 0; i < image.size(); ++i) {
        if (image.at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("byte %1: %2 instead of %3")
                                 .arg(i)
                                 .arg(quint8(image.at(i)))
                                 .arg(quint8(expected.at(i)))));
    }
}

void ConfigImageTest::writesEdits()
{
    DescriptionTree tree;
    const QByteArray original = golden();
    loadAll(original, tree);

    // One byte too long, since a written name needs room for its zero byte within 21. The edit is
    // not written and the old name stays, while the 20-byte name below just fits.
    tree.cell(Users, 1, 0)->setCurrentValue(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")); // 21 bytes
    tree.cell(Users, 1, 2)->setCurrentValue(QStringLiteral("Dvacet bajtů jméno"));    // 20 bytes in UTF-8
    tree.cell(Users, 15, 3)->setCurrentValue(99);
    tree.cell(Users, 14, 0)->setCurrentValue(true);
    tree.cell(Outputs, 5, 0)->setCurrentValue(1500);
    tree.cell(Outputs, 2, 0)->setCurrentValue(1);
    tree.cell(Outputs, 6, 1)->setCurrentValue(true);
    tree.cell(Outputs, 7, 0)->setCurrentValue(false);
    tree.cell(Inputs, 6, 1)->setCurrentValue(36000000);
    tree.cell(Texts, 1, 6)->setCurrentValue(QStringLiteral("VYMAZANO"));
    tree.cell(Texts, 1, 7)->setCurrentValue(QStringLiteral("STATUS"));
    tree.named(Settings, QStringLiteral("limitMaxSms"))->setCurrentValue(false);
    tree.named(Settings, QStringLiteral("timeSourceComboBox"))->setCurrentValue(0);
    tree.named(Settings, QStringLiteral("remoteLogEnabled"))->setCurrentValue(true);
    tree.named(Settings, QStringLiteral("minimum"))->setCurrentValue(1500);
    tree.named(Settings, QStringLiteral("pinCode"))
        ->setCurrentValue(QStringLiteral("123456789")); // 9 of 8 bytes

    QByteArray image = original;
    saveAll(image, tree);

    QCOMPARE(textAt(image, 35), QStringLiteral("Správce"));
    QCOMPARE(textAt(image, 2 * 56 + 35), QStringLiteral("Dvacet bajtů jméno"));
    QCOMPARE(quint8(image.at(3 * 56)), quint8(99));
    QCOMPARE(quint8(image.at(4)), quint8(1));
    // Milliseconds are cut to whole seconds, not rounded up.
    QCOMPARE(quint8(image.at(5693)), quint8(1)); // 1500 ms: one second
    QCOMPARE(quint8(image.at(5694)), quint8(0));
    // Building the image stores nothing: the function stays an edit until the unit took it.
    QVERIFY(tree.cell(Outputs, 2, 0)->flags().testFlag(Item::Changed));
    // The flag of the second output set to true, stored inverted; the next line is the reverse
    // case, false stored as 1.
    QCOMPARE(quint8(image.at(5793)), quint8(0));
    QCOMPARE(quint8(image.at(5696)), quint8(1));
    // 36000000 is 0x02255100, low byte first. The explicit length is needed because the literal
    // begins with a zero byte.
    QCOMPARE(image.mid(5796 + 111 + 101, 4), QByteArray("\x00\x51\x25\x02", 4));
    // 6416 + 31 * 7, the slot of row 6. Row 7 goes to slot 9 at 6695, and slot 8 between them at
    // 6664 must keep its text.
    QCOMPARE(textAt(image, 6633), QStringLiteral("VYMAZANO"));
    QCOMPARE(textAt(image, 6695), QStringLiteral("STATUS"));
    QCOMPARE(textAt(image, 6664), QStringLiteral("UNIT8"));
    QCOMPARE(quint8(image.at(6409)), quint8(0));
    QCOMPARE(quint8(image.at(6414)), quint8(2)); // the clock source is never written
    QCOMPARE(quint8(image.at(7183)), quint8(1));
    // 1500 is 0x05DC; all four bytes are compared, so remains of the former 3000000000 would show.
    QCOMPARE(image.mid(6819, 4), QByteArray("\xDC\x05\x00\x00", 4));
    // The nine-character code does not fit its field, so the code already in the image remains, as
    // with the overlong name.
    QCOMPARE(textAt(image, 6282), QStringLiteral("8642"));
}

MORVANE_TEST_MAIN(ConfigImageTest)
#include "tst_configimage.moc"

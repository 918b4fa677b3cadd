#include "groupboxconnectable.h"
#include "labelconnectable.h"
#include "lineeditconnectable.h"
#include "objectsconnector.h"
#include "radiobuttonconnectable.h"
#include "spinboxconnectable.h"
#include "testenvironment.h"
#include "widgethelpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Framework;
using namespace widgethelpers;

namespace {

// Collects the program's own log lines written while it lives. Qt's lines (categories
// "qt.*", such as its font and accessibility lines with debug logging on) are left out.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.")))
                    return;
                lines().append(text);
            });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous;
};

const char* const FormDescription = R"({
    "inputs": {"_index": 0, "_default_value": "Vstupy",
               "name": {"_default_value": "Kotel"}},
    "clockMode": {"_index": 1, "_default_value": 2,
                  "manual": {"_index": 0, "_default_value": "Ručně"},
                  "gsm": {"_index": 1, "_default_value": "Z GSM sítě"},
                  "pc": {"_index": 2, "_default_value": "Dle PC"}},
    "plain": {"_index": 2, "_default_value": "x",
              "count": {"_default_value": 4}},
    "outside": {"_index": 3, "_default_value": "Venku"},
    "missing": {"_index": 4, "_default_value": 1}
})";

// window
//   page                      <- the root handed to the connector
//     inputs (group box)  > name (line edit)
//     frame               > manual, gsm, pc (radio buttons); clockMode (button group) is a child of page
//     plain (QWidget)     > count (spin box)
//   outside (label)           <- beside the page: found by the upward search
struct Form
{
    QWidget window;
    QWidget* page;
    GroupBoxConnectable* inputs;
    LineEditConnectable* name;
    RadioButtonConnectable* radios[3];
    QButtonGroup* group;
    SpinBoxConnectable* count;
    LabelConnectable* outside;

    Form()
    {
        window.setObjectName("window");
        page = new QWidget(&window);
        page->setObjectName("page");
        inputs = new GroupBoxConnectable(page);
        inputs->setObjectName("inputs");
        name = new LineEditConnectable(inputs);
        name->setObjectName("name");
        auto* frame = new QWidget(page);
        frame->setObjectName("frame");
        auto* layout = new QVBoxLayout(frame);
        group = new QButtonGroup(page);
        group->setObjectName("clockMode");
        const char* names[] = {"manual", "gsm", "pc"};
        for (int i = 0; i < 3; ++i) {
            radios[i] = new RadioButtonConnectable(frame);
            radios[i]->setObjectName(names[i]);
            layout->addWidget(radios[i]);
            group->addButton(radios[i]);
        }
        auto* plain = new QWidget(page);
        plain->setObjectName("plain");
        count = new SpinBoxConnectable(plain);
        count->setObjectName("count");
        outside = new LabelConnectable(&window);
        outside->setObjectName("outside");
    }
};

} // namespace

class TestObjectsConnector : public QObject
{
    Q_OBJECT
private slots:
    void bindsByNameWithUpwardSearch();
    void radioGroupFollowsItemBothWays();
    void unmatchedValueDoesNotArmTheGuard();
    void nullRootBindsNothing();
    void formDestroyedBeforeConnector();
};

void TestObjectsConnector::bindsByNameWithUpwardSearch()
{
    Form form;
    Item root(QStringLiteral("settings"), nullptr, QJsonDocument::fromJson(FormDescription).object());
    ObjectsConnector connector;
    {
        // Qt's own lines, as with debug logging on, are no lines of the binding.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.*.debug=true"));
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        LogCapture log;
        QVERIFY(connector.connect(form.page, root.children()));
        const QStringList lines = LogCapture::lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith("Matching widget subclass type was not found! QWidget(0x") &&
                     lines.at(0).endsWith(", name = \"plain\") \"plain\""),
                 qPrintable(lines.at(0)));
        // Reported once, naming the top-level object.
        QCOMPARE(lines.at(1), QStringLiteral("Widget for \"missing\" was not found in \"window\" !"));
    }

    QCOMPARE(form.inputs->item, child(&root, "inputs"));
    QCOMPARE(form.inputs->title(), QStringLiteral("Vstupy"));
    // Children are bound within the widget found for their parent item.
    QCOMPARE(form.name->item, child(child(&root, "inputs"), "name"));
    QCOMPARE(form.name->text(), QStringLiteral("Kotel"));
    QCOMPARE(form.count->item, child(child(&root, "plain"), "count"));
    QCOMPARE(form.count->value(), 4);
    QCOMPARE(form.outside->item, child(&root, "outside"));
    QCOMPARE(form.outside->text(), QStringLiteral("Venku"));
    QCOMPARE(form.radios[1]->text(), QStringLiteral("Z GSM sítě"));

    // The unbound item keeps working without a widget.
    Item* missing = child(&root, "missing");
    QVERIFY(missing->setCurrentValue(3));
    QVERIFY(missing->flags().testFlag(Item::Changed));
}

void TestObjectsConnector::radioGroupFollowsItemBothWays()
{
    Form form;
    Item root(QStringLiteral("settings"), nullptr, QJsonDocument::fromJson(FormDescription).object());
    Item* mode = child(&root, "clockMode");
    {
        LogCapture quiet;
        auto connector = std::make_unique<ObjectsConnector>();
        connector->connect(form.page, root.children());

        QVERIFY(form.radios[2]->isChecked());
        QCOMPARE(form.radios[2]->index(), 2);
        QCOMPARE(mode->value(), QVariant(2));
        QVERIFY(!mode->flags().testFlag(Item::Changed));

        form.radios[0]->click();
        QCOMPARE(mode->value(), QVariant(0));
        QVERIFY(mode->flags().testFlag(Item::Changed));

        mode->setValue(1);
        QVERIFY(form.radios[1]->isChecked());
        QCOMPARE(mode->value(), QVariant(1));
        QVERIFY(!mode->flags().testFlag(Item::Changed));

        form.radios[2]->click();
        QCOMPARE(mode->value(), QVariant(2));

        form.radios[0]->click();
        QCOMPARE(mode->value(), QVariant(0));

        // The button group connectors go with their owner.
        connector.reset();
    }
    form.radios[1]->click();
    QCOMPARE(mode->value(), QVariant(0));
}

void TestObjectsConnector::unmatchedValueDoesNotArmTheGuard()
{
    Form form;
    QJsonObject description = QJsonDocument::fromJson(FormDescription).object();
    QJsonObject clock = description.value("clockMode").toObject();
    clock.insert("_default_value", 7);
    description.insert("clockMode", clock);
    Item root(QStringLiteral("settings"), nullptr, description);
    Item* mode = child(&root, "clockMode");

    LogCapture quiet;
    ObjectsConnector connector;
    connector.connect(form.page, root.children());
    for (auto* radio : form.radios)
        QVERIFY(!radio->isChecked());

    // With nothing checked before, the user's click is the group's only report.
    form.radios[1]->click();
    QCOMPARE(mode->value(), QVariant(1));

    mode->setCurrentValue(9);
    QVERIFY(form.radios[1]->isChecked());
    form.radios[0]->click();
    QCOMPARE(mode->value(), QVariant(0));
}

void TestObjectsConnector::nullRootBindsNothing()
{
    Item root(QStringLiteral("settings"), nullptr, QJsonDocument::fromJson(FormDescription).object());
    ObjectsConnector connector;
    LogCapture log;
    QVERIFY(!connector.connect(nullptr, root.children()));
    QVERIFY(LogCapture::lines().isEmpty());
}

// The connector lives with the device object, the form with the plug-in's widget, which goes
// first; item changes after that must not reach the group that went with it.
void TestObjectsConnector::formDestroyedBeforeConnector()
{
    Item root(QStringLiteral("settings"), nullptr, QJsonDocument::fromJson(FormDescription).object());
    Item* mode = child(&root, "clockMode");
    ObjectsConnector connector;
    {
        LogCapture quiet;
        auto form = std::make_unique<Form>();
        connector.connect(form->page, root.children());
        QVERIFY(form->radios[2]->isChecked());
    }
    mode->setValue(0);
    mode->setCurrentValue(1);
    QCOMPARE(mode->value(), QVariant(1));
}

MORVANE_TEST_MAIN(TestObjectsConnector)
#include "tst_objectsconnector.moc"

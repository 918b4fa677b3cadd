// The six KQ-57K pages filled through the local link from the simulated unit, rendered
// offscreen into the build folder (screenshots/kq57k-pages) for a look by eye.
#include "deviceinfo.h"
#include "informations.h"
#include "inputs.h"
#include "linkfixture.h"
#include "modalanswerer.h"
#include "objectsconnector.h"
#include "outputs.h"
#include "pagesfixture.h"
#include "settings.h"
#include "testenvironment.h"
#include "texts.h"
#include "users.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTest>

using Framework::Model;
using moduleKQ_57K::Connector;

namespace {

// Puts the value between double quotes, the form in which the unit's configuration takes strings;
// numbers and booleans go in bare. So a PIN is passed with its quotes, while a usage limit is the
// plain 5. Nothing is escaped, so the value must hold no quote or backslash.
QString text(const QString& value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// A few values a real installation would have.
void furnish(kq57ksim::SimulatedUnit& unit)
{
    // Keys count from 1 while model rows count from 0: config.input[2].name is what the test later
    // expects in row 1 of the inputs page.
    const QList<QPair<QString, QString>> values{
        {"config.user[1].name", text("Jana Dvořáková")},
        {"config.user[1].phone_number", text("+420601234567")},
        {"config.user[1].input_permissions[1].report_on", "true"},
        {"config.user[1].input_permissions[2].report_on", "true"},
        {"config.user[1].relay_permissions[1].can_sms", "true"},
        {"config.user[1].relay_permissions[1].can_call", "true"},
        {"config.user[1].relay_permissions[1].usage_limit", "5"},
        {"config.user[2].name", text("Petr Svoboda")},
        {"config.user[2].phone_number", text("739111222")},
        {"config.user[2].input_permissions[3].report_off", "true"},
        {"config.user[2].relay_permissions[2].can_call", "true"},
        {"config.input[1].name", text("Dveře")},
        {"config.input[2].name", text("Pohyb garáž")},
        {"config.input[2].turn_on_delay", "2500"},
        {"config.relay[1].name", text("Vrata")},
        {"config.relay[1].on_text", text("VRATA ZAP")},
        {"config.relay[1].off_text", text("VRATA VYP")},
        {"config.relay[2].name", text("Topení")},
        {"config.relay[2].on_time", "5"},
        {"config.relay[2].use_sms_permissions", "false"},
        {"config.system.service_phone_number[1]", text("+420777000111")},
        {"config.system.sim_pin", text("1234")},
    };
    for (const auto& value : values)
        unit.setConfiguration(value.first, value.second);
}

// Takes one argument of the newest event of that name, since a value may be reported several
// times. If the event never came, the result is an invalid QVariant, which toInt() turns into 0.
QVariant last(const kq57ktest::Recorder& recorder, const char* name, int argument = 0)
{
    const auto events = recorder.named(QLatin1String(name));
    return events.isEmpty() ? QVariant() : events.last().args.value(argument);
}

// The live values as the device object shows them, from what the link reported.
void showLiveValues(const kq57ktest::Recorder& r, moduleKQ_57K::Configuration& c)
{
    for (int input = 0; input < 4; ++input) {
        // The position of the argument in the event is the number of the input, so input 0 reads
        // argument 0 and lands in row 0. A state other than IoStateActive shows as inactive.
        c.inputsModel->item(5, input)->setValue(last(r, "inputStatesChanged", input).toInt() == IoStateActive
                                                    ? QStringLiteral("Aktivní")
                                                    : QStringLiteral("Neaktivní"));
        c.inputsModel->item(8, input)->setValue(last(r, "inputsCountersChanged", input));
        // The reported number is a thousand times the volts: 12600 gives 12.6 and is shown as
        // "12.60 V". The supply voltage below is scaled the same way.
        c.inputsModel->item(9, input)->setValue(
            QString::number(last(r, "inputsVoltageChanged", input).toInt() / 1000.0, 'f', 2) + " V");
    }
    for (int relay = 0; relay < 2; ++relay)
        c.outputsModel->item(10, relay)->setValue(last(r, "outputsCountersChanged", relay));
    Model* info = c.informationsModel;
    info->item(1, 0)->setValue(QString::number(last(r, "voltageChanged").toInt() / 1000.0, 'f', 2) + " V");
    info->item(1, 1)->setValue(last(r, "rssiChanged"));
    // Without a recorded device, value<DeviceInfo>() gives a default-built structure, so the cells
    // filled from it below still get a value.
    const DeviceInfo device = last(r, "deviceFound").value<DeviceInfo>();
    // An empty access code is replaced by a fixed text, so that the cell is filled in the picture.
    info->item(1, 2)->setValue(device.accessCode.isEmpty() ? QStringLiteral("RK-0042-7781")
                                                           : device.accessCode);
    info->item(1, 3)->setValue(last(r, "firmwareChanged"));
    info->item(1, 4)->setValue(device.hardwareVersion);
    info->item(1, 5)->setValue(device.serialNumber);
    info->item(1, 6)->setValue(last(r, "operatorChanged"));
    info->item(1, 7)->setValue(last(r, "imeiChanged"));
    info->item(1, 8)->setValue(last(r, "lastCreditChanged"));
    info->item(1, 9)->setValue(last(r, "smsSentChanged"));
    info->item(1, 10)->setValue(last(r, "serviceSmsSentChanged"));
}

} // namespace

class PageScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void pagesFilledFromTheUnit();
};

void PageScreensTest::pagesFilledFromTheUnit()
{
    testsupport::ModalAnswerer answerer;
    kq57ktest::LinkFixture fixture;
    kq57ksim::SimulatedUnit& unit = fixture.addUnit();
    // The values must be in the unit before the connection and the read below, because the pages
    // are later compared with what was read.
    furnish(unit);
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);

    bool complete = false;
    moduleKQ_57K::Configuration c(&complete);
    QVERIFY(complete);
    // The source is set before the read starts. The read itself stands between c.load() and
    // c.loaded(true), and the latter is reached only when the link reported success.
    c.setSource(SourceLocal);
    c.load();
    const std::optional<bool> loaded = fixture.load(&c.topItem);
    // Both an empty result and a result of false end the test here, so the pages are not built
    // over a half-read tree.
    QVERIFY(loaded.has_value() && *loaded);
    c.loaded(true);
    // showLiveValues() only looks at what is already recorded and does not wait, so the events
    // must have arrived before it runs. The one awaited here fills the last row it writes.
    QVERIFY(fixture.recorder().waitFor(QStringLiteral("serviceSmsSentChanged")));
    showLiveValues(fixture.recorder(), c);

    moduleKQ_57K::Users users(c.usersModel);
    moduleKQ_57K::Inputs inputs(c.inputsModel);
    moduleKQ_57K::Outputs outputs(c.outputsModel);
    moduleKQ_57K::Settings settings;
    moduleKQ_57K::Texts texts(c.textsModel);
    moduleKQ_57K::Informations informations(c.informationsModel);
    // These connections are made by name and resolved at run time, so a wrong signature would
    // still compile; checking the result catches it. They must stand before refreshAll() below, or
    // the users page would miss what the outputs page emits then.
    QVERIFY(connect(&outputs, SIGNAL(callControlEnabledForEverybody(bool, bool)), &users,
                    SLOT(setCallControlEnabledForEverybody(bool, bool))));
    QVERIFY(connect(&outputs, SIGNAL(smsControlEnabledForEverybody(bool, bool)), &users,
                    SLOT(setSmsControlEnabledForEverybody(bool, bool))));
    Framework::ObjectsConnector binder;
    binder.connect(&settings, c.settings->children());
    // A fixed time keeps the clock out of the picture, which would otherwise differ from run to
    // run. Setting it as a named property works without the editor's class.
    settings.findChild<QWidget*>(QStringLiteral("dateTimeEdit"))
        ->setProperty("dateTime", QDateTime(QDate(2026, 12, 17), QTime(8, 15)));
    // The relays' settings as loaded reach the users page at once.
    c.outputsModel->refreshAll();

    // What the unit holds is what the pages show.
    QCOMPARE(users.model()->index(0, 1).data().toString(), QStringLiteral("Jana Dvořáková"));
    QCOMPARE(inputs.model()->index(1, 1).data().toString(), QStringLiteral("Pohyb garáž"));
    QCOMPARE(outputs.model()->index(0, 3).data().toString(), QStringLiteral("VRATA ZAP"));
    QVERIFY(users.isColumnHidden(12));
    // furnish() sets no APN, so this checks a field that was not given a value above.
    QCOMPARE(settings.findChild<QLineEdit*>(QStringLiteral("apn"))->text(), QStringLiteral("internet"));

    const QString folder = testsupport::buildPath(QStringLiteral("screenshots/kq57k-pages"));
    QVERIFY(QDir().mkpath(folder));
    // Each page goes with the name of its picture, without the extension.
    const QList<QPair<QWidget*, QString>> pages{{&users, "users"},     {&inputs, "inputs"},
                                                {&outputs, "outputs"}, {&settings, "settings"},
                                                {&texts, "texts"},     {&informations, "informations"}};
    for (const auto& page : pages) {
        int width = 1280;
        // Only pages derived from TableView have columns to fit; for the others the cast gives
        // null and the width stays 1280.
        if (auto* table = qobject_cast<Framework::TableView*>(page.first)) {
            // The width is taken after the source is set, since the header's length counts only
            // the columns shown at that moment. A header of 1500 with a frame of 1 gives 1522; one
            // of 900 stays at 1280.
            table->setConfigurationSource(SourceLocal);
            // Wide enough for every column.
            width = qMax(width, table->horizontalHeader()->length() + 2 * table->frameWidth() + 20);
        }
        page.first->resize(width, page.first == &users ? 520 : 420);
        page.first->show();
        // The picture is taken only after the window is exposed, so the page is laid out and
        // polished at its final size.
        QVERIFY(QTest::qWaitForWindowExposed(page.first));
        const QString path = folder + QLatin1Char('/') + page.second + QStringLiteral(".png");
        QVERIFY2(page.first->grab().save(path), qPrintable(path));
        // save() only tells that writing reported success; reading the file back shows that it
        // holds an image that can be decoded.
        QVERIFY(!QImage(path).isNull());
        page.first->hide();
    }
    // A dialog opened by any page during the load or the rendering would have left a record here.
    QVERIFY(answerer.records().isEmpty());
}

MORVANE_TEST_MAIN(PageScreensTest)
#include "tst_kq57kpagescreens.moc"

// The KQ-31 pages against the simulated unit through the local link: the relay test from the
// outputs table, and the pages filled from the unit rendered offscreen into the build folder
// (screenshots/kq31-pages) for a look by eye.
#include "authorisationdialog.h"
#include "connector.h"
#include "informations.h"
#include "inputs.h"
#include "linktiming.h"
#include "localconnector.h"
#include "objectsconnector.h"
#include "outputs.h"
#include "pagesfixture.h"
#include "pushbuttonconnectable.h"
#include "settings.h"
#include "simbus.h"
#include "testenvironment.h"
#include "users.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>

using Framework::Model;
using kq31sim::SimBus;
using kq31sim::SimUnit;
using moduleKQ_31::Configuration;
using moduleKQ_31::LocalConnector;

namespace {

// A unit memory as an installation would have it: a name, a password, users, texts, relay
// commands and an impulse relay.
void furnish(SimUnit& unit)
{
    // Pads with zero bytes to the field width: "NETOPIT" in a field of 10 becomes seven letters
    // and three zeros. A longer value is not cut and would run into the next field.
    const auto text = [&unit](int offset, const char* value, int width) {
        unit.setConfigBytes(offset, QByteArray(value).leftJustified(width, '\0'));
    };
    text(0x000, "CHATA", 20);
    text(0x014, "4711", 4);
    unit.setConfigBytes(0x018, "1");
    // Sixteen half-bytes: B for the plus sign, twelve digits, then F as filler. The users page
    // must show this number again in screenshots().
    unit.setConfigBytes(0x01A, QByteArray::fromHex("B420601234567FFF")); // +420601234567
    // A number without the plus sign: nine digits and seven F fillers fill the same eight bytes.
    unit.setConfigBytes(0x022, QByteArray::fromHex("739111222FFFFFFF"));
    unit.setConfigBytes(0x06A, QByteArray::fromHex("F280")); // user 1: rights
    unit.setConfigBytes(0x06C, QByteArray::fromHex("2100"));
    text(0x07E, "DVERE OTEVRENY", 20);
    text(0x092, "DVERE ZAVRENY", 20);
    // A raw byte of value 5, unlike the "1" at 0x018, which is stored as a character. It sits
    // directly after the 20-byte text before it, since 0x092 + 20 = 0x0A6.
    unit.setConfigBytes(0x0A6, QByteArray(1, char(5)));
    text(0x0A7, "POHYB GARAZ", 20);
    text(0x0BB, "KLID GARAZ", 20);
    unit.setConfigBytes(0x0CF, QByteArray(1, char(3)));
    text(0x0D0, "VRATA OTEVRENA", 20);
    text(0x0E4, "VRATA ZAVRENA", 20);
    text(0x0F8, "OTEVRI", 10);
    text(0x102, "ZAVRI", 10);
    unit.setConfigBytes(0x10C, QByteArray::fromHex("000005")); // 5 s impulse
    text(0x10F, "TOPENI ZAPNUTO", 20);
    text(0x123, "TOPENI VYPNUTO", 20);
    text(0x137, "TOPIT", 10);
    text(0x141, "NETOPIT", 10);
    text(0x165, "*101#", 10);
    unit.setConfigBytes(0x16F, QByteArray(1, char(12)));
    unit.setConfigBytes(0x172, QByteArray(1, char(7)));
    unit.setConfigBytes(0x173, QByteArray::fromHex("0900"));
    unit.setConfigBytes(0x175, "1");
    unit.setConfigBytes(0x176, QByteArray(1, char(50)));
    unit.setConfigBytes(0x17F, "1");
    unit.setConfigBytes(0x180, QByteArray(1, char(1)));
    unit.setConfigBytes(0x181, QByteArray::fromHex("0C00"));
    text(0x183, "1234", 4);
    // Relay 2 starts switched on, which is why relayTest() expects an off command from the second
    // row.
    unit.relay2 = true;
    unit.input1 = true;
}

// The live rows as the plug-in object writes them from a status.
void showLiveValues(Model* info, const moduleKQ_31::KQ31Status& status)
{
    // The position in this list is the row number in the model. The empty strings at 8 and 13 hold
    // places, so that the SMS count lands in row 9 and the counter in row 14; removing one would
    // shift every later value.
    const QStringList values{status.mainsPower ? QStringLiteral("Ano") : QStringLiteral("Ne"),
                             QString::number(status.signalPercent) + QLatin1Char('%'),
                             status.registrationCode,
                             status.firmwareId,
                             status.hardwareId,
                             status.serialNumber,
                             status.operatorName,
                             status.imei,
                             QString(),
                             QString::number(status.smsSentToday),
                             QString::number(status.batteryPercent) + QLatin1Char('%'),
                             status.deviceTime.toString(QStringLiteral("dd.MM. HH:mm:ss")),
                             LocalConnector::temperatureText(status.temperature) + QStringLiteral("[°C]"),
                             QString(),
                             QString::number(status.counterValue, 'f', 3)};
    for (int row = 0; row < values.size(); ++row)
        info->item(1, row)->setValue(values.at(row));
}

// Writes the state texts into column 4 of the inputs and column 8 of the outputs, where array
// position 0 is row 0. The clock item is looked up by name and used without a null check, so it
// must exist in the settings tree.
void showStates(Configuration& c, const moduleKQ_31::KQ31Status& status)
{
    const bool inputs[] = {status.input1Active, status.input2Active};
    const bool relays[] = {status.relay1On, status.relay2On};
    for (int row = 0; row < 2; ++row) {
        c.inputsModel()->item(4, row)->setValue(inputs[row] ? QStringLiteral("Aktivní")
                                                            : QStringLiteral("Neaktivní"));
        c.outputsModel()->item(8, row)->setValue(relays[row] ? QStringLiteral("Zapnuto")
                                                             : QStringLiteral("Vypnuto"));
    }
    kq31pagestest::named(c.settingsItem(), QStringLiteral("teCas"))
        ->setValue(status.deviceTime.toString(Qt::ISODate));
}

} // namespace

// Each test runs against its own simulated unit: init() builds the bus, fills the unit and
// connects the link, and cleanup() takes them down. A test then creates its own Configuration,
// fills it through load() and attaches the pages it needs.
class PagesUnitTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<SimBus> bus;
    // Points at the unit that the bus handed out. It is not cleared in cleanup(), so use it only
    // between init() and cleanup().
    SimUnit* unit = nullptr;
    std::unique_ptr<LocalConnector> link;

    // Finds the devices, selects the first and connects to it. The spies are read straight after
    // each call with no event loop in between, so the link has to emit its signals before the call
    // returns.
    void connectFirst()
    {
        QSignalSpy found(link.get(), &LocalConnector::deviceFound);
        link->getSerialDevices();
        QVERIFY(!found.isEmpty());
        link->deviceSelected(found.first().at(0).value<DeviceInfo>());
        // The spy must exist before connectDevice(), because a result emitted earlier would not be
        // recorded.
        QSignalSpy result(link.get(), &moduleKQ_31::Connector::connectionResult);
        link->connectDevice();
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().at(0).value<moduleKQ_31::ConnectionResult>(),
                 moduleKQ_31::ConnectionConnected);
    }

    // The tree read from the unit, as a local session loads it.
    void load(Configuration& configuration)
    {
        // The source is set and both directions are wired before load() is called: the request
        // goes out through loadSignal and the data comes back through loadedSignal. Calling this
        // helper twice for one configuration would double both connections.
        configuration.setConfigurationSource(SourceLocal);
        connect(&configuration, &Configuration::loadSignal, link.get(), &LocalConnector::load);
        connect(link.get(), &moduleKQ_31::Connector::loadedSignal, &configuration, &Configuration::loaded);
        QSignalSpy loaded(&configuration, &Configuration::configurationLoaded);
        configuration.load();
        // A failed check returns only from this helper; the test is marked as failed, but its
        // remaining lines still run.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().at(0).toBool(), true);
    }

private slots:
    void initTestCase()
    {
        // The custom types have to be registered before any spy is made, since QSignalSpy stores
        // signal arguments by their meta type.
        moduleKQ_31::registerLinkMetaTypes();
        registerContractMetaTypes();
    }

    void init()
    {
        moduleKQ_31::LinkTiming::reset();
        bus = std::make_shared<SimBus>();
        unit = &bus->addUnit("FT01", "KQ31AB12345678");
        // The memory is filled before the link connects, so whatever a test loads later already
        // contains these values.
        furnish(*unit);
        link =
            std::make_unique<LocalConnector>(bus, testsupport::sandboxPath() + QStringLiteral("/link.log"));
        connectFirst();
    }

    void cleanup()
    {
        // The reverse of init(): the link goes before the bus it was built on.
        link.reset();
        bus.reset();
    }

    // The press reaches the unit; the button comes back with the status that shows the relay
    // switched. The unit does not answer relay commands (its reply mode stays silence).
    void relayTest()
    {
        QCOMPARE(unit->relayReply, SimUnit::RelayReply::Silence);
        bool ok = false;
        Configuration configuration(&ok);
        QVERIFY(ok);
        load(configuration);
        Model* model = configuration.outputsModel();
        moduleKQ_31::Outputs outputs(model);
        outputs.setConfigurationSource(SourceLocal);
        connect(&outputs, &moduleKQ_31::Outputs::testButtonPressedSignal, link.get(),
                qOverload<int>(&LocalConnector::setRelayOutput));
        connect(link.get(), &LocalConnector::deviceStatusChanged, &outputs,
                &moduleKQ_31::Outputs::deviceStatusChanged);
        // The first status tells the page the present relay states, off and on, before any button
        // is pressed. The record is then cleared so that it holds only the traffic caused by the
        // presses.
        link->ping();
        unit->received.clear();

        for (const auto& step :
             {qMakePair(0, QByteArray("$REL1_ON$")), qMakePair(1, QByteArray("$REL2_OFF$"))}) {
            const int row = step.first;
            outputs.testButtonPressed(row);
            // One press makes the link send a status request first and the relay command second.
            // Row 0 turns its relay on and row 1 turns its relay off, each the opposite of the
            // state reported before.
            QCOMPARE(unit->received, (QList<QByteArray>{"$RD_SYSINFO$", step.second}));
            // The button in column 9 stays disabled after the press, and only the status from the
            // next ping enables it again.
            QVERIFY(!model->data(9, row, Model::EnabledRole).toBool());
            link->ping();
            QVERIFY(model->data(9, row, Model::EnabledRole).toBool());
            // Drops the traffic of the ping, which would otherwise appear in the comparison for
            // the second row.
            unit->received.clear();
        }
        QVERIFY(unit->relay1);
        QVERIFY(!unit->relay2);
    }

    void screenshots()
    {
        bool ok = false;
        Configuration configuration(&ok);
        QVERIFY(ok);
        load(configuration);
        // No page is connected to the link in this test. The status is caught by the spy and
        // passed by hand to the models and to the outputs page.
        QSignalSpy statuses(link.get(), &LocalConnector::deviceStatusChanged);
        link->ping();
        QCOMPARE(statuses.size(), 1);
        const auto status = statuses.first().at(0).value<moduleKQ_31::KQ31Status>();
        showLiveValues(configuration.informationsModel(), status);
        showStates(configuration, status);

        moduleKQ_31::Users users(configuration.usersModel());
        moduleKQ_31::Inputs inputs(configuration.inputsModel());
        moduleKQ_31::Outputs outputs(configuration.outputsModel());
        moduleKQ_31::Informations informations(configuration.informationsModel());
        moduleKQ_31::Settings settings;
        Framework::ObjectsConnector binder;
        // The settings page takes no model; its widgets are bound to the children of the settings
        // item instead.
        binder.connect(&settings, configuration.settingsItem()->children());
        settings.setControls();
        AuthorisationDialog authorisation(true);
        outputs.deviceStatusChanged(status);
        outputs.setConfigurationSource(SourceLocal);
        informations.connectDevice();

        // What the unit holds is what the pages show.
        QCOMPARE(users.model()->index(0, 1).data().toString(), QStringLiteral("+420601234567"));
        // A model index takes the row first, while item() takes the column first: this is row 1,
        // column 2, the text furnished at 0x137.
        QCOMPARE(outputs.model()->index(1, 2).data().toString(), QStringLiteral("TOPIT"));
        // The page has not been shown yet, so isVisible() would be false for any button.
        // isVisibleTo() tells whether this one would appear together with its page.
        QVERIFY(!users.serviceSmsButton()->isVisibleTo(&users));
        QCOMPARE(settings.findChild<QLineEdit*>(QStringLiteral("leName"))->text(), QStringLiteral("CHATA"));
        QCOMPARE(settings.findChild<QLineEdit*>(QStringLiteral("lePassword"))->text(),
                 QStringLiteral("4711"));

        const QString folder = testsupport::buildPath(QStringLiteral("screenshots/kq31-pages"));
        QVERIFY(QDir().mkpath(folder));
        const QList<QPair<QWidget*, QString>> pages{{&users, "users"},
                                                    {&inputs, "inputs"},
                                                    {&outputs, "outputs"},
                                                    {&settings, "settings"},
                                                    {&informations, "informations"},
                                                    {&authorisation, "authorisation"}};
        for (const auto& page : pages) {
            QSize size(1280, page.first == &informations ? 440 : 300);
            // Tables are widened until all columns fit: columns of 1500 pixels with a frame of 1
            // give 1500 + 2 + 20 = 1522, while columns of 900 leave the width at 1280.
            if (auto* table = qobject_cast<Framework::TableView*>(page.first))
                size.setWidth(
                    qMax(size.width(), table->horizontalHeader()->length() + 2 * table->frameWidth() + 20));
            if (page.first == &settings)
                size = QSize(1173, 760);
            if (page.first == &authorisation)
                size = authorisation.sizeHint().expandedTo(QSize(328, 100));
            page.first->resize(size);
            page.first->show();
            // Waiting for exposure and then handling pending events lets layout and painting
            // finish before the picture is taken.
            QVERIFY(QTest::qWaitForWindowExposed(page.first));
            QCoreApplication::processEvents();
            const QString path = folder + QLatin1Char('/') + page.second + QStringLiteral(".png");
            QVERIFY2(page.first->grab().save(path), qPrintable(path));
            // Reading the file back proves that it decodes as an image, beyond save() having
            // reported success.
            QVERIFY(!QImage(path).isNull());
            page.first->hide();
        }
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output is included below, after the
// class is complete.
MORVANE_TEST_MAIN(PagesUnitTest)
#include "tst_kq31pagesunit.moc"

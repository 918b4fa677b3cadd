// An imported web-service page written to the simulated unit through the local link, and a
// broken page answered by a fresh read of the unit.
#include "configuration.h"
#include "kq57ktesthelpers.h"
#include "linkfixture.h"
#include "testenvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using Framework::Item;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Configuration;
using moduleKQ_57K::Connector;

namespace {

QByteArray page(const char* name)
{
    QFile file(testsupport::fixturePath(QStringLiteral("kq57k-webimport/%1").arg(QLatin1String(name))));
    // A missing file ends the program here, since an empty page would look like a failed import.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The model and the link wired as the device object wires them.
struct Session
{
    // Must be declared before "unit", which is initialised by a call on it; members are
    // initialised in the order of their declaration.
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    // Has to stand before the configuration, whose constructor reports through this pointer.
    // Declared after it, the initial false would overwrite the result.
    bool ok = false;
    Configuration configuration{&ok};

    // Must succeed before load() or save(), because without the four connections no request
    // reaches the link and no answer comes back.
    bool start()
    {
        if (!ok || fixture.connectTo(unit) != Connector::Connected)
            return false;
        Connector* link = &fixture.connector();
        configuration.setSource(0);
        // Connections by name are resolved at run time, so a wrong signature shows up just as a
        // failed connect. Chaining them with && turns such a failure into a false result here
        // instead of a timeout later.
        return QObject::connect(&configuration, SIGNAL(loadSignal(Framework::Item*)), link,
                                SLOT(load(Framework::Item*))) &&
               QObject::connect(&configuration, SIGNAL(saveSignal(Framework::Item*)), link,
                                SLOT(save(Framework::Item*))) &&
               QObject::connect(link, SIGNAL(loadedSignal(bool)), &configuration, SLOT(loaded(bool))) &&
               QObject::connect(link, SIGNAL(savedSignal(bool)), &configuration, SLOT(saved(bool)));
    }

    bool load()
    {
        // The spy is set up before the request, so it records the answer. wait() counts signals
        // that arrive while it runs, so the answer has to come through the event loop, within 20
        // seconds. The first argument of the first signal is the success flag; a timeout and a
        // reported failure both give false.
        QSignalSpy answer(&configuration, &Configuration::configurationLoaded);
        configuration.load();
        return answer.wait(20000) && answer.first().first().toBool();
    }

    bool save()
    {
        QSignalSpy answer(&configuration, &Configuration::configurationSaved);
        configuration.save();
        return answer.wait(20000) && answer.first().first().toBool();
    }

    bool import(const char* name)
    {
        // Changes the tree alone and returns its result at once, with no signal to wait for. The
        // unit gets the values with a later save().
        configuration.setImportedConfiguration(::page(name), configuration.importFilters().at(0));
        return configuration.importConfiguration();
    }

    Item* setting(const QString& path) { return kq57ktest::at(&configuration.topItem, path); }
};

} // namespace

class TestKq57kWebImportSave : public QObject
{
    Q_OBJECT
private slots:
    void importedPageReachesTheUnit();
};

// One session runs through load, import, save, failed import and a second load. The steps build on
// each other: the last load can find 8642 just because the save before it reached the unit.
void TestKq57kWebImportSave::importedPageReachesTheUnit()
{
    // Created before the session, so it covers the link traffic from the first connection on and
    // is destroyed after the session.
    kq57ktest::MessageLog log;
    Session session;
    // Set before the first load so that the tree starts with them. The unit keeps texts with their
    // quotation marks, and numbers and flags without.
    session.unit.setConfiguration(QStringLiteral("config.system.service_pwd"), QStringLiteral("\"4711\""));
    session.unit.setConfiguration(QStringLiteral("config.user[5].name"), QStringLiteral("\"Servis\""));
    QVERIFY(session.start());
    QVERIFY(session.load());

    QVERIFY(session.import("service-page.txt"));
    const QString offText = QStringLiteral("outputs/offCommands/offCommand");
    // What the save hands on for storing is what the unit will hold.
    QCOMPARE(session.setting(offText)->value(), QVariant(QStringLiteral("VYPX")));
    // Drops the lines of the first load, so that the log checked below starts with the save.
    session.unit.clearLog();
    QVERIFY(session.save());

    const QStringList lines = session.unit.log();
    // A multi-line text goes out as one line.
    QVERIFY2(lines.contains(QStringLiteral("config.relay[1].off_text = VYPX")), qPrintable(lines.join('\n')));
    // A text still broken in two would have reached the unit as a command followed by a separate
    // line "X".
    QVERIFY(!lines.contains(QStringLiteral("X")));
    // The whole configuration is written first and committed once.
    QCOMPARE(session.unit.commits(), 1);

    const QMap<QString, QString> stored = session.unit.configuration();
    // The unit counts from 1 where the tree counts from 0, so the first user row is
    // config.user[1]. On-times are stored in seconds: the imported 5400000 ms arrive as 5400.
    const QMap<QString, QString> expected{
        {"config.system.service_pwd", "\"8642\""},
        {"config.system.status_cmd", "\"STATUS\""},
        {"config.system.service_phone_number[1]", "\"+420601111222\""},
        {"config.system.service_phone_number[2]", "\"+420602333444\""},
        {"config.system.ussd.command", "\"*101#\""},
        {"config.system.ussd.period", "30"},
        {"config.system.ussd.credit_limit", "50"},
        {"config.system.ussd.reply_credit_position", "3"},
        {"config.system.dip.bad_sms_forwarding", "true"},
        {"config.system.dip.on_change_sms_forwarding", "true"},
        {"config.system.dip.reply_to_user_commands", "false"},
        {"config.relay[1].on_text", "\"ZAP X\""},
        {"config.relay[1].off_text", "\"VYPX\""},
        {"config.relay[1].on_time", "5400"},
        {"config.relay[2].on_time", "0"},
        {"config.input[1].on_text", "\"POPLACH A\""},
        {"config.input[1].off_text", "\"KLID A\""},
        {"config.input[1].call_after_sms", "true"},
        {"config.input[2].call_after_sms", "false"},
        {"config.user[1].phone_number", "\"+420601111222\""},
        {"config.user[1].relay_permissions[1].can_call", "true"},
        {"config.user[1].relay_permissions[1].usage_limit", "5"},
        {"config.user[1].input_permissions[1].report_on", "true"},
        {"config.user[1].input_permissions[1].report_off", "true"},
        {"config.user[2].phone_number", "\"+420603444555\""},
        {"config.user[2].relay_permissions[2].can_call", "true"},
        {"config.user[2].relay_permissions[2].usage_limit", "12"},
        {"config.user[3].phone_number", "\"+420777000111\""},
        {"config.user[3].relay_permissions[1].can_call", "false"},
        // An import replaces the whole configuration.
        {"config.user[5].name", "\"\""},
    };
    // A key that is absent gives an empty string and fails the comparison, with the key named in
    // the message.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QVERIFY2(stored.value(it.key()) == it.value(), qPrintable(it.key() + " = " + stored.value(it.key())));

    // A broken page fails; a fresh read puts the unit's configuration back in the tree.
    QVERIFY(!session.import("broken-page.txt"));
    QVERIFY(session.load());
    const QString code = QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");
    QCOMPARE(session.setting(code)->value(), QVariant(QStringLiteral("8642")));
    QCOMPARE(session.setting(offText)->value(), QVariant(QStringLiteral("VYPX")));
    // The loaded values are what the unit holds, so nothing is left to save.
    QVERIFY(!session.configuration.topItem.flags().testFlag(Item::Changed));

    // The imported code, the one it replaced and a text from the broken page: none may appear in
    // the log of the whole session.
    for (const char* secret : {"8642", "4711", "code77"})
        QVERIFY2(!log.contains(QLatin1String(secret)), secret);
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kWebImportSave)
#include "tst_kq57kwebimportsave.moc"

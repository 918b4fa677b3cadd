// Line protocol of the KQ-57K link: reply parsing, log redaction, commands and reads
// against the simulated unit under every delivery and content fault.
#include "linkfixture.h"
#include "secretredaction.h"
#include "testenvironment.h"

#include <QtTest>

using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::LocalConnector;
using Values = QHash<QString, QVariant>;

// QTest::addColumn and QFETCH carry a column through the meta-type system, so the type has to be
// declared. The alias is needed too: the comma in QHash<QString, QVariant> would split the macro's
// argument.
Q_DECLARE_METATYPE(Values)

namespace {
// Starts from default faults and lets the caller switch on a few, so a whole table row fits in one
// expression and no row inherits a fault from another.
Faults faults(std::function<void(Faults&)> change)
{
    Faults f;
    change(f);
    return f;
}
} // namespace

// Qt Test calls each _data slot once and then runs the slot of the same name for every row. The
// link tests build their own fixture and unit each time, so no fault, log or unread reply passes
// from one row to the next.
class TestKq57kProtocol : public QObject
{
    Q_OBJECT
private slots:
    void parseReply_data();
    void parseReply();
    void redaction_data();
    void redaction();

    void sendCommandUnderDelivery_data();
    void sendCommandUnderDelivery();
    void writeWhileNotConnectedSendsNothing();
    void commandIsOneLine();
    void lateConfirmationsAreDrained();

    void readValuesUnderFaults_data();
    void readValuesUnderFaults();
    void runModeValueSurvivesAtLineEnd_data();
    void runModeValueSurvivesAtLineEnd();
    void logsCarryNoSecrets();
};

void TestKq57kProtocol::parseReply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Values>("expected");

    QTest::newRow("empty") << QString() << Values{};
    QTest::newRow("run mode") << "status.runmode = 1\nOK\n" << Values{{"status.runmode", 1}};
    QTest::newRow("booleans") << "a = true\nb = false\n" << Values{{"a", true}, {"b", false}};
    // Only the outer pair of quotes is removed, so a quote within the text does not end it: "Gate
    // "A"" gives Gate "A".
    QTest::newRow("quoted text keeps inner quotes") << "name = \"Gate \"A\"\"\n"
                                                    << Values{{"name", QStringLiteral("Gate \"A\"")}};
    QTest::newRow("empty quoted text") << "name = \"\"\n" << Values{{"name", QString()}};
    QTest::newRow("negative") << "t = -15\n" << Values{{"t", -15}};
    // 3000000000 is above the signed 32-bit limit of 2147483647 but below the unsigned one of
    // 4294967295, so the value comes back as unsigned.
    QTest::newRow("ten digits fall back to unsigned") << "n = 3000000000\n" << Values{{"n", 3000000000u}};
    // 99999999999 exceeds 4294967295 as well. The key stays in the result with an unsigned 0, and
    // the reply is not thrown away.
    QTest::newRow("too large for both gives 0") << "n = 99999999999\n" << Values{{"n", 0u}};
    QTest::newRow("later key replaces") << "a = 1\na = 2\n" << Values{{"a", 2}};
    QTest::newRow("OK and empty lines skipped") << "OK\n\na = 1\nOK\nOK\n" << Values{{"a", 1}};
    QTest::newRow("line without equals skipped") << "garbage\na = 1\n" << Values{{"a", 1}};
    // One unparsable value discards the whole reply, including a = 1 before it and c = 3 after it,
    // so a caller gets either all values or none. A line without an equals sign is milder: it
    // alone is skipped.
    QTest::newRow("digits then letters empty the reply") << "a = 1\nb = 12ab\nc = 3\n" << Values{};
    QTest::newRow("bare word empties the reply") << "a = on\n" << Values{};
    QTest::newRow("missing value empties the reply") << "a =\n" << Values{};
    // One character on each side of the equals sign is removed without a look at it. Normally that
    // is the blank; here both colons go, leaving key k and value 5.
    QTest::newRow("character beside '=' dropped whatever it is") << "k:=:5\n" << Values{{"k", 5}};
}

void TestKq57kProtocol::parseReply()
{
    QFETCH(QString, text);
    QFETCH(Values, expected);
    const Values actual = LocalConnector::parseReply(text);
    QCOMPARE(actual, expected);
    // Equal QVariants may still hold different number types, 0 and 0u for instance, so the stored
    // type is compared separately. Without this the unsigned rows would also pass with a signed
    // result.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(actual.value(it.key()).userType(), it.value().userType());
}

void TestKq57kProtocol::redaction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("service password, blanks") << "config.system.service_pwd = \"1234\""
                                              << "config.system.service_pwd = ***";
    QTest::newRow("gprs password, no blanks") << "config.system.gprs.password=\"pw\""
                                              << "config.system.gprs.password=***";
    QTest::newRow("sim pin") << "config.system.sim_pin = 0000"
                             << "config.system.sim_pin = ***";
    QTest::newRow("registration key") << "status.system.reg_key = \"RK1\""
                                      << "status.system.reg_key = ***";
    // The mask stops at the line end and leaves the \r\n in place, so the following lines stay
    // readable.
    QTest::newRow("inside a reply, other lines kept")
        << "a = 1\r\nconfig.system.sim_pin = \"9\"\r\nb = 2\r\nOK\r\n"
        << "a = 1\r\nconfig.system.sim_pin = ***\r\nb = 2\r\nOK\r\n";
    // The mask runs to the end of the line, so the closing bracket disappears along with the
    // value.
    QTest::newRow("inside a log line") << "ERROR (config.system.service_pwd = \"x\")"
                                       << "ERROR (config.system.service_pwd = ***";
    // Without an equals sign there is no value to hide, and the command stays readable in the log.
    QTest::newRow("a read names no value") << "config.system.sim_pin?"
                                           << "config.system.sim_pin?";
    QTest::newRow("other keys untouched") << "config.system.gprs.apn = \"internet\""
                                          << "config.system.gprs.apn = \"internet\"";
    // The key must match in full. A match on the beginning alone would find sim_pin here and mask
    // the harmless true.
    QTest::newRow("longer key is another key") << "config.system.sim_pin_enabled = true"
                                               << "config.system.sim_pin_enabled = true";
}

void TestKq57kProtocol::redaction()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(moduleKQ_57K::redactSecrets(text), expected);
}

void TestKq57kProtocol::sendCommandUnderDelivery_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<bool>("expected");

    QTest::newRow("whole") << Faults() << true;
    // Negative cuts count back from the end of the reply. With the closing "OK\r\n", -3 puts "O"
    // at the end of one piece and "K\r\n" in the next.
    QTest::newRow("cut between O and K") << faults([](Faults& f) { f.cuts = {-3}; }) << true;
    QTest::newRow("cut before the line end") << faults([](Faults& f) { f.cuts = {-2, -1}; }) << true;
    QTest::newRow("byte by byte") << faults([](Faults& f) { f.byteByByte = true; }) << true;
    QTest::newRow("after a lone line end") << faults([](Faults& f) { f.blankLineFirst = true; }) << true;
    // This row and the 700 ms one lie on either side of the link's wait: an answer after 100 ms
    // still counts, one after 700 ms does not.
    QTest::newRow("late within the wait") << faults([](Faults& f) { f.lateMs = 100; }) << true;
    QTest::newRow("error") << faults([](Faults& f) { f.errorReplies = true; }) << false;
    QTest::newRow("silent") << faults([](Faults& f) { f.silent = true; }) << false;
    QTest::newRow("later than the wait") << faults([](Faults& f) { f.lateMs = 700; }) << false;
}

void TestKq57kProtocol::sendCommandUnderDelivery()
{
    QFETCH(Faults, unitFaults);
    QFETCH(bool, expected);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    // The faults are set only once the link is up, so they strike the command under test and not
    // the connecting.
    unit.setFaults(unitFaults);
    LocalConnector& link = fixture.connector();

    QCOMPARE(fixture.inWorker([&] { return link.sendCommand(QStringLiteral("config.commit=1"), true); }),
             expected);
    // The unit received the command in the failing rows too, so there the false result stems from
    // the answer and not from a command that was never sent.
    QCOMPARE(unit.log().last(), QStringLiteral("config.commit=1"));
}

void TestKq57kProtocol::writeWhileNotConnectedSendsNothing()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    LocalConnector& link = fixture.connector();
    fixture.inWorker([&] { link.disconnectDevice(); });
    unit.clearLog();

    // A write that does not ask for its answer must also report failure here, or the caller would
    // take a lost write for a sent one.
    QVERIFY(
        !fixture.inWorker([&] { return link.sendCommand(QStringLiteral("status.relay[1]=true"), false); }));
    QVERIFY(!fixture.inWorker([&] { return link.sendCommand(QStringLiteral("config.commit=1"), true); }));
    QVERIFY(fixture.inWorker([&] { return link.readValues(QStringLiteral("status")); }).isEmpty());
    // Gives bytes sent by mistake time to reach the unit; checked at once, an empty log would
    // prove little.
    QTest::qWait(50);
    QVERIFY(unit.log().isEmpty());
}

void TestKq57kProtocol::commandIsOneLine()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    LocalConnector& link = fixture.connector();
    unit.clearLog();

    // The literal holds \r\n, \n and a NUL, which QStringLiteral keeps as part of the string. The
    // link drops these characters and joins the rest, so the text after the line break cannot
    // reach the unit as a config.reset command of its own.
    const QString name = QStringLiteral("config.input[1].name = Gate\r\nconfig.reset = 1\nx\0y");
    QVERIFY(fixture.inWorker([&] { return link.sendCommand(name, true); }));
    QCOMPARE(unit.log(), QStringList{QStringLiteral("config.input[1].name = Gateconfig.reset = 1xy")});
}

void TestKq57kProtocol::lateConfirmationsAreDrained()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    LocalConnector& link = fixture.connector();

    // A save writes many lines whose confirmations nobody reads; the poll after it must still work.
    for (int n = 1; n <= 40; ++n) {
        // arg() fills both %1 marks with the same number, so n = 40 gives config.user[40].name =
        // User 40.
        const QString line = QStringLiteral("config.user[%1].name = User %1").arg(n);
        // With false the call does not read the answer, so the confirmations of all 40 writes are
        // still outstanding when the status is read.
        QVERIFY(fixture.inWorker([&] { return link.sendCommand(line, false); }));
    }
    const Values status = fixture.inWorker([&] { return link.readValues(QStringLiteral("status")); });
    QCOMPARE(status.value(QStringLiteral("status.gsm.rssi")), QVariant(21));
    // The full count shows that the read did not end early at one of the old confirmations.
    QCOMPARE(status.size(), unit.status().size());
    QCOMPARE(unit.configuration().value(QStringLiteral("config.user[40].name")),
             QStringLiteral("\"User 40\""));

    // A command that reads is judged by its own answer, not by an earlier write's "OK".
    for (int n = 0; n < 3; ++n)
        fixture.inWorker([&] { return link.sendCommand(QStringLiteral("status.gsm.sms_sent = 0"), false); });
    // Three unread confirmations precede this command. Were one of them taken for its answer, the
    // call would return true. The commit after it must succeed again, so the failed command's
    // answer may not linger either.
    QVERIFY(!fixture.inWorker([&] { return link.sendCommand(QStringLiteral("check"), true); }));
    QVERIFY(fixture.inWorker([&] { return link.sendCommand(QStringLiteral("config.commit=1"), true); }));
}

void TestKq57kProtocol::readValuesUnderFaults_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::addColumn<bool>("expectValues");

    QTest::newRow("whole") << Faults() << true;
    QTest::newRow("cut at every byte of the closing OK")
        << faults([](Faults& f) { f.cuts = {-6, -5, -4, -3, -2, -1}; }) << true;
    QTest::newRow("cut inside values") << faults([](Faults& f) { f.cuts = {7, 100, 333}; }) << true;
    // Each byte is a piece of its own here, so a delay per piece would add up over the whole
    // status reply; it is set to 0.
    QTest::newRow("byte by byte") << faults([](Faults& f) {
        f.byteByByte = true;
        f.pieceDelayMs = 0;
    }) << true;
    // The extra line is skipped and the status values still arrive in full, while the bad value in
    // the next row empties the result, the same difference parseReply makes.
    QTest::newRow("line without equals") << faults([](Faults& f) { f.lineWithoutEquals = true; }) << true;
    QTest::newRow("bad value") << faults([](Faults& f) { f.badValue = true; }) << false;
    QTest::newRow("error") << faults([](Faults& f) { f.errorReplies = true; }) << false;
    // Judged once the line is whole.
    QTest::newRow("error cut after its prefix") << faults([](Faults& f) {
        f.errorReplies = true;
        f.cutAfter = "ERROR:";
    }) << false;
    QTest::newRow("silent") << faults([](Faults& f) { f.silent = true; }) << false;
    QTest::newRow("later than the wait") << faults([](Faults& f) { f.lateMs = 700; }) << false;
}

void TestKq57kProtocol::readValuesUnderFaults()
{
    QFETCH(Faults, unitFaults);
    QFETCH(bool, expectValues);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    unit.setFaults(unitFaults);
    LocalConnector& link = fixture.connector();

    const Values status = fixture.inWorker([&] { return link.readValues(QStringLiteral("status")); });
    if (!expectValues) {
        QVERIFY(status.isEmpty());
        return;
    }
    QCOMPARE(status.size(), unit.status().size());
    QCOMPARE(status.value(QStringLiteral("status.gsm.operator_name")),
             QVariant(QStringLiteral("Operator CZ")));
    QCOMPARE(status.value(QStringLiteral("status.relay_counter[2]")), QVariant(20));
    QCOMPARE(status.value(QStringLiteral("status.input[2]")), QVariant(true));

    // Nothing of this reply is left to disturb the next one.
    unit.setFaults(Faults());
    // A leftover line or "OK" from the status reply would show up here as a wrong, additional or
    // absent value.
    QCOMPARE(fixture.inWorker([&] { return link.readValues(QStringLiteral("status.gsm.rssi")); }),
             (Values{{"status.gsm.rssi", 21}}));
}

void TestKq57kProtocol::runModeValueSurvivesAtLineEnd_data()
{
    QTest::addColumn<Faults>("unitFaults");
    QTest::newRow("value and OK in one piece") << Faults();
    QTest::newRow("OK never comes") << faults([](Faults& f) { f.runModeWithoutOk = true; });
    // -4 holds back exactly "OK\r\n", so the first piece ends with the complete value line.
    QTest::newRow("OK in a later piece") << faults([](Faults& f) { f.cuts = {-4}; });
}

void TestKq57kProtocol::runModeValueSurvivesAtLineEnd()
{
    QFETCH(Faults, unitFaults);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    unit.setFaults(unitFaults);
    LocalConnector& link = fixture.connector();

    // With true as the second argument the value line is enough: the result is the same whether
    // "OK" comes along, comes later or never comes.
    QCOMPARE(fixture.inWorker([&] { return link.readValues(QStringLiteral("status.runmode"), true); }),
             (Values{{"status.runmode", 1}}));
    // Asks again on the same link, so a late "OK" from the read before must not spoil this check.
    QCOMPARE(fixture.inWorker([&] { return link.checkRunMode(); }), moduleKQ_57K::Connector::Connected);
}

void TestKq57kProtocol::logsCarryNoSecrets()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), moduleKQ_57K::Connector::Connected);
    LocalConnector& link = fixture.connector();
    kq57ktest::LogCapture log;

    // "Wrong pos!" and "Unable to parse value!" log whole replies.
    unit.setFaults(faults([](Faults& f) {
        f.lineWithoutEquals = true;
        f.badValue = true;
    }));
    QVERIFY(fixture.inWorker([&] { return link.readValues(QStringLiteral("config.system")); }).isEmpty());
    // A secret whose own value does not parse.
    unit.setFaults(Faults());
    // The value starts with digits and goes on with letters, without quotes, so it fails to parse
    // like 12ab does. That makes the link log a failure about a reply that contains the secret.
    unit.setConfiguration(QStringLiteral("config.system.sim_pin"), QStringLiteral("12pin-secret"));
    QVERIFY(fixture.inWorker([&] { return link.readValues(QStringLiteral("config.system")); }).isEmpty());
    // "ERROR (" with the command, and an error response.
    unit.setFaults(faults([](Faults& f) { f.errorReplies = true; }));
    QVERIFY(!fixture.inWorker([&] {
        return link.sendCommand(QStringLiteral("config.system.service_pwd = \"svc-secret\""), true);
    }));
    QVERIFY(fixture.inWorker([&] { return link.readValues(QStringLiteral("status")); }).isEmpty());
    // An unexpected answer is logged as it came.
    unit.setFaults(Faults());
    // Sent as a command, the read is answered with a value where a confirmation is expected. The
    // call fails, and the answer it logs belongs to a secret key.
    QVERIFY(
        !fixture.inWorker([&] { return link.sendCommand(QStringLiteral("status.system.reg_key?"), true); }));
    // "Error response:" shows what came before the wait ran out.
    unit.setConfiguration(QStringLiteral("config.system.sim_pin"), QStringLiteral("\"pin-secret\""));
    unit.setFaults(faults([](Faults& f) {
        // The values, with the pin among them, arrive at once, but the closing "OK" follows 700 ms
        // later, after the wait has ended. The read therefore fails with the secret already
        // received.
        f.cuts = {-4};
        f.pieceDelayMs = 700;
    }));
    QVERIFY(fixture.inWorker([&] { return link.readValues(QStringLiteral("config.system")); }).isEmpty());

    const QString text = log.text();
    // These checks prove that each kind of message was really logged; otherwise an empty log would
    // pass the search for secrets below.
    QVERIFY2(text.contains(QLatin1String("Wrong pos!")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Unable to parse value!")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("ERROR (config.system.service_pwd = ***")), qPrintable(text));
    // What the unit sent is logged by its size only.
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("Reply to another command dropped: \\d+ bytes"))),
        qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Error response: \\d+ bytes"))),
             qPrintable(text));
    // The planted values share the word "secret", so one search covers them. The check after it
    // also looks for 12pin, which would reveal a value that was only partly masked.
    QVERIFY2(!text.contains(QLatin1String("secret")), qPrintable(text));
    QCOMPARE(log.secretsFound({"12pin", "pin-secret"}), QStringList());
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kProtocol)
#include "tst_kq57kprotocol.moc"

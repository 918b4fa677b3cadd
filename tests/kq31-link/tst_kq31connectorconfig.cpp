// The KQ-31 connector suite: configuration load and save, the fault table, and the pages'
// round trips through the unit.

#include "tst_kq31connector.h"

#include "linktiming.h"
#include "testenvironment.h"

#include <QTest>

using namespace moduleKQ_31;
using Framework::Item;
using kq31sim::Fault;
using kq31sim::SimBus;
using kq31sim::SimUnit;
using kq31test::cell;
using kq31test::find;
using namespace kq31connectortest;

// The unit's values arrive as stored values: no page shows an edit.
void TestKq31Connector::loadFillsPages()
{
    writeKnownConfig(*unit);
    connectFirst();
    // The spies are created after the connection, so they hold only what the load itself emits;
    // first() is then the load's first signal and not one left from connecting.
    QSignalSpy progress(link.get(), &Connector::setLoaderValue);
    QSignalSpy firmware(link.get(), &LocalConnector::firmwareChanged);
    QSignalSpy thermometerOn(link.get(), &LocalConnector::setThermometerState);
    loadTree();
    // The values must come in this exact order, with none skipped or repeated. A load that gains
    // or loses a progress step needs this list changed too.
    QCOMPARE(progressValues(progress), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(firmware.first().at(0).toString(), QStringLiteral("KQ31V12"));
    QCOMPARE(thermometerOn.first().at(0).toBool(), true);

    Item* users = find(root.get(), "users/usersTable");
    // cell() takes the column before the row. Column 1 of the users table is the phone number and
    // columns 2 to 10 are the rights, so (1, 0) is the first user's number and (1, 1) the second
    // user's.
    QCOMPARE(cell(users, 1, 0)->value().toString(), QStringLiteral("+420123"));
    QCOMPARE(cell(users, 2, 0)->value().toInt(), 1);  // SMS REL1
    QCOMPARE(cell(users, 10, 0)->value().toInt(), 1); // service SMS
    QCOMPARE(cell(users, 4, 0)->value().toInt(), 0);
    QCOMPARE(cell(users, 1, 1)->value().toString(), QString());
    Item* inputs = find(root.get(), "inputs");
    QCOMPARE(cell(inputs, 2, 1)->value().toString(), QStringLiteral("HORKO"));
    QCOMPARE(cell(inputs, 1, 1)->value().toString(), QStringLiteral("Teploměr"));
    Item* outputs = find(root.get(), "outputs");
    QCOMPARE(cell(outputs, 4, 0)->value().toInt(), 1);
    // The page keeps the on time in milliseconds, so 5000 is five seconds.
    QCOMPARE(cell(outputs, 5, 0)->value().toInt(), 5000);
    QCOMPARE(find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATL/leATL")->value().toInt(), -5);
    QCOMPARE(find(root.get(), "thermometer/gbSMSReports/lOverATH/cbOverATH")->value().toBool(), true);
    QCOMPARE(find(root.get(), "counter/gbNastaveniMerice/lCountUnits/leCountUnits")->value().toString(),
             QStringLiteral("m3"));
    QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
             QStringLiteral("CHATA"));
    // The time field also counts milliseconds: 30600000 / 3600000 = 8.5 hours, which is 08:30.
    QCOMPARE(find(root.get(), "settings/gbCredit/lCreditPerioda3/leCreditHH")->value().toLongLong(),
             qint64(30600000));
    QCOMPARE(find(root.get(), "settings/gbGSM/lPINSIM/lePINSIM")->value().toString(), QString());
    QCOMPARE(cell(find(root.get(), "informations"), 1, 15)->value().toString(), QStringLiteral("777"));
    // Filling the pages must set stored values and not current ones. Otherwise the root would
    // carry the Changed flag and a freshly loaded tree would look edited.
    QVERIFY(!root->flags().testFlag(Item::Changed));
    QCOMPARE(link->isPasswordRequiredToStart(), true);
    // The start password is compared with its case kept: the same four letters in lower case are
    // refused.
    QVERIFY(link->checkPassword("AbCd"));
    QVERIFY(!link->checkPassword("abcd"));
}

// Edited pages reach the unit: five upper-case frames in order, and the unit's memory holds
// the edits (expected bytes written by hand).
void TestKq31Connector::editSaveReachesUnit()
{
    writeKnownConfig(*unit);
    connectFirst();
    loadTree();
    // The name is given in mixed case with Czech diacritics on purpose; the memory check below
    // expects it as plain upper-case ASCII.
    find(root.get(), "settings/gbPasswords/lName/leName")->setCurrentValue(QStringLiteral("Chata Žďár"));
    find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATH/leATH")->setCurrentValue(31);
    Item* users = find(root.get(), "users/usersTable");
    cell(users, 1, 1)->setCurrentValue(QStringLiteral("+420999"));
    cell(users, 3, 1)->setCurrentValue(true);
    // 90500 ms is 90 seconds and a half, so this edit also shows what becomes of the fraction when
    // the time is stored.
    cell(find(root.get(), "outputs"), 5, 1)->setCurrentValue(90500);

    QSignalSpy saved(link.get(), &Connector::savedSignal);
    link->save(root.get());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().at(0).toBool(), true);

    // The configuration always goes out as the same five frames here, although only a few fields
    // were edited.
    QCOMPARE(unit->configFrames.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QByteArray frame = unit->configFrames.at(i);
        QCOMPARE(frame.size(), 220);
        QCOMPARE(frame, frame.toUpper());
        QVERIFY(frame.startsWith("$WR_CONFIG|" + QByteArray::number(i) + "|"));
    }
    const QByteArray memory = unit->configMemory();
    // The name fills 20 bytes from address 0: ten characters, then NUL padding up to the full
    // width.
    QCOMPARE(memory.mid(0x000, 20), QByteArray("CHATA ZDAR").leftJustified(20, '\0'));
    // The password was not edited and keeps its mixed case in memory, even though the frames that
    // carried it are all upper case.
    QCOMPARE(memory.mid(0x014, 4), QByteArray("AbCd"));
    // Each phone number takes eight bytes, one digit per half-byte. The plus sign becomes B and
    // unused half-bytes are F, so +420123 is stored as B420123 followed by nine F.
    QCOMPARE(memory.mid(0x01A, 16).toHex().toUpper(), QByteArray("B420123FFFFFFFFFB420999FFFFFFFFF"));
    // Two bytes of rights per user, high byte first. The first user keeps 2080; the second has
    // just the right switched on in column 3, which is 1000.
    QCOMPARE(memory.mid(0x06A, 4).toHex(), QByteArray("20801000"));
    // Three bytes, high byte first, count whole seconds: 90500 ms gives 90, which is 0x5a, and the
    // half second is gone.
    QCOMPARE(memory.mid(0x14B, 3).toHex(), QByteArray("00005a"));
    // The first byte is the edited limit of 31 degrees, 0x1f. The two after it were not touched by
    // the edits and must survive the save.
    QCOMPARE(memory.mid(0x150, 3).toHex(), QByteArray("1f8531"));
    // This number has no plus sign, so it starts directly with its digits and is filled up with F
    // to eight bytes.
    QCOMPARE(memory.mid(0x191, 8).toHex().toUpper(), QByteArray("777FFFFFFFFFFFFF"));
}

void TestKq31Connector::refusedFrameReportsFailure()
{
    connectFirst();
    loadTree();
    unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
    QSignalSpy saved(link.get(), &Connector::savedSignal);
    link->save(root.get());
    QCOMPARE(saved.first().at(0).toBool(), false);
    QCOMPARE(unit->configFrames.size(), 1); // a frame not taken ends the write

    // A lost port cannot tell the unit's serial number: nothing is written.
    unit->clearFaults();
    // The refused frame of the first save is still recorded; without clearing it, the count of
    // zero below could not hold.
    unit->configFrames.clear();
    bus->setStatusFails(*unit, true);
    link->save(root.get());
    // The spy covers both saves, so the second result is at index 1.
    QCOMPARE(saved.at(1).at(0).toBool(), false);
    QCOMPARE(unit->configFrames.size(), 0);
}

// A save writes nothing before the unit behind the converter confirmed the session's serial
// number: another one is told apart from one that does not answer or tells no serial.
void TestKq31Connector::saveConfirmsTheUnit_data()
{
    QTest::addColumn<QString>("serial"); // the unit's at the save; "-": silent to the question
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("otherUnit"); // otherUnitSignal()s
    QTest::addColumn<int>("lost");      // communicationError()s
    // A null string means that the unit's serial number is left as it is. The row with an empty
    // string differs from it: empty is not null, so that value is really set on the unit.
    QTest::newRow("the session's unit") << QString() << true << 0 << 0;
    QTest::newRow("another serial number") << QStringLiteral("KQ31SIM0000009") << false << 1 << 0;
    QTest::newRow("no serial number told") << QStringLiteral("") << false << 0 << 0;
    QTest::newRow("no answer") << QStringLiteral("-") << false << 0 << 1;
}

void TestKq31Connector::saveConfirmsTheUnit()
{
    QFETCH(QString, serial);
    QFETCH(bool, taken);
    QFETCH(int, otherUnit);
    QFETCH(int, lost);
    writeKnownConfig(*unit);
    connectFirst();
    loadTree();
    // Taken before the save, as the reference for the rows in which nothing may be written. The
    // edit below changes only the page, not the unit.
    const QByteArray memory = unit->configMemory();
    find(root.get(), "settings/gbPasswords/lName/leName")->setCurrentValue(QStringLiteral("JINDE"));
    if (serial == QLatin1String("-"))
        unit->setFault(kq31sim::Command::SysInfo, Fault::Silence);
    else if (!serial.isNull())
        unit->setSerialNumber(serial);
    unit->configFrames.clear();
    QSignalSpy saved(link.get(), &Connector::savedSignal);
    QSignalSpy other(link.get(), &LocalConnector::otherUnitSignal);
    QSignalSpy error(link.get(), &Connector::communicationError);
    link->save(root.get());
    // Every row must end with exactly one savedSignal, also when the save is given up before the
    // first frame.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().at(0).toBool(), taken);
    QCOMPARE(other.size(), otherUnit);
    QCOMPARE(error.size(), lost);
    QCOMPARE(unit->configFrames.size(), taken ? 5 : 0);
    // The name sits at the start of the memory, so its first bytes tell whether the edit arrived.
    QCOMPARE(unit->configMemory().startsWith("JINDE"), taken);
    if (!taken)
        QCOMPARE(unit->configMemory(), memory);
}

// The memory a fault-free save of editForSave() leaves in a unit that held writeKnownConfig().
QByteArray TestKq31Connector::memoryAfterCleanSave()
{
    // A bus and a unit of its own keep this run apart from the test's unit, whose memory, faults
    // and recorded frames stay untouched. QtTest does not run this slot as a test, because it
    // returns a value.
    auto cleanBus = std::make_shared<SimBus>();
    SimUnit& clean = cleanBus->addUnit("FT01", "KQ31AB12345678");
    writeKnownConfig(clean);
    LocalConnector cleanLink(cleanBus, testsupport::sandboxPath() + QStringLiteral("/clean.log"));
    std::unique_ptr<Item> tree = kq31test::buildTree();
    cleanLink.getSerialDevices();
    DeviceInfo device;
    // Only the serial number is filled in to choose the unit. It is the dashed form of the one
    // given to addUnit(): KQ31AB12345678 becomes KQ31-AB-1234-5678.
    device.serialNumber = QStringLiteral("KQ31-AB-1234-5678");
    cleanLink.deviceSelected(device);
    cleanLink.connectDevice();
    QSignalSpy saved(&cleanLink, &Connector::savedSignal);
    cleanLink.load(tree.get());
    editForSave(tree.get());
    cleanLink.save(tree.get());
    // QCOMPARE and QVERIFY leave the function with a plain return, which does not compile where a
    // QByteArray is returned. A failure here therefore ends the whole run, since no row could be
    // judged without this memory.
    if (saved.size() != 1 || !saved.first().at(0).toBool())
        qFatal("the clean save failed");
    return clean.configMemory();
}

void TestKq31Connector::faultTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("skip");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<bool>("lateReplyWaiting"); // in the queue before the next command is sent
    QTest::addColumn<bool>("unitTookTheSave");
    QTest::addColumn<double>("longestMs"); // the operation's longest virtual time; 0: not checked

    const int late = int(Fault::Late);
    const struct
    {
        const char* name;
        const char* command;
        // How many of these commands get a normal answer before the fault sets in. A save sends
        // five frames, so a skip of 4 lets frames 0 to 3 pass and hits frame 4, the last.
        int skip;
        Operation operation;
        bool took;
    } lateRows[] = {
        {"late status (poll)", kq31sim::Command::Status, 0, Operation::Poll, false},
        {"late system information (load)", kq31sim::Command::SysInfo, 0, Operation::Load, false},
        {"late configuration (load)", kq31sim::Command::Config, 0, Operation::Load, false},
        {"late last write acknowledgement", kq31sim::Command::WriteConfig, 4, Operation::Save, true},
        {"late clock acknowledgement", kq31sim::Command::SetTime, 0, Operation::SetTime, false},
        {"late password acknowledgement", kq31sim::Command::SendPassword, 0, Operation::SendPassword, false},
        {"late language acknowledgement", kq31sim::Command::Language, 0, Operation::SetLanguage, false},
    };
    for (const auto& row : lateRows) {
        // Each late row runs twice, because a stale reply can already lie in the queue or arrive
        // in the middle of a later exchange. Seven rows give fourteen cases.
        for (bool waiting : {false, true}) {
            QTest::newRow(qPrintable(
                QString::fromLatin1(row.name) +
                (waiting ? QStringLiteral(", reply waiting") : QStringLiteral(", reply during the next"))))
                << QString(row.command) << late << row.skip << row.operation << waiting << row.took << 0.0;
        }
    }
    QTest::newRow("refuses every write") << QString(kq31sim::Command::Any) << int(Fault::Refuse) << 0
                                         << Operation::Save << false << false << 0.0;
    // The unit stops at a write command, and the old memory is expected afterwards: an unfinished
    // series of frames must not leave a mixture of old and new bytes.
    QTest::newRow("stops mid-save") << QString(kq31sim::Command::WriteConfig) << int(Fault::Stop) << 0
                                    << Operation::Save << false << false << 0.0;
    // Two bytes every 5 s: the poll gives up at the exchange's time bound.
    QTest::newRow("status trickling (poll)")
        << QString(kq31sim::Command::Status) << int(Fault::Trickle) << 0 << Operation::Poll << false << false
        << double(LinkTiming().replyMaxMs);
}

// A unit that answers late, refuses or stops: afterwards every command gets its own answer,
// and the unit holds either its old configuration or exactly the new one.
void TestKq31Connector::faultTable()
{
    QFETCH(QString, command);
    QFETCH(int, fault);
    QFETCH(int, skip);
    QFETCH(Operation, operation);
    QFETCH(bool, lateReplyWaiting);
    QFETCH(bool, unitTookTheSave);
    QFETCH(double, longestMs);
    writeKnownConfig(*unit);
    // Both units start from writeKnownConfig() and get the same edits, so the two memories can be
    // compared byte for byte.
    const QByteArray newMemory = memoryAfterCleanSave();
    connectFirst();
    loadTree();
    const QByteArray oldMemory = unit->configMemory();
    // If the edits changed nothing, the later comparison could not tell a save that was taken from
    // one that was not.
    QVERIFY(newMemory != oldMemory);
    QSignalSpy lost(link.get(), &Connector::communicationError);
    QSignalSpy loaded(link.get(), &Connector::loadedSignal);
    QSignalSpy saved(link.get(), &Connector::savedSignal);
    QSignalSpy password(link.get(), &LocalConnector::sendPasswordDone);
    QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);

    kq31sim::FaultSpec spec;
    spec.fault = Fault(fault);
    spec.skip = skip;
    // Just one reply is late, so the following ones are on time and a reply matched to the wrong
    // command shows up in the checks below.
    spec.times = spec.fault == Fault::Late ? 1 : -1;
    unit->setFault(command, spec);
    const double start = bus->nowMs();
    switch (operation) {
    case Operation::Poll:
        link->ping();
        QCOMPARE(lost.size(), 1);
        break;
    case Operation::Load:
        link->load(root.get());
        QCOMPARE(loaded.last().at(0).toBool(), false);
        break;
    case Operation::Save:
        editForSave(root.get());
        link->save(root.get());
        QCOMPARE(saved.last().at(0).toBool(), false);
        break;
    case Operation::SetTime:
        // Neither the clock nor the language has a result checked here. Those rows rest on the
        // exchanges further down, which must not take the late acknowledgement for their own
        // answer.
        link->setDeviceTime(QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
        break;
    case Operation::SendPassword:
        link->sendPassword();
        QCOMPARE(password.last().at(0).toBool(), false);
        break;
    case Operation::SetLanguage:
        link->setLang(1);
        break;
    }
    // The clock is the bus's virtual one, so the bound does not depend on how fast the machine
    // runs the test.
    if (longestMs > 0)
        QVERIFY2(bus->nowMs() - start <= longestMs, qPrintable(QString::number(bus->nowMs() - start)));
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(unit->configMemory().toHex(), (unitTookTheSave ? newMemory : oldMemory).toHex());

    // The unit is well again (a stopped one has restarted).
    unit->clearFaults();
    // Waiting lets the late reply reach the queue before anything else is sent. In the other rows
    // it arrives while the commands below are running.
    if (lateReplyWaiting)
        bus->sleepMs(2000);
    if (!lost.isEmpty()) {
        // As the plug-in does it: the session ends, the user goes online again.
        link->disconnectDevice();
        link->deviceSelected(link->property("chosen").value<DeviceInfo>());
        QSignalSpy result(link.get(), &Connector::connectionResult);
        link->connectDevice();
        QCOMPARE(result.first().at(0).value<ConnectionResult>(), ConnectionConnected);
        // From here on the spy must stay empty; the error that the fault itself caused would break
        // the checks for zero.
        lost.clear();
    }
    // A password request, polls while a late reply comes in, another request and a load: each
    // gets its own answer.
    link->sendPassword();
    QCOMPARE(password.last().at(0).toBool(), true);
    status.clear();
    const double until = bus->nowMs() + 2000;
    // The loop ends only because ping() moves the virtual clock forward. Each poll must add
    // exactly one status, so a missing or doubled one fails at once.
    for (int polls = 1; bus->nowMs() < until; ++polls) {
        link->ping();
        QCOMPARE(lost.size(), 0);
        QCOMPARE(status.size(), polls);
        const KQ31Status polled = status.last().at(0).value<KQ31Status>();
        // The values are compared with the unit's own, since a count alone would not notice a
        // status filled from another command's reply.
        QCOMPARE(polled.temperature, unit->temperature);
        QCOMPARE(polled.operatorName, QString::fromLatin1(unit->operatorName));
        QCOMPARE(polled.signalPercent, int(unit->signalPercent));
    }
    link->sendPassword();
    QCOMPARE(password.last().at(0).toBool(), true);
    link->load(root.get());
    QCOMPARE(loaded.last().at(0).toBool(), true);
    // The expected name is read from the unit, so the check fits both outcomes of the save: 20
    // bytes with the NUL padding removed.
    QCOMPARE(find(root.get(), "settings/gbPasswords/lName/leName")->value().toString(),
             QString::fromLatin1(unit->configMemory().left(20)).remove(QLatin1Char('\0')));
    QCOMPARE(lost.size(), 0);
}

// Every message of a search, a load, a save and a poll is searched for the unit's secrets.
void TestKq31Connector::secretsStayOutOfTheLog()
{
    writeKnownConfig(*unit);
    const QByteArray password = "7391", pin = "8426", code = "QX7RK2MZW9TPLV";
    // The secrets are written straight into the unit's memory, so that they reach the connector
    // only through its own exchanges.
    unit->setConfigBytes(0x014, password);
    unit->setConfigBytes(0x183, pin);
    unit->registrationCode = code;
    // This spy must exist before connectFirst(), because the search inside it is what reports the
    // unit.
    QSignalSpy found(link.get(), &LocalConnector::deviceFound);
    QSignalSpy saved(link.get(), &Connector::savedSignal);
    QSignalSpy status(link.get(), &LocalConnector::deviceStatusChanged);
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    connectFirst();
    loadTree();
    editForSave(root.get());
    link->save(root.get());
    link->ping();
    // The handler is put back before the first check: a failing QCOMPARE returns at once and would
    // leave capture() installed for the tests that follow.
    qInstallMessageHandler(previous);

    // Shows that the code was really read and split into 5, 4 and 5 characters. Without this and
    // the next two checks, a run that transferred nothing would pass with an empty log.
    QCOMPARE(found.first().at(0).value<DeviceInfo>().vorx.rk, QStringLiteral("QX7RK-2MZW-9TPLV"));
    QCOMPARE(saved.last().at(0).toBool(), true);
    QVERIFY(!status.isEmpty());
    const QString log = captured.join('\n');
    // The code's parts are searched for one by one, as the dashed form would hide the whole. The
    // hex form is searched for too, so 7391 must not appear as 37333931 either.
    for (const QByteArray& secret : {password, pin, code, code.left(5), code.mid(5, 4), code.right(5)})
        QVERIFY2(!log.contains(secret, Qt::CaseInsensitive) &&
                     !log.contains(secret.toHex(), Qt::CaseInsensitive),
                 secret.constData());
}

void TestKq31Connector::failedReadKeepsPages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("communicationError");
    // Silence to the status question counts as a lost connection; silence to the other two only
    // makes the load fail.
    QTest::newRow("status") << QString(kq31sim::Command::Status) << true;
    QTest::newRow("system information") << QString(kq31sim::Command::SysInfo) << false;
    QTest::newRow("configuration") << QString(kq31sim::Command::Config) << false;
}

void TestKq31Connector::failedReadKeepsPages()
{
    QFETCH(QString, command);
    QFETCH(bool, communicationError);
    writeKnownConfig(*unit);
    connectFirst();
    loadTree();
    const QString pagesBefore = root->toJsonString();
    const double before = bus->nowMs();

    // The unit now differs from the pages, so even a partial fill from the failed load would
    // change the snapshot.
    unit->resetToDefaults();
    unit->setFault(command, Fault::Silence);
    QSignalSpy loaded(link.get(), &Connector::loadedSignal);
    QSignalSpy lost(link.get(), &Connector::communicationError);
    link->load(root.get());
    QCOMPARE(loaded.first().at(0).toBool(), false);
    QCOMPARE(lost.size(), communicationError ? 1 : 0);
    QCOMPARE(root->toJsonString(), pagesBefore);
    // The connector's own copy of the configuration must stay as well, not just the pages.
    QCOMPARE(link->config().name, QStringLiteral("CHATA"));
    QVERIFY(bus->nowMs() - before >= 6000); // the unit's silence, on the virtual clock
}

void TestKq31Connector::usersRightsRoundTrip_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QList<int>>("columnsOn");
    QTest::addColumn<int>("collected");
    QTest::newRow("REL1 by SMS and service SMS") << 0x2080 << QList<int>{2, 10} << 0x2080;
    // Only the nine upper bits have a column: 0x20FF & 0xFF80 = 0x2080. The seven low bits are
    // lost on the way through the pages.
    QTest::newRow("low bits dropped") << 0x20FF << QList<int>{2, 10} << 0x2080;
    QTest::newRow("every right") << 0xFF80 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << 0xFF80;
    // The columns do not follow the order of the bits: 0xC200 holds the two highest bits, yet it
    // switches on columns 6 to 8, while 0x2000 belongs to column 2.
    QTest::newRow("inputs and ring") << 0xC200 << QList<int>{6, 7, 8} << 0xC200;
    QTest::newRow("REL2 ring and auto SMS") << 0x0500 << QList<int>{5, 9} << 0x0500;
}

void TestKq31Connector::usersRightsRoundTrip()
{
    QFETCH(int, rights);
    QFETCH(QList<int>, columnsOn);
    QFETCH(int, collected);
    KQ31_Config config;
    config.rights[3] = quint16(rights);
    // The pages are filled from a configuration made here, so the test needs no connection and no
    // unit. Row 3 of the table stands for index 3 of the rights.
    link->dataImported(config, root.get());
    Item* users = find(root.get(), "users/usersTable");
    QList<int> on;
    for (int column = 2; column <= 10; ++column) {
        if (cell(users, column, 3)->value().toInt() == 1)
            on << column;
    }
    QCOMPARE(on, columnsOn);
    link->collectPages(root.get());
    // collectPages() builds the rights anew from the columns, which is why the result can differ
    // from the value imported above.
    QCOMPARE(int(link->config().rights.at(3)), collected);
}

void TestKq31Connector::outputsOnTime_data()
{
    QTest::addColumn<QTime>("onTime");
    QTest::addColumn<int>("impulse");
    QTest::addColumn<int>("timer");
    // A time of zero means that the output is not an impulse; any longer time switches the impulse
    // on and shows its length in milliseconds.
    QTest::newRow("permanent") << QTime(0, 0, 0) << 0 << 0;
    QTest::newRow("five seconds") << QTime(0, 0, 5) << 1 << 5000;
    QTest::newRow("longest") << QTime(23, 59, 59) << 1 << 86399000;
}

void TestKq31Connector::outputsOnTime()
{
    QFETCH(QTime, onTime);
    QFETCH(int, impulse);
    QFETCH(int, timer);
    KQ31_Config config;
    config.rel2OnTime = onTime;
    link->dataImported(config, root.get());
    Item* outputs = find(root.get(), "outputs");
    QCOMPARE(cell(outputs, 4, 1)->value().toInt(), impulse);
    QCOMPARE(cell(outputs, 5, 1)->value().toInt(), timer);
    // A fraction of a second is dropped, not rounded.
    cell(outputs, 5, 1)->setCurrentValue(timer + 999);
    // With 999 ms added, 5999 still gives five seconds, 86399999 stays at 23:59:59 instead of
    // passing midnight, and 999 stays zero, so a permanent output remains permanent.
    link->collectPages(root.get());
    QCOMPARE(link->config().rel2OnTime, onTime);
}

/*
 * Checks the KQ-57K simulator's sample data and fault switches from two sides. Some tests run
 * in-process: they pass the registration code and the sample records to the host's own decoders,
 * and switch texts to the parser, whose results land in local variables the switch table points
 * at. The others start the simulator as a separate process and judge it by its answer on a
 * pseudo-terminal or by its exit code and error output. The tests share no state. When the port is
 * used, the order counts: the program must have printed its first line before ask() opens the
 * port.
 */
#include "event.h"
#include "eventgroups.h"
#include "eventsample.h"
#include "faultswitches.h"
#include "handunit.h"
#include "paramclient.h"
#include "testenvironment.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The unit the hand-run KQ-57K simulators show: a registration code the host takes, an event
// log whose records decode into every group, with their times, and fault switches from text.
namespace {

// The limit for each wait in ask(), not for the whole answer: a reply that arrives in pieces
// starts it anew with each piece.
constexpr int AnswerWithinMs = 1000;
constexpr int ProgramWithinMs = 5000;

// One line to the unit on its pseudo-terminal and what comes back before the line end or a pause.
QByteArray ask(const QString& port, const QByteArray& line)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return "cannot open " + port.toUtf8();
    // Raw mode turns off echo, line buffering and the translation of CR and LF. Without it the
    // terminal layer could alter the bytes, and the answers are compared exactly, with their CR
    // LF.
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    QByteArray answer;
    if (::write(fd, line.constData(), size_t(line.size())) == line.size()) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        // Ends at a line feed, after a silent second or on a poll error; what has arrived by then
        // is returned, so a missing answer comes back empty.
        while (!answer.endsWith('\n') && ::poll(&p, 1, AnswerWithinMs) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, int(n));
        }
    }
    ::close(fd);
    return answer;
}

} // namespace

class TestHandUnit : public QObject
{
    Q_OBJECT

private slots:
    void registrationCodeIsValid()
    {
        const QByteArray code = kq57ksim::hand::registrationCode;
        // The remote-connection dialog's rule and the host's decoding both take it.
        QCOMPARE(code.size(), 16);
        // The dashes split the 16 characters into groups of five, five and four.
        QCOMPARE(code.at(5), '-');
        QCOMPARE(code.at(11), '-');
        const std::optional<quint32> number = core::decodeRegistrationCode(code);
        QVERIFY(number.has_value());
        QCOMPARE(*number, 5712345u);
    }

    void eventLogCoversEveryGroup()
    {
        // Cut to whole seconds, because the records carry their time in seconds. With milliseconds
        // left in, the last record could not equal newest below.
        const QDateTime newest = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        const QList<QByteArray> records = kq57ksim::sampleEvents(30, newest);
        QCOMPARE(records.size(), 30);
        QSet<int> groups;
        QDateTime previous;
        for (const QByteArray& record : records) {
            QVERIFY(record.size() <= 60);
            const QVector<quint8> bytes(record.cbegin(), record.cend());
            const moduleKQ_57K::Event event(bytes);
            QVERIFY2(!event.typeText().isEmpty() && !event.typeText().startsWith(QStringLiteral("neznámá")),
                     record.toHex().constData());
            bool grouped = false;
            for (auto g = moduleKQ_57K::EventGroups::groups().cbegin();
                 g != moduleKQ_57K::EventGroups::groups().cend(); ++g) {
                if (g.value().typeColours.contains(event.type())) {
                    groups << g.key();
                    grouped = true;
                }
            }
            QVERIFY2(grouped, qPrintable(event.typeText()));
            QVERIFY(event.date().isValid());
            QVERIFY(!previous.isValid() || previous < event.date());
            previous = event.date();
        }
        QCOMPARE(groups.size(), 4);
        QCOMPARE(previous, newest);
        QVERIFY(kq57ksim::sampleEvents(0, newest).isEmpty());
    }

    void faultSwitchesFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << "" << true << "";
        QTest::newRow("all kinds") << "refuse-writes, stop-after-writes=2,late-reply=config?:3000" << true
                                   << "";
        QTest::newRow("unknown") << "refuse-writes,unplug" << false << "Unknown fault switch \"unplug\"";
        QTest::newRow("flag with a value")
            << "refuse-writes=1" << false << "Fault switch \"refuse-writes\" takes no value";
        QTest::newRow("number without")
            << "stop-after-writes" << false << "Fault switch \"stop-after-writes\" needs a value";
        QTest::newRow("not a number") << "stop-after-writes=two" << false
                                      << "Fault switch \"stop-after-writes\": value \"two\" does not fit";
        QTest::newRow("late without ms")
            << "late-reply=config?" << false << "Fault switch \"late-reply\": value \"config?\" does not fit";
    }
    void faultSwitchesFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        bool refuse = false;
        int stopAfter = -1;
        QMap<QString, int> late;
        // Ties each name to a local variable that applyFaultSwitches() writes through its pointer,
        // so the variables must outlive the call.
        const QList<kq57ksim::FaultSwitch> table = {
            kq57ksim::flagSwitch(QStringLiteral("refuse-writes"), &refuse, QString()),
            kq57ksim::numberSwitch(QStringLiteral("stop-after-writes"), &stopAfter, QString()),
            kq57ksim::keyedNumberSwitch(QStringLiteral("late-reply"), &late, QString()),
        };
        QString said;
        QCOMPARE(kq57ksim::applyFaultSwitches(text, table, &said), ok);
        QCOMPARE(said, error);
        // Of the data rows only "all kinds" gets here. In its late-reply the part before the colon
        // is the key and the part after it the number.
        if (ok && !text.isEmpty()) {
            QVERIFY(refuse);
            QCOMPARE(stopAfter, 2);
            QCOMPARE(late, (QMap<QString, int>{{QStringLiteral("config?"), 3000}}));
        }
    }

    // The program's own switches reach the unit: "check" after an upload is refused on request.
    void programRefusesCheckOnRequest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("plain") << QStringList() << QByteArray("OK\r\n");
        QTest::newRow("refuse-check")
            << QStringList{"--faults", "refuse-check"} << QByteArray("ERROR: application check failed\r\n");
    }
    void programRefusesCheckOnRequest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, answer);
        QTemporaryDir tmp;
        const QString port = tmp.filePath(QStringLiteral("port"));
        QProcess sim;
        sim.start(QStringLiteral(KQ57K_SIM_PROGRAM),
                  QStringList{QStringLiteral("--bootloader"), QStringLiteral("--link"), port} + arguments);
        QVERIFY(sim.waitForStarted());
        // The first line comes once the port is there.
        QVERIFY2(sim.waitForReadyRead(ProgramWithinMs), sim.readAllStandardError().constData());
        QCOMPARE(ask(port, "check\r\n"), answer);
        // Ended and waited for before tmp is removed, as the port link lies in that folder.
        sim.terminate();
        QVERIFY(sim.waitForFinished(ProgramWithinMs));
    }

    void programNamesAWrongSwitch()
    {
        QProcess sim;
        sim.start(QStringLiteral(KQ57K_SIM_PROGRAM),
                  {QStringLiteral("--faults"), QStringLiteral("refuse-check=1")});
        // Also covers a program that could not be started, since waitForFinished() returns false
        // then. One that took the wrong switch and kept running would exceed the time limit.
        QVERIFY(sim.waitForFinished(ProgramWithinMs));
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardError().contains("\"refuse-check\" takes no value"));
    }
};

MORVANE_TEST_MAIN(TestHandUnit)
#include "tst_handunit.moc"

#include "event.h"
#include "eventgroups.h"
#include "eventsample.h"
#include "faultswitches.h"
#include "handunit.h"
#include "paramclient.h"
#include "testenvironment.h"

#include <QSet>
#include <QtTest>

// The unit the hand-run KQ-57K simulators show: a registration code the host takes, an event
// log whose records decode into every group, with their times, and fault switches from text.
class TestHandUnit : public QObject
{
    Q_OBJECT

private slots:
    void registrationCodeIsValid()
    {
        const QByteArray code = kq57ksim::hand::registrationCode;
        // The remote-connection dialog's rule and the host's decoding both take it.
        QCOMPARE(code.size(), 16);
        QCOMPARE(code.at(5), '-');
        QCOMPARE(code.at(11), '-');
        const std::optional<quint32> number = core::decodeRegistrationCode(code);
        QVERIFY(number.has_value());
        QCOMPARE(*number, 5712345u);
    }

    void eventLogCoversEveryGroup()
    {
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
        const QList<kq57ksim::FaultSwitch> table = {
            kq57ksim::flagSwitch(QStringLiteral("refuse-writes"), &refuse, QString()),
            kq57ksim::numberSwitch(QStringLiteral("stop-after-writes"), &stopAfter, QString()),
            kq57ksim::keyedNumberSwitch(QStringLiteral("late-reply"), &late, QString()),
        };
        QString said;
        QCOMPARE(kq57ksim::applyFaultSwitches(text, table, &said), ok);
        QCOMPARE(said, error);
        if (ok && !text.isEmpty()) {
            QVERIFY(refuse);
            QCOMPARE(stopAfter, 2);
            QCOMPARE(late, (QMap<QString, int>{{QStringLiteral("config?"), 3000}}));
        }
    }
};

MORVANE_TEST_MAIN(TestHandUnit)
#include "tst_handunit.moc"

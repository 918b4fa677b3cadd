#include "event.h"
#include "eventgroups.h"
#include "eventsample.h"
#include "handunit.h"
#include "paramclient.h"
#include "testenvironment.h"

#include <QSet>
#include <QtTest>

// The unit the hand-run KQ-57K simulators show: a registration code the host takes, and an
// event log whose records decode into every group, with their times.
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
};

MORVANE_TEST_MAIN(TestHandUnit)
#include "tst_handunit.moc"

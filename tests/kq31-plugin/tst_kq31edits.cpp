#include "editsfixture.h"
#include "testenvironment.h"

// What a save writes after each road by which "Online" comes back to a KQ-31 that changed behind
// the program's back: the rows of editsfixture.h, one per view or state "Online" is pressed in,
// with one value of every kind edited.

using namespace kq31edits;
using kq31sim::Fault;

class tst_Kq31Edits : public QObject
{
    Q_OBJECT

    // Every kind edited, Save broken off after two frames (the unit is gone), `left` checks what
    // the unit holds of it; then the unit answers again, changed behind the program's back, and
    // "Online" is pressed.
    static Road brokenOff(Fault fault, const std::function<void(Program&)>& left)
    {
        return [fault, left](Program& p) {
            QVERIFY(p.connectLocally());
            const QByteArray before = p.stored(p.db);
            QVERIFY(p.editEveryKind());
            p.unit->setFault(kq31sim::Command::WriteConfig, kq31sim::FaultSpec{fault, {2}});
            p.answerer.press(QMessageBox::Ok);
            QVERIFY(p.save());
            QVERIFY(p.answerer.waitForRecords(1, 10000));
            QVERIFY(p.waitForPages());
            QVERIFY(!p.online()->isChecked());
            QCOMPARE(p.stored(p.db), before);
            left(p);
            p.unit->clearFaults();
            p.renameUnit();
            QVERIFY(p.toggleOnline(true));
        };
    }

private slots:
    void initTestCase()
    {
        kq31testbus::install();
        QVERIFY(kq31TestUnit(0));
    }

    void init()
    {
        kq31TestUnit(0)->resetToDefaults();
        kq31TestUnit(0)->clearFaults();
    }

    void onlineThenSave_data()
    {
        QTest::addColumn<Road>("road");

        QTest::newRow("unit's view: Online off, edit, unit changed, Online on") << Road([](Program& p) {
            QVERIFY(p.connectLocally());
            QVERIFY(p.toggleOnline());
            QVERIFY(p.editEveryKind());
            p.renameUnit();
            QVERIFY(p.toggleOnline(true));
        });
        QTest::newRow("unit's view: Online off, own phone number edited, unit changed, Online on")
            << Road([](Program& p) {
                   QVERIFY(p.connectLocally());
                   QVERIFY(p.toggleOnline());
                   QVERIFY(p.setPhone(QStringLiteral("+420601234567")));
                   QCOMPARE(p.phone(), QStringLiteral("+420601234567"));
                   p.renameUnit();
                   QVERIFY(p.toggleOnline(true));
               });
        QTest::newRow("offline after a failed read: the database shown and edited, Online")
            << Road([](Program& p) {
                   p.renameUnit();
                   p.unit->setFault(kq31sim::Command::Config, Fault::Silence);
                   p.answerer.press(QMessageBox::Ok);
                   QVERIFY(p.connectLocally());
                   QVERIFY(p.answerer.waitForRecords(1, 10000));
                   QVERIFY(p.waitForPages());
                   QVERIFY(!p.online()->isChecked());
                   QCOMPARE(p.field("leName"), QStringLiteral("KQ31"));
                   QVERIFY(p.editEveryKind());
                   p.unit->clearFaults();
                   QVERIFY(p.toggleOnline(true));
               });
        QTest::newRow("import view: own edit, Online off, import, Online on") << Road([](Program& p) {
            QVERIFY(p.connectLocally());
            QVERIFY(p.editEveryKind());
            QVERIFY(p.toggleOnline());
            p.renameUnit();
            // A file of another site: its name and password.
            QByteArray image = p.unit->configMemory();
            image.replace(NameOffset, TextSize, padded("SKLEP"));
            image.replace(PasswordOffset, 4, "5555");
            const QString file = p.tmp.filePath(QStringLiteral("site.kq3"));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(image.toHex().toUpper()) == 2048);
            out.close();
            p.answerer.press(QMessageBox::Yes).chooseFile(file, Kq3Filter);
            QMetaObject::invokeMethod(p.controller.get(), "configurationImportRequested");
            QTRY_COMPARE(p.field("leName"), QStringLiteral("SKLEP"));
            QCOMPARE(p.views()->currentIndex(), 2);
            QVERIFY(p.toggleOnline(true));
            QCOMPARE(p.views()->currentIndex(), 0);
            QCOMPARE(p.field("lePassword"), QStringLiteral("1234"));
        });
        QTest::newRow("history view: edit, Online off, history, Online on") << Road([](Program& p) {
            // The unit no longer holds the database's record: the history view is offered.
            p.unit->setConfigBytes(PasswordOffset, "4321");
            p.answerer.press(QMessageBox::Ok);
            QVERIFY(p.connectLocally());
            QTRY_VERIFY(p.views()->isTabEnabled(1));
            QVERIFY(p.editEveryKind());
            QVERIFY(p.toggleOnline());
            p.renameUnit();
            p.views()->setCurrentIndex(1);
            QTRY_COMPARE(p.field("lePassword"), QStringLiteral("1234"));
            QVERIFY(p.toggleOnline());
            QCOMPARE(p.views()->currentIndex(), 0);
            QCOMPARE(p.field("lePassword"), QStringLiteral("4321"));
        });
        // A write the unit did not take: refused frame by frame while the unit stays (read again at
        // once), or broken off after two frames, losing them or holding them in its memory.
        QTest::newRow("a failed save: refused, unit changed, read again") << Road([](Program& p) {
            QVERIFY(p.connectLocally());
            const QByteArray before = p.stored(p.db);
            QVERIFY(p.editEveryKind());
            p.renameUnit();
            p.unit->setFault(kq31sim::Command::WriteConfig, Fault::Refuse);
            // The failure, then the read's notice that the unit is not the database's record.
            p.answerer.press(QMessageBox::Ok).press(QMessageBox::Ok);
            QVERIFY(p.save());
            QVERIFY(p.answerer.waitForRecords(2, 10000));
            QVERIFY(p.waitForPages());
            QCOMPARE(p.field("leName"), QStringLiteral("DVUR"));
            QVERIFY(p.online()->isChecked());
            QCOMPARE(p.stored(p.db), before);
            p.unit->clearFaults();
        });
        QTest::newRow("offline after a failed save: broken off, unit changed, Online")
            << brokenOff(Fault::Stop, [](Program& p) {
                   QCOMPARE(p.unit->configMemory().mid(ReportOffset, 5), QByteArray(5, 0));
               });
        QTest::newRow("offline after a failed save: broken off holding two frames, unit changed, Online")
            << brokenOff(Fault::HalfWritten, [](Program& p) {
                   QCOMPARE(p.unit->configMemory().mid(ReportOffset, 5), QByteArray("ZMENA"));
               });
        QTest::newRow("database only: Online off, edit stored, unit changed, Online on")
            << Road([](Program& p) {
                   QVERIFY(p.connectLocally());
                   QVERIFY(p.toggleOnline());
                   QVERIFY(p.editEveryKind());
                   p.answerer.press(QMessageBox::Ok);
                   QVERIFY(p.save());
                   QVERIFY(p.waitForPages());
                   QVERIFY(p.stored(p.db).contains("ZMENA"));
                   // The pages show the database because the user went offline, not because the
                   // unit could not be read: no red line.
                   QCOMPARE(p.notice(), QString());
                   // Stored, they are no longer marked: the read shows the unit's own values.
                   p.edited = false;
                   p.renameUnit();
                   QVERIFY(p.toggleOnline(true));
               });
    }

    void onlineThenSave()
    {
        QFETCH(Road, road);
        Program p;
        QVERIFY(p.installed);
        QVERIFY(p.firstSession());
        road(p);
        if (QTest::currentTestFailed())
            return;
        checkSaveWritesTheEdit(p);
    }

    // The edits of a write broken off stay marked over "Online" until a save the unit took carried
    // them, or the user discarded them: after either, "Online" off and on again marks nothing,
    // though the unit holds part of them.
    void marksGoWithATakenSaveOrADiscard_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("a save the unit took") << false;
        QTest::newRow("the user discarded") << true;
    }
    void marksGoWithATakenSaveOrADiscard()
    {
        QFETCH(bool, discard);
        Program p;
        QVERIFY(p.firstSession());
        brokenOff(Fault::HalfWritten, [](Program&) {})(p);
        QCOMPARE(p.marks().size(), everyKind().size());
        if (discard) {
            p.frame()->findChild<QAbstractButton*>(QStringLiteral("discardButton"))->click();
            QVERIFY(p.waitForPages());
        } else {
            QVERIFY(p.save());
            QVERIFY(p.waitForPages());
        }
        QTRY_COMPARE(p.marks(), QStringList());
        QVERIFY(p.toggleOnline());
        QVERIFY(p.toggleOnline());
        QTest::qWait(200);
        QCOMPARE(p.marks(), QStringList());
        QVERIFY(!p.state().testFlag(Changed));
        QCOMPARE(p.report(), QStringLiteral("ZMENA"));
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }

    // Edits kept for a read that did not come (the unit went during the save) are dropped by
    // "Zrušit" like any other: the pages show the database's record, and nothing is marked.
    void discardDropsTheKeptEdits()
    {
        Program p;
        QVERIFY(p.firstSession());
        QVERIFY(p.connectLocally());
        QVERIFY(p.setReport(QStringLiteral("ZMENA")));
        p.unit->setFault(kq31sim::Command::WriteConfig, Fault::Stop);
        p.answerer.press(QMessageBox::Ok);
        QVERIFY(p.save());
        QVERIFY(p.answerer.waitForRecords(1, 10000));
        QVERIFY(p.waitForPages());
        QVERIFY(!p.online()->isChecked());
        p.frame()->findChild<QAbstractButton*>(QStringLiteral("discardButton"))->click();
        QVERIFY(p.waitForPages());
        QTest::qWait(200);
        QCOMPARE(p.report(), QString());
        QCOMPARE(p.state(), ConfigurationState());
        p.leave();
        QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
    }
};

MORVANE_TEST_MAIN(tst_Kq31Edits)
#include "tst_kq31edits.moc"

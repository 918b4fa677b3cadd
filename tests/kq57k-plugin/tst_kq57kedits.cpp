#include "editsrig.h"

// What a save writes after each road by which "Online" comes back to a KQ-57K that changed behind
// the program's back: the rows of editsrig.h, one per view or state "Online" is pressed in.

using namespace kq57kedits;

class TestKq57kEdits : public QObject
{
    Q_OBJECT

    EditsRig rig;

private slots:
    void initTestCase() { rig.setUp(); }
    void init() { rig.startUnit(); }
    void cleanup() { rig.stopUnit(); }
    void cleanupTestCase() { rig.uninstall(); }

    void onlineThenSave_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("unit's view: Online off, edit, unit changed, Online on")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{Differs};
        QTest::newRow("offline after a failed read: the database shown and edited, Online")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep([t] {
                           t->renameUnit();
                           kq57ksim::Faults late;
                           late.lateReplies.insert(QStringLiteral("config?"), 3000);
                           t->unit->setFaults(late);
                       }),
                       t->step(
                           QStringLiteral("read failed"),
                           [t] {
                               return t->seen.contains(ReadFailed) && t->settledOn(QStringLiteral("Novák"));
                           },
                           [t, edit] {
                               QVERIFY(!t->online());
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->unit->setFaults(kq57ksim::Faults());
                               t->lateReplyGone.start();
                           }),
                       // The late reply, which the unit still sends, has come and gone.
                       t->step(
                           QStringLiteral("late reply gone"),
                           [t] { return t->lateReplyGone.hasExpired(3500); },
                           [t] { t->action("actionLocally")->trigger(); }),
                   };
               })
            << QStringList{ReadFailed, Differs};
        QTest::newRow("import view: own edit, Online off, import, Online on")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->action("actionLocally")->trigger();
                           }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               t->renameUnit();
                               t->file = testsupport::fixturePath(
                                   QStringLiteral("kq57k-webimport/service-page.txt"));
                               t->action("actionImport")->trigger();
                           }),
                       t->step(
                           QStringLiteral("page shown"), [t] { return t->view() == 2 && t->idle(); },
                           [t] {
                               QCOMPARE(t->userName(0), QString());
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{Question, ImportQuestion, Differs};
        QTest::newRow("history view: edit, Online off, history, Online on")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep([t] {
                           // The unit no longer holds the database's record: the history is offered.
                           t->unit->setConfiguration(UserName.arg(3), quoted(QStringLiteral("Novotný")));
                       }),
                       t->step(
                           QStringLiteral("read"),
                           [t] {
                               return t->hub->window().viewTabBar()->isTabEnabled(1) &&
                                      t->settledOn(QStringLiteral("Novák"));
                           },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               t->action("actionLocally")->trigger();
                           }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               t->renameUnit();
                               t->hub->window().viewTabBar()->setCurrentIndex(1);
                           }),
                       t->step(
                           QStringLiteral("history shown"),
                           [t] { return t->view() == 1 && t->idle() && t->userName(2).isEmpty(); },
                           [t] { t->action("actionLocally")->trigger(); }),
                   };
               })
            << QStringList{Differs, Question, Differs};
        QTest::newRow("offline after a failed save: refused, unit changed, Online")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t, edit] {
                               QVERIFY(t->setUserName(1, *edit = QStringLiteral("Svoboda")));
                               kq57ksim::Faults refuse;
                               refuse.refuseWrites = true;
                               t->unit->setFaults(refuse);
                               t->action("actionSave")->trigger();
                           }),
                       t->step(
                           QStringLiteral("refused"),
                           [t] { return t->seen.contains(WriteFailed) && t->idle(); },
                           [t] {
                               QVERIFY(!t->online());
                               QVERIFY(!t->stored().contains("Svoboda"));
                               t->unit->setFaults(kq57ksim::Faults());
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{WriteFailed, Differs};
        QTest::newRow("database only: Online off, edit stored, unit changed, Online on")
            << Road([](EditsRig* t, QString* edit) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               QVERIFY(t->setUserName(1, QStringLiteral("Svoboda")));
                               t->action("actionSave")->trigger();
                           }),
                       t->step(
                           QStringLiteral("stored"),
                           [t] { return t->seen.contains(DatabaseOnly) && t->idle(); },
                           [t, edit] {
                               QVERIFY(t->stored().contains("Svoboda"));
                               // Stored, it is no longer marked: the read shows the unit's user 2.
                               edit->clear();
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{DatabaseOnly, Differs};
    }

    void onlineThenSave()
    {
        QFETCH(Road, road);
        QFETCH(QStringList, boxes);
        rig.checkOnlineThenSave(road, boxes);
    }
};

MORVANE_TEST_MAIN(TestKq57kEdits)
#include "tst_kq57kedits.moc"

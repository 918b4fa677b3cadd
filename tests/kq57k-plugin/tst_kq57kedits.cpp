#include "editsrig.h"

// What a save writes after each road by which "Online" comes back to a KQ-57K that changed behind
// the program's back: the rows of editsrig.h, one per view or state "Online" is pressed in, with
// one value of every kind edited.

using namespace kq57kedits;

class TestKq57kEdits : public QObject
{
    Q_OBJECT

    EditsRig rig;

    // Every kind edited, Save with the unit's faults set; after the failure the unit answers
    // again, changed behind the program's back, and "Online" is pressed.
    static Road failedSave(const kq57ksim::Faults& faults,
                           const std::function<void(EditsRig*)>& failed = nullptr)
    {
        return [faults, failed](EditsRig* t) -> QList<Script::Step> {
            return {
                t->startStep(),
                t->step(
                    QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                    [t, faults] {
                        QVERIFY(t->editEveryKind());
                        t->unit->setFaults(faults);
                        t->action("actionSave")->trigger();
                    }),
                t->step(
                    QStringLiteral("failed"), [t] { return t->seen.contains(WriteFailed) && t->idle(); },
                    [t, failed] {
                        QVERIFY(!t->online());
                        QVERIFY(!t->stored().contains("Svoboda"));
                        if (failed)
                            failed(t);
                        t->unit->setFaults(kq57ksim::Faults());
                        t->renameUnit();
                        t->action("actionLocally")->trigger();
                    }),
            };
        };
    }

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
            << Road([](EditsRig* t) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               QVERIFY(t->editEveryKind());
                               t->renameUnit();
                               t->action("actionLocally")->trigger();
                           }),
                   };
               })
            << QStringList{Differs};
        QTest::newRow("offline after a failed read: the database shown and edited, Online")
            << Road([](EditsRig* t) -> QList<Script::Step> {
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
                           [t] {
                               QVERIFY(!t->online());
                               QVERIFY(t->editEveryKind());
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
            << Road([](EditsRig* t) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] {
                               QVERIFY(t->editEveryKind());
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
            << Road([](EditsRig* t) -> QList<Script::Step> {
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
                           [t] {
                               QVERIFY(t->editEveryKind());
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
        // A save the unit did not take: refused, stopped after some lines (losing them), or stopped
        // before its commit while the unit answers reads with the lines it was sent.
        kq57ksim::Faults refuse;
        refuse.refuseWrites = true;
        QTest::newRow("offline after a failed save: refused, unit changed, Online")
            << failedSave(refuse) << QStringList{WriteFailed, Differs};
        kq57ksim::Faults stop;
        stop.stopAfterWrites = 4;
        QTest::newRow("offline after a failed save: stopped after 4 lines, unit changed, Online")
            << failedSave(stop) << QStringList{WriteFailed, Differs};
        kq57ksim::Faults drop;
        drop.dropWrite = 1;
        QTest::newRow("offline after a failed save: stopped before the commit, unit changed, Online")
            << failedSave(drop,
                          [](EditsRig* t) {
                              // Sent but never stored: reads answer it, a restart would lose it.
                              QCOMPARE(t->unit->configuration().value(TickKey), QStringLiteral("true"));
                              QCOMPARE(t->unit->storedConfiguration().value(TickKey),
                                       QStringLiteral("false"));
                          })
            << QStringList{WriteFailed, Differs};
        QTest::newRow("database only: Online off, edit stored, unit changed, Online on")
            << Road([](EditsRig* t) -> QList<Script::Step> {
                   return {
                       t->startStep(),
                       t->step(
                           QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                           [t] { t->action("actionLocally")->trigger(); }),
                       t->step(
                           QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                           [t] {
                               QVERIFY(t->editEveryKind());
                               t->action("actionSave")->trigger();
                           }),
                       t->step(
                           QStringLiteral("stored"),
                           [t] { return t->seen.contains(DatabaseOnly) && t->idle(); },
                           [t] {
                               QVERIFY(t->stored().contains("Svoboda"));
                               // Stored, they are no longer marked: the read shows the unit's values.
                               t->edited = false;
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

    // The edits of a save stopped before its commit stay marked over "Online" until a save the unit
    // took carried them, or the user discarded them: after either, "Online" off and on again marks
    // nothing, though the unit answers with what it was sent.
    void marksGoWithATakenSaveOrADiscard_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("a save the unit took") << false;
        QTest::newRow("the user discarded") << true;
    }
    void marksGoWithATakenSaveOrADiscard()
    {
        QFETCH(bool, discard);
        QVERIFY(rig.firstSession());
        EditsRig* t = &rig;
        kq57ksim::Faults drop;
        drop.dropWrite = 1;
        QStringList marksBefore, marksAfter{QStringLiteral("(not read)")};
        ConfigurationState stateAfter = ConfigurationState(0xFF);
        std::unique_ptr<QSignalSpy> saveDone;
        Script script;
        script.steps = failedSave(drop)(t);
        script.steps.removeLast();
        script.steps
            << t->step(
                   QStringLiteral("failed"), [t] { return t->seen.contains(WriteFailed) && t->idle(); },
                   [t] {
                       t->unit->setFaults(kq57ksim::Faults());
                       t->action("actionLocally")->trigger();
                   })
            << t->step(
                   QStringLiteral("read, the edits marked"),
                   [t] { return t->online() && t->settledOn(QString()) && !t->marks().isEmpty(); },
                   [&] {
                       marksBefore = t->marks();
                       saveDone =
                           std::make_unique<QSignalSpy>(t->plugin(), SIGNAL(configurationSaveDoneSignal()));
                       if (discard)
                           t->frame()->findChild<QAbstractButton*>(QStringLiteral("discardButton"))->click();
                       else
                           t->action("actionSave")->trigger();
                   })
            << t->step(
                   QStringLiteral("saved or discarded"),
                   [&] {
                       return (discard || !saveDone->isEmpty()) && t->settledOn(QString()) &&
                              t->marks().isEmpty();
                   },
                   [t] { t->action("actionLocally")->trigger(); })
            << t->step(
                   QStringLiteral("offline"), [t] { return !t->online() && t->idle(); },
                   [t] { t->action("actionLocally")->trigger(); })
            << t->step(
                   QStringLiteral("read again"), [t] { return t->online() && t->settledOn(QString()); },
                   [&] {
                       marksAfter = t->marks();
                       stateAfter = t->state();
                       t->hub->window().close();
                   });
        QCOMPARE(rig.run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(marksBefore.size(), everyKind().size());
        QCOMPARE(marksAfter, QStringList());
        QVERIFY(!stateAfter.testFlag(Changed));
        // What the unit answered the read with: the edits, committed by the save or still only sent.
        QCOMPARE(rig.unit->configuration().value(TickKey), QStringLiteral("true"));
        QCOMPARE(rig.unit->storedConfiguration().value(TickKey),
                 discard ? QStringLiteral("false") : QStringLiteral("true"));
    }
};

MORVANE_TEST_MAIN(TestKq57kEdits)
#include "tst_kq57kedits.moc"

/*
 * Drives the program through scripted sessions against a simulated unit, then compares what the
 * pages, the unit's memory and the database hold. A script is a list of steps, each pairing a
 * condition to wait for with an action, so control moves on as the program reaches the expected
 * state. One test takes its roads from a table and hands them to the rig to be checked; the other
 * two build their scripts here, note values inside the steps and compare them after the run. All
 * share one rig, whose unit is started and stopped around each data row, so a test that needs a
 * stored record first runs a session that makes one.
 */
#include "editsrig.h"
#include "simulatedunit.h"

// What a save writes after each road by which "Online" comes back to a KQ-57K that changed behind
// the program's back: the rows of editsrig.h, one per view or state "Online" is pressed in, with
// one value of every kind edited.

using namespace kq57kedits;

// The rig is a plain member that outlives the single tests, so what a session leaves in it, such
// as the messages seen, is still there for the next session of the same row. Code that counts
// messages from a certain point has to clear them first.
class TestKq57kEdits : public QObject
{
    Q_OBJECT

    EditsRig rig;

    // Every kind edited, Save with the unit's faults set; after the failure the unit answers
    // again, changed behind the program's back, and "Online" is pressed.
    static Road failedSave(const kq57ksim::Faults& faults,
                           const std::function<void(EditsRig*)>& failed = nullptr)
    {
        // The faults and the callback are captured by value because the road runs long after this
        // function, and the data function that called it, have returned. A reference to the
        // caller's local Faults would dangle by then.
        return [faults, failed](EditsRig* t) -> QList<Script::Step> {
            return {
                t->startStep(),
                t->step(
                    QStringLiteral("read"), [t] { return t->settledOn(QStringLiteral("Novák")); },
                    [t, faults] {
                        // The edits and the faults come after the first read has settled, so the
                        // session starts normally and the faults meet the save. A failed QVERIFY
                        // returns from this lambda alone, which also skips the save below it.
                        QVERIFY(t->editEveryKind());
                        t->unit->setFaults(faults);
                        t->action("actionSave")->trigger();
                    }),
                t->step(
                    QStringLiteral("failed"), [t] { return t->seen.contains(WriteFailed) && t->idle(); },
                    [t, failed] {
                        // Nobody pressed "Online" here: the program has gone offline by itself
                        // after the failure. "Svoboda" is one of the edited values, so its absence
                        // from the stored record shows that a failed save leaves the database
                        // without the edits.
                        QVERIFY(!t->online());
                        QVERIFY(!t->stored().contains("Svoboda"));
                        // The callback runs before the faults are lifted and the unit is renamed,
                        // because it looks at the unit's memory just as the broken save left it.
                        if (failed)
                            failed(t);
                        // Faults are lifted before "Online" is pressed, otherwise the read that
                        // follows would meet a unit still set to fail.
                        t->unit->setFaults(kq57ksim::Faults());
                        t->renameUnit();
                        t->action("actionLocally")->trigger();
                    }),
            };
        };
    }

private slots:
    void initTestCase() { rig.setUp(); }
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so a row never inherits the memory or the faults of the row before it.
    void init() { rig.startUnit(); }
    void cleanup() { rig.stopUnit(); }
    void cleanupTestCase() { rig.uninstall(); }

    // Each row pairs a road, which is a function that builds the steps once it is given the rig,
    // with the messages expected on the way. The roads are only stored here; nothing in them runs
    // until the test function fetches its row.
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
                           // The reply to "config?" is held back by 3000, long enough for the
                           // program to give up on the read. The unit was renamed just before, so
                           // the name the next step waits for can't have come from the unit.
                           late.lateReplies.insert(QStringLiteral("config?"), 3000);
                           t->unit->setFaults(late);
                       }),
                       t->step(
                           QStringLiteral("read failed"),
                           [t] {
                               // Both parts are needed: the message shows that the read failed,
                               // and "Novák", which the renamed unit no longer gives, shows that
                               // the page was then filled from the database.
                               return t->seen.contains(ReadFailed) && t->settledOn(QStringLiteral("Novák"));
                           },
                           [t] {
                               QVERIFY(!t->online());
                               QVERIFY(t->editEveryKind());
                               t->unit->setFaults(kq57ksim::Faults());
                               // The clock starts after the read has failed, when part of the 3000
                               // delay has already passed. Waiting for 3500 from here therefore
                               // outlasts the held reply, and "Online" isn't pressed while that
                               // reply could still be taken for an answer to the new read.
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
                               // The path has to be in place before the import action is
                               // triggered, since the import takes its page from it.
                               t->file = testsupport::fixturePath(
                                   QStringLiteral("kq57k-webimport/service-page.txt"));
                               t->action("actionImport")->trigger();
                           }),
                       t->step(
                           QStringLiteral("page shown"), [t] { return t->view() == 2 && t->idle(); },
                           [t] {
                               // The imported page has no name in row 0, so an empty name proves
                               // that the import is what is shown, and neither "Novák" nor the
                               // user's own edit.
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
                               // The enabled tab is the sign that the program noticed the
                               // difference and offers the history. Without waiting for it, the
                               // edits could begin before the comparison with the record is done.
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
                               // Tab 1 is the history view. The next step also waits for an empty
                               // name in row 2, because the name given to the unit above is not in
                               // the stored record: the page must have changed over to the record
                               // before "Online" is pressed.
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
        // A separate Faults object is filled for each row, so that one row's fault is not carried
        // into the next; failedSave() copies it into the road.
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
                              // The edit turns this value from "false" to "true". The two maps
                              // disagreeing is what sets this row apart: the unit answers reads
                              // with the new value while its permanent memory still has the old
                              // one.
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
                               // The opposite of the check after a failed save: here the database
                               // must contain the edited value, as the save went to it alone while
                               // offline.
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
        // The filler text makes the later comparison with an empty list fail if the last step was
        // never reached. An empty start value would look just like "nothing marked".
        QStringList marksBefore, marksAfter{QStringLiteral("(not read)")};
        // Starts with bits set for the same reason: a zero state would pass the check that Changed
        // is off even if it had never been read.
        ConfigurationState stateAfter = ConfigurationState(0xFF);
        std::unique_ptr<QSignalSpy> saveDone;
        Script script;
        // The road is called at once to get its list of steps, which can then be altered before
        // the run.
        script.steps = failedSave(drop)(t);
        // The last step of the road renames the unit before going online. It is replaced by one
        // that leaves the unit alone, because this test needs the read to return exactly the
        // values the broken save had sent.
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
                       // The marks are copied before the save or the discard, as both are expected
                       // to clear them.
                       marksBefore = t->marks();
                       // The spy is made just before the save, so the earlier failed save can't be
                       // counted. The next step's condition uses the pointer without testing it
                       // and relies on this action having run.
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
                       // A discard sends no save signal to wait for, so that case is judged by the
                       // settled page and the missing marks alone. For a save the signal is needed
                       // too, so that cleared marks are not accepted before the save has reported
                       // its end.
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
                       // The state is read before the window closes, while the plugin is still
                       // there to be asked.
                       stateAfter = t->state();
                       t->hub->window().close();
                   });
        QCOMPARE(rig.run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        // One mark is expected for each kind edited. This guards the test itself: if the marks had
        // been missing from the start, finding none at the end would prove nothing.
        QCOMPARE(marksBefore.size(), everyKind().size());
        QCOMPARE(marksAfter, QStringList());
        QVERIFY(!stateAfter.testFlag(Changed));
        // What the unit answered the read with: the edits, committed by the save or still only sent.
        QCOMPARE(rig.unit->configuration().value(TickKey), QStringLiteral("true"));
        // After a discard nothing was committed, so the stored value stays "false" although the
        // unit still answers "true". After a save the unit took, both are "true".
        QCOMPARE(rig.unit->storedConfiguration().value(TickKey),
                 discard ? QStringLiteral("false") : QStringLiteral("true"));
    }

    // The first load of a unit with its factory SMS texts puts them into the program's language.
    // Against no record, or a record the unit still holds, they are saved at once, as the first
    // session's are. Against a record the unit no longer holds (a reset unit) nothing is saved by
    // itself: the record stays what the history notice points to, the texts stay marked, leaving
    // asks, and Save writes them.
    void firstLoadAgainstTheStoredRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("save");
        QTest::newRow("no record") << "none" << false;
        QTest::newRow("a record the unit holds") << "equal" << false;
        QTest::newRow("a record the reset unit differs from, left") << "differs" << false;
        QTest::newRow("a record the reset unit differs from, saved") << "differs" << true;
    }

    void firstLoadAgainstTheStoredRecord()
    {
        QFETCH(QString, record);
        QFETCH(bool, save);
        // "none" matches neither branch below, so that row starts without a first session and so
        // without a record. The save column matters only for "differs"; the other rows end before
        // it is looked at.
        const bool differs = record == QLatin1String("differs");
        if (record == QLatin1String("equal")) {
            QVERIFY(rig.firstSession());
            QVERIFY(storeFactoryTexts());
        } else if (differs) {
            QVERIFY(rig.firstSession());
            // Puts the unit back to its defaults behind the program's back, while the database
            // keeps the record of the session just run. That is the reset unit.
            rig.unit->setConfigurationStore(kq57ksim::SimulatedUnit::defaultConfiguration());
        }
        // The sessions above may have left messages in the list, and the checks below compare the
        // whole list.
        rig.seen.clear();
        rig.file = rig.db(); // where a first save puts its new database
        const QMap<QString, QString> memory = rig.unit->storedConfiguration();
        // A precondition of the test: the unit must hold the factory text now, or the load would
        // have nothing to put into the program's language.
        QCOMPARE(memory.value(ProgramOk), quoted(QStringLiteral("PROGRAM OK")));
        const QByteArray fileBefore = rawDatabase();

        std::unique_ptr<QSignalSpy> saves;
        QMap<QString, QString> memoryShown;
        QByteArray fileShown, recordShown;
        QString textShown, userShown;
        ConfigurationState stateShown = ConfigurationState(0xFF);
        // The values below are noted inside the script and compared after it. A failed check
        // inside a step would return from the lambda before the window is closed.
        int savesShown = -1;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [this] { return rig.hub && rig.hub->startDialog().isVisible(); },
             [&] {
                 // This first step is written out instead of using startStep(), because the spy
                 // has to be attached in the same action that connects. The save after the load
                 // needs no user action, so a spy made in the next step could miss it.
                 rig.connectFirstFound();
                 saves = std::make_unique<QSignalSpy>(rig.plugin(), SIGNAL(configurationSaveDoneSignal()));
             },
             programscript::StartDialog},
            rig.step(
                QStringLiteral("read"),
                [&] {
                    // With a differing record no save is expected, so the message about the
                    // difference marks the end of the load. Otherwise the end is the one automatic
                    // save; its signal is awaited because a settled page alone could still be
                    // ahead of it.
                    return saves && rig.settledOn(QString()) &&
                           (differs ? rig.seen.contains(Differs) : saves->size() == 1);
                },
                [&] {
                    // Everything is noted before Save or closing, because both can change the
                    // unit, the database or the marks.
                    memoryShown = rig.unit->storedConfiguration();
                    fileShown = rawDatabase();
                    recordShown = rig.stored();
                    textShown = text(0);
                    userShown = rig.userName(0);
                    stateShown = rig.state();
                    savesShown = saves->size();
                    // Emptied so that the lines checked at the end are those of the user's Save
                    // and not those of connecting and loading.
                    rig.unit->clearLog();
                    if (save)
                        rig.action("actionSave")->trigger();
                    else
                        rig.hub->window().close();
                }),
        };
        if (save) {
            // The count is compared with the one noted before Save, so an earlier save signal
            // can't satisfy this condition.
            script.steps << rig.step(
                QStringLiteral("saved"),
                [&] { return saves->size() > savesShown && rig.settledOn(QString()); },
                [&] { rig.hub->window().close(); });
        }
        QCOMPARE(rig.run(script), 0);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(rig.answerer.problems().isEmpty(), qPrintable(rig.answerer.problems().join('\n')));

        // The pages: the texts in the program's language over what the unit answered.
        QCOMPARE(textShown, QStringLiteral("PROGRAMOVANI OK"));
        // A reset unit has no user name, so the page must show an empty one even though the
        // database still has "Novák".
        QCOMPARE(userShown, differs ? QString() : QStringLiteral("Novák"));
        // Builds the whole memory expected after a save: the starting configuration with just the
        // text keys replaced. For example, "config.system.text.program_ok" becomes the quoted
        // "PROGRAMOVANI OK". Comparing whole maps also catches a change to any other key.
        QMap<QString, QString> localised = differs ? kq57ksim::SimulatedUnit::defaultConfiguration() : memory;
        for (auto it = LocalisedTexts.cbegin(); it != LocalisedTexts.cend(); ++it)
            localised.insert(TextKey.arg(it.key()), quoted(it.value()));
        if (!differs) {
            // Saved at once, into the unit and the database, and nothing is left marked.
            QCOMPARE(rig.seen, QStringList());
            QVERIFY(!stateShown.testFlag(Changed));
            QCOMPARE(memoryShown, localised);
            QCOMPARE(valueIn(recordShown, TextPath).toString(), QStringLiteral("PROGRAMOVANI OK"));
            QCOMPARE(valueIn(recordShown, QStringLiteral("users/names/name")).toString(),
                     QStringLiteral("Novák"));
            return;
        }
        // Nothing stored by itself: the unit and the database file as they were, the texts marked.
        QVERIFY(stateShown.testFlag(Changed));
        QCOMPARE(memoryShown, memory);
        // Compared byte for byte, so even a rewrite of the file that kept the same record values
        // would be noticed.
        QCOMPARE(fileShown, fileBefore);
        QCOMPARE(valueIn(recordShown, QStringLiteral("users/names/name")).toString(),
                 QStringLiteral("Novák"));
        if (!save) {
            // Leaving asks about the marked texts; left unsaved, nothing was written.
            QCOMPARE(rig.seen, (QStringList{Differs, Question}));
            QCOMPARE(rig.unit->storedConfiguration(), memory);
            QCOMPARE(rawDatabase(), fileBefore);
            return;
        }
        // The user's Save writes the marked texts, and the database takes what the unit holds.
        QCOMPARE(rig.seen, QStringList{Differs});
        // The save must send the marked texts and nothing else of the configuration. An empty log
        // would pass this loop; the comparison of the unit's whole memory after it proves that the
        // texts arrived.
        for (const QString& line : rig.written())
            QVERIFY2(line.startsWith(QLatin1String("config.system.text.")), qPrintable(line));
        QCOMPARE(rig.unit->storedConfiguration(), localised);
        QCOMPARE(valueIn(rig.stored(), TextPath).toString(), QStringLiteral("PROGRAMOVANI OK"));
        // The database now follows the reset unit, so "Novák" is gone from the record. Until Save
        // it was still there, as checked above.
        QCOMPARE(valueIn(rig.stored(), QStringLiteral("users/names/name")).toString(), QString());
    }

private:
    const QString ProgramOk = QStringLiteral("config.system.text.program_ok");
    const QString TextKey = QStringLiteral("config.system.text.%1");
    // Where the record keeps the text that the unit has under ProgramOk. The unit's value is
    // wrapped in quotes and the record's is not, which is why only comparisons with the unit go
    // through quoted().
    const QString TextPath = QStringLiteral("texts/values/succesFullProgramming");
    // The unit's text keys with their texts in Czech, and the factory texts by row of the page.
    const QMap<QString, QString> LocalisedTexts = {{"program_ok", "PROGRAMOVANI OK"},
                                                   {"program_error", "PROGRAMOVANI CHYBA"},
                                                   {"power_on", "SPUSTENI"},
                                                   {"power_fail", "VYPADEK NAPAJENI"},
                                                   {"power_restored", "NAPAJENI OBNOVENO"},
                                                   {"line_ok", "GSM OBNOVENO"},
                                                   {"erased", "LIMIT DOSAZEN"},
                                                   {"status", "STAV:"},
                                                   {"ok", "OK"},
                                                   {"error", "CHYBA"}};
    // The position in this list is the row on the page, so the order matters: row 0 is "PROGRAM
    // OK", the row that text(0) reads. LocalisedTexts can't serve for this, since a QMap iterates
    // in the order of its keys.
    const QStringList FactoryTexts = {"PROGRAM OK",
                                      "PROGRAM ERROR",
                                      "POWER ON",
                                      "POWER FAIL",
                                      "POWER RECOVERY",
                                      "GSM RECOVERED",
                                      "DIALING LIMIT WAS REACHED",
                                      "STATUS:",
                                      "OK",
                                      "ERROR"};

    // Returns a marker text when the file can't be opened, so that a missing file is not mistaken
    // for an empty one when two readings are compared.
    QByteArray rawDatabase() const
    {
        QFile file(rig.db());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("(no file)");
    }
    QString text(int row) const
    {
        QAbstractItemModel* texts = rig.pageModel("moduleKQ_57K::Texts");
        return texts ? texts->index(row, 1).data().toString() : QStringLiteral("(no page)");
    }

    // A session that puts the factory texts back into the unit and the database by hand: the
    // record is then the unit's, factory texts and all.
    bool storeFactoryTexts()
    {
        // Created inside the "read" step, once the plugin is there. The next step tests the
        // pointer because a refused setData() leaves that action early, before the spy is made and
        // Save is pressed.
        std::unique_ptr<QSignalSpy> saves;
        Script script;
        script.steps = {
            rig.startStep(),
            rig.step(
                QStringLiteral("read"), [this] { return rig.settledOn(QStringLiteral("Novák")); },
                [&] {
                    QAbstractItemModel* texts = rig.pageModel("moduleKQ_57K::Texts");
                    for (int row = 0; row < FactoryTexts.size(); ++row)
                        QVERIFY(texts->setData(texts->index(row, 1), FactoryTexts.at(row), Qt::EditRole));
                    saves = std::make_unique<QSignalSpy>(rig.plugin(), SIGNAL(configurationSaveDoneSignal()));
                    rig.action("actionSave")->trigger();
                }),
            rig.step(
                QStringLiteral("saved"),
                [&] { return saves && saves->size() == 1 && rig.settledOn(QString()); },
                [this] { rig.hub->window().close(); }),
        };
        // Reports failure through the result, so the caller's QVERIFY ends the test. Besides the
        // script's own end it requires that no message appeared, and that both the unit and the
        // database hold the factory text; otherwise the "equal" row would not start from a
        // matching record.
        return rig.run(script) == 0 && script.pending() == QLatin1String("none") && rig.seen.isEmpty() &&
               rig.unit->storedConfiguration().value(ProgramOk) == quoted(QStringLiteral("PROGRAM OK")) &&
               valueIn(rig.stored(), TextPath).toString() == QStringLiteral("PROGRAM OK");
    }
};

// The moc output has to be included below because the Q_OBJECT class is declared in this source
// file and not in a header.
MORVANE_TEST_MAIN(TestKq57kEdits)
#include "tst_kq57kedits.moc"

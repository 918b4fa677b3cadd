/*
 * Drives the whole program through scripted user sessions against a remote unit simulated in the
 * same process. Each test starts its own servers, arms a handler that answers the modal dialogs,
 * and runs a script whose steps pair a condition to wait for with an action. The usual path is
 * start dialog, remote open, configuration image read, then the action under test and closing the
 * main window. Checks after the run compare the boxes shown, what the unit received or applied,
 * and what the database file holds. That file is shared by the tests and keeps what earlier
 * sessions stored, so their order matters.
 */
#include "../core-tunnel/logcapture.h"
#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "paramclient.h"
#include "programscript.h"
#include "registrationcodes.h"
#include "remoteservers.h"
#include "remotetiming.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program with the built KQ-57K plug-in, connected to a remote unit from a remote
// database: parameter server, relay and the simulated remote unit run in this process.

namespace {

using kq57kremote::DeviceNumber;
using kq57kremote::Phone;
using kq57kremote::UnitSerial;
using programscript::Script;
using programscript::userSettings;

// Answers every dialog from now on by its kind: the registration code into the host's question,
// once (asked again: Cancel), the next of the codes into the unit's code prompt (none left: Cancel), message
// boxes accepted (texts kept), the unsaved-work question with Save (counted).
struct Answers
{
    QString registration;
    QStringList codes;
    QStringList boxes;
    // Counts unsaved-work questions. A test expecting a silent leave checks that this stays 0,
    // because the handler would otherwise answer Save and hide the question.
    int questions = 0;
    int prompts = 0;
    int registrations = 0; // the host's questions; after the first answered ones cancelled
    // How many registration questions get the code before the rest are cancelled. With 1, the
    // first question is filled in and the second rejected; with 0, the very first is rejected,
    // which suits a database that already holds the code.
    int registrationsAnswered = 1;

    // Recognises a dialog by its type or by the object name of a child widget, so renaming one of
    // those widgets in the program makes its dialog count as unexpected here. The handler keeps
    // references to this object and to the answerer, so both must outlive the session.
    void arm(testsupport::ModalAnswerer& answerer)
    {
        answerer.answer([this, &answerer](QDialog* dialog) {
            // Queued again before this dialog is handled: the clicks below run synchronously and
            // may open the next dialog before this call returns.
            arm(answerer);
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                boxes << box->text();
                box->accept();
                return QString();
            }
            if (auto* rk = dialog->findChild<QLineEdit*>(QStringLiteral("rkEdit"))) {
                // The count goes up before the comparison, so cancelled questions are counted too.
                // failedConnect waits for exactly that count to pass the limit.
                if (++registrations > registrationsAnswered) {
                    dialog->reject();
                    return QString();
                }
                rk->setText(registration);
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return QString();
            }
            if (auto* pc = dialog->findChild<QLineEdit*>(QStringLiteral("pcEdit"))) {
                ++prompts;
                // The prompt is counted even when no code is left, so a cancelled prompt still
                // shows up in prompts. A test that leaves codes empty gets Cancel at the first
                // prompt.
                if (codes.isEmpty()) {
                    dialog->reject();
                    return QString();
                }
                pc->setText(codes.takeFirst());
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return QString();
            }
            if (auto* save = dialog->findChild<QAbstractButton*>(QStringLiteral("saveButton"))) {
                ++questions;
                save->click();
                return QString();
            }
            // An empty result means the dialog was dealt with; a text names one that no branch
            // knows, and the tests require the answerer's list of problems to be empty.
            return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
        });
    }
};

// Tells a request for the configuration image from the other packets by its third byte.
bool isConfigRead(const QByteArray& packet)
{
    // The size is checked first because at() must not be called past the end. The opening packet
    // 01 80 03 has 3 in that place and does not match; one with 2 there does.
    return packet.size() > 2 && packet.at(2) == 2;
}

// For a session that imports a file: the registration code into the host's question, the
// file dialog to `file` with `filter`, message boxes answered Yes where they ask (texts kept),
// the import's save question with "database and unit", the unsaved-work question with
// "Ignorovat" (counted).
void answerImporting(testsupport::ModalAnswerer& answerer, const QString& registration, const QString& file,
                     const QString& filter, QStringList& boxes, int& questions)
{
    // The three strings are captured by value since the handler runs after this call has returned.
    // The boxes and the counter are captured by reference and must stay alive in the test until
    // the session ends.
    answerer.answer([&answerer, registration, file, filter, &boxes, &questions](QDialog* dialog) {
        answerImporting(answerer, registration, file, filter, boxes, questions);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            boxes << box->text();
            // button() gives null when the box has no Yes, so plain notices are accepted while the
            // question whether to replace the current configuration is agreed to.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return QString();
        }
        if (auto* rk = dialog->findChild<QLineEdit*>(QStringLiteral("rkEdit"))) {
            rk->setText(registration);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return QString();
        }
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            files->selectNameFilter(filter);
            files->selectFile(file);
            // fileNameEdit is the name field inside Qt's own file dialog. The full path is written
            // there as well, because accept() works from the text of that field.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            dialog->accept();
            return QString();
        }
        // This choice sends the import to the unit as well as to the file. Without the unit in it,
        // the write that the test wants refused would not happen.
        if (auto* both = dialog->findChild<QAbstractButton*>(QStringLiteral("toDeviceAndDatabaseButton"))) {
            both->click();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            ++questions;
            ignore->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
    });
}

} // namespace

// Qt Test runs the slots in the order they are declared, and these build on each other through one
// database. The first session stores the registration code, the second an access code, and the
// later ones start from that. A test that needs a database without a code must therefore stay
// ahead of the one that stores it.
class TestKq57kRemoteProgram : public QObject, public programscript::Program
{
    Q_OBJECT

    QString db;
    // Made once in initTestCase and used on both sides: the servers are built with it, and the
    // dialog handlers type it in.
    QString registration;
    sim::RelayKeyPair keys;

    static QVariantMap remoteWaits()
    {
        // Short waits keep failing sessions quick, but they also bound the scripts: an unanswered
        // configuration read may take up to 3000 ms to fail, so a step that waits for such a
        // failure needs more patience than that.
        return {{QStringLiteral("remoteFirstAnswerMs"), 1500}, {QStringLiteral("remoteCodeAnswerMs"), 1500},
                {QStringLiteral("remoteConfigReadMs"), 3000},  {QStringLiteral("remoteConfigWriteMs"), 3000},
                {QStringLiteral("remoteSaveSettleMs"), 50},    {QStringLiteral("remoteResendMs"), 400},
                {QStringLiteral("remotePollMs"), 300},         {QStringLiteral("clockOverlayMinMs"), 50}};
    }

    // "Vzdálené připojení" / "Otevřít" with the database; the dialogs answered by the answers.
    void openRemoteDatabase(testsupport::ModalAnswerer& answerer, Answers& answers)
    {
        // All preparation comes before the trigger at the end. QAction::trigger() runs its slots
        // synchronously, so a modal dialog opened there would block with nobody to answer it if
        // the file choice and the handler were not yet queued.
        QVERIFY(shortenWaits(pluginRoot()));
        answerer.chooseFile(db);
        answers.registration = registration;
        answers.arm(answerer);
        triggerRemoteOpen();
    }

    // Picks the remote menu by its contents, since the start dialog's menus share the object name
    // "menu". A menu whose second action is "Vytvořit" is the offline one; of the rest, the one
    // starting with "Otevřít" is taken. The texts are the Czech ones, so the program has to run in
    // that language.
    void triggerRemoteOpen()
    {
        QMenu* remoteMenu = nullptr;
        for (QMenu* m : hub->startDialog().findChildren<QMenu*>(QStringLiteral("menu"))) {
            // The size test guards at(1), as a menu may hold one action or none.
            const bool offline =
                m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit");
            if (!offline && !m->actions().isEmpty() &&
                m->actions().at(0)->text() == QStringLiteral("Otevřít"))
                remoteMenu = m;
        }
        // Stops before the null pointer is used. QVERIFY returns from this helper only, so the
        // script goes on and shows the stall as a pending step.
        QVERIFY(remoteMenu);
        remoteMenu->actions().at(0)->trigger();
    }

    // The servers, the program's parameter client sent to this one.
    struct Servers : kq57kremote::RemoteServers
    {
        explicit Servers(const sim::RelayKeyPair& keys, const QString& registration)
            : RemoteServers(keys, registration)
        {
            // The base class is built first, so the parameter server's port is known by now. The
            // setting is static: each new Servers object redirects the program to its own port,
            // and it must exist before the script opens the database.
            core::ParamClient::setServerPortForTests(params.port());
        }
    };

    // The program idle with the unit's configuration image asked for and read.
    bool imageRead(const Servers& servers)
    {
        // plugin() is tested first, as there is none until the session has begun. The packet list
        // only shows that a read was asked for; idle() adds that the program has finished with it.
        // The list keeps old packets, so this cannot tell a second read from the first.
        return plugin() && idle() &&
               std::any_of(servers.unit.received().cbegin(), servers.unit.received().cend(), isConfigRead);
    }
    // The start dialog, answered by opening the database remotely.
    Script::Step remoteStartStep(testsupport::ModalAnswerer& answerer, Answers& answers)
    {
        return {QStringLiteral("start dialog"), [this] { return hub && hub->startDialog().isVisible(); },
                [this, &answerer, &answers] { openRemoteDatabase(answerer, answers); },
                programscript::StartDialog};
    }

    // Returns the log lines that contain one of the secrets, joined for the failure message; an
    // empty result means none was logged. The secrets must not be empty strings, since filter()
    // would then match every line.
    static QString leaked(const LogCapture& log, const QStringList& secrets)
    {
        QStringList found;
        for (const QString& secret : secrets)
            found << log.lines().filter(secret);
        return found.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        // One key pair serves all tests: its public half goes into the program's settings below,
        // and the whole pair into every Servers object, so the two sides match.
        keys = sim::generateRelayKeyPair(2032);
        QVERIFY(!keys.publicPem.isEmpty());
        registration = QString::fromLatin1(testsupport::encodeRegistrationCode(DeviceNumber));
        const QString app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("remote.kqb"));
        QVERIFY(install(app));
        waits = remoteWaits();
        core::RemoteTiming timing;
        timing.initWaitMs = 2000;
        timing.phoneWaitMs = 2000;
        timing.paramWaitMs = 500;
        timing.bulkFirstDataMs = 1500;
        timing.bulkDataMs = 1500;
        timing.bulkEofGuardMs = 300;
        timing.bulkUploadMs = 1500;
        timing.bulkEofRepeatMs = 500;
        // Set for the whole process and left in place between tests; cleanupTestCase puts the
        // defaults back.
        core::RemoteTiming::set(timing);

        auto user = programscript::resetUserSettings();
        kq57kremote::storeRemoteSettings(*user, keys.publicPem);
        // The unit's database with its phone number, no registration code and no access code.
        DeviceInfo record;
        record.type = QStringLiteral("KQ-57K");
        record.serialNumber = UnitSerial;
        record.vorx.phone = Phone;
        testsupport::ModalAnswerer answerer;
        answerer.chooseFile(db);
        // Saving asks for a target through a file dialog, which is why the path is queued just
        // before. The allAnswered() check below proves that the dialog really came and took the
        // path.
        QVERIFY(core::Configuration::save(*user, record, QStringLiteral("{}"),
                                          core::InstalationInfoDialog::Installation(), true));
        QVERIFY(answerer.allAnswered());
    }

    void cleanupTestCase()
    {
        core::RemoteTiming::reset();
        core::ParamClient::setServerPortForTests(0);
        core::setApplicationFolderOverride(QString());
    }

    // The code question, the first exchange through parameter server and relay, the unit's
    // image read; leaving stores the session, and the plug-in goes with the program.
    void remoteSessionFromStartDialogToLeave()
    {
        Servers servers(keys, registration);
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        Answers answers;
        QList<QByteArray> exchange;
        Script script;
        script.steps = {
            remoteStartStep(answerer, answers),
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] {
                 const auto& in = servers.unit.received();
                 const auto& out = servers.unit.sent();
                 // Taken before the window closes, so nothing sent on leaving can mix in. value()
                 // yields an empty array when a packet is missing, which fails the comparison
                 // instead of reading out of range. The second answer is cut to its first three
                 // bytes, as only those are compared.
                 exchange << in.value(0) << out.value(0) << in.value(1) << out.value(1).left(3);
                 hub->window().close();
             }},
        };
        const int code = run(script);
        // Checked before the exit code, so a script that stalled is reported by its pending step.
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QStringList hex;
        for (const QByteArray& p : exchange)
            hex << QString::fromLatin1(p.toHex(' '));
        // Request and answer alternate, and each answer repeats the first byte of its request: 01
        // for the first pair, 02 for the second.
        QCOMPARE(hex, (QStringList{"01 80 03", "01 80 07 00", "02 80 03", "02 80 04"}));
        QCOMPARE(servers.params.requests().size(), 1);
        // Leaving on purpose must not be reported to the user as a broken connection.
        QVERIFY2(!answers.boxes.contains(QStringLiteral("Chyba komunikace se zařízením!")),
                 qPrintable(answers.boxes.join('\n')));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        auto user = userSettings();
        DeviceInfo stored;
        QVERIFY(!core::Configuration::readFile(*user, db, false, true, &stored).isEmpty());
        QCOMPARE(stored.vorx.rk, registration);
        // Qt resolves SIGNAL and SLOT strings at run time and merely logs a warning when a name
        // does not match. Searching the log is how a broken connection between host and plug-in
        // gets noticed.
        QVERIFY(!log.contains(QStringLiteral("No such signal")) &&
                !log.contains(QStringLiteral("No such slot")));
        // The code is searched for both with and without its dashes, since either form would give
        // it away.
        const QString found = leaked(log, {registration, QString(registration).remove('-')});
        QVERIFY2(found.isEmpty(), qPrintable(found));
    }

    // A unit that wants a code: the factory code, then two prompts; the code taken is stored
    // by the host on leave without asking.
    void codeTakenAfterTwoPromptsIsStoredOnLeave()
    {
        Servers servers(keys, registration);
        servers.unit.knobs.requiredCode = "7310";
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        Answers answers;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 answers.codes = QStringList{QStringLiteral("1111"), QStringLiteral("7310")};
                 openRemoteDatabase(answerer, answers);
             },
             programscript::StartDialog},
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] { hub->window().close(); }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        // The factory code XJ goes first without a prompt, then the two typed ones. This holds
        // only while the database has no access code of its own, so no earlier test may store one.
        QCOMPARE(servers.unit.offeredCodes(), (QList<QByteArray>{"XJ", "1111", "7310"}));
        // The first code offered is XJ, two characters long, hence 2.
        QCOMPARE(servers.unit.codeLengthBytes().value(0), 2);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answers.prompts, 2);
        QCOMPARE(answers.questions, 0);
        auto user = userSettings();
        DeviceInfo stored;
        QVERIFY(!core::Configuration::readFile(*user, db, false, true, &stored).isEmpty());
        QCOMPARE(stored.accessCode, QStringLiteral("7310"));
        const QString found = leaked(log, {QStringLiteral("7310"), QStringLiteral("1111")});
        QVERIFY2(found.isEmpty(), qPrintable(found));
    }

    // A connect that fails: the box, then the host's question again (cancelled here).
    void failedConnect_data()
    {
        QTest::addColumn<QByteArray>("required");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("wrongCodes");
        QTest::addColumn<QStringList>("expectedBoxes");
        // The first code goes out without a prompt and ten typed ones follow, 990 to 999. That
        // makes eleven refusals, after which the box appears and no eleventh prompt is shown.
        QTest::newRow("eleven refusals")
            << QByteArray("4455") << false << 10 << QStringList{QStringLiteral("Chyba autorizace!")};
        // With no code to type, the first prompt is cancelled. The user ended it himself, so no
        // box is expected.
        QTest::newRow("cancelled") << QByteArray("4455") << false << 0 << QStringList();
        QTest::newRow("first status never answered")
            << QByteArray() << true << 0 << QStringList{QStringLiteral("Zařízení neodpovídá!")};
    }

    void failedConnect()
    {
        QFETCH(QByteArray, required);
        QFETCH(bool, silent);
        QFETCH(int, wrongCodes);
        QFETCH(QStringList, expectedBoxes);
        Servers servers(keys, registration);
        servers.unit.knobs.requiredCode = required;
        servers.unit.knobs.silent = silent;
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        // A database that holds the registration code asks for it only after the failure.
        DeviceInfo stored;
        // Reads what earlier tests left in the file. If the registration code is stored, the
        // question first comes after the failure and the limit is 0; run alone, this test finds
        // none, answers the first question and waits for the second.
        QVERIFY(!core::Configuration::readFile(*userSettings(), db, false, true, &stored).isEmpty());
        const int answered = stored.vorx.rk.isEmpty() ? 1 : 0;
        Answers answers;
        answers.registrationsAnswered = answered;
        for (int i = 0; i < wrongCodes; ++i)
            answers.codes << QStringLiteral("99%1").arg(i);
        Script script;
        script.steps = {
            remoteStartStep(answerer, answers),
            // The refused connection ends back at the start dialog.
            {QStringLiteral("asked again"), [&] { return answers.registrations > answered; },
             [&] { QCoreApplication::quit(); }, programscript::StartDialog},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QVERIFY2(answers.boxes == expectedBoxes, qPrintable(answers.boxes.join('|')));
        // The stored or factory code first, then one typed code per prompt.
        QCOMPARE(answers.prompts, required.isEmpty() ? 0 : qMax(wrongCodes, 1));
        QCOMPARE(servers.unit.offeredCodes().size(), required.isEmpty() ? 0 : wrongCodes + 1);
        QCOMPARE(servers.unit.isAuthorised(), false);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The unit asks for another code in the session: Cancel ends it with its box.
    void refusalInTheSessionEndsIt()
    {
        Servers servers(keys, registration);
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        Answers answers;
        Script script;
        script.steps = {
            remoteStartStep(answerer, answers),
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] {
                 // Set before the unit asks again, so that there is a code to miss. No code was
                 // needed to connect, which makes the prompt counted below the one from this step,
                 // and with no answers queued it is cancelled.
                 servers.unit.knobs.requiredCode = "6000";
                 servers.unit.requireCodeAgain();
             }},
            {QStringLiteral("session ended"),
             [&] { return answers.boxes.contains(QStringLiteral("Chyba komunikace se zařízením!")); },
             [&] {
                 QCOMPARE(hub->currentConnectionState(), ConnectionNone);
                 hub->window().close();
             }},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(answers.prompts, 1);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // The unit drops off during a reload of its image: the user gets one box for it.
    void unitGoneDuringReloadIsOneBox()
    {
        Servers servers(keys, registration);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        Answers answers;
        Script script;
        script.steps = {
            remoteStartStep(answerer, answers),
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] {
                 // Silenced only after the first image has been read, so the failure falls into
                 // the reload and not into the connect.
                 servers.unit.knobs.silent = true;
                 hub->window().findChild<QAction*>(QStringLiteral("actionReloadConfiguration"))->trigger();
             }},
            {QStringLiteral("user told"),
             [&] { return !answers.boxes.isEmpty() && hub->currentConnectionState() == ConnectionNone; },
             [&] {
                 // qWait keeps the event loop running, so a late box would still be shown,
                 // answered and added to the list that is compared below.
                 QTest::qWait(1500); // a second box would come by now
                 hub->window().close();
             }},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(answers.boxes, QStringList{QStringLiteral("Chyba načítání konfigurace!")});
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // A web-service page saved from the import view into a remote unit that refuses the write:
    // the import stays as marked edits in "Aktuální"; the session has lost its unit, and a
    // further Save says that it reached the database only.
    void refusedRemoteImportStaysAsEdits()
    {
        Servers servers(keys, registration);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QStringList boxes;
        int questions = 0;
        const QString page = testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt"));
        const QString writeFailed = QStringLiteral("Chyba ukládání konfigurace!");
        const QString databaseOnly = QStringLiteral(
            "Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.");
        QString shownCode;
        int view = -1;
        ConfigurationState afterFailure;
        std::unique_ptr<QSignalSpy> saveDone;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 QVERIFY(shortenWaits(pluginRoot()));
                 answerer.chooseFile(db);
                 answerImporting(answerer, registration, page,
                                 QStringLiteral("Nastavení MyQUORVALEN (*.txt)"), boxes, questions);
                 triggerRemoteOpen();
             },
             programscript::StartDialog},
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] { hub->window().findChild<QAction*>(QStringLiteral("actionImport"))->trigger(); }},
            {QStringLiteral("page shown"),
             [&] { return hub->window().viewTabBar()->currentIndex() == 2 && idle(); },
             [&] {
                 // Set only now, so connecting and the first read are undisturbed and the import's
                 // save is the first to be refused.
                 servers.unit.knobs.commandErrors = {1}; // the configuration write
                 hub->window().findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
             }},
            {QStringLiteral("refused"), [&] { return boxes.contains(writeFailed) && idle(); },
             [&] {
                 // The state right after the refusal is copied here, because the next save changes
                 // it; the comparisons follow once the script has ended.
                 view = hub->window().viewTabBar()->currentIndex();
                 shownCode = frame()->findChild<QLineEdit*>(QStringLiteral("programmingCode"))->text();
                 afterFailure = controller->currentDevice()->configurationState();
                 // Created after the refused save, so it records only the signal of the save
                 // triggered next. The signal is given as a string because this program loads the
                 // plug-in at run time and does not include its class.
                 saveDone = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
                 hub->window().findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
             }},
            {QStringLiteral("saved again"), [&] { return saveDone && !saveDone->isEmpty() && idle(); },
             [&] { hub->window().close(); }},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(view, 0);
        QCOMPARE(shownCode, QStringLiteral("8642"));
        QVERIFY(afterFailure.testFlag(Changed));
        // The whole list is compared, so order and number count: the import question, the refused
        // write, then the notice from the second save.
        QCOMPARE(boxes, (QStringList{QStringLiteral("Import nahradí současnou konfiguraci. Pokračovat?"),
                                     writeFailed, databaseOnly}));
        // The second save reached the database, so closing the window has no unsaved work to ask
        // about.
        QCOMPARE(questions, 0);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Last, as its saves leave the database with names another unit does not hold.
    // A save whose final map is lost while the unit applies the image: asked again or read back,
    // the save is taken and the database holds what the unit holds; when the unit cannot be read
    // either, one box says the outcome is unknown and the database keeps its previous record.
    void saveWithItsLastMapLost_data()
    {
        QTest::addColumn<int>("lostMaps"); // -1: every one
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expectedBoxes");
        // Each row uses a name of its own. The database still holds the name from the row before,
        // so a repeated one would be found there even if this save had stored nothing.
        QTest::newRow("lost once") << 1 << false << QStringLiteral("Mapa1") << QStringList();
        QTest::newRow("lost every time, read back")
            << -1 << false << QStringLiteral("Mapa2") << QStringList();
        QTest::newRow("lost every time, unit unreadable")
            << -1 << true << QStringLiteral("Mapa3")
            << QStringList{QStringLiteral(
                   "Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. "
                   "Po novém připojení zkontrolujte nastavení zařízení.")};
    }

    void saveWithItsLastMapLost()
    {
        QFETCH(int, lostMaps);
        QFETCH(bool, unreadable);
        QFETCH(QString, name);
        QFETCH(QStringList, expectedBoxes);
        Servers servers(keys, registration);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        Answers answers;
        QByteArray before;
        QByteArray after;
        QStringList boxes;
        int boxesBefore = 0;
        int taken = -1;
        std::unique_ptr<QSignalSpy> saveDone;
        std::unique_ptr<QSignalSpy> takenSpy;
        Script script;
        script.steps = {
            remoteStartStep(answerer, answers),
            {QStringLiteral("image read"), [&] { return imageRead(servers); },
             [&] {
                 // A database stored by an earlier row differs from this unit: that is said first.
                 boxesBefore = answers.boxes.size();
                 // Read before the save is triggered, as the record the unknown outcome must leave
                 // untouched.
                 before = core::Configuration::readFile(*userSettings(), db, false, true, nullptr, nullptr);
                 servers.unit.uploadFaults().loseFinalMaps = lostMaps;
                 if (unreadable)
                     servers.unit.knobs.commandErrors = {2};
                 QAbstractItemModel* users = nullptr;
                 // The user table is found by its class name as text, since its type is not
                 // declared here. If it is missing, the null check below ends this step before the
                 // save, and the next step's condition never holds.
                 for (QTableView* view : hub->window().findChildren<QTableView*>()) {
                     if (qstrcmp(view->metaObject()->className(), "moduleKQ_57K::Users") == 0)
                         users = view->model();
                 }
                 QVERIFY(users && users->setData(users->index(1, 1), name, Qt::EditRole));
                 saveDone = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
                 takenSpy = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationTakenSignal()));
                 hub->window().findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
             }},
            {QStringLiteral("save ended"),
             [&] {
                 // The pointer is null until the step before has created it. Waiting for the boxes
                 // too keeps the step from running before the expected one was answered: with one
                 // box from connecting and one expected, it needs two.
                 return saveDone && !saveDone->isEmpty() && idle() &&
                        answers.boxes.size() >= boxesBefore + expectedBoxes.size();
             },
             [&] {
                 // Drops the boxes shown while connecting, so only those caused by the save are
                 // compared.
                 boxes = answers.boxes.mid(boxesBefore);
                 taken = takenSpy->size();
                 // Read while the window is still open, so it shows what the save itself did and
                 // not something stored on leaving.
                 after = core::Configuration::readFile(*userSettings(), db, false, true, nullptr, nullptr);
                 // Leaving stores nothing more: the unit is readable again and its edit kept or not.
                 servers.unit.knobs.commandErrors.clear();
                 servers.unit.uploadFaults() = sim::ScriptedDevice::UploadFaults();
                 hub->window().close();
             }},
        };
        run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(boxes, expectedBoxes);
        // At least one, not exactly one, since asking again after a lost map may make the unit
        // apply the image more than once. It holds for the unreadable row too: the unit has the
        // new configuration although the program cannot tell.
        QCOMPARE(servers.unit.appliedImages() >= 1, true);
        // User records are 56 bytes long with the name at offset 35, so row 1 has it at 91. The
        // constructor reads up to the first zero byte, which leaves the bare name.
        QCOMPARE(QByteArray(servers.unit.image.constData() + 56 + 35), name.toUtf8());
        if (unreadable) {
            QCOMPARE(taken, 0);
            // Compared byte for byte: with the outcome unknown, not even a partial update may
            // reach the file.
            QCOMPARE(after, before); // the previous record
        } else {
            QCOMPARE(taken, 1);
            QVERIFY2(after.contains(name.toUtf8()), "the database does not hold what the unit took");
        }
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }
};

MORVANE_TEST_MAIN(TestKq57kRemoteProgram)
#include "tst_kq57kremoteprogram.moc"

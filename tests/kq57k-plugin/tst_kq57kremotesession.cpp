#include "configuration.h"
#include "kq_57k.h"
#include "linktiming.h"
#include "modalanswerer.h"
#include "model.h"
#include "remoteconnector.h"
#include "remotesession.h"
#include "remotetesthelpers.h"
#include "remoteunit.h"
#include "testenvironment.h"
#include "tunnelfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The plug-in object in a remote session: its signals and tunnel slots wired to a real tunnel
// as the host wires them, against the relay simulator with the simulated remote unit behind it.

using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::RemoteConnector;
using remotesession::collectBoxes;
using remotesession::Session;

class TestKq57kRemoteSession : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        tunneltest::useTestKeys();
        tunneltest::shortenTiming();
        remotetest::useShortTiming();
    }

    void cleanup()
    {
        core::RemoteTiming::reset();
        moduleKQ_57K::LinkTiming::reset();
    }

    // Connected through the tunnel: the first exchange on the wire, the unit's record on the
    // object, and after the wait no further open request leaves the object.
    void connectsThroughTheTunnelAndOpensOnlyInTheWait()
    {
        Session s;
        QSignalSpy opens(s.plugin.get(), &KQ_57K::openVorxSignal);
        QVERIFY(s.plugin->connectDevice(SourceRemote));
        QCOMPARE(opens.size(), 1);
        QVERIFY(s.connector());
        QCOMPARE(s.plugin->deviceInfo()->serialNumber, QStringLiteral("57K0-A1-B2C3-D4E5"));
        QVERIFY(s.unit.received().size() >= 2 && s.unit.sent().size() >= 2);
        QCOMPARE(s.unit.received().at(0).toHex(' '), QByteArray("01 80 03"));
        QCOMPARE(s.unit.sent().at(0).toHex(' '), QByteArray("01 80 07 00"));
        QCOMPARE(s.unit.received().at(1).toHex(' '), QByteArray("02 80 03"));
        QCOMPARE(s.unit.sent().at(1).left(3).toHex(' '), QByteArray("02 80 04"));

        emit s.connector()->openVorxSignal();
        QCOMPARE(opens.size(), 1);

        // Polling goes on through the object's forwards after the read; a disconnect ends it.
        QVERIFY(s.load());
        QVERIFY(s.unit.received().size() >= 3);
        const int read = s.unit.received().size();
        QTRY_VERIFY(s.unit.received().size() > read);
        QSignalSpy closes(s.plugin.get(), &KQ_57K::closeVorxSignal);
        s.plugin->disconnectDevice();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int after = s.unit.received().size();
        QTest::qWait(3 * moduleKQ_57K::LinkTiming::current().remotePollMs);
        QCOMPARE(s.unit.received().size(), after);
    }

    // The tunnel slots reach only a remote connector, the open result only in a remote session;
    // an empty bulk file hides the overlay and still reaches the connector.
    void tunnelSlots()
    {
        Session s;
        QSignalSpy sends(s.plugin.get(), &KQ_57K::sendToVorxSignal);
        QSignalSpy loader(s.plugin.get(), &KQ_57K::showLoaderSignal);
        // No connector yet: nothing happens.
        s.plugin->vorxOpenResult(true);
        s.plugin->vorxTalkRecieved(remotetest::ack(0x8001, 0));
        s.plugin->vorxBulkFileRecieved(QByteArray());
        s.plugin->vorxBulkFileUploaded(true);
        QVERIFY(sends.isEmpty());
        QVERIFY(loader.isEmpty());

        QVERIFY(s.plugin->connectDevice(SourceRemote));
        RemoteConnector* remote = s.connector();
        QSignalSpy files(remote, &RemoteConnector::bulkDownloaded);
        QSignalSpy uploads(remote, &RemoteConnector::bulkUploadResult);
        loader.clear();
        s.plugin->vorxBulkFileRecieved(QByteArray());
        QCOMPARE(loader.size(), 1);
        QCOMPARE(loader.at(0).at(0).toBool(), false);
        QCOMPARE(loader.at(0).at(1).toString(), QString());
        QCOMPARE(files.size(), 1);
        QVERIFY(files.at(0).at(0).toByteArray().isEmpty());
        s.plugin->vorxBulkFileUploaded(false);
        QCOMPARE(loader.size(), 2);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.at(0).at(0).toBool(), false);

        // Ended: the connector is still there until its deferred deletion, the source is not.
        s.plugin->disconnectDevice();
        QVERIFY(s.connector());
        sends.clear();
        s.plugin->vorxOpenResult(true); // would send a first status read
        QVERIFY(sends.isEmpty());
    }

    // The remote link has no firmware upload: the menu's upload in a remote session says so at
    // once instead of waiting for an answer that never comes.
    void firmwareUploadInARemoteSessionEndsAtOnce()
    {
        Session s;
        QVERIFY(s.plugin->connectDevice(SourceRemote));
        QVERIFY(s.connector());
        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        collectBoxes(answerer, boxes, 1);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!s.plugin->uploadFirmware(QStringLiteral("/nonexistent/KQ-57K.gwp")));
        QVERIFY(clock.elapsed() < moduleKQ_57K::LinkTiming::current().remoteFirstAnswerMs);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes, QStringList{QStringLiteral("Aktualizace firmware selhala!")});
        s.plugin->disconnectDevice();
    }

    // A remote save uploads the image and ends at once: the edits are the stored values, no read
    // follows.
    void remoteSaveEndsAtOnce()
    {
        Session s;
        QVERIFY(s.plugin->connectDevice(SourceRemote));
        QVERIFY(s.load());
        KQ_57K& p = *s.plugin;
        QObject::connect(&p, &KQ_57K::requestConfigurationSaveSignal, &p,
                         [&p] { p.saveConfigurationToDevice(); });
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        QSignalSpy reload(&p, &KQ_57K::requestConfigurationLoadSignal);
        Framework::Model* users = p.configuration()->usersModel;
        QVERIFY(users->setData(1, 1, QStringLiteral("Svoboda"), Qt::EditRole));
        p.configurationSaveRequest();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QTest::qWait(100);
        QCOMPARE(done.size(), 1);
        QVERIFY(reload.isEmpty());
        QCOMPARE(s.unit.appliedImages(), 1);
        QCOMPARE(s.unit.image.mid(1 * 56 + 35, 7), QByteArray("Svoboda"));
        QCOMPARE(users->data(1, 1, Framework::Model::StoredValueRole).toString(), QStringLiteral("Svoboda"));
        QVERIFY(!p.configurationState().testFlag(Changed));
        p.disconnectDevice();
    }

    // An import looked at and left for "Aktuální", then saved: the whole image goes up, and it is
    // the unit's own, not the file's and not the factory values.
    void importLeftForTheLiveViewUploadsTheUnitsImage()
    {
        Session s;
        QVERIFY(s.plugin->connectDevice(SourceRemote));
        QVERIFY(s.load());
        KQ_57K& p = *s.plugin;
        const QByteArray image = s.unit.image;
        QFile page(testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt")));
        QVERIFY(page.open(QIODevice::ReadOnly));
        p.loadConfiguration(page.readAll(), true, p.importFilters().first());
        p.showImport();
        p.showActual();
        QCOMPARE(p.configurationState() & Changed, ConfigurationState());
        QObject::connect(&p, &KQ_57K::requestConfigurationSaveSignal, &p,
                         [&p] { p.saveConfigurationToDevice(); });
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        p.configurationSaveRequest();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QCOMPARE(s.unit.appliedImages(), 1);
        QCOMPARE(s.unit.image.mid(0, 5600), image.mid(0, 5600));     // users
        QCOMPARE(s.unit.image.mid(5600, 196), image.mid(5600, 196)); // outputs
        QCOMPARE(s.unit.image.mid(6282, 71), image.mid(6282, 71));   // PIN, programming code, status command
        p.disconnectDevice();
    }

    // The unit's code question: the stored code, the factory code, prompts until one is taken,
    // and the failures of the connect.
    void codeQuestion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("required");
        QTest::addColumn<QStringList>("typed"); // one entry a prompt; "cancel" rejects it
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("box");

        QTest::newRow("stored code") << "5821" << QByteArray("5821") << QStringList() << true
                                     << QStringList{"5821"} << QString();
        QTest::newRow("factory code")
            << "" << QByteArray("XJ") << QStringList() << true << QStringList{"XJ"} << QString();
        QTest::newRow("two prompts, then taken") << "" << QByteArray("7310") << QStringList{"1111", "7310"}
                                                 << true << QStringList{"XJ", "1111", "7310"} << QString();
        QTest::newRow("cancelled") << "" << QByteArray("7310") << QStringList{"cancel"} << false
                                   << QStringList{"XJ"} << QString();
        QStringList wrong;
        for (int i = 0; i < 10; ++i)
            wrong << QStringLiteral("99%1").arg(i);
        QTest::newRow("eleven refusals")
            << "" << QByteArray("7310") << wrong << false << (QStringList{"XJ"} + wrong)
            << QStringLiteral("Chyba autorizace!");
    }

    void codeQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, required);
        QFETCH(QStringList, typed);
        QFETCH(bool, connected);
        QFETCH(QStringList, offered);
        QFETCH(QString, box);

        Session s;
        s.unit.knobs.requiredCode = required;
        s.plugin->deviceInfo()->accessCode = stored;
        testsupport::ModalAnswerer answerer;
        for (const QString& code : typed) {
            if (code == QLatin1String("cancel"))
                answerer.reject();
            else
                answerer.run(remotetest::typeCode(code));
        }
        QStringList boxes;
        if (!box.isEmpty())
            collectBoxes(answerer, boxes, 1);

        QCOMPARE(s.plugin->connectDevice(SourceRemote), connected);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QStringList seen;
        for (const QByteArray& c : s.unit.offeredCodes())
            seen << QString::fromUtf8(c);
        QCOMPARE(seen, offered);
        for (int i = 0; i < s.unit.offeredCodes().size(); ++i)
            QCOMPARE(s.unit.codeLengthBytes().at(i), s.unit.offeredCodes().at(i).size());
        QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
        if (connected) {
            QCOMPARE(s.plugin->deviceInfo()->accessCode, QString::fromLatin1(required));
            QVERIFY(s.plugin->accessCodeChanged); // the host stores it on leave
        }
        // A failed connect leaves nothing running.
        if (!connected) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!s.plugin->connector());
        }
    }

    void silentUnitIsNoAnswer()
    {
        Session s;
        s.unit.knobs.silent = true;
        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        collectBoxes(answerer, boxes, 1);
        QVERIFY(!s.plugin->connectDevice(SourceRemote));
        QCOMPARE(boxes, QStringList{QStringLiteral("Zařízení neodpovídá!")});
    }

    // A code refused after the connect (the unit asks again with another code set): the prompt,
    // then Cancel ends the session with its box; a code taken then resumes the polling.
    void refusalAfterTheConnect_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("accepted") << true;
    }

    void refusalAfterTheConnect()
    {
        QFETCH(bool, accept);
        Session s;
        s.unit.knobs.requiredCode = "5821";
        s.plugin->deviceInfo()->accessCode = QStringLiteral("5821");
        QVERIFY(s.plugin->connectDevice(SourceRemote));
        QVERIFY(s.load());
        QSignalSpy states(s.plugin.get(), &KQ_57K::connectionStateChangedSignal);

        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        if (accept)
            answerer.run(remotetest::typeCode(QStringLiteral("6000")));
        else
            answerer.reject();
        collectBoxes(answerer, boxes, accept ? 0 : 1);
        s.unit.knobs.requiredCode = "6000";
        s.unit.requireCodeAgain();
        QTRY_VERIFY(answerer.allAnswered() || !answerer.problems().isEmpty());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        if (accept) {
            QTRY_COMPARE(s.plugin->deviceInfo()->accessCode, QStringLiteral("6000"));
            QVERIFY(s.connector());
            QTRY_VERIFY(s.connector()->isPolling());
            QVERIFY(states.isEmpty());
        } else {
            QTRY_COMPARE(boxes, QStringList{QStringLiteral("Chyba komunikace se zařízením!")});
            QVERIFY(!states.isEmpty());
            QCOMPARE(states.last().at(0).value<ConnectionState>(), ConnectionNone);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!s.plugin->connector());
        }
    }

    // The host leaves the connection while the link waits for a silent unit: the session's end
    // deletes the link inside its wait. The read or write is still answered, as failed.
    void sessionEndsInsideTheLinksWait_data()
    {
        QTest::addColumn<QString>("work");
        QTest::newRow("configuration read") << "read";
        QTest::newRow("configuration write") << "write";
        QTest::newRow("event log") << "events";
    }

    void sessionEndsInsideTheLinksWait()
    {
        QFETCH(QString, work);
        Session s;
        KQ_57K& p = *s.plugin;
        QVERIFY(p.connectDevice(SourceRemote));
        if (work != QLatin1String("read"))
            QVERIFY(s.load());
        QPointer<RemoteConnector> link = s.connector();
        QVERIFY(link);

        testsupport::ModalAnswerer answerer;
        QStringList boxes;
        collectBoxes(answerer, boxes, work == QLatin1String("events") ? 0 : 1);
        if (work == QLatin1String("events"))
            s.unit.knobs.logSilent = true;
        else
            s.unit.knobs.silent = true;
        QTimer::singleShot(100, &p, [&p] { p.disconnectDevice(); });
        QSignalSpy loaded(p.configuration(), &moduleKQ_57K::Configuration::configurationLoaded);
        QSignalSpy saved(&p, &KQ_57K::configurationSaveDoneSignal);
        QSignalSpy taken(&p, &KQ_57K::configurationTakenSignal);
        QSignalSpy history(&p, &KQ_57K::historyAvaliable);
        if (work == QLatin1String("read")) {
            p.loadConfiguration(QByteArray(), false, QString());
            QCOMPARE(loaded.size(), 1);
            QCOMPARE(loaded.first().first().toBool(), false);
        } else if (work == QLatin1String("write")) {
            QVERIFY(p.configuration()->usersModel->setData(1, 1, QStringLiteral("Svoboda"), Qt::EditRole));
            p.saveConfigurationToDevice();
            QCOMPARE(saved.size(), 1);
            QCOMPARE(taken.size(), 0);
            QCOMPARE(s.unit.appliedImages(), 0);
        } else {
            p.loadEvents();
            QCOMPARE(history.size(), 1);
            QCOMPARE(history.first().first().toBool(), false);
        }
        QVERIFY(!link); // went inside the wait, not after it
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        if (work == QLatin1String("read"))
            QCOMPARE(boxes, QStringList{QStringLiteral("Chyba načítání konfigurace!")});
        if (work == QLatin1String("write"))
            QCOMPARE(boxes, QStringList{QStringLiteral("Chyba ukládání konfigurace!")});
        QVERIFY(!p.connector());
        QVERIFY(s.frame->isEnabled());
    }
};

MORVANE_TEST_MAIN(TestKq57kRemoteSession)
#include "tst_kq57kremotesession.moc"

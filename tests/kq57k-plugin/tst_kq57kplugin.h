/*
 * Drives the plug-in object through its own calls and checks what reaches its tables, its signals,
 * the message boxes and the simulated unit. A test typically makes a PluginRig, adds a unit,
 * connects and loads, with a ModalAnswerer created beforehand to record the boxes and press their
 * buttons. The helpers here turn those records into text, make device clock texts and alter stored
 * configurations. They are inline because more than one source file includes them.
 */
#pragma once

// The KQ-57K plug-in suite: one test class over several files, each of one area.

#include "clockcheck.h"
#include "jsonvalue.h"
#include "modalanswerer.h"
#include "pluginrig.h"
#include "testenvironment.h"
#include "widget.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// The KQ-57K device object driven through its slots, as the host drives it, against
// simulated units on pseudo-terminals.

using kq57ktest::HostStandIn;
using kq57ktest::PluginRig;
using moduleKQ_57K::Connector;
using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::LocalConnector;
using testsupport::ModalAnswerer;

namespace kq57kpluginsuite {

// Row numbers of the information table, passed to rig.information() as plain integers. The
// numbering has gaps: the tests address row 7, the IMEI, and row 11, the tunnel's phone number, by
// number.
enum InformationRow
{
    Voltage = 0,
    Rssi = 1,
    Firmware = 3,
    Hardware = 4,
    Serial = 5,
    Operator = 6,
    Credit = 8,
    SmsSent = 9,
    ServiceSmsSent = 10
};

// A positive offset gives a clock that is behind: 600000 means ten minutes ago, -140000 means 140
// seconds ahead. Milliseconds are cut from the text, so tests near a limit need a margin of more
// than a second.
inline QString deviceClock(qint64 offsetMs)
{
    return QDateTime::currentDateTime().addMSecs(-offsetMs).toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
}

// Text for a failure message: the answerer's own complaints first, then each box as title and
// text. It is empty when there was neither.
inline QString problems(const ModalAnswerer& answerer)
{
    QStringList texts = answerer.problems();
    for (const auto& r : answerer.records())
        texts << r.title + QStringLiteral(": ") + r.text;
    return texts.join(QLatin1Char('\n'));
}

// The first load: the unit read, its factory texts put into the program's language and saved
// (`done` counts the plug-in's ends of a save), no box shown.
inline void loadQuietly(PluginRig& rig, const QSignalSpy& done)
{
    ModalAnswerer quiet;
    // A failed check in here leaves this helper but not the test that called it, so the caller has
    // to ask QTest::currentTestFailed() before it goes on.
    QVERIFY(rig.load());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QVERIFY2(quiet.records().isEmpty(), qPrintable(problems(quiet)));
}

inline const QString Unreadable =
    QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");

// One entry a box, in order, as "title|text". Comparing the whole list also catches a box too
// many.
inline QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& r : answerer.records())
        out << r.title + QLatin1Char('|') + r.text;
    return out;
}

// A configuration JSON with the value at a path of object names replaced.
inline QByteArray withValue(const QByteArray& json, const QString& path, const QJsonValue& value)
{
    const QStringList names = path.split(QLatin1Char('/'));
    // A std::function, since a lambda can't call itself by name. Each level changes its own copy
    // of an object and the level above inserts it again. For users/names/name, depths 0 to 2 go
    // down and depth 3 sets the value.
    std::function<QJsonObject(QJsonObject, int)> set = [&](QJsonObject object, int depth) {
        if (depth == names.size()) {
            object.insert(QStringLiteral("_value"), value);
            return object;
        }
        // A name that isn't there yields an empty object, so a mistyped path is added to the JSON
        // and not reported.
        object.insert(names.at(depth), set(object.value(names.at(depth)).toObject(), depth + 1));
        return object;
    };
    return QJsonDocument(set(QJsonDocument::fromJson(json).object(), 0)).toJson(QJsonDocument::Compact);
}

using testsupport::valueIn;

inline const QString FirstUserName = QStringLiteral("users/names/name");
inline const QString ProgrammingCode =
    QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");

// Each call opens the settings anew, so a test can clear a key before the plug-in exists and read
// it after the plug-in is gone.
inline std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

} // namespace kq57kpluginsuite

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// Qt Test then runs once for each row.
class TestKq57kPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersAsTheHostExpects();
    void searchWithoutUnitEndsAndStartsAnew();
    void searchHandsOutTwoUnitsThenNull();
    void stopSearchEndsTheWaitAtOnce();
    void searchAfterAProbeThatOutlastedItsWait_data();
    void searchAfterAProbeThatOutlastedItsWait();
    void connectsToARunningUnit();
    void declinedFirmwareOfferStartsNoSession_data();
    void declinedFirmwareOfferStartsNoSession();
    void silentUnitGetsTheBoxAndFalse();
    void offlineAndUnknownSources();
    void liveValuesFillTheCells();
    void sessionWiringIsUniqueShortListsReachTheHost();
    void deviceRecordKeepsHeldAccessCodeAndTunnelParameters();
    void offlineFlowFlagsAndSaves();
    void failedImportReturnsToTheStoredConfiguration();
    void openEditorStaysWithItsView();
    void pollFailureDuringARead_data();
    void pollFailureDuringARead();
    void readOfAnEndedSession_data();
    void readOfAnEndedSession();
    void failedFirstRead_data();
    void failedFirstRead();
    void importLeftForTheLiveViewKeepsTheUnit_data();
    void importLeftForTheLiveViewKeepsTheUnit();
    void clockQuestionOnceWhileTheTextsAreSaved();
    void clockTolerance_data();
    void clockTolerance();
    void historyView();
    void historyNoticeForEveryValue_data();
    void historyNoticeForEveryValue();
    void historyNoticeLeavesEditsOut_data();
    void historyNoticeLeavesEditsOut();
    void deviceClockCheck_data();
    void deviceClockCheck();
    void localSaveEndsAfterTheUnitIsReadAgain();
    void saveTheUnitDidNotTakeFails_data();
    void saveTheUnitDidNotTakeFails();
    void failedWriteOfAnUnstoredConfigurationLeavesItUnstored_data();
    void failedWriteOfAnUnstoredConfigurationLeavesItUnstored();
    void factoryResetIsReadBackLocalisedAndSaved();
    void extendedViewSurvivesTheObject();
};

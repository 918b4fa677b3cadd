#pragma once

// The KQ-31 connector suite: one test class over several files, each of one area.

#include "connectorfixture.h"
#include "localconnector.h"
#include "simbus.h"

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

Q_DECLARE_METATYPE(QList<QByteArray>)

// What the link is doing when the unit misbehaves.
enum class Operation
{
    Poll,
    Load,
    Save,
    SetTime,
    SendPassword,
    SetLanguage
};
Q_DECLARE_METATYPE(Operation)

namespace kq31connectortest {
QString logPath();

// A unit memory written by hand: one field of each kind the pages show.
void writeKnownConfig(kq31sim::SimUnit& unit);

// The pages' edit of the fault table's save.
void editForSave(Framework::Item* root);

// Messages caught by capture().
extern QStringList captured;
void capture(QtMsgType, const QMessageLogContext&, const QString& text);

QList<int> progressValues(const QSignalSpy& spy);
} // namespace kq31connectortest

class TestKq31Connector : public QObject
{
    Q_OBJECT

    std::shared_ptr<kq31sim::SimBus> bus;
    kq31sim::SimUnit* unit = nullptr;
    std::unique_ptr<moduleKQ_31::LocalConnector> link;
    std::unique_ptr<Framework::Item> root;

    // Search, select and connect the first unit.
    void connectFirst();
    void loadTree();

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void search_data();
    void search();
    void selectionAndConnection();
    void pollAndItsFailure();
    void reconnectWithoutSearch_data();
    void reconnectWithoutSearch();
    void loadFillsPages();
    void editSaveReachesUnit();
    void refusedFrameReportsFailure();
    void saveConfirmsTheUnit_data();
    void saveConfirmsTheUnit();
    // The memory a fault-free save of editForSave() leaves in a unit that held writeKnownConfig().
    static QByteArray memoryAfterCleanSave();
    void faultTable_data();
    void faultTable();
    void secretsStayOutOfTheLog();
    void failedReadKeepsPages_data();
    void failedReadKeepsPages();
    void usersRightsRoundTrip_data();
    void usersRightsRoundTrip();
    void outputsOnTime_data();
    void outputsOnTime();
    void collectedFields_data();
    void collectedFields();
    void filledTimes();
    void importMarksEdits();
    void currentTemperatureColour_data();
    void currentTemperatureColour();
    void functionPageWalksInTheLog();
    void thermostatAndCounterLabels();
    void counterFillClearsResetRequests();
    void reportMirrors();
    void events();
    void commands_data();
    void commands();
    void textFunctions();
    void configFile_data();
    void configFile();
    void loadFromWorkerThread();
    void stopWhileWaitingForFill();
};

#pragma once

#include "item.h"
#include "localconnector.h"
#include "portlister.h"
#include "simulatedunit.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace kq57ktest {

// Port list given by the test.
class FixedPortLister : public moduleKQ_57K::PortLister
{
public:
    QList<moduleKQ_57K::SerialPortEntry> entries;
    QList<moduleKQ_57K::SerialPortEntry> availablePorts() const override { return entries; }
};

// Takes every signal of a local connector through a queued string connection, as the
// device object does, and keeps them in order.
class Recorder : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QString name;
        QVariantList args;
    };

    void attach(moduleKQ_57K::LocalConnector* connector);
    QList<Event> named(const QString& name) const;
    QStringList names() const;
    int count(const QString& name) const { return named(name).size(); }
    bool waitFor(const QString& name, int count = 1, int timeoutMs = 10000);
    void clear() { events.clear(); }

    QList<Event> events;

public slots:
    void connectionResult(moduleKQ_57K::Connector::ConnectionResult result);
    void deviceInfoChanged(DeviceInfo info);
    void communicationError();
    void showLoaderSignal(bool show, QString text);
    void setLoaderMax(int max);
    void setLoaderValue(int value);
    void flashIndicator();
    void inputStatesChanged(QList<IoState> states);
    void outputStatesChanged(QList<IoState> states);
    void outputsCountersChanged(moduleKQ_57K::Connector::Outputs counters);
    void inputsCountersChanged(moduleKQ_57K::Connector::Inputs counters);
    void inputsVoltageChanged(moduleKQ_57K::Connector::Inputs voltages);
    void imeiChanged(QString imei);
    void voltageChanged(int voltage);
    void rssiChanged(int rssi);
    void operatorChanged(QString name);
    void lastCreditChanged(qint32 credit);
    void smsSentChanged(int count);
    void serviceSmsSentChanged(int count);
    void timeChanged(QString time);
    void protocolVersionChanged(QString protocol);
    void firmwareChanged(QString firmware);
    void deviceFound(DeviceInfo device);
    void allDevicesFound();
    void deviceSelectionResult(bool ok, DeviceInfo di);
    void unitPortSelected(QString portName);
    void firmwareWasUploaded(moduleKQ_57K::LocalConnector::FirmwareUploadResult result);
    void loadedSignal(bool ok);
    void savedSignal(bool ok);
    void saveOutcomeKnown(bool known);
    void eventsLoaded(bool ok);

private:
    void add(const char* name, QVariantList args) { events.append({QString::fromLatin1(name), args}); }
};

// The KQ-57K parameter tree built from a description by the framework's reader, sections in
// the order the configuration model reads them (users, inputs, outputs, settings, texts,
// informations, events at indexes 0 to 6).
class DescriptionTree
{
public:
    // The test description, of the same shape as the plug-in's own.
    static const char* const defaultPath;

    explicit DescriptionTree(const QString& path = QString::fromLatin1(defaultPath));
    // From a description object (a changed copy of the test description, say).
    explicit DescriptionTree(const QJsonObject& description);
    static QJsonObject read(const QString& path = QString::fromLatin1(defaultPath));
    bool isComplete() const { return complete; }

    Framework::Item* section(int index) const;
    Framework::Item* cell(int section, int column, int row) const;
    // The first item of that object name under the section (settings items).
    Framework::Item* named(int section, const QString& name) const;

    Framework::Item top{QStringLiteral("topItem")};

private:
    bool complete = false;
};

// Every item under root, depth first.
QList<Framework::Item*> allItems(const Framework::Item& root);

// Collects the debug log while it lives, from every thread.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QString text() const;
    // The secrets the simulated unit holds (SIM PIN, passwords, codes, keys) and those given, found
    // anywhere in the log.
    QStringList secretsFound(const QStringList& more = {}) const;

private:
    QtMessageHandler previous = nullptr;
};

// Short waits for every test; the defaults are restored when the fixture ends.
void useShortTiming();

// A terminal the unit dropped off the line of that a file descriptor of this process still holds
// open, or an empty text. (A new terminal of the unit may take the number of one it dropped.)
QString droppedTerminalHeldOpen(const kq57ksim::SimulatedUnit& unit);

// Simulated units on pseudo-terminals and one local connector in a worker thread.
class LinkFixture
{
public:
    LinkFixture();
    ~LinkFixture();

    kq57ksim::SimulatedUnit&
    addUnit(kq57ksim::SimulatedUnit::Mode mode = kq57ksim::SimulatedUnit::Mode::Application);
    // A path where no port exists.
    QString missingPath() const;

    // The connector with the listed ports, moved to its worker thread; its signals are recorded.
    moduleKQ_57K::LocalConnector& connector();
    FixedPortLister& lister() { return *portLister; }
    Recorder& recorder() { return record; }

    // Runs f in the connector's thread and waits for it; then delivers the queued signals.
    template <typename F> auto inWorker(F f)
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(&connector(), f, Qt::BlockingQueuedConnection);
            QCoreApplication::sendPostedEvents();
        } else {
            R result{};
            QMetaObject::invokeMethod(
                &connector(), [&] { result = f(); }, Qt::BlockingQueuedConnection);
            QCoreApplication::sendPostedEvents();
            return result;
        }
    }

    // load() or save() of the tree in the connector's thread, as the device object asks for
    // them: the GUI thread keeps running its events until the answer arrives. The answer's
    // value, or nothing when none came.
    std::optional<bool> load(Framework::Item* topItem, int timeoutMs = 20000);
    std::optional<bool> save(Framework::Item* topItem, int timeoutMs = 20000);

    // Asks the connector's thread to stop, as the device object does when a session ends.
    void requestWorkerStop() { worker.requestInterruption(); }

    // Selects the port of a unit and opens the link to it (connectDevice).
    moduleKQ_57K::Connector::ConnectionResult connectTo(const kq57ksim::SimulatedUnit& unit);

private:
    QTemporaryDir dir;
    std::vector<std::unique_ptr<kq57ksim::SimulatedUnit>> units;
    std::shared_ptr<FixedPortLister> portLister = std::make_shared<FixedPortLister>();
    QThread worker;
    moduleKQ_57K::LocalConnector* link = nullptr;
    Recorder record;
};

} // namespace kq57ktest

Q_DECLARE_METATYPE(kq57ksim::Faults)

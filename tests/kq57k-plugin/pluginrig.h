#pragma once

#include "configuration.h"
#include "kq_57k.h"
#include "linkfixture.h"
#include "linktiming.h"
#include "model.h"
#include "plugintiming.h"
#include "simulatedunit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

namespace kq57ktest {

// The host's side of the configuration traffic: holds what the plug-in hands over, writes it
// to the unit, stores it once the plug-in says the unit took it (or at once when it does not write
// the unit), and hands the stored configuration back when asked, as the host does.
class HostStandIn : public QObject
{
    Q_OBJECT
public:
    explicit HostStandIn(moduleKQ_57K::KQ_57K* plugin) : device(plugin)
    {
        connect(plugin, &moduleKQ_57K::KQ_57K::requestConfigurationSaveSignal, this, &HostStandIn::store);
        connect(plugin, &moduleKQ_57K::KQ_57K::requestConfigurationLoadSignal, this, &HostStandIn::reload);
        connect(plugin, &moduleKQ_57K::KQ_57K::configurationTakenSignal, this, [this] {
            ++taken;
            if (holding)
                stored = held;
            holding = false;
        });
        connect(plugin, &moduleKQ_57K::KQ_57K::configurationSaveDoneSignal, this,
                [this] { holding = false; });
    }

    QString stored;
    int saves = 0;
    int taken = 0; // configurationTakenSignal()s
    int reloads = 0;
    bool writeToDevice = true;

public slots:
    void store(QString json)
    {
        ++saves;
        if (!writeToDevice) {
            stored = json;
            device->configurationWasNotSaved();
            return;
        }
        held = json;
        holding = true;
        device->saveConfigurationToDevice();
    }
    void reload()
    {
        ++reloads;
        device->loadConfiguration(stored.toUtf8(), false, QString());
    }

private:
    moduleKQ_57K::KQ_57K* device;
    QString held;
    bool holding = false;
};

// Holds the session's link, once it has told a failure, until the session has ended and asked the
// link's thread to stop: whatever the link answers then comes after the failure's box and the
// session's end, and what it had not taken yet it never takes. That is an order a busy machine may
// give a status poll that fails while a read starts.
class LinkHold
{
public:
    explicit LinkHold(moduleKQ_57K::KQ_57K& plugin)
    {
        ended = QObject::connect(&plugin, &moduleKQ_57K::KQ_57K::disconnectDeviceSignal,
                                 [gate = gate] { gate->release(Open); });
        if (moduleKQ_57K::Connector* link = plugin.connector())
            held = QObject::connect(
                link, &moduleKQ_57K::Connector::communicationError, link,
                [gate = gate, told = told] {
                    *told = true;
                    QDeadlineTimer deadline(MaxHoldMs);
                    if (!gate->tryAcquire(1, MaxHoldMs))
                        return;
                    while (!QThread::currentThread()->isInterruptionRequested() && !deadline.hasExpired())
                        QThread::yieldCurrentThread();
                },
                Qt::DirectConnection);
    }
    ~LinkHold()
    {
        QObject::disconnect(held);
        QObject::disconnect(ended);
        gate->release(Open);
    }
    // The link has told a failure (and waits, until the session ends).
    bool holding() const { return *told; }

private:
    static constexpr int Open = 1000;
    static constexpr int MaxHoldMs = 30000;
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_bool> told = std::make_shared<std::atomic_bool>(false);
    QMetaObject::Connection held, ended;
};

// Simulated units listed for the plug-in's port search, and one plug-in object with its frame.
class PluginRig
{
public:
    explicit PluginRig(int searchWaitMs = 1000)
    {
        useShortTiming();
        moduleKQ_57K::PluginTiming timing;
        timing.searchWaitMs = searchWaitMs;
        moduleKQ_57K::PluginTiming::set(timing);
        qunsetenv("MORVANE_KQ57K_PORTS");
        plugin = std::make_unique<moduleKQ_57K::KQ_57K>();
    }

    ~PluginRig()
    {
        delete frame.data(); // the host's window goes first
        plugin.reset();
        qunsetenv("MORVANE_KQ57K_PORTS");
        for (auto& unit : units)
            unit->stop();
        moduleKQ_57K::PluginTiming::reset();
        moduleKQ_57K::LinkTiming::reset();
    }

    kq57ksim::SimulatedUnit&
    addUnit(const QString& serial = QString(),
            kq57ksim::SimulatedUnit::Mode mode = kq57ksim::SimulatedUnit::Mode::Application)
    {
        const QString path = dir.filePath(QStringLiteral("unit%1").arg(units.size()));
        units.push_back(std::make_unique<kq57ksim::SimulatedUnit>(path));
        kq57ksim::SimulatedUnit& unit = *units.back();
        unit.setMode(mode);
        unit.setRestartMs(200);
        unit.setConfiguration(QStringLiteral("config.system.sim_pin"), QStringLiteral("\"1234\""));
        if (!serial.isEmpty())
            unit.setStatus(QStringLiteral("status.system.serial_number"),
                           QLatin1Char('"') + serial + QLatin1Char('"'));
        QString error;
        if (!unit.start(&error))
            qFatal("%s", qPrintable(error));
        QStringList paths;
        for (auto& u : units)
            paths << u->linkPath();
        qputenv("MORVANE_KQ57K_PORTS", paths.join(QLatin1Char(':')).toLocal8Bit());
        return unit;
    }

    QWidget* buildWidget()
    {
        frame = plugin->createWidget();
        return frame;
    }

    // The host's search: every found unit until the plug-in answers null.
    QList<DeviceInfo> search()
    {
        QList<DeviceInfo> found;
        while (const DeviceInfo* d = plugin->findConnected())
            found << *d;
        return found;
    }

    // Search, choose the first unit, build the widget and connect locally, as the host does.
    bool connectFirst()
    {
        const QList<DeviceInfo> found = search();
        if (found.isEmpty())
            return false;
        if (!frame)
            buildWidget();
        *plugin->deviceInfo() = found.first();
        return plugin->connectDevice(SourceLocal);
    }

    // Loads the host's stored data and waits for the model's answer.
    bool load(const QByteArray& stored = QByteArray(), int timeoutMs = 20000)
    {
        QSignalSpy loaded(plugin->configuration(), &moduleKQ_57K::Configuration::configurationLoaded);
        plugin->loadConfiguration(stored, false, QString());
        if (loaded.isEmpty() && !loaded.wait(timeoutMs))
            return false;
        return loaded.first().first().toBool();
    }

    QString cell(Framework::Model* model, int column, int row, int role = Qt::DisplayRole) const
    {
        return model->data(column, row, role).toString();
    }
    Framework::Model* inputs() const { return plugin->configuration()->inputsModel; }
    Framework::Model* outputs() const { return plugin->configuration()->outputsModel; }
    Framework::Model* informations() const { return plugin->configuration()->informationsModel; }
    QString information(int row) const { return cell(informations(), 1, row); }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<kq57ksim::SimulatedUnit>> units;
    std::unique_ptr<moduleKQ_57K::KQ_57K> plugin;
    QPointer<QWidget> frame;
};

} // namespace kq57ktest

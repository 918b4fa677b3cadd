#pragma once

#include "configuration.h"
#include "item.h"
#include "kq31testbus.h"
#include "kq_31.h"
#include "linktiming.h"
#include "localconnector.h"
#include "plugintiming.h"
#include "watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace kq31plugintest {

using Framework::Item;
using moduleKQ_31::KQ_31;

// The item at a path of object names below root ("settings/gbPasswords/lName/leName").
inline Item* find(Item* root, const QString& path)
{
    Item* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        Item* next = nullptr;
        for (Item* child : item->children()) {
            if (child->objectName() == name) {
                next = child;
                break;
            }
        }
        if (!next)
            qFatal("no item %s", qPrintable(path));
        item = next;
    }
    return item;
}

const QString NamePath = QStringLiteral("settings/gbPasswords/lName/leName");

// Waits, without serving the GUI thread's events, until the link's worker waits for a pass.
inline bool waitForWorkerPass(moduleKQ_31::LocalConnector* link, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!link->waitsForPass()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// A plug-in object with its widget, connected to simulated unit 0 as the host does it:
// search, record into deviceInfo(), connect.
struct Session
{
    std::unique_ptr<KQ_31> plugin = std::make_unique<KQ_31>();
    QWidget* frame = nullptr;

    // As the host leaves: the widget first, then the root object.
    ~Session()
    {
        delete frame;
        plugin.reset();
    }

    bool start(ConfigurationSource source = SourceLocal)
    {
        DeviceInfo chosen;
        if (source == SourceLocal) {
            for (const DeviceInfo* found = plugin->findConnected(); found; found = plugin->findConnected()) {
                if (chosen.serialNumber.isEmpty())
                    chosen = *found;
            }
            if (chosen.serialNumber.isEmpty())
                return false;
        } else {
            chosen.type = QStringLiteral("KQ-31");
            chosen.serialNumber = QStringLiteral("S-OFF");
            chosen.firmwareVersion = QStringLiteral("FW1");
            chosen.hardwareVersion = QStringLiteral("HW1");
            chosen.vorx.rk = QStringLiteral("RK1");
            chosen.vorx.phone = QStringLiteral("+420777");
        }
        frame = plugin->createWidget();
        if (!frame)
            return false;
        *plugin->deviceInfo() = chosen;
        return plugin->connectDevice(source);
    }

    moduleKQ_31::Configuration* model() const { return plugin->configurationModel(); }
    Item* root() const { return model()->topItem(); }
    Item* item(const QString& path) const { return find(root(), path); }

    // The host's load: hands over the stored configuration and waits for the frame to come back.
    bool load(const QByteArray& stored)
    {
        plugin->loadConfiguration(stored, false, QString());
        return QTest::qWaitFor([this] { return frame->isEnabled(); }, 10000);
    }

    // The host's save: stores the JSON it is given and has the unit written; the stored JSON.
    QByteArray save()
    {
        QSignalSpy request(plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
        QSignalSpy done(plugin.get(), SIGNAL(configurationSaveDoneSignal()));
        plugin->configurationSaveRequest();
        if (request.size() != 1)
            return QByteArray();
        plugin->saveConfigurationToDevice();
        if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000))
            return QByteArray();
        return request.at(0).at(0).toString().toUtf8();
    }
};

} // namespace kq31plugintest

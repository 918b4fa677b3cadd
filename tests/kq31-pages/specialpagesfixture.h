/*
 * Builds an item tree from the JSON description in the Qt resources and binds the thermometer,
 * thermostat and counter pages to it. Constructing FunctionPages does everything in order: the
 * tree, the pages inside one frame, the binding, then the signals between pages. After that,
 * node() reaches the data side of the binding and widget() the screen side, so a test can change
 * one and check the other.
 */
#pragma once

#include "counter.h"
#include "item.h"
#include "objectsconnector.h"
#include "thermometer.h"
#include "thermostat.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace kq31special {

// The tree as the configuration model builds it from the plug-in's description.
inline std::unique_ptr<Framework::Item> buildTree()
{
    QFile file(QStringLiteral(":/KQ31.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the description resource is missing");
    // Text that fails to parse gives an empty object here, and a page absent from it also gets an
    // empty object, so neither case stops the build.
    const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    auto root = std::make_unique<Framework::Item>(QStringLiteral("topItem"));
    for (const char* page : {"users", "inputs", "outputs", "thermometer", "thermostat", "counter", "settings",
                             "informations", "events"})
        new Framework::Item(QString::fromLatin1(page), root.get(),
                            description.value(QLatin1String(page)).toObject());
    return root;
}

// The item at a path of object names ("counter/gbHistory/lCounterDate1"), or null.
inline Framework::Item* itemAt(Framework::Item* root, const QString& path)
{
    Framework::Item* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        Framework::Item* next = nullptr;
        // The loop runs on after a match, so among siblings of the same name the last one wins.
        for (Framework::Item* child : item->children())
            if (child->objectName() == name)
                next = child;
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// The three function pages in one frame, bound to a fresh tree and wired to each other the
// way the plug-in object wires them.
struct FunctionPages
{
    // Members are destroyed in reverse order: the binder, then the frame with its child pages,
    // then the tree, so the items outlive the widgets bound to them.
    std::unique_ptr<Framework::Item> root = buildTree();
    QWidget frame;
    moduleKQ_31::Thermometer* thermometer = new moduleKQ_31::Thermometer(&frame);
    moduleKQ_31::Thermostat* thermostat = new moduleKQ_31::Thermostat(&frame);
    moduleKQ_31::Counter* counter = new moduleKQ_31::Counter(&frame);
    Framework::ObjectsConnector binder;

    FunctionPages()
    {
        thermometer->setObjectName(QStringLiteral("thermometerPage"));
        thermostat->setObjectName(QStringLiteral("thermostatPage"));
        counter->setObjectName(QStringLiteral("counterPage"));
        binder.connect(thermometer, node("thermometer")->children());
        binder.connect(thermostat, node("thermostat")->children());
        binder.connect(counter, node("counter")->children());
        // String-based connections are matched at run time; a changed signature gives only a
        // warning and leaves the pages unlinked.
        QObject::connect(thermometer, SIGNAL(ThermometerEnable(bool)), counter, SLOT(enableControls(bool)));
        QObject::connect(counter, SIGNAL(CounterEnable(bool)), thermometer, SLOT(enableControls(bool)));
    }

    Framework::Item* node(const QString& path) const { return itemAt(root.get(), path); }

    template <typename T> T* widget(const QString& name) const
    {
        // The search covers all three pages, so a name used on two of them still yields a single
        // widget.
        T* found = frame.findChild<T*>(name);
        if (!found)
            qFatal("no widget %s", qPrintable(name));
        return found;
    }
};

} // namespace kq31special

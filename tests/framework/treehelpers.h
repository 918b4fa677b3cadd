/*
 * Turns a JSON fixture into a tree of items and finds items in it by path. What readJsonFixture
 * returns goes through buildTree, whose root the caller owns, and at then hands out plain pointers
 * that live no longer than that root.
 */
#pragma once

#include "item.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QTest>

#include <memory>

namespace treehelpers {

inline QJsonObject readJsonFixture(const QString& name)
{
    QFile file(testsupport::fixturePath(QStringLiteral("framework/") + name));
    // A missing fixture aborts the run, since an empty object would quietly build a bare root.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A root named like the plug-ins' root with one subtree per top-level member.
inline std::unique_ptr<Framework::Item> buildTree(const QJsonObject& description)
{
    auto root = std::make_unique<Framework::Item>(QStringLiteral("topItem"));
    for (auto it = description.begin(); it != description.end(); ++it) {
        // A copy, because the constructor removes the keys it knows from the object it is given.
        QJsonObject page = it.value().toObject();
        new Framework::Item(it.key(), root.get(), page);
    }
    return root;
}

// The item at a path of object names such as "users/name/name01".
inline Framework::Item* at(Framework::Item* root, const QString& path)
{
    Framework::Item* item = root;
    const QStringList names = path.split(QLatin1Char('/'));
    for (const QString& name : names) {
        Framework::Item* next = nullptr;
        // No break on a match: of equal names the last one walked wins.
        for (Framework::Item* child : item->children()) {
            if (child->objectName() == name)
                next = child;
        }
        if (!next) {
            qWarning("no item %s", qPrintable(path));
            return nullptr;
        }
        item = next;
    }
    return item;
}

} // namespace treehelpers

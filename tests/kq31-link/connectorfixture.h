#pragma once

#include "item.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <memory>

namespace kq31test {

// The page description the tree is built from.
inline QString descriptionPath()
{
    return QStringLiteral(KQ31_DESCRIPTION);
}

// The parameter tree as the configuration model builds it: root "topItem", one node per page.
inline std::unique_ptr<Framework::Item> buildTree()
{
    QFile file(descriptionPath());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("description not readable: %s", qPrintable(descriptionPath()));
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    auto root = std::make_unique<Framework::Item>(QStringLiteral("topItem"));
    for (auto it = document.begin(); it != document.end(); ++it)
        new Framework::Item(it.key(), root.get(), it.value().toObject());
    return root;
}

// The item at a path of object names below root ("settings/gbPasswords/lName/leName").
inline Framework::Item* find(Framework::Item* root, const QString& path)
{
    Framework::Item* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        Framework::Item* next = nullptr;
        for (Framework::Item* child : item->children()) {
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

// Cell (column, row) of a table item.
inline Framework::Item* cell(Framework::Item* table, int column, int row)
{
    Framework::Item* col = table->children().value(column);
    Framework::Item* item = col ? col->children().value(row) : nullptr;
    if (!item)
        qFatal("no cell %d/%d in %s", column, row, qPrintable(table->objectName()));
    return item;
}

} // namespace kq31test

/*
 * Walks items and widgets downwards together: each item is matched by object name under the root
 * and bound, and its children are then matched inside the widget found.
 */
#include "objectsconnector.h"

#include "buttongroupconnector.h"
#include "connectable.h"
#include "item.h"

#include <QButtonGroup>
#include <QDebug>

namespace Framework {

ObjectsConnector::ObjectsConnector(QObject* parent) : QObject(parent) {}

ObjectsConnector::~ObjectsConnector()
{
    qDeleteAll(connectors);
}

bool ObjectsConnector::connect(QObject* root, QMap<int, Item*> items)
{
    if (!root)
        return false;

    for (Item* item : qAsConst(items)) {
        if (!item)
            continue;
        const QString name = item->objectName();
        QObject* found = root->findChild<QObject*>(name);
        if (found) {
            if (auto* connectable = dynamic_cast<Connectable*>(found)) {
                connectable->connect(item);
            } else if (auto* group = root->findChild<QButtonGroup*>(name)) {
                auto* connector = new ButtonGroupConnector(group, item);
                connectors.append(connector);
                // The radio buttons live beside the group, not in it: the upward search finds them.
                connect(group, item->children());
                // Runs after the children are connected, since an unbound radio button reports
                // index 0.
                connector->updateIndex();
            } else {
                qDebug() << "Matching widget subclass type was not found!" << found << name;
            }
            connect(found, item->children());
        } else {
            QMap<int, Item*> alone;
            alone.insert(item->index(), item);
            // Each level that misses hands the item to its parent and still returns true. Only the
            // topmost object gets false, from the null root, so a miss is logged once.
            if (!connect(root->parent(), alone))
                qDebug() << "Widget for" << name << "was not found" << "in" << root->objectName() << "!";
        }
    }
    return true;
}

} // namespace Framework

#pragma once

#include <QList>
#include <QMap>
#include <QObject>

namespace Framework {

class ButtonGroupConnector;
class Item;

// Binds a form to a part of the item tree by object name: each item to the first descendant
// of the root with the item's name, its children within that widget's subtree. An item
// without a widget is looked for under each ancestor of the root in turn.
class ObjectsConnector : public QObject
{
    Q_OBJECT
public:
    explicit ObjectsConnector(QObject* parent = nullptr);
    ~ObjectsConnector() override;

    // False only when root is null. Items are walked in key (index) order.
    bool connect(QObject* root, QMap<int, Item*> items);

private:
    // Created for the button groups bound so far; owned.
    QList<ButtonGroupConnector*> connectors;
};

} // namespace Framework

#pragma once

#include "item.h"
#include "model.h"

#include <QAbstractItemView>
#include <QStringList>

namespace testsupport {

// Every item under `item` whose own value shows a mark (a silent item shows none), by names from
// the root.
inline void collectMarks(const Framework::Item* item, const QString& path, QStringList* marks)
{
    if (item->isChangedItself() && !item->flags().testFlag(Framework::Item::Silent))
        *marks << path;
    for (const Framework::Item* child : item->children())
        collectMarks(child, (path.isEmpty() ? QString() : path + QLatin1Char('/')) + child->objectName(),
                     marks);
}

// Every item of the whole tree whose own value shows a mark, sorted, reached through a page's
// view; `missing` when the view is not there or shows no tree.
inline QStringList treeMarks(const QAbstractItemView* view, const QString& missing)
{
    if (!view || qstrcmp(view->model()->metaObject()->className(), "Framework::Model") != 0)
        return {missing};
    QStringList found;
    collectMarks(static_cast<Framework::Model*>(view->model())->root()->parentItem(), QString(), &found);
    found.sort();
    return found;
}

} // namespace testsupport

/*
 * Colours tab texts by item state and steps through the tabs in a circle.
 */
#include "tabwidget.h"

#include <QTabBar>

namespace Framework {

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent) {}

void TabWidget::setTabState(int index, Item::State flags)
{
    // Later tests win: an item both Changed and Invalid turns red.
    QColor colour = Qt::black;
    if (flags.testFlag(Item::Changed))
        colour = Qt::blue;
    if (flags.testFlag(Item::Invalid))
        colour = Qt::red;
    if (flags.testFlag(Item::Error))
        colour = Qt::red;
    tabBar()->setTabTextColor(index, colour);
}

void TabWidget::updateState()
{
    // The item's index picks the tab, so tabs must stand in item order.
    if (auto* item = qobject_cast<Item*>(sender()))
        setTabState(item->index(), item->flags());
}

void TabWidget::goToNextTab()
{
    const int next = currentIndex() + 1;
    setCurrentIndex(next < count() ? next : 0);
}

} // namespace Framework

#pragma once

#include "item.h"

#include <QTabWidget>

namespace Framework {

// The page frame's tabs, each coloured by the state of the item whose index is its position.
class TabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    // Black; blue when Changed; red when Invalid or Error (red wins).
    void setTabState(int index, Item::State flags);

public slots:
    // Colours the tab of the sending item; other senders are ignored.
    void updateState();
    // The next tab, after the last the first.
    void goToNextTab();
};

} // namespace Framework

#pragma once

#include "tableview.h"
#include "tabwidgetbase.h"

class HierarchicalHeaderView;

namespace Framework {
class Model;
class SortFilterProxyModel;
} // namespace Framework

namespace moduleKQ_57K {

// The 100 users: phone numbers, which input reports they get and which relays they may
// control. Sortable by any column, under a two-level header.
class Users : public Framework::TableView, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    explicit Users(QAbstractItemModel* model, QWidget* parent = nullptr);

    QString helpText() override;
    void resizeColumns() override;

    Framework::SortFilterProxyModel* proxyModel() const { return proxy; }

public slots:
    // relayX: true for X, false for Y; show: whether that relay's per-user columns apply.
    void setCallControlEnabledForEverybody(bool relayX, bool show);
    void setSmsControlEnabledForEverybody(bool relayX, bool show);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildHeaderModel();
    void showColumns(const QList<int>& columns, bool show);

    Framework::Model* itemModel = nullptr;
    Framework::SortFilterProxyModel* proxy = nullptr;
    HierarchicalHeaderView* header = nullptr;
};

} // namespace moduleKQ_57K

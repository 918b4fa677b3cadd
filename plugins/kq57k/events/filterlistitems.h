#pragma once

#include <QList>
#include <QListWidgetItem>
#include <QObject>
#include <QSet>

namespace moduleKQ_57K {

class GroupItem;

// One checkable event type of the filter dialog; tells its group when its check state changes.
class ListItem : public QObject, public QListWidgetItem
{
    Q_OBJECT
public:
    ListItem(int type, GroupItem* group, QListWidget* list, int itemType = 0);

    int type() const { return eventType; }
    void setData(int role, const QVariant& value) override;

signals:
    void checkStateChanged(Qt::CheckState state);

private:
    int eventType;
};

// One checkable event group: its state follows its members, and a user's check or uncheck
// passes down to all of them.
class GroupItem : public QObject, public QListWidgetItem
{
    Q_OBJECT
public:
    GroupItem(const QString& text, QListWidget* list);

    void addMember(ListItem* item);
    const QList<ListItem*>& members() const { return items; }
    void setData(int role, const QVariant& value) override;

public slots:
    void eventCheckStateChanged(Qt::CheckState state);

private:
    QList<ListItem*> items;
    QSet<int> checkedTypes;
    bool updating = false;
};

} // namespace moduleKQ_57K

#pragma once

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QSet>
#include <QString>

class QAbstractButton;
class QAbstractItemModel;
class QListWidgetItem;

namespace moduleKQ_57K {

namespace Ui {
class EventsFilterDialog;
}

class UsersProxyModel;

// The filter window of the event history: dates, groups and event types, users, inputs and
// outputs. OK and Apply hand the controls out as one Filter record. Not modal, made once.
class EventsFilterDialog : public QDialog
{
    Q_OBJECT
public:
    // What the events proxy hides; a default record hides nothing.
    struct Filter
    {
        bool sinceEnabled = false;
        QDateTime since;
        bool toEnabled = false;
        QDateTime to;
        QSet<char> excludedInputs;
        QSet<char> excludedOutputs;
        QSet<int> excludedTypes;
        QSet<char> excludedUsers;
    };

    EventsFilterDialog(QAbstractItemModel* usersModel, QWidget* parent = nullptr);
    ~EventsFilterDialog() override;

    // Sets every control from the filter, takes a new baseline and shows the dialog.
    void showFilter(const Filter& filter);
    // Limits both date editors to [since, to] and, with setValues, moves them to its ends.
    void setSinceTo(const QDateTime& since, const QDateTime& to, bool setValues);

    // The own colour of the type in the first group that has it, else that group's colour;
    // invalid for a type in no group.
    static QColor eventColour(int type);
    // The translated name of a group; empty for a number that is no group.
    static QString groupName(int group);

signals:
    void apply(Filter filter);

public slots:
    void buttonClicked(QAbstractButton* button);
    void selectDeselectInvert();
    void itemChanged();
    void usersItemChanged(int row);
    void ioChanged(QListWidgetItem* item);
    void evalChangedItems();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillGroupsAndEvents();
    void resetChangedItems();
    void usersDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QVector<int>& roles);
    void toggleChange(qint64 key);
    static qint64 objectKey(const void* object);

    Ui::EventsFilterDialog* ui;
    UsersProxyModel* usersCheckModel = nullptr;
    // Rows are 0 to 99; object keys carry a high bit so they never meet a row.
    QSet<qint64> changedItems;
    QDateTime appliedSince;
    QDateTime appliedTo;
};

} // namespace moduleKQ_57K

Q_DECLARE_METATYPE(moduleKQ_57K::EventsFilterDialog::Filter)

#pragma once

#include "eventsfilterdialog.h"
#include "tabwidgetbase.h"

#include <QWidget>

class QAbstractItemModel;
class QPushButton;

namespace moduleKQ_57K {

namespace Ui {
class Events;
}

class EventsProxyModel;

// The event history tab: the log through the filtering, colouring proxy, the filter dialog
// and the reload button the frame shows while the tab is current.
class Events : public QWidget, public Framework::TabWidgetBase
{
    Q_OBJECT
public:
    Events(QAbstractItemModel* eventsModel, QAbstractItemModel* usersModel, QWidget* parent = nullptr);
    ~Events() override;

    QList<QAbstractButton*> buttons() override;
    bool validate() override;
    QString helpText() override;

    // Gives the filter dialog the date range of the shown rows after a load.
    void updateFilterRange();
    // The shown rows while the page is visible, else every row of the log.
    QAbstractItemModel* exportModel() const;
    // Dates are shown in the short format of the program's language (a language code: "cs", "en").
    void setLanguage(const QString& code);

signals:
    void loadEvents();

public slots:
    void setFilterSinceTo(bool reset);
    void setFilter(EventsFilterDialog::Filter f);

protected:
    void changeEvent(QEvent* event) override;

private:
    void openFilter();

    Ui::Events* ui;
    QPushButton* loadButton;
    EventsFilterDialog* filterDialog = nullptr;
    EventsProxyModel* proxy;
    QAbstractItemModel* users;
};

} // namespace moduleKQ_57K

#pragma once

#include "item.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QShortcut;

namespace Framework {

class TabWidget;

// The configuration widget a plug-in hands to the host: its pages as tabs and, under them,
// a bar with the current page's help text and buttons, the basic/extended switch, and
// Save and Discard. Tabs are addressed by the index of their item among its siblings.
class Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Widget(bool extendedAvailable, QWidget* parent = nullptr);
    ~Widget() override;

    // Appends a tab labelled from the item; -1 and no tab for a null item.
    int addTab(QWidget* page, Item* item);
    // Every tab's text and tool tip again from the root's children.
    void retranslate(Item* root);
    // Colours the item's tab now and on every state change.
    void bindTabState(Item* item);
    // Save and Discard follow the item's Changed flag, now and on every state change.
    void bindState(Item* item);
    void setSaveEnabled(bool enabled);
    void setDiscardEnabled(bool enabled);
    void setItemState(Item::State flags);
    void clearSelections();
    // Locked: the pages take no input, Save and Discard stay off and the bar shows the reason
    // in place of the page's help text. An empty reason unlocks.
    void setLocked(const QString& reason);
    bool isLocked() const { return !lockReason.isEmpty(); }
    // A red line above the tabs on every page, saying where the shown configuration comes from;
    // an empty text hides it.
    void setNotice(const QString& text);
    // Closes the cell editors left open on the pages, their texts taken first when `commit`:
    // an editor must not outlive the view it was opened in.
    void closeEditors(bool commit);
    QString notice() const;

signals:
    void discardClicked();
    void saveClicked();
    void tabChanged(int index);
    void extendedToggled(bool extended);

public slots:
    void updateState();
    void currentTabChanged(int index);
    void showExtended(bool extended);
    // Asks every page, also after one has refused.
    bool validate();
    void extendedClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void retranslateForm();
    // Live pages; entries of destroyed pages are dropped on the way.
    QList<QWidget*> livePages();

    Form* ui;
    QShortcut* nextTabShortcut;
    QHash<int, QPointer<QWidget>> pages;
    QPointer<QWidget> buttonsPage; // the page whose buttons the bar shows now
    const bool extendedAvailable;
    bool extended = false;
    QString lockReason;
    QPointer<QLabel> noticeLabel;
};

} // namespace Framework

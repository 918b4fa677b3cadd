/*
 * Builds the page frame: tabs above a bar that holds the help text, the current page's own buttons
 * and the extended, save and discard buttons. Items bound to the frame colour their tabs or switch
 * save and discard through stateChanged, and clicks are passed on through the frame's own members.
 * currentTabChanged refills the bar when the page, the lock or the language changes. A lock
 * overrides item states: while it holds, neither save nor discard can be enabled.
 */
#include "widget.h"

#include "tableview.h"
#include "tabwidget.h"
#include "tabwidgetbase.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QTabBar>
#include <QVBoxLayout>

namespace Framework {

// Holds pointers only; the layouts and widgets belong to the frame through Qt's parent chain, so
// deleting the form does not delete them.
struct Widget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    TabWidget* tabWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QWidget* spacerWidget = nullptr;
    QPushButton* extendedButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* discardButton = nullptr;

    void setup(QWidget* frame)
    {
        if (frame->objectName().isEmpty())
            frame->setObjectName(QStringLiteral("Framework__Widget"));
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        verticalLayout = new QVBoxLayout(frame);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        tabWidget = new TabWidget(frame);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        verticalLayout->addWidget(tabWidget);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(6, 6, 7, 6);

        label = new QLabel(frame);
        label->setObjectName(QStringLiteral("label"));
        // An explicit minimum width replaces the one the text would ask for, so a long help text
        // cannot force the frame wider.
        label->setMinimumSize(1, 0);
        // A help text longer than the bar goes on in a second line instead of being cut off.
        label->setWordWrap(true);
        horizontalLayout->addWidget(label, 1);

        horizontalLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        buttonBox = new QDialogButtonBox(frame);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        horizontalLayout->addWidget(buttonBox);

        // Shown and hidden together with buttonBox, it keeps the page's buttons apart from the
        // frame's own.
        spacerWidget = new QWidget(frame);
        spacerWidget->setObjectName(QStringLiteral("spacerWidget"));
        spacerWidget->setMinimumSize(89, 0);
        spacerWidget->setMaximumSize(89, 15);
        horizontalLayout->addWidget(spacerWidget);

        extendedButton = new QPushButton(frame);
        extendedButton->setObjectName(QStringLiteral("extendedButton"));
        extendedButton->setCheckable(false);
        horizontalLayout->addWidget(extendedButton);

        horizontalLayout->addItem(new QSpacerItem(23, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));

        saveButton = new QPushButton(frame);
        saveButton->setObjectName(QStringLiteral("saveButton"));
        saveButton->setDefault(true);
        horizontalLayout->addWidget(saveButton);

        discardButton = new QPushButton(frame);
        discardButton->setObjectName(QStringLiteral("discardButton"));
        horizontalLayout->addWidget(discardButton);

        // The bar's layout was created without a parent; this gives it its owner.
        verticalLayout->addLayout(horizontalLayout);
    }
};

Widget::Widget(bool extendedAvailable, QWidget* parent)
    : QWidget(parent), ui(new Form), extendedAvailable(extendedAvailable)
{
    ui->setup(this);
    retranslateForm();
    ui->extendedButton->setText(tr("Rozšířené"));

    connect(ui->discardButton, &QPushButton::clicked, this, &Widget::discardClicked);
    connect(ui->saveButton, &QPushButton::clicked, this, &Widget::saveClicked);
    connect(ui->extendedButton, &QPushButton::clicked, this, &Widget::extendedClicked);

    ui->tabWidget->setCurrentIndex(0);

    if (extendedAvailable)
        ui->extendedButton->setCheckable(false);
    else
        ui->extendedButton->hide();

    // Listeners of tabChanged run before the bar shows the new page's buttons.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &Widget::tabChanged);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &Widget::currentTabChanged);

    // The window context lets the shortcut work wherever the focus is in the frame's window.
    nextTabShortcut =
        new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_Tab), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(nextTabShortcut, &QShortcut::activated, ui->tabWidget, &TabWidget::goToNextTab);

    // There is no page yet; currentTabChanged shows both once a page offers buttons.
    ui->buttonBox->hide();
    ui->spacerWidget->hide();

    showMinimized();
}

Widget::~Widget()
{
    delete ui;
}

// The extended button's caption is left out, as it depends on the current view and is set where
// that is known.
void Widget::retranslateForm()
{
    ui->extendedButton->setToolTip(tr("Přepínání vzhledu mezi zjednodušeným a plným zobrazením parametrů"));
    ui->saveButton->setText(tr("Uložit"));
    ui->discardButton->setText(tr("Zrušit"));
}

int Widget::addTab(QWidget* page, Item* item)
{
    // Without an item the page is not added and -1 is returned. Tabs must be added in the order of
    // their items' index(), since retranslate and bindTabState use that number as the tab
    // position.
    if (!item)
        return -1;
    const int index = ui->tabWidget->addTab(page, item->value(true).toString());
    pages.insert(index, page);
    // The first page stays current while the tabs are added.
    ui->tabWidget->setCurrentIndex(0);
    ui->tabWidget->setTabToolTip(index, item->hint(true));
    ui->tabWidget->setToolTipDuration(0);
    return index;
}

// Tab captions and hints come from the items and are read again here; changeEvent renews only the
// frame's own texts and the bar.
void Widget::retranslate(Item* root)
{
    if (!root)
        return;
    const QMap<int, Item*>& children = root->children();
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        const Item* child = it.value();
        if (!child)
            continue;
        ui->tabWidget->setTabText(child->index(), child->value(true).toString());
        ui->tabWidget->setTabToolTip(child->index(), child->hint(true));
    }
}

void Widget::bindTabState(Item* item)
{
    if (!item)
        return;
    // The signal reports later changes only, so the present state is applied directly.
    // Qt::UniqueConnection keeps a repeated call from connecting twice.
    ui->tabWidget->setTabState(item->index(), item->flags());
    connect(item, &Item::stateChanged, ui->tabWidget, &TabWidget::updateState, Qt::UniqueConnection);
}

void Widget::bindState(Item* item)
{
    if (!item)
        return;
    connect(item, &Item::stateChanged, this, &Widget::updateState);
    setItemState(item->flags());
}

void Widget::setSaveEnabled(bool enabled)
{
    ui->saveButton->setEnabled(enabled && !isLocked());
}

void Widget::setDiscardEnabled(bool enabled)
{
    ui->discardButton->setEnabled(enabled && !isLocked());
}

void Widget::setItemState(Item::State flags)
{
    // Only Changed counts here; Invalid and Error do not disable the buttons.
    const bool changed = flags.testFlag(Item::Changed);
    setSaveEnabled(changed);
    setDiscardEnabled(changed);
}

void Widget::setLocked(const QString& reason)
{
    lockReason = reason;
    ui->tabWidget->setEnabled(!isLocked());
    ui->buttonBox->setEnabled(!isLocked());
    ui->label->setStyleSheet(isLocked() ? QStringLiteral("color: red;") : QString());
    // Unlocking does not turn the two buttons on again; that is left to the next item state or an
    // explicit setSaveEnabled or setDiscardEnabled.
    if (isLocked()) {
        ui->saveButton->setEnabled(false);
        ui->discardButton->setEnabled(false);
    }
    // Refills the bar, so that the reason takes the place of the page's help text or gives way to
    // it again.
    currentTabChanged(ui->tabWidget->currentIndex());
}

void Widget::setNotice(const QString& text)
{
    // The label is made for the first text that is not empty and then kept; an empty text later
    // just hides it. Position 0 puts it above the tabs.
    if (!noticeLabel) {
        if (text.isEmpty())
            return;
        noticeLabel = new QLabel(this);
        noticeLabel->setObjectName(QStringLiteral("storedNotice"));
        noticeLabel->setWordWrap(true);
        noticeLabel->setMargin(6);
        noticeLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        ui->verticalLayout->insertWidget(0, noticeLabel);
    }
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
}

QString Widget::notice() const
{
    // isHidden() rather than isVisible(): a notice that is set counts even while the frame itself
    // is not on screen.
    return noticeLabel && !noticeLabel->isHidden() ? noticeLabel->text() : QString();
}

void Widget::closeEditors(bool commit)
{
    // findChildren searches at any depth, so tables nested inside a page are reached too;
    // showExtended and clearSelections handle only pages that are tables themselves.
    for (TableView* view : findChildren<TableView*>())
        view->closeOpenEditor(commit);
}

void Widget::updateState()
{
    // The flags come from the item that sent the signal; a direct call has no sender and changes
    // nothing.
    if (auto* item = qobject_cast<Item*>(sender()))
        setItemState(item->flags());
}

QList<QWidget*> Widget::livePages()
{
    QList<QWidget*> live;
    // Entries whose page has been destroyed are null and are removed on the way, so callers get
    // existing pages only. erase returns the next position, hence the step forward only in the
    // other branch.
    for (auto it = pages.begin(); it != pages.end();) {
        if (it.value().isNull()) {
            it = pages.erase(it);
        } else {
            live.append(it.value().data());
            ++it;
        }
    }
    return live;
}

void Widget::currentTabChanged(int index)
{
    // The tab's own widget: the first tab becomes current before addTab has recorded it.
    QWidget* page = ui->tabWidget->widget(index);
    // TabWidgetBase is not a QObject, so the page is cross-cast with dynamic_cast. With no current
    // tab the page is null, and so is the result.
    auto* base = dynamic_cast<TabWidgetBase*>(page);
    if (!base) {
        // The former page's buttons stay in the hidden box, and buttonsPage still names their
        // owner for the next call that empties it.
        ui->buttonBox->hide();
        ui->spacerWidget->hide();
        ui->label->clear();
        return;
    }

    // The page owns its buttons: hand them back to it when they leave the bar, since the
    // box leaves them without a parent and they would outlive their page.
    const QList<QAbstractButton*> shown = ui->buttonBox->buttons();
    for (QAbstractButton* button : shown) {
        ui->buttonBox->removeButton(button);
        button->hide();
        // A button with no page to return to has no owner left, so it is deleted once control is
        // back in the event loop.
        if (buttonsPage)
            button->setParent(buttonsPage);
        else
            button->deleteLater();
    }
    buttonsPage = page;

    const QList<QAbstractButton*> buttons = base->buttons();
    for (QAbstractButton* button : buttons)
        ui->buttonBox->addButton(button, QDialogButtonBox::ActionRole);
    // A locked frame's bar is the reason's.
    ui->buttonBox->setVisible(!buttons.isEmpty() && !isLocked());
    ui->spacerWidget->setVisible(!buttons.isEmpty() && !isLocked());

    const QString help = isLocked() ? lockReason : base->helpText();
    if (help.isEmpty())
        ui->label->clear();
    else
        ui->label->setText(help);
}

void Widget::showExtended(bool on)
{
    if (!extendedAvailable)
        return;
    const QList<QWidget*> live = livePages();
    for (QWidget* page : live) {
        if (auto* table = qobject_cast<TableView*>(page))
            table->showExtended(on);
    }
    extended = on;
    // The caption names the view that the next click leads to, not the one now shown.
    ui->extendedButton->setText(extended ? tr("Základní") : tr("Rozšířené"));
}

bool Widget::validate()
{
    bool result = true;
    const QList<QWidget*> live = livePages();
    for (QWidget* page : live) {
        if (auto* base = dynamic_cast<TabWidgetBase*>(page)) {
            // A refusal does not end the loop, so each page with the interface is asked; pages
            // without it count as valid.
            if (!base->validate())
                result = false;
        }
    }
    return result;
}

void Widget::extendedClicked()
{
    if (!extendedAvailable)
        return;
    // showExtended updates extended first, so the signal carries the new state.
    showExtended(!extended);
    emit extendedToggled(extended);
}

void Widget::clearSelections()
{
    const QList<QWidget*> live = livePages();
    for (QWidget* page : live) {
        if (auto* table = qobject_cast<TableView*>(page))
            table->clearSelection();
    }
}

void Widget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        ui->extendedButton->setText(extended ? tr("Základní") : tr("Rozšířené"));
        // Has the page's help text fetched again, as it may differ in the new language.
        currentTabChanged(ui->tabWidget->currentIndex());
    }
    QWidget::changeEvent(event);
}

} // namespace Framework

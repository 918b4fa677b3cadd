/*
 * Runs the start dialog: a first page with the main buttons, and a second page whose list serves
 * both for locally found devices and for picking a remote device type. Showing the local page
 * empties the list and announces it with a signal; devices and progress steps are then fed in from
 * outside until the bar reaches 100. Which press handler is connected to the list decides what a
 * click on a row means, and going back to the first page disconnects both. Choices leave as
 * signals carrying a device record, a type, a path or a language code.
 */
#include "initialdialog.h"

#include "configuration.h"
#include "questiondialogform.h"
#include "richtextpushbutton.h"

#include <taskbarprogress.h>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace core {

namespace {
const QString styleResource = QStringLiteral(":/styles/initialDialog.qss");
const QString recentIcon = QStringLiteral(":/icons/Database_Open_Recent.png");

RichTextPushButton* mainButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new RichTextPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(273, 45);
    button->setMaximumHeight(45);
    button->setFlat(true);
    button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

// Reads a row's text back from the label that shows it, turning the rich text into plain text, so
// escaped characters return as they were. Gives an empty text when there is no item or its widget
// is not a label.
QString labelPlainText(QListWidget* list, QListWidgetItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(list->itemWidget(item)) : nullptr;
    if (!label)
        return QString();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}
} // namespace

// Puts the middle of the widget over the middle of its parent, then shows it; without a parent it
// is just shown. With a parent at x 100 and 800 wide, the centre is 500, and a widget 329 wide
// moves to 500 - 164 = 336. The parent has to be a top-level window, because a child's geometry is
// not in screen coordinates.
void showCentered(QWidget* w)
{
    if (!w)
        return;
    if (QWidget* parent = w->parentWidget()) {
        // A layout that fixes the window to its content sets the real size only when
        // it runs; let it run first, or a first show lands off centre.
        w->ensurePolished();
        if (w->layout())
            w->layout()->activate();
        const QRect pg = parent->geometry();
        const int cx = pg.x() + pg.width() / 2;
        const int cy = pg.y() + pg.height() / 2;
        w->move(cx - w->width() / 2, cy - w->height() / 2);
    }
    w->show();
}

// Replaces the widget's whole style sheet, which also applies to its children. If the resource
// cannot be opened, the widget keeps the sheet it had and the result is false.
bool applyInitialDialogStyle(QWidget* widget)
{
    QFile file(styleResource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << QStringLiteral("Unable to open initial dialog style file! ") + styleResource;
        return false;
    }
    widget->setStyleSheet(QTextStream(&file).readAll());
    return true;
}

// Holds pointers to the dialog's widgets without owning them; they belong to their Qt parents.
// Page numbers used in this file follow the order of the addWidget calls below: stackedWidget 0 is
// the button page and 1 the list page, localTopStackedWidget 0 is the reload button and 1 the
// list, localBottomStackedWidget 0 is the progress bar and 1 the back button.
struct InitialDialog::Form
{
    QLabel* questionLabel;
    QStackedWidget* stackedWidget;
    QWidget* initialPage;
    RichTextPushButton* localButton;
    RichTextPushButton* remoteButton;
    RichTextPushButton* offlineButton;
    RichTextPushButton* endButton;
    QWidget* localPage;
    QLabel* errorLabel;
    QStackedWidget* localTopStackedWidget;
    QPushButton* reloadButton;
    QListWidget* listWidget;
    QStackedWidget* localBottomStackedWidget;
    QProgressBar* progressBar;
    QPushButton* localBackButton;
    QPushButton* languagesButton;
    QCheckBox* autoConnectCheckBox;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("core__InitialDialog"));
        dialog->resize(329, 223);
        dialog->setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));
        dialog->setSizeGripEnabled(false);

        auto* top = new QVBoxLayout(dialog);
        // Ties the window size to the content, so the size changes with the pages and texts. This
        // is the kind of layout showCentered has to activate before it measures.
        top->setSizeConstraint(QLayout::SetFixedSize);
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(0);

        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        questionLabel = QuestionDialogForm::addQuestionColumn(dialog, row);

        stackedWidget = new QStackedWidget(dialog);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        stackedWidget->setMinimumHeight(180);

        // Created without a parent; the stack takes ownership when the page is added.
        initialPage = new QWidget;
        initialPage->setObjectName(QStringLiteral("initialPage"));
        auto* initialColumn = new QVBoxLayout(initialPage);
        initialColumn->setContentsMargins(0, 13, 6, 0);
        localButton = mainButton(initialPage, "localButton", ":/icons/disconnect16.png");
        localButton->setMouseTracking(true);
        remoteButton = mainButton(initialPage, "remoteButton", ":/icons/globe.png");
        offlineButton = mainButton(initialPage, "offlineButton", ":/icons/arrow.png");
        endButton = mainButton(initialPage, "endButton", ":/icons/arrow.png");
        for (QWidget* b : {static_cast<QWidget*>(localButton), static_cast<QWidget*>(remoteButton),
                           static_cast<QWidget*>(offlineButton), static_cast<QWidget*>(endButton)})
            initialColumn->addWidget(b);
        stackedWidget->addWidget(initialPage);

        localPage = new QWidget;
        localPage->setObjectName(QStringLiteral("localPage"));
        auto* localColumn = new QVBoxLayout(localPage);
        localColumn->setContentsMargins(0, 13, 6, 0);
        errorLabel = new QLabel(localPage);
        errorLabel->setObjectName(QStringLiteral("errorLabel"));
        errorLabel->setWordWrap(true);
        localColumn->addWidget(errorLabel);

        localTopStackedWidget = new QStackedWidget(localPage);
        localTopStackedWidget->setObjectName(QStringLiteral("localTopStackedWidget"));
        auto* page3 = new QWidget;
        page3->setObjectName(QStringLiteral("page_3"));
        auto* page3Layout = new QVBoxLayout(page3);
        page3Layout->setContentsMargins(0, 0, 0, 0);
        reloadButton = new QPushButton(page3);
        reloadButton->setObjectName(QStringLiteral("reloadButton"));
        page3Layout->addWidget(reloadButton);
        page3Layout->addStretch();
        localTopStackedWidget->addWidget(page3);
        auto* page4 = new QWidget;
        page4->setObjectName(QStringLiteral("page_4"));
        auto* page4Layout = new QVBoxLayout(page4);
        page4Layout->setContentsMargins(0, 0, 0, 0);
        listWidget = new QListWidget(page4);
        listWidget->setObjectName(QStringLiteral("listWidget"));
        // Rows are chosen by pressing, not by selecting: itemPressed is still emitted without a
        // selection, and no row stays highlighted.
        listWidget->setSelectionMode(QAbstractItemView::NoSelection);
        listWidget->setUniformItemSizes(true);
        listWidget->setDropIndicatorShown(false);
        listWidget->setMouseTracking(true);
        listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        page4Layout->addWidget(listWidget);
        localTopStackedWidget->addWidget(page4);
        localColumn->addWidget(localTopStackedWidget);

        localBottomStackedWidget = new QStackedWidget(localPage);
        localBottomStackedWidget->setObjectName(QStringLiteral("localBottomStackedWidget"));
        // The same height for both pages keeps the dialog from jumping when the back button
        // replaces the progress bar.
        localBottomStackedWidget->setFixedHeight(45);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        progressBar = new QProgressBar(page);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setTextVisible(false);
        pageLayout->addWidget(progressBar);
        localBottomStackedWidget->addWidget(page);
        auto* page2 = new QWidget;
        page2->setObjectName(QStringLiteral("page_2"));
        auto* page2Layout = new QVBoxLayout(page2);
        page2Layout->setContentsMargins(0, 0, 0, 0);
        localBackButton = new QPushButton(page2);
        localBackButton->setObjectName(QStringLiteral("localBackButton"));
        localBackButton->setMinimumSize(273, 45);
        localBackButton->setFlat(true);
        localBackButton->setIcon(QIcon(QStringLiteral(":/icons/arrow_back.png")));
        page2Layout->addWidget(localBackButton);
        localBottomStackedWidget->addWidget(page2);
        localColumn->addWidget(localBottomStackedWidget);
        stackedWidget->addWidget(localPage);

        row->addWidget(stackedWidget);
        top->addLayout(row);

        auto* bottom = new QHBoxLayout;
        bottom->setContentsMargins(8, 3, 0, 6);
        bottom->setSpacing(0);
        languagesButton = new QPushButton(dialog);
        languagesButton->setObjectName(QStringLiteral("languagesButton"));
        languagesButton->setFixedSize(23, 16);
        languagesButton->setIcon(QIcon(QStringLiteral(":/icons/lang.png")));
        languagesButton->setIconSize(QSize(23, 16));
        languagesButton->setFlat(true);
        languagesButton->setText(QString());
        // Stays disabled until setLanguages delivers at least one language.
        languagesButton->setEnabled(false);
        bottom->addWidget(languagesButton);
        bottom->addSpacing(14);
        autoConnectCheckBox = new QCheckBox(dialog);
        autoConnectCheckBox->setObjectName(QStringLiteral("autoConnectCheckBox"));
        bottom->addWidget(autoConnectCheckBox);
        bottom->addStretch();
        top->addLayout(bottom);

        retranslateUi(dialog);
    }

    // Sets the fixed texts of the form, at build time and again on a language change. It
    // overwrites errorLabel with the not-found message whatever the label showed before, which
    // changeEvent has to make up for. The main buttons get their texts from retranslateButtons.
    void retranslateUi(QDialog*)
    {
        errorLabel->setText(InitialDialog::tr("Nebylo nalezeno žádné podporované zařízení"));
        reloadButton->setText(InitialDialog::tr("Načíst znovu"));
        localBackButton->setText(InitialDialog::tr("Zpět"));
        autoConnectCheckBox->setText(
            InitialDialog::tr("Při spuštění SW automaticky otevřít připojené zařízení"));
    }
};

// settings may be null: the dialog then remembers no choice, offers no recent files and cannot
// open the file chooser.
InitialDialog::InitialDialog(QSettings* settings, QWidget* parent)
    : QDialog(parent), ui(new Form), languageMenu(this), languageGroup(new QActionGroup(this)),
      offlineMenu(this), remoteMenu(this), settings(settings)
{
    ui->setupUi(this);
    // refreshOfflineMenu reads this limit further down, so it has to be set before that call.
    maxRecent = 4;
    busy = false;
    ui->listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    languageGroup->setExclusive(true);

    connect(ui->localBackButton, &QPushButton::clicked, this, &InitialDialog::showInitial);
    // Connected to the signal, not to reject(): listeners hear rejected, but this click does not
    // itself hide the dialog.
    connect(ui->endButton, &QPushButton::clicked, this, &QDialog::rejected);
    connect(ui->localButton, &QPushButton::clicked, this, &InitialDialog::showLocal);
    connect(ui->reloadButton, &QPushButton::clicked, this, [this] {
        qDebug() << "reload";
        showLocal();
    });
    // languageSelected is both a slot taking an action and a signal taking a text, so the overload
    // has to be named.
    connect(languageGroup, &QActionGroup::triggered, this,
            qOverload<QAction*>(&InitialDialog::languageSelected));
    connect(&offlineMenu, &QMenu::triggered, this, &InitialDialog::offlineMenuSelected);
    connect(&remoteMenu, &QMenu::triggered, this, &InitialDialog::remoteActionClicked);

    retranslateButtons();
    ui->stackedWidget->setCurrentIndex(0);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->languagesButton->setMenu(&languageMenu);

    // The fixed entries must come first and in this number. refreshOfflineMenu deletes everything
    // from index 2 on, and setRemoteRecentConfigurations everything from index 1 on, so another
    // fixed entry means changing the start index and the limit there.
    offlineOpenAction =
        offlineMenu.addAction(QIcon(QStringLiteral(":/icons/Database_Open.png")), tr("Otevřít"));
    offlineCreateAction =
        offlineMenu.addAction(QIcon(QStringLiteral(":/icons/Database_New.png")), tr("Vytvořit"));
    ui->offlineButton->attachMenu(&offlineMenu);
    remoteOpenAction =
        remoteMenu.addAction(QIcon(QStringLiteral(":/icons/Database_Open.png")), tr("Otevřít"));
    ui->remoteButton->attachMenu(&remoteMenu);
    refreshOfflineMenu();
    offlineMenu.setToolTipsVisible(true);
    remoteMenu.setToolTipsVisible(true);

    // Set before the connection below is made, so that loading the value does not write it
    // straight back.
    ui->autoConnectCheckBox->setChecked(settings &&
                                        settings->value(QStringLiteral("autoconnect"), false).toBool());
    // Inside the lambda the member needs this->, because the constructor's parameter of the same
    // name hides it.
    connect(ui->autoConnectCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (this->settings)
            this->settings->setValue(QStringLiteral("autoconnect"), on);
    });
}

// Frees only the struct of pointers; the widgets go with their Qt parents. The destructor has to
// stand where Form is fully defined.
InitialDialog::~InitialDialog()
{
    delete ui;
}

// The factory may give null, so later uses test the pointer first. The range matches the 0 to 100
// of the progress bar.
void InitialDialog::attachTaskbarButton()
{
    taskbarProgress = platform::TaskbarProgressFactory::create(window());
    if (taskbarProgress)
        taskbarProgress->setRange(0, 100);
}

// Keeps the record and adds a row for it. The row holds no link to the record: itemClicked finds
// it again by the serial number, so the layout of type, colon, one separator character and serial
// number must stay in step with the parsing there. Both values are escaped so that characters such
// as < are shown and not read as markup.
void InitialDialog::addFoundDevice(const DeviceInfo& di)
{
    foundDevices.append(di);
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<span style=\" font-size:15pt; font-weight:300;\">") +
                   di.type.toHtmlEscaped() + QStringLiteral(":\t</span>") + di.serialNumber.toHtmlEscaped());
    // Giving the list as parent already appends the item; setItemWidget then takes over the label.
    auto* item = new QListWidgetItem(ui->listWidget);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    ui->listWidget->setItemWidget(item, label);
}

// Finds the record behind a pressed row and announces it. For a type ABC with serial number 12:34,
// the first colon is at index 3; the text after it is the separator and 12:34, and the second mid
// drops the separator. A text without a colon splits into one part and is ignored.
void InitialDialog::itemClicked(QListWidgetItem* item)
{
    const QString text = labelPlainText(ui->listWidget, item);
    if (text.split(QLatin1Char(':'), Qt::SkipEmptyParts).size() < 2)
        return;
    // Everything after the type's ":" and the tab, so that a serial number holding
    // a ":" can still be chosen.
    const QString serial = text.mid(text.indexOf(QLatin1Char(':')) + 1).mid(1);
    // If two records share a serial number, the one added first is sent, whichever row was
    // pressed.
    for (const DeviceInfo& record : qAsConst(foundDevices)) {
        if (record.serialNumber == serial) {
            // Both locks are set before the signal, since a directly connected receiver runs
            // inside the emit. They stop a second choice and keep the dialog from being closed.
            // The list is enabled again when it is next filled, busy is cleared by showInitial.
            ui->listWidget->setEnabled(false);
            busy = true;
            emit localDeviceSelected(record);
            return;
        }
    }
}

// Adds a step to the bar and finishes the search page at 100. After resetLocalPage the bar holds
// -1, so a first step of 30 shows 29.
void InitialDialog::addProgress(quint8 step)
{
    if (taskbarProgress)
        taskbarProgress->setVisible(true);

    const int v = ui->progressBar->value() + step;
    // A step of 0 on a fresh page (value -1) must not wrap round to 255.
    if (v < 0)
        return;
    int value;
    // Overshooting is cut off: 90 plus a step of 20 gives 110 and is shown as 100.
    if (v > 100) {
        value = 100;
        ui->progressBar->setRange(0, 100);
    } else {
        value = static_cast<quint8>(v);
        // At 0 the range stays 0 to 0, which Qt draws as a moving busy bar; the first value above
        // 0 switches to real progress.
        if (value != 0)
            ui->progressBar->setRange(0, 100);
    }

    if (taskbarProgress) {
        taskbarProgress->setValue(value);
        if (value == 100)
            taskbarProgress->setVisible(false);
    }
    ui->progressBar->setValue(value);

    // The back button replaces the bar once the search is over. If devices were found, their list
    // stays on show; otherwise the message and the reload button take its place.
    if (value == 100) {
        ui->localBottomStackedWidget->setCurrentIndex(1);
        if (foundDevices.isEmpty()) {
            // The type prompt leaves its own black; the sheet's red must show.
            typePrompt = false;
            ui->errorLabel->setStyleSheet(QString());
            ui->errorLabel->setText(tr("Nebylo nalezeno žádné podporované zařízení"));
            ui->errorLabel->show();
            ui->localTopStackedWidget->setCurrentIndex(0);
        }
    }
}

// Clears the rows and foundDevices together, because itemClicked looks up a row's record there.
// The bar ends up reset to -1 with an empty range, ready for a new search.
void InitialDialog::resetLocalPage()
{
    typePrompt = false;
    ui->errorLabel->hide();
    ui->listWidget->clear();
    foundDevices.clear();
    ui->progressBar->setValue(0);
    ui->progressBar->reset();
    ui->progressBar->setRange(0, 0);
    if (taskbarProgress)
        taskbarProgress->reset();
}

// Starts a local search, from the first page as well as from the reload button.
void InitialDialog::showLocal()
{
    resetLocalPage();
    ui->listWidget->setEnabled(true);
    ui->localTopStackedWidget->setCurrentIndex(1);
    ui->localBottomStackedWidget->setCurrentIndex(0);
    // Reloading twice must not make one press deliver two selections.
    connect(ui->listWidget, &QListWidget::itemPressed, this, &InitialDialog::itemClicked,
            Qt::UniqueConnection);
    ui->stackedWidget->setCurrentIndex(1);
    ui->progressBar->setRange(0, 0);
    // Emitted last: a receiver may add devices or progress during the call, and the page must
    // already be empty and visible by then.
    emit switchedToLocal();
}

// Leaves the list page. Both press handlers are removed because the two uses share one list; a
// handler left connected would also answer presses in the other use. Clearing busy lets the dialog
// be closed again, and the recent files are read anew.
void InitialDialog::showInitial()
{
    disconnect(ui->listWidget, &QListWidget::itemPressed, this, &InitialDialog::remoteItemClicked);
    disconnect(ui->listWidget, &QListWidget::itemPressed, this, &InitialDialog::itemClicked);
    busy = false;
    ui->stackedWidget->setCurrentIndex(0);
    refreshOfflineMenu();
    emit switchedToInitial();
}

// Turns the list page into a choice of device type. There is nothing to wait for, so the back
// button is shown at once instead of the progress bar. typePrompt records that errorLabel now
// carries a question, for a later language change.
void InitialDialog::showDeviceTypes(QSet<QString> types)
{
    ui->listWidget->setEnabled(true);
    typePrompt = true;
    ui->errorLabel->setStyleSheet(QStringLiteral("color: black"));
    ui->errorLabel->setText(tr("Vyberte typ zařízení:"));
    ui->errorLabel->show();
    ui->localTopStackedWidget->setCurrentIndex(1);
    ui->localBottomStackedWidget->setCurrentIndex(1);
    ui->listWidget->clear();
    connect(ui->listWidget, &QListWidget::itemPressed, this, &InitialDialog::remoteItemClicked,
            Qt::UniqueConnection);
    ui->stackedWidget->setCurrentIndex(1);

    // A set has no stable order; the list should read the same every time.
    QStringList sorted = types.values();
    std::sort(sorted.begin(), sorted.end());
    // The row shows the bare type with no colon or other addition, since remoteItemClicked sends
    // the row's whole text as the type.
    for (const QString& type : qAsConst(sorted)) {
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<span style=\" font-size:15pt; font-weight:300;\">") +
                       type.toHtmlEscaped() + QStringLiteral("</span>"));
        label->setContentsMargins(3, 0, 0, 0);
        auto* item = new QListWidgetItem(ui->listWidget);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        ui->listWidget->setItemWidget(item, label);
    }
}

// Sends the pressed type. Unlike itemClicked, it neither disables the list nor sets busy, so the
// dialog can still be closed afterwards.
void InitialDialog::remoteItemClicked(QListWidgetItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(ui->listWidget->itemWidget(item)) : nullptr;
    if (!label)
        return;
    emit deviceTypeSelected(labelPlainText(ui->listWidget, item));
}

// Shows only the file name and keeps the full path in the tooltip, from which the menu handlers
// read it back; changing the tooltip changes what gets opened. For /data/home.cfg the entry reads
// home.cfg. A path without a slash is shown whole, as lastIndexOf then gives -1 and the cut starts
// at 0.
QAction* InitialDialog::addRecentEntry(QMenu* menu, const QString& path)
{
    QAction* action = menu->addAction(QIcon(recentIcon), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    action->setToolTip(path);
    return action;
}

// Rebuilds the recent files after the two fixed entries.
void InitialDialog::refreshOfflineMenu()
{
    // A copy of the list, so removing actions from the menu does not shift the indexes of the
    // loop.
    const QList<QAction*> actions = offlineMenu.actions();
    for (int i = 2; i < actions.size(); ++i) {
        offlineMenu.removeAction(actions.at(i));
        delete actions.at(i);
    }
    if (!settings)
        return;

    settings->beginGroup(QStringLiteral("Configurations"));
    const QStringList keys = settings->childKeys();
    for (const QString& key : keys) {
        const QString path = settings->value(key).toString();
        // A file that no longer exists is also dropped from the settings. Entries after the limit
        // is reached are not checked.
        if (!QFile::exists(path)) {
            settings->remove(key);
            continue;
        }
        addRecentEntry(&offlineMenu, path);
        // With maxRecent 4 the loop stops at 6 actions, two fixed and four recent. It must leave
        // by break, not by return: without endGroup, later reads such as autoconnect would look
        // inside the Configurations group.
        if (offlineMenu.actions().size() >= 2 + maxRecent)
            break;
    }
    settings->endGroup();
}

// Replaces the recent entries after the one fixed action. The first four paths win, in the order
// given; they are not checked for existence here.
void InitialDialog::setRemoteRecentConfigurations(QStringList paths)
{
    const QList<QAction*> actions = remoteMenu.actions();
    for (int i = 1; i < actions.size(); ++i) {
        remoteMenu.removeAction(actions.at(i));
        delete actions.at(i);
    }
    for (const QString& path : qAsConst(paths)) {
        if (remoteMenu.actions().size() >= 1 + maxRecent)
            break;
        addRecentEntry(&remoteMenu, path);
    }
}

// Turns a menu choice into configurationSelected. An empty path stands for creating a new
// configuration, and that branch leaves the dialog open; an empty result from the chooser
// therefore has to end here without a signal. Recent entries carry their path in the tooltip.
void InitialDialog::offlineMenuSelected(QAction* action)
{
    if (action == offlineOpenAction) {
        if (!settings)
            return;
        const QString path = Configuration::choosePath(*settings, nullptr);
        if (path.isEmpty())
            return;
        // Closed first: a database that cannot be opened shows this dialog again.
        accept();
        emit configurationSelected(path);
    } else if (action == offlineCreateAction) {
        emit configurationSelected(QString());
    } else if (action) {
        accept();
        emit configurationSelected(action->toolTip());
    }
}

// Unlike the offline menu, this never closes the dialog itself, and it passes an empty path on
// when the chooser returns none or there are no settings.
void InitialDialog::remoteActionClicked(QAction* action)
{
    if (action == remoteOpenAction) {
        emit remotePathSelected(settings ? Configuration::choosePath(*settings, nullptr) : QString());
    } else if (action) {
        emit remotePathSelected(action->toolTip());
    }
}

// Rebuilds the language menu. The action's text is the language code itself: checkLanguage
// compares it and languageSelected sends it, so it must not be translated or decorated.
void InitialDialog::setLanguages(QStringList languages, QString current)
{
    // Deleting an action also takes it out of the menu and the group; the list of pointers is
    // emptied right after so that none is deleted twice.
    qDeleteAll(languageActions);
    languageActions.clear();
    languageMenu.clear();

    if (languages.isEmpty()) {
        ui->languagesButton->setEnabled(false);
        return;
    }
    ui->languagesButton->setEnabled(true);
    for (const QString& code : qAsConst(languages)) {
        // With the group as parent the action joins it, which makes the ticks exclusive and routes
        // clicks to languageSelected.
        auto* action = new QAction(code, languageGroup);
        action->setCheckable(true);
        // Ticking from code emits toggled, not triggered, so filling the menu does not announce a
        // language choice.
        action->setChecked(code == current);
        const QString flag = QStringLiteral(":/icons/flags/") + code + QStringLiteral(".png");
        if (QFile::exists(flag))
            action->setIcon(QIcon(flag));
        languageActions.append(action);
        languageMenu.addAction(action);
    }
}

// Moves the tick without announcing a choice. The exclusive group clears the previous tick; a code
// that is not in the menu leaves it where it was.
void InitialDialog::checkLanguage(QString lang)
{
    const QList<QAction*> actions = languageMenu.actions();
    for (QAction* action : actions) {
        if (action->text() == lang)
            action->setChecked(true);
    }
}

void InitialDialog::languageSelected(QAction* action)
{
    if (action)
        emit languageSelected(action->text());
}

void InitialDialog::reject()
{
    // While a chosen device is being taken over, Escape and the close button do nothing.
    if (busy)
        return;
    QDialog::reject();
}

void InitialDialog::retranslateButtons()
{
    // The buttons are re-laid out only while their page is hidden.
    const int shown = ui->stackedWidget->currentIndex();
    if (shown == 0)
        ui->stackedWidget->setCurrentIndex(1);
    ui->localButton->setHtml(RichTextPushButton::titleHtml(tr("Spojit se lokálně"),
                                                           tr("Spojit se se zařízením připojeným kabelem")));
    ui->remoteButton->setHtml(RichTextPushButton::titleHtml(
        tr("Spojit se dálkově"), tr("Připojení prostřednictvím vzdáleného přistupu")));
    ui->offlineButton->setHtml(
        RichTextPushButton::titleHtml(tr("Offline nastavení"), tr("Nastavení bez připojeného zařízení")));
    ui->endButton->setHtml(RichTextPushButton::titleHtml(tr("Konec"), tr("Ukončení programu")));
    // Puts back the page that was visible on entry.
    ui->stackedWidget->setCurrentIndex(shown);
}

// Only the fixed entries have translated texts; recent entries are file names and languages are
// codes.
void InitialDialog::retranslateMenus()
{
    retranslateButtons();
    offlineOpenAction->setText(tr("Otevřít"));
    offlineCreateAction->setText(tr("Vytvořit"));
    remoteOpenAction->setText(tr("Otevřít"));
}

// The form's texts must be set first, because they overwrite the prompt that is then restored.
void InitialDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The form's text of errorLabel is the not-found message; keep the type prompt.
        if (typePrompt)
            ui->errorLabel->setText(tr("Vyberte typ zařízení:"));
        retranslateMenus();
    }
    QDialog::changeEvent(event);
}

void InitialDialog::showEvent(QShowEvent* event)
{
    // The main window's menu writes the same setting while this dialog is hidden.
    if (settings) {
        // Without the blocker, setChecked would emit toggled and write the value just read back to
        // the settings.
        const QSignalBlocker blocker(ui->autoConnectCheckBox);
        ui->autoConnectCheckBox->setChecked(settings->value(QStringLiteral("autoconnect"), false).toBool());
    }
    QDialog::showEvent(event);
}

// Reads the sheet again for the whole dialog; a style set on a single label, such as the black
// type prompt, stays.
void InitialDialog::reloadStyle()
{
    applyInitialDialogStyle(this);
}

} // namespace core

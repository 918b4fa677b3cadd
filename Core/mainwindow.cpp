/*
 * Builds the main window around a plug-in's widget and turns menu, tool bar and tab actions into
 * signals, leaving most decisions to the receivers. setWidget() installs a device's page;
 * setDeviceInfo(), updateInputs() and updateOutputs() fill the header and the status bar, and
 * releaseWidget() clears them for the next device. The flag `connected`, set by
 * setConnectionState(), decides whether reloading is offered in the live view. Closing takes two
 * steps: the first attempt only emits closeSignal, and a later one is accepted while `closing` is
 * set.
 */
#include "mainwindow.h"

#include "aboutdialog.h"
#include "keyboardmodifiers.h"
#include "version.h"
#include "windowtiming.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace core {

namespace {
// Settings group shared by the destructor, restoreAndShow() and clearGeometry().
const char* const geometryGroup = "Geometry";
const char* const logoPath = ":/icons/logo.png";

// Leaves the text empty: retranslate() sets it, so a new action needs a line there too.
QAction* makeAction(QWidget* owner, const char* name, const char* icon = nullptr)
{
    auto* action = new QAction(owner);
    action->setObjectName(QLatin1String(name));
    if (icon)
        action->setIcon(QIcon(QLatin1String(icon)));
    return action;
}

// Callers add their widgets through row->layout(), so the layout made here must stay on the row.
QWidget* makeRow(QWidget* parent, const char* name, int spacing)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}
} // namespace

// settings may be null; its uses are guarded and fall back to defaults. The loader is a member and
// also a child of this window. Members are destroyed before the base class deletes its children,
// so it is not deleted twice.
MainWindow::MainWindow(QSettings* settings, bool autoUpdates, QWidget* parent)
    : QMainWindow(parent), loader(this), ui(std::make_unique<Form>()), settings(settings)
{
    languageGroup = new QActionGroup(this);
    languageGroup->setExclusive(true);

    buildForm();

    tabBar = new QTabBar(ui->historyWrapper);
    tabBar->setObjectName(QStringLiteral("tabBar"));
    tabBar->setUsesScrollButtons(false);
    // The tab positions are fixed: 0 is the live view, 1 the history, 2 the import. retranslate(),
    // historyTabChanged() and showImportView() use these numbers.
    tabBar->addTab(QString());
    tabBar->addTab(QString());
    tabBar->addTab(QString());
    tabBar->setTabEnabled(1, false);
    tabBar->setTabEnabled(2, false);
    tabBar->setCurrentIndex(0);
    tabBar->hide(); // shown once the history or the import view is offered
    ui->historyWrapper->layout()->addWidget(tabBar);
    retranslate();

    // Set before the connections below, so the starting value is not sent out as
    // autoUpdatesToggled.
    ui->actionAutoUpdates->setChecked(autoUpdates);

    connect(ui->actionReloadConfiguration, &QAction::triggered, this, &MainWindow::loadConfigurationSignal);
    connect(ui->actionClose, &QAction::triggered, this, &MainWindow::hardClose);
    // toggled also fires on setChecked(), so setConnectionState() has to block this action's
    // signals. Actions connected through triggered react to the user and not to setChecked().
    connect(ui->actionLocally, &QAction::toggled, this, &MainWindow::locallyToggledSignal);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui->actionSaveAs, &QAction::triggered, this, &MainWindow::saveAs);
    connect(ui->actionDefault, &QAction::triggered, this, &MainWindow::askReset);
    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::hardClose, Qt::UniqueConnection);
    connect(ui->actionImport, &QAction::triggered, this, &MainWindow::configurationImportRequested);
    connect(ui->actionCheckFirmwareUpdate, &QAction::triggered, this, &MainWindow::checkFirmware);
    connect(ui->actionAutoUpdates, &QAction::toggled, this, &MainWindow::autoUpdatesToggled);
    connect(ui->actionRemotely, &QAction::toggled, this, &MainWindow::remotelyToggledSignal);
    connect(ui->actionEnableTooltips, &QAction::triggered, this, &MainWindow::enableTooltipsChanged);
    connect(ui->actionExportEvents, &QAction::triggered, this, &MainWindow::exportHistorySelected);
    connect(ui->actionClearGeometry, &QAction::triggered, this, &MainWindow::clearGeometry);
    connect(ui->actionInstalationInfo, &QAction::triggered, this, &MainWindow::showInstalationInfo);
    connect(ui->actionExport, &QAction::triggered, this, &MainWindow::configurationExportRequested);
    connect(ui->actionOpenSingleDeviceOnStart, &QAction::triggered, this, &MainWindow::storeAutoconnect);
    // The start dialog's check box writes the same setting; show what is stored.
    connect(ui->menuMorvane, &QMenu::aboutToShow, this, [this] {
        // The constructor's parameter has the same name and is not captured, so the member is
        // reached through `this`.
        if (this->settings)
            ui->actionOpenSingleDeviceOnStart->setChecked(
                this->settings->value(QStringLiteral("autoconnect"), false).toBool());
    });
    // Connected after the tabs were added, because adding the first one already changes the
    // current index and would be taken for a choice.
    connect(tabBar, &QTabBar::currentChanged, this, &MainWindow::historyTabChanged);

    buildStatusBar();
    activateWindow();

    // Without a stored value, tooltips are on and the automatic opening of a device is off.
    ui->actionEnableTooltips->setChecked(settings ? settings->value("showTooltips", true).toBool() : true);
    ui->actionExportEvents->setEnabled(false);
    ui->actionExport->setVisible(false);
    ui->actionOpenSingleDeviceOnStart->setChecked(settings ? settings->value("autoconnect", false).toBool()
                                                           : false);

    loader.attachTaskbar(this);
}

MainWindow::~MainWindow()
{
    // Written only after setWidget() has installed a page, so a window that never showed a device
    // does not replace the stored place. restoreAndShow() reads the same key.
    if (widgetShown && settings) {
        settings->beginGroup(QLatin1String(geometryGroup));
        settings->setValue(objectName(), saveGeometry());
        settings->endGroup();
    }
}

void MainWindow::buildForm()
{
    // The name is also the settings key of the stored geometry; renaming the window loses the
    // user's saved place.
    setObjectName(QStringLiteral("core__MainWindow"));
    resize(900, 600);
    setWindowIcon(QIcon(QLatin1String(logoPath)));

    Form& f = *ui;
    f.actionOpen = makeAction(this, "actionOpen", ":/icons/Database_Open.png");
    f.actionReloadConfiguration =
        makeAction(this, "actionReloadConfiguration", ":/icons/icon_refresh_16.png");
    f.actionClose = makeAction(this, "actionClose", ":/icons/exit.png");
    f.actionLocally = makeAction(this, "actionLocally", ":/icons/connect16.png");
    f.actionLocally->setCheckable(true);
    f.actionAbout = makeAction(this, "actionAbout", logoPath);
    f.actionSave = makeAction(this, "actionSave", ":/icons/Database_Save.png");
    f.actionSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    f.actionSaveAs = makeAction(this, "actionSaveAs", ":/icons/Database_Save.png");
    f.actionDefault = makeAction(this, "actionDefault", ":/icons/default.png");
    f.actionExit = makeAction(this, "actionExit", ":/icons/exit.png");
    // As a shortcut this goes to hardClose() and not to closeEvent(). Both emit closeSignal with
    // the same value.
    f.actionExit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    f.actionImport = makeAction(this, "actionImport", ":/icons/load_text.png");
    f.actionCheckFirmwareUpdate = makeAction(this, "actionCheckFirmwareUpdate");
    f.actionAutoUpdates = makeAction(this, "actionAutoUpdates");
    f.actionAutoUpdates->setCheckable(true);
    f.actionRemotely = makeAction(this, "actionRemotely", ":/icons/globe.png");
    f.actionRemotely->setCheckable(true);
    f.actionEnableTooltips = makeAction(this, "actionEnableTooltips");
    f.actionEnableTooltips->setCheckable(true);
    f.actionExportEvents = makeAction(this, "actionExportEvents", ":/icons/export.png");
    f.actionClearGeometry = makeAction(this, "actionClearGeometry");
    f.actionInstalationInfo = makeAction(this, "actionInstalationInfo", ":/icons/favorites16_h.png");
    f.actionExport = makeAction(this, "actionExport", ":/icons/export.png");
    f.actionOpenSingleDeviceOnStart = makeAction(this, "actionOpenSingleDeviceOnStart");
    f.actionOpenSingleDeviceOnStart->setCheckable(true);

    // Central area: the header row with the device label and the view tabs, then the pages.
    f.centralwidget = new QWidget(this);
    f.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    auto* column = new QVBoxLayout(f.centralwidget);
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 1);

    f.historyWrapper = new QWidget(f.centralwidget);
    f.historyWrapper->setObjectName(QStringLiteral("historyWrapper"));
    f.historyWrapper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* headerRow = new QHBoxLayout(f.historyWrapper);
    headerRow->setSpacing(0);
    headerRow->setContentsMargins(6, 0, 0, 0);
    f.instalationLabel = new QLabel(f.historyWrapper);
    f.instalationLabel->setObjectName(QStringLiteral("instalationLabel"));
    QFont bold = f.instalationLabel->font();
    bold.setBold(true);
    bold.setWeight(75);
    f.instalationLabel->setFont(bold);
    // The label takes the spare width, which pushes the tab bar, added later by the constructor,
    // to the right edge.
    f.instalationLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    headerRow->addWidget(f.instalationLabel);
    column->addWidget(f.historyWrapper);

    f.stackedWidget = new QStackedWidget(f.centralwidget);
    f.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // An empty page keeps the stack filled while no device is open. setWidget() inserts the
    // plug-in's widget in front of it at index 0, and this page shows again when that widget is
    // deleted.
    f.page = new QWidget();
    f.page->setObjectName(QStringLiteral("page"));
    f.page->setContentsMargins(0, 0, 0, 0);
    f.stackedWidget->addWidget(f.page);
    column->addWidget(f.stackedWidget);
    setCentralWidget(f.centralwidget);

    f.menubar = new QMenuBar(this);
    f.menubar->setObjectName(QStringLiteral("menubar"));
    f.menubar->setGeometry(QRect(0, 0, 900, 21));
    f.menuFile = new QMenu(f.menubar);
    f.menuFile->setObjectName(QStringLiteral("menuFile"));
    f.menuZa_zen = new QMenu(f.menubar);
    f.menuZa_zen->setObjectName(QStringLiteral("menuZa_zen"));
    f.menuMorvane = new QMenu(f.menubar);
    f.menuMorvane->setObjectName(QStringLiteral("menuMorvane"));
    setMenuBar(f.menubar);

    f.menubar->addAction(f.menuFile->menuAction());
    f.menubar->addAction(f.menuZa_zen->menuAction());
    f.menubar->addAction(f.menuMorvane->menuAction());
    f.menuFile->addAction(f.actionSave);
    f.menuFile->addAction(f.actionSaveAs);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionImport);
    f.menuFile->addAction(f.actionExport);
    f.menuFile->addAction(f.actionExportEvents);
    f.menuFile->addSeparator();
    f.menuFile->addAction(f.actionExit);
    f.menuZa_zen->addAction(f.actionDefault);
    f.menuZa_zen->addAction(f.actionCheckFirmwareUpdate);
    f.menuZa_zen->addAction(f.actionInstalationInfo);
    f.menuMorvane->addSeparator();
    // setLanguages() inserts the language entries and their separator in front of this action, so
    // it has to stay in this menu.
    f.menuMorvane->addAction(f.actionAutoUpdates);
    f.menuMorvane->addAction(f.actionOpenSingleDeviceOnStart);
    f.menuMorvane->addAction(f.actionEnableTooltips);
    f.menuMorvane->addAction(f.actionClearGeometry);
    f.menuMorvane->addSeparator();
    f.menuMorvane->addAction(f.actionAbout);

    f.toolBar = new QToolBar(this);
    f.toolBar->setObjectName(QStringLiteral("toolBar"));
    f.toolBar->setMovable(false);
    f.toolBar->setFloatable(false);
    f.toolBar->setIconSize(QSize(16, 16));
    f.toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, f.toolBar);
    f.toolBar->addAction(f.actionReloadConfiguration);
    f.toolBar->addAction(f.actionLocally);
    f.toolBar->addAction(f.actionRemotely);
    f.toolBar->addSeparator();
    f.toolBar->addAction(f.actionClose);

    f.statusbar = new QStatusBar(this);
    f.statusbar->setObjectName(QStringLiteral("statusbar"));
    f.statusbar->setMinimumHeight(20);
    setStatusBar(f.statusbar);
}

// Sets the texts that depend on the language. The device label and the status bar hold device data
// and are left alone.
void MainWindow::retranslate()
{
    Form& f = *ui;
    setWindowTitle(tr("Morvane"));
    f.actionOpen->setText(tr("Otevřít nastavení"));
    f.actionReloadConfiguration->setText(tr("Načti"));
    f.actionClose->setText(tr("Konec"));
    f.actionLocally->setText(tr("Online"));
    f.actionLocally->setToolTip(tr("Online"));
    f.actionAbout->setText(tr("O programu"));
    f.actionSave->setText(tr("&Uložit nastavení"));
    f.actionSaveAs->setText(tr("U&ložit nastavení jako"));
    f.actionDefault->setText(tr("Resetovat do výrobního nastavení"));
    f.actionExit->setText(tr("&Konec"));
    f.actionImport->setText(tr("&Import"));
    f.actionCheckFirmwareUpdate->setText(tr("Aktualizovat firmware"));
    f.actionAutoUpdates->setText(tr("Automatické aktualizace"));
    f.actionRemotely->setText(tr("Internet"));
    f.actionEnableTooltips->setText(tr("Zobrazovat bublinovou nápovědu"));
    f.actionExportEvents->setText(tr("E&xport událostí"));
    f.actionClearGeometry->setText(tr("Výchozí vzhled"));
    f.actionInstalationInfo->setText(tr("Informace o instalaci"));
    f.actionExport->setText(tr("Export"));
    f.actionOpenSingleDeviceOnStart->setText(tr("Při spuštění SW automaticky otevřít připojené zařízení"));
    f.menuFile->setTitle(tr("&Soubor"));
    f.menuZa_zen->setTitle(tr("&Zařízení"));
    f.menuMorvane->setTitle(QStringLiteral("Mor&vane"));
    if (tabBar) {
        tabBar->setTabText(0, tr("Aktuální"));
        tabBar->setTabText(1, tr("Historie"));
        tabBar->setTabText(2, tr("Import"));
    }
}

// Creates the status bar parts empty. The two indicator rows get their buttons from
// setDeviceInfo(), and the traffic counters get their values from addTraffic().
void MainWindow::buildStatusBar()
{
    QStatusBar* bar = ui->statusbar;

    statusFrame = new QFrame(bar);
    statusFrame->setObjectName(QStringLiteral("statusFrame"));
    infoLabel = new QLabel(bar);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    inputsWidget = makeRow(bar, "inputsWidget", 0);
    outputsWidget = makeRow(bar, "outputsWidget", 0);

    trafficWidget = makeRow(bar, "trafficWidget", 5);
    auto* downArrow = new QLabel(trafficWidget);
    downArrow->setPixmap(QPixmap(QStringLiteral(":/icons/downArrow.png")));
    downloadLabel = new QLabel(QStringLiteral("0 KB"), trafficWidget);
    downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    auto* upArrow = new QLabel(trafficWidget);
    upArrow->setPixmap(QPixmap(QStringLiteral(":/icons/upArrow.png")));
    uploadLabel = new QLabel(QStringLiteral("0 KB"), trafficWidget);
    uploadLabel->setObjectName(QStringLiteral("uploadLabel"));
    trafficWidget->layout()->addWidget(downArrow);
    trafficWidget->layout()->addWidget(downloadLabel);
    trafficWidget->layout()->addWidget(upArrow);
    trafficWidget->layout()->addWidget(uploadLabel);
    trafficWidget->hide(); // until the first datagram is counted

    activityIndicator = new QLabel(bar);
    activityIndicator->setObjectName(QStringLiteral("activityIndicator"));
    activityIndicator->setFixedSize(15, 15);
    activityIndicator->setScaledContents(true);

    bar->addPermanentWidget(statusFrame);
    bar->addPermanentWidget(infoLabel);
    bar->addPermanentWidget(inputsWidget);
    bar->addPermanentWidget(outputsWidget);
    bar->addPermanentWidget(trafficWidget);
    bar->addPermanentWidget(activityIndicator);
}

// Inactive is green, warning orange, active red and unknown grey. The sheet is begun before the
// switch and left open in the middle of the gradient; the chosen case adds the colours and closes
// it. A new state therefore needs its own case, or the sheet stays incomplete.
void MainWindow::setIoButtonStyle(QPushButton* button, IoState state)
{
    QFont font = button->font();
    font.setWeight(75);
    button->setFont(font);
    QString sheet = QStringLiteral("padding-left: 1px; padding-right: 1px; background: qlineargradient(x0:1, "
                                   "y0:0.5, x1:0, y1:0.5, stop:0 ");
    switch (state) {
    case IoStateInactive:
        sheet += QStringLiteral("#68FF69, stop:1 #C0FFC1);");
        break;
    case IoStateWarning:
        sheet += QStringLiteral("#C27409, stop:1 #F5A12D);");
        break;
    case IoStateActive:
        sheet += QStringLiteral("#FF6968, stop:1 #FFC1C0);");
        break;
    case IoStateUnknown:
        sheet += QStringLiteral("#E7E7E7, stop:1 #BBBBBB);");
        break;
    }
    button->setStyleSheet(sheet);
}

// Pads a single decimal to two: 12.5 becomes "12.50 KB" and 1.46 stays "1.46 KB". A whole number
// has no second part after the split and stays as it is, so 3 becomes "3 KB". Six significant
// digits are kept, so 12345.67 is shown as "12345.70 KB".
QString MainWindow::trafficText(double kilobytes)
{
    QStringList parts = QString::number(kilobytes, 'g', 6).split(QLatin1Char('.'));
    if (parts.size() > 1 && parts[1].size() < 2)
        parts[1] += QLatin1Char('0');
    return parts.join(QLatin1Char('.')) + QStringLiteral(" KB");
}

void MainWindow::setWidget(QWidget* w)
{
    // Null is ignored and leaves the present page in place.
    if (!w)
        return;
    pluginWidget = w;
    widgetShown = true;
    // Only a widget its plug-in hid on purpose stays hidden; a fresh widget is shown as the page.
    const bool hidden = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
    // The hidden state is read before this line because adding a widget to a stack changes its
    // visibility. The stack also becomes the widget's parent.
    ui->stackedWidget->insertWidget(0, w);
    ui->stackedWidget->setCurrentIndex(0);
    w->setHidden(hidden);
}

void MainWindow::releaseWidget()
{
    // The deletion waits for the event loop, so the widget outlives a signal handler of its own
    // that may have led here.
    if (pluginWidget)
        pluginWidget->deleteLater();
    pluginWidget = nullptr;

    // The next device work starts in the actual view, as the first one did; the plug-in that
    // is leaving is not told.
    {
        const QSignalBlocker quiet(tabBar);
        tabBar->setCurrentIndex(0);
        tabBar->setTabEnabled(1, false);
        tabBar->setTabEnabled(2, false);
        tabBar->hide();
    }

    // The next device work must not show this device's identity.
    ui->instalationLabel->clear();
    // setDeviceInfo() writes the type only while the label is empty, so clearing label and header
    // together is what lets the next device's type in. Otherwise setConfigurationPath() would put
    // the old type before the new file name.
    deviceHeader.clear();
    infoLabel->clear();
    clearIndicators(inputButtons);
    clearIndicators(outputButtons);
}

// Deleting a button also takes it out of its row's layout. The list is emptied right after, since
// its pointers are no longer valid.
void MainWindow::clearIndicators(QList<QPushButton*>& buttons)
{
    qDeleteAll(buttons);
    buttons.clear();
}

void MainWindow::rebuildIndicators(QWidget* row, QList<QPushButton*>& buttons,
                                   const QMap<QString, IoState>& states)
{
    clearIndicators(buttons);
    // A QMap is walked in key order, not in the order of insertion: the keys "1", "2" and "10"
    // give buttons in the order 1, 10, 2. The state lists for updateInputs() and updateOutputs()
    // must follow this same order, as they carry no names.
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        auto* button = new QPushButton(it.key(), row);
        buttons.append(button);
        setIoButtonStyle(button, it.value());
        row->layout()->addWidget(button);
    }
}

void MainWindow::setDeviceInfo(DeviceInfo di)
{
    // Only the first info after releaseWidget() sets the type. Later ones must not overwrite the
    // label, which may hold the configuration's file name by then.
    if (ui->instalationLabel->text().isEmpty()) {
        ui->instalationLabel->setText(di.type);
        deviceHeader = di.type;
    }

    // Missing parts are left out: firmware "1.2" and serial number "77" without a hardware version
    // give " FW: 1.2 SN: 77 ". If all three are empty, the earlier text stays.
    if (!di.firmwareVersion.isEmpty() || !di.hardwareVersion.isEmpty() || !di.serialNumber.isEmpty()) {
        QString text;
        if (!di.firmwareVersion.isEmpty())
            text = QStringLiteral(" FW: ") + di.firmwareVersion + QLatin1Char(' ');
        if (!di.hardwareVersion.isEmpty())
            text += QStringLiteral("HW: ") + di.hardwareVersion + QLatin1Char(' ');
        if (!di.serialNumber.isEmpty())
            text += QStringLiteral("SN: ") + di.serialNumber + QLatin1Char(' ');
        infoLabel->setText(text);
    }

    // An empty map means no news about the inputs: the buttons already there are kept. The same
    // goes for the outputs below.
    if (!di.inputs.isEmpty())
        rebuildIndicators(inputsWidget, inputButtons, di.inputs);
    if (!di.outputs.isEmpty())
        rebuildIndicators(outputsWidget, outputButtons, di.outputs);
}

void MainWindow::applyStates(const QList<QPushButton*>& buttons, const QList<IoState>& states)
{
    // States are matched to buttons by position, so a list of another length cannot be assigned
    // and is dropped as a whole. Four buttons and three states change nothing.
    if (states.isEmpty() || states.size() != buttons.size())
        return;
    for (int i = 0; i < buttons.size(); ++i)
        setIoButtonStyle(buttons[i], states[i]);
}

void MainWindow::updateInputs(QList<IoState> states)
{
    applyStates(inputButtons, states);
}

void MainWindow::updateOutputs(QList<IoState> states)
{
    applyStates(outputButtons, states);
}

void MainWindow::setConnectionState(ConnectionState state)
{
    // A value outside the three known states is ignored before anything has been touched.
    if (state != ConnectionNone && state != ConnectionLocal && state != ConnectionRemote)
        return;
    // The check marks below only report the state. Without the blockers, setChecked() would emit
    // the toggled signals as if the user had asked to connect or disconnect.
    const QSignalBlocker localBlocker(ui->actionLocally);
    const QSignalBlocker remoteBlocker(ui->actionRemotely);
    connected = state != ConnectionNone;
    ui->actionLocally->setChecked(state == ConnectionLocal);
    ui->actionRemotely->setChecked(state == ConnectionRemote);
    ui->actionReloadConfiguration->setEnabled(connected);
    // Resetting the device and updating its firmware are offered only over the local connection.
    ui->actionDefault->setEnabled(state == ConnectionLocal);
    ui->actionCheckFirmwareUpdate->setEnabled(state == ConnectionLocal);
    inputsWidget->setVisible(connected);
    outputsWidget->setVisible(connected);
    // A cable connection shows no traffic. For the other states the row is left as it is, and
    // addTraffic() shows it with the next count.
    if (state == ConnectionLocal)
        trafficWidget->hide();
}

void MainWindow::setConfigurationPath(QString path)
{
    // Keeps what follows the last '/': "C:/data/home.db" has it at index 7, so mid(8) gives
    // "home.db". Without a slash lastIndexOf() returns -1, and mid(0) keeps the whole text. The
    // type comes from deviceHeader and not from the label, so repeated calls do not pile up names.
    ui->instalationLabel->setText(deviceHeader + QStringLiteral(":\t") + path.mid(path.lastIndexOf('/') + 1));
}

void MainWindow::setLanguages(QStringList languages, QString current)
{
    // Deleting an action also removes it from the menu and its group, so the function can be
    // called again with a new list. On the first call there is nothing to delete.
    qDeleteAll(languageActions);
    languageActions.clear();
    delete languageSeparator;
    languageSeparator = nullptr;

    for (const QString& code : languages) {
        // With the group as its parent, the action joins it at once. The group is exclusive, so
        // one language at most is checked.
        auto* action = new QAction(code, languageGroup);
        action->setCheckable(true);
        const QString flag = QStringLiteral(":/icons/flags/") + code + QStringLiteral(".png");
        // A language without a flag picture stays in the menu, just without an icon.
        if (QFile::exists(flag))
            action->setIcon(QIcon(flag));
        action->setChecked(code == current);
        connect(action, &QAction::triggered, this, &MainWindow::languageActionToggled);
        languageActions.append(action);
    }
    ui->menuMorvane->insertActions(ui->actionAutoUpdates, languageActions);
    languageSeparator = ui->menuMorvane->insertSeparator(ui->actionAutoUpdates);
}

void MainWindow::setLanguage(QString lang)
{
    if (lang.isEmpty())
        return;
    for (QAction* action : qAsConst(languageActions)) {
        // Checking this action unchecks the previous one through the exclusive group. A language
        // that is not in the menu leaves the present choice as it is.
        if (action->text() == lang) {
            disconnect(action, &QAction::triggered, this, &MainWindow::languageActionToggled);
            action->setChecked(true);
            connect(action, &QAction::triggered, this, &MainWindow::languageActionToggled);
            return;
        }
    }
}

void MainWindow::disableLanguages(QSet<QString> blacklist)
{
    // Sets each action anew, so a language missing from a later set is enabled again, and an empty
    // set enables them all.
    for (QAction* action : qAsConst(languageActions))
        action->setEnabled(!blacklist.contains(action->text()));
}

void MainWindow::languageActionToggled(bool checked)
{
    // The language actions share this slot, so sender() tells which one was clicked. It is null
    // when the slot is called directly, and then nothing is sent.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (checked)
        emit languageSelected(action->text());
}

void MainWindow::flashIndicator()
{
    if (!activityIndicator)
        return;
    QLabel* light = activityIndicator;
    // The label is given as context, so the timer does not call the lambda once the label is gone.
    // Flashes are not joined: a second one that starts while the light is on is cleared by the
    // first one's timer.
    QTimer::singleShot(WindowTiming::current().flashMs, light, [light] { light->clear(); });
    light->setPixmap(QPixmap(QLatin1String(logoPath)));
}

void MainWindow::addTraffic(double& total, QLabel* label, qint64 bytes)
{
    // The first count after the row was hidden brings it back. The totals are not reset by hiding,
    // so counting goes on from the earlier value.
    if (trafficWidget->isHidden())
        trafficWidget->show();
    // Kilobytes cut, not rounded, to two decimals.
    total += std::trunc(static_cast<double>(bytes) / 1024.0 * 100.0) / 100.0;
    // Each call is cut on its own before it is added: 1500 bytes are 1.4648 KB and add 1.46, while
    // 10 bytes are 0.0098 KB and add 0.
    label->setText(trafficText(total));
}

void MainWindow::addDownloaded(qint64 bytes)
{
    addTraffic(downloadedKb, downloadLabel, bytes);
}

void MainWindow::addUploaded(qint64 bytes)
{
    addTraffic(uploadedKb, uploadLabel, bytes);
}

void MainWindow::restoreAndShow()
{
    // A window shown again must ask again: with the flag left set, closeEvent() would accept the
    // next close without emitting closeSignal.
    closing = false;
    QByteArray geometry;
    if (settings) {
        settings->beginGroup(QLatin1String(geometryGroup));
        geometry = settings->value(objectName(), QByteArray()).toByteArray();
        settings->endGroup();
    }
    // The stored data is checked first, because restoring it could give a window too small to use
    // or out of sight. If either step fails, the window opens maximized.
    if (usableGeometry(geometry) && restoreGeometry(geometry)) {
        show();
    } else {
        qDebug() << "Unable to restore geometry";
        showMaximized();
    }
    if (loader.isVisible()) {
        // Centre the overlay over the window's new place.
        loader.hide();
        // The plain hide() above leaves the overlay wanted and its list of open dialogs intact, so
        // this call only places and shows it again, unless a dialog is open.
        loader.showOverlay();
    }
}

bool MainWindow::usableGeometry(const QByteArray& geometry) const
{
    // Read as restoreGeometry() reads it: the frame, then the normal geometry.
    QDataStream stream(geometry);
    // Fixes the encoding of the values read below; it must match the one the geometry was written
    // with.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    stream >> magic >> major >> minor >> frame >> normal;
    // An empty or shortened array runs out of data and sets the stream's status. This also covers
    // the first start, when nothing is stored and the default is an empty array.
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB)
        return false;
    // A run without a window manager stores a few pixels, and a screen may be gone since.
    const QSize minimum = minimumSize().expandedTo(minimumSizeHint());
    if (normal.width() < minimum.width() || normal.height() < minimum.height()) {
        qDebug() << "Stored geometry below the window's minimum size" << normal;
        return false;
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Any overlap with one screen's usable area is enough, so a window partly outside is still
        // restored.
        if (screen->availableGeometry().intersects(frame))
            return true;
    }
    qDebug() << "Stored geometry off every screen" << frame;
    return false;
}

// For a close request that was not carried out: after this, the next attempt emits closeSignal
// again instead of being ignored or accepted at once.
void MainWindow::clearClosing()
{
    closing = false;
}

void MainWindow::setAutoUpdatesChecked(bool on)
{
    // A real change emits autoUpdatesToggled, just as a click does; setting the value it already
    // has emits nothing.
    ui->actionAutoUpdates->setChecked(on);
}

void MainWindow::showActualView()
{
    tabBar->setCurrentIndex(0);
    // If tab 0 is already current, the tab bar emits no change and historyTabChanged() does not
    // run, so the reload action is set here as well.
    ui->actionReloadConfiguration->setEnabled(connected);
}

void MainWindow::showImportView()
{
    // Before the switch: a plug-in whose import fails turns back to the live view from within it.
    ui->actionReloadConfiguration->setEnabled(false);
    tabBar->setCurrentIndex(2);
}

int MainWindow::currentTabIndex() const
{
    return tabBar->currentIndex();
}

void MainWindow::setTitleSource(ConfigurationSource source)
{
    // A version text of "1_4" with an offline source gives "Morvane 1.4 [offline]".
    QString name =
        QStringLiteral("Morvane ") + QString::fromLatin1(versionText).replace('_', '.') + QLatin1Char(' ');
    switch (source) {
    case SourceLocal:
        name += QLatin1Char('[') + tr("po USB") + QLatin1Char(']');
        break;
    case SourceRemote:
        name += QLatin1Char('[') + tr("vzdálený") + QLatin1Char(']');
        break;
    case SourceOffline:
        name += QLatin1Char('[') + tr("offline") + QLatin1Char(']');
        break;
    // Any other source gets the name and version without brackets.
    default:
        break;
    }
    QGuiApplication::setApplicationDisplayName(name);
}

// Runs for clicks and for setCurrentIndex() alike, so showActualView() and showImportView() also
// reach the plug-in through the signals below. Reloading is meant for the live view and is turned
// off in the other two.
void MainWindow::historyTabChanged(int index)
{
    switch (index) {
    case 0:
        // Back from the history or the import: the reload follows the connection.
        ui->actionReloadConfiguration->setEnabled(connected);
        emit actualSelected();
        break;
    case 1:
        ui->actionReloadConfiguration->setEnabled(false);
        emit historySelected();
        break;
    case 2:
        ui->actionReloadConfiguration->setEnabled(false);
        emit importSelected();
        break;
    default:
        break;
    }
}

void MainWindow::save()
{
    // The argument tells the two requests apart: false for a plain save, true for "save as".
    emit configurationSaveRequest(false);
}

void MainWindow::saveAs()
{
    emit configurationSaveRequest(true);
}

void MainWindow::showAbout()
{
    AboutDialog dialog;
    dialog.exec();
}

void MainWindow::hardClose()
{
    if (closing)
        return;
    // Set before the signal, because a receiver may call close() from within it, and closeEvent()
    // must then accept. It also makes repeated clicks on exit do nothing until the flag is
    // cleared.
    closing = true;
    emit closeSignal(!platform::onlyShiftHeld());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Second pass: the close was already announced, by hardClose() or by an earlier event, so the
    // window may go now.
    if (closing) {
        event->accept();
        return;
    }
    closing = true;
    // First pass: the window stays open, and the receiver of closeSignal decides whether it
    // closes. If it does not, clearClosing() has to be called before the user can ask again.
    event->ignore();
    // Shift alone returns to the start dialog; anything else ends the program.
    emit closeSignal(!platform::onlyShiftHeld());
}

void MainWindow::clearGeometry()
{
    // Only adds a flag beside the stored geometry. The entry itself is not removed, and the
    // running window keeps its size and place, as the message tells the user.
    if (settings) {
        settings->beginGroup(QLatin1String(geometryGroup));
        settings->setValue(QStringLiteral("reset"), true);
        settings->endGroup();
    }
    QMessageBox::information(this, tr("Informace"), tr("Změny se projeví s příštím startem aplikace"),
                             QMessageBox::Ok);
}

void MainWindow::askReset()
{
    QMessageBox box(QMessageBox::Question, tr("Otázka"), tr("Opravdu chcete resetovat nastavení zařízení?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Any answer but Yes ends here without a signal, so the device is left as it is.
    if (box.exec() == QMessageBox::Yes)
        emit configurationResetRequested();
}

void MainWindow::storeAutoconnect(bool on)
{
    // Connected to triggered, so it runs on the user's click and not when the menu refreshes the
    // check mark from the settings.
    if (settings)
        settings->setValue(QStringLiteral("autoconnect"), on);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Sent by Qt when a translator is installed or removed. The base class still gets the event,
    // as it handles other changes too.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

} // namespace core

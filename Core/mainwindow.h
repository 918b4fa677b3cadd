#pragma once

#include "deviceinfo.h"
#include "loader.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTabBar;

namespace core {

// The window for work on a device: the plug-in's widget in the middle, view tabs above it,
// menus and tool bar for the commands, a status bar with the device's identity, indicators,
// tunnel traffic and an activity light. Lives for the whole run.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Whether a unit is reached: only then has "Načti" something to read.
    bool isConnected() const { return connected; }

    // Actions, menus and widgets that the hub reaches directly.
    struct Form
    {
        QAction* actionOpen = nullptr;
        QAction* actionReloadConfiguration = nullptr;
        QAction* actionClose = nullptr;
        QAction* actionLocally = nullptr;
        QAction* actionAbout = nullptr;
        QAction* actionSave = nullptr;
        QAction* actionSaveAs = nullptr;
        QAction* actionDefault = nullptr;
        QAction* actionExit = nullptr;
        QAction* actionImport = nullptr;
        QAction* actionCheckFirmwareUpdate = nullptr;
        QAction* actionAutoUpdates = nullptr;
        QAction* actionRemotely = nullptr;
        QAction* actionEnableTooltips = nullptr;
        QAction* actionExportEvents = nullptr;
        QAction* actionClearGeometry = nullptr;
        QAction* actionInstalationInfo = nullptr;
        QAction* actionExport = nullptr;
        QAction* actionOpenSingleDeviceOnStart = nullptr;
        QMenuBar* menubar = nullptr;
        QMenu* menuFile = nullptr;
        QMenu* menuZa_zen = nullptr;
        QMenu* menuMorvane = nullptr;
        QToolBar* toolBar = nullptr;
        QStatusBar* statusbar = nullptr;
        QWidget* centralwidget = nullptr;
        QWidget* historyWrapper = nullptr;
        QLabel* instalationLabel = nullptr;
        QStackedWidget* stackedWidget = nullptr;
        QWidget* page = nullptr;
    };

    MainWindow(QSettings* settings, bool autoUpdates, QWidget* parent = nullptr);
    ~MainWindow() override;

    const Form& form() const { return *ui; }
    Loader& overlay() { return loader; }
    QTabBar* viewTabBar() const { return tabBar; }

    void setWidget(QWidget* w);
    void releaseWidget();
    void setDeviceInfo(DeviceInfo di);
    void updateInputs(QList<IoState> states);
    void updateOutputs(QList<IoState> states);
    void setConnectionState(ConnectionState state);
    void setConfigurationPath(QString path);
    void setLanguages(QStringList languages, QString current);
    void setLanguage(QString lang);
    void disableLanguages(QSet<QString> blacklist);
    void flashIndicator();
    void addDownloaded(qint64 bytes);
    void addUploaded(qint64 bytes);
    void restoreAndShow();
    void clearClosing();
    void setAutoUpdatesChecked(bool on);
    void showActualView();
    void showImportView();
    int currentTabIndex() const;
    void setTitleSource(ConfigurationSource source);

    static void setIoButtonStyle(QPushButton* button, IoState state);
    // The traffic text of a total in kilobytes, such as "1.50 KB".
    static QString trafficText(double kilobytes);

signals:
    void loadConfigurationSignal();
    void closeSignal(bool quit);
    void locallyToggledSignal(bool);
    void remotelyToggledSignal(bool);
    void languageSelected(QString);
    void actualSelected();
    void historySelected();
    void importSelected();
    void configurationSaveRequest(bool saveAs);
    void configurationOpenRequest();
    void configurationResetRequested();
    void configurationImportRequested();
    void configurationExportRequested();
    void checkFirmware();
    void autoUpdatesToggled(bool);
    void enableTooltipsChanged(bool);
    void exportHistorySelected();
    void exportSelected();
    void showInstalationInfo();

public slots:
    void languageActionToggled(bool checked);
    void historyTabChanged(int index);
    void save();
    void saveAs();
    void showAbout();
    void hardClose();
    void clearGeometry();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A stored geometry worth restoring: not below the window's minimum size, and on a screen.
    bool usableGeometry(const QByteArray& geometry) const;
    void buildForm();
    void retranslate();
    void buildStatusBar();
    void askReset();
    void storeAutoconnect(bool on);
    void rebuildIndicators(QWidget* row, QList<QPushButton*>& buttons, const QMap<QString, IoState>& states);
    static void clearIndicators(QList<QPushButton*>& buttons);
    static void applyStates(const QList<QPushButton*>& buttons, const QList<IoState>& states);
    void addTraffic(double& total, QLabel* label, qint64 bytes);

    Loader loader;
    std::unique_ptr<Form> ui;
    QPointer<QWidget> pluginWidget;
    bool widgetShown = false; // a device widget was shown since construction
    QTabBar* tabBar = nullptr;
    QList<QPushButton*> inputButtons;
    QList<QPushButton*> outputButtons;
    QActionGroup* languageGroup = nullptr;
    QList<QAction*> languageActions;
    QAction* languageSeparator = nullptr;
    QString deviceHeader;
    bool closing = false;
    bool connected = false; // a unit is reached: the reload has something to read
    QLabel* infoLabel = nullptr;
    QFrame* statusFrame = nullptr;
    QWidget* trafficWidget = nullptr;
    QLabel* uploadLabel = nullptr;
    QLabel* downloadLabel = nullptr;
    double uploadedKb = 0;
    double downloadedKb = 0;
    QWidget* outputsWidget = nullptr;
    QWidget* inputsWidget = nullptr;
    QLabel* activityIndicator = nullptr;
    QSettings* settings = nullptr;
};

} // namespace core

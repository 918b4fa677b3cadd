#pragma once

#include "deviceinfo.h"
#include "guiinterface.h"
#include "initialdialog.h"
#include "instalationinfodialog.h"
#include "mainwindow.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QApplication;
class QSettings;
class QTimer;

namespace core {

class Core;

// Turns the controller's decisions into window changes and the user's actions into
// controller calls. Owns the start dialog, the main window (with its busy overlay) and
// the installation dialog for the whole run; holds no device logic itself.
class Gui : public QObject, public GuiInterface
{
    Q_OBJECT

public:
    Gui(QApplication* app, QSettings* settings, Core* core, bool autoUpdates, QObject* parent = nullptr);
    ~Gui() override;

    // Plain operations of the controller.
    void acceptInitialDialog() override;
    void setRemoteRecentConfigurations(QStringList paths) override;
    int currentTabIndex() override;
    void addFoundDevice(const DeviceInfo& di) override;
    void hideConnectionAction(int which) override;
    void showConnectionAction(int which) override;
    void setRemoteEnabled(bool enable) override;
    int askImportSave() override;
    // Registration code, phone number and an empty third text; three empty texts when cancelled.
    QStringList askRemoteAccess(const DeviceInfo& di, bool phoneRequired) override;
    void disableLanguages(QSet<QString> blacklist) override;
    bool isInitialDialogVisible() override;
    InstalationInfoDialog::Installation installation() override;
    bool isInstallationChanged() override;
    int askSaveChanges(ConfigurationState state) override;
    void setConfigurationPath(QString path) override;
    void setLanguage(QString lang) override;
    void setInstallation(const InstalationInfoDialog::Installation* record) override;
    void setLanguages(QStringList languages, QString current) override;
    void showMainWindow(bool autoUpdates) override;
    void showInitialDialog() override;
    void showDeviceTypes(QSet<QString> types) override;
    void showActualView() override;
    void showImportView() override;
    void setTitleSource(ConfigurationSource source) override;

    // The last indicator given to setConnectionState; the controller re-applies it.
    ConnectionState currentConnectionState() override { return connectionState; }
    QObject* hubObject() override { return this; }
    bool areTooltipsEnabled() const { return tooltipsEnabled; }

    MainWindow& window() { return mainWindow; }
    InitialDialog& startDialog() { return initialDialog; }
    InstalationInfoDialog& installationDialog() { return instalationInfoDialog; }

signals:
    void remoteDeviceTypeSelected(QString type);
    void checkFirmware();
    void exportHistorySelected();

public slots:
    void setDeviceInfo(DeviceInfo di) override;
    void updateInitialProgressBar(quint8 step) override;
    void setWidget(QWidget* widget) override;
    void reloadStyle() override;
    void reloadStyleClicked();
    void showLoader(bool show, QString message = QString()) override;
    void setLoaderTimer(const QTimer* timer);
    void setLoaderMax(int max);
    void setLoaderValue(int value);
    void close(bool quit, bool force = false) override;
    void updateInputs(QList<IoState> states);
    void updateOutputs(QList<IoState> states);
    void locallyToggled(bool on);
    void remotelyToggled(bool on);
    void enableHistory(bool enable);
    void enableImport(bool enable);
    void enableReload(bool enable);
    void incrementUpload(qint64 bytes);
    void incrementDownload(qint64 bytes);
    void setConnectionState(ConnectionState state) override;
    void enableHistoryExport(bool enable);
    void enableExport(bool enable) override;
    void showInstalationInfoDialog();
    void flashIndicator();
    void configurationSelected(QString path);
    void localDeviceSelected(DeviceInfo di);
    void languageSelected(QString lang);
    void setAutoUpdates(bool on);
    void enableTooltips(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeConnections();
    void connectToController(const QObject* sender, const char* signal, const char* slot);
    void toggleConnection(ConfigurationSource source, bool on);
    void enableView(int tab, bool enable);
    QAction* connectionAction(int which) const;

    // Destroyed in reverse order: the dialogs are children of the main window and must go first.
    QApplication* app;
    Core* core;
    MainWindow mainWindow;
    InitialDialog initialDialog;
    QSettings* settings;
    bool tooltipsEnabled;
    ConnectionState connectionState;
    InstalationInfoDialog instalationInfoDialog;
};

} // namespace core

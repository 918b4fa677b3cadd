#pragma once

#include "deviceinfo.h"

#include <QDialog>
#include <QList>
#include <QMenu>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QAction;
class QActionGroup;
class QListWidgetItem;
class QSettings;

namespace platform {
class TaskbarProgress;
}

namespace core {

// Moves `w` (keeping its size) so that its centre lies on its parent's centre, then shows it.
void showCentered(QWidget* w);

// Gives `widget` the start dialog's style sheet ":/styles/initialDialog.qss"; logs and
// returns false when the resource cannot be read (the widget keeps its style).
bool applyInitialDialogStyle(QWidget* widget);

// The first window: connect by cable, connect remotely, work offline, or end. Its
// second page lists the devices the local search finds, or the device types to
// choose from. It decides nothing itself: choices leave as signals.
class InitialDialog : public QDialog
{
    Q_OBJECT

public:
    InitialDialog(QSettings* settings, QWidget* parent = nullptr);
    ~InitialDialog() override;

    void attachTaskbarButton();
    void addFoundDevice(const DeviceInfo& di);
    void addProgress(quint8 step);
    void resetLocalPage();
    void showDeviceTypes(QSet<QString> types);
    void setRemoteRecentConfigurations(QStringList paths);
    void setLanguages(QStringList languages, QString current);
    void checkLanguage(QString lang);
    void retranslateButtons();

signals:
    void localDeviceSelected(DeviceInfo);
    void configurationSelected(QString path);
    void switchedToLocal();
    void switchedToInitial();
    void languageSelected(QString);
    void remotePathSelected(QString path);
    void deviceTypeSelected(QString);

public slots:
    void reloadStyle();
    void showInitial();
    void itemClicked(QListWidgetItem* item);
    void remoteItemClicked(QListWidgetItem* item);
    void showLocal();
    void languageSelected(QAction* action);
    void offlineMenuSelected(QAction* action);
    void remoteActionClicked(QAction* action);
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Form;

    void refreshOfflineMenu();
    void retranslateMenus();
    QAction* addRecentEntry(QMenu* menu, const QString& path);

    Form* ui;
    std::unique_ptr<platform::TaskbarProgress> taskbarProgress;
    QList<DeviceInfo> foundDevices;
    QMenu languageMenu;
    QActionGroup* languageGroup;
    QList<QAction*> languageActions;
    QMenu offlineMenu;
    QMenu remoteMenu;
    QSettings* settings;
    quint8 maxRecent = 4;
    bool busy = false;
    bool typePrompt = false; // errorLabel shows the device-type prompt

    // Fixed entries of the hover menus, told apart from recent entries by identity.
    QAction* offlineOpenAction = nullptr;
    QAction* offlineCreateAction = nullptr;
    QAction* remoteOpenAction = nullptr;
};

} // namespace core

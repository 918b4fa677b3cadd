/*
 * Runs a real core::Core controller in a temporary program folder, with FakeHub in place of the
 * windows. Host prepares the folder, the settings and the global paths, install() adds test
 * plug-ins, and start() builds the controller and loads them, so plug-ins are installed before
 * start(). The controller talks to FakeHub, which logs the calls as text and calls back into the
 * controller where a view change or a close needs it. Question dialogs are real and block, so a
 * test queues its answers in a ModalAnswerer before it triggers them.
 */
#pragma once

#include "configuration.h"
#include "configurationsavequery.h"
#include "core.h"
#include "device.h"
#include "guiinterface.h"
#include "importsavedialog.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <functional>
#include <memory>

namespace devicetest {

using testsupport::TestDeviceBehaviour;
using Installation = core::InstalationInfoDialog::Installation;

// Stands in for the interface hub: records what the controller asks of it, runs the real
// question dialogs (so the modal answerer answers them), and behaves like the hub where the
// controller relies on it (closing returns to the start dialog, tab changes reach the controller).
class FakeHub : public QObject, public core::GuiInterface
{
    Q_OBJECT
public:
    // Set by the factory in Host::start(). close() and switchTab() call through it, so it must be
    // set before either runs. The hub does not own it.
    core::Core* controller = nullptr;
    // Entries look like "name(arguments)", with a bool written as 1 or 0: enableImport(true) gives
    // "enableImport(1)". Tests clear the list after their set-up, so that only the calls of the
    // tested step remain.
    QStringList calls;
    bool dialogVisible = false;
    ConnectionState state = ConnectionNone;
    int tab = 0;
    // Answers prepared by the test: this flag and installationRecord are what the controller reads
    // back, while receivedInstallation holds what the controller handed over last.
    bool installationEdited = false;
    Installation installationRecord;
    Installation receivedInstallation;
    QStringList remoteAnswer{QString(), QString(), QString()};
    QString configurationPath;
    QString appliedLanguage;
    QSet<QString> disabledLanguages;
    // Becomes null by itself when the widget is destroyed, so a test can look at it after the
    // device work has ended.
    QPointer<QWidget> widget;
    // Sums of the reported bytes. These calls are added up here and leave no entry in the call
    // log.
    qint64 uploadedBytes = 0;
    qint64 downloadedBytes = 0;
    // Runs at every showLoader(true, ...), after it is recorded: the windows process events there.
    std::function<void()> onLoaderShown;
    // Runs inside askRemoteAccess(), as if during the dialog's own event loop.
    std::function<void()> onAskRemoteAccess;

    // Counts entries equal to the whole text, arguments included. To find a call whatever its
    // arguments, tests filter the list by a part of the entry.
    int count(const QString& call) const { return calls.count(call); }

    void setLanguages(QStringList list, QString current) override
    {
        calls << QStringLiteral("setLanguages(%1,%2)").arg(list.join(','), current);
    }
    void reloadStyle() override { calls << QStringLiteral("reloadStyle"); }
    void setRemoteEnabled(bool enable) override
    {
        calls << QStringLiteral("setRemoteEnabled(%1)").arg(enable);
    }
    void setRemoteRecentConfigurations(QStringList paths) override
    {
        calls << QStringLiteral("setRemoteRecentConfigurations(%1)").arg(paths.join(','));
    }
    bool isInitialDialogVisible() override { return dialogVisible; }
    void showInitialDialog() override
    {
        dialogVisible = true;
        calls << QStringLiteral("showInitialDialog");
    }
    void addFoundDevice(const DeviceInfo& di) override
    {
        calls << QStringLiteral("addFoundDevice(%1)").arg(di.serialNumber);
    }
    void updateInitialProgressBar(quint8 step) override
    {
        calls << QStringLiteral("updateInitialProgressBar(%1)").arg(step);
    }

    QObject* hubObject() override { return this; }
    void setTitleSource(ConfigurationSource source) override
    {
        calls << QStringLiteral("setTitleSource(%1)").arg(int(source));
    }
    // The language and the disabled languages are kept as last values only and do not appear in
    // the call log.
    void setLanguage(QString lang) override { appliedLanguage = lang; }
    void disableLanguages(QSet<QString> blacklist) override { disabledLanguages = blacklist; }
    void setWidget(QWidget* w) override
    {
        widget = w;
        calls << QStringLiteral("setWidget");
    }
    void enableExport(bool enable) override { calls << QStringLiteral("enableExport(%1)").arg(enable); }
    void acceptInitialDialog() override
    {
        dialogVisible = false;
        calls << QStringLiteral("acceptInitialDialog");
    }
    void showMainWindow(bool autoUpdates) override
    {
        calls << QStringLiteral("showMainWindow(%1)").arg(autoUpdates);
    }
    void hideConnectionAction(int which) override
    {
        calls << QStringLiteral("hideConnectionAction(%1)").arg(which);
    }
    void showConnectionAction(int which) override
    {
        calls << QStringLiteral("showConnectionAction(%1)").arg(which);
    }
    ConnectionState currentConnectionState() override { return state; }
    void setInstallation(const Installation* record) override
    {
        // Copies the record, so the pointer has to stay valid only during the call. It must not be
        // null.
        receivedInstallation = *record;
        calls << QStringLiteral("setInstallation");
    }
    bool isInstallationChanged() override { return installationEdited; }
    Installation installation() override { return installationRecord; }
    QStringList askRemoteAccess(const DeviceInfo& record, bool phoneRequired) override
    {
        calls << QStringLiteral("askRemoteAccess(%1,%2,%3)")
                     .arg(record.vorx.rk, record.vorx.phone)
                     .arg(phoneRequired);
        // Runs after the call is logged and before the answer is read, so the callback can still
        // change remoteAnswer for this very call.
        if (onAskRemoteAccess)
            onAskRemoteAccess();
        return remoteAnswer;
    }
    int askSaveChanges(ConfigurationState flags) override
    {
        calls << QStringLiteral("askSaveChanges(%1)").arg(int(flags));
        core::ConfigurationSaveQuery query(static_cast<int>(flags));
        // Blocks until the dialog is closed, so an answer must already be queued. The result is
        // the dialog's own code, not the return value of exec().
        query.exec();
        return query.code;
    }
    int askImportSave() override
    {
        calls << QStringLiteral("askImportSave");
        core::ImportSaveDialog dialog;
        dialog.exec();
        return dialog.code;
    }
    void showDeviceTypes(QSet<QString> types) override
    {
        // A QSet has no fixed order; sorting makes the logged text the same in each run.
        QStringList sorted = types.values();
        sorted.sort();
        calls << QStringLiteral("showDeviceTypes(%1)").arg(sorted.join(','));
    }
    // Like the main window: a changed tab reaches the controller unless the hub is silenced.
    void showActualView() override { switchTab(0); }
    void showImportView() override { switchTab(2); }
    int currentTabIndex() override { return tab; }
    void setConfigurationPath(QString path) override
    {
        configurationPath = path;
        calls << QStringLiteral("setConfigurationPath(%1)").arg(path);
    }

signals:
    void remoteDeviceTypeSelected(QString type);
    void checkFirmware();
    void exportHistorySelected();

public slots:
    void showLoader(bool show, QString message = QString()) override
    {
        calls << QStringLiteral("showLoader(%1,%2)").arg(show).arg(message);
        if (show && onLoaderShown)
            onLoaderShown();
    }
    void setConnectionState(ConnectionState s) override
    {
        state = s;
        calls << QStringLiteral("setConnectionState(%1)").arg(int(s));
    }
    void setDeviceInfo(DeviceInfo di) override
    {
        calls << QStringLiteral("setDeviceInfo(%1)").arg(di.serialNumber);
    }
    void enableImport(bool enable) override { calls << QStringLiteral("enableImport(%1)").arg(enable); }
    // Returns to the start dialog as the hub does; the start dialog then has the plug-ins reloaded.
    void close(bool quit, bool force) override
    {
        calls << QStringLiteral("close(%1,%2)").arg(quit).arg(force);
        // Without force the controller may put its save question first. A refusal is logged and
        // leaves dialogVisible as it was, as if close() had not been asked for.
        if (!force && !controller->askSaveBeforeLeave()) {
            calls << QStringLiteral("closeRefused");
            return;
        }
        // A quit is only logged, because the test process has to go on. Otherwise the dialog is
        // marked visible first, so the controller already sees it when switchedToInitial() asks
        // the hub.
        if (!quit) {
            dialogVisible = true;
            controller->switchedToInitial();
        }
    }
    // This slot and its neighbours log their bare name and drop the arguments, so a test can tell
    // that they were called but not with what.
    void updateInputs(QList<IoState>) { calls << QStringLiteral("updateInputs"); }
    void updateOutputs(QList<IoState>) { calls << QStringLiteral("updateOutputs"); }
    void enableReload(bool) { calls << QStringLiteral("enableReload"); }
    void setLoaderTimer(const QTimer*) { calls << QStringLiteral("setLoaderTimer"); }
    // The tunnel's traffic counters.
    void incrementUpload(qint64 bytes) { uploadedBytes += bytes; }
    void incrementDownload(qint64 bytes) { downloadedBytes += bytes; }
    void showInstalationInfoDialog() { calls << QStringLiteral("showInstalationInfoDialog"); }
    void flashIndicator() { calls << QStringLiteral("flashIndicator"); }
    void setLoaderMax(int) { calls << QStringLiteral("setLoaderMax"); }
    void setLoaderValue(int) { calls << QStringLiteral("setLoaderValue"); }
    void enableHistory(bool) { calls << QStringLiteral("enableHistory"); }
    void enableHistoryExport(bool) { calls << QStringLiteral("enableHistoryExport"); }

private:
    // Stores the new index before telling the controller, so currentTabIndex() is already right
    // during the callback. From tab 0, showImportView() sets 2 and calls showImport(); a second
    // call finds no change and stays silent. Tests that write to tab directly pick a starting view
    // without any notification.
    void switchTab(int index)
    {
        const bool changed = tab != index;
        tab = index;
        if (!changed || signalsBlocked())
            return;
        if (index == 0)
            controller->showActual();
        else if (index == 2)
            controller->showImport();
    }
};

// Lets the event loop finish an ended device work: its plug-in is destroyed and the plug-ins
// are scanned again.
inline void settle()
{
    // processEvents() does not carry out deletions deferred at its own loop level, so they are
    // requested by type. The null receiver takes in the pending deletions of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using testsupport::callCount;
using testsupport::callLog;
using testsupport::clearCallLog;
using testsupport::setBehaviour;

// The Remote group a remote connection needs (the tunnel's keys and the parameter server).
inline void writeRemoteSettings(QSettings& settings, const QString& server = QStringLiteral("127.0.0.1"))
{
    // Until endGroup() the keys get the prefix "Remote/". Leaving the group open would put later
    // keys of the same settings object, such as Configurations/S1, under Remote too.
    settings.beginGroup(QStringLiteral("Remote"));
    settings.setValue(QStringLiteral("keyText"), QStringLiteral("Kq7Tx2mB"));
    settings.setValue(QStringLiteral("keyText8082"), QStringLiteral("Zr4Wn8Lp3Q"));
    settings.setValue(QStringLiteral("relayPublicKey"), QStringLiteral("-----BEGIN PUBLIC KEY-----"));
    settings.setValue(QStringLiteral("parameterServer"), server);
    settings.endGroup();
}

// Fills in just the type and the serial number; the rest keeps the defaults of DeviceInfo. An
// empty serial number gives a record that belongs to no particular unit.
inline DeviceInfo record(const QString& type, const QString& serial)
{
    DeviceInfo d;
    d.type = type;
    d.serialNumber = serial;
    return d;
}

using testsupport::clickButton;

// Each box the answerer met, as "title|text".
inline QStringList boxes(const testsupport::ModalAnswerer& answerer)
{
    QStringList out;
    // Keeps the order in which the dialogs appeared. File dialogs have records too, so tests skip
    // these entries or take the last one when they want the message boxes.
    for (const auto& r : answerer.records())
        out << r.title + '|' + r.text;
    return out;
}

// A program folder with plugins/ and languages/, its settings, and a controller over the fake hub.
struct Host
{
    // Takes its path from tmp, which therefore has to be declared before settings: members are
    // initialised in the order of declaration.
    Host() : settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
    {
        QDir().mkpath(pluginDir());
        QDir().mkpath(tmp.filePath(QStringLiteral("languages")));
        // Copies the translations from the build folder, so that the temporary program folder has
        // a languages/ folder with content for the controller.
        for (const char* name : {"cs", "en", "de"}) {
            const QString file = QString::fromLatin1(name) + QStringLiteral(".qm");
            QFile::copy(QStringLiteral(CORE_DEVICE_QM_DIR "/") + file,
                        tmp.filePath(QStringLiteral("languages/")) + file);
        }
        // Both paths are global, so two Hosts must not be alive at the same time; the destructor
        // resets them. rootPath carries a trailing slash and the override does not.
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + '/';
    }
    ~Host()
    {
        // The controller goes first, while the settings, the translators and the program folder it
        // was given still exist. Its deferred deletions are then carried out before the paths are
        // reset.
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The translators are members of this object and are about to be destroyed, so the
        // application must not keep them installed.
        QCoreApplication::removeTranslator(&appTranslator);
        QCoreApplication::removeTranslator(&qtTranslator);
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }

    QString pluginDir() const { return tmp.filePath(QStringLiteral("plugins")); }
    QString path(const QString& name) const { return tmp.filePath(name); }

    void install(const QString& fileName, const TestDeviceBehaviour& b)
    {
        // A failing QVERIFY returns from install() only. The test is marked as failed, but its
        // function carries on after the call.
        QVERIFY(!testsupport::installTestPlugin(pluginDir(), fileName, b.toJsonText()).isEmpty());
    }

    core::Core& start(bool autoUpdate = false, const QString& language = QStringLiteral("cs"))
    {
        controller =
            std::make_unique<core::Core>(qApp, &settings, &appTranslator, &qtTranslator, language, autoUpdate,
                                         &startPath, [this](QApplication*, QSettings*, core::Core* c, bool) {
                                             // Runs when the controller asks for its hub. The
                                             // pointer comes from the argument c because the
                                             // member controller may still be unassigned while the
                                             // constructor is running.
                                             hub = new FakeHub;
                                             hub->controller = c;
                                             return hub;
                                         });
        controller->loadPlugins();
        return *controller;
    }

    // The chosen plug-in's root object (null without device work).
    QObject* plugin() const
    {
        // The device is known here by its plug-in interface. The cast reaches the QObject side of
        // the same object, which tests need for signal spies and for invoking methods by name.
        return controller && controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice())
                                                         : nullptr;
    }

    // A database for the record, registered for its serial number (when it has one) like a stored one.
    QString storeDatabase(const QString& name, const DeviceInfo& rec, const QString& json)
    {
        const QString file = path(name);
        // Removing an earlier file keeps the file dialog from asking whether to replace it; only
        // the choice of the file is queued below.
        QFile::remove(file);
        // save() works on a copy, so the caller's record stays as it was.
        DeviceInfo copy = rec;
        testsupport::ModalAnswerer answerer;
        answerer.chooseFile(file);
        // An empty result means that the save failed or that the dialogs did not go as queued. The
        // installation record written here is empty.
        if (!core::Configuration::save(settings, copy, json, Installation(), true) || !answerer.allAnswered())
            return QString();
        return file;
    }

    QByteArray storedJson(const QString& file)
    {
        // Gives the configuration text from inside the database. Tests that need to see any change
        // of the file at all compare readRawFile() instead.
        return core::Configuration::readFile(settings, file, false, true);
    }

    // Stays the first member, so it is destroyed last and the folder still exists while the
    // settings object writes itself out.
    QTemporaryDir tmp;
    QSettings settings;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QString startPath;
    FakeHub* hub = nullptr; // owned by the controller
    std::unique_ptr<core::Core> controller;
};

} // namespace devicetest

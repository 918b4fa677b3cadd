/*
 * Logs interface calls as strings in one list, so a test can compare both which calls came and in
 * what order. Several setters also keep their argument in a field for direct checks. Some calls
 * change what later queries return: the initial dialog calls switch its visibility,
 * setConnectionState() feeds currentConnectionState(), and the two view calls move the tab index.
 * Plain queries leave no log entry, while the ask calls log themselves and then return an answer
 * the test set beforehand.
 */
#pragma once

// Header only: it needs the host's headers, which only the tests that link the host have.

#include "guiinterface.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace testsupport {

// Stands in for the interface hub where a test looks at the controller alone: every call is
// recorded in `calls` (as "name(arguments)"), and every question is answered from a field.
// It has no QObject side: hubObject() is null, so the controller's connections to the hub stay
// unmade, and anything that needs them belongs in a test through the real hub.
class RecordingGui : public core::GuiInterface
{
public:
    // Answers.
    bool dialogVisible = false;
    // A starting value only: setConnectionState() overwrites it, so a preset answer lasts until
    // the controller sets another state.
    ConnectionState state = ConnectionNone;
    int tab = 0;
    bool installationEdited = false;
    core::InstalationInfoDialog::Installation installationRecord;
    // Three entries, all empty until a test fills them in.
    QStringList remoteAnswer{QString(), QString(), QString()};
    int saveChangesAnswer = 2; // "Storno"
    int importSaveAnswer = 2;  // "Storno"

    // What was handed over.
    QStringList calls;
    QStringList languages;
    QString currentLanguage;
    bool remoteEnabled = false;
    // Replaced as a whole by each call, unlike the found and progress lists, which grow with each
    // call.
    QStringList recent;
    QStringList found;
    // Steps in the order they arrived; they are kept only here and do not appear in calls.
    QList<int> progress;
    QString configurationPath;

    void setLanguages(QStringList list, QString current) override
    {
        languages = list;
        currentLanguage = current;
        calls << QStringLiteral("setLanguages");
    }
    void reloadStyle() override { calls << QStringLiteral("reloadStyle"); }
    void setRemoteEnabled(bool enable) override
    {
        // A bool is formatted as a number, so enabling is logged as "setRemoteEnabled(1)" and
        // disabling as "setRemoteEnabled(0)".
        remoteEnabled = enable;
        calls << QStringLiteral("setRemoteEnabled(%1)").arg(enable);
    }
    void setRemoteRecentConfigurations(QStringList paths) override
    {
        recent = paths;
        calls << QStringLiteral("setRemoteRecentConfigurations");
    }
    bool isInitialDialogVisible() override { return dialogVisible; }
    void showInitialDialog() override
    {
        dialogVisible = true;
        calls << QStringLiteral("showInitialDialog");
    }
    void showLoader(bool show, QString message) override
    {
        // The message is filled in last, so a percent sign in it is not taken for a placeholder.
        calls << QStringLiteral("showLoader(%1,%2)").arg(show).arg(message);
    }
    void addFoundDevice(const DeviceInfo& di) override
    {
        // Only the serial number is kept, and a device reported twice appears twice.
        found << di.serialNumber;
        calls << QStringLiteral("addFoundDevice(%1)").arg(di.serialNumber);
    }
    void updateInitialProgressBar(quint8 step) override { progress << step; }

    QObject* hubObject() override { return nullptr; }
    void setTitleSource(ConfigurationSource source) override
    {
        calls << QStringLiteral("setTitleSource(%1)").arg(int(source));
    }
    void setLanguage(QString lang) override { calls << QStringLiteral("setLanguage(%1)").arg(lang); }
    void disableLanguages(QSet<QString> blacklist) override
    {
        // A QSet has no fixed order, so the values are sorted to make the entry predictable: a set
        // of "en" and "cs" is logged as "disableLanguages(cs,en)".
        QStringList sorted = blacklist.values();
        sorted.sort();
        calls << QStringLiteral("disableLanguages(%1)").arg(sorted.join(','));
    }
    // The widget is neither stored nor given a parent here, so its ownership does not change.
    void setWidget(QWidget*) override { calls << QStringLiteral("setWidget"); }
    void enableExport(bool enable) override { calls << QStringLiteral("enableExport(%1)").arg(enable); }
    void enableImport(bool enable) override { calls << QStringLiteral("enableImport(%1)").arg(enable); }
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
    void setConnectionState(ConnectionState s) override
    {
        state = s;
        calls << QStringLiteral("setConnectionState(%1)").arg(int(s));
    }
    ConnectionState currentConnectionState() override { return state; }
    void setDeviceInfo(DeviceInfo di) override
    {
        calls << QStringLiteral("setDeviceInfo(%1)").arg(di.serialNumber);
    }
    // The pointer is not read, so null is accepted, and installation() goes on returning the
    // record the test set.
    void setInstallation(const core::InstalationInfoDialog::Installation*) override
    {
        calls << QStringLiteral("setInstallation");
    }
    bool isInstallationChanged() override { return installationEdited; }
    core::InstalationInfoDialog::Installation installation() override { return installationRecord; }
    QStringList askRemoteAccess(const DeviceInfo& record, bool phoneRequired) override
    {
        // The two strings are filled in together, leaving %3 for the flag: "A", "123" and true
        // give "askRemoteAccess(A,123,1)".
        calls << QStringLiteral("askRemoteAccess(%1,%2,%3)")
                     .arg(record.vorx.rk, record.vorx.phone)
                     .arg(phoneRequired);
        return remoteAnswer;
    }
    int askSaveChanges(ConfigurationState flags) override
    {
        // Logged before the answer is returned, so the question stands ahead of the calls the
        // controller makes because of it.
        calls << QStringLiteral("askSaveChanges(%1)").arg(int(flags));
        return saveChangesAnswer;
    }
    int askImportSave() override
    {
        calls << QStringLiteral("askImportSave");
        return importSaveAnswer;
    }
    void showDeviceTypes(QSet<QString> types) override
    {
        QStringList sorted = types.values();
        sorted.sort();
        calls << QStringLiteral("showDeviceTypes(%1)").arg(sorted.join(','));
    }
    void showActualView() override
    {
        // The view calls set the index that currentTabIndex() reports: 0 here, 2 for the import
        // view.
        tab = 0;
        calls << QStringLiteral("showActualView");
    }
    void showImportView() override
    {
        tab = 2;
        calls << QStringLiteral("showImportView");
    }
    int currentTabIndex() override { return tab; }
    void setConfigurationPath(QString path) override
    {
        configurationPath = path;
        calls << QStringLiteral("setConfigurationPath(%1)").arg(path);
    }
    void close(bool quit, bool force) override
    {
        // Nothing is closed and no field changes, so the test can go on using the object
        // afterwards.
        calls << QStringLiteral("close(%1,%2)").arg(quit).arg(force);
    }
};

} // namespace testsupport

#pragma once

#include "guiinterface.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>

namespace hosttest {

// Puts compiled fixture translations (by base name, e.g. "en", "qtbase_zz") into `folder`.
inline bool copyFixtureQm(const QString& folder, const QStringList& names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& name : names) {
        const QString file = name + QStringLiteral(".qm");
        if (!QFile::copy(QStringLiteral(CORE_HOST_QM_DIR "/") + file, folder + '/' + file))
            return false;
    }
    return true;
}

// Records what the controller asks of the hub.
class FakeGui : public core::GuiInterface
{
public:
    void setLanguages(QStringList list, QString current) override
    {
        languages = list;
        currentLanguage = current;
        calls << QStringLiteral("setLanguages");
    }
    void reloadStyle() override { calls << QStringLiteral("reloadStyle"); }
    void setRemoteEnabled(bool enable) override
    {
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
        calls << QStringLiteral("showLoader(%1,%2)").arg(show).arg(message);
    }
    void addFoundDevice(const DeviceInfo& di) override
    {
        found << di.serialNumber;
        calls << QStringLiteral("addFoundDevice(%1)").arg(di.serialNumber);
    }
    void updateInitialProgressBar(quint8 step) override { progress << step; }

    QStringList calls;
    QStringList languages;
    QString currentLanguage;
    bool remoteEnabled = false;
    QStringList recent;
    bool dialogVisible = false;
    QStringList found;
    QList<int> progress;
};

} // namespace hosttest

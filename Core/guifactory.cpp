#include "guiinterface.h"

#include <QCoreApplication>
#include <QDebug>

namespace core {

namespace {
// Stands in for the hub while the program is built without its windows: it reports
// what would be shown and, since nothing can be chosen, ends the program rather than
// leaving it running invisibly.
class WindowlessGui : public GuiInterface
{
public:
    void setLanguages(QStringList languages, QString current) override
    {
        qDebug() << "Languages:" << languages << "current:" << current;
    }
    void reloadStyle() override {}
    void setRemoteEnabled(bool enable) override { qDebug() << "Remote choice enabled:" << enable; }
    void setRemoteRecentConfigurations(QStringList paths) override { qDebug() << "Recent databases:" << paths; }
    bool isInitialDialogVisible() override { return false; }
    void showInitialDialog() override
    {
        qWarning() << "This build has no start dialog; ending.";
        QCoreApplication::quit();
    }
    void showLoader(bool show, QString message) override { qDebug() << "Busy:" << show << message; }
    void addFoundDevice(const DeviceInfo& di) override { qDebug() << "Found:" << di; }
    void updateInitialProgressBar(quint8 step) override { Q_UNUSED(step) }
};
} // namespace

GuiInterface* createGui(QApplication* app, QSettings* settings, Core* core, bool autoUpdate)
{
    Q_UNUSED(app)
    Q_UNUSED(settings)
    Q_UNUSED(core)
    Q_UNUSED(autoUpdate)
    return new WindowlessGui;
}

} // namespace core

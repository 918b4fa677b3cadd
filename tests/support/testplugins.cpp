#include "testplugins.h"

#include "testenvironment.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace testsupport {

QString testPluginPath()
{
    const QString dir =
        qEnvironmentVariable("MORVANE_TEST_PLUGIN_DIR", buildPath(QStringLiteral("tests/plugins")));
    return dir + QStringLiteral("/testdevice.so");
}

QString installTestPlugin(const QString& dir, const QString& fileName, const QByteArray& behaviourJson)
{
    if (!QDir().mkpath(dir)) {
        qWarning() << "installTestPlugin: cannot create" << dir;
        return QString();
    }
    const QString target = QDir(dir).absoluteFilePath(fileName);
    const QString behaviourFile = target + QStringLiteral(".json");
    QFile::remove(target);
    QFile::remove(behaviourFile);
    if (!QFile::copy(testPluginPath(), target)) {
        qWarning() << "installTestPlugin: cannot copy" << testPluginPath() << "to" << target;
        return QString();
    }
    if (!behaviourJson.isEmpty()) {
        QFile file(behaviourFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(behaviourJson) != behaviourJson.size()) {
            qWarning() << "installTestPlugin: cannot write" << behaviourFile << file.errorString();
            return QString();
        }
    }
    return target;
}

} // namespace testsupport

/*
 * Puts plug-in libraries where a test wants them and talks to the loaded plug-in objects. The
 * install functions create the directory, clear the target name, copy the library from the build
 * tree and return the new path, or an empty string at the first failed step. The remaining helpers
 * call the plug-in's invokables by name through the meta-object system, so they need only a
 * QObject pointer and not the plug-in's class.
 */
#include "testplugins.h"

#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace testsupport {

QString testPluginPath()
{
    // The build tree path is used only when the variable is unset.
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
    // A behaviour file left by an earlier install must go too, or an empty behaviourJson would
    // leave the old one in force beside the new copy.
    QFile::remove(behaviourFile);
    if (!QFile::copy(testPluginPath(), target)) {
        qWarning() << "installTestPlugin: cannot copy" << testPluginPath() << "to" << target;
        return QString();
    }
    if (!behaviourJson.isEmpty()) {
        QFile file(behaviourFile);
        // A short write counts as failure; the library copied above then stays in dir although the
        // result is empty.
        if (!file.open(QIODevice::WriteOnly) || file.write(behaviourJson) != behaviourJson.size()) {
            qWarning() << "installTestPlugin: cannot write" << behaviourFile << file.errorString();
            return QString();
        }
    }
    return target;
}

QString builtPluginPath(const QString& fileName)
{
    return buildPath(QStringLiteral("bin/plugins/")) + fileName;
}

QString installBuiltPlugin(const QString& dir, const QString& fileName)
{
    if (!QDir().mkpath(dir)) {
        qWarning() << "installBuiltPlugin: cannot create" << dir;
        return QString();
    }
    const QString target = QDir(dir).absoluteFilePath(fileName);
    // QFile::copy refuses to overwrite, so a leftover target would make the copy below fail.
    QFile::remove(target);
    if (!QFile::copy(builtPluginPath(fileName), target)) {
        qWarning() << "installBuiltPlugin: cannot copy" << builtPluginPath(fileName) << "to" << target;
        return QString();
    }
    return target;
}

QString kq31PluginPath()
{
    return builtPluginPath(QStringLiteral("kq31_0_0_0_035.so"));
}

QString installKq31Plugin(const QString& dir)
{
    return installBuiltPlugin(dir, QStringLiteral("kq31_0_0_0_035.so"));
}

QStringList callLog(QObject* plugin)
{
    // Stays empty when the call cannot be made, which looks the same as a log without entries.
    QStringList log;
    QMetaObject::invokeMethod(plugin, "callLog", Q_RETURN_ARG(QStringList, log));
    return log;
}

void clearCallLog(QObject* plugin)
{
    QMetaObject::invokeMethod(plugin, "clearCallLog");
}

int callCount(QObject* plugin, const QString& operation)
{
    int n = 0;
    QMetaObject::invokeMethod(plugin, "callCount", Q_RETURN_ARG(int, n), Q_ARG(QString, operation));
    return n;
}

bool setBehaviour(QObject* plugin, const TestDeviceBehaviour& behaviour)
{
    // Stays false if the plug-in has no matching invokable, so a failed call reads as a refusal.
    bool ok = false;
    QMetaObject::invokeMethod(plugin, "setBehaviour", Q_RETURN_ARG(bool, ok),
                              Q_ARG(QString, QString::fromUtf8(behaviour.toJsonText())));
    return ok;
}

} // namespace testsupport

/*
 * Builds a private folder tree for the test process and points environment variables and QSettings
 * at it. sandbox() creates the root on first use, and the other functions share it. The variables
 * are set first, before an application object reads them; the settings paths follow once it
 * exists.
 */
#include "testenvironment.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace testsupport {

namespace {
QTemporaryDir* sandbox()
{
    // Deliberately kept until the process ends: settings are written up to the last moment.
    static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + "/morvane-test-XXXXXX");
    return dir;
}

void setPathVar(const char* name, const QString& path)
{
    // The folder is created first, so the variable does not name a missing one.
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}
} // namespace

void prepareEnvironment()
{
    const QString root = sandbox()->path();
    // A platform chosen by the caller wins, so a run can still be watched on screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setPathVar("HOME", root + "/home");
    setPathVar("XDG_CONFIG_HOME", root + "/home/.config");
    setPathVar("XDG_DATA_HOME", root + "/home/.local/share");
    setPathVar("XDG_CACHE_HOME", root + "/home/.cache");
    setPathVar("XDG_CONFIG_DIRS", root + "/etc/xdg");
    setPathVar("XDG_RUNTIME_DIR", root + "/run");
    // Owner-only access, as the XDG rules require of the runtime folder.
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void prepareSettings()
{
    const QString root = sandbox()->path();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root + "/home/.config");
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root + "/etc/xdg");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/home/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root + "/etc/xdg");
}

QString sandboxPath()
{
    return sandbox()->path();
}

QString fixturePath(const QString& relative)
{
    // The environment variable overrides the compiled-in folder; an empty argument returns the
    // base without a trailing slash.
    const QString base = qEnvironmentVariable("MORVANE_FIXTURES", QStringLiteral(MORVANE_SOURCE_DIR "/tests/fixtures"));
    return relative.isEmpty() ? base : base + '/' + relative;
}

QString buildPath(const QString& relative)
{
    const QString base = qEnvironmentVariable("MORVANE_BUILD_DIR", QStringLiteral(MORVANE_BINARY_DIR));
    return relative.isEmpty() ? base : base + '/' + relative;
}

} // namespace testsupport

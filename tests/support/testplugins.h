#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;

namespace testsupport {

struct TestDeviceBehaviour;

// The built test device plug-in (testdevice.so); see testplugin/testdevicebehaviour.h.
// Suites that use it list `testdevice` in DEPENDS of morvane_test().
QString testPluginPath();

// Copies the test device plug-in into `dir` (created when missing) as `fileName` and writes
// `behaviourJson` beside it as `fileName` + ".json" (no behaviour file when empty).
// An existing copy is unlinked first, never overwritten in place: a loaded library stays mapped.
// Returns the copy's absolute path, or an empty string (with a warning) on failure.
QString installTestPlugin(const QString& dir, const QString& fileName, const QByteArray& behaviourJson);

// A device plug-in of the build (build/bin/plugins/<fileName>); suites that use it list its
// target in DEPENDS of morvane_test().
QString builtPluginPath(const QString& fileName);
// Copies that built plug-in into `dir` (created when missing) under the same name, unlinking an
// existing copy first. Returns the copy's absolute path, or an empty string (with a warning).
QString installBuiltPlugin(const QString& dir, const QString& fileName);

// The built KQ-31 plug-in (bin/plugins/kq31_0_0_0_035.so of the build tree). Suites that use
// it list `kq31` in DEPENDS of morvane_test().
QString kq31PluginPath();

// Copies the KQ-31 plug-in into `dir` (created when missing) under its own file name, the way
// installTestPlugin does. Returns the copy's absolute path, or an empty string on failure.
QString installKq31Plugin(const QString& dir);

// A loaded test plug-in's call log and behaviour, reached through its invokables.
QStringList callLog(QObject* plugin);
void clearCallLog(QObject* plugin);
int callCount(QObject* plugin, const QString& operation);
// False when the plug-in did not take the behaviour.
bool setBehaviour(QObject* plugin, const TestDeviceBehaviour& behaviour);

} // namespace testsupport

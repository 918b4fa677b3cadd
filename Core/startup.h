#pragma once

#include "core.h"

#include <QString>

class QApplication;
class QSettings;
class QTranslator;

namespace core {

// The program's root folder (the one holding "languages"), ending in "/"; empty when not found.
extern QString rootPath;
// The installation key kept in the user setting "key": 32 hexadecimal digits.
extern QString installationKey;

// Quit only on an explicit request; the application's display name with the version.
void initApplication();

// The first of the application folder and its four nearest ancestors that holds a
// "languages" folder, as an absolute path ending in "/"; empty when none does.
QString findRootPath();

// Exactly Shift held clears the settings (the installation key survives); makes sure a
// key exists and sets installationKey; drops the "Geometry" group when it asks for a reset.
void initSettings(QSettings& settings);

// Loads and installs Qt's own and the program's translation from rootPath's "languages"
// folder. Returns the language in use, or an empty text when no translation loads (after
// telling the user in an untranslated "Error" box).
QString loadTranslations(QSettings& settings, QTranslator& appTranslator, QTranslator& qtTranslator);

// The machine-wide data folder, ending in "/"; its "firmware/" subfolder holds firmware files.
QString machineDataFolder();

// The start sequence once the application object exists: root folder, settings,
// translations, the controller and the event loop. Returns the exit code. The hub factory
// is for tests and benchmarks; by default the program's own hub is built.
int runApplication(QApplication& app, const QString& startPath, const Core::GuiFactory& guiFactory = {});

// The folder the program runs from (where "plugins" is and the root search starts).
QString applicationFolder();
// Lets tests and benchmarks run the program as if it lived in another folder; empty restores.
void setApplicationFolderOverride(const QString& folder);

} // namespace core

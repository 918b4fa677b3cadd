/*
 * Shared ground for the suite's test files: helpers that build and compare configuration data, and
 * the one test class whose slots those files define. Stored configurations are JSON trees edited
 * with withValue(), and unit files are hexadecimal text made by siteFile() through kq3File().
 * Tests feed either kind to a session, then compare the tree, the recorded message boxes and the
 * unit's memory.
 */
#pragma once

// The KQ-31 plug-in suite: one test class over several files, each of one area.

#include "counter.h"
#include "informations.h"
#include "inputs.h"
#include "jsonvalue.h"
#include "modalanswerer.h"
#include "model.h"
#include "outputs.h"
#include "pluginfixture.h"
#include "testenvironment.h"
#include "testplugins.h"
#include "widget.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kq31plugintest;
using kq31sim::Fault;
using moduleKQ_31::Configuration;
using testsupport::ModalAnswerer;

namespace kq31pluginsuite {

inline QSettings userSettings()
{
    // Returned as a temporary because QSettings cannot be copied; a named local returned from here
    // would not compile.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                     QStringLiteral("Morvane"));
}

// A stored configuration JSON with one value replaced.
inline QByteArray withValue(const QByteArray& json, const QStringList& path, const QJsonValue& value)
{
    // Each level changes a copy of its object and hands it back, so siblings along the path
    // survive. A missing level starts as an empty object: "{}" with path a, b and value 1 becomes
    // {"a":{"b":{"_value":1}}}.
    std::function<QJsonObject(QJsonObject, int)> set = [&](QJsonObject object, int depth) {
        if (depth == path.size()) {
            object.insert(QStringLiteral("_value"), value);
            return object;
        }
        object.insert(path.at(depth), set(object.value(path.at(depth)).toObject(), depth + 1));
        return object;
    };
    return QJsonDocument(set(QJsonDocument::fromJson(json).object(), 0)).toJson(QJsonDocument::Compact);
}

inline QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& record : answerer.records())
        out << record.title + QLatin1Char('|') + record.text;
    return out;
}

// A configuration file of the unit: its image as hexadecimal digits.
inline QByteArray kq3File(QByteArray image)
{
    // Expects at most 1024 bytes: a 500-byte image gets 524 zeros and comes out as 2048 digits.
    image.append(QByteArray(1024 - image.size(), '\0'));
    return image.toHex().toUpper();
}

inline const QString PasswordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
inline const QString Unreadable =
    QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");

// The unit's factory image with another name and password, as a configuration file.
inline QByteArray siteFile(const kq31sim::SimUnit& unit, const QByteArray& name, const QByteArray& password)
{
    QByteArray image = unit.configMemory();
    // leftJustified() pads but does not cut. A name over 20 bytes, or a password that is not 4,
    // would change the image's length and shift all later offsets.
    image.replace(0x000, 20, name.leftJustified(20, '\0'));
    image.replace(0x014, 4, password);
    image[0x150] = 30; // temperature limits of a real site, 5 to 30 °C
    image[0x151] = 5;
    return kq3File(image);
}

using testsupport::valueIn;

// The configuration sections of a tree's JSON: what a session shows of the unit's settings,
// without the live and session values (the information rows, the clock, the counter's history).
inline QJsonObject configurationPart(Item* root)
{
    QJsonObject object = QJsonDocument::fromJson(root->toJsonString().toUtf8()).object();
    object.remove(QStringLiteral("informations"));
    object.remove(QStringLiteral("events"));
    QJsonObject settings = object.value(QStringLiteral("settings")).toObject();
    settings.remove(QStringLiteral("gbTime"));
    // QJsonObject is a value, so the trimmed copy has to be put back.
    object.insert(QStringLiteral("settings"), settings);
    QJsonObject counter = object.value(QStringLiteral("counter")).toObject();
    counter.remove(QStringLiteral("gbHistory"));
    object.insert(QStringLiteral("counter"), counter);
    return object;
}

} // namespace kq31pluginsuite

// Qt Test runs the slots in declaration order and calls a test's _data slot first to fill its
// table.
class tst_Kq31Plugin : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;

private slots:
    void initTestCase();
    // Runs before every test and again for each data row.
    void init();
    void constantAnswers();
    void pluginLibrary();
    void extendedSetting_data();
    void extendedSetting();
    void styleSheetIsUtf8();
    void tabsInOrder();
    void defaultPasswordIsASetting_data();
    void defaultPasswordIsASetting();
    void brokenDescription();
    void search();
    void offlineSession();
    void localLoad_data();
    void localLoad();
    void saveWritesTheUnit();
    void sharedTextsFromEitherPage_data();
    void sharedTextsFromEitherPage();
    void counterSettingsSurviveAReload();
    void in2DelayFromEitherPage_data();
    void in2DelayFromEitherPage();
    // The fault is cleared before the reload, so that read succeeds and the edit must outlast it.
    void failedWriteKeepsTheEdit();
    void failedRead_data();
    void failedRead();
    void reconnectWithoutSearch();
    void reconnectKeepsEditsNotTheHistory();
    void openEditorStaysWithItsView_data();
    void openEditorStaysWithItsView();
    void import_data();
    void import();
    void failedFirstRead_data();
    void failedFirstRead();
    void offlineImportFillsFromTheFile();
    void importLeftForTheLiveViewKeepsTheUnit_data();
    // The final memory check covers 0x18 bytes: 20 of name and 4 of password.
    void importLeftForTheLiveViewKeepsTheUnit();
    void failedImportReturnsToTheLiveView_data();
    void failedImportReturnsToTheLiveView();
    void communicationErrorsBehindTheBoxShowNothingMore();
    void nameTypedInLowerCaseIsStoredAsTheUnitKeepsIt();
    void leavingDuringLoad();
    void leavingAfterSaveAndReload();
    // The session is destroyed inside the box's own callback, so the test waits for the plugin
    // pointer to become null.
    void leavingWhileTheErrorBoxIsUp();
};

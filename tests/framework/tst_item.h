/*
 * Gives the Item tests their shared class declaration and the helpers their trees come from. A
 * test gets its tree either from the JSON fixture through fixtureTree() or from a literal through
 * itemFrom(); both hand ownership to the caller, so pointers found inside with at() die with that
 * root. CatalogueTranslator serves a fixed catalogue for tests of translated text. The free
 * functions are inline because more than one source file may include them.
 */
#pragma once

// The item suite: one test class over several files, each of one area.

#include "item.h"
#include "testenvironment.h"
#include "treehelpers.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using Framework::Item;
using treehelpers::at;

namespace itemtest {

class CatalogueTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Context and source together form the key: "hint" and "Model" become "hint|Model", which
        // gives "Typ", so one source text can differ per context.
        const QString key = QLatin1String(context) + QLatin1Char('|') + QString::fromUtf8(source);
        static const QHash<QString, QString> texts{
            {QStringLiteral("hint|Model"), QStringLiteral("Typ")},
            {QStringLiteral("hint|36000000__hint"), QStringLiteral("Doba sepnutí")},
            {QStringLiteral("hint|1234__hint"), QStringLiteral("PIN")},
            {QStringLiteral("value|KQ"), QStringLiteral("KQ-31")},
            {QStringLiteral("value|1234"), QStringLiteral("nikdy")},
            {QStringLiteral("value|Stav"), QStringLiteral("Status")},
            {QStringLiteral("value|Uživatelé"), QStringLiteral("Users")},
        };
        // An unknown key yields a null string, which Qt treats as not translated.
        return texts.value(key);
    }
    bool isEmpty() const override { return false; }
};

inline std::unique_ptr<Item> fixtureTree()
{
    // Both messages must be announced before the tree is built. QtTest fails a test whose
    // announced message never arrives, so each call also checks that the fixture still logs them.
    QTest::ignoreMessage(QtDebugMsg, "Json contains unsupported key _advancedSettings");
    QTest::ignoreMessage(QtDebugMsg, "Unknown role bogus");
    return treehelpers::buildTree(treehelpers::readJsonFixture(QStringLiteral("description.json")));
}

inline std::unique_ptr<Item> itemFrom(const QByteArray& json, const QString& name = QStringLiteral("item"))
{
    // Text that does not parse becomes an empty object without any error here.
    QJsonObject description = QJsonDocument::fromJson(json).object();
    return std::make_unique<Item>(name, nullptr, description);
}

inline QStringList childNames(const Item* item)
{
    QStringList names;
    for (const Item* child : item->children())
        names << child->objectName();
    return names;
}

} // namespace itemtest
using namespace itemtest;

class TestItem : public QObject
{
    Q_OBJECT
private slots:
    void descriptionReader();
    void rolesAndEditability_data();
    void rolesAndEditability();
    void numberRule_data();
    void numberRule();
    void rowClones();
    void firstRowMissing();
    void duplicateIndexReplacesEarlierChild();
    void validation_data();
    void validation();
    void typedDefaultOnFirstWrite();
    void stateRisesToParentExceptSilent();
    void ownValueOfParentKeepsChildFlags();
    void parentFlagsFollowChildrenThroughEdits();
    void integerEdgesOfTheDescription_data();
    void integerEdgesOfTheDescription();
    void resetToDefaults();
    void defaultsAsCurrentValuesKeepTheStoredOnes();
    void revertKeepsDatabaseOnlyEdits();
    void applyMakesEditsStored();
    void rowCountGrowAndShrink();
    void rowCountZeroAndUnevenColumns();
    void newRowsStartWithoutMarks();
    void translations();
    void stateMetaType();
};

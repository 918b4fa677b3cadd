#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Framework {
class Item;
}

namespace moduleKQ_57K {

// The passes that move configuration values between the link's records and the parameter
// tree. They touch items, so they run in the tree's (GUI) thread; the link reads and writes
// the unit in its worker thread around them.
namespace SectionPasses {

// Indexes of the sections under the root item.
enum Section
{
    Users = 0,
    Inputs = 1,
    Outputs = 2,
    Settings = 3,
    Texts = 4,
    Informations = 5,
    Events = 6
};

// What a load needs to know of the tree before it reads.
struct LoadPlan
{
    QList<int> sections;               // the root's sections 0 to 6 that exist, in index order
    QStringList separateKeys;          // settings items read one by one, each by its own key
    Framework::Item* events = nullptr; // the events section, null without one
};

// Values read from the unit.
struct Records
{
    QHash<QString, QVariant> config;   // the "config" reply
    QHash<QString, QVariant> separate; // the replies to the settings keys read one by one
};

// One section's lines for a save.
struct SectionLines
{
    int section = 0;
    bool complete = true; // false: a column or cell was missing
    QStringList lines;
};

LoadPlan planLoad(const Framework::Item* topItem);
// Sets the section's items from the records (users to informations; other indexes do nothing).
void fill(Framework::Item* topItem, int section, const Records& records);
// Gives the events table one row per record (one cleared row for none) and writes each
// record's decoded event into its row, in order.
void fillEvents(Framework::Item* eventsItem, const QVector<QVector<quint8>>& records);
// The lines for every changed item of sections 0 to 4, in section order. Nothing of the tree
// changes: an edit becomes stored only once the unit took the save.
QList<SectionLines> collectChanges(const Framework::Item* topItem);

// An integer in decimal, whatever its width and sign.
QString decimal(const QVariant& value);
// A settings value after " = " by the type of the value.
QString settingsValueText(const QVariant& value);

} // namespace SectionPasses
} // namespace moduleKQ_57K

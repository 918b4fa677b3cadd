#pragma once

#include "pagefill.h"

#include <QString>

#include <functional>

class QMutex;

// What the page mappings' source files share: the walks over a page's items, an item's value
// read as the records want it, and the link's fill on copies of its records.
namespace moduleKQ_31 {

class LocalConnector;

namespace pagemappings {

Framework::Item* child(const Framework::Item* parent, int index);

// The debug lines a walk writes for each group, label and item it visits; null writes none.
struct WalkLog
{
    const char* group;
    const char* label;
    const char* item;
};
extern const WalkLog fillLog;
extern const WalkLog collectLog;

// Groups, labels, then the items of labels without a command; onLabel after a label's items.
void walkForm(Framework::Item* top, const std::function<void(Framework::Item*)>& onItem,
              const std::function<void(Framework::Item*)>& onLabel = nullptr, const WalkLog& log = WalkLog{});

QString textOf(const Framework::Item* item);
int intOf(const Framework::Item* item);
bool flagOf(const Framework::Item* item);

// The record's switch of a service-SMS report, by the switch item's name; null for none.
bool KQ31_Config::*serviceSmsField(const QString& name);

// The link's fill passes run on copies of its records, taken under its lock.
PageFill linkFill(LocalConnector* link, QMutex& lock, const KQ31_Config& config, const KQ31StatusData& status,
                  const KQ31SysInfo& info);

} // namespace pagemappings
} // namespace moduleKQ_31

#pragma once

#include <QString>

namespace Framework {
class Item;
}

// What the plug-in object's source files share about the page items.
namespace moduleKQ_31::pluginitems {

// The direct child of that name; null for none or for no parent.
Framework::Item* childNamed(Framework::Item* parent, const QString& name);
// The item itself or its first descendant of that name; null for none or for no item.
Framework::Item* findItem(Framework::Item* top, const QString& name);

} // namespace moduleKQ_31::pluginitems

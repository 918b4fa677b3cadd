#pragma once

#include "item.h"

// What the item's source files share.
namespace Framework::itemdetail {

// The states a child hands up to its parent.
constexpr Item::State PropagatedFlags = Item::State(Item::Changed | Item::Invalid | Item::Error);

} // namespace Framework::itemdetail

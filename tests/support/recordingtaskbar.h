#pragma once

#include <taskbarprogress.h>

namespace testsupport {

// Has every window's task-bar progress made as a recording fake from now on, and forgets
// the newest one made so far. Undo with platform::TaskbarProgressFactory::setFactory(nullptr).
void recordTaskbarProgress();

// The newest task-bar progress made since recordTaskbarProgress(), or null (not owned).
platform::RecordingTaskbarProgress* lastTaskbarProgress();

} // namespace testsupport

/*
 * Installs a factory that makes recording progress objects and remembers the newest.
 */
#include "recordingtaskbar.h"

namespace testsupport {

namespace {
// Not owned: valid only while the holder of the returned unique_ptr keeps the object.
platform::RecordingTaskbarProgress* newest = nullptr;

std::unique_ptr<platform::TaskbarProgress> recordingFactory(QWidget*)
{
    auto progress = std::make_unique<platform::RecordingTaskbarProgress>();
    newest = progress.get();
    return progress;
}
} // namespace

void recordTaskbarProgress()
{
    platform::TaskbarProgressFactory::setFactory(recordingFactory);
    newest = nullptr;
}

platform::RecordingTaskbarProgress* lastTaskbarProgress()
{
    return newest;
}

} // namespace testsupport

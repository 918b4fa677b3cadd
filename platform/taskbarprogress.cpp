/*
 * Hands out progress objects through a replaceable factory function and supplies the default one,
 * which draws nothing. That default keeps its state in fields, appends a text of each changing
 * call to a list, and enters itself in a static list for as long as it exists.
 */
#include "taskbarprogress.h"

namespace platform {

namespace {
TaskbarProgressFactory::Factory currentFactory = nullptr;
}

std::unique_ptr<TaskbarProgress> TaskbarProgressFactory::create(QWidget* window)
{
    if (currentFactory)
        return currentFactory(window);
    return std::make_unique<RecordingTaskbarProgress>();
}

void TaskbarProgressFactory::setFactory(Factory factory)
{
    currentFactory = factory;
}

QList<RecordingTaskbarProgress*>& RecordingTaskbarProgress::instances()
{
    static QList<RecordingTaskbarProgress*> list;
    return list;
}

RecordingTaskbarProgress::RecordingTaskbarProgress()
{
    instances().append(this);
}

RecordingTaskbarProgress::~RecordingTaskbarProgress()
{
    // Without this the static list would keep a pointer to a destroyed object.
    instances().removeAll(this);
}

void RecordingTaskbarProgress::setRange(int minimum, int maximum)
{
    currentMinimum = minimum;
    currentMaximum = maximum;
    calls << QString("setRange(%1,%2)").arg(minimum).arg(maximum);
}

void RecordingTaskbarProgress::setMaximum(int maximum)
{
    currentMaximum = maximum;
    calls << QString("setMaximum(%1)").arg(maximum);
}

void RecordingTaskbarProgress::setValue(int value)
{
    // Stored as given, with no clamping to the range.
    currentValue = value;
    calls << QString("setValue(%1)").arg(value);
}

void RecordingTaskbarProgress::setVisible(bool v)
{
    visible = v;
    calls << QString("setVisible(%1)").arg(v ? "true" : "false");
}

void RecordingTaskbarProgress::reset()
{
    // Goes back to the minimum, not to 0: after setRange(10, 50) the value becomes 10. Range and
    // visibility stay.
    currentValue = currentMinimum;
    calls << QStringLiteral("reset()");
}

} // namespace platform

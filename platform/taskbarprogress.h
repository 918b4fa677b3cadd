#pragma once

#include <QList>
#include <QString>
#include <memory>

class QWidget;

namespace platform {

// Progress indicator on a window's task-bar button. Only some desktops have one;
// on Linux the default implementation does nothing.
class TaskbarProgress
{
public:
    virtual ~TaskbarProgress() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void reset() = 0;
    virtual int value() const = 0;
    virtual int maximum() const = 0;
    virtual bool isVisible() const = 0;
};

// Creates the task-bar progress of a window's button. Tests install a factory that
// hands out recording fakes; by default the progress does nothing but remember its state.
class TaskbarProgressFactory
{
public:
    using Factory = std::unique_ptr<TaskbarProgress> (*)(QWidget* window);
    static std::unique_ptr<TaskbarProgress> create(QWidget* window);
    static void setFactory(Factory factory); // null restores the default
};

// Remembers its state and records every call: the default on Linux, and the fake in tests.
class RecordingTaskbarProgress : public TaskbarProgress
{
public:
    void setRange(int minimum, int maximum) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void setVisible(bool visible) override;
    void reset() override;
    int value() const override { return currentValue; }
    int maximum() const override { return currentMaximum; }
    bool isVisible() const override { return visible; }

    QList<QString> calls; // such as "setValue(40)"
    // Every progress created while recording is on, newest last (not owned).
    // Every live progress, newest last (not owned).
    static QList<RecordingTaskbarProgress*>& instances();
    RecordingTaskbarProgress();
    ~RecordingTaskbarProgress() override;

private:
    int currentMinimum = 0;
    int currentMaximum = 100;
    int currentValue = 0;
    bool visible = false;
};

} // namespace platform

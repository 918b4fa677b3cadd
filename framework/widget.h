#pragma once

#include <QWidget>

namespace Framework {

// Page frame of a plug-in's configuration widget.
class Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Widget(bool extendedAvailable, QWidget* parent = nullptr);

private:
    bool extendedAvailable = false;
};

} // namespace Framework

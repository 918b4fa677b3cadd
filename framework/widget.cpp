#include "widget.h"

namespace Framework {

Widget::Widget(bool extendedAvailable, QWidget* parent) : QWidget(parent), extendedAvailable(extendedAvailable) {}

} // namespace Framework

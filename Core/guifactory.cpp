#include "core.h"
#include "gui.h"

namespace core {

GuiInterface* createGui(QApplication* app, QSettings* settings, Core* core, bool autoUpdate)
{
    // The controller owns the hub and is also its Qt parent.
    return new Gui(app, settings, core, autoUpdate, core);
}

} // namespace core

/*
 * Opens TAppSettings at the global object's settings path on each call, throwing std::logic_error
 * when GlobalObject() is null.
 */
#include "app/ui/mainwindow/WindowSettings.h"

#include <stdexcept>

#include "app/core/GlobalObject.h"

namespace vek {

TAppSettings WindowSettings()
{
    const TGlobalObject* global = GlobalObject();
    if (!global) {
        throw std::logic_error("The settings file is not known while the main window is closed");
    }
    return TAppSettings(global->SettingsIniPath());
}

} // namespace vek

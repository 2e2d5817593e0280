/*
 * Decides from environment variables alone whether the window program can show a window.
 */
#include "app/ui/start/DisplayCheck.h"

#include <cstdlib>

namespace vek {

namespace {

bool Set(const char* name)
{
    // Only a variable that exists and is not empty counts, so a DISPLAY set to "" counts as unset.
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

std::string NoDisplayMessage()
{
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) {
        return {};
    }
    return "vekrip-gui: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
           "without one, use the command line: vekrip help";
}

} // namespace vek

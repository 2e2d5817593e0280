#pragma once
// Whether the window program can show a window at all.
#include <string>

namespace vek {

// Empty when there is a display: DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM
// chooses a platform itself (offscreen, vnc...). Otherwise the one line to print, which
// points to the command-line program.
std::string NoDisplayMessage();

} // namespace vek

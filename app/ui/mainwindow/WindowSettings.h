#pragma once
// The settings file of the running window: the one the global object names.
#include "app/core/AppSettings.h"

namespace vek {

// Throws std::logic_error outside the global object's life (before the main window is
// created or after it closed).
TAppSettings WindowSettings();

} // namespace vek

#pragma once
#include "platform/Object.h"

namespace vek {

// Common base of the logger, the converter, the probe and the player.
class TFFBaseComponent : public TObject {};

} // namespace vek

#pragma once
#include <mutex>

namespace vek {

// Serialises opening and closing codecs and stream probing across engines and players.
// Never held while calling back into the application.
std::mutex& CodecLock();

} // namespace vek

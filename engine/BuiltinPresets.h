#pragma once
#include <span>

namespace vek {

// One built-in preset: its name and its text of key=value lines, each ended by LF.
struct TOptionsPreset {
    const char* Name;
    const char* Text;
};

// The 40 built-in presets in their fixed order.
std::span<const TOptionsPreset> BuiltinPresets();

// The first preset whose name equals name without regard to case, or nullptr.
const TOptionsPreset* FindBuiltinPreset(const char* name);

} // namespace vek

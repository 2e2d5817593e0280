#include "engine/BuiltinPresets.h"

#include <strings.h>

namespace vek {

// BuiltinPresets() itself is written by the build from the files in data/presets
// (EmbedPresets.cmake); their texts use the option names of the 2010 libx264 wrapper, which
// LoadPreset translates (CodecOptionTranslation.h).

const TOptionsPreset* FindBuiltinPreset(const char* name)
{
    for (const TOptionsPreset& preset : BuiltinPresets()) {
        if (strcasecmp(preset.Name, name) == 0) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace vek

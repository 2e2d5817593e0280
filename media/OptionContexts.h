#pragma once
// The default contexts that generic (library-defined) options are set on by name before the
// real contexts exist, and the copy of those options onto a real context later.
#include <string>
#include <vector>

#include "media/FFmpegApi.h"

namespace vek {

struct TOptionContexts {
    static constexpr int MediaTypeCount = 5; // video, audio, data, subtitle, attachment

    // Names of the options set successfully, in order (one entry per successful call).
    std::vector<std::string> OptionNames;
    // Which context took which of those names: only these are copied from that context later,
    // so a real context keeps its own defaults for everything the user did not set on it.
    struct TTakenOption {
        const void* Context;
        std::string Name;
    };
    std::vector<TTakenOption> Taken;
    // One codec context per media type, in the library's AVMediaType order.
    AVCodecContext* CodecContexts[MediaTypeCount] = {};
    AVFormatContext* FormatContext = nullptr;
    SwsContext* ScalerContext = nullptr;

    TOptionContexts() = default;
    TOptionContexts(const TOptionContexts&) = delete;
    TOptionContexts& operator=(const TOptionContexts&) = delete;
    ~TOptionContexts() { Free(); }

    // Forgets every context without freeing it (all nil, no names).
    void Clear();
    // Frees what is there, then allocates the contexts; the scaler is a 16x16 identity one
    // made with scalerFlags (it may stay nil when the library refuses the flags).
    void Create(int scalerFlags);
    // Frees every context and the names. Safe to call twice.
    void Free();
};

// Sets a library option by name on the matching default contexts (trimmed name and value).
// False when nothing knows the name (silently) or the value is bad (logged by the library).
bool SetGenericOption(TOptionContexts& contexts, const std::string& name, const std::string& value);

// Whether SetGenericOption would find a context for the name, whatever the value: an option
// of the codec contexts (for video, audio or subtitles), the container or the scaler, or an
// "a"/"v"/"s" name whose rest is a codec option. Needs the libraries loaded.
bool IsGenericOptionName(const std::string& name);

// Copies every option recorded as set on source (a default context of the group) whose flags
// hold all of requiredFlags to target (a real context of the same class). Results unchecked.
void ApplyGenericOptions(const TOptionContexts& contexts, void* target, void* source, int requiredFlags);

} // namespace vek

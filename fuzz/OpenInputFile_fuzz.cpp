// The engine's OpenInputFile on arbitrary bytes served from memory through the library file
// opener: the file opens or the engine says why, and CloseAll gives everything back.
#include <cstdint>
#include <string>

#include "engine/CustomFFmpeg.h"
#include "engine/FFmpegException.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vekfuzz::LoadMediaLibraries();
    vekfuzz::QuietLogs();
    vekfuzz::RegisterMemoryInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vekfuzz::SetMemoryInput(data, size);
    vek::TCustomFFmpeg engine;
    engine.InitEngine();
    try {
        if (engine.OpenInputFile(std::string(vekfuzz::MemoryInputPrefix) + "clip")) {
            bool video = false;
            bool audio = false;
            bool subtitle = false;
            engine.check_audio_video_sub_inputs(false, video, audio, subtitle);
        }
    } catch (const vek::FFmpegException&) {
        // A set-up the engine refuses (documented); the input itself must not crash it.
    }
    engine.CloseAll();
    return 0;
}

// The media probe on arbitrary bytes, served from memory through the library file opener:
// opening fails cleanly or every question about the file gets an answer.
#include <cstdint>
#include <string>

#include "components/AVProbe.h"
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
    vek::TAVProbe probe;
    if (!probe.LoadFile(std::string(vekfuzz::MemoryInputPrefix) + "clip")) {
        return 0;
    }
    vek::TFileStreamInfo file{};
    probe.GetFileStreamInfo(file);
    for (int i = -1; i <= probe.StreamCount(); ++i) {
        (void)probe.IsAudioStream(i);
        (void)probe.IsVideoStream(i);
        vek::TAudioStreamInfo audio{};
        probe.GetAudioStreamInfo(i, audio);
        vek::TVideoStreamInfo video{};
        probe.GetVideoStreamInfo(i, video);
    }
    (void)probe.GetFileName();
    (void)probe.GetFormatName();
    std::string text;
    probe.GetFormatInfo(text);
    probe.Refresh();
    probe.Close();
    return 0;
}

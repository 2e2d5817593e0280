// Encoding speed of the engine on a fixed reference job: a 60 s 720x576 25 frames/s MPEG-2
// clip with MP2 audio, converted to MPEG-4 Part 2 320x240 + AAC and to H.264 (libx264,
// "libx264-ipod" preset) + AAC, both in MP4. Prints frames per second, speed against real
// time and the peak memory of the process after each job.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/FFmpegEngine.h"
#include "engine/runtime/FFLogger.h"
#include "engine/runtime/FFmpegLoader.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

using TOptions = std::vector<std::pair<std::string, std::string>>;

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool RunJob(const char* label, const std::string& input, const std::string& output, const TOptions& options,
            double seconds)
{
    vek::TCustomFFmpeg engine;
    engine.InitEngine();
    engine.Verbose = -1;
    if (!engine.OpenInputFile(input)) {
        std::fprintf(stderr, "%s: %s\n", label, engine.LastError.c_str());
        return false;
    }
    for (const auto& [name, value] : options) {
        engine.SetOption(name, value);
    }
    if (engine.OpenOutputFile(output, false) < 0) {
        std::fprintf(stderr, "%s: %s\n", label, engine.LastError.c_str());
        return false;
    }
    int frames = 0;
    engine.OnProgress = [&](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int,
                            int frameNumber) { frames = frameNumber; };
    const auto start = std::chrono::steady_clock::now();
    engine.StartConvert(false);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (engine.ErrorOccurred) {
        std::fprintf(stderr, "%s: %s\n", label, engine.ErrorMessage.c_str());
        return false;
    }
    std::printf("%-28s %6d frames %7.2f s  %7.1f fps  %5.2fx real time  peak %ld KiB\n", label, frames, elapsed,
                frames / elapsed, seconds / elapsed, PeakKilobytes());
    return true;
}

} // namespace

int main()
{
    if (!vek::FFmpegLoader().Load(vek::ConverterLibSet)) {
        std::fprintf(stderr, "%s\n", vek::FFmpegLoader().LastError().c_str());
        return 1;
    }
    vek::FFLogger().TriggerEventInMainThread = false;
    vek::FFLogger().SetLogLevel(vek::llError);
    vektest::TTempDir dir("vekbench");
    const double seconds = 60.0;
    const std::string input = (dir.Path() / "reference.mpg").string();
    vektest::TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Video.Width = 720;
    media.Video.Height = 576;
    media.Audio.Codec = "mp2";
    media.Audio.SampleRate = 48000;
    media.Duration = seconds;
    vektest::WriteMediaFixture(input, media);
    std::printf("reference: %s, 720x576 25 fps MPEG-2 + MP2, %.0f s\n", input.c_str(), seconds);

    bool ok = RunJob("mpeg4 320x240 + aac (mp4)", input, (dir.Path() / "mpeg4.mp4").string(),
                     {{"vcodec", "mpeg4"}, {"s", "320x240"}, {"b", "768k"}, {"acodec", "aac"}, {"ab", "128k"}},
                     seconds);
    ok = RunJob("libx264 ipod + aac (mp4)", input, (dir.Path() / "h264.mp4").string(),
                {{"vcodec", "libx264"}, {"vpre", "libx264-ipod"}, {"s", "320x240"}, {"b", "768k"}, {"acodec", "aac"},
                 {"ab", "128k"}},
                seconds) &&
         ok;
    return ok ? 0 : 1;
}

// Encoding speed of the engine on a fixed reference job: a 60 s 720x576 25 frames/s MPEG-2
// clip with MP2 audio, converted to MPEG-4 Part 2 320x240 + AAC and to H.264 (libx264,
// "libx264-ipod" preset) + AAC, both in MP4. Prints frames per second, speed against real
// time and the peak memory of the process after each job.
//
// It also counts allocations once the job is warm (from half its frames on): the C++
// allocations (operator new, the engine's own code) and every call of the C allocator (the
// media libraries allocate with it, the engine through them), printed per video frame.
// Usage: bench_transcode [seconds] (default 60).
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/CustomFFmpeg.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

std::atomic<bool> Counting{false};
std::atomic<long> NewCalls{0};
std::atomic<long> MallocCalls{0};

inline void CountMalloc()
{
    if (Counting.load(std::memory_order_relaxed)) {
        MallocCalls.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace

// The C allocator, counted: these take the place of the C library's own entry points for the
// whole process, the dynamically loaded media libraries included.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size)
{
    CountMalloc();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    CountMalloc();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    CountMalloc();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    CountMalloc();
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *block = p;
    return 0;
}
}

void* operator new(std::size_t size)
{
    if (Counting.load(std::memory_order_relaxed)) {
        NewCalls.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    // Counted: from the first report at half the frames to the last report before the end
    // (the drain, the trailer and the closing of the codecs stay out).
    int countFrom = -1;
    int countTo = -1;
    long newAtEnd = 0;
    long mallocAtEnd = 0;
    const int halfway = static_cast<int>(seconds * 25 / 2);
    engine.OnProgress = [&](vek::TObject*, int fileIndex, std::int64_t, std::int64_t, std::int64_t, float, float,
                            int, int frameNumber) {
        frames = frameNumber;
        if (fileIndex < 0) {
            Counting = false; // the last report, after the drain
        } else if (countFrom < 0 && frameNumber >= halfway) {
            countFrom = frameNumber;
            NewCalls = 0;
            MallocCalls = 0;
            Counting = true;
        } else if (countFrom >= 0) {
            countTo = frameNumber;
            newAtEnd = NewCalls.load();
            mallocAtEnd = MallocCalls.load();
        }
    };
    const auto start = std::chrono::steady_clock::now();
    engine.StartConvert(false);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Counting = false;
    if (engine.ErrorOccurred) {
        std::fprintf(stderr, "%s: %s\n", label, engine.ErrorMessage.c_str());
        return false;
    }
    std::printf("%-28s %6d frames %7.2f s  %7.1f fps  %5.2fx real time  peak %ld KiB\n", label, frames, elapsed,
                frames / elapsed, seconds / elapsed, PeakKilobytes());
    const int counted = countTo - countFrom;
    if (countFrom >= 0 && counted > 0) {
        std::printf("%-28s allocations over %d warm frames: operator new %ld (%.2f/frame), "
                    "C allocator %ld (%.2f/frame)\n",
                    "", counted, newAtEnd, static_cast<double>(newAtEnd) / counted, mallocAtEnd,
                    static_cast<double>(mallocAtEnd) / counted);
    } else {
        std::printf("%-28s too few reports after half the frames: run a longer clip to count\n", "");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!vek::FFmpegLoader().Load(vek::ConverterLibSet)) {
        std::fprintf(stderr, "%s\n", vek::FFmpegLoader().LastError().c_str());
        return 1;
    }
    vek::FFLogger().TriggerEventInMainThread = false;
    vek::FFLogger().SetLogLevel(vek::llError);
    vektest::TTempDir dir("vekbench");
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds < 2) {
        std::fprintf(stderr, "usage: bench_transcode [seconds >= 2]\n");
        return 2;
    }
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

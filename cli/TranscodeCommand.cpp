#include "cli/TranscodeCommand.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/ConvertThread.h"
#include "engine/FFmpegEngine.h"
#include "engine/runtime/FFUtils.h"
#include "engine/runtime/FFmpegLoader.h"

namespace vek {

namespace {

volatile std::sig_atomic_t InterruptRequested = 0;

void OnInterrupt(int) { InterruptRequested = 1; }

} // namespace

int TranscodeCommand(int argc, char** args)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: vekrip transcode [-name value]... -i INPUT [-name value]... OUTPUT\n");
        return 2;
    }
    TFFmpegLoader& loader = FFmpegLoader();
    if (!loader.Load(ConverterLibSet)) {
        std::fprintf(stderr, "%s\n", loader.LastError().c_str());
        return 1;
    }
    TCustomFFmpeg engine;
    engine.InitEngine();
    try {
        for (int i = 0; i < argc; ++i) {
            const std::string word = args[i];
            if (word.size() > 1 && word[0] == '-') {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "Missing argument for option '%s'\n", word.c_str() + 1);
                    return 1;
                }
                const std::string value = args[++i];
                if (word == "-i") {
                    if (!engine.OpenInputFile(value)) {
                        std::fprintf(stderr, "%s\n", engine.LastError.c_str());
                        return 1;
                    }
                } else {
                    engine.SetOption(word.substr(1), value);
                }
            } else if (engine.OpenOutputFile(word, false) < 0) {
                std::fprintf(stderr, "%s\n", engine.LastError.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // Called on the worker thread: the counters are read where they are written.
    TCustomFFmpeg* owner = &engine;
    engine.OnProgress = [owner](TObject*, int FileIndex, std::int64_t Total, std::int64_t Time, std::int64_t Size,
                                float Bitrate, float Quality, int Fps, int Frame) {
        std::string line;
        if (Frame >= 0) {
            line += FormatText("frame=%5d fps=%3d q=%4.1f ", Frame, Fps, Quality);
        }
        line += FormatText("size=%s time=%s / %s bitrate=%6.1fkbits/s", SizeText(Size).c_str(), TimeText(Time).c_str(),
                           Total > 0 ? TimeText(Total).c_str() : "N/A", Bitrate);
        if (owner->DupCount || owner->DropCount) {
            line += FormatText(" dup=%d drop=%d", owner->DupCount, owner->DropCount);
        }
        // In place on one terminal line; the last report ends it.
        std::fprintf(stderr, "\r%s   %s", line.c_str(), FileIndex < 0 ? "\n" : "");
        std::fflush(stderr);
    };
    InterruptRequested = 0;
    std::signal(SIGINT, OnInterrupt);
    if (!engine.StartConvert(true)) {
        std::fprintf(stderr, "%s\n", engine.ErrorOccurred ? engine.ErrorMessage.c_str() : "The conversion did not start");
        return 1;
    }
    engine.Resume();
    bool stopping = false;
    while (!engine.ConvertFinishedEvent.WaitFor(100)) {
        if (InterruptRequested && !stopping) {
            stopping = true;
            engine.Stop(false); // the trailer is still written
        }
    }
    engine.Stop(true);
    std::signal(SIGINT, SIG_DFL);
    if (engine.ErrorOccurred) {
        std::fprintf(stderr, "\n%s\n", engine.ErrorMessage.c_str());
        return 1;
    }
    std::printf("%s: video %s, audio %s, global headers %s, dup=%d drop=%d\n",
                engine.Finished ? "finished" : "stopped", SizeText(engine.VideoSize).c_str(),
                SizeText(engine.AudioSize).c_str(), SizeText(engine.ExtraSize).c_str(), engine.DupCount,
                engine.DropCount);
    return 0;
}

} // namespace vek

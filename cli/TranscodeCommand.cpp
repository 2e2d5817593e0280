#include "cli/TranscodeCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/BatchRun.h"
#include "cli/CliLog.h"
#include "cli/InterruptWatch.h"
#include "components/ConverterComponent.h"
#include "engine/OptionValues.h"
#include "media/FFUtils.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

namespace {

struct TOption {
    std::string Name;
    std::string Value;
};

struct TOutputArgs {
    std::string FileName;
    std::vector<TOption> Options;
};

struct TTranscodeArgs {
    std::string Input;
    std::vector<TOption> InputOptions;
    std::vector<TOutputArgs> Outputs;
};

bool IsNewStream(const std::string& name) { return name == "newaudio" || name == "newvideo" || name == "newsubtitle"; }

// The options of the classic command line that are written without a value; the engine gets
// "1" for them.
bool IsSwitch(const std::string& name)
{
    static const std::set<std::string> switches = {
        "y",         "an",     "vn",      "sn",          "re",         "shortest",  "copyts",   "xerror",
        "benchmark", "dump",   "hex",     "loop_input",  "intra",      "sameq",     "deinterlace", "psnr",
        "vstats",    "qphist", "force_fps", "isync",     "copyinkf",   "newvideo",  "newaudio", "newsubtitle",
        "L",         "version", "formats", "codecs",     "bsfs",       "protocols", "filters"};
    return switches.count(name) != 0;
}

// A fault of the command line itself: nothing was started (exit status 2).
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line in the engine's order: options before "-i" belong to the input, options
// before an output name to that output. Options after an output up to its last "-new…"
// still belong to it: the stream is added to the output just opened, with the codec
// options given before it. known: whether the engine has a use for an option name.
TTranscodeArgs ParseArgs(int argc, char** args, const std::function<bool(const std::string&)>& known)
{
    TTranscodeArgs parsed;
    std::vector<TOption> pending;
    bool haveInput = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = args[i];
        if (word.size() > 1 && word[0] == '-') {
            const std::string name = word.substr(1);
            if (IsSwitch(name)) {
                pending.push_back({name, "1"});
                continue;
            }
            if (name != "i" && !known(name)) {
                throw TUsageError("Unrecognized option '" + word + "'");
            }
            if (i + 1 >= argc) {
                throw std::runtime_error("Missing argument for option '" + name + "'");
            }
            const std::string value = args[++i];
            if (name != "i") {
                pending.push_back({name, value});
                continue;
            }
            if (haveInput) {
                throw std::runtime_error("Only one input file (-i) per transcode");
            }
            haveInput = true;
            parsed.Input = value;
            parsed.InputOptions.swap(pending);
            continue;
        }
        if (!haveInput) {
            throw std::runtime_error("At least one input file must be specified");
        }
        if (!parsed.Outputs.empty()) {
            size_t lastNew = 0;
            for (size_t k = 0; k < pending.size(); ++k) {
                if (IsNewStream(pending[k].Name)) {
                    lastNew = k + 1;
                }
            }
            auto& previous = parsed.Outputs.back().Options;
            previous.insert(previous.end(), pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(lastNew));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(lastNew));
        }
        parsed.Outputs.push_back({word, std::move(pending)});
        pending.clear();
    }
    if (!haveInput) {
        throw std::runtime_error("At least one input file must be specified");
    }
    if (parsed.Outputs.empty()) {
        throw std::runtime_error("At least one output file must be specified");
    }
    for (const TOption& option : pending) {
        if (IsNewStream(option.Name)) {
            auto& last = parsed.Outputs.back().Options;
            last.insert(last.end(), pending.begin(), pending.end());
            pending.clear();
            break;
        }
    }
    if (!pending.empty()) {
        std::fprintf(stderr, "Trailing options without an output file are ignored\n");
    }
    return parsed;
}

std::string OptionText(const std::vector<TOption>& options)
{
    std::string text;
    for (const TOption& option : options) {
        text += option.Name + "=" + option.Value + "\n";
    }
    return text;
}

// The output record applies a few options unconditionally after the option text: those
// go into their record fields so that the command line's values win.
TOutputOptions OutputRecord(const TOutputArgs& output)
{
    TOutputOptions record;
    InitOutputOptions(record);
    std::vector<TOption> rest;
    for (const TOption& option : output.Options) {
        if (option.Name == "async") {
            record.AudioSync = OptionInt(option.Value);
        } else if (option.Name == "vsync") {
            record.VideoSync = OptionInt(option.Value);
        } else if (option.Name == "alang") {
            record.AudioLanguage = option.Value;
        } else if (option.Name == "vlang") {
            record.VideoLanguage = option.Value;
        } else if (option.Name == "slang") {
            record.SubtitleLanguage = option.Value;
        } else if (option.Name == "isync") {
            record.InputSync = OptionBool(option.Value);
        } else {
            rest.push_back(option);
        }
    }
    record.FileName = output.FileName;
    record.ExtOptions = OptionText(rest);
    return record;
}

// The progress line, in place on one terminal line; a task's last report ends it.
void PrintProgress(const TFFmpeg& task, const TProgressInfo& p)
{
    std::string line;
    if (p.FrameNumber >= 0) {
        line += FormatText("frame=%5d fps=%3d q=%4.1f ", p.FrameNumber, p.FPS, static_cast<double>(p.Quality));
    }
    line += FormatText("size=%s time=%s / %s bitrate=%6.1fkbits/s", SizeText(p.CurrentSize).c_str(),
                       TimeText(p.CurrentDuration).c_str(),
                       p.TotalDuration > 0 ? TimeText(p.TotalDuration).c_str() : "N/A",
                       static_cast<double>(p.BitRate));
    if (task.DupCount || task.DropCount) {
        line += FormatText(" dup=%d drop=%d", task.DupCount, task.DropCount);
    }
    std::fprintf(stderr, "\r%s   %s", line.c_str(), p.FileIndex < 0 ? "\n" : "");
    std::fflush(stderr);
    NoteOpenStatusLine(p.FileIndex >= 0);
}

// "--threads N" anywhere on the line is the program's own option (the engine's "-threads" is
// another thing): taken out of args, its value in threads. A wrong value is a usage error.
std::vector<char*> TakeThreadsOption(int argc, char** args, int& threads)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::string(args[i]) != "--threads") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= argc) {
            throw TUsageError("--threads: give a number from 0 to 64");
        }
        const std::string text = args[++i];
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 0 || value > 64) {
            throw TUsageError("--threads: give a number from 0 to 64");
        }
        threads = static_cast<int>(value);
    }
    return rest;
}

} // namespace

void PrintTranscodeHelp()
{
    std::printf(
        "usage: vekrip transcode [INPUT OPTIONS] -i INPUT [OUTPUT OPTIONS] OUTPUT [[OUTPUT OPTIONS] OUTPUT]...\n\n"
        "Converts one input into one or more outputs with the engine's options, written as on a\n"
        "classic transcoder's command line: \"-name value\", or \"-name\" alone for a switch.\n"
        "Options before -i are the input's, options before an output name that output's;\n"
        "\"-newaudio\", \"-newvideo\" and \"-newsubtitle\" after an output add a stream to it.\n\n"
        "INPUT is a file, a protocol address (file:, http:, ...) or a DVD title:\n"
        "  \"opendvd:DVD|Title=N,FromChapter=A,ToChapter=B,AudioID=ID,SubtitleID=ID,AudioChannels=C,Deinterlace=D\"\n"
        "  DVD: a drive, a folder or an ISO image; Title from 1; FromChapter 0 and ToChapter 99\n"
        "  for the whole title; AudioID and SubtitleID as 'vekrip titles' lists them (-1: the\n"
        "  first audio stream, 0: no subtitle); AudioChannels 0 keeps the stream's; Deinterlace 1.\n\n"
        "  --threads N   codec threads of the conversion: 0 (the default) every processor core;\n"
        "                1 a single thread, whose outputs are the same from run to run\n\n"
        "options:\n");
    std::string line = " ";
    for (const std::string& name : TCustomFFmpeg::OptionTableNames()) {
        std::string item = " -";
        item += name;
        if (!IsSwitch(name) && name != "h") {
            item += " V";
        }
        if (line.size() + item.size() > 96) {
            std::printf("%s\n", line.c_str());
            line.assign(1, ' ');
        }
        line += item;
    }
    std::printf("%s\n\n", line.c_str());
    std::printf("V stands for the option's value; the others are switches. Any option of the libraries'\n"
                "codec, container and scaler settings is taken too (for example -g 12, -bf 2, -flags +aic,\n"
                "-strict experimental), and the options of the output's own encoders and muxer (for example\n"
                "-preset, -tune, -crf, -x264-params of libx264, -movflags of MP4). A codec option may name\n"
                "the streams it is for: -profile:v high, -b:a 96k. An option nothing knows, or one that none\n"
                "of the output's encoders and muxer has, is refused: \"Unrecognized option '-name'\".\n\n"
                "Ctrl-C (or SIGTERM) stops the conversion, at any moment from the start: what was\n"
                "converted is kept and the output is closed properly (\"stopped\").\n\n"
                "Exit status: 0 finished; 1 failed; 2 the command line is wrong; 130 stopped with Ctrl-C.\n");
}

int TranscodeCommand(int argc, char** args)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: vekrip transcode [-name value]... -i INPUT [-name value]... OUTPUT\n");
        return 2;
    }
    // Handlers marshalled by the component run here while this thread waits for the run.
    auto dispatcher = std::make_shared<TQueuedDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    int result = 1;
    // What the handlers fill in; it outlives the component, which waits for its handlers.
    std::mutex endLock;
    TTerminateInfo taskEnd;
    std::atomic<bool> allEnded{false};
    {
        TConverterComponent converter;
        try {
            // The libraries first: they tell which option names mean something.
            if (!converter.LoadAVLib()) {
                throw std::runtime_error(converter.LastErrMsg());
            }
            int threads = 0;
            std::vector<char*> words = TakeThreadsOption(argc, args, threads);
            converter.SetCodecThreads(threads);
            const TTranscodeArgs parsed =
                ParseArgs(static_cast<int>(words.size()), words.data(), TCustomFFmpeg::IsKnownOption);
            TInputOptions input;
            InitInputOptions(input);
            input.FileName = parsed.Input;
            input.ExtOptions = OptionText(parsed.InputOptions);
            const int task = converter.AddTask(parsed.Input, &input);
            if (task < 0) {
                throw std::runtime_error(converter.LastErrMsg());
            }
            // Stopped before the outputs open: none is created, and the run ends at once.
            const bool stoppedEarly = TInterruptWatch::Requested();
            for (const TOutputArgs& output : parsed.Outputs) {
                if (stoppedEarly) {
                    break;
                }
                const TOutputOptions record = OutputRecord(output);
                if (!converter.SetOutputFile(task, output.FileName, &record)) {
                    // An option that none of this output's encoders and muxer has is a
                    // fault of the command line, as an option nothing knows is.
                    const std::string text = converter.LastErrMsg();
                    if (text.rfind("Unrecognized option '", 0) == 0) {
                        throw TUsageError(text);
                    }
                    throw std::runtime_error(text);
                }
            }

            converter.OnProgress = [&converter](TObject*, PProgressInfo info) {
                PrintProgress(converter.Task(info->TaskIndex), *info);
            };
            // On a notification thread.
            converter.OnTerminate = [&](TObject*, const TTerminateInfo& info) {
                if (info.TaskIndex >= 0) {
                    std::lock_guard lock(endLock);
                    taskEnd = info;
                } else {
                    allEnded = true;
                }
            };

            bool stopping = false;
            auto stopOnce = [&](bool wait) {
                if (TInterruptWatch::Requested() && !stopping) {
                    stopping = true;
                    std::fprintf(stderr, "Interrupted: stopping the conversion...\n");
                    std::fflush(stderr);
                    converter.Stop(wait); // a running worker still closes the output with its trailer
                }
            };
            // A stop asked before the start ends the task without running it; its end and the
            // final event are told as for a stopped run.
            stopOnce(true);
            if (!stopping) {
                converter.StartTask(1);
            }
            while (!allEnded) {
                stopOnce(false);
                dispatcher->WaitAndProcess(100);
            }
            dispatcher->ProcessPending();

            std::lock_guard lock(endLock);
            if (taskEnd.ErrorOccurred) {
                PrintFailure(stderr, taskEnd.ErrorMessage);
            } else {
                const TFFmpeg& e = converter.Task(task);
                std::printf("%s: video %s, audio %s, global headers %s, dup=%d drop=%d\n",
                            taskEnd.Finished ? "finished" : "stopped", SizeText(e.VideoSize).c_str(),
                            SizeText(e.AudioSize).c_str(), SizeText(e.ExtraSize).c_str(), e.DupCount, e.DropCount);
                result = taskEnd.Finished ? ExitAllDone : ExitInterrupted;
            }
        } catch (const TUsageError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            result = 2;
        } catch (const std::exception& e) {
            PrintFailure(stderr, e.what());
        }
    }
    SetMainThreadDispatcher(nullptr);
    return result;
}

} // namespace vek

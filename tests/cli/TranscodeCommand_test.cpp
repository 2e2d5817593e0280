// The program's "transcode" command, run as a separate process on a generated clip.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "platform/ProgramFolder.h"
#include "tests/fixtures/MediaFixture.h"

extern char** environ;

namespace {

struct TRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TranscodeCommandTest : public ::testing::Test {
protected:
    // A clip of MPEG-2 video and MP2 audio, 160x120 at 25 frames per second.
    std::filesystem::path Clip(double seconds)
    {
        const std::filesystem::path path = dir_ / ("clip" + std::to_string(static_cast<int>(seconds)) + ".mpg");
        if (!std::filesystem::exists(path)) {
            vektest::TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = seconds;
            vektest::WriteMediaFixture(path, media);
        }
        return path;
    }

    // Starts "vekrip transcode ARGS" with its standard output and error going to files.
    pid_t Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{vek::ProgramFolder() + "vekrip", "transcode"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv) {
            raw.push_back(a.data());
        }
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << raw[0];
        return error == 0 ? pid : -1;
    }

    TRun Wait(pid_t pid)
    {
        TRun run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.ExitCode = WEXITSTATUS(status);
        }
        run.Out = ReadFile(dir_ / "stdout");
        run.Err = ReadFile(dir_ / "stderr");
        return run;
    }

    TRun Run(const std::vector<std::string>& args) { return Wait(Start(args)); }

    vektest::TTempDir dir_{"vektranscode"};
};

TEST_F(TranscodeCommandTest, EncodesAClipAndPrintsProgressAndSummary)
{
    const std::filesystem::path out = dir_ / "out.mkv";
    const TRun run = Run({"-i", Clip(2).string(), "-vcodec", "mpeg4", "-s", "96x72", "-acodec", "mp2", "-ar",
                          "22050", out.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("frame=   50"), std::string::npos) << run.Err; // the task's last report
    EXPECT_EQ(run.Out.rfind("finished: video ", 0), 0u) << run.Out;
    const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(out, true);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->CodecName, "mpeg4");
    EXPECT_EQ(probe.First("video")->Width, 96);
    EXPECT_EQ(probe.First("video")->Height, 72);
    EXPECT_EQ(probe.First("video")->PacketCount, 50);
    ASSERT_NE(probe.First("audio"), nullptr);
    EXPECT_EQ(probe.First("audio")->CodecName, "mp2");
    EXPECT_EQ(probe.First("audio")->SampleRate, 22050);
    EXPECT_NEAR(probe.Duration, 2.0, 0.2);
}

// The options of each output and a stream that "-newaudio" adds to the output before it.
TEST_F(TranscodeCommandTest, OptionsGoToTheirOutputAndNewStreamsToTheOneBefore)
{
    const std::filesystem::path first = dir_ / "first.mkv";
    const std::filesystem::path second = dir_ / "second.avi";
    const TRun run = Run({"-i", Clip(1).string(), "-vcodec", "mpeg4", "-acodec", "mp2", first.string(), "-acodec",
                          "ac3", "-newaudio", "-vcodec", "mpeg1video", "-an", second.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const vektest::TFixtureProbe a = vektest::ProbeMediaFixture(first);
    EXPECT_EQ(a.CountOf("audio"), 2);
    ASSERT_EQ(a.Streams.size(), 3u);
    EXPECT_EQ(a.Streams[1].CodecName, "mp2");
    EXPECT_EQ(a.Streams[2].CodecName, "ac3");
    const vektest::TFixtureProbe b = vektest::ProbeMediaFixture(second);
    EXPECT_EQ(b.CountOf("audio"), 0);
    ASSERT_NE(b.First("video"), nullptr);
    EXPECT_EQ(b.First("video")->CodecName, "mpeg1video");
}

struct TFailureCase {
    const char* Name;
    std::vector<std::string> Args; // "IN" stands for the clip, "OUT" for an output name
    std::string Error;
};

TEST_F(TranscodeCommandTest, FailuresExitWithOneAndTheErrorOnStandardError)
{
    const TFailureCase cases[] = {
        {"missing input", {"-i", "MISSING", "OUT"}, "no-such-clip.mpg: No such file or directory"},
        {"no output", {"-i", "IN"}, "At least one output file must be specified"},
        {"unknown encoder", {"-i", "IN", "-vcodec", "no-such-codec", "OUT"}, "no-such-codec"},
        {"bad option value", {"-i", "IN", "-ar", "many", "OUT"}, "'many' is not a valid integer value"},
        {"missing option value", {"-i", "IN", "-ar"}, "Missing argument for option 'ar'"},
    };
    for (const TFailureCase& c : cases) {
        std::vector<std::string> args;
        for (const std::string& a : c.Args) {
            args.push_back(a == "IN"        ? Clip(1).string()
                           : a == "OUT"     ? (dir_ / "fail.mkv").string()
                           : a == "MISSING" ? (dir_ / "no-such-clip.mpg").string()
                                            : a);
        }
        const TRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 1) << c.Name;
        EXPECT_NE(run.Err.find(c.Error), std::string::npos) << c.Name << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.Name;
    }
}

// Ctrl-C at a known point of the run, whatever the machine's speed: the input is a named pipe
// that the test feeds, so the program waits where the test wants it. Before the input has
// opened (the stop is kept for the run, no output is made) or part-way (what was converted is
// kept, the output closed properly): "stopped", exit status 130.
struct TInterruptCase {
    const char* Name;
    double FedBefore;            // share of the clip's bytes fed before the signal
    std::vector<std::string> In; // input options
};

TEST_F(TranscodeCommandTest, InterruptAtAnyPointStopsWithStatus130)
{
    const TInterruptCase cases[] = {
        {"while the input opens", 0.0, {}},
        {"part-way", 0.6, {}},
        {"part-way at the input's own pace", 0.6, {"-re"}},
    };
    // Long enough that the part fed first is more than the input's probing reads (5 s).
    const std::string clip = ReadFile(Clip(12));
    // The program may close the pipe before it has read all (a stopped run reads no more).
    std::signal(SIGPIPE, SIG_IGN);
    for (const TInterruptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path fifo = dir_ / "feed.mpg";
        const std::filesystem::path out = dir_ / "cut.mkv";
        std::filesystem::remove(fifo);
        std::filesystem::remove(out);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> args = c.In;
        args.insert(args.end(), {"-f", "mpeg", "-i", fifo.string(), "-vcodec", "mpeg4", "-acodec", "mp2", out.string()});
        const pid_t pid = Start(args);
        ASSERT_GT(pid, 0);
        // Returns once the program has opened the pipe: it watches for Ctrl-C by then.
        const int feed = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        const size_t fed = static_cast<size_t>(static_cast<double>(clip.size()) * c.FedBefore);
        ASSERT_EQ(write(feed, clip.data(), fed), static_cast<ssize_t>(fed));
        if (fed > 0) {
            // The run has begun: the output's header is written.
            const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while ((!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0) &&
                   std::chrono::steady_clock::now() < begun) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        kill(pid, SIGINT);
        if (fed > 0) {
            // The stop is asked for before the input ends: the program says so first.
            const auto told = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (ReadFile(dir_ / "stderr").find("Interrupted") == std::string::npos &&
                   std::chrono::steady_clock::now() < told) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else {
            // The input opens on what it is given; the rest is refused once the run has stopped.
            (void)!write(feed, clip.data(), clip.size());
        }
        close(feed);
        const TRun run = Wait(pid);
        EXPECT_EQ(run.ExitCode, 130) << run.Out << run.Err;
        EXPECT_EQ(run.Out.rfind("stopped: video ", 0), 0u) << run.Out;
        EXPECT_NE(run.Err.find("Interrupted: stopping the conversion..."), std::string::npos) << run.Err;
        if (fed == 0) {
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        // Matroska keeps its duration and cue index in what the trailer writes.
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(out, true);
        ASSERT_NE(probe.First("video"), nullptr);
        EXPECT_GT(probe.First("video")->PacketCount, 0);
        EXPECT_LT(probe.First("video")->PacketCount, 300);
        EXPECT_GT(probe.Duration, 0.0);
        EXPECT_LT(probe.Duration, 12.0);
    }
}

} // namespace

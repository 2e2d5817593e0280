// "vekrip play": the program plays a clip to its end in a window (SDL's dummy video and
// audio drivers stand in for a display and a sound card) and reports what it cannot open.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "platform/ProgramFolder.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

struct TRun {
    int ExitCode = -1;
    std::string Output;
    double Seconds = 0;
};

TRun RunPlay(const std::string& name)
{
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + vek::ProgramFolder() +
                                "vekrip' play '" + name + "' 2>&1";
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) {
        run.Output += buffer.data();
    }
    const int status = pclose(pipe);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PlayCommandTest, PlaysAClipToItsEnd)
{
    TTempDir dir("vekplaycmd");
    TMediaFixture clip;
    clip.Duration = 1.0;
    WriteMediaFixture(dir / "clip.mp4", clip);
    const TRun run = RunPlay((dir / "clip.mp4").string());
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_GE(run.Seconds, 0.9) << "it did not play the clip";
}

TEST(PlayCommandTest, ReportsWhatItCannotOpen)
{
    TTempDir dir("vekplaycmd");
    const TRun run = RunPlay((dir / "missing.mkv").string());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Output, (dir / "missing.mkv").string() + ": No such file or directory\n");
}

} // namespace
} // namespace vektest

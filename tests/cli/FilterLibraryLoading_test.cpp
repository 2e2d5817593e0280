// The filter library (and what it pulls in) is loaded by a run that builds a filter graph,
// never by one that does not: the system's loader tells which libraries the real program
// loaded (LD_DEBUG=files), and the outputs say the runs did what they were asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/ProgramFolder.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

namespace fs = std::filesystem;
using vektest::Quoted;

// Holds what one traced run of the real program printed and whether the loader trace named the
// filter library.
struct TTracedRun {
    // Stays -1 when popen fails or the process ends by a signal rather than by exiting.
    int ExitCode = -1;
    std::string Output;     // the program's own output
    bool FilterLibrary = false; // the loader brought in libavfilter
};

// Runs vekrip with args under the loader's file trace, written to its own file.
TTracedRun RunTraced(const std::string& args, const fs::path& folder)
{
    TTracedRun run;
    const fs::path trace = folder / "ld-trace";
    // LD_DEBUG=files makes the system loader log every library it opens, and LD_DEBUG_OUTPUT sends
    // that log to files, so the captured output holds only the program's own words (stderr is
    // merged in by 2>&1).
    const std::string command = "LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quoted(trace.string()) + " " +
                                Quoted(vek::ProgramFolder() + "vekrip") + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    // Reads in 4096-byte chunks until end of file, so output of any length is kept whole.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Output.append(buffer, n);
    const int status = pclose(pipe);
    // A run ended by a signal reports -1, which no case expects.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // One trace file per process: "ld-trace.PID".
    int traces = 0;
    // Each trace file is removed once read, so a later run in the same folder counts only its own
    // file; exactly one file means the run was a single process.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("ld-trace.", 0) != 0)
            continue;
        ++traces;
        std::FILE* file = std::fopen(entry.path().c_str(), "r");
        char line[1024];
        while (file && std::fgets(line, sizeof line, file))
            run.FilterLibrary = run.FilterLibrary || std::string(line).find("file=libavfilter.so") != std::string::npos;
        if (file)
            std::fclose(file);
        fs::remove(entry.path());
    }
    EXPECT_EQ(traces, 1) << "no loader trace of the run";
    return run;
}

class CliFilterLibraryTest : public ::testing::Test {
protected:
    // The clip is written on first use only, so all three cases read the same file.
    fs::path Clip()
    {
        const fs::path path = dir_ / "clip.mpg";
        if (!fs::exists(path)) {
            vektest::TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = 1.0;
            vektest::WriteMediaFixture(path, media);
        }
        return path;
    }
    // A settings file in the test's own folder, so profile runs never read or change the user's.
    std::string Settings() const { return " --settings " + Quoted((dir_ / "settings.ini").string()); }

    vektest::TTempDir dir_{"vekclifilterlib"};
};

TEST_F(CliFilterLibraryTest, OnlyARunWithAFilterLoadsTheFilterLibrary)
{
    struct TCase {
        const char* Name;
        std::string Args;
        fs::path Output;
        bool Filters;
        // Each case expects a different width, so the probe shows the run did what its arguments
        // asked.
        int Width; // of the output's picture
    };
    const fs::path plain = dir_ / "plain.mp4";
    const fs::path copied = dir_ / "copied.mkv";
    const fs::path cropped = dir_ / "cropped.mkv";
    const TCase cases[] = {
        {"a profile's conversion", "convert " + Quoted(Clip().string()) + " --profile 0 -o " + Quoted(plain.string()) + Settings(),
         plain, false, 320},
        {"an engine run without -vf", "transcode -i " + Quoted(Clip().string()) + " -vcodec mpeg4 " + Quoted(copied.string()),
         copied, false, 160},
        {"an engine run with -vf", "transcode -i " + Quoted(Clip().string()) + " -vcodec mpeg4 -vf crop=0:0:80:120 " +
                                       Quoted(cropped.string()),
         cropped, true, 80},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTracedRun run = RunTraced(c.Args, dir_.Path());
        // The loader check means little unless the run succeeded, so a failure stops this case
        // first.
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_EQ(run.FilterLibrary, c.Filters);
        const vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(c.Output);
        ASSERT_NE(probe.First("video"), nullptr);
        EXPECT_EQ(probe.First("video")->Width, c.Width);
        // Every case keeps the 1 s length of the source, with 0.15 s of slack.
        EXPECT_NEAR(probe.Duration, 1.0, 0.15);
    }
}

// A rip with profile 0 of title 2 builds no filter graph and must not load the filter library.
TEST_F(CliFilterLibraryTest, ARipWithoutAFilterDoesNotLoadIt)
{
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const fs::path output = dir_ / "title2.mp4";
    const TTracedRun run = RunTraced("rip " + Quoted(vektest::SharedTestDvd().Folder.string()) +
                                         " --profile 0 --titles 2 -o " + Quoted(output.string()) + Settings(),
                                     dir_.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_FALSE(run.FilterLibrary);
    // Title 2 should give about 2 s of output, with half a second of slack.
    EXPECT_NEAR(vektest::ProbeMediaFixture(output).Duration, 2.0, 0.5);
}

} // namespace

// --trim of rip and convert: one syntax for both (a start and a length, or a range, in
// seconds or [h:]mm:ss[.fff]) with the same refusals; the part asked for is what the output
// holds, read back picture by picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

namespace fs = std::filesystem;
using vektest::Quoted;
using vektest::RunVekrip;
using vektest::TCliRun;

constexpr double ClipSeconds = 4.0;
constexpr double Rate = 25.0; // the clip's pictures a second, which profile 0 keeps

class CliTrimTest : public ::testing::Test {
protected:
    // A 4 s MPEG program stream whose pictures carry their numbers.
    fs::path Clip()
    {
        const fs::path path = dir_ / "clip.mpg";
        if (!fs::exists(path)) {
            vektest::TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = ClipSeconds;
            vektest::WriteMediaFixture(path, media);
        }
        return path;
    }
    std::string Settings() const { return " --settings " + Quoted((dir_ / "settings.ini").string()); }

    vektest::TTempDir dir_{"vekclitrim"};
};

TEST_F(CliTrimTest, ConvertWritesThePartAskedFor)
{
    struct TCase {
        const char* Trim;
        double Start;  // seconds
        double Length; // seconds written (the clip's end cuts a longer one short)
    };
    const TCase cases[] = {
        {"1,2", 1.0, 2.0},
        {"0.5-2", 0.5, 1.5},
        {"0:00:01.000-0:03", 1.0, 2.0},
        {"0:02,10", 2.0, 2.0},
        {"0,1", 0.0, 1.0},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trim);
        const fs::path output = dir_ / ("part" + std::to_string(n++) + ".mp4");
        const TCliRun run = RunVekrip("convert " + Quoted(Clip().string()) + " --profile 0 --trim " + c.Trim + " -o " +
                                      Quoted(output.string()) + Settings());
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_NE(run.Output.find("1 of 1 task finished."), std::string::npos) << run.Output;
        EXPECT_NEAR(vektest::ProbeMediaFixture(output).Duration, c.Length, 0.1);
        // The pictures of the part, and only them: numbered from the start on.
        const std::vector<vektest::TFixtureFrame> frames = vektest::ReadFixtureFrames(output);
        ASSERT_FALSE(frames.empty());
        EXPECT_NEAR(static_cast<double>(frames.size()), c.Length * Rate, 2);
        EXPECT_NEAR(frames.front().Number, c.Start * Rate, 1);
        EXPECT_NEAR(frames.back().Number, (c.Start + c.Length) * Rate - 1, 2);
        const vektest::TFullDecode decoded = vektest::DecodeWholeFile(output);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.AudioEnd - decoded.Start, c.Length, 0.15);
    }
}

// The same text is refused by both commands with the same words, before anything is written.
TEST_F(CliTrimTest, BothCommandsRefuseTheSameTrims)
{
    struct TCase {
        const char* Trim;
        const char* Message;
    };
    const TCase cases[] = {
        {"1", "--trim: give START,LENGTH or START-END in seconds or [h:]mm:ss[.fff]"},
        {"0:61,1", "--trim: give START,LENGTH or START-END in seconds or [h:]mm:ss[.fff]"},
        {"1,2-3", "--trim: give START,LENGTH or START-END in seconds or [h:]mm:ss[.fff]"},
        {"a-b", "--trim: give START,LENGTH or START-END in seconds or [h:]mm:ss[.fff]"},
        {"1,0", "--trim: LENGTH must be more than 0"},
        {"2-1", "--trim: END must be after START"},
        {"0:01-1", "--trim: END must be after START"},
    };
    const bool disc = vektest::MissingDvdTools().empty();
    if (!disc)
        std::printf("[ note ] no DVD tools: the rip half is left out (%s)\n", vektest::MissingDvdTools().c_str());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trim);
        const fs::path out = dir_ / "out";
        const TCliRun convert = RunVekrip("convert " + Quoted(Clip().string()) + " --profile 0 --trim " +
                                          Quoted(c.Trim) + " --out " + Quoted(out.string()) + Settings());
        EXPECT_EQ(convert.ExitCode, 2) << convert.Output;
        EXPECT_NE(convert.Output.find(c.Message), std::string::npos) << convert.Output;
        if (disc) {
            const TCliRun rip = RunVekrip("rip " + Quoted(vektest::SharedTestDvd().Folder.string()) +
                                          " --profile 0 --titles 1 --trim " + Quoted(c.Trim) + " --out " +
                                          Quoted(out.string()) + Settings());
            EXPECT_EQ(rip.ExitCode, 2) << rip.Output;
            EXPECT_NE(rip.Output.find(c.Message), std::string::npos) << rip.Output;
        }
        EXPECT_FALSE(fs::exists(out));
    }
}

// A start at or past the source's end: a title's length is known before the start, a file's
// once it is probed; either way the same words and no output.
TEST_F(CliTrimTest, AStartPastTheEndIsRefusedWithTheSourcesLength)
{
    const fs::path out = dir_ / "out";
    const TCliRun convert = RunVekrip("convert " + Quoted(Clip().string()) + " --profile 0 --trim 4-5 --out " +
                                      Quoted(out.string()) + Settings());
    EXPECT_EQ(convert.ExitCode, 1) << convert.Output;
    // The file's length as its container gives it, a few ms short of 4 s.
    const std::string said = "--trim: START 4 s is past the end of " + Clip().string() + ", which lasts ";
    const size_t at = convert.Output.find(said);
    ASSERT_NE(at, std::string::npos) << convert.Output;
    EXPECT_NEAR(std::atof(convert.Output.c_str() + at + said.size()), ClipSeconds, 0.05) << convert.Output;
    EXPECT_NE(convert.Output.find("0 of 1 task finished."), std::string::npos) << convert.Output;
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
    if (!vektest::MissingDvdTools().empty())
        return;
    const TCliRun rip = RunVekrip("rip " + Quoted(vektest::SharedTestDvd().Folder.string()) +
                                  " --profile 0 --titles 1 --trim 3,1 --out " + Quoted(out.string()) + Settings());
    EXPECT_EQ(rip.ExitCode, 2) << rip.Output;
    EXPECT_NE(rip.Output.find("--trim: START 3 s is past the end of DVD Title 1, which lasts 3 s"), std::string::npos)
        << rip.Output;
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

} // namespace

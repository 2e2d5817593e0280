// Two-pass encoding: the first pass writes the encoder's statistics into the pass-log file,
// the second reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/PacketTimings.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

class PassLogTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        E().Verbose = 0;
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg2video";
        media.Audio.Codec = "mp2";
        media.Duration = 1.0;
        WriteMediaFixture(input_, media);
    }

    // One pass of an MPEG-4 encode of the clip's video (and, with audio, its sound in a second
    // output before it) into output.
    void RunPass(int pass, const std::string& logBase, const fs::path& output, bool audioOutputFirst = false)
    {
        E().InitEngine();
        E().Verbose = 0;
        ASSERT_TRUE(E().OpenInputFile(input_.string())) << E().LastError;
        E().SetOption("pass", std::to_string(pass));
        if (!logBase.empty()) {
            E().SetOption("passlogfile", logBase);
        }
        if (audioOutputFirst) {
            // A wav file takes no video: no "vn" needed (it would stay set for the next output).
            E().SetOption("acodec", "pcm_s16le");
            ASSERT_EQ(E().OpenOutputFile((dir_ / "sound.wav").string(), false), 1) << E().LastError;
        }
        E().SetOption("an", "1");
        E().SetOption("vcodec", "mpeg4");
        E().SetOption("b", "200k");
        ASSERT_GT(E().OpenOutputFile(output.string(), false), 0) << E().LastError;
        E().StartConvert(false);
    }

    static std::vector<std::string> Lines(const fs::path& path)
    {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    TTempDir dir_{"vekpass"};
    fs::path input_ = dir_ / "in.mpg";
};

TEST_F(PassLogTest, SecondPassReadsTheFirstPassLog)
{
    const std::string base = (dir_ / "stats").string();
    RunPass(1, base, dir_ / "pass1.avi");
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    const fs::path log = dir_ / "stats-0.log";
    ASSERT_TRUE(fs::exists(log));
    // The encoder writes one statistics line per coded picture.
    const std::vector<std::string> lines = Lines(log);
    EXPECT_NEAR(static_cast<double>(lines.size()), 25, 1);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("in:", 0), 0u) << line;
    }

    RunPass(2, base, dir_ / "pass2.avi");
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_TRUE(E().Finished);
    EXPECT_EQ(PacketTimesOf(ReadPacketTimings(dir_ / "pass2.avi"), "video").size(), 25u);
    // The second pass reads the log and leaves it as it was.
    EXPECT_EQ(Lines(log), lines);
}

TEST_F(PassLogTest, LogIsNamedByTheStreamPosition)
{
    // The audio output comes first: the video stream is the second output stream.
    const std::string base = (dir_ / "pos").string();
    RunPass(1, base, dir_ / "video.avi", true);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_FALSE(fs::exists(dir_ / "pos-0.log")); // audio has no pass flags
    EXPECT_TRUE(fs::exists(dir_ / "pos-1.log"));
    RunPass(2, base, dir_ / "video2.avi", true);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
}

TEST_F(PassLogTest, DefaultNameIsInTheWorkingFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.Path());
    RunPass(1, "", dir_ / "default.avi");
    fs::current_path(previous);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    EXPECT_TRUE(fs::exists(dir_ / "ffmpeg2pass-0.log"));
}

struct TPassFailure {
    const char* Name;
    int Pass;
    const char* LogBase; // below the test folder
    const char* Message; // with %s for the log file's name
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TPassFailure& c, std::ostream* os) { *os << c.Name; }

class PassLogFailureTest : public PassLogTest, public ::testing::WithParamInterface<TPassFailure> {};

TEST_P(PassLogFailureTest, EndsTheRunWithTheError)
{
    const TPassFailure& c = GetParam();
    const std::string base = (dir_ / c.LogBase).string();
    const fs::path output = dir_ / "out.avi";
    RunPass(c.Pass, base, output);
    ASSERT_TRUE(E().ErrorOccurred);
    const std::string log = base + "-0.log";
    std::string expected = c.Message;
    expected.replace(expected.find("%s"), 2, log);
    EXPECT_EQ(E().ErrorMessage, expected);
    EXPECT_FALSE(E().Finished);
    EXPECT_FALSE(fs::exists(output)); // nothing was written to it
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PassLogFailureTest,
    ::testing::Values(TPassFailure{"MissingLogForPassTwo", 2, "missing",
                                   "Cannot read file: Error reading log file \"%s\" for pass-2 encoding"},
                      TPassFailure{"UnwritableLogForPassOne", 1, "no-such-folder/stats",
                                   "Cannot write log file %s for pass-1 encoding"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

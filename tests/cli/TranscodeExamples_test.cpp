// Everyday "transcode" command lines, run as a user would: the containers' default codecs,
// libx264 with its own settings or one preset, audio containers.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// One everyday command line. The output's file extension chooses the container and, when no codec
// is given, its default codecs. Video says whether the output should carry a video stream at all.
struct TExampleCase {
    const char* Name;
    std::vector<std::string> Options; // between the input and the output
    const char* Output;
    bool Video;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TExampleCase& c, std::ostream* os) { *os << c.Name; }

class TranscodeExampleTest : public ::testing::TestWithParam<TExampleCase> {
protected:
    // Each parameter gets a new fixture object, so each case writes its own clip into its own
    // folder.
    TTempDir dir_{"vekexamples"};
};

TEST_P(TranscodeExampleTest, WritesEveryFrameOfTheClip)
{
    const TExampleCase& c = GetParam();
    const fs::path input = dir_ / "clip.mpg";
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 2.0;
    WriteMediaFixture(input, media);
    const fs::path output = dir_ / c.Output;
    std::string args = "transcode -i " + Quoted(input.string());
    for (const std::string& option : c.Options) {
        args += " " + Quoted(option);
    }
    const TCliRun run = RunVekrip(args + " " + Quoted(output.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;

    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    // Every case keeps exactly one audio stream; the audio-only containers (mp3, m4a) must also
    // drop the video.
    ASSERT_EQ(probe.CountOf("audio"), 1) << run.Output;
    EXPECT_EQ(probe.CountOf("video"), c.Video ? 1 : 0);
    if (c.Video) {
        // 50 frames is every frame of the two-second clip, so the output must neither duplicate
        // nor drop any.
        EXPECT_EQ(ReadFixtureFrames(output).size(), 50u);
    }
    EXPECT_NEAR(probe.Duration, 2.0, 0.15);
}

// Each Name becomes the test's name, so names must be unique and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, TranscodeExampleTest,
    ::testing::Values(TExampleCase{"Mp4", {}, "out.mp4", true}, TExampleCase{"Mkv", {}, "out.mkv", true},
                      TExampleCase{"Mov", {}, "out.mov", true},
                      TExampleCase{"BareLibx264", {"-vcodec", "libx264"}, "x264.mkv", true},
                      TExampleCase{"Baseline", {"-vcodec", "libx264", "-vpre", "baseline"}, "baseline.mp4", true},
                      TExampleCase{"Main", {"-vcodec", "libx264", "-vpre", "main"}, "main.mp4", true},
                      TExampleCase{"Ipod320", {"-vcodec", "libx264", "-vpre", "ipod320"}, "ipod320.mp4", true},
                      TExampleCase{"Ipod640", {"-vcodec", "libx264", "-vpre", "ipod640"}, "ipod640.mp4", true},
                      TExampleCase{"Mp3", {}, "a.mp3", false}, TExampleCase{"M4a", {}, "a.m4a", false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

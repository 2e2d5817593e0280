// Files with a subtitle stream through the program: "convert" keeps it where the profile's
// container holds it and leaves it out with a line elsewhere; "transcode" without a codec or
// map takes the container's own subtitle encoder where it fits the source's kind, else
// leaves the subtitle out. Neither fails over the subtitle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/SubtitleClip.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr const char* LeftOut = "the subtitle is left out";

const std::vector<TSubtitleCue> kCues = {{0.40, 0.0, 0.50}, {1.00, 0.0, 0.40}, {1.52, 0.0, 0.36}};

struct TSubtitleRun {
    const char* Name;
    const char* Subtitle;  // the source's, in a Matroska file with video and sound
    const char* Arguments; // after the source; OUT stands for the output
    const char* Output;    // the output's file name
    const char* Codec;     // the output's subtitle codec; nullptr: none
};

void PrintTo(const TSubtitleRun& c, std::ostream* os) { *os << c.Name; }

class SubtitleStreamsTest : public ::testing::TestWithParam<TSubtitleRun> {
protected:
    fs::path Source(const std::string& codec)
    {
        const fs::path path = dir_.Path() / (codec + ".mkv");
        TSubtitleClip clip;
        clip.VideoCodec = "mpeg4";
        clip.Audio = true;
        clip.SubtitleCodec = codec;
        clip.Language = "fre";
        clip.Cues = kCues;
        WriteSubtitleClip(path, clip);
        return path;
    }

    TTempDir dir_{"vekclisubs"};
};

double FirstOf(const std::vector<double>& times)
{
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

TEST_P(SubtitleStreamsTest, KeptOrLeftOutNeverFailing)
{
    const TSubtitleRun& c = GetParam();
    const fs::path source = Source(c.Subtitle);
    const fs::path output = dir_.Path() / "out" / c.Output;
    fs::create_directories(output.parent_path());
    std::string args = c.Arguments;
    args.replace(args.find("OUT"), 3, Quoted(output.string()));
    args.replace(args.find("SRC"), 3, Quoted(source.string()));
    const std::string settings = " --settings " + Quoted((dir_.Path() / "settings.ini").string());
    const TCliRun run = RunVekrip(args + (args.rfind("convert", 0) == 0 ? settings : ""));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    ASSERT_TRUE(fs::exists(output)) << run.Output;

    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_EQ(probe.CountOf("video"), 1);
    EXPECT_EQ(probe.First("video")->PacketCount, 50) << "2 s at 25 fps";
    ASSERT_EQ(probe.CountOf("audio"), 1);
    if (!c.Codec) {
        EXPECT_EQ(probe.CountOf("subtitle"), 0);
        EXPECT_NE(run.Output.find(LeftOut), std::string::npos) << run.Output;
        return;
    }
    EXPECT_EQ(run.Output.find(LeftOut), std::string::npos) << run.Output;
    ASSERT_EQ(probe.CountOf("subtitle"), 1) << run.Output;
    EXPECT_EQ(probe.First("subtitle")->CodecName, c.Codec);
    EXPECT_EQ(probe.First("subtitle")->Language, "fre");
    const std::vector<TPacketTiming> packets = ReadPacketTimings(output);
    std::vector<double> events;
    for (const TPacketTiming& p : packets) {
        // MP4 text tracks fill the gaps with empty samples.
        if (p.Type == "subtitle" && p.Size > 2) {
            events.push_back(p.Pts);
        }
    }
    ASSERT_EQ(events.size(), kCues.size());
    const double start = FirstOf(PacketTimesOf(packets, "video"));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_NEAR(events[i] - start, kCues[i].At, 0.04) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SubtitleStreamsTest,
    ::testing::Values(
        TSubtitleRun{"ConvertSrtToMkv", "subrip", "convert SRC --profile 2500 -o OUT", "a.mkv", "subrip"},
        TSubtitleRun{"ConvertAssToMp4", "ass", "convert SRC --profile 2702 -o OUT", "a.mp4", "mov_text"},
        TSubtitleRun{"ConvertDvdSubToMp4", "dvd_subtitle", "convert SRC --profile 2702 -o OUT", "a.mp4", nullptr},
        TSubtitleRun{"ConvertSrtToAvi", "subrip", "convert SRC --profile 2600 -o OUT", "a.avi", nullptr},
        TSubtitleRun{"TranscodeSrtToMkv", "subrip", "transcode -i SRC -vcodec mpeg4 -acodec mp2 OUT", "a.mkv", "ass"},
        TSubtitleRun{"TranscodeDvdSubToMkv", "dvd_subtitle", "transcode -i SRC -vcodec mpeg4 -acodec mp2 OUT", "a.mkv",
                     nullptr}),
    [](const ::testing::TestParamInfo<TSubtitleRun>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

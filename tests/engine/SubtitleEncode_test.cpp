// Bitmap subtitles from a DVD-style source encoded to DVB subtitles: two packets per
// subtitle, one that shows it and one that clears it, on the source's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/DvdSubtitleClip.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/PacketTimings.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TSubtitleCase {
    const char* Name;
    const char* Extension;
};

// Test names in failure messages (printing the bytes would read the padding).
void PrintTo(const TSubtitleCase& c, std::ostream* os) { *os << c.Name; }

class SubtitleEncodeTest : public EngineTest, public ::testing::WithParamInterface<TSubtitleCase> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        E().Verbose = 0;
    }

    std::string LogText()
    {
        std::string text;
        for (const TLogLine& line : Log()) {
            if (line.Level <= vek::llWarning) {
                text += "\n" + line.Text;
            }
        }
        return text;
    }

    TTempDir dir_{"veksubtitle"};
};

double FirstOf(const std::vector<double>& times)
{
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

TEST_P(SubtitleEncodeTest, DvbSubtitleGivesShowAndClearPackets)
{
    TDvdSubtitleClip clip;
    clip.Duration = 3.0;
    // The second subtitle shows 0.2 s after its packet: its start display time is not 0.
    clip.Cues = {TSubtitleCue{0.5, 0.0, 0.8}, TSubtitleCue{1.6, 0.2, 1.0}};
    const fs::path input = dir_ / "source.mkv";
    WriteDvdSubtitleClip(input, clip);
    const TFixtureProbe source = ProbeMediaFixture(input);
    ASSERT_NE(source.First("subtitle"), nullptr);
    ASSERT_EQ(source.First("subtitle")->CodecName, "dvd_subtitle");
    const std::vector<TPacketTiming> sourcePackets = ReadPacketTimings(input);
    const std::vector<double> sourceCues = PacketTimesOf(sourcePackets, "subtitle");
    ASSERT_EQ(sourceCues.size(), 2u);

    ASSERT_TRUE(E().OpenInputFile(input.string())) << E().LastError;
    E().SetOption("vcodec", "copy");
    E().SetOption("scodec", "dvbsub");
    const fs::path output = dir_ / (std::string("out.") + GetParam().Extension);
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();
    ASSERT_TRUE(E().Finished);

    const TFixtureProbe probe = ProbeMediaFixture(output);
    ASSERT_EQ(probe.CountOf("subtitle"), 1);
    EXPECT_EQ(probe.First("subtitle")->CodecName, "dvb_subtitle");
    ASSERT_EQ(probe.CountOf("video"), 1);

    const std::vector<TPacketTiming> packets = ReadPacketTimings(output);
    std::vector<double> shown = PacketTimesOf(packets, "subtitle");
    ASSERT_EQ(shown.size(), 2 * clip.Cues.size());
    std::sort(shown.begin(), shown.end());
    // The containers may move the whole time line; the video's start shows by how much.
    const double offset = FirstOf(PacketTimesOf(packets, "video")) - FirstOf(PacketTimesOf(sourcePackets, "video"));
    // Show: the packet time plus the start display time. Clear: the packet time plus the
    // display time that is left once the start has been taken off. DVD subtitle times are
    // stored in units of 1024/90 ms, so they come back up to 12 ms off.
    std::vector<double> expected;
    for (size_t k = 0; k < clip.Cues.size(); ++k) {
        const TSubtitleCue& cue = clip.Cues[k];
        expected.push_back(sourceCues[k] + offset + cue.ShowAfter);
        expected.push_back(sourceCues[k] + offset + cue.HideAfter - cue.ShowAfter);
    }
    std::sort(expected.begin(), expected.end());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(shown[k], expected[k], 0.015) << "packet " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, SubtitleEncodeTest,
                         ::testing::Values(TSubtitleCase{"TransportStream", "ts"}, TSubtitleCase{"Matroska", "mkv"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

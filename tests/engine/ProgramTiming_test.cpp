// A transport stream with two programs on their own clocks: whichever program is converted,
// its output starts at its own beginning and lasts as long as it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/TwoProgramStream.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TProgramCase {
    const char* Name;
    TOptions Options;
};

void PrintTo(const TProgramCase& c, std::ostream* os) { *os << c.Name; }

class ProgramTimingTest : public EngineRunTest, public ::testing::WithParamInterface<TProgramCase> {};

TEST_P(ProgramTimingTest, OutputLastsAsLongAsTheProgram)
{
    TMediaFixture media;
    media.Container = "mpegts";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 4.0;
    const fs::path clip = Fixture("clip.ts", media);
    const fs::path multiplex = dir_ / "two.ts";
    // The second service's clock runs 10 s ahead of the first's.
    WriteTwoProgramStream(clip, multiplex, 10.0);

    TOptions options = GetParam().Options;
    options.insert(options.end(), {{"vcodec", "mpeg4"}, {"acodec", "mp2"}});
    const fs::path output = dir_ / "program.avi"; // a constant-rate container: gaps are filled
    ASSERT_EQ(Convert(multiplex, options, output), "");
    EXPECT_EQ(E().DupCount, 0);
    EXPECT_EQ(E().DropCount, 0);

    const TDecoded decoded = DecodeAll(output);
    const TDecodedStream& video = decoded.Streams.at(AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(video.Frames, 100);
    EXPECT_NEAR(video.FirstTime, 0.0, 0.05);
    EXPECT_NEAR(video.EndTime, 4.0, 0.1);
    const TDecodedStream& audio = decoded.Streams.at(AVMEDIA_TYPE_AUDIO);
    EXPECT_NEAR(audio.EndTime, 4.0, 0.15);
    EXPECT_NEAR(decoded.Duration, 4.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramTimingTest,
    ::testing::Values(TProgramCase{"FirstByMaps", {{"map", "0:0"}, {"map", "0:1"}}},
                      TProgramCase{"SecondByMaps", {{"map", "0:2"}, {"map", "0:3"}}},
                      TProgramCase{"SecondById", {{"programid", "2"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

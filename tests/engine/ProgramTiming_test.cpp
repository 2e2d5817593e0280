// A transport stream with two programs on their own clocks: whichever program is converted,
// its output starts at its own beginning and lasts as long as it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/ProgramsStream.h"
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

struct TProgramSeekCase {
    const char* Name;
    TOptions Before;   // before the input
    int MapProgram;    // the streams of this program (id) are mapped after the input; 0: none
    const char* Start; // seconds
    bool StartAfter;   // the start time is given after the input
    int FirstFrame;    // the output's first picture: the program's picture of that number
    int Frames;
    bool RedBand;      // the second program's pictures have one
};

// "0:n" for each stream of the program with the id, in the demuxer's stream order.
TOptions ProgramMaps(const fs::path& file, int id)
{
    TOptions maps;
    AVFormatContext* ic = nullptr;
    if (ff::avformat_open_input(&ic, file.string().c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << file;
        return maps;
    }
    ff::avformat_find_stream_info(ic, nullptr);
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        if (ic->programs[p]->id == id) {
            for (unsigned k = 0; k < ic->programs[p]->nb_stream_indexes; ++k) {
                maps.push_back({"map", "0:" + std::to_string(ic->programs[p]->stream_index[k])});
            }
        }
    }
    ff::avformat_close_input(&ic);
    return maps;
}

void PrintTo(const TProgramSeekCase& c, std::ostream* os) { *os << c.Name; }

class ProgramSeekTest : public EngineRunTest, public ::testing::WithParamInterface<TProgramSeekCase> {};

// Two channels whose clocks start 10 s apart: the first lasts 1 s, the second 4 s and has a
// red band at the bottom of its pictures. A start time counts on the clock of the program
// converted, so the output opens with that program's picture of that moment (a key frame:
// every fifth picture is one) and holds the rest of it, also where the other program's
// pictures have ended.
TEST_P(ProgramSeekTest, StartTimeCountsOnTheMappedProgramsClock)
{
    TMediaFixture media;
    media.Container = "mpegts";
    media.Video.Codec = "mpeg2video";
    media.Video.GopSize = 5;
    media.Audio.Codec = "mp2";
    media.Duration = 1.0;
    const fs::path first = Fixture("first.ts", media);
    media.Duration = 4.0;
    media.Video.RedBandHeight = 24;
    const fs::path second = Fixture("second.ts", media);
    const fs::path multiplex = dir_ / "two.ts";
    WriteProgramsStream({first, second}, multiplex, 10.0);

    const TProgramSeekCase& c = GetParam();
    if (!c.StartAfter) {
        E().SetOption("ss", c.Start);
    }
    for (const auto& [name, value] : c.Before) {
        E().SetOption(name, value);
    }
    TOptions options = c.MapProgram ? ProgramMaps(multiplex, c.MapProgram) : TOptions{};
    ASSERT_EQ(options.size(), c.MapProgram ? 2u : 0u);
    if (c.StartAfter) {
        options.push_back({"ss", c.Start});
    }
    options.insert(options.end(), {{"vcodec", "mpeg4"}, {"qscale", "2"}, {"acodec", "mp2"}});
    const fs::path output = dir_ / "program.avi";
    ASSERT_EQ(Convert(multiplex, options, output), "");

    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().Number, c.FirstFrame);
    EXPECT_EQ(static_cast<int>(frames.size()), c.Frames);
    const std::vector<TFixturePicture> pictures = ReadFixturePictures(output, 1);
    ASSERT_EQ(pictures.size(), 1u);
    const auto bottom = pictures[0].Pixel(pictures[0].Width / 2, pictures[0].Height - 4);
    const bool red = bottom[0] > 180 && bottom[1] < 70 && bottom[2] < 70;
    EXPECT_EQ(red, c.RedBand) << bottom[0] << "," << bottom[1] << "," << bottom[2];
    const TDecoded decoded = DecodeAll(output);
    EXPECT_NEAR(decoded.Streams.at(AVMEDIA_TYPE_AUDIO).EndTime, c.Frames / 25.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramSeekTest,
    ::testing::Values(
        TProgramSeekCase{"FirstByMaps", {}, 1, "0.4", false, 10, 15, false},
        TProgramSeekCase{"SecondByMaps", {}, 2, "1.6", false, 40, 60, true},
        TProgramSeekCase{"SecondById", {{"programid", "2"}}, 0, "1.6", false, 40, 60, true},
        TProgramSeekCase{"SecondByMapsStartAfterInput", {}, 2, "1.6", true, 40, 60, true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

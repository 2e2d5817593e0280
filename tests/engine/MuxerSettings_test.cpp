// Settings that only the muxer carries out: the program stream's preload and mux rate and
// the aspect ratio of a copied picture stream, read back from the written files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <ostream>
#include <string>

#include "platform/ConvertError.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/LibAv.h"
#include "tests/fixtures/PacketTimings.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TPreloadCase {
    const char* Name;
    std::function<void(vek::TCustomFFmpeg&)> Set; // after the input was opened
    double Preload;                               // seconds
};

void PrintTo(const TPreloadCase& c, std::ostream* os) { *os << c.Name; }

class MuxPreloadTest : public EngineRunTest, public ::testing::WithParamInterface<TPreloadCase> {
protected:
    // Writes the clip's sound into a program stream with the case's settings; the time of its
    // first audio packet as the file says.
    double FirstAudioTime(const std::string& name, const std::function<void(vek::TCustomFFmpeg&)>& set)
    {
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg2video";
        media.Audio.Codec = "mp2";
        const fs::path output = dir_ / (name + ".mpg");
        E().InitEngine();
        E().Verbose = 0;
        EXPECT_TRUE(E().OpenInputFile(Fixture("in.mpg", media).string())) << E().LastError;
        set(E());
        EXPECT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
        E().StartConvert(false);
        EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        const std::vector<double> times = PacketTimesOf(ReadPacketTimings(output), "audio");
        EXPECT_FALSE(times.empty());
        return times.empty() ? -1 : *std::min_element(times.begin(), times.end());
    }
};

// The muxer delays the whole stream by the preload: the first sound starts that much later
// than with no preload at all.
TEST_P(MuxPreloadTest, DelaysTheFirstPacketsByThePreload)
{
    const TPreloadCase& c = GetParam();
    const double reference = FirstAudioTime("reference", [](vek::TCustomFFmpeg& e) {
        e.SetOption("vcodec", "mpeg1video");
        e.SetOption("acodec", "mp2");
        e.SetOption("muxpreload", "0.000001");
    });
    const double first = FirstAudioTime(c.Name, c.Set);
    EXPECT_NEAR(first - reference, c.Preload, 2.0 / 90000);
}

INSTANTIATE_TEST_SUITE_P(
    Preloads, MuxPreloadTest,
    ::testing::Values(TPreloadCase{"Default", [](vek::TCustomFFmpeg&) {}, 0.5},
                      TPreloadCase{"Option", [](vek::TCustomFFmpeg& e) { e.SetOption("muxpreload", "0.2"); }, 0.2},
                      TPreloadCase{"Setter", [](vek::TCustomFFmpeg& e) { e.SetMuxPreload(0.9); }, 0.9},
                      TPreloadCase{"VcdTarget", [](vek::TCustomFFmpeg& e) { e.SetTarget("vcd", "pal", "pal"); }, 0.44}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TAspectCase {
    const char* Name;
    TFixtureRational SourceSampleAspect;
    const char* Aspect; // "" = not given
    int Num;            // the sample aspect ratio read back
    int Den;
};

void PrintTo(const TAspectCase& c, std::ostream* os) { *os << c.Name; }

class CopiedAspectTest : public EngineRunTest, public ::testing::WithParamInterface<TAspectCase> {};

TEST_P(CopiedAspectTest, TheAspectAskedForIsWritten)
{
    const TAspectCase& c = GetParam();
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Video.SampleAspect = c.SourceSampleAspect;
    media.Audio.Present = false;
    TOptions options{{"vcodec", "copy"}};
    if (*c.Aspect) {
        options.push_back({"aspect", c.Aspect});
    }
    const fs::path output = dir_ / "copy.mkv";
    ASSERT_EQ(Convert(Fixture(std::string(c.Name) + ".mkv", media), options, output), "");
    TInputFormatPtr file = OpenMediaInput(output.string());
    const AVRational sar = file->streams[0]->sample_aspect_ratio;
    EXPECT_EQ(sar.num, c.Num);
    EXPECT_EQ(sar.den, c.Den);
    EXPECT_EQ(ReadFixtureFrames(output).size(), 25u);
}

INSTANTIATE_TEST_SUITE_P(
    Aspects, CopiedAspectTest,
    ::testing::Values(TAspectCase{"SquareKept", {1, 1}, "", 1, 1}, TAspectCase{"WideKept", {4, 3}, "", 4, 3},
                      TAspectCase{"SquareToTwoToOne", {1, 1}, "2:1", 3, 2},
                      TAspectCase{"WideToFourToThree", {4, 3}, "4:3", 1, 1},
                      TAspectCase{"SquareToWideNumber", {1, 1}, "1.7777777", 4, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TMuxRateCase {
    const char* Name;
    std::function<void(vek::TCustomFFmpeg&)> Set; // after the input was opened
    int MuxRate;                                  // units of 50 bytes a second; 0: the muxer's own
};

void PrintTo(const TMuxRateCase& c, std::ostream* os) { *os << c.Name; }

// The program_mux_rate of a program stream's first pack header (MPEG-1 or MPEG-2 form).
int FirstPackMuxRate(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t pack = bytes.find(std::string("\0\0\1\xba", 4));
    if (pack == std::string::npos || pack + 13 > bytes.size()) {
        return -1;
    }
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[pack + 4 + i]); };
    if ((at(0) >> 6) == 1) { // MPEG-2: 22 bits after the 6 bytes of clock
        return (at(6) << 14) | (at(7) << 6) | (at(8) >> 2);
    }
    return ((at(5) & 0x7f) << 15) | (at(6) << 7) | (at(7) >> 1); // MPEG-1
}

class MuxRateTest : public EngineRunTest, public ::testing::WithParamInterface<TMuxRateCase> {};

// The mux rate in every pack header is the one asked for: an option, the converter's field
// or a disc target's.
TEST_P(MuxRateTest, PackHeadersCarryTheMuxRate)
{
    const TMuxRateCase& c = GetParam();
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    const fs::path output = dir_ / (std::string(c.Name) + ".mpg");
    E().InitEngine();
    E().Verbose = 0;
    ASSERT_TRUE(E().OpenInputFile(Fixture("in.mpg", media).string())) << E().LastError;
    E().SetOption("vcodec", "mpeg2video");
    E().SetOption("acodec", "mp2");
    c.Set(E());
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
    const int muxRate = FirstPackMuxRate(output);
    if (c.MuxRate > 0) {
        EXPECT_EQ(muxRate, c.MuxRate);
    } else {
        EXPECT_GT(muxRate, 0);
        EXPECT_NE(muxRate, 12500);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MuxRates, MuxRateTest,
    ::testing::Values(TMuxRateCase{"Default", [](vek::TCustomFFmpeg&) {}, 0},
                      TMuxRateCase{"Option", [](vek::TCustomFFmpeg& e) { e.SetOption("muxrate", "5000000"); }, 12500},
                      TMuxRateCase{"DvdTarget", [](vek::TCustomFFmpeg& e) { e.SetTarget("dvd", "pal", "pal"); }, 25200},
                      TMuxRateCase{"VcdTarget", [](vek::TCustomFFmpeg& e) { e.SetTarget("vcd", "pal", "pal"); }, 3528}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EngineRunTest, MuxRateIsANumberKeptForTheMuxer)
{
    EXPECT_TRUE(vek::TCustomFFmpeg::IsKnownOption("muxrate"));
    EXPECT_THROW(E().SetOption("muxrate", "fast"), vek::EConvertError);
    EXPECT_FALSE(E().PendingFormatOptions.Has("muxrate"));
    E().SetOption("muxrate", "10080000");
    EXPECT_EQ(E().PendingFormatOptions.Get("muxrate"), "10080000");
}

} // namespace
} // namespace vektest

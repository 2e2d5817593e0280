// The edges of what a conversion writes: the last partial audio frame, the packet at the
// recording limit, the crop bands.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/PacketTimings.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TAudioEndCase {
    const char* Name;
    const char* Codec;
    const char* Extension;
    int SampleRate;
};

void PrintTo(const TAudioEndCase& c, std::ostream* os) { *os << c.Name; }

class AudioEndTest : public EngineRunTest, public ::testing::WithParamInterface<TAudioEndCase> {};

// Encoders with a fixed frame size get the samples left at the end padded with silence to a
// whole frame: nothing of the input is lost.
TEST_P(AudioEndTest, KeepsTheLastPartialFrame)
{
    const TAudioEndCase& c = GetParam();
    TMediaFixture media;
    media.Container = "wav";
    media.Audio.Codec = "pcm_s16le";
    media.Video.Present = false;
    const fs::path input = Fixture("in.wav", media);
    const fs::path output = dir_ / (std::string("out.") + c.Extension);
    ASSERT_EQ(Convert(input, {{"acodec", c.Codec}, {"ar", std::to_string(c.SampleRate)}}, output), "");

    const TDecodedStream in = DecodeAll(input).Streams.at(AVMEDIA_TYPE_AUDIO);
    const TDecodedStream out = DecodeAll(output).Streams.at(AVMEDIA_TYPE_AUDIO);
    ASSERT_EQ(in.Frames, 44100);
    EXPECT_EQ(out.SampleRate, c.SampleRate);
    // The input in the output's rate, one sample of resampling rounding allowed.
    const std::int64_t needed = static_cast<std::int64_t>(in.Frames) * c.SampleRate / 44100 - 1;
    EXPECT_GE(out.Frames, needed);
}

INSTANTIATE_TEST_SUITE_P(Encoders, AudioEndTest,
                         ::testing::Values(TAudioEndCase{"mp2", "mp2", "mp2", 44100},
                                           TAudioEndCase{"mp2_resampled", "mp2", "mp2", 48000},
                                           TAudioEndCase{"ac3", "ac3", "ac3", 44100},
                                           TAudioEndCase{"ac3_resampled", "ac3", "ac3", 48000}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TLimitCase {
    const char* Name;
    TOptions Options;
    int FirstFrame; // the source frame the output starts with
};

void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Name; }

class RecordingLimitTest : public EngineRunTest, public ::testing::WithParamInterface<TLimitCase> {};

// A packet exactly at the limit is the first one past it.
TEST_P(RecordingLimitTest, CopiesExactlyTheFramesBeforeTheLimit)
{
    const TLimitCase& c = GetParam();
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Video.GopSize = 1; // every packet a key frame: the copy may start anywhere
    media.Audio.Present = false;
    media.Duration = 2.0;
    TOptions options = c.Options;
    options.push_back({"vcodec", "copy"});
    const fs::path output = dir_ / "limited.mkv";
    ASSERT_EQ(Convert(Fixture("in.mkv", media), options, output), "");

    EXPECT_EQ(PacketTimesOf(ReadPacketTimings(output), "video").size(), 25u);
    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    ASSERT_EQ(frames.size(), 25u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Number, c.FirstFrame + static_cast<int>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, RecordingLimitTest,
                         ::testing::Values(TLimitCase{"OneSecond", {{"t", "1"}}, 0},
                                           TLimitCase{"OneSecondFromHalf", {{"ss", "0.5"}, {"t", "1"}}, 13}),
                         [](const auto& info) { return std::string(info.param.Name); });

class CropBandTest : public EngineRunTest {};

// The crop bands come off the side they were given for: a red band along the top and the left
// edge of a picture goes, and what is left is the picture without the band, pixel for pixel.
TEST_F(CropBandTest, RemovesTheirOwnRowsAndColumns)
{
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "ffv1"; // lossless, so pixels compare exactly
    media.Audio.Present = false;
    const fs::path original = Fixture("original.mkv", media);
    const fs::path banded = dir_ / "banded.mkv";
    ASSERT_EQ(Convert(original, {{"vcodec", "ffv1"}, {"vf", "pad=168:136:8:16:red"}}, banded), "");
    const std::vector<TFixturePicture> bandedPictures = ReadFixturePictures(banded, 1);
    ASSERT_EQ(bandedPictures.size(), 1u);
    ASSERT_EQ(bandedPictures[0].Width, 168);
    ASSERT_EQ(bandedPictures[0].Height, 136);
    auto red = [](const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    ASSERT_TRUE(red(bandedPictures[0].Pixel(100, 15)));
    ASSERT_TRUE(red(bandedPictures[0].Pixel(7, 100)));

    E().InitEngine();
    E().Verbose = 0;
    const fs::path cropped = dir_ / "cropped.mkv";
    ASSERT_EQ(Convert(banded, {{"croptop", "16"}, {"cropleft", "8"}, {"vcodec", "ffv1"}}, cropped), "");
    const std::vector<TFixturePicture> expected = ReadFixturePictures(original);
    const std::vector<TFixturePicture> pictures = ReadFixturePictures(cropped);
    ASSERT_EQ(pictures.size(), expected.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].Width, 160);
        ASSERT_EQ(pictures[i].Height, 120);
        EXPECT_EQ(pictures[i].Rgb, expected[i].Rgb) << "picture " << i;
    }
}

} // namespace
} // namespace vektest

// Output streams are made for their encoders: what no option set keeps the encoder's own
// default, and the containers' default codecs open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

class EncoderDefaultsTest : public EngineRunTest {
protected:
    fs::path Clip()
    {
        TMediaFixture media;
        media.Container = "mpeg";
        media.Video.Codec = "mpeg2video";
        media.Audio.Codec = "mp2";
        return Fixture("in.mpg", media);
    }

    // x264 writes its settings into the stream as text.
    static std::string X264Settings(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t start = bytes.find("options: ");
        if (start == std::string::npos) {
            return {};
        }
        const size_t end = bytes.find('\0', start);
        return " " + bytes.substr(start + 9, end == std::string::npos ? std::string::npos : end - start - 9) + " ";
    }
};

// The containers whose default video codec is H.264 (libx264) convert without codec options.
class DefaultCodecTest : public EncoderDefaultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DefaultCodecTest, ConvertsEveryFrameAndTheSound)
{
    const fs::path output = dir_ / (std::string("out.") + GetParam());
    ASSERT_EQ(Convert(Clip(), {}, output), "");
    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    ASSERT_EQ(frames.size(), 25u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].Number, static_cast<int>(i));
    }
    const TDecoded decoded = DecodeAll(output);
    ASSERT_TRUE(decoded.Streams.count(AVMEDIA_TYPE_AUDIO));
    EXPECT_NEAR(static_cast<double>(decoded.Streams.at(AVMEDIA_TYPE_AUDIO).Frames) / 44100, 1.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, DefaultCodecTest, ::testing::Values("mp4", "mkv", "mov"),
                         [](const auto& info) { return std::string(info.param); });

// Without a bit rate libx264 runs its own rate control (constant quality) with its own group
// size and B-frames; an audio bit rate is the audio encoder's alone.
TEST_F(EncoderDefaultsTest, BareLibx264UsesItsOwnDefaults)
{
    const TOptions cases[] = {
        {{"vcodec", "libx264"}, {"an", "1"}},
        {{"vcodec", "libx264"}, {"ab", "96000"}},
    };
    int n = 0;
    for (const TOptions& options : cases) {
        SCOPED_TRACE(n);
        E().InitEngine();
        E().Verbose = 0;
        const fs::path output = dir_ / ("x264_" + std::to_string(n++) + ".mkv");
        ASSERT_EQ(Convert(Clip(), options, output), "");
        const std::string settings = X264Settings(output);
        EXPECT_NE(settings.find(" rc=crf "), std::string::npos) << settings;
        EXPECT_NE(settings.find(" crf=23.0 "), std::string::npos) << settings;
        EXPECT_NE(settings.find(" keyint=250 "), std::string::npos) << settings;
        EXPECT_NE(settings.find(" bframes=3 "), std::string::npos) << settings;
        EXPECT_EQ(ReadFixtureFrames(output).size(), 25u);
    }
}

// The encoders' own bit rates stay where no option set one; a bit rate given for one type
// reaches only that type's encoder.
TEST_F(EncoderDefaultsTest, BitRatesAreTheEncodersOwnUnlessGiven)
{
    struct TCase {
        const char* VideoCodec;
        const char* AudioCodec;
        const char* Option; // "vb" or "ab", 96000 bit/s
    };
    for (const TCase& c : {TCase{"mpeg4", "mp2", "ab"}, TCase{"mpeg4", "mp2", "vb"}, TCase{"libx264", "aac", "ab"},
                           TCase{"libx264", "aac", "vb"}, TCase{"mpeg2video", "ac3", "vb"}}) {
        SCOPED_TRACE(std::string(c.VideoCodec) + " " + c.AudioCodec + " " + c.Option);
        E().InitEngine();
        ASSERT_TRUE(E().OpenInputFile(Clip().string())) << E().LastError;
        E().SetOption("vcodec", c.VideoCodec);
        E().SetOption("acodec", c.AudioCodec);
        E().SetOption(c.Option, "96000");
        ASSERT_EQ(E().OpenOutputFile((dir_ / "rates.mkv").string(), false), 1) << E().LastError;
        const AVCodecContext* video = E().OutputCodecContexts[0][0].get();
        const AVCodecContext* audio = E().OutputCodecContexts[0][1].get();
        vek::TCodecContextPtr videoDefaults(
            ff::avcodec_alloc_context3(ff::avcodec_find_encoder_by_name(c.VideoCodec)));
        vek::TCodecContextPtr audioDefaults(
            ff::avcodec_alloc_context3(ff::avcodec_find_encoder_by_name(c.AudioCodec)));
        ASSERT_NE(videoDefaults, nullptr);
        ASSERT_NE(audioDefaults, nullptr);
        const bool forVideo = c.Option[0] == 'v';
        EXPECT_EQ(video->bit_rate, forVideo ? 96000 : videoDefaults->bit_rate);
        EXPECT_EQ(audio->bit_rate, forVideo ? audioDefaults->bit_rate : 96000);
        EXPECT_EQ(video->gop_size, videoDefaults->gop_size);
        EXPECT_EQ(video->max_b_frames, videoDefaults->max_b_frames);
        EXPECT_EQ(video->qmin, videoDefaults->qmin);
        EXPECT_EQ(video->qmax, videoDefaults->qmax);
    }
}

} // namespace
} // namespace vektest

// Every video and audio encoder the media libraries offer, run through "transcode" as a
// separate process: each encodes a one-second clip or fails with a message. A crash shows as
// a failed case here, never as a dead test program.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TEncoderCase {
    std::string Encoder;
    bool Video = true;
    bool Experimental = false;
    std::vector<std::string> Options; // between the input and the output
    std::string Label;                // the case's name in the test list
};

void PrintTo(const TEncoderCase& c, std::ostream* os) { *os << c.Encoder; }

std::string Identifier(const std::string& text)
{
    std::string id;
    for (const char ch : text) {
        id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return id;
}

std::vector<TEncoderCase> EveryEncoder()
{
    std::vector<TEncoderCase> cases;
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!av_codec_is_encoder(codec) || (codec->type != AVMEDIA_TYPE_VIDEO && codec->type != AVMEDIA_TYPE_AUDIO)) {
            continue;
        }
        TEncoderCase c;
        c.Encoder = codec->name;
        c.Video = codec->type == AVMEDIA_TYPE_VIDEO;
        c.Experimental = (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0;
        c.Label = Identifier(codec->name);
        cases.push_back(c);
    }
    // A shortest key-frame distance above the longest one once crashed libx265's lookahead.
    if (avcodec_find_encoder_by_name("libx265")) {
        cases.push_back({"libx265", true, false, {"-g", "12", "-keyint_min", "25"}, "libx265_keyint_min_above_gop"});
    }
    return cases;
}

// The first container of a few general ones that takes the codec; Matroska when none does
// (the run must then fail with the muxer's message).
std::string ContainerExtension(const AVCodec* codec, bool experimental)
{
    const int compliance = experimental ? FF_COMPLIANCE_EXPERIMENTAL : FF_COMPLIANCE_NORMAL;
    for (const char* name : {"matroska", "nut", "mov", "avi"}) {
        const AVOutputFormat* format = av_guess_format(name, nullptr, nullptr);
        if (format && avformat_query_codec(format, codec->id, compliance) == 1) {
            return std::string(".") + (std::string(name) == "matroska" ? "mkv" : name);
        }
    }
    return ".mkv";
}

class EveryEncoderTest : public ::testing::TestWithParam<TEncoderCase> {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<TTempDir>("vekencoders");
        TMediaFixture video;
        video.Container = "matroska";
        video.Video.Codec = "ffv1";
        video.Audio.Present = false;
        WriteMediaFixture(*dir_ / "video.mkv", video);
        TMediaFixture audio;
        audio.Container = "wav";
        audio.Audio.Codec = "pcm_s16le";
        audio.Video.Present = false;
        WriteMediaFixture(*dir_ / "audio.wav", audio);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::unique_ptr<TTempDir> dir_;
};

std::unique_ptr<TTempDir> EveryEncoderTest::dir_;

// The last line of what the program printed that is not a progress report.
std::string LastMessage(const std::string& output)
{
    std::string last;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos && line.rfind("frame=", 0) != 0 &&
            line.rfind("size=", 0) != 0) {
            last = line;
        }
        start = end + 1;
    }
    return last;
}

TEST_P(EveryEncoderTest, EncodesAClipOrFailsWithAMessage)
{
    const TEncoderCase& c = GetParam();
    const AVCodec* codec = avcodec_find_encoder_by_name(c.Encoder.c_str());
    ASSERT_NE(codec, nullptr);
    const fs::path output = *dir_ / (c.Label + ContainerExtension(codec, c.Experimental));
    std::string args = "transcode -i " + Quoted((*dir_ / (c.Video ? "video.mkv" : "audio.wav")).string());
    if (c.Experimental) {
        args += " -strict experimental";
    }
    args += std::string(c.Video ? " -vcodec " : " -acodec ") + Quoted(c.Encoder);
    for (const std::string& option : c.Options) {
        args += " " + Quoted(option);
    }
    const TCliRun run = RunVekrip(args + " " + Quoted(output.string()));

    // -1: ended by a signal.
    ASSERT_TRUE(run.ExitCode == 0 || run.ExitCode == 1) << "exit " << run.ExitCode << "\n" << run.Output;
    if (run.ExitCode == 0) {
        const TFixtureProbe probe = ProbeMediaFixture(output, true);
        ASSERT_EQ(probe.Streams.size(), 1u) << run.Output;
        EXPECT_EQ(probe.Streams[0].Type, c.Video ? "video" : "audio");
        EXPECT_GT(probe.Streams[0].PacketCount, 0);
    } else {
        const std::string message = LastMessage(run.Output);
        EXPECT_GE(message.size(), 10u) << run.Output;
        EXPECT_EQ(run.Output.find("Error number"), std::string::npos) << run.Output;
        std::error_code error;
        EXPECT_FALSE(fs::exists(output, error) && fs::file_size(output, error) == 0) << "an empty output is left";
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, EveryEncoderTest, ::testing::ValuesIn(EveryEncoder()),
                         [](const auto& info) { return info.param.Label; });

} // namespace
} // namespace vektest

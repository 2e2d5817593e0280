// Options of the output's own encoders and muxer on the transcode command line: each one
// reaches the encoder or muxer that has it (read back from the output), a codec option may
// name its streams, and one that none of the output's encoders and muxer has is refused,
// naming it, before anything is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The types of an MP4 file's top-level boxes, in file order.
std::vector<std::string> TopLevelBoxes(const fs::path& path)
{
    const std::string data = Bytes(path);
    std::vector<std::string> boxes;
    std::uint64_t at = 0;
    while (at + 8 <= data.size()) {
        auto byte = [&](std::uint64_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(data[i])); };
        std::uint64_t size = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 0; i < 8; ++i) {
                size = (size << 8) | byte(at + 8 + static_cast<std::uint64_t>(i));
            }
        }
        boxes.push_back(data.substr(at + 4, 4));
        if (size < 8) {
            break;
        }
        at += size;
    }
    return boxes;
}

// The settings libx264 writes into its stream ("... options: cabac=1 ref=3 ..."), empty when
// the file holds none.
std::string X264Settings(const fs::path& path)
{
    const std::string data = Bytes(path);
    const size_t at = data.find("options: ");
    if (at == std::string::npos) {
        return {};
    }
    return " " + data.substr(at + 9, data.find('\0', at) - at - 9) + " ";
}

size_t Position(const std::vector<std::string>& boxes, const std::string& type)
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] == type) {
            return i;
        }
    }
    return boxes.size();
}

class TranscodePrivateOptionsTest : public ::testing::Test {
protected:
    // One second of MPEG-4 video and MP2 sound in AVI.
    fs::path Clip()
    {
        const fs::path path = dir_ / "clip.avi";
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Container = "avi";
            media.Video.Codec = "mpeg4";
            media.Audio.Codec = "mp2";
            media.Duration = 1.0;
            WriteMediaFixture(path, media);
        }
        return path;
    }

    static TCliRun Transcode(const std::vector<std::string>& args)
    {
        std::string line = "transcode";
        for (const std::string& a : args) {
            line += " " + Quoted(a);
        }
        return RunVekrip(line);
    }

    TTempDir dir_{"vektprivate"};
};

// The MP4 muxer writes its index after the media unless its own option says to move it first.
TEST_F(TranscodePrivateOptionsTest, MuxerOptionReachesTheMuxer)
{
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        bool IndexFirst;
    } cases[] = {
        {"plain", {}, false},
        {"faststart", {"-movflags", "+faststart"}, true},
    };
    for (const auto& c : cases) {
        const fs::path output = dir_ / (std::string(c.Name) + ".mp4");
        std::vector<std::string> args = {"-i", Clip().string(), "-vcodec", "mpeg4", "-acodec", "aac"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(output.string());
        const TCliRun run = Transcode(args);
        ASSERT_EQ(run.ExitCode, 0) << c.Name << "\n" << run.Output;
        const std::vector<std::string> boxes = TopLevelBoxes(output);
        const size_t moov = Position(boxes, "moov");
        const size_t mdat = Position(boxes, "mdat");
        ASSERT_LT(moov, boxes.size()) << c.Name;
        ASSERT_LT(mdat, boxes.size()) << c.Name;
        EXPECT_EQ(moov < mdat, c.IndexFirst) << c.Name;
    }
}

// Codec options with a stream specifier go to the streams of that type only: a GOP of 5
// pictures for the video (5 key frames in 25 pictures), while the sound's own rate stays.
TEST_F(TranscodePrivateOptionsTest, StreamSpecifierPicksTheStreams)
{
    const fs::path output = dir_ / "gop.mkv";
    const TCliRun run = Transcode({"-i", Clip().string(), "-vcodec", "mpeg4", "-g:v", "5", "-bf:v", "0", "-acodec",
                                   "mp2", "-b:a", "96k", output.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->PacketCount, 25);
    EXPECT_EQ(probe.First("video")->KeyPacketCount, 5);
    ASSERT_NE(probe.First("audio"), nullptr);
    AVFormatContext* ic = nullptr;
    ASSERT_EQ(avformat_open_input(&ic, output.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(ic, nullptr), 0);
    std::int64_t audioRate = 0;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            audioRate = ic->streams[i]->codecpar->bit_rate;
        }
    }
    avformat_close_input(&ic);
    EXPECT_EQ(audioRate, 96000);
}

// libx264's own options, given on the command line or in a preset file (-vpre), are the
// settings the encoder writes into its stream; the profile shows in the stream's header.
TEST_F(TranscodePrivateOptionsTest, EncoderOptionsReachTheEncoder)
{
    if (!avcodec_find_encoder_by_name("libx264")) {
        GTEST_SKIP() << "this library build has no libx264";
    }
    const fs::path preset = dir_ / "quick.ffpreset";
    std::ofstream(preset) << "preset=ultrafast\ncrf=33\nx264-params=keyint=7\n";
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        std::vector<std::string> Settings; // what the stream's settings then hold
        int Profile;
    } cases[] = {
        {"options",
         {"-preset", "ultrafast", "-tune", "stillimage", "-crf", "30", "-x264-params", "keyint=9", "-profile:v",
          "baseline"},
         {" subme=0 ", " crf=30.0 ", " keyint=9 ", " psy_rd=2.00:0.70 ", " cabac=0 "},
         FF_PROFILE_H264_CONSTRAINED_BASELINE},
        {"preset file", {"-vpre", preset.string()}, {" subme=0 ", " crf=33.0 ", " keyint=7 "}, -1},
    };
    for (const auto& c : cases) {
        const fs::path output = dir_ / (std::string(c.Name) + ".mp4");
        std::vector<std::string> args = {"-i", Clip().string(), "-an", "-vcodec", "libx264"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(output.string());
        const TCliRun run = Transcode(args);
        ASSERT_EQ(run.ExitCode, 0) << c.Name << "\n" << run.Output;
        const std::string settings = X264Settings(output);
        ASSERT_FALSE(settings.empty()) << c.Name;
        for (const std::string& item : c.Settings) {
            EXPECT_NE(settings.find(item), std::string::npos) << c.Name << ": " << item << " in" << settings;
        }
        if (c.Profile >= 0) {
            const TFixtureProbe probe = ProbeMediaFixture(output);
            ASSERT_NE(probe.First("video"), nullptr);
            EXPECT_EQ(probe.First("video")->Profile, c.Profile) << c.Name;
        }
    }
}

// An option that some encoder or muxer has, but none of this output's, is refused with its
// name before anything is written; so is a value the encoder refuses.
TEST_F(TranscodePrivateOptionsTest, OptionsTheOutputDoesNotHaveAreRefused)
{
    const fs::path preset = dir_ / "x264only.ffpreset";
    std::ofstream(preset) << "preset=fast\n";
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        const char* Output;
        int ExitCode;
        const char* Message;
    } cases[] = {
        {"encoder option", {"-vcodec", "mpeg4", "-preset", "fast"}, "a.avi", 2, "Unrecognized option '-preset'"},
        {"muxer option", {"-vcodec", "mpeg4", "-movflags", "+faststart"}, "b.avi", 2, "Unrecognized option '-movflags'"},
        // The MPEG-4 video encoder has it, the sound's MP2 encoder not.
        {"other streams", {"-vcodec", "mpeg4", "-acodec", "mp2", "-data_partitioning:a", "1"}, "c.avi", 2,
         "Unrecognized option '-data_partitioning:a'"},
        // The preset's own codec is known when it is read: it is refused there, naming the line.
        {"preset file", {"-vcodec", "mpeg4", "-vpre", preset.string()}, "d.avi", 1,
         "Invalid option or argument: \"preset=fast\""},
        // Without a codec, the output's own (MPEG-4 for AVI) decides.
        {"preset without a codec", {"-vpre", preset.string()}, "f.avi", 2, "Unrecognized option '-preset' of the preset"},
        {"bad value", {"-vcodec", "mpeg4", "-acodec", "mp2", "-g:v", "many"}, "e.avi", 1, "Invalid value \"many\""},
    };
    for (const auto& c : cases) {
        const fs::path output = dir_ / c.Output;
        std::vector<std::string> args = {"-i", Clip().string()};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(output.string());
        const TCliRun run = Transcode(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name << "\n" << run.Output;
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << c.Name << "\n" << run.Output;
        EXPECT_FALSE(fs::exists(output)) << c.Name;
    }
}

} // namespace
} // namespace vektest

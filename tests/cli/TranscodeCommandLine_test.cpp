// How "transcode" reads its command line, run as a user would: an output that is the input,
// options written without a value, options nobody knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/TwoProgramStream.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TranscodeCommandLineTest : public ::testing::Test {
protected:
    // Two seconds of MPEG-4 video and MP2 audio in AVI.
    fs::path Clip()
    {
        const fs::path path = dir_ / "a.avi";
        if (!fs::exists(path)) {
            TMediaFixture media;
            media.Container = "avi";
            media.Video.Codec = "mpeg4";
            media.Audio.Codec = "mp2";
            media.Duration = 2.0;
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

    TTempDir dir_{"vektcline"};
};

// The output named as the input, directly or through a link, is refused before anything is
// written: the input keeps every byte.
TEST_F(TranscodeCommandLineTest, OutputThatIsTheInputIsRefused)
{
    const fs::path clip = Clip();
    const std::string before = Bytes(clip);
    const fs::path link = dir_ / "same.avi";
    fs::create_symlink(clip, link);
    for (const fs::path& output : {clip, link, dir_ / "." / "a.avi"}) {
        const TCliRun run = Transcode({"-i", clip.string(), "-t", "0.5", output.string()});
        EXPECT_EQ(run.ExitCode, 1) << run.Output;
        EXPECT_NE(run.Output.find(output.string() + ": the output is the same file as the input " + clip.string()),
                  std::string::npos)
            << run.Output;
        EXPECT_TRUE(Bytes(clip) == before) << output;
    }
}

struct TSwitchCase {
    const char* Switch;
    bool Video; // what the output then carries
    bool Audio;
};

// The switches of the classic command line take no value: the option after one is read as
// an option, not as its value or as the output's name.
TEST_F(TranscodeCommandLineTest, SwitchesTakeNoValue)
{
    const TSwitchCase cases[] = {
        {"-an", true, false},       {"-vn", false, true},   {"-sn", true, true},
        {"-y", true, true},         {"-shortest", true, true}, {"-copyts", true, true},
        {"-isync", true, true},     {"-deinterlace", true, true}, {"-intra", true, true},
    };
    for (const TSwitchCase& c : cases) {
        const fs::path output = dir_ / (std::string("out") + c.Switch + ".mkv");
        const TCliRun run = Transcode({"-i", Clip().string(), "-t", "0.5", c.Switch, "-vcodec", "mpeg1video", "-acodec",
                                       "mp2", output.string()});
        ASSERT_EQ(run.ExitCode, 0) << c.Switch << "\n" << run.Output;
        const TFixtureProbe probe = ProbeMediaFixture(output, true);
        EXPECT_EQ(probe.Streams.size(), (c.Video ? 1u : 0u) + (c.Audio ? 1u : 0u)) << c.Switch;
        if (c.Video) {
            ASSERT_NE(probe.First("video"), nullptr) << c.Switch;
            EXPECT_EQ(probe.First("video")->CodecName, "mpeg1video") << c.Switch;
            EXPECT_EQ(probe.First("video")->PacketCount, 13) << c.Switch; // half a second at 25 frames/s
        }
        if (c.Audio) {
            ASSERT_NE(probe.First("audio"), nullptr) << c.Switch;
            EXPECT_EQ(probe.First("audio")->CodecName, "mp2") << c.Switch;
        }
    }
}

// An option that neither the engine nor the libraries know stops the command line before
// anything is opened or written, wherever it stands.
TEST_F(TranscodeCommandLineTest, UnknownOptionsAreRefusedBeforeAnyWork)
{
    const fs::path output = dir_ / "never.mkv";
    const std::vector<std::vector<std::string>> lines = {
        {"-i", Clip().string(), "-vcodc", "mpeg4", output.string()},
        {"-i", Clip().string(), "-foo", "bar", output.string()},
        {"-foo", "bar", "-i", Clip().string(), output.string()},
        {"-i", Clip().string(), "-vcodec", "mpeg4", output.string(), "-foo", "bar", (dir_ / "second.mkv").string()},
    };
    for (const std::vector<std::string>& line : lines) {
        const std::string bad = line[0] == "-foo" || line[2] == "-foo" || line.size() > 5 ? "-foo" : "-vcodc";
        const TCliRun run = Transcode(line);
        EXPECT_EQ(run.ExitCode, 2) << run.Output;
        EXPECT_EQ(run.Output, "Unrecognized option '" + bad + "'\n");
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(dir_ / "second.mkv"));
    }
}

// Options of the libraries' contexts are known: a GOP of one makes every picture a key frame.
TEST_F(TranscodeCommandLineTest, LibraryOptionsAreKnown)
{
    const fs::path output = dir_ / "intra.mkv";
    const TCliRun run = Transcode({"-i", Clip().string(), "-t", "1", "-an", "-vcodec", "mpeg4", "-g", "1", "-bf", "0",
                                   "-flags", "+aic", output.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->PacketCount, 25);
    EXPECT_EQ(probe.First("video")->KeyPacketCount, 25);
}

// The second program of a two-program transport stream, mapped stream by stream, keeps its
// own length: no second of duplicated pictures for the first program's head start.
TEST_F(TranscodeCommandLineTest, MappedSecondProgramKeepsItsLength)
{
    TMediaFixture media;
    media.Container = "mpegts";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 4.0;
    WriteMediaFixture(dir_ / "clip.ts", media);
    WriteTwoProgramStream(dir_ / "clip.ts", dir_ / "two.ts", 10.0);
    const fs::path output = dir_ / "second.avi";
    const TCliRun run = Transcode({"-i", (dir_ / "two.ts").string(), "-map", "0:2", "-map", "0:3", "-vcodec", "mpeg4",
                                   "-acodec", "mp2", output.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("dup=0 drop=0"), std::string::npos) << run.Output;
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_EQ(probe.First("video")->PacketCount, 100);
    EXPECT_NEAR(probe.Duration, 4.0, 0.2);
}

} // namespace
} // namespace vektest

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

} // namespace
} // namespace vektest

// Files named like protocol addresses ("clip:1.mkv"), given relative to the working folder
// as a user types them, open as files in every command that reads media.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Before each test a clip whose name looks like "scheme:rest" is written into the test's own
// folder.
class LocalNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "mpeg4";
        media.Video.Width = 176;
        media.Video.Height = 144;
        media.Audio.Codec = "mp2";
        media.Duration = 1.0;
        WriteMediaFixture(dir_ / "clip:1.mkv", media);
    }

    // Runs the program with the temporary folder as its working folder, so the relative names
    // typed below resolve there.
    TCliRun Run(const std::string& args) const { return RunVekrip(args, dir_.Path()); }

    TTempDir dir_{"vekcolonname"};
};

TEST_F(LocalNamesTest, ProbeOpensTheFile)
{
    const TCliRun run = Run("probe clip:1.mkv");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("matroska"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("mpeg4"), std::string::npos) << run.Output;
    // Had the name been taken as an address, the library would have reported the unknown "clip"
    // protocol.
    EXPECT_EQ(run.Output.find("Unsupported network protocol"), std::string::npos) << run.Output;
}

TEST_F(LocalNamesTest, TranscodeAndConvertReadTheFile)
{
    TCliRun run = Run("transcode -i clip:1.mkv -vcodec mpeg4 -acodec mp2 out.mkv");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // The 1 s clip gives 25 frames, the same count the source holds.
    EXPECT_EQ(ReadFixtureFrames(dir_ / "out.mkv").size(), 25u);

    // The relative --out and --settings names also resolve against the working folder.
    run = Run("convert clip:1.mkv --profile 0 --out converted --settings settings.ini");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("1 of 1 task finished."), std::string::npos) << run.Output;
    // The output keeps the source's stem, colon included, followed by "_(new)" and the profile's
    // extension.
    const fs::path converted = dir_ / "converted" / "clip:1_(new).mp4";
    ASSERT_TRUE(fs::exists(converted)) << run.Output;
    EXPECT_NEAR(ProbeMediaFixture(converted).Duration, 1.0, 0.2);
}

TEST_F(LocalNamesTest, NamesThatAreNoFileStayAddresses)
{
    // No file has this name, so it stays an address and fails as an unknown protocol.
    const TCliRun run = Run("probe nosuchscheme:1.mkv");
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Output.find("Unsupported network protocol"), std::string::npos) << run.Output;
}

} // namespace
} // namespace vektest

// The libraries' warnings and errors on standard error, more of them on request, and the
// library's reason right after a failure message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

class CliLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "mpeg4";
        media.Audio.Codec = "mp2";
        media.Duration = 2.0;
        WriteMediaFixture(Clip(), media);
    }

    fs::path Clip() const { return dir_ / "clip.mkv"; }

    TTempDir dir_{"vekclilog"};
};

TEST_F(CliLogTest, LibraryReasonFollowsTheFailureMessage)
{
    // H.263 takes a few picture sizes only; the encoder says which.
    const std::string failure = "Error while opening encoder for output stream #0.0 (Video)";
    const std::string reason = "The specified picture size of 176x100 is not valid for the H.263 codec.";
    const TCliRun run = RunVekrip("transcode -i " + Quoted(Clip().string()) + " -vcodec h263 -s 176x100 " +
                                  Quoted((dir_ / "out.3gp").string()));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(Count(run.Output, failure), 1) << run.Output;
    const size_t failed = run.Output.find(failure);
    const size_t explained = run.Output.find("[h263 @ ", failed);
    ASSERT_NE(explained, std::string::npos) << "no reason after the failure:\n" << run.Output;
    EXPECT_EQ(run.Output.compare(run.Output.find(']', explained) + 1, reason.size(), reason), 0) << run.Output;
    // The message's second line goes with it.
    EXPECT_NE(run.Output.find("Valid sizes are 128x96, 176x144", explained), std::string::npos) << run.Output;

    // A task of a batch: its reason under its line of the summary.
    const std::string settings = " --settings " + Quoted((dir_ / "settings.ini").string());
    ASSERT_EQ(RunVekrip("set-param 0 video-size 16384x16384" + settings).ExitCode, 0);
    const TCliRun batch =
        RunVekrip("convert " + Quoted(Clip().string()) + " --profile 0 --out " + Quoted((dir_ / "out").string()) + settings);
    EXPECT_EQ(batch.ExitCode, 1);
    const size_t summary = batch.Output.find("Summary:");
    ASSERT_NE(summary, std::string::npos) << batch.Output;
    const size_t line = batch.Output.find("  failed   ", summary);
    ASSERT_NE(line, std::string::npos) << batch.Output;
    const size_t next = batch.Output.find('\n', line);
    EXPECT_EQ(batch.Output.compare(next + 1, 12, "           ["), 0) << batch.Output;
    EXPECT_NE(batch.Output.find("Picture size 16384x16384 is invalid", next), std::string::npos) << batch.Output;
}

TEST_F(CliLogTest, WarningsByDefaultMoreOnRequest)
{
    // A file that ends in the middle of a cluster: the demuxer warns.
    const fs::path cut = dir_ / "cut.mkv";
    fs::copy_file(Clip(), cut);
    TruncateFile(cut, fs::file_size(cut) * 6 / 10);
    TCliRun run = RunVekrip("transcode -i " + Quoted(cut.string()) + " -vcodec mpeg4 -acodec mp2 " +
                            Quoted((dir_ / "a.mkv").string()));
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("[matroska,webm @ "), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("File ended prematurely"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("Stream mapping:"), std::string::npos) << run.Output;

    // Verbose lines with --verbose or -loglevel; "-v" stays the engine option with a value.
    struct TCase {
        const char* Flags;
        bool Verbose;
    };
    const TCase transcodes[] = {{"--verbose", true}, {"-loglevel verbose", true}, {"-v 2", false}};
    int n = 0;
    for (const TCase& c : transcodes) {
        SCOPED_TRACE(c.Flags);
        run = RunVekrip(std::string("transcode ") + c.Flags + " -i " + Quoted(Clip().string()) +
                        " -vcodec mpeg4 -acodec mp2 " + Quoted((dir_ / ("v" + std::to_string(n++) + ".mkv")).string()));
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_EQ(run.Output.find("Stream mapping:") != std::string::npos, c.Verbose) << run.Output;
    }

    // Every other command: each -v or --verbose one level more (verbose, then debug).
    const std::string verbose = "]Statistics: ";
    const std::string debug = "Before avformat_find_stream_info()";
    const std::string clip = " " + Quoted(Clip().string());
    run = RunVekrip("probe" + clip);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output.find(verbose), std::string::npos) << run.Output;
    run = RunVekrip("probe -v" + clip);
    EXPECT_NE(run.Output.find(verbose), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find(debug), std::string::npos) << run.Output;
    run = RunVekrip("probe" + clip + " --verbose -v");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(debug), std::string::npos) << run.Output;
}

} // namespace
} // namespace vektest

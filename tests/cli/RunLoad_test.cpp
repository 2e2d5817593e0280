// --threads, --jobs and --detelecine of the converting commands: the values they take, what they refuse,
// and what they do to a run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

using vektest::Quoted;
using vektest::RunVekrip;
using vektest::TCliRun;

// Reads the whole file as bytes; a file that is missing or cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliRunLoadTest : public ::testing::Test {
protected:
    // The 2 s MPEG program-stream clip is written only the first time a name is asked for. Later
    // calls in the same test reuse it, so several cases can share one source.
    std::filesystem::path Clip(const std::string& name)
    {
        const std::filesystem::path path = dir_ / name;
        if (!std::filesystem::exists(path)) {
            vektest::TMediaFixture media;
            media.Container = "mpeg";
            media.Video.Codec = "mpeg2video";
            media.Audio.Codec = "mp2";
            media.Duration = 2.0;
            vektest::WriteMediaFixture(path, media);
        }
        return path;
    }
    // The leading space lets this be appended straight after other arguments. It keeps each run's
    // settings file inside the test's temporary folder.
    std::string Settings() const { return " --settings " + Quoted((dir_ / "settings.ini").string()); }

    vektest::TTempDir dir_{"vekcliload"};
};

TEST_F(CliRunLoadTest, WrongCountsAreRefusedBeforeAnythingRuns)
{
    const std::string clip = Quoted(Clip("a.mpg").string());
    struct TCase {
        const char* Args;
        const char* Message;
    };
    const TCase cases[] = {
        {"--threads -1", "--threads: give a number from 0 to 64"},
        {"--threads 65", "--threads: give a number from 0 to 64"},
        {"--threads two", "--threads: 'two' is not a whole number"},
        {"--jobs 0", "--jobs: give a number from 1 to 16"},
        {"--jobs 17", "--jobs: give a number from 1 to 16"},
        {"--jobs x", "--jobs: 'x' is not a whole number"},
        {"--detelecine on", "--detelecine: give auto or off, not 'on'"},
        {"--detelecine Auto", "--detelecine: give auto or off, not 'Auto'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun run = RunVekrip("convert " + clip + " --profile 0 --out " + Quoted((dir_ / "out").string()) +
                                      Settings() + " " + c.Args);
        EXPECT_EQ(run.ExitCode, 2) << run.Output;
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
        // An out folder that still does not exist shows the refusal came before the conversion
        // created anything.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "out"));
    }
    // For transcode, a missing value and "1.5" both get the range message, unlike convert, which
    // gives the whole-number message for "two".
    for (const char* args : {"--threads -1", "--threads", "--threads 1.5"}) {
        SCOPED_TRACE(args);
        const TCliRun run = RunVekrip("transcode -i " + clip + " " + args + " " + Quoted((dir_ / "t.mkv").string()));
        EXPECT_EQ(run.ExitCode, 2) << run.Output;
        EXPECT_NE(run.Output.find("--threads: give a number from 0 to 64"), std::string::npos) << run.Output;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "t.mkv"));
    }
}

// One codec thread: the same bytes from run to run, wherever the option stands.
TEST_F(CliRunLoadTest, TranscodeWithOneThreadWritesTheSameBytesEachTime)
{
    const std::string clip = Quoted(Clip("a.mpg").string());
    const std::filesystem::path first = dir_ / "first.mp4";
    const std::filesystem::path second = dir_ / "second.mp4";
    // --threads stands before -i here and after -s in the second run, so equal bytes also show
    // that the option's position does not matter.
    TCliRun run = RunVekrip("transcode --threads 1 -i " + clip + " -vcodec mpeg4 -s 320x240 -acodec aac " +
                            Quoted(first.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    run = RunVekrip("transcode -i " + clip + " -vcodec mpeg4 -s 320x240 --threads 1 -acodec aac " +
                    Quoted(second.string()));
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const std::string bytes = FileBytes(first);
    // The size floor keeps two empty or truncated outputs from passing as equal.
    EXPECT_GT(bytes.size(), 10000u);
    // EXPECT_TRUE is used instead of EXPECT_EQ so a mismatch does not print both files' bytes.
    EXPECT_TRUE(bytes == FileBytes(second));
}

// Two conversions at once, each with its codec threads: both finish whole.
TEST_F(CliRunLoadTest, ConvertWithTwoJobsFinishesEveryFile)
{
    const std::string clips = Quoted(Clip("a.mpg").string()) + " " + Quoted(Clip("b.mpg").string()) + " " +
                              Quoted(Clip("c.mpg").string());
    // Three clips with two jobs mean more files than jobs. --threads 0 lies inside the accepted
    // range of 0 to 64.
    const TCliRun run = RunVekrip("convert " + clips + " --profile 0 --jobs 2 --threads 0 --out " +
                                  Quoted((dir_ / "out").string()) + Settings());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("3 of 3 tasks finished."), std::string::npos) << run.Output;
    for (const char* name : {"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"}) {
        SCOPED_TRACE(name);
        const vektest::TFullDecode decoded = vektest::DecodeWholeFile(dir_ / "out" / name);
        EXPECT_EQ(decoded.Error, "");
        // Each output must keep its whole 2 s of picture and sound within 0.2 s, so a job cut
        // short by the other shows here.
        EXPECT_NEAR(decoded.VideoEnd - decoded.Start, 2.0, 0.2);
        EXPECT_NEAR(decoded.AudioEnd - decoded.Start, 2.0, 0.2);
    }
}

} // namespace

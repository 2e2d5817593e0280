// "vekrip probe" on what users point it at: DVD folders and images, files cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// The same disc is given three ways: its folder, its VIDEO_TS subfolder and its ISO image.
TEST(ProbeCommandTest, ADvdIsListedByItsTitles)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const TTestDvd& dvd = SharedTestDvd();
    for (const fs::path& disc : {dvd.Folder, dvd.Folder / "VIDEO_TS", dvd.Iso}) {
        SCOPED_TRACE(disc.string());
        const TCliRun titles = RunVekrip("titles " + Quoted(disc.string()));
        ASSERT_EQ(titles.ExitCode, 0) << titles.Output;
        // "Title 3" must appear before the probe's output is compared with the titles listing.
        ASSERT_NE(titles.Output.find("Title 3"), std::string::npos) << titles.Output;
        const TCliRun probe = RunVekrip("probe " + Quoted(disc.string()));
        EXPECT_EQ(probe.ExitCode, 0);
        // Probing a DVD prints one "path: a DVD" line and then exactly what "titles" prints for
        // it.
        EXPECT_EQ(probe.Output, disc.string() + ": a DVD\n" + titles.Output);
    }
}

struct TCutCase {
    const char* Name;
    const char* Container;
    const char* Audio;
    // Set for every case but MPEG, whose probe must not warn when cut.
    bool Reported; // MPEG streams carry no size to hold against: a cut one is a shorter stream
};

// A file that ends before its container says is described (when it can be) with a warning.
TEST(ProbeCommandTest, AFileCutShortIsSaidToBe)
{
    TTempDir dir("vekprobecut");
    const TCutCase cases[] = {
        {"cut.mkv", "matroska", "mp2", true},
        {"cut.avi", "avi", "mp2", true},
        {"cut.mp4", "mp4", "aac", true},
        {"cut.wav", "wav", "pcm_s16le", true},
        {"cut.mpg", "mpeg", "mp2", false},
    };
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMediaFixture media;
        media.Container = c.Container;
        // WAV holds sound only, MPEG program streams take MPEG-2 video, and the other containers
        // take MPEG-4.
        media.Video.Codec = std::string(c.Container) == "wav" ? "" : "mpeg4";
        media.Video.Present = std::string(c.Container) != "wav";
        if (std::string(c.Container) == "mpeg") {
            media.Video.Codec = "mpeg2video";
        }
        media.Audio.Codec = c.Audio;
        // Four seconds of media make the file large enough that a quarter cut off leaves a
        // describable part.
        media.Duration = 4.0;
        const fs::path whole = dir / (std::string("whole-") + c.Name);
        WriteMediaFixture(whole, media);
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path cut = dir / c.Name;
        // Keeps the first three quarters; a 100000-byte file becomes a 75000-byte cut one (integer
        // arithmetic).
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 4);

        const TCliRun wholeRun = RunVekrip("probe " + Quoted(whole.string()));
        EXPECT_EQ(wholeRun.ExitCode, 0) << wholeRun.Output;
        // The whole file must not warn, so a warning on the cut file comes from the cut alone.
        EXPECT_EQ(wholeRun.Output.find("cut short"), std::string::npos) << wholeRun.Output;

        const TCliRun cutRun = RunVekrip("probe " + Quoted(cut.string()));
        // The whole file's size, or for MP4 (whose index came last and is gone) the end of its data.
        const std::string warning = "Warning: " + cut.string() + " is cut short: its container announces ";
        // The rest of the warning, after the announced size, with the cut file's exact byte count.
        const std::string holds =
            " bytes, the file holds " + std::to_string(bytes.size() * 3 / 4) + "; the end is missing\n";
        if (c.Reported) {
            const size_t at = cutRun.Output.find(warning);
            ASSERT_NE(at, std::string::npos) << cutRun.Output;
            // stoul reads the digits right after the prefix and stops at the following space.
            const size_t announced = std::stoul(cutRun.Output.substr(at + warning.size()));
            EXPECT_GT(announced, bytes.size() * 3 / 4);
            // The announced size must exceed what the cut file holds but never the whole file's
            // size.
            EXPECT_LE(announced, bytes.size());
            if (std::string(c.Container) != "mp4") {
                EXPECT_EQ(announced, bytes.size());
            }
            // The holds text must start right after the number's digits, so nothing else lies
            // between them.
            EXPECT_EQ(cutRun.Output.find(holds, at), at + warning.size() + std::to_string(announced).size())
                << cutRun.Output;
        } else {
            // An MPEG program stream is probed as a shorter stream: success and no warning.
            EXPECT_EQ(cutRun.ExitCode, 0) << cutRun.Output;
            EXPECT_EQ(cutRun.Output.find("cut short"), std::string::npos) << cutRun.Output;
        }
    }
}

} // namespace
} // namespace vektest

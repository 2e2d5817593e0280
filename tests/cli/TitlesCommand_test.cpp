// The program's "titles DVD" command on an authored disc.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "platform/ProgramFolder.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

// The result of one run of the program. ExitCode stays -1 when the pipe cannot be opened or the
// process did not end by exiting (for example when a signal killed it).
struct TRun {
    int ExitCode = -1;
    std::string Output; // standard output and error together
};

TRun RunProgram(const std::string& args)
{
    TRun run;
    // Only the program's path is put in single quotes here. The arguments reach the shell as
    // given, so every caller quotes the disc path itself. "2>&1" sends error messages into the
    // same pipe, so Output holds both streams in the order they were written.
    const std::string command = "'" + vek::ProgramFolder() + "vekrip' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads until fread returns 0, at end of output or on a read error. This collects everything
    // the program wrote, however long it is.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.Output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // A run that ended without a normal exit keeps -1, so no test expecting 0, 1 or 2 can pass by
    // accident.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DvdTitlesCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test of this fixture is skipped when the tools that author test discs are missing.
        // The skip message names what is missing.
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
};

TEST_F(DvdTitlesCommandTest, ListsEveryTitleWithItsStreams)
{
    // The same authored disc is listed once as a VIDEO_TS folder and once as an ISO image, and
    // both must give exactly the same listing.
    for (const std::string& path : {vektest::SharedTestDvd().Folder.string(), vektest::SharedTestDvd().Iso.string()}) {
        const TRun run = RunProgram("titles '" + path + "'");
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        // Channel counts are the IFO's: dvdauthor declares every MPEG audio track as stereo.
        const std::string expected =
            "Title 1  0:00:03  720 x 576  4:3  25 fps  MPEG-2  3 chapters\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n"
            "  audio     193 (0xC1)  MPA   2 ch  German\n"
            "  subtitle   32 (0x20)  SUB   French\n"
            "Title 2  0:00:02  720 x 576  4:3  25 fps  MPEG-2  2 chapters\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n"
            "  audio     193 (0xC1)  MPA   2 ch  German\n"
            "Title 3  0:00:02  352 x 288  4:3  25 fps  MPEG-2  1 chapter\n"
            "  audio     192 (0xC0)  MPA   2 ch  Japanese\n";
        // An exact comparison, so any extra line in the output also fails the test, such as a
        // warning printed through the merged error stream.
        EXPECT_EQ(run.Output, expected) << path;
    }
}

// A 16:9 title set shows as 16:9 though its pictures are stored 720 x 576 like the 4:3 ones.
TEST_F(DvdTitlesCommandTest, ShowsEachTitlesDisplayAspect)
{
    vektest::TTempDir folder("vekwidetitles");
    vektest::TDvdFixture dvd;
    vektest::TDvdTitleSetFixture wide;
    wide.Wide = true;
    wide.Audio = {{"en", 2, 440.0}};
    wide.Titles = {{1.0, {}, false}};
    // The second title set is a copy of the first, so Wide is the only difference between them.
    // Title 1 is the wide set and title 2 the narrow one, following the order of TitleSets.
    vektest::TDvdTitleSetFixture narrow = wide;
    narrow.Wide = false;
    dvd.TitleSets = {wide, narrow};
    vektest::AuthorDvd(dvd, folder.Path() / "DVD", folder.Path() / "work");
    const TRun run = RunProgram("titles '" + (folder.Path() / "DVD").string() + "'");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Title 1  0:00:01  720 x 576  16:9  25 fps  MPEG-2  1 chapter\n"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Title 2  0:00:01  720 x 576  4:3  25 fps  MPEG-2  1 chapter\n"), std::string::npos)
        << run.Output;
}

// NTSC titles say what their pictures are: film shown at 29.97 by repeated fields, video,
// sections of both, or film woven into the video's fields, which only film detection finds
// (on by default: the window's preference is Automatic when never set).
TEST_F(DvdTitlesCommandTest, SaysWhatEachNtscTitlesPicturesAre)
{
    // NTSC discs need tools of their own beyond the ones SetUp checks, so they are checked
    // separately.
    if (!vektest::MissingNtscDvdTools().empty()) {
        GTEST_SKIP() << vektest::MissingNtscDvdTools();
    }
    // Only title 4 changes between the cases. With no option or "auto", film detection finds the
    // woven-in film; "off" lists the same title as plain 29.97 fps video.
    const struct {
        const char* Options;
        const char* TelecinedTitle;
    } cases[] = {
        {"", "29.97 fps telecined film"},
        {" --detelecine auto", "29.97 fps telecined film"},
        {" --detelecine off", "29.97 fps video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        const TRun run = RunProgram("titles '" + vektest::SharedNtscTestDvd().Folder.string() + "'" + c.Options);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        const std::string expected =
            "Title 1  0:00:02  352 x 480  4:3  23.976 fps film (pulldown)  MPEG-2  1 chapter\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n"
            "Title 2  0:00:02  352 x 480  4:3  29.97 fps video  MPEG-2  1 chapter\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n"
            "Title 3  0:00:04  352 x 480  4:3  mixed  MPEG-2  1 chapter\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n"
            "Title 4  0:00:02  352 x 480  4:3  " + std::string(c.TelecinedTitle) + "  MPEG-2  1 chapter\n"
            "  audio     192 (0xC0)  MPA   2 ch  English\n";
        EXPECT_EQ(run.Output, expected);
    }
    // "on" is not an accepted value. The command exits with status 2 and prints only the usage
    // line, with no listing.
    const TRun wrong = RunProgram("titles '" + vektest::SharedNtscTestDvd().Folder.string() + "' --detelecine on");
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_EQ(wrong.Output, "usage: vekrip titles DVD [--detelecine auto|off]\n");
}

TEST_F(DvdTitlesCommandTest, NoDiscIsAnErrorWithTheReason)
{
    vektest::TTempDir empty;
    // An empty folder has no VIDEO_TS. The program must exit with 1 and print both the general
    // message and the specific reason.
    const TRun run = RunProgram("titles '" + empty.Path().string() + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("No DVD title(s) found. Maybe not a valid DVD."), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("No VIDEO_TS folder"), std::string::npos) << run.Output;
    // With no disc named at all, the command line itself is wrong, which gives exit status 2
    // rather than 1.
    EXPECT_EQ(RunProgram("titles").ExitCode, 2);
}

// Every title set still scrambled (an encrypted disc that cannot be decrypted here): the
// listing says so instead of listing titles that no rip can read.
TEST_F(DvdTitlesCommandTest, AnEncryptedDiscIsAnErrorThatNamesLibdvdcss)
{
    vektest::TTempDir temp;
    const std::filesystem::path disc = temp.Path() / "DVD";
    // The work is done on a copy, so the shared disc used by the other tests stays readable.
    std::filesystem::copy(vektest::SharedTestDvd().Folder, disc, std::filesystem::copy_options::recursive);
    for (const char* vob : {"VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        // Each title set's VOB must have at least one packet marked scrambled; otherwise the disc
        // would not count as encrypted and the test would check nothing.
        ASSERT_GT(vektest::MarkPacketsScrambled(disc / "VIDEO_TS" / vob), 0);
    }
    const TRun run = RunProgram("titles '" + disc.string() + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("is encrypted and libdvdcss"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("Title 1"), std::string::npos) << run.Output;
}

} // namespace

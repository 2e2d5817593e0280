// The titles and rip commands on damaged copies of the authored disc: an IFO with a whole
// backup copy lists and rips as the undamaged disc; a title set with both copies damaged is
// an error that names it; zeroed sectors in a picture file are ripped past.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

using vektest::Quoted;
using vektest::RunVekrip;
using vektest::TCliRun;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites count bytes of a file from offset with garbage (or with zeros).
void Overwrite(const fs::path& file, size_t offset, size_t count, bool zeros = false)
{
    std::string bytes = Contents(file);
    ASSERT_LE(offset + count, bytes.size()) << file;
    for (size_t i = offset; i < offset + count; ++i) {
        bytes[i] = zeros ? '\0' : static_cast<char>((i * 131 + 7) % 251);
    }
    vektest::WriteBytes(file, bytes);
}

class CliDamagedDiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
    fs::path CopyOfDisc(const std::string& name)
    {
        const fs::path copy = dir_ / name;
        fs::copy(vektest::SharedTestDvd().Folder, copy, fs::copy_options::recursive);
        return copy;
    }
    std::string RipArgs(const fs::path& disc, const std::string& out) const
    {
        return "rip " + Quoted(disc.string()) + " --out " + Quoted((dir_ / out).string()) + " --settings " +
               Quoted((dir_ / "settings.ini").string()) + " --profile 0";
    }

    vektest::TTempDir dir_{"vekclidamaged"};
};

// The title lines of the undamaged disc (the stream lines under them are the same too).
const char* const TitleLines[] = {
    "Title 1  0:00:03  720 x 576  4:3  25 fps  MPEG-2  3 chapters",
    "Title 2  0:00:02  720 x 576  4:3  25 fps  MPEG-2  2 chapters",
    "Title 3  0:00:02  352 x 288  4:3  25 fps  MPEG-2  1 chapter",
};

std::string UndamagedListing()
{
    return std::string(TitleLines[0]) +
           "\n"
           "  audio     192 (0xC0)  MPA   2 ch  English\n"
           "  audio     193 (0xC1)  MPA   2 ch  German\n"
           "  subtitle   32 (0x20)  SUB   French\n" +
           TitleLines[1] +
           "\n"
           "  audio     192 (0xC0)  MPA   2 ch  English\n"
           "  audio     193 (0xC1)  MPA   2 ch  German\n" +
           TitleLines[2] +
           "\n"
           "  audio     192 (0xC0)  MPA   2 ch  Japanese\n";
}

struct TGoodBackupCase {
    const char* File;       // its IFO gets 2000 bytes of garbage over the header
    std::vector<int> Noted; // titles read from the backup copy
    const char* LogLine;    // of the listing
    const char* RipLogLine; // of the rip of title 1
};

// Listed as the undamaged disc, with the titles read from the backup copy noted and the log
// line on standard error; title 1 ripped as from the undamaged disc.
TEST_F(CliDamagedDiscTest, AnIfoWithAGoodBackupCopyListsAndRipsAsTheUndamagedDisc)
{
    const TCliRun reference = RunVekrip(RipArgs(vektest::SharedTestDvd().Folder, "reference") + " --titles 1");
    ASSERT_EQ(reference.ExitCode, 0) << reference.Output;
    const vektest::TFullDecode undamaged = vektest::DecodeWholeFile(dir_ / "reference" / "DVD Title 1_(new).mp4");
    ASSERT_EQ(undamaged.Error, "");
    EXPECT_NEAR(undamaged.VideoFrames, 75, 2);

    const TGoodBackupCase cases[] = {
        {"VTS_01_0", {1, 2}, "VTS_01_0.IFO is damaged: title set 1 was read from the backup copy VTS_01_0.BUP (titles 1, 2)\n",
         "VTS_01_0.IFO is damaged: title set 1 was read from the backup copy VTS_01_0.BUP (title 1)\n"},
        {"VIDEO_TS", {1, 2, 3}, "VIDEO_TS.IFO is damaged: the title table was read from the backup copy VIDEO_TS.BUP "
                                "(titles 1, 2, 3)\n",
         "VIDEO_TS.IFO is damaged: the title table was read from the backup copy VIDEO_TS.BUP (title 1)\n"},
    };
    for (const TGoodBackupCase& c : cases) {
        SCOPED_TRACE(c.File);
        const fs::path disc = CopyOfDisc(std::string("damaged-") + c.File);
        Overwrite(disc / "VIDEO_TS" / (std::string(c.File) + ".IFO"), 0, 2000);

        const TCliRun titles = RunVekrip("titles " + Quoted(disc.string()));
        EXPECT_EQ(titles.ExitCode, 0) << titles.Output;
        std::string expected = UndamagedListing();
        for (int t : c.Noted) {
            const std::string line = TitleLines[t - 1];
            expected.replace(expected.find(line), line.size(), line + "  read from the backup copy");
        }
        // The log line on standard error, the listing on standard output.
        std::string listing = titles.Output;
        const size_t logged = listing.find(c.LogLine);
        ASSERT_NE(logged, std::string::npos) << listing;
        listing.erase(logged, std::string(c.LogLine).size());
        EXPECT_EQ(listing, expected);

        const std::string out = std::string("out-") + c.File;
        const TCliRun rip = RunVekrip(RipArgs(disc, out) + " --titles 1");
        EXPECT_EQ(rip.ExitCode, 0) << rip.Output;
        EXPECT_NE(rip.Output.find(c.RipLogLine), std::string::npos) << rip.Output;
        EXPECT_NE(rip.Output.find("1 of 1 task finished."), std::string::npos) << rip.Output;
        const vektest::TFullDecode decoded = vektest::DecodeWholeFile(dir_ / out / "DVD Title 1_(new).mp4");
        EXPECT_EQ(decoded.Error, "");
        EXPECT_EQ(decoded.VideoFrames, undamaged.VideoFrames);
        EXPECT_DOUBLE_EQ(decoded.VideoEnd, undamaged.VideoEnd);
        EXPECT_DOUBLE_EQ(decoded.AudioEnd, undamaged.AudioEnd);
        EXPECT_NEAR(decoded.ToneHz, undamaged.ToneHz, 1.0);
    }
}

// Both copies of the first title set's information damaged: the listing says why its titles
// are invalid; asking to rip one is an error with the reason on its line, and the titles that
// can be read still rip.
TEST_F(CliDamagedDiscTest, ATitleSetWithBothCopiesDamagedIsAnErrorNamingIt)
{
    const fs::path disc = CopyOfDisc("DVD");
    Overwrite(disc / "VIDEO_TS" / "VTS_01_0.IFO", 0, 2000);
    Overwrite(disc / "VIDEO_TS" / "VTS_01_0.BUP", 12, 2000);
    const std::string why = "the information of title set 1 cannot be read: VTS_01_0.IFO and its backup copy "
                            "VTS_01_0.BUP are both damaged";

    const TCliRun titles = RunVekrip("titles " + Quoted(disc.string()));
    EXPECT_EQ(titles.ExitCode, 0) << titles.Output;
    for (int t : {1, 2}) {
        EXPECT_NE(titles.Output.find("Title #" + std::to_string(t) + " is invalid: " + why), std::string::npos)
            << titles.Output;
    }
    EXPECT_NE(titles.Output.find(TitleLines[2]), std::string::npos) << titles.Output;

    const struct {
        const char* Titles; // "" for every title
        const char* Finished;
        bool ThirdRipped;
    } cases[] = {
        {" --titles 1", "0 of 1 task finished.", false},
        {" --titles 1,3", "1 of 2 tasks finished.", true},
        {"", "1 of 3 tasks finished.", true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Titles);
        const std::string out = "out" + std::to_string(run++);
        const TCliRun rip = RunVekrip(RipArgs(disc, out) + c.Titles);
        EXPECT_EQ(rip.ExitCode, 1) << rip.Output;
        EXPECT_NE(rip.Output.find("  failed   DVD Title 1: Title #1 is invalid: " + why), std::string::npos) << rip.Output;
        EXPECT_NE(rip.Output.find(c.Finished), std::string::npos) << rip.Output;
        EXPECT_FALSE(fs::exists(dir_ / out / "DVD Title 1_(new).mp4"));
        EXPECT_EQ(fs::exists(dir_ / out / "DVD Title 3_(new).mp4"), c.ThirdRipped);
    }
}

// 400 KB of zeroed sectors in the middle of a title's picture file: the rip reads past them
// to the title's end, losing no more than the pictures that lay in them.
TEST_F(CliDamagedDiscTest, ZeroedSectorsInAPictureFileAreRippedPast)
{
    vektest::TDvdFixture dvd;
    vektest::TDvdTitleSetFixture set;
    set.Audio = {{"en", 2, 440.0}};
    set.Titles = {{30.0, {}, false}};
    dvd.TitleSets = {set};
    const fs::path disc = dir_ / "long";
    vektest::AuthorDvd(dvd, disc, dir_ / "work");
    const TCliRun whole = RunVekrip(RipArgs(disc, "whole"));
    ASSERT_EQ(whole.ExitCode, 0) << whole.Output;
    const vektest::TFullDecode undamaged = vektest::DecodeWholeFile(dir_ / "whole" / "DVD Title 1_(new).mp4");
    ASSERT_EQ(undamaged.VideoFrames, 750);

    const fs::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    const size_t middle = static_cast<size_t>(fs::file_size(vob)) / 2 / 2048 * 2048;
    Overwrite(vob, middle, 400 * 1024, true);
    const TCliRun rip = RunVekrip(RipArgs(disc, "damaged"));
    EXPECT_EQ(rip.ExitCode, 0) << rip.Output;
    const vektest::TFullDecode decoded = vektest::DecodeWholeFile(dir_ / "damaged" / "DVD Title 1_(new).mp4");
    EXPECT_EQ(decoded.Error, "");
    // 400 KB holds the data of some 45 pictures here; the decoder mends what it can, and one
    // picture is lost.
    EXPECT_EQ(decoded.VideoFrames, 749);
    EXPECT_NEAR(decoded.VideoEnd - decoded.Start, 30.0, 0.1);
    EXPECT_NEAR(decoded.AudioEnd - decoded.Start, 30.0, 0.2);
}

} // namespace

// The toolkit-free parts of filling the list: title row texts, stream entries, the chapter
// arrows, the add dialog's filters, what opens as a DVD, and the output folder check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/core/ChapterRange.h"
#include "app/core/DvdSource.h"
#include "app/core/FileSource.h"
#include "app/core/OutputFolderCheck.h"
#include "tests/fixtures/MediaFixture.h"

namespace {

namespace fs = std::filesystem;

// Durations show as hours:minutes:seconds in whole seconds. 3725 s is 1 h 2 min 5 s, "1:02:05".
// 59.99 drops its fraction to "0:00:59". A negative length shows as zero, and hours are not
// padded, so 36000 s gives "10:00:00".
TEST(TitleRowTexts, DurationsAndColumns)
{
    const struct {
        double Seconds;
        const char* Text;
    } durations[] = {{3725, "1:02:05"}, {0, "0:00:00"}, {-4, "0:00:00"}, {59.99, "0:00:59"}, {36000, "10:00:00"}};
    for (const auto& d : durations)
        EXPECT_EQ(vek::TitleDurationText(d.Seconds), d.Text) << d.Seconds;

    TDVDTitleInfo info{};
    info.Duration = 3725.5;
    info.Width = 720;
    info.Height = 480;
    info.VideoFormat = 2;
    // The zero-based row index is shown one higher, so index 2 reads "DVD Title 3". The length
    // fills two columns. The size and format columns are indented by three spaces like the
    // lengths, and the last column is empty.
    EXPECT_EQ(vek::TitleRowTexts(2, info),
              (std::vector<std::string>{"DVD Title 3", "   1:02:05", "   1:02:05", "   720 x 480", "   MPEG-2", ""}));
    // A format code the row texts do not know shows as "Unknown" rather than failing.
    info.VideoFormat = 99;
    EXPECT_EQ(vek::TitleRowTexts(0, info)[4], "   Unknown");
}

TEST(TitleRowTexts, FileRowsShowTheirLengthsInTheSameFormat)
{
    // A file row shows the source path whole but only the name part of the destination path, with
    // the same indented length in two columns.
    EXPECT_EQ(vek::FileRowTexts("/v/clip.avi", 3725, "/out/clip_(new).mp4"),
              (std::vector<std::string>{"/v/clip.avi", "   1:02:05", "   1:02:05", "clip_(new).mp4", ""}));
    EXPECT_EQ(vek::FileRowTexts("/v/short.avi", 2, "/out/short_(new).mp4")[1], "   0:00:02");
}

// A new title row asks for no subtitle ("None", the box's last entry) and for the first audio
// stream and every chapter.
TEST(TitleRowTexts, NewTitleRowsHaveNoSubtitle)
{
    vek::TDvdTitle title;
    title.Index = 4;
    title.Info.AudioCount = 2;
    title.Info.Audio[0].StreamID = 0xC1;
    title.Info.Audio[1].StreamID = 0xC0;
    title.Info.ChapterCount = 7;
    // Counts of 0, 2 and 40 cover no subtitles, a few, and more than the info's array holds. The
    // fill loop stops at DVD_MAX_SUBTITLES so it never writes past the array, and the expected
    // index is clamped the same way.
    for (int subtitles : {0, 2, 40}) {
        SCOPED_TRACE(subtitles);
        title.Info.SubtitleCount = subtitles;
        for (int s = 0; s < subtitles && s < DVD_MAX_SUBTITLES; ++s)
            title.Info.Subtitle[s].StreamID = 0x20 + s;
        const vek::TlvFilesRecord record = vek::TitleRowRecord(title);
        EXPECT_EQ(record.SubtitleID, 0);
        // SubtitleIndex points one past the last stream entry, at the "None" entry, so with 40
        // streams it is DVD_MAX_SUBTITLES, not 40.
        EXPECT_EQ(record.SubtitleIndex, std::min(subtitles, DVD_MAX_SUBTITLES));
        // The audio stream is chosen by position, not by value: 0xC1 comes first though 0xC0 is
        // lower.
        EXPECT_EQ(record.AudioID, 0xC1);
        EXPECT_EQ(record.AudioIndex, 0);
        EXPECT_EQ(record.FromChapter, 1);
        EXPECT_EQ(record.ToChapter, 7);
        EXPECT_EQ(record.TitleIndex, 4);
    }
    EXPECT_STREQ(vek::NoSubtitleEntry, "None");
}

TEST(TitleRowTexts, StreamEntries)
{
    EXPECT_EQ(vek::StreamEntryText(128, "English"), "128  English");
    // The name buffer is filled to its end with no terminator. The expected text holds exactly its
    // 64 bytes, so StreamEntryText must stop at the buffer's size instead of scanning for a zero.
    char unterminated[64];
    std::memset(unterminated, 'a', sizeof unterminated);
    EXPECT_EQ(vek::StreamEntryText(32, unterminated), "32  " + std::string(64, 'a'));
}

TEST(ChapterRange, ArrowsKeepTheRangeInsideTheTitle)
{
    struct TCase {
        int From, To;
        vek::TChapterStep Step;
        int WantFrom, WantTo;
    };
    const TCase cases[] = {
        {12, 12, vek::csFromUp, 12, 12}, // the first chapter cannot pass the last of the title
        {1, 1, vek::csToDown, 1, 1},     // nor the last go below 1
        {3, 3, vek::csFromUp, 4, 4},     // raising the first past the last raises the last
        {5, 5, vek::csToDown, 4, 4},     // lowering the last past the first lowers the first
        {2, 8, vek::csFromDown, 1, 8},
        {2, 8, vek::csToUp, 2, 9},
        {1, 12, vek::csToUp, 1, 12},
        {1, 12, vek::csFromDown, 1, 12},
        {0, 5, vek::csFromUp, 0, 5}, // a value of 0 or less changes nothing
        {2, 0, vek::csToUp, 2, 0},
    };
    // Every case starts from a title of 12 chapters. For example, {2, 8, csToUp} moves only the
    // last chapter to 9, while {3, 3, csFromUp} must move both to 4 to keep From no greater than
    // To.
    for (const TCase& c : cases) {
        vek::TlvFilesRecord r;
        r.TitleInfo.ChapterCount = 12;
        r.FromChapter = c.From;
        r.ToChapter = c.To;
        vek::StepChapterRange(r, c.Step);
        EXPECT_EQ(r.FromChapter, c.WantFrom) << c.From << "-" << c.To << " step " << c.Step;
        EXPECT_EQ(r.ToChapter, c.WantTo) << c.From << "-" << c.To << " step " << c.Step;
    }
}

TEST(FileSource, AddDialogFilters)
{
    const std::vector<std::string> filters = vek::AddFileFilters();
    // The list holds 36 filter strings, index 1 being the combined audio filter. Entries 4 and 23
    // show a label with its extensions and then the pattern list in both letter cases.
    ASSERT_EQ(filters.size(), 36u);
    EXPECT_EQ(filters[1].substr(0, 46), "All Supported Audio Formats (*.mp3 *.MP3 *.aac");
    // "*.OGG" appears twice in the audio list; it is offered once.
    EXPECT_EQ(filters[1].find("*.ogg *.OGG"), filters[1].rfind("*.ogg *.OGG"));
    EXPECT_EQ(filters[4], "MPEG files (*.mpg,*.mpeg) (*.mpg *.MPG *.mpeg *.MPEG)");
    EXPECT_EQ(filters[23], "Monkey's Audio files (*.ape) (*.ape *.APE)");
}

TEST(FileSource, WhatOpensAsADvd)
{
    vektest::TTempDir dir("veksrc");
    fs::create_directories(dir / "disc" / "VIDEO_TS");
    fs::create_directories(dir / "plain");
    // The all-zero plain.iso has the .iso name but no marker, so the name alone does not make a
    // DVD source.
    vektest::WriteBytes(dir / "plain.iso", std::string(40000, '\0'));
    std::string iso(40000, '\0');
    // The ISO 9660 "CD001" identifier is placed after the first byte of 2048-byte sector 16, at
    // offset 32769; the 40000-byte image is long enough to hold it.
    iso.replace(16 * 2048 + 1, 5, "CD001");
    vektest::WriteBytes(dir / "image.iso", iso);
    // A folder counts when it holds VIDEO_TS or is VIDEO_TS itself. An ordinary folder and a
    // missing path do not.
    EXPECT_TRUE(vek::IsDvdSource((dir / "disc").string()));
    EXPECT_TRUE(vek::IsDvdSource((dir / "disc" / "VIDEO_TS").string()));
    EXPECT_TRUE(vek::IsDvdSource((dir / "image.iso").string()));
    EXPECT_FALSE(vek::IsDvdSource((dir / "plain").string()));
    EXPECT_FALSE(vek::IsDvdSource((dir / "plain.iso").string()));
    EXPECT_FALSE(vek::IsDvdSource((dir / "missing").string()));
}

TEST(FileSource, ProbingGivesTheLengthOrTheReason)
{
    vektest::TTempDir dir("veksrc");
    vektest::TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 3.0;
    vektest::WriteMediaFixture(dir / "clip.mpg", media);
    // The fixture writes a 3-second MPEG clip, and the probe reports its length in whole seconds.
    const vek::TProbedFile clip = vek::ProbeSourceFile((dir / "clip.mpg").string());
    EXPECT_TRUE(clip.Readable) << clip.Error;
    EXPECT_EQ(clip.DurationSec, 3);
    vektest::WriteBytes(dir / "junk.mpg", std::string(3000, 'z'));
    const vek::TProbedFile junk = vek::ProbeSourceFile((dir / "junk.mpg").string());
    EXPECT_FALSE(junk.Readable);
    EXPECT_FALSE(junk.Error.empty());
    // A folder is rejected with its own reason instead of a probe error text.
    const vek::TProbedFile folder = vek::ProbeSourceFile(dir.Path().string());
    EXPECT_FALSE(folder.Readable);
    EXPECT_EQ(folder.Error, "it is a folder");
    // Unreadable entries follow a heading line, one per line as path, colon and reason, with no
    // newline after the last.
    EXPECT_EQ(vek::UnreadableFilesText({junk, folder}),
              "These files cannot be read, so they were not added:\n" + junk.Path + ": " + junk.Error + "\n" +
                  folder.Path + ": it is a folder");
}

TEST(OutputFolderCheck, FoldersThatCannotTakeFiles)
{
    vektest::TTempDir dir("vekout");
    vektest::WriteBytes(dir / "file", std::string("x"));
    // An existing folder and a path not yet made both pass with an empty text. A plain file fails
    // with a three-line message: heading, path and reason.
    EXPECT_EQ(vek::OutputFolderProblem(dir.Path().string()), "");
    EXPECT_EQ(vek::OutputFolderProblem((dir / "not yet").string()), ""); // made when named
    EXPECT_EQ(vek::OutputFolderProblem((dir / "file").string()),
              "The output folder cannot be written:\n" + (dir / "file").string() + "\nit is not a folder");
}

} // namespace

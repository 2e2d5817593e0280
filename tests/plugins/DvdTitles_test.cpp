// The plug-in's title information, read through its C interface from discs authored here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

extern "C" {
// Functions compiled as C that report the size of TDVDTitleInfo and two of its field offsets as a
// C compiler lays the record out.
size_t DvdTitleInfoSizeFromC(void);
size_t DvdChapterCountOffsetFromC(void);
size_t DvdSubtitleNameOffsetFromC(void);
}

namespace {

// C and C++ see the same record.
TEST(DvdTitleRecord, LayoutIsTheSameInC)
{
    // The expected layout is fixed as constants, so any change to the record's fields or packing
    // fails here in C or in C++.
    EXPECT_EQ(DvdTitleInfoSizeFromC(), 3960u);
    EXPECT_EQ(DvdChapterCountOffsetFromC(), 3144u);
    EXPECT_EQ(DvdSubtitleNameOffsetFromC(), 712u + 76u + 12u);
}

// One expected audio entry: Id is compared with StreamID, Format with FormatCode, Code and
// Language with the two strings.
struct TExpectedAudio {
    int Id;
    int Format;
    const char* Code;
    const char* Language;
};

// One authored title's expected values; SubtitleLanguage is checked against every subtitle entry's
// Name, and ChapterStartMs are chapter starts in milliseconds.
struct TExpectedTitle {
    double Duration;
    int Width;
    int Height;
    std::vector<TExpectedAudio> Audio;
    std::vector<int> SubtitleIds;
    const char* SubtitleLanguage;
    std::vector<unsigned> ChapterStartMs;
};

// What TestDvdDescription() authors, title by title.
const std::vector<TExpectedTitle>& ExpectedTitles()
{
    // Built once on first call and shared afterwards; the order matches the plug-in's title index,
    // with the third title checked as the only one in title set 2.
    static const std::vector<TExpectedTitle> titles = {
        {3.0, 720, 576, {{0xC0, DVD_FORMAT_MPA, "en", "English"}, {0xC1, DVD_FORMAT_MPA, "de", "German"}}, {0x20}, "French",
         {0, 1000, 2000}},
        {2.0, 720, 576, {{0xC0, DVD_FORMAT_MPA, "en", "English"}, {0xC1, DVD_FORMAT_MPA, "de", "German"}}, {}, "",
         {0, 1000}},
        {2.0, 352, 288, {{0xC0, DVD_FORMAT_MPA, "ja", "Japanese"}}, {}, "", {0}},
    };
    return titles;
}

class DvdTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty result names the missing tools and becomes the skip message.
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // Every test re-initializes with no options, so option state left by another test does not
        // carry over.
        ASSERT_EQ(DVDInitialize(""), 1) << DVDGetLastError();
    }
    static const vektest::TTestDvd& Dvd() { return vektest::SharedTestDvd(); }

    // Enumerates the source, then fetches each index in turn; EXPECT rather than ASSERT lets the
    // test go on, and a failed enumeration yields an empty vector.
    static std::vector<TDVDTitleInfo> ReadAll(const std::string& path)
    {
        std::vector<TDVDTitleInfo> titles;
        const int n = DVDEnumTitle(path.c_str());
        EXPECT_GT(n, 0) << path << ": " << DVDGetLastError();
        for (int i = 0; i < n; ++i) {
            TDVDTitleInfo info;
            // The 0xAB fill makes any byte the plug-in does not write show up, which the zero
            // checks and the byte comparison of the other test rely on.
            std::memset(&info, 0xAB, sizeof info);
            EXPECT_EQ(DVDGetTitle(i, &info), 1) << "title index " << i << ": " << DVDGetLastError();
            titles.push_back(info);
        }
        return titles;
    }
};

TEST_F(DvdTitlesTest, FolderTitlesMatchTheAuthoredDisc)
{
    const std::vector<TDVDTitleInfo> titles = ReadAll(Dvd().Folder.string());
    ASSERT_EQ(static_cast<int>(titles.size()), vektest::TestDvdDescription().TitleCount());
    ASSERT_EQ(titles.size(), ExpectedTitles().size());
    for (size_t t = 0; t < titles.size(); ++t) {
        SCOPED_TRACE("title " + std::to_string(t + 1));
        const TDVDTitleInfo& info = titles[t];
        const TExpectedTitle& want = ExpectedTitles()[t];
        // Durations are compared loosely, within half a second.
        EXPECT_NEAR(info.Duration, want.Duration, 0.5);
        EXPECT_EQ(info.VideoFormat, DVD_FORMAT_MPEG2);
        EXPECT_EQ(info.FrameRate, 25000);
        EXPECT_EQ(info.Width, want.Width);
        EXPECT_EQ(info.Height, want.Height);
        EXPECT_EQ(info.AngleCount, 1);
        ASSERT_EQ(info.AudioCount, static_cast<int>(want.Audio.size()));
        for (size_t a = 0; a < want.Audio.size(); ++a) {
            EXPECT_EQ(info.Audio[a].StreamID, want.Audio[a].Id);
            EXPECT_EQ(info.Audio[a].FormatCode, want.Audio[a].Format);
            EXPECT_STREQ(info.Audio[a].LangCode, want.Audio[a].Code);
            EXPECT_STREQ(info.Audio[a].Language, want.Audio[a].Language);
            EXPECT_EQ(info.Audio[a].SampleRate, 48000);
        }
        ASSERT_EQ(info.SubtitleCount, static_cast<int>(want.SubtitleIds.size()));
        for (size_t s = 0; s < want.SubtitleIds.size(); ++s) {
            EXPECT_EQ(info.Subtitle[s].StreamID, want.SubtitleIds[s]);
            EXPECT_EQ(info.Subtitle[s].FormatCode, DVD_FORMAT_SUB);
            EXPECT_STREQ(info.Subtitle[s].Name, want.SubtitleLanguage);
        }
        ASSERT_EQ(info.ChapterCount, static_cast<int>(want.ChapterStartMs.size()));
        for (size_t c = 0; c < want.ChapterStartMs.size(); ++c) {
            // 40 ms is one frame at the 25000 (25 fps) frame rate checked above: 1000 / 25 = 40.
            EXPECT_NEAR(info.ChapterStart[c], want.ChapterStartMs[c], 40.0) << "chapter " << c + 1;
        }
        // Unused entries and the reserved bytes are zero, not left over.
        EXPECT_EQ(info.Audio[DVD_MAX_AUDIO - 1].StreamID, 0);
        // The last slots lie past every title's count, so they read zero only if the plug-in
        // cleared them over the 0xAB fill.
        EXPECT_EQ(info.Subtitle[DVD_MAX_SUBTITLES - 1].StreamID, 0);
        EXPECT_EQ(info.Reserved[0], 0);
        EXPECT_GT(info.Sectors, 0u);
    }
    // The two title sets are told apart.
    EXPECT_EQ(titles[0].TitleSet, 1);
    // Titles 1 and 2 share title set 1; title 2 is that set's second title.
    EXPECT_EQ(titles[1].TitleSet, 1);
    EXPECT_EQ(titles[1].TitleSetTitle, 2);
    EXPECT_EQ(titles[2].TitleSet, 2);
}

// A mount point, the VIDEO_TS folder itself (with or without a trailing slash) and the ISO
// image of the same disc give the same records, byte for byte.
TEST_F(DvdTitlesTest, EverySourceFormGivesTheSameRecords)
{
    // The mount folder's records serve as the reference for the other source forms.
    const std::vector<TDVDTitleInfo> reference = ReadAll(Dvd().Folder.string());
    const std::vector<std::string> sources = {
        (Dvd().Folder / "VIDEO_TS").string(),
        (Dvd().Folder / "VIDEO_TS").string() + "/",
        Dvd().Folder.string() + "/",
        Dvd().Iso.string(),
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const std::vector<TDVDTitleInfo> titles = ReadAll(source);
        ASSERT_EQ(titles.size(), reference.size());
        for (size_t t = 0; t < titles.size(); ++t) {
            // Both reads start from the same 0xAB fill, so bytes the plug-in leaves alone match
            // too; any difference comes from what DVDGetTitle writes.
            EXPECT_EQ(std::memcmp(&titles[t], &reference[t], sizeof(TDVDTitleInfo)), 0) << "title " << t + 1;
        }
    }
}

TEST_F(DvdTitlesTest, IndexOutsideTheTableIsRejectedAndTheRecordUntouched)
{
    // Three titles make 0 to 2 the valid indices; 3 is one past the end.
    ASSERT_EQ(DVDEnumTitle(Dvd().Folder.string().c_str()), 3);
    for (int index : {-1, 3, 99}) {
        TDVDTitleInfo info;
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(DVDGetTitle(index, &info), 0) << index;
        EXPECT_NE(std::string(DVDGetLastError()).find("out of range"), std::string::npos) << DVDGetLastError();
        // The width still holding the fill pattern shows a rejected call writes nothing.
        EXPECT_EQ(info.Width, 0x5A5A5A5A);
    }
    // A null record is rejected as well.
    EXPECT_EQ(DVDGetTitle(0, nullptr), 0);
}

TEST_F(DvdTitlesTest, ANewEnumerationReplacesTheOldTitles)
{
    ASSERT_EQ(DVDEnumTitle(Dvd().Folder.string().c_str()), 3);
    // The failed enumeration returns less than 1 and also drops the previous table, so index 0 no
    // longer resolves.
    EXPECT_LT(DVDEnumTitle("/nonexistent/dvd"), 1);
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(0, &info), 0);
}

// The title table's limit: 99 titles, numbered through one title set.
TEST_F(DvdTitlesTest, FullTitleTableEnumerates)
{
    // Authors a disc with 99 one-second 352x288 titles in a single title set, each with one audio
    // stream, into a temporary folder.
    vektest::TDvdFixture dvd;
    vektest::TDvdTitleSetFixture set;
    set.Width = 352;
    set.Height = 288;
    set.Audio = {{"en", 2, 440.0}};
    set.Titles.assign(99, vektest::TDvdTitleFixture{1.0, {}, false});
    dvd.TitleSets = {set};
    vektest::TTempDir temp("vektest-dvd99");
    vektest::AuthorDvd(dvd, temp / "DVD", temp / "work");
    ASSERT_EQ(DVDEnumTitle((temp / "DVD").c_str()), 99) << DVDGetLastError();
    for (int i = 0; i < 99; ++i) {
        TDVDTitleInfo info;
        ASSERT_EQ(DVDGetTitle(i, &info), 1) << i << ": " << DVDGetLastError();
        // TitleSetTitle is one-based: index 0 is title 1 of the set.
        EXPECT_EQ(info.TitleSetTitle, i + 1);
        EXPECT_NEAR(info.Duration, 1.0, 0.5);
    }
}

// Runs without the fixture: empty, null, and spaced or semicolon-separated option strings are
// accepted, an unknown word returns 0 with a message naming it, and the next successful call
// clears the last error.
TEST(DvdPlugInInitialize, OptionWordsAreCheckedAndTheVersionNamesTheReader)
{
    EXPECT_EQ(DVDInitialize(""), 1);
    EXPECT_EQ(DVDInitialize(nullptr), 1);
    EXPECT_EQ(DVDInitialize("verbose"), 1);
    EXPECT_EQ(DVDInitialize(" verbose ; "), 1);
    EXPECT_EQ(DVDInitialize("fast"), 0);
    EXPECT_NE(std::string(DVDGetLastError()).find("Unknown DVD plug-in option 'fast'"), std::string::npos);
    EXPECT_EQ(DVDInitialize(""), 1);
    EXPECT_STREQ(DVDGetLastError(), "");
    const std::string version = DVDGetLibVersion();
    // rfind from position 0 returns 0 only when the version begins with "dvddec ", a prefix check.
    EXPECT_EQ(version.rfind("dvddec ", 0), 0u) << version;
    EXPECT_NE(version.find("libdvdread 6."), std::string::npos) << version;
    EXPECT_NE(version.find("libdvdcss"), std::string::npos) << version;
}

} // namespace

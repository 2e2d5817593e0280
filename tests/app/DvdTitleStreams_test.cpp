// Titles of the shared test disc ripped the way the window's start does: the chosen subtitle
// as a track of its own or drawn into the picture, the languages of the chosen streams, and
// the chapter marks of the ripped range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/TitleRipSupport.h"
#include "tests/engine/ContainerTimes.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr int MkvProfile = 2500;
constexpr int AviProfile = 2600;
constexpr int Mp4Profile = 2702;
constexpr int MovProfile = 1800;
constexpr int DvdProfile = 2201;
constexpr int TsProfile = 2108;

class DvdTitleStreamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    // Title index t of the shared disc; the picture at 640x480 so the subpicture's place is
    // known in the output.
    TTitleRip Rip(int t, int code, const TRowChange& changeRow)
    {
        return RipTitle(SharedTestDvd().Folder, t, code, dir_.Path() / "rip",
                        [](vek::TIniFile& settings, const std::string& section) {
                            settings.WriteString(section, "paraVideoSize", "640x480");
                        },
                        changeRow);
    }

    TTempDir dir_{"vektitlestreams"};
};

// ---- Subtitles ----

struct TSubtitleCase {
    int Code;
    const char* Name;
    bool Track;           // a track of its own; else drawn into the picture
    const char* Codec;    // the track's
    const char* Language; // the track's, where the container keeps one
};

void PrintTo(const TSubtitleCase& c, std::ostream* os) { *os << c.Name; }

struct TArea {
    int X0, Y0, X1, Y1;
};

// The subpicture's box (its border left out) as the disc places it on a 4:3 picture, scaled
// to the output.
TArea BoxIn(const TFixturePicture& p, const TDvdSubpicture& box, int sourceW, int sourceH)
{
    const double sx = static_cast<double>(p.Width) / sourceW;
    const double sy = static_cast<double>(p.Height) / sourceH;
    return {static_cast<int>((box.X + 4) * sx), static_cast<int>((box.Y + 4) * sy),
            static_cast<int>((box.X + box.Width - 4) * sx), static_cast<int>((box.Y + box.Height - 4) * sy)};
}

// The share of the area's pixels that differ clearly between two pictures of the same time.
double ChangedShare(const TFixturePicture& a, const TFixturePicture& b, const TArea& area)
{
    int changed = 0;
    int all = 0;
    for (int y = area.Y0; y < area.Y1; ++y) {
        for (int x = area.X0; x < area.X1; ++x) {
            const auto pa = a.Pixel(x, y);
            const auto pb = b.Pixel(x, y);
            const int d = std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]);
            changed += d > 90 ? 1 : 0;
            ++all;
        }
    }
    return all ? static_cast<double>(changed) / all : 0;
}

const TFixturePicture& PictureAt(const std::vector<TFixturePicture>& pictures, double t)
{
    const TFixturePicture* best = &pictures.front();
    for (const TFixturePicture& p : pictures) {
        if (std::abs(p.Time - t) < std::abs(best->Time - t)) {
            best = &p;
        }
    }
    return *best;
}

class DvdTitleSubtitle : public DvdTitleStreamsTest, public ::testing::WithParamInterface<TSubtitleCase> {};

// The title's first subtitle (the row's initial choice) against "Default": a track with the
// disc's language and its bitmaps, or the subpicture's pixels in the picture while it shows.
TEST_P(DvdTitleSubtitle, FirstSubtitleIsATrackOrInThePicture)
{
    const TSubtitleCase& c = GetParam();
    const TDvdTitleSetFixture& set = TestDvdDescription().TitleSets[0];
    const TDvdSubpicture box = DvdSubpictureOf(set, set.Titles[0]);

    const TTitleRip with = Rip(0, c.Code, {});
    ASSERT_EQ(with.Error, "");
    ASSERT_EQ(with.Info.SubtitleCount, 1);
    const TFixtureProbe probe = ProbeMediaFixture(with.Output, true);
    const std::vector<TFixturePicture> shown = ReadFixturePictures(with.Output);
    ASSERT_FALSE(shown.empty());

    const fs::path withFile = dir_.Path() / "with";
    fs::rename(with.Output, withFile);
    const TTitleRip without = Rip(0, c.Code, [](vek::TlvFilesRecord& row) { row.SubtitleID = 0; });
    ASSERT_EQ(without.Error, "");
    const TFixtureProbe plainProbe = ProbeMediaFixture(without.Output);
    EXPECT_EQ(plainProbe.CountOf("subtitle"), 0) << "Default asks for no subtitle";
    const std::vector<TFixturePicture> plain = ReadFixturePictures(without.Output);
    ASSERT_FALSE(plain.empty());

    const TFixturePicture& middleWith = PictureAt(shown, (box.Start + box.End) / 2);
    const TFixturePicture& middlePlain = PictureAt(plain, middleWith.Time);
    ASSERT_EQ(middleWith.Width, middlePlain.Width);
    ASSERT_NEAR(middleWith.Time, middlePlain.Time, 0.001);
    const TArea inside = BoxIn(middleWith, box, set.Width, set.Height);
    const int lift = (inside.Y1 - inside.Y0) * 2; // a stretch of picture above the box
    const TArea above{inside.X0, inside.Y0 - lift, inside.X1, inside.Y1 - lift};
    const TFixturePicture& earlyWith = PictureAt(shown, box.Start / 2);
    const TFixturePicture& earlyPlain = PictureAt(plain, earlyWith.Time);
    // Before the subpicture shows, and away from it, the pictures are alike.
    EXPECT_LT(ChangedShare(earlyWith, earlyPlain, inside), 0.05);
    EXPECT_LT(ChangedShare(middleWith, middlePlain, above), 0.05);
    const double changed = ChangedShare(middleWith, middlePlain, inside);
    if (c.Track) {
        ASSERT_EQ(probe.CountOf("subtitle"), 1);
        const TFixtureStream* sub = probe.First("subtitle");
        EXPECT_EQ(sub->CodecName, c.Codec);
        if (c.Language) {
            EXPECT_EQ(sub->Language, c.Language);
        }
        EXPECT_GE(sub->PacketCount, 1);
        EXPECT_LT(changed, 0.05) << "a track leaves the picture as it is";
    } else {
        EXPECT_EQ(probe.CountOf("subtitle"), 0);
        // The box's inside is a checkerboard of dark and clear squares: about half changes.
        EXPECT_GT(changed, 0.35);
        // It shows on exactly the source pictures whose time lies from its start to before
        // its end (25 a second, numbered in their code band), on every one and on no other.
        const int firstDue = static_cast<int>(std::ceil(box.Start * 25 - 1e-6));
        const int lastDue = static_cast<int>(std::ceil(box.End * 25 - 1e-6)) - 1;
        const std::vector<TFixtureFrame> numbers = ReadFixtureFrames(withFile);
        ASSERT_EQ(numbers.size(), shown.size());
        std::vector<int> showing;
        for (size_t i = 0; i < shown.size(); ++i) {
            const TFixturePicture& a = shown[i];
            const TFixturePicture& b = PictureAt(plain, a.Time);
            const double share = ChangedShare(a, b, inside);
            EXPECT_TRUE(share > 0.35 || share < 0.05) << "picture " << numbers[i].Number << ": " << share;
            if (share > 0.35) {
                showing.push_back(numbers[i].Number);
            }
        }
        ASSERT_FALSE(showing.empty());
        EXPECT_EQ(showing.front(), firstDue) << "first picture with the subtitle";
        EXPECT_EQ(showing.back(), lastDue) << "last picture with the subtitle";
        EXPECT_EQ(static_cast<int>(showing.size()), lastDue - firstDue + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, DvdTitleSubtitle,
    ::testing::Values(TSubtitleCase{MkvProfile, "Matroska", true, "dvd_subtitle", "fre"},
                      TSubtitleCase{DvdProfile, "DvdPal", true, "dvd_subtitle", nullptr},
                      TSubtitleCase{TsProfile, "MpegTs", true, "dvb_subtitle", "fre"},
                      TSubtitleCase{AviProfile, "Avi", false, nullptr, nullptr},
                      TSubtitleCase{Mp4Profile, "Mp4", false, nullptr, nullptr},
                      TSubtitleCase{MovProfile, "Mov", false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<TSubtitleCase>& info) { return std::string(info.param.Name); });

// The last chapter of title 1 (2 s to 3 s) starts while the title's subpicture shows (until
// 2.5 s), whose packets lie in the chapter before. The rip carries it for that half second:
// as a track, or drawn on the source pictures of that time and on no other.
TEST_F(DvdTitleStreamsTest, LastChapterKeepsTheSubpictureStillOnScreen)
{
    const TDvdTitleSetFixture& set = TestDvdDescription().TitleSets[0];
    const TDvdSubpicture box = DvdSubpictureOf(set, set.Titles[0]);
    auto lastChapter = [](int subtitle) {
        return [subtitle](vek::TlvFilesRecord& row) {
            row.FromChapter = 3;
            row.ToChapter = 3;
            if (subtitle >= 0) {
                row.SubtitleID = subtitle;
            }
        };
    };
    for (const int code : {MkvProfile, TsProfile, AviProfile}) {
        SCOPED_TRACE(code);
        const TTitleRip rip = Rip(0, code, lastChapter(-1));
        ASSERT_EQ(rip.Error, "");
        ASSERT_EQ(rip.Info.SubtitleCount, 1);
        const TFixtureProbe probe = ProbeMediaFixture(rip.Output, true);
        if (code != AviProfile) {
            ASSERT_EQ(probe.CountOf("subtitle"), 1);
            EXPECT_GE(probe.First("subtitle")->PacketCount, 1);
            continue;
        }
        EXPECT_EQ(probe.CountOf("subtitle"), 0);
        const std::vector<TFixturePicture> shown = ReadFixturePictures(rip.Output);
        const std::vector<TFixtureFrame> numbers = ReadFixtureFrames(rip.Output);
        const fs::path withFile = dir_.Path() / "with";
        fs::rename(rip.Output, withFile);
        const TTitleRip without = Rip(0, code, lastChapter(0));
        ASSERT_EQ(without.Error, "");
        const std::vector<TFixturePicture> plain = ReadFixturePictures(without.Output);
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(shown.size(), plain.size());
        ASSERT_EQ(numbers.size(), shown.size());
        const TArea inside = BoxIn(shown[0], box, set.Width, set.Height);
        const int endDue = static_cast<int>(std::ceil(box.End * 25 - 1e-6)); // first picture without it
        int showing = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const double share = ChangedShare(shown[i], plain[i], inside);
            const bool due = numbers[i].Number < endDue;
            EXPECT_EQ(share > 0.35, due) << "picture " << numbers[i].Number << ": " << share;
            showing += due ? 1 : 0;
        }
        EXPECT_EQ(numbers.front().Number, 50);
        EXPECT_EQ(showing, endDue - 50);
    }
}

// ---- Languages ----

struct TLanguageCase {
    int Code;
    const char* Name;
    int AudioID;
    const char* Language;
};

void PrintTo(const TLanguageCase& c, std::ostream* os) { *os << c.Name; }

class DvdTitleLanguage : public DvdTitleStreamsTest, public ::testing::WithParamInterface<TLanguageCase> {};

TEST_P(DvdTitleLanguage, AudioTrackCarriesTheChosenStreamsLanguage)
{
    const TLanguageCase& c = GetParam();
    const TTitleRip rip = Rip(0, c.Code, [&](vek::TlvFilesRecord& row) {
        row.AudioID = c.AudioID;
        row.SubtitleID = 0;
    });
    ASSERT_EQ(rip.Error, "");
    const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
    ASSERT_EQ(probe.CountOf("audio"), 1);
    EXPECT_EQ(probe.First("audio")->Language, c.Language);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DvdTitleLanguage,
    ::testing::Values(TLanguageCase{MkvProfile, "MatroskaEnglish", 0xC0, "eng"},
                      TLanguageCase{MkvProfile, "MatroskaGerman", 0xC1, "ger"},
                      TLanguageCase{Mp4Profile, "Mp4English", 0xC0, "eng"},
                      TLanguageCase{Mp4Profile, "Mp4German", 0xC1, "ger"}),
    [](const ::testing::TestParamInfo<TLanguageCase>& info) { return std::string(info.param.Name); });

// ---- Chapters ----

struct TChapterCase {
    int Code;
    const char* Name;
    int From;
    int To;
    std::vector<double> Starts; // seconds from the output's start
};

void PrintTo(const TChapterCase& c, std::ostream* os) { *os << c.Name; }

class DvdTitleChapters : public DvdTitleStreamsTest, public ::testing::WithParamInterface<TChapterCase> {};

TEST_P(DvdTitleChapters, MarksTheRangesChaptersFromOne)
{
    const TChapterCase& c = GetParam();
    const TTitleRip rip = Rip(0, c.Code, [&](vek::TlvFilesRecord& row) {
        row.FromChapter = c.From;
        row.ToChapter = c.To;
        row.SubtitleID = 0;
    });
    ASSERT_EQ(rip.Error, "");
    const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
    ASSERT_EQ(probe.Chapters.size(), c.Starts.size());
    for (size_t k = 0; k < c.Starts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(probe.Chapters[k].Start, c.Starts[k], 0.04); // within a frame at 25 frames/s
        EXPECT_EQ(probe.Chapters[k].Title, "Chapter " + std::to_string(k + 1));
        if (c.Code == MkvProfile) {
            EXPECT_EQ(probe.Chapters[k].Id, static_cast<std::int64_t>(k) + 1);
        }
        if (k + 1 < c.Starts.size()) {
            EXPECT_NEAR(probe.Chapters[k].End, c.Starts[k + 1], 0.04);
        }
    }
    // What the file itself states (the chapter track's samples, the chapter atoms): each
    // chapter ends where the next starts, the last where the pictures end.
    const TContainerTimes times = ReadContainerTimes(rip.Output);
    ASSERT_EQ(times.Chapters.size(), c.Starts.size());
    for (size_t k = 0; k < c.Starts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(times.Chapters[k].Start, c.Starts[k], 0.001);
        if (k + 1 < c.Starts.size()) {
            EXPECT_NEAR(times.Chapters[k].End, times.Chapters[k + 1].Start, 0.001);
        }
    }
    const std::vector<TFixturePicture> pictures = ReadFixturePictures(rip.Output);
    ASSERT_FALSE(pictures.empty());
    const double content = pictures.back().Time + 0.04;
    EXPECT_NEAR(content, static_cast<double>(c.To - c.From + 1), 0.04) << "the range's pictures";
    EXPECT_NEAR(times.Chapters.back().End, content, 0.04) << "the last chapter ends with the pictures";
}

INSTANTIATE_TEST_SUITE_P(Ranges, DvdTitleChapters,
    ::testing::Values(TChapterCase{MkvProfile, "MatroskaWholeTitle", 1, 3, {0.0, 1.0, 2.0}},
                      TChapterCase{MkvProfile, "MatroskaChapters2To3", 2, 3, {0.0, 1.0}},
                      TChapterCase{MkvProfile, "MatroskaChapter3", 3, 3, {0.0}},
                      TChapterCase{Mp4Profile, "Mp4WholeTitle", 1, 3, {0.0, 1.0, 2.0}},
                      TChapterCase{Mp4Profile, "Mp4Chapters2To3", 2, 3, {0.0, 1.0}},
                      TChapterCase{MovProfile, "MovWholeTitle", 1, 3, {0.0, 1.0, 2.0}},
                      TChapterCase{MovProfile, "MovChapters1To2", 1, 2, {0.0, 1.0}}),
    [](const ::testing::TestParamInfo<TChapterCase>& info) { return std::string(info.param.Name); });

// A container without chapters (AVI) still rips the range.
TEST_F(DvdTitleStreamsTest, ContainerWithoutChaptersRipsTheRange)
{
    const TTitleRip rip = Rip(0, AviProfile, [](vek::TlvFilesRecord& row) {
        row.FromChapter = 2;
        row.ToChapter = 3;
    });
    ASSERT_EQ(rip.Error, "");
    const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
    EXPECT_TRUE(probe.Chapters.empty());
    EXPECT_NEAR(probe.Duration, 2.0, 0.2);
}

} // namespace
} // namespace vektest

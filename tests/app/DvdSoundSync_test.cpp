// Titles with a white flash and a beep at one moment of their streams, whose sound starts
// before the picture (or after it), ripped with a profile of each container the way the
// window rips them: a player of the output finds the beep against the flash where the disc
// has it, within 25 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/TitleRipSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/SyncMarks.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TSyncTitle {
    const char* Name;
    double AudioLead;                  // s the sound starts before the picture
    double Mark;                       // s, flash and beep, from the earlier stream's start
    std::vector<double> ChapterStarts; // s
    int FromChapter = 1;               // the row's range (1-based)
};

// One title set per title (so each title has a VOB of its own to measure). The marks lie on
// the picture's frames; the chapter title's second chapter starts a second into the
// picture (dvdauthor counts chapters from the title's first picture).
const std::vector<TSyncTitle>& SyncTitles()
{
    static const std::vector<TSyncTitle> titles = {
        {"Together", 0.0, 1.0, {}},
        {"SoundFirst", 0.4, 1.4, {}},
        {"SoundFarFirst", 1.2, 2.0, {}},
        {"PictureFirst", -0.4, 1.0, {}},
        {"FromSecondChapter", 0.4, 2.0, {0.0, 1.0}, 2},
    };
    return titles;
}

struct TSyncDisc {
    fs::path Folder;
    std::vector<fs::path> Vobs; // the first VOB of each title's set
};

const TSyncDisc& SyncDisc()
{
    static TTempDir folder("veksyncdisc");
    static const TSyncDisc disc = [] {
        TDvdFixture dvd;
        TSyncDisc d{folder.Path() / "DVD", {}};
        for (const TSyncTitle& t : SyncTitles()) {
            TDvdTitleSetFixture set;
            set.Audio = {{"en", 2, 440.0, "ac3"}};
            TDvdTitleFixture title;
            title.Duration = 2.5;
            title.ChapterStarts = t.ChapterStarts;
            title.AudioLead = t.AudioLead;
            title.SyncMark = t.Mark;
            set.Titles = {title};
            dvd.TitleSets.push_back(set);
            char vob[32];
            std::snprintf(vob, sizeof vob, "VTS_%02d_1.VOB", static_cast<int>(dvd.TitleSets.size()));
            d.Vobs.push_back(d.Folder / "VIDEO_TS" / vob);
        }
        AuthorDvd(dvd, d.Folder, folder.Path() / "work");
        return d;
    }();
    return disc;
}

struct TContainer {
    const char* Name;
    int Code; // the profile
};

// iPod MPEG-4 (MP4, AAC at 44.1 kHz), QuickTime, Matroska (H.264, AAC), AVI (Xvid, MP3),
// MPEG-2 program stream (MP2).
const std::vector<TContainer>& Containers()
{
    static const std::vector<TContainer> containers = {
        {"MP4", 0}, {"MOV", 1800}, {"MKV", 2500}, {"AVI", 2600}, {"MPEGPS", 2701},
    };
    return containers;
}

struct TSyncCase {
    int Title = 0; // index into SyncTitles()
    int Container = 0;
};

void PrintTo(const TSyncCase& c, std::ostream* os)
{
    *os << SyncTitles()[static_cast<size_t>(c.Title)].Name << " to " << Containers()[static_cast<size_t>(c.Container)].Name;
}

std::vector<TSyncCase> AllCases()
{
    std::vector<TSyncCase> cases;
    for (int t = 0; t < static_cast<int>(SyncTitles().size()); ++t) {
        for (int c = 0; c < static_cast<int>(Containers().size()); ++c) {
            cases.push_back({t, c});
        }
    }
    return cases;
}

class DvdSoundSync : public testing::TestWithParam<TSyncCase> {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
    TTempDir dir_{"veksoundsync"};
};

TEST_P(DvdSoundSync, BeepMeetsTheFlashAsOnTheDisc)
{
    const TSyncTitle& title = SyncTitles()[static_cast<size_t>(GetParam().Title)];
    const TContainer& container = Containers()[static_cast<size_t>(GetParam().Container)];
    const TSyncDisc& disc = SyncDisc();
    const fs::path& vob = disc.Vobs[static_cast<size_t>(GetParam().Title)];

    const TSyncMarks source = ReadSyncMarks(vob);
    ASSERT_GE(source.Flash, 0) << "no flash on the disc";
    ASSERT_GE(source.Beep, 0) << "no beep on the disc";
    // The fixture's own check: flash and beep were authored at one moment.
    ASSERT_NEAR(source.Offset(), 0.0, 0.005);

    const TTitleRip rip =
        RipTitle(disc.Folder, GetParam().Title, container.Code, dir_.Path() / "rip", {}, [&](vek::TlvFilesRecord& row) {
            if (title.FromChapter > 1) {
                row.FromChapter = title.FromChapter;
                row.ToChapter = static_cast<int>(title.ChapterStarts.size());
            }
        });
    ASSERT_EQ(rip.Error, "");
    const TSyncMarks output = ReadSyncMarks(rip.Output);
    ASSERT_GE(output.Flash, 0) << "no flash in the output";
    ASSERT_GE(output.Beep, 0) << "no beep in the output";
    std::printf("[ offsets ] %-18s %-7s disc %+7.1f ms  output %+7.1f ms  (flash %.3f s, beep %.3f s, "
                "first picture %.3f s, first sound %.3f s)\n",
                title.Name, container.Name, source.Offset() * 1000, output.Offset() * 1000, output.Flash, output.Beep,
                output.FirstPicture, output.FirstSound);
    EXPECT_NEAR(output.Offset(), source.Offset(), 0.025)
        << "flash at " << output.Flash << " s, beep at " << output.Beep << " s";
    // Each stream in its place: the output starts where the title (or the chapter's first
    // picture) starts, and the flash and the beep lie as far from there as on the disc.
    const double discStart = title.FromChapter > 1
                                 ? source.FirstPicture + title.ChapterStarts[static_cast<size_t>(title.FromChapter - 1)]
                                 : std::min(source.FirstPicture, source.FirstSound);
    const double outputStart = std::min(output.FirstPicture, output.FirstSound);
    EXPECT_NEAR(output.Flash - outputStart, source.Flash - discStart, 0.025) << "the picture moved";
    EXPECT_NEAR(output.Beep - outputStart, source.Beep - discStart, 0.025) << "the sound moved";
}

INSTANTIATE_TEST_SUITE_P(Titles, DvdSoundSync, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<TSyncCase>& info) {
                             return std::string(SyncTitles()[static_cast<size_t>(info.param.Title)].Name) + "_" +
                                    Containers()[static_cast<size_t>(info.param.Container)].Name;
                         });

} // namespace
} // namespace vektest

// A 16:9 and a 4:3 title (both stored 720x576) ripped with every video profile of the
// catalogue in each zoom mode: the output's display aspect, read back, is the shape of the
// frame it fills, and letterboxing puts its bars where the title's shape leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/app/TitleRipSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// One title set of each shape, one short title each: title 1 is 16:9, title 2 is 4:3.
const fs::path& ShapeDisc()
{
    static TTempDir folder("vekshapedisc");
    static const fs::path disc = [] {
        TDvdFixture dvd;
        TDvdTitleSetFixture wide;
        wide.Wide = true;
        wide.Audio = {{"en", 2, 440.0}};
        wide.Titles = {{1.0, {}, false}};
        TDvdTitleSetFixture narrow = wide;
        narrow.Wide = false;
        dvd.TitleSets = {wide, narrow};
        AuthorDvd(dvd, folder.Path() / "DVD", folder.Path() / "work");
        return folder.Path() / "DVD";
    }();
    return disc;
}

struct TProfileCase {
    int Code = 0;
    std::string Name;
};

void PrintTo(const TProfileCase& c, std::ostream* os) { *os << c.Code << " \"" << c.Name << "\""; }

const vek::TIniFile& FormatFile()
{
    static const vek::TGlobalObject global(vek::edAVI, vek::ProgramFolder());
    static const vek::TIniFile format(global.FormatIniPath());
    return format;
}

std::vector<TProfileCase> VideoProfiles()
{
    std::vector<TProfileCase> cases;
    const auto catalogue = vek::Catalogue(vek::edAVI);
    for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
        const auto& names = catalogue[static_cast<size_t>(category)].Profiles;
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
            const int code = vek::ProfileCode(category, slot);
            if (FormatFile().ReadString(vek::ProfileSection(code), "VideoEncoder", "null") != "null") {
                cases.push_back({code, std::string(names[static_cast<size_t>(slot)])});
            }
        }
    }
    return cases;
}

// The frame's aspect as shown: the disc's for disc formats, the title's for DV and for "as
// source", else the frame's own (square pixels).
double TargetAspect(const std::string& format, const std::string& size, int w, int h, double title)
{
    const std::string f = vek::LowerCase(format);
    if (f == "pal-dvd" || f == "ntsc-dvd") {
        return size == "720x576" || size == "720x480" ? 16.0 / 9.0 : 4.0 / 3.0;
    }
    if (f == "pal-vcd" || f == "ntsc-vcd" || f == "pal-svcd" || f == "ntsc-svcd") {
        return 4.0 / 3.0;
    }
    if (f == "dv") {
        return title; // DV shows 4:3 or 16:9, the title's
    }
    if (size == "as source") {
        return title;
    }
    return static_cast<double>(w) / h;
}

bool DarkRow(const TFixturePicture& p, int y)
{
    long sum = 0;
    for (int x = 0; x < p.Width; ++x) {
        const auto px = p.Pixel(x, y);
        sum += px[0] + px[1] + px[2];
    }
    return sum < 3L * 24 * p.Width;
}

bool DarkColumn(const TFixturePicture& p, int x)
{
    long sum = 0;
    for (int y = 0; y < p.Height; ++y) {
        const auto px = p.Pixel(x, y);
        sum += px[0] + px[1] + px[2];
    }
    return sum < 3L * 24 * p.Height;
}

struct TBars {
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;
};

TBars BarsOf(const TFixturePicture& p)
{
    TBars b;
    while (b.Top < p.Height && DarkRow(p, b.Top)) {
        ++b.Top;
    }
    while (b.Bottom < p.Height - b.Top && DarkRow(p, p.Height - 1 - b.Bottom)) {
        ++b.Bottom;
    }
    while (b.Left < p.Width && DarkColumn(p, b.Left)) {
        ++b.Left;
    }
    while (b.Right < p.Width - b.Left && DarkColumn(p, p.Width - 1 - b.Right)) {
        ++b.Right;
    }
    return b;
}

class DvdPictureShape : public testing::TestWithParam<TProfileCase> {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
    TTempDir dir_{"vekshape"};
};

TEST_P(DvdPictureShape, EveryZoomShowsTheTitleInItsShape)
{
    const TProfileCase& profile = GetParam();
    const std::string section = vek::ProfileSection(profile.Code);
    const std::string format = FormatFile().ReadString(section, "Format", "");
    for (const bool wide : {true, false}) {
        const double titleAspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
        for (const char* zoom : {"full", "lbox", "pan"}) {
            SCOPED_TRACE(std::string(wide ? "16:9" : "4:3") + " title, zoom " + zoom);
            std::string size;
            const TTitleRip rip = RipTitle(
                ShapeDisc(), wide ? 0 : 1, profile.Code, dir_.Path() / "rip",
                [&](vek::TIniFile& settings, const std::string& s) {
                    settings.WriteString(s, "paraZoom", zoom);
                    size = settings.ReadString(s, "paraVideoSize", "");
                },
                [](vek::TlvFilesRecord& row) { row.TrimLength = 400000; });
            ASSERT_EQ(rip.Error, "");
            ASSERT_EQ(rip.Info.AspectRatio, wide ? 3 : 0);
            const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
            const TFixtureStream* video = probe.First("video");
            ASSERT_NE(video, nullptr);
            const double target = TargetAspect(format, size, video->Width, video->Height, titleAspect);
            EXPECT_NEAR(video->DisplayAspect / target, 1.0, 0.02)
                << video->Width << "x" << video->Height << " sample aspect " << video->SampleAspectNum << ":"
                << video->SampleAspectDen << ", size " << size;

            const std::vector<TFixturePicture> pictures = ReadFixturePictures(rip.Output, 4);
            ASSERT_FALSE(pictures.empty());
            const TFixturePicture& picture = pictures.back();
            const TBars bars = BarsOf(picture);
            // The picture's part of the frame: letterboxing keeps the title's shape inside the
            // frame's; the other modes fill the frame.
            int barRows = 0;
            int barColumns = 0;
            if (std::string(zoom) == "lbox") {
                if (titleAspect > target) {
                    barRows = static_cast<int>(std::lround(picture.Height * (1.0 - target / titleAspect) / 2));
                } else {
                    barColumns = static_cast<int>(std::lround(picture.Width * (1.0 - titleAspect / target) / 2));
                }
            }
            // The picture's top band may be dark where the pattern's code cells are: the bottom bar
            // counts, the top one (the same by the pads' symmetry) only must not be smaller.
            const int slack = 3 + picture.Height / 100;
            EXPECT_GE(bars.Top, barRows - slack) << "rows of the top bar";
            EXPECT_NEAR(bars.Bottom, barRows, slack) << "rows of the bottom bar";
            EXPECT_NEAR(bars.Left, barColumns, slack) << "columns of the left bar";
            EXPECT_NEAR(bars.Right, barColumns, slack) << "columns of the right bar";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DvdPictureShape, testing::ValuesIn(VideoProfiles()),
                         [](const testing::TestParamInfo<TProfileCase>& info) {
                             return vek::ProfileSection(info.param.Code);
                         });

// "as source" keeps the title's frame and its pixels' shape: 720x576 shown at 16:9.
TEST(DvdPictureShapeAsSource, KeepsTheTitlesPixels)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TTempDir dir("vekshapesrc");
    // Matroska, MPEG-2 program stream, AVI, WMV, MP4, QuickTime, VOB.
    for (const int code : {2500, 2701, 2600, 2705, 2702, 1800, 2710}) {
        for (const char* zoom : {"full", "lbox", "pan"}) {
            SCOPED_TRACE(vek::ProfileSection(code) + ", zoom " + zoom);
            const TTitleRip rip = RipTitle(
                ShapeDisc(), 0, code, dir.Path() / "rip",
                [&](vek::TIniFile& settings, const std::string& s) {
                    settings.WriteString(s, "paraZoom", zoom);
                    settings.WriteString(s, "paraVideoSize", "as source");
                },
                [](vek::TlvFilesRecord& row) { row.TrimLength = 400000; });
            ASSERT_EQ(rip.Error, "");
            const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
            const TFixtureStream* video = probe.First("video");
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->Width, 720);
            EXPECT_EQ(video->Height, 576);
            EXPECT_EQ(video->SampleAspectNum * 45, video->SampleAspectDen * 64)
                << video->SampleAspectNum << ":" << video->SampleAspectDen;
            const std::vector<TFixturePicture> pictures = ReadFixturePictures(rip.Output, 4);
            ASSERT_FALSE(pictures.empty());
            const TBars bars = BarsOf(pictures.back());
            EXPECT_LE(bars.Bottom + bars.Left + bars.Right, 2) << "no bars: the frame is the title's";
        }
    }
}

} // namespace
} // namespace vektest

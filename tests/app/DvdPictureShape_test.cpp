// A 16:9 and a 4:3 title (both stored 720x576) ripped with every video profile of the
// catalogue in each zoom mode: the output's display aspect, read back, is the title's shape
// where the picture fills the frame (the frame's pixels take the shape that needs, where the
// format carries it), else the frame's, and letterboxing puts its bars where the title's
// shape, or its crop's, leaves them. Files converted the same way keep their shape too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/FileRowStart.h"
#include "media/FFmpegLoader.h"
#include "platform/Text.h"
#include "tests/app/TitleRipSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/StartContextSupport.h"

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

// Formats whose video carries no pixel shape: Flash video (its own codec) and Flash movies.
bool CarriesNoSampleAspect(const std::string& format)
{
    const std::string f = vek::LowerCase(format);
    return f == "flv" || f == "swf";
}

// The frame's aspect as shown: the disc's for disc formats, the title's for DV, for "as
// source" and where the picture fills the frame (where the format can say so), else the
// frame's own (square pixels).
double TargetAspect(const std::string& format, const std::string& size, const std::string& zoom, int w, int h,
                    double title)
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
    if (zoom == "full" && !CarriesNoSampleAspect(format)) {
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
            const double target = TargetAspect(format, size, zoom, video->Width, video->Height, titleAspect);
            // MPEG-1 names its pixel shapes from a table: 16:9 in 352x240 comes out 2.2 % narrow.
            const double tolerance = video->CodecName == "mpeg1video" ? 0.025 : 0.02;
            EXPECT_NEAR(video->DisplayAspect / target, 1.0, tolerance)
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

namespace vektest {
namespace {

// Picture rows of the frame between the bars: the letterbox's measure.
struct TPictureRows {
    int Width = 0;
    int Height = 0;
    TBars Bars;
};

TPictureRows MeasureLastPicture(const std::filesystem::path& output)
{
    const std::vector<TFixturePicture> pictures = ReadFixturePictures(output, 4);
    TPictureRows rows;
    if (pictures.empty()) {
        return rows;
    }
    const TFixturePicture& p = pictures.back();
    rows.Bars = BarsOf(p);
    rows.Width = p.Width - rows.Bars.Left - rows.Bars.Right;
    rows.Height = p.Height - rows.Bars.Top - rows.Bars.Bottom;
    return rows;
}

double ShownAspect(const TFixtureStream& video)
{
    const double sar = video.SampleAspectNum > 0 && video.SampleAspectDen > 0
                           ? static_cast<double>(video.SampleAspectNum) / video.SampleAspectDen
                           : 1.0;
    return sar * video.Width / video.Height;
}

// A crop of 504x256 from the middle of the 16:9 title (2.8:1 as shown) in a 640x360 frame:
// the letterbox keeps its shape, 640x228 with 66 rows of bars above and below, none at the
// sides; the frame shows at 16:9.
TEST(DvdPictureShapeCrop, LetterBoxKeepsTheCroppedShape)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TTempDir dir("vekshapecrop");
    for (const int code : {2702, 2500}) { // MP4, Matroska
        SCOPED_TRACE(vek::ProfileSection(code));
        const TTitleRip rip = RipTitle(
            ShapeDisc(), 0, code, dir.Path() / "rip",
            [&](vek::TIniFile& settings, const std::string& s) {
                settings.WriteString(s, "paraZoom", "lbox");
                settings.WriteString(s, "paraVideoSize", "640x360");
            },
            [](vek::TlvFilesRecord& row) {
                row.TrimLength = 400000;
                row.CropTop = row.CropBottom = 160;
                row.CropLeft = row.CropRight = 108;
            });
        ASSERT_EQ(rip.Error, "");
        const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
        const TFixtureStream* video = probe.First("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Width, 640);
        EXPECT_EQ(video->Height, 360);
        EXPECT_NEAR(ShownAspect(*video), 16.0 / 9.0, 0.01);
        const TPictureRows rows = MeasureLastPicture(rip.Output);
        ASSERT_GT(rows.Height, 0);
        EXPECT_NEAR(rows.Bars.Bottom, 66, 2);
        EXPECT_GE(rows.Bars.Top, 64);
        EXPECT_LE(rows.Bars.Left + rows.Bars.Right, 2);
        // The picture between the bars, as shown, is the crop's 2.8:1.
        const double sar = ShownAspect(*video) * video->Height / video->Width;
        EXPECT_NEAR(rows.Width * sar / (360 - 2 * rows.Bars.Bottom), 504.0 * 64 / 45 / 256, 0.05);
    }
}

// Full Screen of a 16:9 title into the 4:3 frames of the device profiles: the frame is
// filled (no bars) and shows at 16:9.
TEST(DvdPictureShapeFull, AWideTitleFillsAFourThreeFrameShownWide)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TTempDir dir("vekshapefull");
    struct TCase {
        int Code;
        const char* Size;
    };
    // iPod MPEG-4 (MP4), Matroska, AVI, QuickTime.
    for (const TCase& c : {TCase{0, "320x240"}, TCase{2500, "640x480"}, TCase{2600, "320x240"}, TCase{1800, "640x480"}}) {
        SCOPED_TRACE(vek::ProfileSection(c.Code) + " " + c.Size);
        const TTitleRip rip = RipTitle(
            ShapeDisc(), 0, c.Code, dir.Path() / "rip",
            [&](vek::TIniFile& settings, const std::string& s) {
                settings.WriteString(s, "paraZoom", "full");
                settings.WriteString(s, "paraVideoSize", c.Size);
            },
            [](vek::TlvFilesRecord& row) { row.TrimLength = 400000; });
        ASSERT_EQ(rip.Error, "");
        const TFixtureProbe probe = ProbeMediaFixture(rip.Output);
        const TFixtureStream* video = probe.First("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(std::to_string(video->Width) + "x" + std::to_string(video->Height), c.Size);
        EXPECT_NEAR(ShownAspect(*video), 16.0 / 9.0, 0.01)
            << "sample aspect " << video->SampleAspectNum << ":" << video->SampleAspectDen;
        const TPictureRows rows = MeasureLastPicture(rip.Output);
        EXPECT_LE(rows.Bars.Bottom + rows.Bars.Left + rows.Bars.Right, 2);
    }
}

// Converts clip with the profile (its Default parameters, then the changes) as the window's
// start of file rows does; returns the output or an error text.
TTitleRip ConvertFile(const fs::path& clip, int code, const fs::path& work, const TProfileChange& changeProfile)
{
    TTitleRip result;
    fs::remove_all(work);
    fs::create_directories(work / "out");
    vek::TGlobalObject global(vek::edAVI, vek::ProgramFolder());
    global.SetSettingsIniPath((work / "settings.ini").string());
    vek::TAppSettings settings(global.SettingsIniPath());
    settings.SetOutPutDir((work / "out").string());
    settings.SetFormatCode(std::to_string(code));
    const vek::TIniFile format(global.FormatIniPath());
    vek::TProfileParamWriter(settings.Ini(), format, code).WriteDefaults();
    if (changeProfile) {
        changeProfile(settings.Ini(), vek::ProfileSection(code));
    }
    vek::TConverterComponent converter;
    converter.Verbose = 0;
    converter.TriggerEventInMainThread = false;
    std::mutex lock;
    std::vector<vek::TTerminateInfo> ends;
    converter.OnTerminate = [&](vek::TObject*, const vek::TTerminateInfo& info) {
        std::lock_guard guard(lock);
        ends.push_back(info);
    };
    std::vector<vek::TBatchRow> rows(1);
    rows[0].Caption = clip.string();
    vek::TFixedFrameSizeAnswer question(true);
    TTitleRipWarning warning;
    const vek::TStartResult start = vek::StartFileRows(vektest::SettingsStartContext(converter, global, question, warning), rows);
    if (start.TaskMap != std::vector<int>{0}) {
        result.Error = "no task: " + (start.Errors.empty() ? warning.Shown : start.Errors[0]);
        return result;
    }
    result.Output = start.OutputNames[0];
    converter.StartTask(0);
    std::lock_guard guard(lock);
    if (ends.empty() || !ends[0].Finished || ends[0].ErrorOccurred) {
        result.Error = ends.empty() ? "no end" : "run failed: " + ends[0].ErrorMessage;
    }
    return result;
}

// 16:9 files, one of square pixels (640x360) and one anamorphic (720x576 of 64:45 pixels),
// converted at 320x240 Full Screen to MP4 and Matroska: shown at 16:9, the frame filled.
TEST(FilePictureShape, AWideFileFillsAFourThreeFrameShownWide)
{
    // Run on its own, nothing else has loaded the converter's libraries yet.
    ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
    TTempDir dir("vekshapefile");
    struct TClip {
        const char* Name;
        int Width, Height;
        TFixtureRational SampleAspect;
    };
    for (const TClip& c : {TClip{"square.mkv", 640, 360, {}}, TClip{"anamorphic.mkv", 720, 576, {64, 45}}}) {
        const fs::path clip = dir.Path() / c.Name;
        TMediaFixture media;
        media.Video.Codec = "mpeg4";
        media.Video.Width = c.Width;
        media.Video.Height = c.Height;
        media.Video.SampleAspect = c.SampleAspect;
        media.Audio.Codec = "mp2";
        media.Duration = 0.6;
        WriteMediaFixture(clip, media);
        for (const int code : {2702, 2500}) { // MP4, Matroska
            SCOPED_TRACE(std::string(c.Name) + " with " + vek::ProfileSection(code));
            const TTitleRip converted = ConvertFile(clip, code, dir.Path() / "work", [](vek::TIniFile& settings, const std::string& s) {
                settings.WriteString(s, "paraZoom", "full");
                settings.WriteString(s, "paraVideoSize", "320x240");
            });
            ASSERT_EQ(converted.Error, "");
            const TFixtureProbe probe = ProbeMediaFixture(converted.Output);
            const TFixtureStream* video = probe.First("video");
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->Width, 320);
            EXPECT_EQ(video->Height, 240);
            EXPECT_NEAR(ShownAspect(*video), 16.0 / 9.0, 0.01)
                << "sample aspect " << video->SampleAspectNum << ":" << video->SampleAspectDen;
            const TPictureRows rows = MeasureLastPicture(converted.Output);
            EXPECT_LE(rows.Bars.Bottom + rows.Bars.Left + rows.Bars.Right, 2);
        }
    }
}

} // namespace
} // namespace vektest

// The toolkit-free parts of the progress and file information windows: the aspect fit of
// the preview, the snapshot plan (folder, switches, names) and the file information texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/FileInformation.h"
#include "app/core/SnapshotPlan.h"
#include "app/core/CropGeometry.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
namespace fs = std::filesystem;

namespace {

struct TFitCase {
    int SourceWidth, SourceHeight;
    TTrackerRect Box;
    TTrackerRect Expected;
};

TEST(AspectFit, FillsTheWidthOrTheHeightWithEqualMarginsRoundedHalfToEven)
{
    const TFitCase cases[] = {
        // 4:3 in the progress preview: fills the height, 46 on each side.
        {160, 120, {0, 0, 372, 210}, {46, 0, 326, 210}},
        // 16:9 in the same box: fills the width; (210 - 372 * 9 / 16) / 2 = 0.375 -> 0.
        {1280, 720, {0, 0, 372, 210}, {0, 0, 372, 210}},
        // A wide picture: fills the width; (210 - 372 / 2.35) / 2 = 25.85 -> 26.
        {940, 400, {0, 0, 372, 210}, {0, 26, 372, 184}},
        // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        {100, 100, {0, 0, 101, 100}, {0, 0, 101, 100}},
        {100, 100, {0, 0, 103, 100}, {2, 0, 101, 100}},
        {100, 100, {0, 0, 105, 100}, {2, 0, 103, 100}},
        // The box's own position is kept.
        {160, 120, {10, 20, 382, 230}, {56, 20, 336, 230}},
        // Equal ratios: the width rule, no margin.
        {372, 210, {0, 0, 372, 210}, {0, 0, 372, 210}},
        // Nothing to fit: the box.
        {0, 120, {0, 0, 372, 210}, {0, 0, 372, 210}},
    };
    for (const TFitCase& c : cases) {
        const TTrackerRect fit = AspectFit(c.SourceWidth, c.SourceHeight, c.Box);
        EXPECT_EQ(fit, c.Expected) << c.SourceWidth << "x" << c.SourceHeight << " in " << c.Box.Width() << "x"
                                   << c.Box.Height() << ": " << fit.Left << "," << fit.Top << "," << fit.Right
                                   << "," << fit.Bottom;
    }
}

class TRecordedWarnings : public TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override { shown.push_back(caption + "|" + text); }
    std::vector<std::string> shown;
};

class SnapshotPlanTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The default folder lives under $HOME: keep it inside the test's folder.
        if (const char* home = std::getenv("HOME")) {
            savedHome_ = home;
            hadHome_ = true;
        }
        setenv("HOME", (dir_ / "home").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadHome_) {
            setenv("HOME", savedHome_.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }
    TAppSettings Settings() { return TAppSettings((dir_ / "settings.ini").string()); }
    static std::vector<std::string> Names(const TSnapshotPlan& plan)
    {
        std::vector<std::string> names;
        for (const TSnapshotFile& file : plan.Files) {
            names.push_back(fs::path(file.Path).filename().string() + (file.Full ? " full" : " small") +
                            (file.Jpeg ? " jpg" : " bmp"));
        }
        return names;
    }

    vektest::TTempDir dir_{"veksnapplan"};
    std::string savedHome_;
    bool hadHome_ = false;
};

TEST_F(SnapshotPlanTest, TheSwitchesChooseTheFixedNamesInTheirOrder)
{
    struct TCase {
        int Full, Small, Bmp, Jpg;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {1, 1, 1, 1,
         {"Snapshot_full.bmp full bmp", "Snapshot_small.bmp small bmp", "Snapshot_full.jpg full jpg",
          "Snapshot_small.jpg small jpg"}},
        {1, 0, 1, 0, {"Snapshot_full.bmp full bmp"}},
        {0, 1, 0, 1, {"Snapshot_small.jpg small jpg"}},
        {1, 1, 0, 0, {}},
        // Only 1 switches on.
        {2, 1, 1, 1, {"Snapshot_small.bmp small bmp", "Snapshot_small.jpg small jpg"}},
    };
    const std::string folder = (dir_ / "snaps").string();
    for (const TCase& c : cases) {
        TAppSettings settings = Settings();
        settings.SetSnapOutPutDir(folder);
        settings.SetSnapFullSize(c.Full);
        settings.SetSnapSmallSize(c.Small);
        settings.SetSnapBmp(c.Bmp);
        settings.SetSnapJpg(c.Jpg);
        TRecordedWarnings warnings;
        const TSnapshotPlan plan = PlanSnapshot(settings, warnings);
        EXPECT_EQ(Names(plan), c.Expected);
        EXPECT_EQ(plan.Folder, folder + "/");
        for (const TSnapshotFile& file : plan.Files) {
            EXPECT_EQ(fs::path(file.Path).parent_path().string(), folder);
        }
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(warnings.shown.empty());
    }
}

TEST_F(SnapshotPlanTest, DefaultsAreFourFilesAtQualityThirtyInTheDefaultFolder)
{
    TAppSettings settings = Settings();
    TRecordedWarnings warnings;
    const TSnapshotPlan plan = PlanSnapshot(settings, warnings);
    EXPECT_EQ(plan.Files.size(), 4u);
    EXPECT_EQ(plan.JpegQuality, 30);
    EXPECT_EQ(plan.Folder, (dir_ / "home" / "Videos").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir_ / "home" / "Videos"));
}

TEST_F(SnapshotPlanTest, AFolderThatCannotBeMadeWarnsAndThePicturesGoToTheStoredDefault)
{
    std::ofstream(dir_ / "plainfile") << "x";
    const std::string impossible = (dir_ / "plainfile" / "snaps").string();
    TAppSettings settings = Settings();
    settings.SetSnapOutPutDir(impossible);
    TRecordedWarnings warnings;
    const TSnapshotPlan plan = PlanSnapshot(settings, warnings);
    const std::string fallback = (dir_ / "home" / "Videos").string();
    ASSERT_EQ(warnings.shown.size(), 1u);
    EXPECT_EQ(warnings.shown[0], "Warning|Cannot create output directory:" + impossible +
                                     ".It will create default directory " + fallback + "!");
    EXPECT_EQ(settings.SnapOutPutDir(), fallback);
    // This click's pictures are not lost: they go where the next click's go.
    EXPECT_EQ(plan.Folder, fallback + "/");
    ASSERT_EQ(plan.Files.size(), 4u);
    EXPECT_EQ(plan.Files[0].Path, fallback + "/Snapshot_full.bmp");
}

TEST(FileInformationTexts, NameDurationAndAudioFormat)
{
    const std::string n45(41, 'a');
    EXPECT_EQ(ShortFileName(n45 + ".avi"), n45 + ".avi"); // 45 characters: whole
    const std::string n46 = std::string(42, 'b') + ".avi";
    EXPECT_EQ(ShortFileName(n46), std::string(40, 'b') + "...avi  ");
    EXPECT_EQ(ShortFileName("/media/" + std::string(50, 'c')), "/media/" + std::string(33, 'c') + "..  ");

    EXPECT_EQ(DurationText(5025000), "5.025 Seconds");
    EXPECT_EQ(DurationText(0), "0.000 Seconds");
    EXPECT_EQ(DurationText(3600999999), "3600.999 Seconds");

    EXPECT_EQ(AudioFormatFromDescription("  Stream #0:1[0x1c0]: Audio: mp2, 48000 Hz, stereo, s16p, 192 kb/s"), "mp2");
    EXPECT_EQ(AudioFormatFromDescription("Stream #0:0: Video: mpeg4\n  Stream #0:1: Audio: aac (LC) (mp4a), 44100 Hz"),
              "aac (LC) (mp4a)");
    EXPECT_EQ(AudioFormatFromDescription("Stream #0:0: Video: mpeg4, 25 fps"), "");
    EXPECT_EQ(AudioFormatFromDescription("Audio: pcm_s16le"), "pcm_s16le");
}

} // namespace

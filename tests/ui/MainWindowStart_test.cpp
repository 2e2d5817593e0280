// The main window's life cycle: what creation, the first show and closing do and in which
// order, the settings read into the controls, the window's size and growth, and its drawing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <optional>

#include "app/core/AppSettings.h"
#include "app/core/GlobalObject.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "app/ui/mainwindow/TPreviewArea.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/mainwindow/TSkinMenu.h"
#include "app/ui/skin/ThemeManager.h"
#include "components/ConverterComponent.h"
#include "components/player/WaitPumping.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Each test gets its own settings file and at most one window. TearDown destroys the window and
// then applies theme 0, so a theme read from "skinIndex" in one test does not carry into the next.
class MainWindowStartTest : public ::testing::Test {
protected:
    // Runs before any widget is created in each test of this fixture.
    void SetUp() override { UiApp(); }
    void TearDown() override
    {
        window_.reset();
        vek::TThemeManager::Apply(0);
    }

    // Builds the window from a setup that carries the fixture's settings path and two command-line
    // files, one absolute and one relative. It does not show the window, so the show step has not
    // run yet; the first test relies on this.
    vek::TMainWindow& Make()
    {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        setup.Files = {QStringLiteral("/films/a.avi"), QStringLiteral("b.mkv")};
        // Assigning make_unique to window_ destroys any earlier window only after the new one is
        // constructed. The settings loop therefore resets window_ itself before each new case.
        window_ = std::make_unique<vek::TMainWindow>(setup);
        return *window_;
    }
    // The expectation is an EXPECT and not an ASSERT because gtest's ASSERT macros only work in
    // functions returning void. If the window is not exposed, the failure is recorded and the
    // window is still returned.
    vek::TMainWindow& MakeAndShow()
    {
        Make().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    // The items the Skin menu checks when it opens.
    std::vector<int> SkinMenuChecks()
    {
        vek::TSkinMenu& skin = *window_->Menus().Skin;
        // The checks are read only after the popup opens, because the comment above says the menu
        // sets them when it opens. The popup is hidden again before returning, so no menu stays
        // open into the test.
        skin.Skin1()->popup(QPoint(10, 10));
        std::vector<int> checked;
        // Indices 0 to 6, the same seven themes the theme suite runs over with Range(0, 7).
        for (int i = 0; i < 7; ++i)
            if (skin.Item(i)->isChecked())
                checked.push_back(i);
        skin.Skin1()->hide();
        return checked;
    }

    // Members are destroyed in reverse order, so window_ goes before settings_ and the window
    // never outlives its settings file.
    TTestSettings settings_;
    std::unique_ptr<vek::TMainWindow> window_;
};

TEST_F(MainWindowStartTest, CreationShowAndCloseRunTheirStepsInOrder)
{
    // No global object may exist before Make, so the non-null check after it can only come from
    // this window's creation.
    ASSERT_EQ(vek::GlobalObject(), nullptr);
    // Written before the window exists. The box only shows it after the show step, which the
    // checks on both sides of w.show() confirm.
    settings_.Set("OutPutDir", "/srv/rips");
    vek::TMainWindow& w = Make();
    // Creation: the global object with this settings file, the title, the error handler.
    ASSERT_NE(vek::GlobalObject(), nullptr);
    EXPECT_EQ(vek::GlobalObject()->SettingsIniPath(), settings_.Path());
    // Only the settings path comes from the setup; the format file path is whatever a
    // default-constructed TGlobalObject reports.
    EXPECT_EQ(vek::GlobalObject()->FormatIniPath(), vek::TGlobalObject().FormatIniPath());
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Vek DVD to AVI Converter"));
    auto* app = vek::TVekApplication::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->HasExceptionHandler());
    // Nothing of the show step yet.
    EXPECT_TRUE(w.windowTitle().isEmpty());
    // Still empty, although "/srv/rips" is already in the settings file.
    EXPECT_TRUE(w.OutputArea().edDirectory()->text().isEmpty());
    // The list has one column before the show step and five after it.
    EXPECT_EQ(w.lvFiles().columnCount(), 1);
    EXPECT_EQ(w.PreviewFrame, nullptr);
    EXPECT_EQ(w.CommandLineFiles(), (QStringList{QStringLiteral("/films/a.avi"), QStringLiteral("b.mkv")}));

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vek DVD to AVI Converter 1.400"));
    // The first show gives the window a fixed size of 786 by 522; the resize and drawing tests
    // start from the same size.
    EXPECT_EQ(w.size(), QSize(786, 522));
    EXPECT_EQ(w.OutputArea().edDirectory()->text(), QStringLiteral("/srv/rips"));
    EXPECT_NE(w.PreviewFrame, nullptr);
    EXPECT_TRUE(w.PreviewStopped);
    EXPECT_FALSE(w.PreviewPaused);
    EXPECT_FALSE(w.PlayAfterAdd);
    EXPECT_TRUE(w.DvdRoot.empty());
    const QStringList columns = {QStringLiteral("Source"), QStringLiteral("Length"), QStringLiteral("Trimmed Length"),
                                 QStringLiteral("Destination File"), QStringLiteral("Progress")};
    ASSERT_EQ(w.lvFiles().columnCount(), 5);
    // Each column is wide enough for its whole header (the list sizes them to their texts).
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.lvFiles().headerItem()->text(i), columns[i]);
        EXPECT_GE(w.lvFiles().columnWidth(i), w.lvFiles().header()->fontMetrics().horizontalAdvance(columns[i]));
    }
    // With no file loaded, Play is the only preview control enabled. Pause, Stop, Snap and the
    // position slider stay disabled until playback starts.
    vek::TPreviewArea& p = w.Preview();
    EXPECT_TRUE(p.imgbtnPlay()->isEnabled());
    EXPECT_FALSE(p.imgbtnPAuse()->isEnabled());
    EXPECT_FALSE(p.imgbtnStop()->isEnabled());
    EXPECT_FALSE(p.imgbtnSnap()->isEnabled());
    EXPECT_FALSE(p.trcPreview()->isEnabled());
    EXPECT_EQ(p.trcVolume()->minimum(), 0);
    // The volume slider runs from 0 to 128. The settings table below shows stored volumes outside
    // this range being replaced by 64.
    EXPECT_EQ(p.trcVolume()->maximum(), 128);
    EXPECT_FALSE(w.TitlePanel().cmbAudioLanguage()->isEnabled());
    EXPECT_FALSE(w.TitlePanel().cmbSubtitle()->isEnabled());

    // A second show (after a hide) is not a second show step.
    w.OutputArea().edDirectory()->setText(QStringLiteral("/srv/other"));
    // If hide and show ran the show step again, the box would be reloaded with "/srv/rips" and the
    // check below would fail.
    w.hide();
    w.show();
    EXPECT_EQ(w.OutputArea().edDirectory()->text(), QStringLiteral("/srv/other"));

    // Closing clears the global object, detaches the converter controller's handlers and drops the
    // preview frame, all before close() returns.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(vek::GlobalObject(), nullptr);
    EXPECT_TRUE(w.CCAVC().HandlersDetached());
    EXPECT_EQ(w.PreviewFrame, nullptr);
}

// Each case writes some of the three keys into a new settings file, opens a window, and checks the
// slider, the mute box, the applied theme, the application palette and the Skin menu's check.
TEST_F(MainWindowStartTest, TheStartReadsTheSettingsIntoTheControls)
{
    // An empty optional means the key is not written at all. Slider, MuteChecked, Theme and
    // MenuChecks are what the window must show for that case.
    struct TCase {
        std::optional<std::string> Volume, Mute, Skin;
        int Slider;
        bool MuteChecked;
        int Theme;
        std::vector<int> MenuChecks;
    };
    // Traced through the rows: only volumes from 0 to 128 are kept ("200", "-5", "129" and "abc"
    // give 64), only mute "1" checks the box, and only skin 0 to 6 is applied (7 and -1 give theme
    // 0).
    const TCase cases[] = {
        {"200", {}, {}, 64, false, 0, {0}},
        {"-5", {}, {}, 64, false, 0, {0}},
        {"0", {}, {}, 0, false, 0, {0}},
        {"128", "1", "3", 128, true, 3, {3}},
        {"77", "0", "0", 77, false, 0, {0}},
        {{}, "2", "6", 64, false, 6, {6}},  // mute 2 leaves the box as designed
        {"129", "1", "7", 64, true, 0, {0}}, // no theme 7: "Default", and the menu says so
        {"abc", {}, "-1", 64, false, 0, {0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Volume.value_or("-") + "/" + c.Mute.value_or("-") + "/" + c.Skin.value_or("-"));
        // Deleting the file keeps one case's keys out of the next. Without it, the sixth row,
        // which writes no volume, would read "77" left by the fifth row instead of falling back to
        // 64.
        std::remove(settings_.Path().c_str());
        if (c.Volume)
            settings_.Set("volume", *c.Volume);
        if (c.Mute)
            settings_.Set("mute", *c.Mute);
        if (c.Skin)
            settings_.Set("skinIndex", *c.Skin);
        vek::TMainWindow& w = MakeAndShow();
        EXPECT_EQ(w.Preview().trcVolume()->value(), c.Slider);
        EXPECT_EQ(w.Preview().ckMute()->isChecked(), c.MuteChecked);
        EXPECT_EQ(vek::TThemeManager::Current(), c.Theme);
        // The theme is applied to the whole application, so QApplication's palette and not just
        // the window's must carry the theme's Window colour.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), vek::TThemeManager::Palette(c.Theme).color(QPalette::Window));
        EXPECT_EQ(SkinMenuChecks(), c.MenuChecks);
        // Destroys this case's window before the next case deletes and rewrites the settings file.
        window_.reset();
    }
}

// A new settings file holds no keys, so every value shown comes from the window's built-in
// defaults.
TEST_F(MainWindowStartTest, AFreshSettingsFileGivesTheDefaults)
{
    vek::TMainWindow& w = MakeAndShow();
    EXPECT_EQ(w.OutputArea().edDirectory()->text().toStdString(), vek::DefaultOutputFolder());
    // Without "FormatCode" and "FormatName", the window selects profile "1" with the name "iPod
    // Video MPEG-4".
    EXPECT_EQ(w.SelectedFormatCode, "1");
    EXPECT_EQ(w.SelectedFormatName, "iPod Video MPEG-4");
    EXPECT_EQ(w.Preview().trcVolume()->value(), 64); // heard, at the slider's middle
    EXPECT_FALSE(w.Preview().ckMute()->isChecked());
    // No "skinIndex": the window uses "Default", and the Skin menu checks it.
    EXPECT_EQ(vek::TThemeManager::Current(), 0);
    EXPECT_EQ(SkinMenuChecks(), std::vector<int>{0});
    // Reading wrote nothing but the folder box's echo of what it shows.
    EXPECT_EQ(settings_.Ini().ReadSection("settings"), std::vector<std::string>{"OutPutDir"});
}

// The stored code and name are taken over unchanged as the selected profile.
TEST_F(MainWindowStartTest, StoredProfileIsTheSelectedOne)
{
    settings_.Set("FormatCode", "2105");
    settings_.Set("FormatName", "PSP MPEG-4 Video (*.mp4)");
    vek::TMainWindow& w = MakeAndShow();
    EXPECT_EQ(w.SelectedFormatCode, "2105");
    EXPECT_EQ(w.SelectedFormatName, "PSP MPEG-4 Video (*.mp4)");
}

TEST_F(MainWindowStartTest, ResizingGrowsTheListAndThePreview)
{
    vek::TMainWindow& w = MakeAndShow();
    ASSERT_EQ(w.size(), QSize(786, 522));
    // The minimum size hint fits inside 786 by 522, so the layout does not force the window to
    // grow past its shown size.
    EXPECT_GE(w.minimumSizeHint().width(), 0);
    EXPECT_LE(w.minimumSizeHint().width(), 786);
    EXPECT_LE(w.minimumSizeHint().height(), 522);
    const QSize list = w.lvFiles().size();
    const QSize picture = w.Preview().pan1()->size();
    const int profileHeight = w.ProfileArea().height();
    // This adds 314 pixels of width and 238 of height. processEvents lets the layouts apply the
    // new size before the children are measured.
    w.resize(1100, 760);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(1100, 760));
    // The list must take more than 100 of the extra pixels in width and more than 150 in height,
    // and the picture panel more than 60 and 150. The profile area's height stays fixed, so the
    // extra height goes to the list and preview row.
    EXPECT_GT(w.lvFiles().width(), list.width() + 100);
    EXPECT_GT(w.lvFiles().height(), list.height() + 150);
    EXPECT_GT(w.Preview().pan1()->width(), picture.width() + 60);
    EXPECT_GT(w.Preview().pan1()->height(), picture.height() + 150);
    EXPECT_EQ(w.ProfileArea().height(), profileHeight);
    // The splitter moves the border between list and preview.
    QSplitter& splitter = w.UpperSplitter();
    const QList<int> before = splitter.sizes();
    // Moves 150 pixels from the list's side of the splitter to the preview's side. The check
    // allows 50 pixels of slack, so the list only needs to shrink by more than 100.
    splitter.setSizes({before[0] - 150, before[1] + 150});
    QCoreApplication::processEvents();
    EXPECT_LT(w.lvFiles().width(), before[0] - 100);
}

// Starts a real conversion, pauses it on its first frame, then closes the window. close() must
// leave the task stopped but not finished, and the output file must exist.
TEST_F(MainWindowStartTest, ClosingStopsARunningConversionAndWaitsForIt)
{
    const std::filesystem::path clip = settings_.Dir() / "clip.mpg";
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 3.0;
    // A three-second MPEG clip with MPEG-2 video and MP2 audio, written into the settings folder
    // so it is removed along with the settings.
    WriteMediaFixture(clip, media);

    vek::TMainWindow& w = MakeAndShow();
    vek::TConverterController& controller = w.CCAVC();
    // The converter library must load before Component() is used; if it does not, the test stops
    // and prints the controller's last error.
    ASSERT_TRUE(controller.LoadAVLib()) << controller.LastErrMsg();
    // Switched off for this run and set back to true at the end of the test; the Tools fixture's
    // TearDown does the same.
    vek::FFLogger().TriggerEventInMainThread = false;
    vek::TConverterComponent& c = controller.Component();
    c.Verbose = 0;
    vek::TOutputOptions options;
    vek::TConverterComponent::InitOutputOptions(options);
    options.VideoCodec = "mpeg4";
    options.AudioCodec = "mp2";
    // CustomHook is set so that the hook installed below is called during the run; the test counts
    // frames through it.
    options.CustomHook = true;
    const std::string output = (settings_.Dir() / "out.avi").string();
    // AddTask returns the new task's index, or a negative value on failure with the reason in
    // LastErrMsg.
    const int task = c.AddTask(clip.string());
    ASSERT_GE(task, 0) << c.LastErrMsg();
    ASSERT_TRUE(c.SetOutputFile(task, output, &options)) << c.LastErrMsg();
    // The first frame pauses the run, so that the close finds it still going.
    std::atomic<int> hooked{0};
    // Only the first call pauses the run. The counter is atomic because it is incremented inside
    // the hook and read by the main thread while WaitPumping runs.
    controller.SetCustomHook([&](vek::THookInfo&) {
        if (++hooked == 1)
            controller.Pause();
    });
    // Terminate events come on notification threads.
    std::atomic<int> terminated{0};
    QObject::connect(&controller, &vek::TConverterController::terminated, [&] { ++terminated; });
    controller.StartTask(1);
    // Pumps events for up to 30 seconds until the hook has been called at least once. The task
    // must then still be running, only paused, when the window closes.
    ASSERT_TRUE(vek::WaitPumping([&] { return hooked > 0; }, 30000));
    ASSERT_TRUE(c.Task(task).Running);

    w.close();
    // Both checks are made right after close() returns, so close() must have stopped the task and
    // waited for it rather than leaving it winding down.
    EXPECT_FALSE(c.Task(task).Running);
    EXPECT_FALSE(c.Task(task).Finished); // stopped, not run to its end
    // A paused run makes no more hook calls, so the count stays below 75 instead of growing
    // through the clip.
    EXPECT_LT(hooked, 75);
    // Stopping part way still leaves the output file that was started on disk.
    EXPECT_TRUE(std::filesystem::exists(output));
    window_.reset(); // the converter goes last, after the events it is delivering
    QCoreApplication::processEvents();
    EXPECT_EQ(terminated, 0); // the run's end no longer reaches the window
    // Restores the logger flag that was switched off before the run.
    vek::FFLogger().TriggerEventInMainThread = true;
}

// Fraction of the pixels of rect in image that are near colour.
double Share(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 8)
{
    // Counts pixels whose red, green and blue each lie within tolerance of colour; alpha is
    // ignored. QRect's right() and bottom() are inclusive, so a 10 by 10 rect visits 100 pixels.
    int near = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++near;
        }
    // An empty rect visits no pixels and yields 0 rather than dividing by zero. For example, 99
    // near pixels out of 100 give 0.99, which fails a "> 0.99" check.
    return all ? static_cast<double>(near) / all : 0;
}

TEST_F(MainWindowStartTest, TheWindowDrawsItsParts)
{
    // Theme 2 is used so the expected list and window colours come from a theme other than the
    // default.
    settings_.Set("skinIndex", "2");
    vek::TMainWindow& w = MakeAndShow();
    w.lvFiles().AddRow({QStringLiteral("DVD Title 1"), QStringLiteral("10")});
    w.lvFiles().AddRow({QStringLiteral("DVD Title 2"), QStringLiteral("20")});
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(786, 522));
    // Converts a child widget's geometry into window coordinates, which is where its pixels lie in
    // the grabbed image.
    auto where = [&](QWidget* widget) { return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()); };
    // The picture panel is black inside its frame.
    const QRect pan = where(w.Preview().pan1()).adjusted(3, 3, -3, -3);
    EXPECT_GT(Share(image, pan, Qt::black), 0.99);
    // The list: white rows, the theme's stripe on the second, text on the first.
    vek::TFileList& list = w.lvFiles();
    // visualItemRect is in viewport coordinates, so it is mapped from the viewport, not from the
    // list, into the window. Row 1 is taken to sit directly below row 0 with the same height.
    const QRect row0 = QRect(list.viewport()->mapTo(&w, list.visualItemRect(list.Row(0)).topLeft()),
                             list.visualItemRect(list.Row(0)).size());
    const QRect row1 = row0.translated(0, row0.height());
    // A 20-pixel strip starting 20 pixels below the second row, in the empty part of the list,
    // which must show the theme's Base colour.
    const QRect empty = QRect(row1.left(), row1.bottom() + 20, row1.width(), 20);
    EXPECT_GT(Share(image, empty, vek::TThemeManager::Palette(2).color(QPalette::Base)), 0.95);
    // Moving in 40 pixels at each side and 1 at top and bottom avoids grid lines and cell text, so
    // most of what remains is the stripe colour.
    EXPECT_GT(Share(image, row1.adjusted(40, 1, -40, -1), vek::TThemeManager::ListStripe(2)), 0.6);
    // The first row holds "DVD Title 1" and "10". Its pixels are under 97% Base colour only if
    // that text was drawn.
    EXPECT_LT(Share(image, row0.adjusted(20, 0, -10, 0), vek::TThemeManager::Palette(2).color(QPalette::Base)), 0.97);
    // The window's background is the theme's, between the parts.
    const QPoint gap = w.OutputArea().mapTo(&w, QPoint(0, 0)) - QPoint(0, 3);
    EXPECT_EQ(image.pixelColor(gap.x() + 200, gap.y()), vek::TThemeManager::Palette(2).color(QPalette::Window));
    // Tool bar glyphs and captions are drawn: the tool bar is not one colour.
    QToolButton* addDvd = w.findChild<QToolButton*>(QStringLiteral("BtnAddDVD"));
    ASSERT_NE(addDvd, nullptr);
    const QRect button = where(addDvd);
    // The button's own corner pixel is the reference. If more than 90% of the inner area (4 pixels
    // in, tolerance 16) matched it, the glyph and caption would be missing.
    const QColor corner = image.pixelColor(button.topLeft() + QPoint(1, 1));
    EXPECT_LT(Share(image, button.adjusted(4, 4, -4, -4), corner, 16), 0.9);
}

} // namespace
} // namespace vektest

// The preview panel with real media: the clip's pictures on the panel, the button states,
// seeking with the position bar, pause, the end of the clip, volume and mute, snapshots as
// the preferences ask, the double click on a row, and a preview that leaves nothing behind
// after many plays and stops.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <string>
#include <vector>

#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TListSources.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TPreviewArea.h"
#include "app/ui/mainwindow/TPreviewPanel.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/widgets/TVideoSurface.h"
#include "media/FFLogger.h"
#include "tests/fixtures/AudioLevel.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/VideoPictureSupport.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

constexpr int ClipWidth = 320;
constexpr int ClipHeight = 240;
constexpr double ClipSeconds = 4.0;
constexpr double FrameInterval = 0.04; // 25 pictures a second

// The clip every test plays, written once.
const std::filesystem::path& Clip(double seconds = ClipSeconds)
{
    static TTempDir dir("vekpreviewclips");
    static std::map<double, std::filesystem::path> clips;
    auto found = clips.find(seconds);
    if (found != clips.end())
        return found->second;
    const std::filesystem::path path = dir / ("clip_" + std::to_string(static_cast<int>(seconds * 1000)) + ".mkv");
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.Width = ClipWidth;
    media.Video.Height = ClipHeight;
    media.Video.BitRate = 3000000;
    media.Audio.Codec = "mp2";
    media.Duration = seconds;
    WriteMediaFixture(path, media);
    return clips.emplace(seconds, path).first->second;
}

// "H:MM:SS" back to µs; -1 for anything else (a fraction of a second included).
std::int64_t ParseClock(const QString& text)
{
    int h = 0, m = 0, s = 0;
    char rest = 0;
    if (std::sscanf(text.toLatin1().constData(), "%d:%2d:%2d%c", &h, &m, &s, &rest) != 3)
        return -1;
    return ((static_cast<std::int64_t>(h) * 60 + m) * 60 + s) * 1000000LL;
}

int CountEntries(const char* folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// The preview's sound as SDL's file driver writes it instead of a sound card: interleaved
// 16-bit samples of every channel, in the file given, while alive.
class TSoundToFile {
public:
    explicit TSoundToFile(const std::filesystem::path& file)
    {
        if (const char* driver = std::getenv("SDL_AUDIODRIVER"))
            oldDriver_ = driver;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~TSoundToFile()
    {
        if (oldDriver_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    TSoundToFile(const TSoundToFile&) = delete;
    TSoundToFile& operator=(const TSoundToFile&) = delete;

private:
    std::string oldDriver_;
};

struct TSoundHeard {
    std::size_t Samples = 0; // of all channels, silence included
    double RmsDb = -200;     // over what lies between the first and the last sound, -200: silence
};

TSoundHeard ReadSound(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    TSoundHeard heard;
    heard.Samples = samples.size();
    const auto loud = [](std::int16_t v) { return v != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    if (first >= last)
        return heard;
    double sum = 0;
    for (auto it = first; it != last; ++it)
        sum += (*it / 32768.0) * (*it / 32768.0);
    heard.RmsDb = 10.0 * std::log10(sum / static_cast<double>(last - first));
    return heard;
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class PreviewPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::FFLogger().TriggerEventInMainThread = false;
    }
    void TearDown() override
    {
        window_.reset();
        vek::TThemeManager::Apply(0);
        vek::SetMainThreadDispatcher(nullptr);
        vek::FFLogger().TriggerEventInMainThread = true;
    }

    vek::TMainWindow& MakeAndShow()
    {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    // A file row for path, as the file add makes it.
    void AddFileRow(const std::filesystem::path& path)
    {
        vek::TFileRowItem* row = window_->lvFiles().AddRow({QString::fromStdString(path.string())});
        row->Record.SourceFile = path.string();
    }
    vek::TPreviewArea& Area() { return window_->Preview(); }
    vek::TVideoSurface& Pan() { return *Area().pan1(); }
    void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Plays the selected row until n pictures have been shown.
    void PlayUntilPictures(int n)
    {
        const int before = Pan().PicturesShown();
        Click(Area().imgbtnPlay());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pan().PicturesShown() >= before + n; }, 10000))
            << window_->mmoLog().toPlainText().toStdString();
    }
    // Pauses and waits until the last picture has reached the panel.
    void PauseAndSettle()
    {
        Click(Area().imgbtnPAuse());
        int shown = -1;
        // Two quiet frame intervals in a row: no picture is on its way any more.
        for (int quiet = 0; quiet < 2;) {
            QTest::qWait(static_cast<int>(FrameInterval * 2000));
            quiet = Pan().PicturesShown() == shown ? quiet + 1 : 0;
            shown = Pan().PicturesShown();
        }
    }
    QImage Shown() { return Pan().grab().toImage().convertToFormat(QImage::Format_RGB32).copy(Pan().PictureRect()); }

    struct TButtons {
        bool Play, Pause, Stop, Snap, Bar;
    };
    void ExpectButtons(const TButtons& b, const char* state)
    {
        EXPECT_EQ(Area().imgbtnPlay()->isEnabled(), b.Play) << state;
        EXPECT_EQ(Area().imgbtnPAuse()->isEnabled(), b.Pause) << state;
        EXPECT_EQ(Area().imgbtnStop()->isEnabled(), b.Stop) << state;
        EXPECT_EQ(Area().imgbtnSnap()->isEnabled(), b.Snap) << state;
        EXPECT_EQ(Area().trcPreview()->isEnabled(), b.Bar) << state;
    }
    static constexpr TButtons Stopped{true, false, false, false, false};
    static constexpr TButtons Playing{false, true, true, true, true};
    static constexpr TButtons Paused{true, false, true, true, true};

    TTestSettings settings_;
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TMainWindow> window_;
};

TEST_F(PreviewPanelTest, PlayingAClipPutsItsPicturesOnThePanel)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    ExpectButtons(Stopped, "before play");
    PlayUntilPictures(10);
    ExpectButtons(Playing, "playing");
    EXPECT_FALSE(window_->PreviewStopped);
    EXPECT_EQ(Area().lblPTS()->text(), QStringLiteral("0:00:04"));
    EXPECT_NEAR(window_->PreviewDuration, 4000000, 100000);
    const QString line = QStringLiteral("duration: %1, frame size: 320x240").arg(window_->PreviewDuration / 1e6, 0, 'f', 6);
    EXPECT_TRUE(window_->mmoLog().toPlainText().contains(line)) << window_->mmoLog().toPlainText().toStdString();
    PauseAndSettle();
    ExpectButtons(Paused, "paused");

    // A 4:3 picture in the panel, the aspect kept, centred, black around it.
    const QRect place = Pan().PictureRect();
    ASSERT_FALSE(place.isEmpty());
    EXPECT_NEAR(static_cast<double>(place.width()) / place.height(), 4.0 / 3.0, 0.02);
    const QImage shown = Shown();
    const int n = FrameNumberOf(shown);
    ASSERT_GE(n, 0) << "no frame code on the panel";
    EXPECT_LT(n, 100);
    const QImage expected =
        FixtureRgb(n, ClipWidth, ClipHeight).scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanDifference(shown, expected), 8.0) << "frame " << n;
    const QImage whole = Pan().grab().toImage();
    if (place.left() > 2) {
        EXPECT_EQ(Brightest(whole, QRect(0, 0, place.left() - 1, Pan().height())), 0);
    }
    if (place.top() > 2) {
        EXPECT_EQ(Brightest(whole, QRect(0, 0, Pan().width(), place.top() - 1)), 0);
    }
}

TEST_F(PreviewPanelTest, PauseKeepsThePictureAndPlayGoesOn)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(5);
    PauseAndSettle();
    const QImage first = Shown();
    const int n = FrameNumberOf(first);
    ASSERT_GE(n, 0);
    const QString time = Area().lblTime()->text();
    QTest::qWait(300);
    Pan().repaint();
    window_->resize(window_->size() + QSize(40, 30));
    QTest::qWait(100);
    EXPECT_TRUE(Pan().HasPicture());
    EXPECT_EQ(FrameNumberOf(Shown()), n);
    EXPECT_EQ(Area().lblTime()->text(), time);
    // Play resumes from there.
    const int shown = Pan().PicturesShown();
    Click(Area().imgbtnPlay());
    ExpectButtons(Playing, "resumed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pan().PicturesShown() >= shown + 5; }, 10000));
    EXPECT_GT(FrameNumberOf(Pan().Picture()), n);
}

TEST_F(PreviewPanelTest, ReleasingThePositionBarSeeksAndMovesThePositionLabel)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(3);
    PauseAndSettle();
    QSlider* bar = Area().trcPreview();
    EXPECT_EQ(bar->maximum(), bar->width());
    struct TCase {
        double Share;
    };
    for (const TCase& c : {TCase{0.5}, TCase{0.25}, TCase{0.75}}) {
        const QPoint at(static_cast<int>(bar->width() * c.Share), bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        EXPECT_TRUE(window_->Seeking);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        EXPECT_FALSE(window_->Seeking);
        const std::int64_t target = static_cast<std::int64_t>(c.Share * ClipSeconds * 1e6);
        // Paused: the seek shows its picture and reports its position.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(ParseClock(Area().lblTime()->text()) - target) <= 1000000; }, 10000))
            << "share " << c.Share << ": " << Area().lblTime()->text().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(FrameNumberOf(Pan().Picture()) - target / 40000) <= 15; }, 10000))
            << "share " << c.Share << ": frame " << FrameNumberOf(Pan().Picture());
    }
}

TEST_F(PreviewPanelTest, StopReturnsTheStoppedStateAndABlackPanel)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(3);
    Click(Area().imgbtnStop());
    ExpectButtons(Stopped, "stopped");
    EXPECT_TRUE(window_->PreviewStopped);
    EXPECT_FALSE(window_->PreviewPaused);
    EXPECT_FALSE(window_->VADareva().FileOpen());
    EXPECT_EQ(Area().trcPreview()->value(), 0);
    EXPECT_EQ(Area().lblTime()->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(Area().lblPTS()->text(), QStringLiteral("0:00:00"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Brightest(Pan().grab().toImage(), Pan().rect()), 0);
}

TEST_F(PreviewPanelTest, TheEndOfTheClipStopsThePreview)
{
    MakeAndShow();
    AddFileRow(Clip(1.0));
    window_->lvFiles().SelectRow(0);
    Click(Area().imgbtnPlay());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->PreviewStopped; }, 15000));
    ExpectButtons(Stopped, "at the end");
    // Back at the start, in one format, the length still the clip's.
    EXPECT_EQ(Area().lblTime()->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(Area().lblPTS()->text(), QStringLiteral("0:00:01"));
    QTest::qWait(200); // whatever the player still reports after its end
    EXPECT_EQ(Area().lblTime()->text(), QStringLiteral("0:00:00"));
    EXPECT_EQ(Area().lblPTS()->text(), QStringLiteral("0:00:01"));
    EXPECT_EQ(Area().trcPreview()->value(), 0);
    // The clip is open again at its start, paused; play opens it anew.
    PlayUntilPictures(3);
    ExpectButtons(Playing, "played again");
    Click(Area().imgbtnStop());
    EXPECT_FALSE(window_->VADareva().FileOpen());
}

TEST_F(PreviewPanelTest, ADoubleClickOnARowPlaysIt)
{
    MakeAndShow();
    AddFileRow(Clip());
    vek::TFileList& list = window_->lvFiles();
    const QRect row = list.visualItemRect(list.Row(0));
    QSignalSpy dbl(&list, &QTreeWidget::itemDoubleClicked);
    // A press, a release, then the second press as the double click it is.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(row.center()),
                       QPointF(list.viewport()->mapToGlobal(row.center())), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(list.viewport(), &second);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dbl.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pan().PicturesShown() >= 3; }, 10000));
    ExpectButtons(Playing, "double click");
    EXPECT_EQ(list.SelectedIndex(), 0);
}

TEST_F(PreviewPanelTest, PlayWithoutASelectedRowSelectsTheFirst)
{
    MakeAndShow();
    AddFileRow(Clip());
    AddFileRow(Clip());
    window_->lvFiles().clearSelection();
    window_->lvFiles().setCurrentItem(nullptr);
    PlayUntilPictures(2);
    EXPECT_EQ(window_->lvFiles().SelectedIndex(), 0);
}

TEST_F(PreviewPanelTest, PlayWithAnEmptyListOpensTheAddDvdMenu)
{
    MakeAndShow();
    QString firstItem;
    TOnNextModal menu(
        [&](QWidget* popup) {
            if (auto* m = qobject_cast<QMenu*>(popup); m && !m->actions().isEmpty())
                firstItem = m->actions().first()->text();
            popup->close();
        },
        TOnNextModal::Popup);
    Click(Area().imgbtnPlay());
    EXPECT_TRUE(window_->PlayAfterAdd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.Seen() == 1; }, 5000));
    EXPECT_FALSE(firstItem.isEmpty());
    EXPECT_FALSE(window_->VADareva().FileOpen());
    ExpectButtons(Stopped, "nothing to play");
}

// Play on an empty list opens the Add DVD menu; what the user adds next plays as soon as its
// rows are in: a file dropped onto the list, or a disc chosen from that very menu.
TEST_F(PreviewPanelTest, PlayOnAnEmptyListPlaysWhatIsAddedNext)
{
    struct TCase {
        const char* Name;
        bool Disc;
    };
    for (const TCase& c : {TCase{"a dropped file", false}, TCase{"a disc from the menu", true}}) {
        SCOPED_TRACE(c.Name);
        if (c.Disc && !MissingDvdTools().empty()) {
            std::cout << "[ skipped  ] " << c.Name << ": " << MissingDvdTools() << "\n";
            continue;
        }
        MakeAndShow();
        vek::TListSources& sources = window_->Sources();
        TOnNextModal menu(
            [&](QWidget* popup) {
                popup->close();
                if (c.Disc) // the menu's own item, as the user picks it
                    QTimer::singleShot(0, sources.OpenDvdFolder1, &QAction::trigger);
            },
            TOnNextModal::Popup);
        TOnNextModal chooseFolder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            const std::filesystem::path disc = SharedTestDvd().Folder;
            dialog->setDirectory(QString::fromStdString(disc.parent_path().string()));
            dialog->selectFile(QString::fromStdString(disc.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        Click(Area().imgbtnPlay());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.Seen() == 1; }, 5000));
        EXPECT_TRUE(window_->PlayAfterAdd);
        ExpectButtons(Stopped, "waiting for an add");
        if (!c.Disc)
            DropFiles(window_->lvFiles(), {Clip()});
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return chooseFolder.Seen() == 1; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sources.Busy(); }, 60000));
        ASSERT_GT(window_->lvFiles().RowCount(), 0);
        // The first row plays: its pictures reach the panel.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Pan().PicturesShown() >= 3; }, 10000))
            << window_->mmoLog().toPlainText().toStdString();
        EXPECT_FALSE(window_->PlayAfterAdd);
        ExpectButtons(Playing, "after the add");
        EXPECT_EQ(window_->lvFiles().SelectedIndex(), 0);
        EXPECT_GT(Brightest(Pan().grab().toImage(), Pan().PictureRect()), 0);
        if (!c.Disc) {
            EXPECT_GE(FrameNumberOf(Pan().Picture()), 0) << "not the clip's picture";
        }
        // Consumed: a later add into the stopped preview starts nothing (the play would
        // have opened the row with the rows, before the add reports back).
        Click(Area().imgbtnStop());
        if (!c.Disc) {
            DropFiles(window_->lvFiles(), {Clip(1.0)});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sources.Busy(); }, 60000));
            EXPECT_EQ(window_->lvFiles().RowCount(), 2);
            EXPECT_FALSE(window_->VADareva().FileOpen());
            ExpectButtons(Stopped, "a later add");
        }
        window_.reset();
    }
}

TEST_F(PreviewPanelTest, AFileThatCannotBeOpenedLeavesTheReasonAndStopReturnsTheButtons)
{
    MakeAndShow();
    AddFileRow(settings_.Dir() / "missing.mkv");
    window_->lvFiles().SelectRow(0);
    Click(Area().imgbtnPlay());
    ExpectButtons(Playing, "failed open");
    EXPECT_TRUE(window_->mmoLog().toPlainText().contains(QStringLiteral("missing.mkv")));
    Click(Area().imgbtnStop());
    ExpectButtons(Stopped, "after stop");
}

TEST_F(PreviewPanelTest, VolumeAndMuteReachThePlayerAndTheSettings)
{
    MakeAndShow();
    QSlider* volume = Area().trcVolume();
    volume->setValue(100);
    EXPECT_EQ(window_->VADareva().AudioVolume(), 100);
    EXPECT_EQ(settings_.Get("volume"), "<none>"); // only a mouse release stores it
    // A click on the track puts the handle where it was clicked; the release stores the value.
    for (const double share : {0.25, 0.9, 0.5}) {
        const QPoint at(static_cast<int>(volume->width() * share), volume->height() / 2);
        QTest::mouseClick(volume, Qt::LeftButton, {}, at);
        // The handle's middle under the click: the value of that place, within what the
        // handle's own width takes from the track's ends.
        EXPECT_NEAR(volume->value(), 128.0 * share, 128.0 * 0.08 + 1) << "share " << share;
        EXPECT_EQ(window_->VADareva().AudioVolume(), volume->value());
        EXPECT_EQ(settings_.Get("volume"), std::to_string(volume->value()));
    }

    QCheckBox* mute = Area().ckMute();
    ASSERT_FALSE(mute->isChecked());
    QTest::mouseClick(mute, Qt::LeftButton, {}, QPoint(4, mute->height() / 2));
    EXPECT_TRUE(window_->VADareva().Mute());
    EXPECT_EQ(settings_.Get("mute"), "1");
    QTest::mouseClick(mute, Qt::LeftButton, {}, QPoint(4, mute->height() / 2));
    EXPECT_FALSE(window_->VADareva().Mute());
    EXPECT_EQ(settings_.Get("mute"), "0");
}

// A settings file without "volume" plays at the volume slider's middle, half the source's
// loudness (6 dB below it), as the sound driver receives it; a stored 0 is silence, as the
// slider shows; "mute" stays a choice of its own.
TEST_F(PreviewPanelTest, AFreshStartIsHeardAtTheSlidersMiddleAndMuteStaysItsOwnChoice)
{
    const double sourceDb = ReadAudioLevel(Clip()).RmsDb;
    ASSERT_GT(sourceDb, -20.0);
    struct TCase {
        const char* Name;
        const char* Volume; // stored, or nullptr
        bool Mute;          // "mute" = 1 stored
        int Slider;
        bool Heard;         // at the slider's share of the source's loudness
    };
    const TCase cases[] = {
        {"fresh settings", nullptr, false, 64, true},
        {"only mute stored", nullptr, true, 64, false},
        {"volume 0 stored", "0", false, 0, false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::remove(settings_.Path().c_str());
        if (c.Mute)
            settings_.Set("mute", "1");
        if (c.Volume)
            settings_.Set("volume", c.Volume);
        const std::filesystem::path sound = settings_.Dir() / ("sound" + std::to_string(n++) + ".raw");
        {
            TSoundToFile toFile(sound);
            MakeAndShow();
            EXPECT_EQ(Area().trcVolume()->value(), c.Slider);
            EXPECT_EQ(window_->VADareva().AudioVolume(), c.Slider);
            EXPECT_EQ(Area().ckMute()->isChecked(), c.Mute);
            EXPECT_EQ(window_->VADareva().Mute(), c.Mute);
            AddFileRow(Clip());
            window_->lvFiles().SelectRow(0);
            PlayUntilPictures(40); // over a second and a half of the clip
            Click(Area().imgbtnStop());
            window_.reset();
        }
        const TSoundHeard heard = ReadSound(sound);
        ASSERT_GT(heard.Samples, 44100u) << "the sound driver got less than a second";
        if (c.Heard) {
            EXPECT_NEAR(heard.RmsDb, sourceDb + 20.0 * std::log10(c.Slider / 128.0), 1.0) << "source " << sourceDb << " dB";
        } else {
            EXPECT_EQ(heard.RmsDb, -200) << "heard, yet silent by the settings";
        }
        // Playing stored nothing.
        EXPECT_EQ(settings_.Get("volume"), c.Volume ? std::string(c.Volume) : std::string("<none>"));
    }
}

TEST_F(PreviewPanelTest, StoredMuteReachesThePlayerAtShow)
{
    settings_.Set("mute", "1");
    settings_.Set("volume", "77");
    MakeAndShow();
    EXPECT_TRUE(window_->VADareva().Mute());
    EXPECT_EQ(window_->VADareva().AudioVolume(), 77);
}

TEST_F(PreviewPanelTest, SnapshotsFollowThePreferences)
{
    const std::filesystem::path folder = settings_.Dir() / "snaps" / "deeper";
    settings_.Set("SnapOutPutDir", folder.string());
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(5);
    PauseAndSettle();
    const int n = FrameNumberOf(Pan().Picture());
    ASSERT_GE(n, 0);
    // The small picture is the picture as the panel shows it: 4:3, as large as the panel holds.
    const QSize shown = Pan().PictureRect().size();
    const QSize full(ClipWidth, ClipHeight);
    struct TCase {
        int Full, Small, Bmp, Jpg;
        std::vector<std::pair<const char*, bool>> Files; // name, full size
    };
    const TCase cases[] = {
        {1, 1, 1, 1,
         {{"Snapshot_full_0001.bmp", true}, {"Snapshot_small_0001.bmp", false}, {"Snapshot_full_0001.jpg", true},
          {"Snapshot_small_0001.jpg", false}}},
        {0, 1, 0, 1, {{"Snapshot_small_0001.jpg", false}}},
        {1, 0, 1, 0, {{"Snapshot_full_0001.bmp", true}}},
        {1, 0, 0, 1, {{"Snapshot_full_0001.jpg", true}}},
    };
    TUrlRecorder opened(QStringLiteral("file"));
    // A failed save would show a box: read it and fail.
    TBoxSeen unexpected;
    TOnNextModal box([&](QWidget* modal) { unexpected = Read(modal); });
    box.Repeat();
    for (const TCase& c : cases) {
        std::filesystem::remove_all(settings_.Dir() / "snaps");
        settings_.Set("snapFullSize", std::to_string(c.Full));
        settings_.Set("snapSmallSize", std::to_string(c.Small));
        settings_.Set("snapBmp", std::to_string(c.Bmp));
        settings_.Set("snapJpg", std::to_string(c.Jpg));
        Click(Area().imgbtnSnap());
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(CountEntries(folder.c_str()), static_cast<int>(c.Files.size()));
        for (const auto& [name, isFull] : c.Files) {
            QImageReader reader(QString::fromStdString((folder / name).string()));
            const QImage picture = reader.read();
            ASSERT_FALSE(picture.isNull()) << name << ": " << reader.errorString().toStdString();
            if (isFull) {
                EXPECT_EQ(picture.size(), full) << name;
            } else {
                EXPECT_NEAR(picture.width(), shown.width(), 2) << name;
                EXPECT_NEAR(picture.height(), shown.height(), 2) << name;
            }
            // The shown picture, at that size.
            const QImage expected = FixtureRgb(n, ClipWidth, ClipHeight)
                                        .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(MeanDifference(picture, expected), 10.0) << name;
        }
    }
    EXPECT_EQ(box.Seen(), 0) << unexpected.Text.toStdString();
    ASSERT_FALSE(opened.Urls().empty());
    EXPECT_EQ(opened.Urls().back().toLocalFile().toStdString(), folder.string() + "/");
}

TEST_F(PreviewPanelTest, TheJpegQualityOfThePreferencesIsUsedAndEachSnapshotIsANewFile)
{
    const std::filesystem::path folder = settings_.Dir() / "q";
    settings_.Set("SnapOutPutDir", folder.string());
    settings_.Set("snapFullSize", "1");
    settings_.Set("snapSmallSize", "0");
    settings_.Set("snapBmp", "0");
    settings_.Set("snapJpg", "1");
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(5);
    PauseAndSettle();
    TUrlRecorder opened(QStringLiteral("file"));
    TOnNextModal box([](QWidget*) {});
    box.Repeat();
    std::vector<std::uintmax_t> sizes;
    int number = 0;
    for (const char* quality : {"5", "30", "95"}) {
        settings_.Set("jpgCmp", quality);
        Click(Area().imgbtnSnap());
        char name[64];
        std::snprintf(name, sizeof name, "Snapshot_full_%04d.jpg", ++number);
        ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
        sizes.push_back(std::filesystem::file_size(folder / name));
        EXPECT_EQ(CountEntries(folder.c_str()), number);
        // The status bar names the file just written.
        EXPECT_EQ(window_->statusBar()->currentMessage(),
                  QStringLiteral("Snapshot saved: ") + QString::fromStdString((folder / name).string()));
    }
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_EQ(box.Seen(), 0);
}

// Playing moves the position bar with the picture: paused twice further on, the bar stands
// where the player's position is, further each time; a seek of the player's own moves it too.
TEST_F(PreviewPanelTest, ThePositionBarFollowsPlayback)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    QSlider* bar = Area().trcPreview();
    auto expectAtPosition = [&](const char* when) {
        const double duration = static_cast<double>(window_->PreviewDuration);
        ASSERT_GT(duration, 0);
        // The label and the bar tell the same place.
        const std::int64_t shown = ParseClock(Area().lblTime()->text());
        ASSERT_GE(shown, 0) << Area().lblTime()->text().toStdString();
        const double fromLabel = shown / duration * bar->maximum();
        const double fromPlayer = window_->VADareva().CurrentPosition() / duration * bar->maximum();
        EXPECT_NEAR(bar->value(), fromPlayer, 0.05 * bar->maximum()) << when;
        EXPECT_NEAR(bar->value(), fromLabel, 0.3 * bar->maximum() + 1) << when;
    };
    PlayUntilPictures(20);
    PauseAndSettle();
    expectAtPosition("first pause");
    const int first = bar->value();
    EXPECT_GT(first, 0);
    PlayUntilPictures(30);
    PauseAndSettle();
    expectAtPosition("second pause");
    EXPECT_GT(bar->value(), first);
    // Not the user's hand: the player's own seek, paused, reports its place.
    window_->VADareva().Seek(0, true, 3000000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(bar->value() - 0.75 * bar->maximum()) < 0.06 * bar->maximum(); }, 10000))
        << bar->value() << " of " << bar->maximum();
    // While the button is down on the bar, the hand wins over playback.
    Click(Area().imgbtnPlay());
    const QPoint at(bar->width() / 10, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    const int held = bar->value();
    const int pictures = Pan().PicturesShown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pan().PicturesShown() >= pictures + 3; }, 10000));
    EXPECT_EQ(bar->value(), held);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
}

// The preview's snapshot of a 16:9 title (stored 720x576, 64:45 pixels) is shown at 16:9:
// the full picture 1024x576, the title's square square in it, the small one 16:9 too. Two
// snapshots are two files, the status bar names the newest, and a desktop without a file
// manager is said to be so.
TEST_F(PreviewPanelTest, ATitlesSnapshotsAreAtItsShapeNumberedAndSaid)
{
    const std::string missing = MissingDvdTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    TTempDir discDir("veksnapdisc");
    TDvdFixture dvd;
    TDvdTitleSetFixture wide;
    wide.Wide = true;
    wide.ShownSquare = 288;
    wide.Audio = {{"en", 2, 440.0}};
    wide.Titles = {{2.0, {}, false}};
    dvd.TitleSets = {wide};
    AuthorDvd(dvd, discDir.Path() / "DVD", discDir.Path() / "work");

    const std::filesystem::path folder = settings_.Dir() / "shots";
    settings_.Set("SnapOutPutDir", folder.string());
    settings_.Set("snapBmp", "1");
    settings_.Set("snapJpg", "0");
    MakeAndShow();
    window_->Sources().OpenDvdPath(QString::fromStdString((discDir.Path() / "DVD").string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Sources().Busy(); }, 60000));
    ASSERT_EQ(window_->lvFiles().RowCount(), 1);
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(5);
    PauseAndSettle();
    // The panel shows it at 16:9 as well.
    const QRect place = Pan().PictureRect();
    EXPECT_NEAR(static_cast<double>(place.width()) / place.height(), 16.0 / 9.0, 0.03);

    // No file manager here: the desktop refuses every address.
    std::vector<QUrl> asked;
    vek::SetDesktopOpen([&](const QUrl& url) {
        asked.push_back(url);
        return false;
    });
    Click(Area().imgbtnSnap());
    Click(Area().imgbtnSnap());
    vek::SetDesktopOpen(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].toLocalFile().toStdString(), folder.string() + "/");
    EXPECT_EQ(CountEntries(folder.c_str()), 4);
    const QString newest = QString::fromStdString((folder / "Snapshot_full_0002.bmp").string());
    EXPECT_EQ(window_->statusBar()->currentMessage(),
              QStringLiteral("Snapshot saved: ") + newest +
                  QStringLiteral(" (and 1 more); no file manager could open its folder"));

    for (const char* name : {"Snapshot_full_0001.bmp", "Snapshot_full_0002.bmp"}) {
        const QImage full(QString::fromStdString((folder / name).string()));
        ASSERT_EQ(full.size(), QSize(1024, 576)) << name;
        // The black square: its extent across the middle row and down the middle column.
        auto dark = [&](int x, int y) { return qGray(full.pixel(x, y)) < 40; };
        int left = full.width() / 2, right = full.width() / 2, top = full.height() / 2, bottom = full.height() / 2;
        while (left > 0 && dark(left - 1, full.height() / 2))
            --left;
        while (right < full.width() - 1 && dark(right + 1, full.height() / 2))
            ++right;
        while (top > 0 && dark(full.width() / 2, top - 1))
            --top;
        while (bottom < full.height() - 1 && dark(full.width() / 2, bottom + 1))
            ++bottom;
        const int width = right - left + 1;
        const int height = bottom - top + 1;
        EXPECT_NEAR(height, 288, 6) << name;
        EXPECT_NEAR(width, height, 6) << name << ": " << width << "x" << height;
    }
    const QImage small(QString::fromStdString((folder / "Snapshot_small_0002.bmp").string()));
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(static_cast<double>(small.width()) / small.height(), 16.0 / 9.0, 0.03);
    Click(Area().imgbtnStop());
}

TEST_F(PreviewPanelTest, ASnapshotFolderThatCannotBeMadeWarnsAndTheDefaultFolderTakesTheSnapshot)
{
    const std::filesystem::path blocker = settings_.Dir() / "file";
    std::ofstream(blocker) << "x";
    settings_.Set("SnapOutPutDir", (blocker / "snaps").string());
    settings_.Set("snapBmp", "0");
    settings_.Set("snapJpg", "1");
    settings_.Set("snapSmallSize", "0");
    // The default folder lies in the home folder: a temporary one here.
    const QByteArray home = qgetenv("HOME");
    const std::filesystem::path tempHome = settings_.Dir() / "home";
    std::filesystem::create_directories(tempHome);
    qputenv("HOME", QByteArray::fromStdString(tempHome.string()));
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(3);
    PauseAndSettle();
    TUrlRecorder opened(QStringLiteral("file"));
    std::vector<TBoxSeen> seen;
    TOnNextModal box([&](QWidget* modal) {
        seen.push_back(Read(modal));
        QTest::keyClick(modal, Qt::Key_Return);
    });
    box.Repeat();
    Click(Area().imgbtnSnap());
    qputenv("HOME", home);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen[0].Text, QStringLiteral("Cannot create output directory:") +
                                QString::fromStdString((blocker / "snaps").string()) +
                                QStringLiteral(".It will create default directory ") +
                                QString::fromStdString((tempHome / "Videos").string()) + QStringLiteral("!"));
    EXPECT_EQ(settings_.Get("SnapOutPutDir"), (tempHome / "Videos").string());
    QImageReader reader(QString::fromStdString((tempHome / "Videos" / "Snapshot_full_0001.jpg").string()));
    EXPECT_EQ(reader.read().size(), QSize(ClipWidth, ClipHeight));
}

TEST_F(PreviewPanelTest, TheWindowThreadNeverWaitsOnThePlayerLongerThanAFrame)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(5);
    QSlider* bar = Area().trcPreview();
    // Pause, resume, seek, volume and mute while pictures come.
    for (int i = 0; i < 6; ++i) {
        Click(Area().imgbtnPAuse());
        QTest::qWait(60);
        Click(Area().imgbtnPlay());
        const QPoint at(bar->width() * (i + 1) / 8, bar->height() / 2);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        Area().trcVolume()->setValue(20 * i);
        QTest::mouseClick(Area().ckMute(), Qt::LeftButton, {}, QPoint(4, Area().ckMute()->height() / 2));
        QTest::qWait(80);
    }
    const double longestCall = window_->PreviewPanel().LongestPlayerCallNs() / 1e6;
    const double longestLock = Pan().LongestLockWaitNs() / 1e6;
    std::cout << "[ measure  ] longest player call on the window thread " << longestCall
              << " ms; longest picture lock wait " << longestLock << " ms; frame interval "
              << FrameInterval * 1000 << " ms\n";
    RecordProperty("LongestPlayerCallMs", std::to_string(longestCall));
    RecordProperty("LongestLockWaitMs", std::to_string(longestLock));
    EXPECT_LT(longestCall, FrameInterval * 1000);
    EXPECT_LT(longestLock, FrameInterval * 1000);
}

TEST_F(PreviewPanelTest, FiftyPlaysAndStopsLeaveNoThreadNoFileAndNoGrowingMemory)
{
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    auto playAndStop = [&] {
        PlayUntilPictures(2);
        Click(Area().imgbtnStop());
        ASSERT_FALSE(window_->VADareva().FileOpen());
    };
    // Warm: libraries, SDL's audio, the first buffers.
    for (int i = 0; i < 3; ++i)
        playAndStop();
    QCoreApplication::processEvents();
    const int threads = CountEntries("/proc/self/task");
    const int files = CountEntries("/proc/self/fd");
    long memoryAfter10 = 0;
    for (int i = 0; i < 50; ++i) {
        playAndStop();
        if (HasFatalFailure())
            return;
        if (i == 9)
            memoryAfter10 = ResidentKiB();
    }
    QCoreApplication::processEvents();
    const long memoryAfter50 = ResidentKiB();
    std::cout << "[ measure  ] threads " << threads << " -> " << CountEntries("/proc/self/task") << ", files "
              << files << " -> " << CountEntries("/proc/self/fd") << ", resident KiB after 10 plays "
              << memoryAfter10 << ", after 50 " << memoryAfter50 << "\n";
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), files);
    // 40 further plays may not grow the process by more than one play's pictures would.
    EXPECT_LT(memoryAfter50 - memoryAfter10, 4096);
}

} // namespace
} // namespace vektest

namespace vektest {
namespace {

// The window with the preview playing, for people to look at (scripts/screenshots.sh).
TEST_F(PreviewPanelTest, ScreenshotWhilePlaying)
{
    const QString dir = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VEK_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    MakeAndShow();
    AddFileRow(Clip());
    window_->lvFiles().SelectRow(0);
    PlayUntilPictures(30);
    const QImage shot = window_->grab().toImage();
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/preview-playing.png")));
    Click(Area().imgbtnStop());
}

} // namespace
} // namespace vektest

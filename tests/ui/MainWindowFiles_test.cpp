// Media files in the main window: adding them (the file dialog, a drop, the command line),
// probing each as it is added, and batches of them: progress, a broken file among good
// ones, stopping, pausing, an output folder that cannot be written and a full disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

#include "app/ui/bridge/TConverterController.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "components/ConverterComponent.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/WindowBatchSupport.h"
#include "tests/ui/ProfileUiSupport.h"
#include "tests/fixtures/FixtureProbe.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/mainwindow/TProfileArea.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// An MPEG program stream with a 440 Hz tone.
fs::path MakeClip(const fs::path& path, double seconds, int width = 160, int height = 120)
{
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Video.Width = width;
    media.Video.Height = height;
    media.Audio.Codec = "mp2";
    media.Duration = seconds;
    WriteMediaFixture(path, media);
    return path;
}

std::uintmax_t SizeOf(const fs::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

class MainWindowFilesTest : public ::testing::Test {
protected:
    // Adds files by dropping them and waits for their rows.
    void Drop(TWindowRig& rig, const std::vector<fs::path>& files)
    {
        DropFiles(rig.Window().lvFiles(), files);
        ASSERT_TRUE(rig.WaitSources());
    }
};

TEST_F(MainWindowFilesTest, ThreeFilesOneBrokenTheOtherTwoConvert)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path a = MakeClip(rig.Dir() / "a.mpg", 2.0);
    const fs::path b = MakeClip(rig.Dir() / "b.mpg", 2.0);
    const fs::path c = MakeClip(rig.Dir() / "c.mpg", 2.0);
    const fs::path junk = rig.Dir() / "junk.avi";
    WriteBytes(junk, std::string(5000, 'j'));

    // A drop of two clips and a file no library reads: that one is named and left out.
    TBoxSeen unreadable;
    TOnNextModal read([&](QWidget* modal) {
        unreadable = Read(modal);
        modal->close();
    });
    Drop(rig, {a, junk, b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
    EXPECT_EQ(unreadable.Caption, QStringLiteral("Warning"));
    EXPECT_TRUE(unreadable.Text.startsWith(QStringLiteral("This file cannot be read, so it was not added:\n") +
                                           QString::fromStdString(junk.string()) + QStringLiteral(": ")))
        << unreadable.Text.toStdString();
    // The third through the add dialog, whose first filter is the video types.
    QStringList filters;
    TOnNextModal choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->setDirectory(QString::fromStdString(rig.Dir().string()));
        dialog->selectFile(QStringLiteral("c.mpg"));
        static_cast<QDialog*>(dialog)->accept();
    });
    w.Menus().Edit1->trigger();
    ASSERT_EQ(choose.Seen(), 1);
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(filters.size(), 36);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All Supported Video Formats (*.avi *.AVI *.avm *.AVM")))
        << filters[0].toStdString();
    EXPECT_EQ(filters[2], QStringLiteral("AVI files (*.avi) (*.avi *.AVI)"));
    EXPECT_EQ(filters[35], QStringLiteral("All files (*.*) (*.*)"));
    // The same file again adds nothing.
    Drop(rig, {a});

    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    const QStringList headers = {"Source", "Length", "Trimmed Length", "Destination File", "Progress"};
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(list.headerItem()->text(col), headers[col]);
    const fs::path files[] = {a, b, c};
    for (int r = 0; r < 3; ++r) {
        const std::string stem = files[r].stem().string();
        // The caption is the path; the Source column shows the file's name, the tooltip the path.
        EXPECT_EQ(list.Row(r)->text(0), QString::fromStdString(files[r].string()));
        EXPECT_EQ(list.Row(r)->data(0, vek::TFileRowItem::ShownNameRole).toString(),
                  QString::fromStdString(files[r].filename().string()));
        EXPECT_EQ(list.Row(r)->toolTip(0), QString::fromStdString(files[r].string()));
        EXPECT_EQ(list.Row(r)->text(1), QStringLiteral("   0:00:02"));
        EXPECT_EQ(list.Row(r)->text(2), QStringLiteral("   0:00:02"));
        EXPECT_EQ(list.Row(r)->text(3), QString::fromStdString(stem + "_(new).mp4"));
        EXPECT_EQ(list.Row(r)->text(4), QString());
        EXPECT_EQ(list.Row(r)->Record.DurationSec, 2);
    }

    // b breaks after it was added.
    WriteBytes(b, std::string(static_cast<size_t>(fs::file_size(b)), '\0'));
    std::vector<std::pair<int, QString>> progress;
    QObject::connect(&w.CCAVC(), &vek::TConverterController::progress, &w, [&](const vek::TProgressInfo& info) {
        const int row = w.TaskMap.at(static_cast<size_t>(info.TaskIndex));
        progress.emplace_back(row, list.Row(row)->text(4));
    });
    double stallMs = 0;
    {
        TStallRecorder stalls;
        w.Menus().Start1->trigger();
        ASSERT_TRUE(rig.WaitBatch());
        stallMs = stalls.LongestMs();
        EXPECT_GT(stalls.Ticks(), 20);
    }
    std::printf("[ figure ] longest window-thread stall during a batch of three files: %.1f ms\n", stallMs);
    // Only a gross block counts (work that belongs on a worker, run on the window thread): a
    // loaded machine alone stalls the thread for tens of milliseconds.
    EXPECT_LT(stallMs, 400.0);

    EXPECT_EQ(w.TaskMap, (std::vector<int>{0, 2}));
    EXPECT_EQ(list.Row(0)->text(4), QStringLiteral("100%"));
    EXPECT_EQ(list.Row(2)->text(4), QStringLiteral("100%"));
    EXPECT_EQ(list.Row(1)->text(4), QString());
    EXPECT_FALSE(list.Row(1)->FailMessage().isEmpty());
    EXPECT_EQ(list.Row(1)->toolTip(0), list.Row(1)->FailMessage());
    EXPECT_TRUE(list.Row(0)->FailMessage().isEmpty());
    for (const auto& [row, text] : progress) {
        EXPECT_NE(row, 1);
        EXPECT_TRUE(text.endsWith(QLatin1Char('%'))) << text.toStdString();
    }
    for (const char* name : {"a_(new).mp4", "c_(new).mp4"}) {
        SCOPED_TRACE(name);
        const TFullDecode decoded = DecodeWholeFile(rig.Out() / name);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.VideoEnd, 2.0, 0.15);
        EXPECT_NEAR(decoded.ToneHz, 440.0, 30); // the AAC coding adds a few crossings
    }
    EXPECT_FALSE(fs::exists(rig.Out() / "b_(new).mp4"));
    EXPECT_TRUE(w.ToolBar().btnStart->isEnabled());
    EXPECT_EQ(w.CCAVC().TaskCount(), 0);
}

TEST_F(MainWindowFilesTest, StopLeavesTheWindowUsable)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    std::vector<fs::path> clips;
    for (const char* name : {"one.mpg", "two.mpg", "three.mpg"})
        clips.push_back(MakeClip(rig.Dir() / name, 2.0, 320, 240));
    Drop(rig, clips);
    ASSERT_EQ(w.lvFiles().RowCount(), 3);
    bool stopEnabled = false;
    ASSERT_TRUE(rig.StartAndActAtFirstPicture([&] {
        stopEnabled = w.ToolBar().btnStop->isEnabled();
        w.ToolBar().btnStop->click();
    }));
    EXPECT_TRUE(stopEnabled);
    ASSERT_TRUE(rig.WaitBatch());
    EXPECT_TRUE(w.CCAVC().Component().Idle());
    EXPECT_EQ(w.CCAVC().TaskCount(), 0);
    // Stopped at the first row's first picture: no row was converted to its end.
    for (int r = 0; r < 3; ++r)
        EXPECT_NE(w.lvFiles().Row(r)->text(4), QStringLiteral("100%")) << r;
    for (QToolButton* b : {w.ToolBar().btnAdd, w.ToolBar().btnStart, w.ToolBar().btnDVDStart, w.ToolBar().btnClear})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (QToolButton* b : {w.ToolBar().btnStop, w.ToolBar().btnPause, w.ToolBar().btnResume})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // The same rows convert when started again.
    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w.lvFiles().Row(r)->text(4), QStringLiteral("100%")) << r;
    QTest::mouseClick(w.ToolBar().btnClear, Qt::LeftButton);
    EXPECT_EQ(w.lvFiles().RowCount(), 0);
}

// A frame size typed into the panel and not confirmed by leaving the box is checked by the
// start and is the size converted to.
TEST_F(MainWindowFilesTest, StartTakesTheFrameSizeStillBeingTyped)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Drop(rig, {MakeClip(rig.Dir() / "typed.mpg", 0.5)});
    QComboBox* size = w.ProfileArea().Panel()->Control(vek::ppVideoSize);
    ASSERT_TRUE(size->isEnabled());
    ASSERT_NE(size->currentText(), QStringLiteral("480x360"));
    size->setFocus();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("481x361"));
    ASSERT_TRUE(size->hasFocus());
    ASSERT_EQ(size->currentText(), QStringLiteral("481x361"));
    TMessageBoxes boxes;
    // The tool bar's Start button, clicked: a tool button leaves the focus where it is.
    ASSERT_TRUE(w.ToolBar().btnDVDStart->isVisible());
    QTest::mouseClick(w.ToolBar().btnDVDStart, Qt::LeftButton);
    ASSERT_TRUE(rig.WaitBatch());
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].first, "Input Error!");
    EXPECT_EQ(size->currentText(), QStringLiteral("480x360"));
    const TFixtureProbe out = ProbeMediaFixture(rig.Out() / "typed_(new).mp4");
    const TFixtureStream* video = out.First("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width, 480);
    EXPECT_EQ(video->Height, 360);
}

// "Conversions at once" chosen in the preferences: two rows' progress moves at the same
// time, the progress window follows one of them and says two run, and every output is whole.
TEST_F(MainWindowFilesTest, TwoConversionsAtOnceFromThePreferences)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    TOnNextModal preference([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TPreferenceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->spedJobs()->setFocus();
        QTest::keyClick(dialog->spedJobs(), Qt::Key_Up);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    w.Menus().Options1->trigger();
    ASSERT_EQ(preference.Seen(), 1);
    ASSERT_EQ(rig.Settings().Get("simultaneousJobs"), "2");

    constexpr double Seconds = 6.0;
    std::vector<fs::path> clips;
    for (const char* name : {"a.mpg", "b.mpg", "c.mpg"})
        clips.push_back(MakeClip(rig.Dir() / name, Seconds, 320, 240));
    Drop(rig, clips);
    vek::TFileList& list = w.lvFiles();
    ASSERT_EQ(list.RowCount(), 3);
    // Progress often enough that a few seconds of work show several steps.
    w.CCAVC().Component().SetProgressInterval(100);

    // After each event (the window's own handlers have run by the next one): how many rows
    // show a percentage between 0 and 100, and what the progress window shows.
    int mostRowsMoving = 0;
    QStringList places;
    std::vector<std::pair<QString, QString>> placeAndFile;
    QObject::connect(&w.CCAVC(), &vek::TConverterController::progress, &w, [&](const vek::TProgressInfo&) {
        int moving = 0;
        for (int r = 0; r < list.RowCount(); ++r) {
            const QString text = list.Row(r)->text(4);
            const int percent = text.chopped(text.endsWith(QLatin1Char('%')) ? 1 : 0).toInt();
            moving += text.endsWith(QLatin1Char('%')) && percent > 0 && percent < 100 ? 1 : 0;
        }
        mostRowsMoving = std::max(mostRowsMoving, moving);
        const vek::TProgressDialog& dialog = w.ProgressDialog();
        if (!dialog.lblProgress()->text().isEmpty()) {
            places << dialog.lblProgress()->text();
            placeAndFile.emplace_back(dialog.lblProgress()->text(), dialog.lblOutput()->text());
        }
    });
    w.Menus().Start1->trigger();
    ASSERT_TRUE(rig.WaitBatch());

    EXPECT_GE(mostRowsMoving, 2);
    EXPECT_TRUE(places.contains(QStringLiteral("[2/3] (2 at once)"))) << places.join(QLatin1Char(' ')).toStdString();
    // The file shown is always the one whose place is shown.
    for (const auto& [place, file] : placeAndFile) {
        const int task = place.mid(1, 1).toInt() - 1;
        ASSERT_GE(task, 0) << place.toStdString();
        ASSERT_LT(task, 3) << place.toStdString();
        EXPECT_EQ(file, vek::TProgressDialog::ShortCaption(QString::fromStdString(clips[static_cast<size_t>(task)].string())))
            << place.toStdString();
        EXPECT_TRUE(place.endsWith(QStringLiteral("/3]")) || place.endsWith(QStringLiteral("/3] (2 at once)")))
            << place.toStdString();
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list.Row(r)->text(4), QStringLiteral("100%")) << r;
    for (const char* name : {"a_(new).mp4", "b_(new).mp4", "c_(new).mp4"}) {
        SCOPED_TRACE(name);
        const TFullDecode decoded = DecodeWholeFile(rig.Out() / name);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_EQ(decoded.VideoFrames, static_cast<int>(Seconds * 25)); // the clips' 25 pictures a second
        EXPECT_NEAR(decoded.VideoEnd, Seconds, 0.15);
    }
}

TEST_F(MainWindowFilesTest, PauseHoldsTheOutputStillUntilResume)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Drop(rig, {MakeClip(rig.Dir() / "long.mpg", 2.0, 320, 240)});
    ASSERT_TRUE(rig.StartAndActAtFirstPicture([&] { w.ToolBar().btnPause->click(); }));
    EXPECT_TRUE(w.Batch().Paused());
    EXPECT_FALSE(w.ToolBar().btnPause->isEnabled());
    EXPECT_TRUE(w.ToolBar().btnResume->isEnabled());
    // The worker finishes the packet in hand, then waits at the pause gate.
    vek::TConverterComponent& converter = w.CCAVC().Component();
    ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return converter.Task(0).HeldAtPause() || !w.Batch().Running(); }, 60000));
    ASSERT_TRUE(converter.Task(0).HeldAtPause()) << "the conversion went on to its end";
    const fs::path output = rig.Out() / "long_(new).mp4";
    const std::uintmax_t held = SizeOf(output);
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(200);
        EXPECT_TRUE(converter.Task(0).HeldAtPause()) << i;
        EXPECT_EQ(SizeOf(output), held) << i;
    }
    EXPECT_NE(w.lvFiles().Row(0)->text(4), QStringLiteral("100%"));
    w.ToolBar().btnResume->click();
    EXPECT_FALSE(w.Batch().Paused());
    ASSERT_TRUE(rig.WaitBatch());
    EXPECT_EQ(w.lvFiles().Row(0)->text(4), QStringLiteral("100%"));
    EXPECT_GT(SizeOf(output), held);
}

TEST_F(MainWindowFilesTest, AnOutputFolderThatCannotBeWrittenStopsTheStart)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    Drop(rig, {MakeClip(rig.Dir() / "a.mpg", 1.0)});
    const fs::path notAFolder = rig.Dir() / "plain file";
    WriteBytes(notAFolder, std::string("x"));
    rig.Settings().Set("OutPutDir", notAFolder.string());
    TBoxSeen seen;
    TOnNextModal read([&](QWidget* modal) {
        seen = Read(modal);
        modal->close();
    });
    w.btnStartClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
    EXPECT_EQ(seen.Caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.Text, QStringLiteral("The output folder cannot be written:\n") +
                             QString::fromStdString(notAFolder.string()) + QStringLiteral("\nit is not a folder"));
    EXPECT_FALSE(w.Batch().Running());
    EXPECT_EQ(w.CCAVC().TaskCount(), 0);
    EXPECT_EQ(w.lvFiles().RowCount(), 1);
}

// A disk that fills up during a batch (here a file size limit, which fails the writes the
// same way): that task fails with the reason and leaves no output; the others go on.
TEST_F(MainWindowFilesTest, AFullDiskFailsOnlyTheTaskThatHitIt)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path big = MakeClip(rig.Dir() / "big.mpg", 10.0, 640, 480);
    const fs::path small1 = MakeClip(rig.Dir() / "small1.mpg", 1.0);
    const fs::path small2 = MakeClip(rig.Dir() / "small2.mpg", 1.0);
    Drop(rig, {big, small1, small2});
    ASSERT_EQ(w.lvFiles().RowCount(), 3);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 400 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    w.btnStartClick();
    const bool ended = rig.WaitBatch();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended);

    const QString why = w.lvFiles().Row(0)->FailMessage();
    EXPECT_FALSE(why.isEmpty());
    std::printf("[ note ] the full disk's task says: %s\n", why.toStdString().c_str());
    EXPECT_FALSE(fs::exists(rig.Out() / "big_(new).mp4"));
    for (int r : {1, 2})
        EXPECT_EQ(w.lvFiles().Row(r)->text(4), QStringLiteral("100%")) << r;
    for (const char* name : {"small1_(new).mp4", "small2_(new).mp4"}) {
        SCOPED_TRACE(name);
        const TFullDecode decoded = DecodeWholeFile(rig.Out() / name);
        EXPECT_EQ(decoded.Error, "");
        EXPECT_NEAR(decoded.VideoEnd, 1.0, 0.15);
    }
}

TEST_F(MainWindowFilesTest, CommandLineFilesBecomeRows)
{
    {
        TWindowRig rig;
        const fs::path a = MakeClip(rig.Dir() / "a.mpg", 1.0);
        const fs::path b = MakeClip(rig.Dir() / "b.mpg", 1.0);
        vek::TMainWindow& w = rig.Show({QString::fromStdString(a.string()), QString::fromStdString(b.string())});
        ASSERT_TRUE(rig.WaitSources());
        EXPECT_EQ(rig.Column(0), (std::vector<QString>{QString::fromStdString(a.string()), QString::fromStdString(b.string())}));
        EXPECT_EQ(w.lvFiles().columnCount(), 5);
    }
    const std::string missing = MissingDvdTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show({QString::fromStdString(SharedTestDvd().Iso.string())});
    ASSERT_TRUE(rig.WaitSources());
    EXPECT_EQ(rig.Column(0), (std::vector<QString>{"DVD Title 1", "DVD Title 2", "DVD Title 3"}));
    EXPECT_EQ(w.DvdRoot, SharedTestDvd().Iso.string());
}

} // namespace
} // namespace vektest

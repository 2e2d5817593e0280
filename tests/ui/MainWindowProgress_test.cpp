// The progress window in the main window's batches: it opens with the batch and shows its
// items, a pause there shows on the window's own buttons, the end of a batch that ran to
// its end opens the output folder and asks once for the power-off (a recording stand-in),
// a stopped batch does neither, failed rows are named and counted down before the
// power-off (and a batch that wrote nothing opens no folder), and a failed row says why
// from its pop-up menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>

#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

class TRecordingPowerOff : public vek::TPowerOff {
public:
    void PowerOff() override { ++Calls; }
    int Calls = 0;
};

// The process's file-size limit for the scope, SIGXFSZ ignored: a write past the limit
// fails with EFBIG, as on a full disk, instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

fs::path MakeClip(const fs::path& path, double seconds)
{
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = seconds;
    WriteMediaFixture(path, media);
    return path;
}

class MainWindowProgressTest : public ::testing::Test {
protected:
    vek::TMainWindow& Show(const std::vector<fs::path>& clips)
    {
        rig_.PowerOff = powerOff_;
        vek::TMainWindow& w = rig_.Show();
        DropFiles(w.lvFiles(), clips);
        EXPECT_TRUE(rig_.WaitSources());
        return w;
    }

    TWindowRig rig_;
    std::shared_ptr<TRecordingPowerOff> powerOff_ = std::make_shared<TRecordingPowerOff>();
};

TEST_F(MainWindowProgressTest, ABatchThatRunsToItsEndOpensTheFolderAndAsksOnceForThePowerOff)
{
    vek::TMainWindow& w = Show({MakeClip(rig_.Dir() / "one.mpg", 1.0), MakeClip(rig_.Dir() / "two.mpg", 1.0)});
    ASSERT_EQ(w.lvFiles().RowCount(), 2);
    vek::TProgressDialog& dialog = w.ProgressDialog();
    EXPECT_TRUE(dialog.ckShutDown()->isEnabled());
    dialog.ckShutDown()->setChecked(true);
    QString fileLabel;
    QObject::connect(&w.CCAVC(), &vek::TConverterController::progress, &dialog,
                     [&](const vek::TProgressInfo& info) {
                         if (info.TaskIndex == 1)
                             fileLabel = dialog.lblOutput()->text();
                     });
    w.btnStartClick();
    ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return dialog.isVisible() || !w.Batch().Running(); }, 60000));
    ASSERT_TRUE(rig_.WaitBatch());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.BatchCompleted());
    EXPECT_EQ(fileLabel, w.lvFiles().Row(1)->text(0));
    EXPECT_EQ(powerOff_->Calls, 1);
    ASSERT_EQ(rig_.OpenedFolders->Urls().size(), 1u);
    EXPECT_EQ(rig_.OpenedFolders->Urls()[0], QUrl::fromLocalFile(QString::fromStdString(rig_.Out().string())));
}

TEST_F(MainWindowProgressTest, APauseInTheProgressWindowShowsOnTheWindowsButtonsAndStopRunsNoEndAction)
{
    vek::TMainWindow& w = Show({MakeClip(rig_.Dir() / "long.mpg", 10.0)});
    vek::TProgressDialog& dialog = w.ProgressDialog();
    dialog.ckShutDown()->setChecked(true);
    w.btnStartClick();
    ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return !dialog.PreviewFrame().isNull() || !w.Batch().Running(); }, 60000));
    ASSERT_TRUE(dialog.isVisible());
    dialog.btnPause()->click();
    EXPECT_TRUE(w.Batch().Paused());
    EXPECT_FALSE(w.ToolBar().btnPause->isEnabled());
    EXPECT_TRUE(w.ToolBar().btnResume->isEnabled());
    // And the other way round: the window's Resume shows in the dialog.
    w.ToolBar().btnResume->click();
    EXPECT_FALSE(w.Batch().Paused());
    EXPECT_TRUE(dialog.btnPause()->isEnabled());
    EXPECT_FALSE(dialog.btnResume()->isEnabled());

    w.ToolBar().btnStop->click();
    ASSERT_TRUE(rig_.WaitBatch());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.BatchCompleted());
    EXPECT_EQ(powerOff_->Calls, 0);
    EXPECT_TRUE(rig_.OpenedFolders->Urls().empty());
}

// Rows fail at their first picture (no file can grow from then on): the batch still ends
// with every row ended, so the power-off stays; the progress window names the failed rows
// and counts down first. The output folder opens only when a row wrote its file.
TEST_F(MainWindowProgressTest, FailedRowsAreNamedBeforeThePowerOffAndNothingWrittenOpensNoFolder)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, double>> Clips;
        int FirstFailingTask; // the files stop growing at this task's first picture
        bool KeepOn;          // the user answers the countdown with "Do Not Shut Down"
    };
    const TCase cases[] = {
        {"the last row fails", {{"fine.mpg", 0.5}, {"broken.mpg", 4.0}}, 1, false},
        {"every row fails", {{"first.mpg", 4.0}, {"second.mpg", 4.0}}, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWindowRig rig;
        auto powerOff = std::make_shared<TRecordingPowerOff>();
        rig.PowerOff = powerOff;
        vek::TMainWindow& w = rig.Show();
        std::vector<fs::path> clips;
        for (const auto& [name, seconds] : c.Clips)
            clips.push_back(MakeClip(rig.Dir() / name, seconds));
        DropFiles(w.lvFiles(), clips);
        ASSERT_TRUE(rig.WaitSources());
        ASSERT_EQ(w.lvFiles().RowCount(), 2);
        vek::TProgressDialog& dialog = w.ProgressDialog();
        dialog.ckShutDown()->setChecked(true);

        // The worker waits at each first picture until the window has taken it.
        std::unique_ptr<TFileSizeLimit> limit;
        std::set<int> held;
        QObject::connect(&w.CCAVC(), &vek::TConverterController::previewBitmap, &dialog,
                         [&](int task, const QImage&, int, qint64) {
                             if (task == c.FirstFailingTask && held.insert(task).second) {
                                 std::error_code ec;
                                 const auto written = fs::file_size(w.Batch().OutputNames().at(static_cast<size_t>(task)), ec);
                                 limit = std::make_unique<TFileSizeLimit>(std::max<rlim_t>(ec ? 0 : written, 4096));
                             }
                         });
        w.btnStartClick();
        ASSERT_TRUE(rig.WaitBatch());
        limit.reset();
        ASSERT_EQ(held.size(), 1u);

        const int failed = 2 - c.FirstFailingTask;
        for (int r = 0; r < 2; ++r) {
            const fs::path output = w.Batch().OutputNames().at(static_cast<size_t>(r));
            if (r < c.FirstFailingTask) {
                EXPECT_TRUE(w.lvFiles().Row(r)->FailMessage().isEmpty()) << r;
                const TFullDecode decoded = DecodeWholeFile(output);
                EXPECT_EQ(decoded.Error, "");
                EXPECT_NEAR(decoded.VideoEnd, c.Clips[static_cast<size_t>(r)].second, 0.15);
            } else {
                EXPECT_FALSE(w.lvFiles().Row(r)->FailMessage().isEmpty()) << r;
                EXPECT_FALSE(fs::exists(output)) << output;
            }
        }
        // The folder opened only where a file was written.
        EXPECT_EQ(rig.OpenedFolders->Urls().size(), c.FirstFailingTask > 0 ? 1u : 0u);

        // The computer stays on for now: the window names the failed rows and counts down.
        EXPECT_EQ(powerOff->Calls, 0);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.BatchCompleted());
        QLabel* notice = dialog.lblEndNotice();
        ASSERT_TRUE(notice->isVisible());
        EXPECT_TRUE(dialog.PowerOffTimer()->isActive());
        const QString rows = failed == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(failed);
        const QString text = notice->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The computer shuts down in 60 s: ") + rows + QStringLiteral(" failed.\n")))
            << text.toStdString();
        const QStringList lines = text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 1 + failed) << text.toStdString();
        for (int r = c.FirstFailingTask; r < 2; ++r) {
            const QString caption = vek::TProgressDialog::ShortCaption(w.lvFiles().Row(r)->text(0));
            EXPECT_TRUE(lines[1 + r - c.FirstFailingTask].startsWith(caption + QStringLiteral(": "))) << text.toStdString();
        }
        EXPECT_EQ(dialog.btnCancel()->text(), QStringLiteral("Do Not Shut Down"));
        // The notice is drawn: its place in the window holds more than its background.
        const QImage shown = dialog.grab().toImage();
        const QRect place = notice->geometry().intersected(shown.rect());
        ASSERT_FALSE(place.isEmpty());
        std::set<QRgb> colours;
        for (int y = place.top(); y <= place.bottom(); y += 2)
            for (int x = place.left(); x <= place.right(); x += 2)
                colours.insert(shown.pixel(x, y));
        EXPECT_GT(colours.size(), 1u);

        // The countdown's seconds, one tick at a time (the test ticks, not the clock).
        dialog.PowerOffTimer()->stop();
        for (int s = 1; s < vek::TProgressDialog::PowerOffDelaySeconds; ++s)
            dialog.PowerOffTick();
        EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The computer shuts down in 1 s: ") + rows)) << notice->text().toStdString();
        EXPECT_EQ(powerOff->Calls, 0);
        if (c.KeepOn) {
            QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
            dialog.PowerOffTick(); // a late tick changes nothing
            EXPECT_EQ(powerOff->Calls, 0);
        } else {
            dialog.PowerOffTick();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(powerOff->Calls, 1);
        }
        EXPECT_TRUE(w.ToolBar().btnStart->isEnabled());
    }
}

TEST_F(MainWindowProgressTest, AFailedRowSaysWhyFromItsPopupMenu)
{
    vek::TMainWindow& w = rig_.Show();
    w.lvFiles().AddRow({QStringLiteral("/videos/broken.avi")});
    w.lvFiles().AddRow({QStringLiteral("/videos/fine.avi")});
    w.lvFiles().Row(0)->SetFailMessage(QStringLiteral("Invalid data found when processing input"));
    vek::TMainMenus& m = w.Menus();

    w.lvFiles().SelectRow(1);
    m.suiPopupMenu1->popup(QPoint(20, 20));
    EXPECT_FALSE(m.FailMessage1->isVisible());
    m.suiPopupMenu1->hide();

    w.lvFiles().SelectRow(0);
    m.suiPopupMenu1->popup(QPoint(20, 20));
    EXPECT_TRUE(m.FailMessage1->isVisible());
    EXPECT_TRUE(m.FailMessage1->isEnabled());
    EXPECT_EQ(m.FailMessage1->text(), QStringLiteral("Why Did It &Fail?"));
    m.suiPopupMenu1->hide();
    TBoxSeen seen;
    TOnNextModal box([&](QWidget* modal) {
        seen = Read(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    m.FailMessage1->trigger();
    ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return box.Seen() == 1; }, 10000));
    EXPECT_EQ(seen.Caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.Text, QStringLiteral("/videos/broken.avi\n\nInvalid data found when processing input"));
    EXPECT_EQ(seen.Icon, QMessageBox::Warning);
    // The row's tooltip says the same.
    EXPECT_EQ(w.lvFiles().Row(0)->toolTip(1), QStringLiteral("Invalid data found when processing input"));
}

} // namespace
} // namespace vektest

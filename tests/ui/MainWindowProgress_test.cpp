// The progress window in the main window's batches: it opens with the batch and shows its
// items, a pause there shows on the window's own buttons, the end of a batch that ran to
// its end opens the output folder and asks once for the power-off (a recording stand-in),
// a stopped batch does neither, and a failed row says why from its pop-up menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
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

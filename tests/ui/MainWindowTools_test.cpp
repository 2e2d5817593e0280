// The main window's ways into the session's log (Tools > Log) and the file information of
// the selected row (the list's pop-up menu).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>
#include <thread>

#include "app/ui/bridge/TLogCollector.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/dialogs/TFileInfoDialog.h"
#include "app/ui/dialogs/TLogWindow.h"
#include "app/ui/dialogs/TProgressDialog.h"
#include "app/ui/bridge/TPowerOff.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/skin/ThemeManager.h"
#include "media/FFLogger.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// The dispatcher is installed before the window is built, and the window is shown and exposed
// before each test. TearDown undoes these in reverse: window first, then the theme, the logger
// flag and finally the dispatcher.
class MainWindowToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        // The returned shared pointer is kept for the fixture's whole lifetime.
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        // Placed in the settings folder, so it is removed together with the settings.
        setup.MountsFile = (settings_.Dir() / "mounts").string();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        window_.reset();
        vek::TThemeManager::Apply(0);
        vek::FFLogger().TriggerEventInMainThread = true;
        // Runs after window_.reset(), so the window is gone before the dispatcher is unset.
        vek::SetMainThreadDispatcher(nullptr);
    }

    TTestSettings settings_;
    // Declared before window_ and so destroyed after it, even if TearDown does not run.
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TMainWindow> window_;
};

TEST_F(MainWindowToolsTest, ToolsLogShowsTheSessionsLinesFromWorkers)
{
    // Logged before the window opens: the log holds the whole session.
    std::thread([] { vek::FFLogger().Log(nullptr, vek::llError, "before the log window opened"); }).join();
    // The log window must already hold the line logged from a worker thread before it was opened.
    window_->Menus().Log1->trigger();
    // The log window is looked up among the main window's children, so it must be parented to the
    // main window.
    auto* log = window_->findChild<vek::TLogWindow*>();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(log->isModal());
    // The spy is created only after the window opens. The check passes if linesAdded arrives
    // within five seconds or has already been recorded.
    QSignalSpy added(&window_->LogCollector(), &vek::TLogCollector::linesAdded);
    ASSERT_TRUE(added.wait(5000) || !added.isEmpty());
    EXPECT_TRUE(log->mmoLog()->toPlainText().endsWith(QStringLiteral("before the log window opened")));
    // The thread is joined before waiting, so the line has been logged by the time the spy starts
    // waiting.
    std::thread([] { vek::FFLogger().Log(nullptr, vek::llWarning, "while it is open"); }).join();
    ASSERT_TRUE(added.wait(5000));
    EXPECT_TRUE(log->mmoLog()->toPlainText().endsWith(QStringLiteral("while it is open")));
    // A screenshot is saved only when VEK_SCREENSHOT_DIR is set; otherwise this step is skipped.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        log->grab().save(shots + QStringLiteral("/log-window.png"));
    }
    // The same window again.
    log->close();
    // Triggering Log again after closing must show the same window again: exactly one TLogWindow
    // child, and the old pointer becomes visible.
    window_->Menus().Log1->trigger();
    EXPECT_EQ(window_->findChildren<vek::TLogWindow*>().size(), 1);
    EXPECT_TRUE(log->isVisible());
}

// The second row points at a real 320 by 240 clip and the first row has no source file. The
// information dialog must describe the clip for the second row and stay empty for the first.
TEST_F(MainWindowToolsTest, VideoInformationDescribesTheSelectedRowsSource)
{
    TTempDir dir("vektools");
    const std::filesystem::path clip = dir / "clip.mkv";
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.Width = 320;
    media.Video.Height = 240;
    media.Audio.Codec = "mp2";
    WriteMediaFixture(clip, media);
    vek::TFileList& list = window_->lvFiles();
    list.AddRow({QStringLiteral("DVD Title 1")});
    // Only this row's record gets a SourceFile; the DVD title row keeps an empty one.
    list.AddRow({QString::fromStdString(clip.string())})->Record.SourceFile = clip.string();
    list.SelectRow(1);

    QString resolution;
    QString description;
    // The dialog may fill its fields after it opens. The handler waits up to 20 seconds for
    // informationShown while the resolution box is empty, then records both fields and accepts. An
    // ASSERT here leaves only the lambda, not the test.
    TOnNextModal act([&](QWidget* modal) {
        auto* info = qobject_cast<vek::TFileInfoDialog*>(modal);
        ASSERT_NE(info, nullptr);
        if (info->edtResloution()->text().isEmpty()) {
            QSignalSpy shown(info, &vek::TFileInfoDialog::informationShown);
            shown.wait(20000);
        }
        resolution = info->edtResloution()->text();
        description = info->mmoDescription()->toPlainText();
        info->accept();
    });
    // The pop-up menu is opened to check the Information item's enabled state, then hidden. The
    // action is triggered directly so the test does not depend on clicking the menu.
    window_->Menus().suiPopupMenu1->popup(QPoint(20, 20));
    EXPECT_TRUE(window_->Menus().Infomation1->isEnabled());
    window_->Menus().suiPopupMenu1->hide();
    window_->Menus().Infomation1->trigger();
    EXPECT_EQ(act.Seen(), 1);
    EXPECT_EQ(resolution, QStringLiteral("320x240"));
    EXPECT_TRUE(description.contains(QStringLiteral("320x240")));

    // A DVD title has no source file: nothing to show.
    list.SelectRow(0);
    // Unlike the handler above, this one does not wait, because a row without a source file has
    // nothing to load.
    TOnNextModal empty([&](QWidget* modal) {
        auto* info = qobject_cast<vek::TFileInfoDialog*>(modal);
        ASSERT_NE(info, nullptr);
        resolution = info->edtResloution()->text();
        description = info->mmoDescription()->toPlainText();
        info->accept();
    });
    window_->Menus().Infomation1->trigger();
    EXPECT_EQ(empty.Seen(), 1);
    EXPECT_TRUE(resolution.isEmpty());
    EXPECT_TRUE(description.isEmpty());
}

} // namespace
} // namespace vektest

namespace vektest {
namespace {

// Counts PowerOff calls without doing anything else, so the test can check that merely building
// the window never calls it.
class TNeverPowerOff : public vek::TPowerOff {
public:
    void PowerOff() override { ++Calls; }
    int Calls = 0;
};

// For each case, one progress dialog per window, parented to it. Its shut-down box is enabled only
// when the setup supplies a PowerOff.
TEST(MainWindowProgressDialog, OneDialogWhoseShutDownBoxNeedsThePowerOffOfTheSetup)
{
    UiApp();
    TTestSettings settings;
    struct TCase {
        bool WithPowerOff;
    };
    for (const TCase c : {TCase{false}, TCase{true}}) {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings.Path();
        setup.MountsFile = (settings.Dir() / "mounts").string();
        // Created in both cases, so Calls can be checked even when the object is not passed to the
        // setup.
        auto powerOff = std::make_shared<TNeverPowerOff>();
        if (c.WithPowerOff)
            setup.PowerOff = powerOff;
        vek::TMainWindow window(setup);
        vek::TProgressDialog& dialog = window.ProgressDialog();
        // A second call must return the same object, so the window keeps a single progress dialog.
        EXPECT_EQ(&window.ProgressDialog(), &dialog);
        EXPECT_EQ(dialog.parent(), &window);
        EXPECT_EQ(dialog.ckShutDown()->isEnabled(), c.WithPowerOff);
        EXPECT_EQ(powerOff->Calls, 0);
    }
}

} // namespace
} // namespace vektest

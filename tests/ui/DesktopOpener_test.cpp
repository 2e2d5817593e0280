// Opening a folder or a web address on a desktop that has no program for it: the window says
// so in a warning instead of doing nothing, and says nothing when the desktop took it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "app/core/GlobalObject.h"
#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/bridge/TQtMainThreadDispatcher.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "app/ui/skin/ThemeManager.h"
#include "media/FFLogger.h"
#include "tests/ui/MessageBoxShowing.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        // The dispatcher is kept for the whole test and cleared again in TearDown through
        // SetMainThreadDispatcher(nullptr).
        dispatcher_ = vek::TQtMainThreadDispatcher::Install();
        // Switched off while the window lives and set back to true in TearDown.
        vek::FFLogger().TriggerEventInMainThread = false;
        // Written before the window is built, so the output area's Open button points at the same
        // out folder that the Open case expects.
        settings_.Set("OutPutDir", (settings_.Dir() / "out").string());
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        // The installed hook captures this and asked_, so it is removed first, before the window
        // and the fixture go away.
        vek::SetDesktopOpen(nullptr);
        window_.reset();
        // Resets the theme after the window is gone, so the next test starts from the same theme.
        vek::TThemeManager::Apply(0);
        vek::SetMainThreadDispatcher(nullptr);
        vek::FFLogger().TriggerEventInMainThread = true;
    }
    // The desktop answers every address with accept; what it was asked is kept.
    void Desktop(bool accept)
    {
        // Each call appends the address it was given, so asked_ must be cleared before each case,
        // as the loop does.
        vek::SetDesktopOpen([this, accept](const QUrl& url) {
            asked_.push_back(url);
            return accept;
        });
    }

    TTestSettings settings_;
    std::shared_ptr<vek::TQtMainThreadDispatcher> dispatcher_;
    std::unique_ptr<vek::TMainWindow> window_;
    std::vector<QUrl> asked_;
};

// Each action is run once with a desktop that refuses and once with one that accepts. Only the
// refusal may raise a box, and that box must carry the case's warning text.
TEST_F(DesktopOpenerTest, AnAddressNoProgramTakesIsSaidInAWarning)
{
    struct TCase {
        const char* What;
        std::function<void(vek::TMainWindow&)> Act;
        QUrl Url;
        QString Text;
    };
    // The same out folder that SetUp stored under OutPutDir.
    const QString out = QString::fromStdString((settings_.Dir() / "out").string());
    const QString help = QString::fromStdString(vek::GlobalObject()->HelpUrl());
    const TCase cases[] = {
        {"Help", [](vek::TMainWindow& w) { w.Menus().Help2->trigger(); }, QUrl(help),
         QStringLiteral("Cannot open ") + QUrl(help).toLocalFile() + QStringLiteral(": no program was found to show it.")},
        {"Open", [](vek::TMainWindow& w) { QTest::mouseClick(w.OutputArea().btnOpen(), Qt::LeftButton); },
         QUrl::fromLocalFile(out), QStringLiteral("Cannot open the folder ") + out + QStringLiteral(": no file manager was found to show it.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The refusal runs first and the acceptance second, each with a fresh hook and a fresh box
        // watcher.
        for (const bool accept : {false, true}) {
            asked_.clear();
            Desktop(accept);
            std::vector<TBoxSeen> seen;
            // Each modal that opens is read and then closed, so any modal loop returns and the
            // action below can finish.
            TOnNextModal box([&](QWidget* modal) {
                seen.push_back(Read(modal));
                modal->close();
            });
            c.Act(*window_);
            // One action must ask the desktop exactly once, whatever its answer.
            ASSERT_EQ(asked_.size(), 1u);
            EXPECT_EQ(asked_[0], c.Url);
            if (accept) {
                // A box would be open by now; none may be.
                EXPECT_FALSE(MessageBoxShowing());
                EXPECT_TRUE(seen.empty());
                continue;
            }
            // The warning may appear after the action returns, so the test waits up to 5000 ms for
            // the watcher to see it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
            EXPECT_EQ(seen[0].Caption, QStringLiteral("Warning"));
            EXPECT_EQ(seen[0].Text, c.Text);
            EXPECT_EQ(seen[0].Icon, QMessageBox::Warning);
        }
    }
}

} // namespace
} // namespace vektest

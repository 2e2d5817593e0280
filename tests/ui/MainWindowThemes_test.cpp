// Every theme on the whole main window, its menus, its profile list and its dialogs: no
// style sheet warning while they are polished and drawn, and the theme's colours where the
// window shows them.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/mainwindow/TSkinMenu.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Polishes and draws widget and everything in it.
void Draw(QWidget* widget)
{
    // Polishing every child applies the style sheet to each widget, which is when a style sheet
    // warning would be printed. grab() then paints the whole tree.
    widget->ensurePolished();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->ensurePolished();
    widget->grab();
}

// One run for each theme index. TearDown applies theme 0 again, because the window applies the
// theme from "skinIndex" for the whole application.
class MainWindowThemes : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { UiApp(); }
    void TearDown() override { vek::TThemeManager::Apply(0); }
};

TEST_P(MainWindowThemes, TheWholeWindowTakesTheThemeWithoutAWarning)
{
    const int theme = GetParam();
    TTestSettings settings;
    settings.Set("skinIndex", std::to_string(theme));
    // Collects Qt messages from here to the end of the test, which includes the window's
    // destruction when the block below closes.
    TQtMessages messages;
    {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings.Path();
        // On the stack inside the block, so it is destroyed before the warnings are checked at the
        // end.
        vek::TMainWindow window(setup);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.lvFiles().AddRow({QStringLiteral("DVD Title 1")});
        window.lvFiles().AddRow({QStringLiteral("DVD Title 2")});
        Draw(&window);
        vek::TMainMenus& m = window.Menus();
        // Each menu is popped up so it is polished and laid out as when it is shown, then drawn
        // and hidden before the next one.
        for (QMenu* menu : {m.File1, m.Edit2, m.Tools1, m.Help1, m.Skin->Skin1(), m.suiPopupMenu1, m.suiPopupMenuAddDVD}) {
            menu->popup(QPoint(10, 10));
            Draw(menu);
            menu->hide();
        }
        vek::TProfileDropDown* dropDown = window.ProfileArea().DropDown();
        // The first call opens the list window so it can be drawn; the second closes it again.
        dropDown->ToggleList();
        Draw(dropDown->ListWindow());
        dropDown->ToggleList();
        // The handler draws the next modal widget and rejects it, so the modal call that opened it
        // returns. Seen() must then be 1, proving the dialog actually opened.
        TOnNextModal about([](QWidget* modal) {
            Draw(modal);
            qobject_cast<QDialog*>(modal)->reject();
        });
        m.About->trigger();
        EXPECT_EQ(about.Seen(), 1);
        TOnNextModal dialog([](QWidget* modal) {
            Draw(modal);
            qobject_cast<QDialog*>(modal)->reject();
        });
        window.btnSettingsClick();
        EXPECT_EQ(dialog.Seen(), 1);

        EXPECT_EQ(vek::TThemeManager::Current(), theme);
        const QImage image = window.grab().toImage();
        // Point (1, 1) of the central widget, given in window coordinates, shows the window
        // background and so must carry the theme's Window colour.
        const QPoint gap = window.centralWidget()->mapTo(&window, QPoint(1, 1));
        EXPECT_EQ(image.pixelColor(gap), vek::TThemeManager::Palette(theme).color(QPalette::Window));
    }
    EXPECT_EQ(messages.SheetWarnings(), std::vector<std::string>{});
}

// Range(0, 7) yields themes 0 to 6. Spaces are removed from the theme names because gtest
// parameter names may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, MainWindowThemes, ::testing::Range(0, 7), [](const auto& info) {
    return vek::TThemeManager::Names()[info.param].remove(QLatin1Char(' ')).toStdString();
});

} // namespace
} // namespace vektest

// Pictures of the windows for people to look at (scripts/screenshots.sh): the main window in
// every theme, its open profile list, the profile settings dialog, the About box and the
// cover. Skipped unless VEK_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "app/core/GlobalObject.h"
#include "app/ui/dialogs/TAboutDialog.h"
#include "app/ui/dialogs/TCoverWindow.h"
#include "app/ui/dialogs/TProfileSettingsDialog.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "platform/ProgramFolder.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Returns the folder named by VEK_SCREENSHOT_DIR and creates it, with any missing parents, when it
// is set. An empty result is how the test knows to skip.
QString ScreenshotFolder()
{
    const QString dir = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// A few rows as a DVD gives them, so the list is not empty in the picture.
void AddSampleRows(vek::TFileList& list)
{
    // Each row gives five texts for the first five columns. The sixth header, Progress, gets no
    // text. The texts go in as they stand, leading spaces included.
    const char* rows[][5] = {
        {"DVD Title 1", "   1:32:05", "   1:32:05", "   720 x 576", "   MPEG-2"},
        {"DVD Title 2", "   0:03:12", "   0:03:12", "   720 x 576", "   MPEG-2"},
        {"DVD Title 3", "   0:00:48", "   0:00:48", "   720 x 576", "   MPEG-2"},
    };
    list.setHeaderLabels({QStringLiteral("Source"), QStringLiteral("Duration"), QStringLiteral("Trim Length"),
                          QStringLiteral("Frame Size"), QStringLiteral("Video Format"), QStringLiteral("Progress")});
    // One width per header label. The loop below runs over exactly six entries, so this array and
    // the label list must stay the same length.
    const int widths[] = {120, 70, 70, 70, 100, 55};
    for (int i = 0; i < 6; ++i)
        list.setColumnWidth(i, widths[i]);
    for (const auto& row : rows) {
        QStringList texts;
        for (const char* text : row)
            texts << QString::fromUtf8(text);
        list.AddRow(texts);
    }
    // Row index 2, the third row, is unchecked and row 0 is selected, so every picture shows a
    // checked row, an unchecked row and a selected row.
    list.Row(2)->SetChecked(false);
    list.SelectRow(0);
}

TEST(Screenshots, MainWindowInEveryTheme)
{
    const QString dir = ScreenshotFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEK_SCREENSHOT_DIR=folder to write the pictures";
    UiApp();
    // The window reads its settings from this temporary file, whose path reaches it through
    // setup.SettingsPath.
    TTestSettings settings;
    settings.Set("OutPutDir", "/home/user/mivora");
    settings.Set("volume", "90");
    vek::TMainWindowSetup setup;
    setup.SettingsPath = settings.Path();
    vek::TMainWindow window(setup);
    window.show();
    // Grabbing before the window is exposed could give an empty or half-drawn picture, so the test
    // stops here if exposure never comes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    AddSampleRows(window.lvFiles());
    const QStringList names = vek::TThemeManager::Names();
    for (int i = 0; i < names.size(); ++i) {
        // processEvents lets the newly applied theme repaint before the grab. The file name is the
        // theme's name in lower case with spaces turned to hyphens; a theme called "Dark Blue" is
        // saved as main-window-dark-blue.png.
        vek::TThemeManager::Apply(i);
        QCoreApplication::processEvents();
        QString file = names[i].toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
        EXPECT_TRUE(window.grab().save(dir + QStringLiteral("/main-window-%1.png").arg(file)));
    }
    // Theme 0 is put back so the dialogs and the cover below are drawn in it.
    vek::TThemeManager::Apply(0);
    QCoreApplication::processEvents();

    // The profile list opened below its box, drawn into the window's picture where it shows.
    vek::TProfileDropDown* dropDown = window.ProfileArea().DropDown();
    // The open list is its own window, so window.grab() does not contain it. Its top-left corner
    // is mapped from screen to window coordinates and its own grab is painted there.
    dropDown->ToggleList();
    QWidget* list = dropDown->ListWindow();
    QImage withList = window.grab().toImage();
    {
        // The painter lives in this inner scope so it has finished with withList before the image
        // is saved below.
        QPainter painter(&withList);
        painter.drawPixmap(window.mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
    }
    // The second toggle closes the list again before the dialogs open.
    dropDown->ToggleList();
    EXPECT_TRUE(withList.save(dir + QStringLiteral("/main-window-profile-list.png")));

    // The dialog is parented to the main window and grabbed only once it is exposed, then hidden
    // before the next dialog opens.
    vek::TProfileSettingsDialog settingsDialog(*vek::GlobalObject(), &window);
    settingsDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settingsDialog));
    EXPECT_TRUE(settingsDialog.grab().save(dir + QStringLiteral("/profile-settings.png")));
    settingsDialog.hide();

    vek::TAboutDialog about(*vek::GlobalObject(), &window);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_TRUE(about.grab().save(dir + QStringLiteral("/about.png")));
    about.hide();

    vek::TCoverWindow cover(vek::ProgramFolder());
    cover.show();
    EXPECT_TRUE(cover.grab().save(dir + QStringLiteral("/cover.png")));
}

} // namespace
} // namespace vektest

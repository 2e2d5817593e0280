// The profile area of the main window: the drop-down built at show and its choice loading the
// panel and the window's selected profile, "Default", the collapse flags saved at close and
// before the profile settings dialog, and that dialog made once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/core/AppSettings.h"
#include "app/ui/dialogs/TProfileSettingsDialog.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileBox.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "app/ui/widgets/TProfileListView.h"
#include "app/ui/skin/ThemeManager.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

class MainProfileAreaTest : public ::testing::Test {
protected:
    void SetUp() override { UiApp(); }
    void TearDown() override
    {
        window_.reset();
        vek::TThemeManager::Apply(0);
    }
    vek::TMainWindow& Show()
    {
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    vek::TProfileDropDown& DropDown() { return *window_->ProfileArea().DropDown(); }
    vek::TParameterPanel& Panel() { return *window_->ProfileArea().Panel(); }
    // The list row of a text; -1 when not shown.
    int RowOf(const std::string& text) { return DropDown().Rows().IndexOf(text); }
    void ClickRow(int p, int x = 60)
    {
        vek::TProfileListView* view = DropDown().ListView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, view->RowRect(p).center().y()));
    }
    std::string Key(const std::string& section, const std::string& key)
    {
        return settings_.Ini().ReadString(section, key, "<none>");
    }

    TTestSettings settings_;
    std::unique_ptr<vek::TMainWindow> window_;
};

TEST_F(MainProfileAreaTest, TheShowBuildsTheDropDownAndLoadsTheStoredProfile)
{
    settings_.Set("FormatCode", "2");
    settings_.Set("FormatName", "Apple iPod Video H.264 Movie (*.mp4)");
    vek::TMainWindow& w = Show();
    EXPECT_EQ(DropDown().BoxText(), QStringLiteral("Apple iPod Video H.264 Movie (*.mp4)"));
    EXPECT_EQ(Panel().Code(), 2);
    EXPECT_EQ(w.SelectedFormatCode, "2");
    EXPECT_EQ(w.SelectedFormatName, "Apple iPod Video H.264 Movie (*.mp4)");
    EXPECT_GT(Panel().Control(vek::ppVideoSize)->count(), 0);
}

TEST_F(MainProfileAreaTest, ChoosingAProfileLoadsThePanelAndBecomesTheWindowsProfile)
{
    vek::TMainWindow& w = Show();
    ASSERT_EQ(Panel().Code(), 1);
    QTest::mouseClick(DropDown().ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(DropDown().IsListVisible());
    // Open the first collapsed category other than the selected profile's, then take its
    // first profile.
    int header = -1;
    for (int p = 0; p < DropDown().Rows().Count(); ++p) {
        const vek::TItemInfo& info = DropDown().Rows().Row(p).Info;
        if (info.IsCategory && info.Collapsed && info.Code != 0) {
            header = p;
            break;
        }
    }
    ASSERT_GE(header, 0);
    ClickRow(header, 8); // the glyph column opens it
    ASSERT_FALSE(DropDown().Rows().Row(header).Info.Collapsed);
    const vek::TProfileListRow row = DropDown().Rows().Row(header + 1);
    ASSERT_TRUE(row.Info.IsProfile);
    ClickRow(header + 1);
    EXPECT_FALSE(DropDown().IsListVisible());
    EXPECT_EQ(Key("settings", "FormatCode"), std::to_string(row.Info.Code));
    EXPECT_EQ(Key("settings", "FormatName"), row.Text);
    EXPECT_EQ(Panel().Code(), row.Info.Code);
    EXPECT_EQ(w.SelectedFormatCode, std::to_string(row.Info.Code));
    EXPECT_EQ(w.SelectedFormatName, row.Text);
}

// A profile shown for the first time shows the format file's defaults and stores them, so a
// conversion reads what the panel shows; Default puts them back after a change.
TEST_F(MainProfileAreaTest, AFreshProfileStoresItsDefaultsAndDefaultPutsThemBack)
{
    Show();
    const std::string section = "formatInfo" + std::to_string(Panel().Code());
    QComboBox* size = Panel().Control(vek::ppVideoSize);
    const QString shown = size->currentText();
    EXPECT_EQ(shown, QStringLiteral("320x240"));
    EXPECT_EQ(Key(section, "paraVideoSize"), shown.toStdString());
    EXPECT_EQ(Key(section, "paraVideoEncoder"), "libx264");
    EXPECT_EQ(Key(section, "paraVolume"), "256"); // "100%"
    EXPECT_EQ(Panel().Control(vek::ppVolume)->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(Key(section, "paraAudioBitRate"), Panel().Control(vek::ppAudioBitRate)->currentText().toStdString());

    size->setFocus();
    QTest::keyClick(size, Qt::Key_Down);
    ASSERT_NE(size->currentText(), shown);
    EXPECT_EQ(Key(section, "paraVideoSize"), size->currentText().toStdString());
    QPushButton* button = window_->ProfileArea().btnDefault();
    EXPECT_EQ(button->text(), QStringLiteral("Default"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(size->currentText(), shown);
    EXPECT_EQ(Key(section, "paraVideoSize"), shown.toStdString());
}

TEST_F(MainProfileAreaTest, CloseSavesTheCollapseFlags)
{
    Show();
    EXPECT_FALSE(settings_.Ini().SectionExists("lstformat"));
    window_->close();
    const std::vector<std::string> keys = settings_.Ini().ReadSection("lstformat");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "0");
}

TEST_F(MainProfileAreaTest, SettingsOpensTheDialogOnceAfterSavingTheCollapseFlags)
{
    vek::TMainWindow& w = Show();
    std::vector<QWidget*> dialogs;
    bool flagsSavedFirst = false;
    TOnNextModal cancel([&](QWidget* modal) {
        dialogs.push_back(modal);
        flagsSavedFirst = settings_.Ini().SectionExists("lstformat");
        auto* dialog = qobject_cast<vek::TProfileSettingsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    cancel.Repeat();
    w.Menus().Settings1->setVisible(true); // hidden in the menu; its button is hidden too
    w.Menus().Settings1->trigger();
    w.Menus().Settings1->trigger();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], dialogs[1]);
    EXPECT_TRUE(flagsSavedFirst);
}

TEST_F(MainProfileAreaTest, AProfileChosenInTheSettingsDialogBecomesTheWindowsOnOk)
{
    vek::TMainWindow& w = Show();
    TOnNextModal choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TProfileSettingsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The stored choice changes under the dialog, as a profile chosen in its list writes on OK.
        settings_.Set("FormatCode", "2");
        settings_.Set("FormatName", "Apple iPod Video H.264 Movie (*.mp4)");
        dialog->DropDown()->Build();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    w.Menus().Settings1->setVisible(true);
    w.Menus().Settings1->trigger();
    EXPECT_EQ(choose.Seen(), 1);
    EXPECT_EQ(DropDown().BoxText(), QStringLiteral("Apple iPod Video H.264 Movie (*.mp4)"));
    EXPECT_EQ(Panel().Code(), 2);
    EXPECT_EQ(w.SelectedFormatCode, "2");
}

} // namespace
} // namespace vektest

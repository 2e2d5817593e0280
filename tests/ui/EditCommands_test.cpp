// The window's Trim, Crop, "Video Effect & Water Mark" and Preference commands open their
// dialogs on the selected row, and what OK does there reaches the row's record and the
// settings file.
#include <QAction>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "app/ui/dialogs/TCropDialog.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "app/ui/dialogs/TTrimDialog.h"
#include "app/ui/dialogs/TWaterMarkDialog.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/skin/ThemeManager.h"
#include "tests/ui/EditDialogSupport.h"

namespace vektest {
namespace {

// Builds a real main window on fresh settings, with a mounts file beside them and one row for a
// one-second clip.
class EditCommandsTest : public EditDialogTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, and TearDown mirrors it by destroying the window before the
        // base teardown.
        EditDialogTest::SetUp();
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        setup.MountsFile = (settings_.Dir() / "mounts").string();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        clip_ = Clip("row.mp4", 1.0);
        vek::TFileRowItem* row = window_->lvFiles().AddRow({QString::fromStdString(clip_)});
        // AddRow is given only the row's text, so the record's source file is set by hand.
        row->Record.SourceFile = clip_;
    }
    void TearDown() override
    {
        window_.reset();
        vek::TThemeManager::Apply(0);
        EditDialogTest::TearDown();
    }
    // Row 0 is the only row that SetUp adds.
    vek::TFileRowItem& Row() { return *window_->lvFiles().Row(0); }

    TTestSettings settings_;
    std::unique_ptr<vek::TMainWindow> window_;
    std::string clip_;
};

// No row is selected here, so the watcher must count no modal at all.
TEST_F(EditCommandsTest, WithoutASelectedRowTrimOpensNothing)
{
    TOnNextModal seen([](QWidget* modal) { modal->close(); });
    window_->Menus().Trim1->trigger();
    EXPECT_EQ(seen.Seen(), 0);
}

// The four commands run one after another on the same selected row. Each dialog is edited and
// closed with OK, and the effect is then checked on the row or in the settings file.
TEST_F(EditCommandsTest, EachCommandOpensItsDialogOnTheSelectedRow)
{
    window_->lvFiles().SelectRow(0);
    vek::TMainMenus& m = window_->Menus();

    TOnNextModal trim([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TTrimDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // A positive duration shows that the dialog read the row's clip.
        EXPECT_GT(dialog->SourceDuration, 900000);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    m.Trim2->trigger();
    EXPECT_EQ(trim.Seen(), 1);
    // After OK, the trim column shows the clip's length.
    EXPECT_EQ(Row().text(vek::TFileRowItem::TrimColumn), QStringLiteral("   0:00:01"));

    TOnNextModal crop([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TCropDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Three steps up from the stored 0 margin would give 3; here four steps give the 4 checked
        // below.
        dialog->spedUp()->stepBy(4);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    m.Crop1->trigger();
    EXPECT_EQ(crop.Seen(), 1);
    EXPECT_EQ(Row().Record.CropUpView, 4);

    TOnNextModal mark([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TWaterMarkDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->trcBrightness()->setValue(300);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    m.WaterMark1->trigger();
    EXPECT_EQ(mark.Seen(), 1);
    EXPECT_EQ(Row().Record.Brightness, 300);

    TOnNextModal preference([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TPreferenceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->spedCmp()->setValue(64);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    m.Options1->trigger();
    EXPECT_EQ(preference.Seen(), 1);
    // The compression spin box is saved under the key jpgCmp, as text.
    EXPECT_EQ(settings_.Get("jpgCmp"), "64");
}

} // namespace
} // namespace vektest

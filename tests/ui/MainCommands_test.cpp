// The main window's commands: captions, the menus' enabling rules, the check commands,
// removing and clearing rows, the Skin menu, the Help menu's addresses, the output folder
// controls, the About box and Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QRegularExpression>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "app/core/GlobalObject.h"
#include "app/ui/dialogs/TAboutDialog.h"
#include "app/ui/dialogs/TFileInfoDialog.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TOutputDirectoryArea.h"
#include "app/ui/mainwindow/TSkinMenu.h"
#include "app/ui/mainwindow/WindowFit.h"
#include "app/ui/skin/ThemeManager.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Fixture for the main window's commands. Each test gets its own settings file and a mounts file
// path in the same folder, and the window is shown before the test body runs. The theme is global,
// so TearDown sets it back to 0; otherwise a skin chosen in one test would carry into the next.
class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiApp();
        vek::TMainWindowSetup setup;
        setup.SettingsPath = settings_.Path();
        // The window reads mounted discs from this file; BrowsRefusesAFolderOnADisc writes a disc
        // entry into it.
        setup.MountsFile = (settings_.Dir() / "mounts").string();
        window_ = std::make_unique<vek::TMainWindow>(setup);
        window_->show();
        // Waiting for exposure lets visibility and geometry checks see the window as it is on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        window_.reset();
        // Resets the application-wide theme after the window is gone, so each test starts from
        // "Default".
        vek::TThemeManager::Apply(0);
    }

    vek::TMainWindow& W() { return *window_; }
    vek::TMainMenus& M() { return W().Menus(); }
    vek::TFileList& List() { return W().lvFiles(); }

    void AddRows(int n)
    {
        // Captions run "DVD Title 1", "DVD Title 2" and so on; the remove test checks them by
        // these names.
        for (int i = 0; i < n; ++i)
            List().AddRow({QStringLiteral("DVD Title %1").arg(i + 1)});
    }
    std::vector<bool> Checks()
    {
        std::vector<bool> checks;
        for (int i = 0; i < List().RowCount(); ++i)
            checks.push_back(List().Row(i)->Checked());
        return checks;
    }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (int i = 0; i < List().RowCount(); ++i)
            captions.push_back(List().Row(i)->text(0).toStdString());
        return captions;
    }
    // Opens menu as a pop-up (which runs its opening rule) and closes it again.
    static void OpenAndClose(QMenu* menu)
    {
        // A pop-up runs the menu's opening rule, which sets the items' enabled state; hiding it
        // afterwards leaves that state in place for the checks.
        menu->popup(QPoint(20, 20));
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    }
    std::vector<QAction*> EditItems()
    {
        return {M().Crop1, M().Trim1, M().WaterMark1, M().CheckAll1, M().UncheckAll1, M().ReserveCheck1, M().Check1,
                M().Uncheck1};
    }
    // The visible ones: Qt keeps a hidden item disabled whatever the rule says.
    std::vector<QAction*> PopupItems() { return {M().Crop2, M().Trim2, M().WaterMark2, M().Clear2, M().Start2, M().Infomation1}; }
    // Counts the enabled items, so a test can compare the result with the list's full length or
    // with zero.
    static int EnabledCount(const std::vector<QAction*>& items)
    {
        int n = 0;
        for (QAction* item : items)
            n += item->isEnabled() ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the window goes before its settings folder.
    TTestSettings settings_;
    std::unique_ptr<vek::TMainWindow> window_;
};

// Tool buttons are looked up by object name, so renaming an object fails this test. Hidden buttons
// must still exist, and every visible one must carry an icon.
TEST_F(MainCommandsTest, CaptionsAndVisibilityAreTheWindowsOwn)
{
    struct TButton {
        const char* Name;
        const char* Caption;
        bool Visible;
    };
    const TButton buttons[] = {
        {"BtnAddDVD", "&Add DVD", true}, {"btnClear", "&Clear", true},    {"BtnEdit", "&Edit", true},
        {"btnDVDStart", "&Start", true}, {"btnExit", "&Exit", true},      {"btnAdd", "&Add", false},
        {"btnRemove", "&Remove", false}, {"btnSettings", "&Settings", false}, {"btnStart", "&Start", false},
        {"btnStop", "Stop", false},      {"btnPause", "Pause", false},    {"btnResume", "Resume", false},
    };
    for (const TButton& b : buttons) {
        SCOPED_TRACE(b.Name);
        auto* button = W().findChild<QToolButton*>(QLatin1String(b.Name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), b.Caption);
        EXPECT_EQ(button->isVisible(), b.Visible);
        if (b.Visible) {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    // The Start button below the list is a push button, not a tool button, so it is looked up
    // separately.
    auto* below = W().findChild<QPushButton*>(QStringLiteral("btnStartBelow"));
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->text(), QStringLiteral("&Start"));

    struct TItem {
        const char* Name;
        const char* Caption;
        bool Visible;
    };
    // A doubled "&&" in a caption shows as a single "&". Items marked false exist but are hidden.
    const TItem items[] = {
        {"Edit1", "&Add", true},
        {"Remove1", "&Remove", true},
        {"Clear1", "&Clear", true},
        {"Start1", "&Start", true},
        {"Settings1", "Se&ttings", false},
        {"Exit2", "&Exit", true},
        {"Crop1", "&Crop", true},
        {"Trim1", "&Trim", true},
        {"WaterMark1", "&Video Effect && Water Mark", true},
        {"CheckAll1", "&Check All", true},
        {"UncheckAll1", "&Uncheck All", true},
        {"ReserveCheck1", "&Reverse Check", true},
        {"Check1", "C&heck", true},
        {"Uncheck1", "U&ncheck", true},
        {"Options1", "&Preference", true},
        {"Skin11", "Default", true},
        {"Skin21", "Gray", true},
        {"Skin31", "Orange", true},
        {"Skin41", "Purple", true},
        {"Skin51", "Red", true},
        {"Skin61", "Green", true},
        {"Skin71", "Light blue", true},
        {"Help2", "&Help", true},
        {"WebSite1", "&Web Site", true},
        {"SupportandContact1", "&Support and Contact", true},
        {"About", "&About", true},
        {"Log1", "&Log", true},
        {"Crop2", "&Crop", true},
        {"Trim2", "&Trim", true},
        {"WaterMark2", "&Video Effect && Water Mark", true},
        {"AddFiles1", "Add", true},
        {"Remove2", "Remove", false},
        {"Clear2", "Clear", true},
        {"Start2", "Start", true},
        {"Infomation1", "Video Information", true},
        {"AddIFOFiles1", "Add IFO Files", false},
    };
    for (const TItem& i : items) {
        SCOPED_TRACE(i.Name);
        auto* item = W().findChild<QAction*>(QLatin1String(i.Name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().toStdString(), i.Caption);
        EXPECT_EQ(item->isVisible(), i.Visible);
    }
    std::vector<std::string> menus;
    // The object is named AddDVDDriver1, but its title must read "Add DVD Drive".
    for (QMenu* menu : {M().File1, M().Edit2, M().Tools1, M().Help1, M().Skin->Skin1(), M().AddDVDDriver1})
        menus.push_back(menu->title().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&Tools", "&Help", "&Skin", "Add DVD Drive"}));
    EXPECT_EQ(W().OutputArea().btnBrows()->text(), QStringLiteral("Browse..."));
    EXPECT_EQ(W().OutputArea().btnOpen()->text(), QStringLiteral("Open"));
}

TEST_F(MainCommandsTest, EditAndPopupItemsNeedASelectedRow)
{
    struct TCase {
        int Rows;
        int Selected;
        bool Enabled;
    };
    // Four cases: an empty list, rows with none selected (SelectRow(-1)), a middle row selected,
    // and a single selected row.
    for (const TCase& c : {TCase{0, -1, false}, TCase{3, -1, false}, TCase{3, 1, true}, TCase{1, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.Rows) + " rows, selected " + std::to_string(c.Selected));
        List().ClearRows();
        AddRows(c.Rows);
        List().SelectRow(c.Selected);
        // The opposite state first, so that opening must change it.
        for (QAction* item : EditItems())
            item->setEnabled(!c.Enabled);
        for (QAction* item : PopupItems())
            item->setEnabled(!c.Enabled);
        OpenAndClose(M().Edit2);
        OpenAndClose(M().suiPopupMenu1);
        // Eight is the full length of EditItems and six of PopupItems: all or none are enabled.
        EXPECT_EQ(EnabledCount(EditItems()), c.Enabled ? 8 : 0);
        EXPECT_EQ(EnabledCount(PopupItems()), c.Enabled ? 6 : 0);
        // "Add" opens the Add DVD menu and is always there.
        EXPECT_TRUE(M().AddFiles1->isEnabled());
    }
}

TEST_F(MainCommandsTest, ARightClickOnTheListOpensItsPopupAtThePointer)
{
    AddRows(2);
    List().SelectRow(0);
    QWidget* viewport = List().viewport();
    const QPoint local(30, 12);
    // The event carries both the viewport point and its global position; the pop-up must appear at
    // the global one.
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, viewport->mapToGlobal(local));
    QApplication::sendEvent(viewport, &click);
    EXPECT_TRUE(M().suiPopupMenu1->isVisible());
    EXPECT_EQ(M().suiPopupMenu1->pos(), viewport->mapToGlobal(local));
    EXPECT_EQ(EnabledCount(PopupItems()), 6);
    M().suiPopupMenu1->hide();
}

TEST_F(MainCommandsTest, TheEditButtonOpensThePopupBelowItself)
{
    QToolButton* edit = W().ToolBar().BtnEdit;
    QPoint shownAt;
    QWidget* shown = nullptr;
    // In Popup mode the helper catches the pop-up the button opens. It records the pop-up and its
    // position, then hides it so the click returns.
    TOnNextModal close(
        [&](QWidget* popup) {
            shown = popup;
            shownAt = popup->pos();
            popup->hide();
        },
        TOnNextModal::Popup);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(close.Seen(), 1);
    EXPECT_EQ(shown, M().suiPopupMenu1);
    // The pop-up's top edge is the button's bottom edge, both in screen coordinates.
    EXPECT_EQ(shownAt.y(), edit->mapToGlobal(QPoint(0, edit->height())).y());
    // With an empty list its items are disabled, as the opening rule says.
    EXPECT_EQ(EnabledCount(PopupItems()), 0);
}

TEST_F(MainCommandsTest, CheckCommandsSetEveryRowOrTheSelectedOne)
{
    AddRows(3);
    // Rows start checked: with row 1 unchecked, Reverse Check turns {true, false, true} into
    // {false, true, false}.
    List().Row(1)->SetChecked(false);
    M().ReserveCheck1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    M().CheckAll1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
    M().UncheckAll1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    List().SelectRow(2);
    // Check and Uncheck act only on the selected row: row 2, and later row 0.
    M().Check1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    M().CheckAll1->trigger();
    List().SelectRow(0);
    M().Uncheck1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true}));
    // A click on a row's box checks it as the commands do.
    const QRect row = List().visualItemRect(List().Row(0));
    // A point 10 pixels in from the row's left edge hits its check box. Row 0 goes from unchecked
    // to checked, giving all three checked.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
}

TEST_F(MainCommandsTest, RemoveSelectsTheRowThatTookTheRemovedOnesPlace)
{
    AddRows(3);
    List().SelectRow(1);
    // Removing the middle of three rows leaves titles 1 and 3, with the former third row, now at
    // index 1, selected.
    M().Remove1->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"DVD Title 1", "DVD Title 3"}));
    EXPECT_EQ(List().SelectedIndex(), 1);
    M().Remove1->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"DVD Title 1"}));
    EXPECT_EQ(List().SelectedIndex(), 0); // the removed row was the last: the new last row
    List().clearSelection();
    // With no selection Remove changes nothing.
    M().Remove1->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"DVD Title 1"}));
}

TEST_F(MainCommandsTest, ClearEmptiesTheList)
{
    AddRows(4);
    // The toolbar button and the File menu item both empty the list, and the list can be filled
    // again in between.
    QTest::mouseClick(W().ToolBar().btnClear, Qt::LeftButton);
    EXPECT_EQ(List().RowCount(), 0);
    AddRows(2);
    M().Clear1->trigger();
    EXPECT_EQ(List().RowCount(), 0);
}

TEST_F(MainCommandsTest, ChoosingASkinSwitchesTheThemeAndWritesItsPosition)
{
    vek::TSkinMenu& skin = *M().Skin;
    ASSERT_EQ(vek::TThemeManager::Current(), 0);
    OpenAndClose(skin.Skin1()); // no key: "Default", the theme in use, checked
    // Choosing the checked item does nothing.
    skin.Item(0)->trigger();
    EXPECT_EQ(vek::TThemeManager::Current(), 0);
    EXPECT_EQ(settings_.Get("skinIndex"), "<none>");
    EXPECT_TRUE(skin.Item(0)->isChecked());

    // "Orange" is item 2: the theme switches and its index is written.
    skin.Item(2)->trigger();
    EXPECT_EQ(vek::TThemeManager::Current(), 2);
    EXPECT_EQ(settings_.Get("skinIndex"), "2");
    // Exactly one of the seven items is ticked.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(skin.Item(i)->isChecked(), i == 2) << i;
    // The theme's palette is applied application-wide, so the application palette's highlight
    // colour must match it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), vek::TThemeManager::Palette(2).color(QPalette::Highlight));
    EXPECT_TRUE(W().isVisible());

    // Again "Orange": nothing changes, nothing is written.
    settings_.Ini().DeleteKey("settings", "skinIndex");
    skin.Item(2)->trigger();
    EXPECT_EQ(settings_.Get("skinIndex"), "<none>");
    EXPECT_EQ(vek::TThemeManager::Current(), 2);
    EXPECT_TRUE(skin.Item(2)->isChecked());

    skin.Item(6)->trigger();
    EXPECT_EQ(vek::TThemeManager::Current(), 6);
    EXPECT_EQ(settings_.Get("skinIndex"), "6");
}

TEST_F(MainCommandsTest, HelpOpensTheReadmeAndTheOtherItemsTheirAddresses)
{
    // Each recorder catches the URLs opened with its scheme, so nothing is launched: the manual
    // goes to "file" and the other two to "https".
    TUrlRecorder files(QStringLiteral("file"));
    TUrlRecorder web(QStringLiteral("https"));
    M().Help2->trigger();
    M().WebSite1->trigger();
    M().SupportandContact1->trigger();
    const vek::TGlobalObject& global = *vek::GlobalObject();
    // The manual is a file that is there: the README beside the program.
    ASSERT_EQ(files.Urls().size(), 1u);
    const QUrl help = files.Urls()[0];
    EXPECT_EQ(help.toString(QUrl::FullyEncoded).toStdString(), global.HelpUrl());
    ASSERT_TRUE(help.isLocalFile());
    EXPECT_TRUE(QFileInfo(help.toLocalFile()).isFile()) << help.toLocalFile().toStdString();
    EXPECT_EQ(QFileInfo(help.toLocalFile()).fileName(), QStringLiteral("README.md"));
    ASSERT_EQ(web.Urls().size(), 2u);
    EXPECT_EQ(web.Urls()[0].toString().toStdString(), global.WebSiteUrl());
    // The support address is the site address with "support.html" appended.
    EXPECT_EQ(web.Urls()[1].toString().toStdString(), global.WebSiteUrl() + "support.html");
}

TEST_F(MainCommandsTest, AnAddressThatCannotBeOpenedIsSaidInAMessage)
{
    // Without a handler the offscreen desktop opens nothing, as a desktop without a browser.
    struct TCase {
        const char* What;
        QAction* Item;
        std::string HelpUrl; // empty: the program's own
        QString Text;
    };
    // The program's own manual path is taken before any case changes the help URL.
    const QString readme = QUrl(QString::fromStdString(vek::GlobalObject()->HelpUrl())).toLocalFile();
    const std::string missing = (settings_.Dir() / "no manual here.md").string();
    // The missing-manual case points the help URL at a file that does not exist, which gives a
    // different message from having no program to show it. The URL set there stays in the global
    // object, but only the web site case follows.
    const TCase cases[] = {
        {"help", M().Help2, "", QStringLiteral("Cannot open ") + readme + QStringLiteral(": no program was found to show it.")},
        {"missing manual", M().Help2, vek::TGlobalObject::FileUrl(missing),
         QStringLiteral("The manual was not found:\n") + QString::fromStdString(missing)},
        {"web site", M().WebSite1, "",
         QStringLiteral("Cannot open ") + QString::fromStdString(vek::GlobalObject()->WebSiteUrl()) +
             QStringLiteral(": no web browser was found to show it.")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.HelpUrl.empty())
            vek::GlobalObject()->SetHelpUrl(c.HelpUrl);
        std::vector<TBoxSeen> seen;
        TOnNextModal close([&](QWidget* modal) {
            seen.push_back(Read(modal));
            QTest::keyClick(modal, Qt::Key_Return);
        });
        c.Item->trigger();
        // The message may appear after trigger returns, so the test waits up to 5 seconds for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
        EXPECT_EQ(seen[0].Caption, QStringLiteral("Warning"));
        EXPECT_EQ(seen[0].Icon, QMessageBox::Warning);
        EXPECT_EQ(seen[0].Text, c.Text);
    }
}

TEST_F(MainCommandsTest, OpenShowsTheStoredFolderInTheFileBrowser)
{
    TUrlRecorder files(QStringLiteral("file"));
    vek::TOutputDirectoryArea& out = W().OutputArea();
    // Typing into the box writes the setting at once.
    out.edDirectory()->setText(QStringLiteral("/srv/rips"));
    EXPECT_EQ(settings_.Get("OutPutDir"), "/srv/rips"); // every change of the box is written
    // The folder opened is the one in the settings file.
    settings_.Set("OutPutDir", "/srv/elsewhere");
    // Open uses the stored value, not the box, so it opens the folder set just before.
    QTest::mouseClick(out.btnOpen(), Qt::LeftButton);
    ASSERT_EQ(files.Urls().size(), 1u);
    EXPECT_EQ(files.Urls()[0], QUrl::fromLocalFile(QStringLiteral("/srv/elsewhere")));
    // A box of 2 characters or fewer opens nothing.
    out.edDirectory()->setText(QStringLiteral("/a"));
    // The box's text "/a" is also written as the stored value, and a value that short opens
    // nothing, so the count stays at one.
    QTest::mouseClick(out.btnOpen(), Qt::LeftButton);
    EXPECT_EQ(files.Urls().size(), 1u);
}

TEST_F(MainCommandsTest, BrowseStartsAtTheFolderInTheBoxAndAsksForAFolder)
{
    const std::filesystem::path root = settings_.Dir().Path();
    std::filesystem::create_directories(root / "rips");
    struct TCase {
        std::filesystem::path InBox;
        std::filesystem::path Start;
    };
    // The first case starts the picker in the box's folder itself. The second names a folder under
    // "Videos", neither of which exists, so the picker starts at their nearest existing parent,
    // root.
    const TCase cases[] = {
        {root / "rips", root / "rips"},
        // A default folder that nothing was written into yet: its nearest parent.
        {root / "Videos" / "later", root},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.InBox.string());
        W().OutputArea().edDirectory()->setText(QString::fromStdString(c.InBox.string()));
        QString start, prompt, caption;
        TOnNextModal cancel([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            start = dialog->directory().absolutePath();
            prompt = dialog->labelText(QFileDialog::LookIn);
            caption = dialog->windowTitle();
            // The prompt is on screen, not only set.
            bool shown = false;
            // The prompt must be on a visible label, not merely set on the dialog.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                shown = shown || (label->isVisible() && label->text() == prompt);
            EXPECT_TRUE(shown);
            dialog->reject();
        });
        QTest::mouseClick(W().OutputArea().btnBrows(), Qt::LeftButton);
        EXPECT_EQ(cancel.Seen(), 1);
        EXPECT_EQ(start.toStdString(), c.Start.string());
        EXPECT_EQ(prompt, QStringLiteral("Please select an output directory:"));
        EXPECT_EQ(caption, QStringLiteral("Browse"));
        // Browsing must not create the folder named in the box or any of its parents.
        EXPECT_FALSE(std::filesystem::exists(root / "Videos")); // looking creates nothing
    }
}

// Cancelling the picker leaves both the box and the stored value as they were; choosing a folder
// writes both.
TEST_F(MainCommandsTest, BrowsWritesAChosenFolderAndIgnoresACancel)
{
    const std::filesystem::path target = settings_.Dir() / "chosen";
    std::filesystem::create_directories(target);
    vek::TOutputDirectoryArea& out = W().OutputArea();
    out.edDirectory()->setText(QStringLiteral("/srv/rips"));

    QString caption;
    TOnNextModal cancel([&](QWidget* modal) {
        caption = modal->windowTitle();
        ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
        qobject_cast<QFileDialog*>(modal)->reject();
    });
    QTest::mouseClick(out.btnBrows(), Qt::LeftButton);
    EXPECT_EQ(cancel.Seen(), 1);
    EXPECT_EQ(caption, QStringLiteral("Browse"));
    EXPECT_EQ(out.edDirectory()->text(), QStringLiteral("/srv/rips"));
    EXPECT_EQ(settings_.Get("OutPutDir"), "/srv/rips");

    TOnNextModal choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString(target.string()));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
    });
    QTest::mouseClick(out.btnBrows(), Qt::LeftButton);
    EXPECT_EQ(choose.Seen(), 1);
    EXPECT_EQ(out.edDirectory()->text().toStdString(), target.string());
    EXPECT_EQ(settings_.Get("OutPutDir"), target.string());
}

TEST_F(MainCommandsTest, BrowsRefusesAFolderOnADisc)
{
    // The path is made canonical so that it matches the mount point written below character for
    // character.
    const std::filesystem::path disc = std::filesystem::canonical(settings_.Dir().Path()) / "disc";
    std::filesystem::create_directories(disc / "VIDEO_TS");
    {
        std::ofstream mounts(settings_.Dir() / "mounts");
        // The second line says a UDF disc is mounted read-only at the test's disc folder, so any
        // folder below it counts as a disc.
        mounts << "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " << disc.string() << " udf ro 0 0\n";
    }
    vek::TOutputDirectoryArea& out = W().OutputArea();
    out.edDirectory()->setText(QStringLiteral("/srv/rips"));
    int dialogs = 0;
    TBoxSeen message;
    TOnNextModal act([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (++dialogs == 1) {
                dialog->setDirectory(QString::fromStdString((disc / "VIDEO_TS").string()));
                static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
            } else {
                dialog->reject();
            }
        } else {
            message = Read(modal);
            QTest::keyClick(modal, Qt::Key_Return);
        }
    });
    // Repeat keeps the handler for every modal that follows, not only the next one: the picker,
    // the message, then the picker again.
    act.Repeat();
    QTest::mouseClick(out.btnBrows(), Qt::LeftButton);
    // After the message the picker opens again; the second time it is cancelled, so the box and
    // the stored value keep "/srv/rips".
    EXPECT_EQ(dialogs, 2); // the picker stays open after the message
    EXPECT_EQ(message.Text, QStringLiteral("Output folder cannot be located in CD-ROM.Please select another folder."));
    EXPECT_EQ(message.Caption, W().windowTitle()); // the application's title
    EXPECT_EQ(message.Icon, QMessageBox::Information);
    EXPECT_EQ(out.edDirectory()->text(), QStringLiteral("/srv/rips"));
    EXPECT_EQ(settings_.Get("OutPutDir"), "/srv/rips");
}

TEST_F(MainCommandsTest, AboutShowsNameVersionAndAddressInOneBox)
{
    std::vector<QWidget*> boxes;
    QString name, link, caption;
    QSize size;
    TOnNextModal close([&](QWidget* modal) {
        boxes.push_back(modal);
        auto* about = qobject_cast<vek::TAboutDialog*>(modal);
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        size = about->size();
        name = about->lblAppNameVer()->text();
        link = about->lblWebSite()->text();
        QTest::mouseClick(about->btn1(), Qt::LeftButton);
    });
    // Repeat is needed because the About box is opened twice.
    close.Repeat();
    M().About->trigger();
    M().About->trigger();
    ASSERT_EQ(boxes.size(), 2u);
    // Both openings show the same widget: the box is created once and reused.
    EXPECT_EQ(boxes[0], boxes[1]); // made once
    EXPECT_EQ(caption, QStringLiteral("About"));
    // The box has a fixed size of 330x177.
    EXPECT_EQ(size, QSize(330, 177));
    EXPECT_EQ(name, QStringLiteral("Vek DVD to AVI Converter 1.400 "));
    const QString site = QString::fromStdString(vek::GlobalObject()->WebSiteUrl());
    EXPECT_EQ(link, QStringLiteral("<a href=\"%1\">%1</a>").arg(site));
    EXPECT_EQ(vek::TAboutDialog::staticMetaObject.className(), QStringLiteral("vek::TAboutDialog"));
}

TEST_F(MainCommandsTest, ACommandThatFailsShowsTheErrorAndTheWindowGoesOn)
{
    // A settings file that cannot be written: its folder is a file.
    const std::filesystem::path notAFolder = settings_.Dir() / "not-a-folder";
    std::ofstream(notAFolder) << "x";
    const std::string unwritable = (notAFolder / "settings.ini").string();
    vek::GlobalObject()->SetSettingsIniPath(unwritable);
    TBoxSeen seen;
    TOnNextModal close([&](QWidget* modal) {
        seen = Read(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    M().Skin->Item(3)->trigger();
    EXPECT_EQ(close.Seen(), 1);
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Caption, W().windowTitle()); // the application's title
    EXPECT_TRUE(seen.Text.startsWith(QString::fromStdString("Unable to write to " + unwritable))) << seen.Text.toStdString();
    EXPECT_TRUE(seen.Text.endsWith(QLatin1Char('.'))) << seen.Text.toStdString();
    // The failed write does not undo the theme switch.
    EXPECT_EQ(vek::TThemeManager::Current(), 3); // the switch itself happened
    // The window goes on.
    AddRows(2);
    M().UncheckAll1->trigger();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
}

// The title as the desktop shows it: Qt's window systems add the application's title to a
// window title that does not already end with it.
QString TitleAsShown(const QWidget& window)
{
    const QString title = window.windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (title.endsWith(application))
        return title;
    return title.isEmpty() ? application : title + QStringLiteral(" \u2014 ") + application;
}

TEST_F(MainCommandsTest, TheTitleNamesTheProductAndTheVersionOnce)
{
    // The main window's title already ends with the display name, so it is shown as is and names
    // the product and version once.
    const QString shown = TitleAsShown(W());
    EXPECT_EQ(shown, QStringLiteral("Vek DVD to AVI Converter 1.400"));
    EXPECT_EQ(shown.count(QStringLiteral("Vek DVD to AVI Converter")), 1);
    EXPECT_EQ(shown.count(QStringLiteral("1.400")), 1);
    // A dialog names the product once too.
    vek::TPreferenceDialog preferences(settings_.Path(), &W());
    EXPECT_EQ(TitleAsShown(preferences).count(QStringLiteral("Vek DVD to AVI Converter")), 1);
}

// Every text a user reads in root and below it: window titles, labels, buttons, group
// titles, menu titles and menu items.
QStringList ReadableTexts(QWidget* root)
{
    // The root's own title is taken first and then again in the loop, because the root is a
    // window. Duplicates do no harm, since the texts are only searched.
    QStringList texts{root->windowTitle()};
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.push_back(root);
    for (QObject* object : objects) {
        // One object can add several texts, for instance a button that is also a window; empty
        // texts are dropped at the end.
        if (auto* action = qobject_cast<QAction*>(object))
            texts << action->text();
        if (auto* menu = qobject_cast<QMenu*>(object))
            texts << menu->title();
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(object))
            texts << label->text();
        if (auto* group = qobject_cast<QGroupBox*>(object))
            texts << group->title();
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
            texts << widget->windowTitle();
    }
    texts.removeAll(QString());
    return texts;
}

TEST_F(MainCommandsTest, CaptionsAreSpeltRightWhereverTheyShow)
{
    struct TWindow {
        const char* What;
        QStringList Texts;
        QStringList Expected;
    };
    vek::TFileInfoDialog info(W().CCAVC(), &W());
    vek::TPreferenceDialog preferences(settings_.Path(), &W());
    QStringList picker;
    TOnNextModal read([&](QWidget* modal) {
        picker = ReadableTexts(modal);
        qobject_cast<QDialog*>(modal)->reject();
    });
    // The folder picker exists only while it is open, so its texts are read inside the handler
    // before it is cancelled.
    QTest::mouseClick(W().OutputArea().btnBrows(), Qt::LeftButton);
    ASSERT_EQ(read.Seen(), 1);
    const TWindow windows[] = {
        {"main window", ReadableTexts(&W()),
         {QStringLiteral("Browse..."), QStringLiteral("Add DVD Drive"), QStringLiteral("Video Information")}},
        {"file information", ReadableTexts(&info), {QStringLiteral("File Information"), QStringLiteral("Resolution:")}},
        {"preferences", ReadableTexts(&preferences), {QStringLiteral("&Browse...")}},
        {"folder picker", picker, {QStringLiteral("Browse"), QStringLiteral("Please select an output directory:")}},
    };
    // Matches "Brows" not followed by "e", "Driver", "nfomation", "Resloution" and a standalone
    // singular "Second", ignoring case. Only shown texts are checked, so object names such as
    // btnBrows, edtResloution, Infomation1 and AddDVDDriver1 do not trip it.
    const QRegularExpression misspelt(QStringLiteral("Brows(?!e)|Driver|nfomation|Resloution|\\bSecond\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
    for (const TWindow& w : windows) {
        SCOPED_TRACE(w.What);
        // More than two texts guards against an empty collection passing every check without
        // testing anything.
        EXPECT_GT(w.Texts.size(), 2);
        for (const QString& text : w.Texts)
            EXPECT_FALSE(misspelt.match(text).hasMatch()) << text.toStdString();
        for (const QString& text : w.Expected)
            EXPECT_TRUE(w.Texts.contains(text)) << text.toStdString();
    }
}

TEST_F(MainCommandsTest, TheSkinMenuTicksTheThemeInUse)
{
    vek::TSkinMenu& skin = *M().Skin;
    // Opens the menu before reading the ticks, because the opening rule is what sets them.
    const auto ticked = [&] {
        OpenAndClose(skin.Skin1());
        std::vector<int> checked;
        for (int i = 0; i < 7; ++i)
            if (skin.Item(i)->isChecked())
                checked.push_back(i);
        return checked;
    };
    // Fresh settings: the window shows "Default", and so does the menu.
    ASSERT_EQ(vek::TThemeManager::Current(), 0);
    EXPECT_EQ(ticked(), std::vector<int>{0});
    skin.Item(4)->trigger();
    EXPECT_EQ(ticked(), std::vector<int>{4});
    // The theme in use, also when the stored key says otherwise.
    settings_.Set("skinIndex", "1");
    // The stored key changed to 1 while theme 4 is in use: the tick follows the theme, not the
    // key.
    EXPECT_EQ(ticked(), std::vector<int>{4});
}

TEST(WindowFitTest, TheFirstSizeFitsTheScreensFreeAreaWithItsFrame)
{
    struct TCase {
        QRect Available;
        QMargins Frame;
        QSize Expected;
    };
    const QSize wanted = vek::TMainWindow::ShownSize();
    // Each side is the wanted side or the free area less the frame, whichever is smaller, and at
    // least 1. For 640x486 less 8 across and 36 down, that gives 632x450. For 10x10 the height 10
    // - 36 falls below 1 and becomes 1.
    const TCase cases[] = {
        {QRect(0, 0, 1920, 1080), QMargins(4, 32, 4, 4), wanted},
        {QRect(0, 0, 800, 558), QMargins(4, 32, 4, 4), wanted}, // exactly
        {QRect(0, 0, 800, 557), QMargins(4, 32, 4, 4), QSize(786, 521)},
        // A 1280 x 1000 screen at QT_SCALE_FACTOR=2, less a panel.
        {QRect(0, 0, 640, 486), QMargins(4, 32, 4, 4), QSize(632, 450)},
        {QRect(100, 30, 700, 1000), QMargins(2, 20, 2, 2), QSize(696, 522)},
        {QRect(0, 0, 10, 10), QMargins(4, 32, 4, 4), QSize(2, 1)},
    };
    for (const TCase& c : cases) {
        // Width times 10000 plus height gives each case a distinct trace number.
        SCOPED_TRACE(c.Available.width() * 10000 + c.Available.height());
        EXPECT_EQ(vek::FitWindowSize(wanted, c.Available, c.Frame), c.Expected);
    }
}

TEST(WindowFitTest, ContentLargerThanTheScreenScrollsInAWindowThatFits)
{
    UiApp();
    for (const int contentWidth : {300, 3000}) {
        SCOPED_TRACE(contentWidth);
        QMainWindow window;
        auto* content = new QWidget;
        content->setMinimumSize(contentWidth, 200);
        window.setCentralWidget(content);
        const QRect available = window.screen()->availableGeometry();
        const QSize expected = vek::FitWindowSize(QSize(contentWidth + 50, 400), available, vek::ExpectedFrame(window));
        // Returns true when the content is too wide for the free area and has been wrapped in a
        // scroll area.
        const bool scrolls = vek::FitMainWindow(window, QSize(contentWidth + 50, 400));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(scrolls, contentWidth > available.width());
        EXPECT_EQ(window.size(), expected);
        EXPECT_LE(window.frameGeometry().width(), available.width());
        auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
        EXPECT_EQ(area != nullptr, scrolls);
        if (area) {
            EXPECT_EQ(area->widget(), content);
            // With the content wider than the window, the horizontal scroll bar must be visible so
            // the rest can be reached.
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible()); // the rest is reachable
        } else {
            EXPECT_EQ(window.centralWidget(), content);
        }
    }
}

TEST_F(MainCommandsTest, TheWindowWithItsFrameFitsTheScreensFreeArea)
{
    const QRect available = W().screen()->availableGeometry();
    const QMargins frame = vek::ExpectedFrame(W());
    EXPECT_LE(W().width() + frame.left() + frame.right(), available.width());
    EXPECT_LE(W().height() + frame.top() + frame.bottom(), available.height());
    // At construction the window is sized by the same fitting rule, applied to its shown size, the
    // screen's free area and its frame.
    EXPECT_EQ(W().size(), vek::FitWindowSize(vek::TMainWindow::ShownSize(), available, frame));
}

TEST_F(MainCommandsTest, ExitClosesTheWindowAndRunsTheCloseSteps)
{
    QTest::mouseClick(W().ToolBar().btnExit, Qt::LeftButton);
    EXPECT_FALSE(W().isVisible());
    // Closing runs the window's close steps, which clear the global object.
    EXPECT_EQ(vek::GlobalObject(), nullptr);
}

} // namespace
} // namespace vektest

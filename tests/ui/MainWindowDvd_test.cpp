// DVD titles in the main window: a disc authored at test time opened as a folder and as an
// ISO image, the rows and the title panel, a title ripped with the chosen audio, subtitle and
// chapters; the Add DVD menu's drives; discs that cannot be read.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "app/ui/mainwindow/TDvdTitlePanel.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Runs the DVD test once with the shared disc opened as a folder (false) and once as an ISO image
// (true), and skips it where the DVD tools are not installed.
class MainWindowDvdTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // MissingDvdTools gives a non-empty reason when a tool is absent, and that reason becomes
        // the skip message.
        const std::string missing = MissingDvdTools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
    // The shared disc as a folder (false) or as an ISO image (true).
    static fs::path Disc(bool iso) { return iso ? SharedTestDvd().Iso : SharedTestDvd().Folder; }
};

// Opens the disc through the Add DVD menu, checks the three title rows and the title panel, picks
// audio, subtitle and chapters for title 1, then rips only that title and decodes the output.
TEST_P(MainWindowDvdTest, TitlesListedAndTheChosenPartRipped)
{
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    // Through the Add DVD menu's open items and their file dialogs.
    TOnNextModal choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // An image is picked as a file. A folder is picked by going to its parent and selecting
        // the folder itself, so the dialog returns the folder path.
        if (GetParam()) {
            dialog->selectFile(QString::fromStdString(Disc(true).string()));
        } else {
            dialog->setDirectory(QString::fromStdString(Disc(false).parent_path().string()));
            dialog->selectFile(QString::fromStdString(Disc(false).string()));
        }
        static_cast<QDialog*>(dialog)->accept();
    });
    (GetParam() ? w.Sources().OpenIsoImage1 : w.Sources().OpenDvdFolder1)->trigger();
    ASSERT_EQ(choose.Seen(), 1);
    ASSERT_TRUE(rig.WaitSources());

    vek::TFileList& list = w.lvFiles();
    // The test disc has three titles. A list of media files has five columns, but a DVD list has
    // these six.
    ASSERT_EQ(list.RowCount(), 3);
    const QStringList headers = {"Source", "Duration", "Trim Length", "Frame Size", "Video Format", "Progress"};
    ASSERT_EQ(list.columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list.headerItem()->text(c), headers[c]);
    // Duration texts carry leading spaces. Title 3 is the only one at 352 x 288.
    const std::vector<QStringList> rows = {
        {"DVD Title 1", "   0:00:03", "   0:00:03", "   720 x 576", "   MPEG-2", ""},
        {"DVD Title 2", "   0:00:02", "   0:00:02", "   720 x 576", "   MPEG-2", ""},
        {"DVD Title 3", "   0:00:02", "   0:00:02", "   352 x 288", "   MPEG-2", ""},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(list.Row(r)->text(c), rows[static_cast<size_t>(r)][c]) << r << "," << c;
        EXPECT_TRUE(list.Row(r)->Checked());
    }
    // DvdRoot keeps the path as it was opened, the folder or the .iso file.
    EXPECT_EQ(w.DvdRoot, Disc(GetParam()).string());

    // The first row is selected and its title shown in the panel.
    vek::TDvdTitlePanel& panel = w.TitlePanel();
    EXPECT_EQ(list.SelectedIndex(), 0);
    EXPECT_EQ(panel.title(), QStringLiteral("DVD Title 1"));
    QComboBox* audio = panel.cmbAudioLanguage();
    QComboBox* subtitle = panel.cmbSubtitle();
    // Each audio item is the stream id, two spaces and the language: 192 English and 193 German.
    ASSERT_EQ(audio->count(), 2);
    EXPECT_EQ(audio->itemText(0), QStringLiteral("192  English"));
    EXPECT_EQ(audio->itemText(1), QStringLiteral("193  German"));
    // The subtitle list ends with None, after the disc's one French stream, id 32.
    ASSERT_EQ(subtitle->count(), 2);
    EXPECT_EQ(subtitle->itemText(0), QStringLiteral("32  French"));
    EXPECT_EQ(subtitle->itemText(1), QStringLiteral("None"));
    // No subtitle until the user picks one.
    EXPECT_EQ(subtitle->currentText(), QStringLiteral("None"));
    // SubtitleID 0 stands for no subtitle, to match None being current.
    EXPECT_EQ(list.Row(0)->Record.SubtitleID, 0);
    // Title 1 spans chapters 1 to 3.
    EXPECT_EQ(panel.edtFrom()->text(), QStringLiteral("1"));
    EXPECT_EQ(panel.edtTo()->text(), QStringLiteral("3"));

    // Audio 2, subtitle 1, chapters 2 to 3.
    audio->setFocus();
    // Down moves the audio from index 0 to 1, the German stream with id 193.
    QTest::keyClick(audio, Qt::Key_Down);
    subtitle->setFocus();
    // The subtitle starts on None, the last item, so Down stays there and Up lands on French (32).
    QTest::keyClick(subtitle, Qt::Key_Down);
    QTest::keyClick(subtitle, Qt::Key_Up);
    // btnUp raises the first chapter from 1 to 2, so the rip covers chapters 2 and 3.
    QTest::mouseClick(panel.btnUp(), Qt::LeftButton);
    // This is a reference into row 0's record, so the checks read what the panel stored.
    const vek::TlvFilesRecord& chosen = list.Row(0)->Record;
    EXPECT_EQ(chosen.AudioID, 193);
    EXPECT_EQ(chosen.AudioIndex, 1);
    EXPECT_EQ(chosen.SubtitleID, 32);
    EXPECT_EQ(chosen.FromChapter, 2);
    EXPECT_EQ(chosen.ToChapter, 3);
    EXPECT_EQ(panel.edtFrom()->text(), QStringLiteral("2"));

    // Another row shows its own title; coming back shows the choices made.
    list.SelectRow(2);
    // Title 3 has one audio stream, no subtitle stream and one chapter.
    EXPECT_EQ(panel.title(), QStringLiteral("DVD Title 3"));
    EXPECT_EQ(audio->count(), 1);
    EXPECT_EQ(subtitle->count(), 1); // "None" only
    EXPECT_EQ(panel.edtTo()->text(), QStringLiteral("1"));
    // Coming back to row 0 reloads the panel from its record, so audio index 1 and chapter 2
    // reappear.
    list.SelectRow(0);
    EXPECT_EQ(audio->currentIndex(), 1);
    EXPECT_EQ(panel.edtFrom()->text(), QStringLiteral("2"));

    // What the list draws: the title rows' texts.
    const QImage listShot = list.grab().toImage();
    // A null image would mean the list could not be painted.
    EXPECT_FALSE(listShot.isNull());
    // The screenshot is written only in the folder run, and only when VEK_SCREENSHOT_DIR is set.
    if (const char* folder = std::getenv("VEK_SCREENSHOT_DIR"); folder && !GetParam())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/window-dvd.png"));

    // With rows 1 and 2 unchecked, only title 1 is ripped. That is why TaskMap is {0} and row 1's
    // progress stays empty.
    list.Row(1)->SetChecked(false);
    list.Row(2)->SetChecked(false);
    std::vector<QString> progressSeen;
    // Records row 0's Progress column at each progress signal, so the percentages shown during the
    // rip can be checked.
    QObject::connect(&w.CCAVC(), &vek::TConverterController::progress, &w,
                     [&] { progressSeen.push_back(list.Row(0)->text(5)); });
    QTest::mouseClick(w.ToolBar().btnDVDStart, Qt::LeftButton);
    EXPECT_TRUE(w.Batch().Running());
    // Start stays disabled while the batch runs and is enabled again once it ends.
    EXPECT_FALSE(w.ToolBar().btnDVDStart->isEnabled());
    ASSERT_TRUE(rig.WaitBatch());

    EXPECT_EQ(list.Row(0)->text(5), QStringLiteral("100%"));
    EXPECT_EQ(list.Row(0)->FailMessage(), QString());
    EXPECT_EQ(list.Row(1)->text(5), QString());
    ASSERT_FALSE(progressSeen.empty());
    for (const QString& p : progressSeen)
        EXPECT_TRUE(p.endsWith(QLatin1Char('%'))) << p.toStdString();
    // TaskMap maps each task index to its row. Here the one task is row 0.
    EXPECT_EQ(w.TaskMap, std::vector<int>{0});
    ASSERT_EQ(w.Batch().OutputNames().size(), 1u);
    const fs::path output = w.Batch().OutputNames()[0];
    // The output is named after the title, with "_(new).mp4", in the rig's output folder.
    EXPECT_EQ(output, rig.Out() / "DVD Title 1_(new).mp4");
    const TFullDecode decoded = DecodeWholeFile(output);
    EXPECT_EQ(decoded.Error, "");
    EXPECT_GT(decoded.VideoFrames, 0);
    EXPECT_NEAR(decoded.VideoEnd, 2.0, 0.15); // chapters 2 and 3: from 1 s to the end at 3 s
    EXPECT_NEAR(decoded.AudioEnd, 2.0, 0.15);
    // The German track's 660 Hz, not the English 440 Hz (the AAC coding adds a few crossings).
    EXPECT_NEAR(decoded.ToneHz, 660.0, 40);
    EXPECT_TRUE(w.ToolBar().btnDVDStart->isEnabled());
    EXPECT_FALSE(w.ToolBar().btnStop->isEnabled());
}

// Names the two runs Folder and Iso instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(FolderAndImage, MainWindowDvdTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Iso" : "Folder"; });

// The Add DVD menu lists the drives the listing gives.
TEST(MainWindowDrives, TheAddDvdMenuListsTheDrives)
{
    // Each case gives the drive listing and the menu texts expected from it. An item reads as the
    // device, a colon, then the label, which is empty in both drives listed with false.
    const struct {
        const char* Label;
        std::vector<vek::TOpticalDrive> Drives;
        QStringList Items;
    } cases[] = {
        {"none", {}, {"No optical drive found"}},
        {"one without a disc", {{"/dev/sr0", "", false}}, {"/dev/sr0:"}},
        {"two", {{"/dev/sr0", "MOVIE", true}, {"/dev/sr1", "", false}}, {"/dev/sr0:MOVIE", "/dev/sr1:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        // A new rig for each case, so the drives are set before its window is shown.
        TWindowRig rig;
        rig.Drives.Drives = c.Drives;
        vek::TMainWindow& w = rig.Show();
        QMenu* drives = w.Menus().AddDVDDriver1;
        QStringList items;
        for (QAction* a : drives->actions())
            items << a->text();
        EXPECT_EQ(items, c.Items);
        // The open items follow the drive menu.
        const QList<QAction*> top = w.Menus().suiPopupMenuAddDVD->actions();
        // The menu holds at least the drive submenu and the two open items.
        ASSERT_GE(top.size(), 3);
        EXPECT_EQ(top[0]->menu(), drives);
        EXPECT_EQ(top[top.size() - 2]->text(), QStringLiteral("Open DVD folder..."));
        EXPECT_EQ(top[top.size() - 1]->text(), QStringLiteral("Open ISO image..."));
        // The first drive item is enabled only when a drive exists, so the "No optical drive
        // found" item is disabled.
        EXPECT_EQ(drives->actions()[0]->isEnabled(), !c.Drives.empty());
    }
}

// Choosing a listed drive that holds no disc shows a warning and adds no rows.
TEST(MainWindowDrives, ADriveWithoutADiscSaysSo)
{
    TWindowRig rig;
    rig.Drives.Drives = {{"/dev/sr0", "", false}};
    vek::TMainWindow& w = rig.Show();
    TBoxSeen seen;
    TOnNextModal read([&](QWidget* modal) {
        seen = Read(modal);
        modal->close();
    });
    w.Menus().AddDVDDriver1->actions()[0]->trigger();
    ASSERT_TRUE(rig.WaitSources());
    // The box can come after the sources are done, so the test waits up to 10 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
    EXPECT_EQ(seen.Caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.Text, QStringLiteral("Can't find a DVD Disk!"));
    EXPECT_EQ(w.lvFiles().RowCount(), 0);
}

// The kernel's listing runs here, where there may be no drive at all.
TEST(MainWindowDrives, TheSystemListingMatchesTheKernelsDevices)
{
    // Compares the real listing with the sr entries under /sys/block. Passing ec means a system
    // without /sys/block expects an empty set instead of throwing.
    vek::TSystemDriveListing system;
    std::set<std::string> expected;
    std::error_code ec;
    // rfind with position 0 tests for a prefix, so sr0 matches and sda does not.
    for (const auto& e : fs::directory_iterator("/sys/block", ec))
        if (e.path().filename().string().rfind("sr", 0) == 0)
            expected.insert("/dev/" + e.path().filename().string());
    std::set<std::string> listed;
    for (const vek::TOpticalDrive& d : system.OpticalDrives())
        listed.insert(d.Device);
    EXPECT_EQ(listed, expected);
}

// Opens discs that cannot be read and reads the box that explains why. It is skipped without the
// DVD tools.
class MainWindowBadDiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
    fs::path CopyOfDisc(const TWindowRig& rig)
    {
        // The damage is done to a copy in the rig's folder, so the shared disc stays whole for the
        // other tests.
        const fs::path copy = rig.Dir() / "DVD";
        fs::copy(SharedTestDvd().Folder, copy, fs::copy_options::recursive);
        return copy;
    }
    // Opens path and returns the box that says why nothing was listed.
    TBoxSeen OpenAndRead(TWindowRig& rig, const fs::path& path)
    {
        TBoxSeen seen;
        TOnNextModal read([&](QWidget* modal) {
            seen = Read(modal);
            modal->close();
        });
        // Opening the path directly skips the file dialogs. EXPECT is used instead of ASSERT
        // because ASSERT macros only work in functions that return void.
        rig.Window().Sources().OpenDvdPath(QString::fromStdString(path.string()));
        EXPECT_TRUE(rig.WaitSources());
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.Seen() > 0; }, 10000));
        return seen;
    }
};

// Three paths that exist but hold no DVD each give an information box with a reason. A path that
// does not exist gives a warning instead.
TEST_F(MainWindowBadDiscTest, FoldersAndImagesThatAreNoDvdSaySo)
{
    TWindowRig rig;
    rig.Show();
    const fs::path empty = rig.Dir() / "empty";
    fs::create_directories(empty);
    const fs::path notIso = rig.Dir() / "notes.iso";
    // 40000 bytes of text, far from an ISO image.
    WriteBytes(notIso, std::string(40000, 'x'));
    const fs::path damaged = CopyOfDisc(rig);
    // Both the title table and its backup copy are overwritten at their own sizes, so neither can
    // be read in place of the other.
    for (const char* f : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        const fs::path file = damaged / "VIDEO_TS" / f;
        WriteBytes(file, std::string(static_cast<size_t>(fs::file_size(file)), '\x5a'));
    }
    const struct {
        fs::path Path;
        const char* Reason;
    } cases[] = {
        {empty, "No VIDEO_TS folder in"},
        {notIso, ""},
        {damaged, "no readable DVD title table (VIDEO_TS.IFO)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.string());
        const TBoxSeen seen = OpenAndRead(rig, c.Path);
        EXPECT_EQ(seen.Caption, QStringLiteral("Message"));
        EXPECT_EQ(seen.Icon, QMessageBox::Information);
        EXPECT_TRUE(seen.Text.startsWith(QStringLiteral("No DVD title(s) found. Maybe not a valid DVD.\n")))
            << seen.Text.toStdString();
        EXPECT_TRUE(seen.Text.contains(QString::fromLatin1(c.Reason))) << seen.Text.toStdString();
        EXPECT_EQ(rig.Window().lvFiles().RowCount(), 0);
    }
    // The missing path is opened last, after all three failing cases.
    const TBoxSeen missing = OpenAndRead(rig, rig.Dir() / "gone");
    EXPECT_EQ(missing.Caption, QStringLiteral("Warning"));
    EXPECT_TRUE(missing.Text.startsWith(QStringLiteral("Can't find a DVD Disk!"))) << missing.Text.toStdString();
}

// An encrypted disc read where libdvdcss is missing says that it is needed as it is opened.
TEST_F(MainWindowBadDiscTest, AnEncryptedDiscSaysLibdvdcssIsNeededWhenOpened)
{
    // libdvdcss is loaded only to see whether it exists, then released. Where it loads, the
    // encrypted disc would be readable and the test is skipped.
    if (void* css = dlopen("libdvdcss.so.2", RTLD_LAZY)) {
        dlclose(css);
        GTEST_SKIP() << "libdvdcss is installed here";
    }
    TWindowRig rig;
    rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    // Both title sets are scrambled, so no title is readable and the box appears when the disc is
    // opened. Each call must mark at least one packet.
    for (const char* vob : {"VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        ASSERT_GT(MarkPacketsScrambled(disc / "VIDEO_TS" / vob), 0);
    }
    const TBoxSeen seen = OpenAndRead(rig, disc);
    EXPECT_TRUE(seen.Text.startsWith(QStringLiteral("No DVD title(s) found. Maybe not a valid DVD.\n")))
        << seen.Text.toStdString();
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("is encrypted and libdvdcss is not installed: its titles cannot be read")))
        << seen.Text.toStdString();
    EXPECT_EQ(rig.Window().lvFiles().RowCount(), 0);
}

// A disc whose first title set is encrypted and whose second is not: the titles are listed,
// and a row of the encrypted set says that libdvdcss is needed when it is ripped.
TEST_F(MainWindowBadDiscTest, AnEncryptedTitleSaysLibdvdcssIsNeeded)
{
    // Skipped where libdvdcss loads, since the title would then rip.
    if (void* css = dlopen("libdvdcss.so.2", RTLD_LAZY)) {
        dlclose(css);
        GTEST_SKIP() << "libdvdcss is installed here";
    }
    TWindowRig rig;
    vek::TMainWindow& w = rig.Show();
    const fs::path disc = CopyOfDisc(rig);
    // Only the first title set is scrambled, so the disc still lists and the failure waits for the
    // rip.
    ASSERT_GT(MarkPacketsScrambled(disc / "VIDEO_TS" / "VTS_01_1.VOB"), 0);
    w.Sources().OpenDvdPath(QString::fromStdString(disc.string()));
    ASSERT_TRUE(rig.WaitSources());
    ASSERT_EQ(w.lvFiles().RowCount(), 3); // the second title set reads clear
    // Only row 0, from the scrambled set, is ripped.
    w.lvFiles().Row(1)->SetChecked(false);
    w.lvFiles().Row(2)->SetChecked(false);
    // The start says that nothing could be converted.
    QString said;
    // The box that comes after the batch repeats the row's failure, checked below.
    TOnNextModal close([&](QWidget* modal) {
        said = Read(modal).Text;
        modal->close();
    });
    w.btnStartClick();
    ASSERT_TRUE(rig.WaitBatch());
    const QString why = w.lvFiles().Row(0)->FailMessage();
    EXPECT_TRUE(why.contains(QStringLiteral("is encrypted and libdvdcss is not installed"))) << why.toStdString();
    // The failure reason also becomes the tooltip of the Source column.
    EXPECT_EQ(w.lvFiles().Row(0)->toolTip(0), why);
    EXPECT_TRUE(QTest::qWaitFor([&] { return close.Seen() > 0; }, 10000));
    EXPECT_TRUE(said.contains(why)) << said.toStdString();
    // The failed rip leaves no output file.
    EXPECT_FALSE(fs::exists(rig.Out() / "DVD Title 1_(new).mp4"));
}

} // namespace
} // namespace vektest

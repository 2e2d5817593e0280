// The profile settings dialog: it shows the stored profile and choices, writes nothing
// before OK, and on OK writes the keys `vekrip set-param` writes for the same choices, the
// collapse flags and the chosen profile; Cancel leaves the file alone; Default picks the
// format file's defaults.
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/core/ProfileParamWriter.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/dialogs/TProfileSettingsDialog.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileBox.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "app/ui/widgets/TProfileListView.h"
#include "tests/ui/ParamChoiceCases.h"
#include "tests/ui/ProfileUiSupport.h"

namespace vek {
namespace {

using vektest::TUiFiles;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ProfileName(int code)
{
    return std::string(Catalogue()[static_cast<size_t>(ProfileCategory(code))].Profiles[static_cast<size_t>(ProfileSlot(code))]);
}

// The dialog shown (not modal, so the test can drive it) and active.
class TShownDialog {
public:
    explicit TShownDialog(const TGlobalObject& global) : Dialog(global)
    {
        Dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        Dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }
    QComboBox* Combo(int param) const
    {
        return param < 0 ? Dialog.Panel()->ZoomControl() : Dialog.Panel()->Control(static_cast<TProfileParam>(param));
    }
    // Opens the list, opens the category of `code` when needed and clicks the profile.
    void ChooseProfile(int code)
    {
        TProfileDropDown* dropDown = Dialog.DropDown();
        TProfileListView* view = dropDown->ListView();
        if (!dropDown->IsListVisible()) {
            QTest::mouseClick(dropDown->ArrowButton(), Qt::LeftButton);
        }
        const TProfileList& rows = dropDown->Rows();
        int row = rows.IndexOf(ProfileName(code));
        if (row < 0) {
            const int header = rows.IndexOf(std::string(Catalogue()[static_cast<size_t>(ProfileCategory(code))].Header));
            view->EnsureVisible(header);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6, view->RowRect(header).center().y()));
            row = rows.IndexOf(ProfileName(code));
        }
        ASSERT_GE(row, 0);
        view->EnsureVisible(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(80, view->RowRect(row).center().y()));
        ASSERT_FALSE(dropDown->IsListVisible());
        ASSERT_EQ(Dialog.Panel()->Code(), code);
    }

    TProfileSettingsDialog Dialog;
};

// The stored index decides what each list shows: an index of 0 or more selects that item and
// ignores the stored text, while -1 shows the stored text, or the dialog's own default when no
// text is stored.
TEST(ProfileSettingsDialog, ShowsTheStoredProfileAndChoicesByTheSignOfTheIndex)
{
    TUiFiles files;
    const std::string s = ProfileSection(500);
    files.Set("settings", "FormatCode", "500");
    files.Set("settings", "FormatName", ProfileName(500));
    files.Set(s, "iVideoSize", "-1");
    files.Set(s, "paraVideoSize", "400x300");
    files.Set(s, "iVideoBitRate", "2");
    files.Set(s, "paraVideoBitRate", "1000"); // the index wins over the text
    files.Set(s, "iSampleRate", "-1");        // no stored text: the dialog's default
    files.Set(s, "iVideoEncoder", "1");
    files.Set(s, "paraZoom", "lbox");
    TShownDialog d(files.Global);

    EXPECT_EQ(d.Dialog.windowTitle().toStdString(), "Settings");
    // The dialog opens at this fixed size.
    EXPECT_EQ(d.Dialog.size(), QSize(475, 370));
    EXPECT_EQ(d.Dialog.DropDown()->Box()->Text().toStdString(), ProfileName(500));
    EXPECT_EQ(d.Dialog.Panel()->Code(), 500);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentIndex(), -1);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentText().toStdString(), "400x300");
    EXPECT_EQ(d.Combo(ppVideoBitRate)->currentText().toStdString(), "2500");
    EXPECT_EQ(d.Combo(ppSampleRate)->currentIndex(), -1);
    EXPECT_EQ(d.Combo(ppSampleRate)->currentText().toStdString(), "44100");
    EXPECT_EQ(d.Combo(ppVideoEncoder)->currentText().toStdString(), "H264");
    EXPECT_EQ(d.Combo(-1)->currentText().toStdString(), "Letterbox");
    EXPECT_EQ(d.Combo(-1)->count(), 3);
    EXPECT_EQ(d.Dialog.DefaultButton()->text().toStdString(), "&Default");
    EXPECT_EQ(d.Dialog.OkButton()->text().toStdString(), "&Ok");
    EXPECT_EQ(d.Dialog.CancelButton()->text().toStdString(), "&Cancel");
    // A picture of the dialog is saved only when VEK_UI_SHOTS names a folder.
    if (const char* folder = std::getenv("VEK_UI_SHOTS")) {
        d.Dialog.grab().save(QString::fromLocal8Bit(folder) + "/settings-dialog.png");
    }
}

// Both files start from the profile's defaults, as `vekrip set-param CODE default` writes them.
class DialogWrites : public ::testing::TestWithParam<vektest::TParamChoice> {};

// Each case makes one choice in the dialog and makes the same choice through the command line. The
// profile section written on OK must then match the program's own file key for key, except for
// Description.
TEST_P(DialogWrites, OkWritesTheSameKeysAsSetParamForTheSameChoice)
{
    const vektest::TParamChoice& c = GetParam();
    TUiFiles files;
    const std::string program = files.Path("program.ini").string();
    const std::string code = std::to_string(c.Code);
    // Every run writes into program.ini, never into the settings file the dialog reads, so the two
    // files can be compared afterwards.
    auto run = [&](const std::string& args) {
        const auto [status, output] = vektest::RunProgram("set-param " + code + " " + args + " --settings " + vektest::Shell(program));
        EXPECT_EQ(status, 0) << output;
    };
    run("default");
    // Copying the defaults into the settings file before the dialog opens makes both files start
    // from the same keys.
    std::filesystem::copy_file(program, files.Settings(), std::filesystem::copy_options::overwrite_existing);
    files.Set("settings", "FormatCode", code);
    files.Set("settings", "FormatName", ProfileName(c.Code));

    TShownDialog d(files.Global);
    ASSERT_EQ(d.Dialog.Panel()->Code(), c.Code);
    // DialogItem is used when the dialog names the item differently from the command line;
    // otherwise Item is used for both.
    const QString item = c.DialogItem.isEmpty() ? c.Item : c.DialogItem;
    {
        // Message boxes are collected only while the choice is made, so a check raised when a
        // typed value is left does not block the test.
        vektest::TMessageBoxes boxes;
        if (c.Typed) {
            vektest::TypeInto(d.Combo(c.Param), item);
        } else {
            vektest::ChooseItem(d.Combo(c.Param), item);
        }
    }
    // Nothing lands before OK.
    EXPECT_EQ(FileText(files.Settings()).find("Description"), std::string::npos);
    // This snapshot is taken after the choice but before OK, so the comparison below shows that OK
    // wrote something new.
    const auto before = vektest::SectionKeys(files.Settings(), ProfileSection(c.Code));
    QTest::mouseClick(d.Dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(d.Dialog.isVisible());
    EXPECT_EQ(d.Dialog.result(), QDialog::Accepted);

    // The command line applies the same choice to program.ini, which already holds the defaults.
    run(vektest::Shell(c.CliName) + " " + vektest::Shell(c.CliValue));
    auto written = vektest::SectionKeys(files.Settings(), ProfileSection(c.Code));
    // Only the dialog writes Description, and it holds the profile's name. It is removed before
    // the sections are compared.
    EXPECT_EQ(written["Description"], ProfileName(c.Code));
    written.erase("Description");
    // A choice that changed nothing would make the equality below prove nothing, so the section
    // must differ from the snapshot.
    EXPECT_NE(written, before);
    EXPECT_EQ(written, vektest::SectionKeys(program, ProfileSection(c.Code)));
}

// One test runs for each entry in vektest::ParamChoices.
INSTANTIATE_TEST_SUITE_P(Choices, DialogWrites, ::testing::ValuesIn(vektest::ParamChoices));

// A profile never chosen before shows what its Default button would pick (the format file's
// defaults), not the first item of each list; nothing is written before OK.
TEST(ProfileSettingsDialog, AProfileWithNoStoredChoicesShowsTheFormatFilesDefaults)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "403"); // PSP H.264: defaults that are not the first items
    files.Set("settings", "FormatName", ProfileName(403));
    const std::string before = FileText(files.Settings());
    TShownDialog d(files.Global);
    ASSERT_EQ(d.Dialog.Panel()->Code(), 403);
    // The writer is built over the same settings and format files the dialog reads, so
    // DefaultIndex gives the index the dialog should show.
    TIniFile settings(files.Settings());
    const TIniFile format(files.Global.FormatIniPath());
    const TProfileParamWriter writer(settings, format, 403);
    int notFirst = 0;
    for (int p = 0; p < ProfileParamCount; ++p) {
        const auto param = static_cast<TProfileParam>(p);
        SCOPED_TRACE(ProfileParamKey(param));
        EXPECT_EQ(d.Combo(p)->currentIndex(), writer.DefaultIndex(param));
        notFirst += writer.DefaultIndex(param) > 0;
    }
    // At least three parameters must default to an index above 0. Otherwise a dialog that always
    // picked the first item would pass too.
    EXPECT_GE(notFirst, 3);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentText(), QStringLiteral("480x272"));
    // Opening the dialog and showing the defaults must leave the settings file identical byte for
    // byte.
    EXPECT_EQ(FileText(files.Settings()), before);
}

// Changes to the volume, the zoom, the profile and a channel, followed by Default, must all be
// dropped on Cancel.
TEST(ProfileSettingsDialog, CancelLeavesTheSettingsFileAsItWas)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    files.Set("lstformat", "0", "0");
    const std::string before = FileText(files.Settings());
    TShownDialog d(files.Global);
    vektest::ChooseItem(d.Combo(ppVolume), "200%");
    vektest::ChooseItem(d.Combo(-1), "Pan and Scan");
    d.ChooseProfile(2105);
    vektest::ChooseItem(d.Combo(ppChannel), "mono 1 channel");
    QTest::mouseClick(d.Dialog.DefaultButton(), Qt::LeftButton);
    QTest::mouseClick(d.Dialog.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(d.Dialog.isVisible());
    EXPECT_EQ(d.Dialog.result(), QDialog::Rejected);
    EXPECT_EQ(FileText(files.Settings()), before);
}

TEST(ProfileSettingsDialog, DefaultPicksTheFormatFilesDefaultsAndOkWritesThem)
{
    // Each code first has non-default values stored, so Default has a visible effect. Code 2800
    // gets audio options only, because its frame-size list is empty and disabled, as a later test
    // shows.
    for (int code : {0, 500, 2800}) {
        TUiFiles files;
        const std::string program = files.Path("program.ini").string();
        const std::string others = code == 2800 ? "audio-bitrate 320 volume 50%" : "video-size 640x480 frame-rate 30 volume 50% zoom pan";
        const auto [status, output] = vektest::RunProgram("set-param " + std::to_string(code) + " " + others +
                                                          " --settings " + vektest::Shell(program));
        ASSERT_EQ(status, 0) << output;
        std::filesystem::copy_file(program, files.Settings(), std::filesystem::copy_options::overwrite_existing);
        files.Set("settings", "FormatCode", std::to_string(code));
        files.Set("settings", "FormatName", ProfileName(code));
        const std::string before = FileText(files.Settings());

        TShownDialog d(files.Global);
        QTest::mouseClick(d.Dialog.DefaultButton(), Qt::LeftButton);
        const TIniFile format(files.Global.FormatIniPath());
        for (int i = 0; i < ProfileParamCount; ++i) {
            const auto param = static_cast<TProfileParam>(i);
            QComboBox* combo = d.Combo(param);
            // The expected index is the format file's i-prefixed key for the profile, or 0 when
            // that key is missing.
            const int wanted = format.ReadInteger(ProfileSection(code), std::string("i") + ProfileParamKey(param), 0);
            // A list left empty because the profile does not use that parameter has no selection,
            // so -1 is expected.
            EXPECT_EQ(combo->currentIndex(), combo->count() > 0 ? wanted : -1) << code << " " << ProfileParamKey(param);
        }
        // Default also puts the zoom back to Full screen.
        EXPECT_EQ(d.Combo(-1)->currentText().toStdString(), "Full screen");
        // Default only changes what the dialog shows; nothing reaches the file until OK.
        EXPECT_EQ(FileText(files.Settings()), before) << code;

        QTest::mouseClick(d.Dialog.OkButton(), Qt::LeftButton);
        // `set-param CODE default` on program.ini gives the reference section to compare with what
        // OK wrote.
        const auto [status2, output2] = vektest::RunProgram("set-param " + std::to_string(code) + " default --settings " +
                                                            vektest::Shell(program));
        ASSERT_EQ(status2, 0) << output2;
        auto written = vektest::SectionKeys(files.Settings(), ProfileSection(code));
        written.erase("Description");
        EXPECT_EQ(written, vektest::SectionKeys(program, ProfileSection(code))) << code;
    }
}

// A typed size is stored as index -1 plus text. Switching to a profile whose size list is empty
// must not lose it.
TEST(ProfileSettingsDialog, ATypedFrameSizeShowsAgainAfterSwitchingProfilesAndBack)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    files.Set("settings", "FormatName", ProfileName(0));
    files.Set("lstformat", "0", "0");
    files.Set(ProfileSection(0), "iVideoSize", "-1");
    files.Set(ProfileSection(0), "paraVideoSize", "400x300");
    TShownDialog d(files.Global);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentText().toStdString(), "400x300");
    d.ChooseProfile(2800);
    EXPECT_FALSE(d.Combo(ppVideoSize)->isEnabled());
    EXPECT_EQ(d.Combo(ppVideoSize)->count(), 0);
    d.ChooseProfile(0);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentIndex(), -1);
    EXPECT_EQ(d.Combo(ppVideoSize)->currentText().toStdString(), "400x300");
}

// Starting from empty files, the test picks profile 2108 and then opens one category and closes
// another before OK.
TEST(ProfileSettingsDialog, OkStoresTheProfileAndTheCollapseFlagsForTheMainWindow)
{
    TUiFiles files;
    TShownDialog d(files.Global);
    d.ChooseProfile(2108);
    // Category 5 opened, category 21 (opened to choose) closed again.
    TProfileListView* view = d.Dialog.DropDown()->ListView();
    QTest::mouseClick(d.Dialog.DropDown()->ArrowButton(), Qt::LeftButton);
    for (const char* header : {"Sony PS3", "HD Video"}) {
        const int row = d.Dialog.DropDown()->Rows().IndexOf(header);
        view->EnsureVisible(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6, view->RowRect(row).center().y()));
    }
    QTest::mouseClick(d.Dialog.DropDown()->ArrowButton(), Qt::LeftButton);
    QTest::mouseClick(d.Dialog.OkButton(), Qt::LeftButton);

    EXPECT_EQ(files.Key("settings", "FormatCode"), "2108");
    EXPECT_EQ(files.Key("settings", "FormatName"), "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(files.Key(ProfileSection(2108), "Description"), "HD MPEG2-TS Video (*.ts)");
    // In lstformat, 0 marks a category as expanded and 1 as collapsed.
    EXPECT_EQ(files.Key("lstformat", "5"), "0");
    EXPECT_EQ(files.Key("lstformat", "21"), "1");

    // A separate main-window drop-down built from the same files must show the profile and the
    // expanded state that the dialog wrote.
    TProfileDropDown main(files.Global, pdMainWindow);
    main.Build();
    EXPECT_EQ(main.BoxText().toStdString(), "HD MPEG2-TS Video (*.ts)");
    EXPECT_EQ(main.SelectedCode(), 2108);
    EXPECT_EQ(main.Rows().Count(), 29 + 4);
    EXPECT_FALSE(main.Rows().Row(main.Rows().IndexOf("Sony PS3")).Info.Collapsed);
}

// A typed size or bit rate is checked only when focus leaves its box. A bad value raises one
// message box, is replaced, and focus goes back to the box.
TEST(ProfileSettingsDialog, LeavingAFrameSizeOrRateBoxChecksItWithoutWriting)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    const std::string before = FileText(files.Settings());
    TShownDialog d(files.Global);
    vektest::TMessageBoxes boxes;
    // 321x241 is not a multiple of 2, so the box corrects it to 320x240 and says so.
    vektest::TypeInto(d.Combo(ppVideoSize), "321x241");
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].first, "Input Error!");
    EXPECT_EQ(boxes.Seen[0].second, "Frame Size must be a multiple of 2.\nThe correct value:320x240");
    EXPECT_EQ(d.Combo(ppVideoSize)->currentText().toStdString(), "320x240");
    EXPECT_TRUE(d.Combo(ppVideoSize)->hasFocus());

    boxes.Seen.clear();
    QComboBox* rate = d.Combo(ppAudioBitRate);
    rate->setFocus();
    rate->lineEdit()->selectAll();
    // Backspace over the selected text empties the box. That is not a valid bit rate, but nothing
    // is checked yet.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_TRUE(boxes.Seen.empty()); // the dialog checks on leaving only
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].second, "Audio BitRate is not a valid value!");
    // After the message the empty rate falls back to item 1.
    EXPECT_EQ(rate->currentIndex(), 1);
    EXPECT_TRUE(rate->hasFocus());
    EXPECT_EQ(FileText(files.Settings()), before);
}

TEST(ProfileSettingsDialog, ExecReturnsAcceptedOnOk)
{
    TUiFiles files;
    TProfileSettingsDialog dialog(files.Global);
    // A zero-delay timer fires only once exec() is running its event loop, so the click reaches
    // the modal dialog and ends it.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The default profile's section was written with its stored (default) choices.
    EXPECT_EQ(files.Key("settings", "FormatCode"), "1");
    EXPECT_EQ(files.Key(ProfileSection(1), "paraVideoEncoder"), "libx264");
}

} // namespace
} // namespace vek

// The main window's parameter panel: its lists and choices come from the two files, each
// change lands in the settings file at once with the keys `vekrip set-param` writes for the
// same choice, the typing rules and checks speak the stated texts, and the lists draw in
// their own colours.
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "app/ui/widgets/TProfileListView.h"
#include "tests/ui/ParamChoiceCases.h"
#include "tests/ui/ProfileUiSupport.h"

namespace vek {
namespace {

using vektest::TUiFiles;

// The lower half of the main window: the drop-down, the panel it reloads, and a button to
// move the focus to.
class TPanelWindow {
public:
    // Every widget gets window_ as its parent, so release() hands ownership to window_ and the raw
    // pointers stay valid as long as it lives. The window is shown and made active because the
    // tests type keys and check focus. Build() runs only after profileChanged is connected, so
    // anything Build sends already reaches Panel->Reload().
    explicit TPanelWindow(const TGlobalObject& global)
    {
        window_.resize(786, 220); // the main window's width
        auto layout = std::make_unique<QVBoxLayout>();
        DropDown = std::make_unique<TProfileDropDown>(global, pdMainWindow, &window_).release();
        Panel = std::make_unique<TParameterPanel>(global, pmWriteAtOnce, &window_).release();
        Elsewhere = std::make_unique<QPushButton>(QStringLiteral("Elsewhere"), &window_).release();
        layout->addWidget(DropDown);
        layout->addWidget(Panel);
        layout->addWidget(Elsewhere);
        window_.setLayout(layout.release());
        QObject::connect(DropDown, &TProfileDropDown::profileChanged, Panel, [this] { Panel->Reload(); });
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        DropDown->Build();
    }
    // A negative param selects the zoom control; the tests pass -1 for it. Any other value is cast
    // to TProfileParam and looked up with Control().
    QComboBox* Combo(int param) const { return param < 0 ? Panel->ZoomControl() : Panel->Control(static_cast<TProfileParam>(param)); }
    QWidget& Window() { return window_; }

    TProfileDropDown* DropDown = nullptr;
    TParameterPanel* Panel = nullptr;
    QPushButton* Elsewhere = nullptr;

private:
    // window_ owns DropDown, Panel and Elsewhere, and deletes them when it is destroyed.
    QWidget window_;
};

// Collects the combo's item texts in list order, so two lists compare equal only when their order
// matches too.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// The format file's list for a key, split as the file's comment describes.
QStringList FormatList(const TGlobalObject& global, int code, const char* key)
{
    // A missing key reads back as the default "null", which gives an empty list. Any other value
    // is split at commas, so "a,b,c" gives three items.
    const std::string value = TIniFile(global.FormatIniPath()).ReadString(ProfileSection(code), key, "null");
    return value == "null" ? QStringList() : QString::fromStdString(value).split(QLatin1Char(','));
}

std::string ProfileName(int code)
{
    // Looks up the profile's display name in the catalogue, using the category and slot that
    // ProfileCategory and ProfileSlot derive from the code.
    return std::string(Catalogue()[static_cast<size_t>(ProfileCategory(code))].Profiles[static_cast<size_t>(ProfileSlot(code))]);
}

TEST(ParameterPanel, ListsComeFromTheFormatFileAndChoicesFromTheSettingsFile)
{
    TUiFiles files;
    const std::string s = ProfileSection(0);
    // The i-keys store list positions and the para-keys store text values. The encoders are given
    // no stored choice here.
    files.Set("settings", "FormatCode", "0");
    files.Set(s, "paraVideoSize", "480x320");
    files.Set(s, "paraVideoBitRate", "1000");
    files.Set(s, "paraSampleRate", "48000");
    files.Set(s, "paraAudioBitRate", "100");
    files.Set(s, "iFrameRate", "2");
    files.Set(s, "iVolume", "4");
    files.Set(s, "iChannel", "1");
    TPanelWindow w(files.Global);

    const std::pair<TProfileParam, const char*> lists[] = {
        {ppVideoSize, "VideoSize"},     {ppVideoBitRate, "VideoBitRate"}, {ppFrameRate, "FrameRate"},
        {ppVideoEncoder, "VideoEncoder"}, {ppSampleRate, "SampleRate"},   {ppAudioBitRate, "AudioBitRate"},
        {ppAudioEncoder, "AudioEncoder"}, {ppChannel, "Channel"},         {ppVolume, "Volume"}};
    // For every parameter the items must equal the format file's list and the box must be enabled.
    // maxVisibleItems must equal count, so the whole list opens without a scroll bar.
    for (const auto& [param, key] : lists) {
        EXPECT_EQ(Items(w.Combo(param)), FormatList(files.Global, 0, key)) << key;
        EXPECT_TRUE(w.Combo(param)->isEnabled()) << key;
        EXPECT_EQ(w.Combo(param)->maxVisibleItems(), w.Combo(param)->count()) << key;
    }
    struct TShown {
        TProfileParam Param;
        int Index;
        const char* Text;
    };
    // Index -1 means the stored text, such as a bit rate of 1000, is not one of the items and is
    // shown as typed text. Stored positions pick items directly: iFrameRate 2 shows "25". The
    // encoders had no stored choice and show their first item.
    const TShown shown[] = {
        {ppVideoSize, 1, "480x320"},  {ppVideoBitRate, -1, "1000"}, {ppFrameRate, 2, "25"},
        {ppVideoEncoder, 0, "MPEG-4"}, {ppSampleRate, 3, "48000"},  {ppAudioBitRate, -1, "100"},
        {ppAudioEncoder, 0, "AAC"},   {ppChannel, 1, "mono 1 channel"}, {ppVolume, 4, "125%"}};
    for (const TShown& t : shown) {
        EXPECT_EQ(w.Combo(t.Param)->currentIndex(), t.Index) << t.Text;
        EXPECT_EQ(w.Combo(t.Param)->currentText().toStdString(), t.Text);
    }
    EXPECT_EQ(Items(w.Panel->ZoomControl()),
              QStringList({QStringLiteral("Full Screen"), QStringLiteral("Letter Box"), QStringLiteral("Pan and Scan")}));
    EXPECT_EQ(w.Panel->ZoomControl()->currentIndex(), 0);
    if (const char* folder = std::getenv("VEK_UI_SHOTS")) {
        w.Window().grab().save(QString::fromLocal8Bit(folder) + "/parameter-panel.png");
    }
    // Loading kept every stored choice and stored what the panel shows for the parameters
    // never chosen, so a conversion reads what is shown.
    EXPECT_EQ(files.Key(s, "paraVideoEncoder"), "mpeg4");
    EXPECT_EQ(files.Key(s, "paraAudioEncoder"), "libfaac");
    EXPECT_EQ(files.Key(s, "paraVideoBitRate"), "1000");
}

TEST(ParameterPanel, AStoredRateThatIsAnItemIsSelectedAndAStoredCentreZoomLeavesNoChoice)
{
    TUiFiles files;
    const std::string s = ProfileSection(0);
    files.Set("settings", "FormatCode", "0");
    files.Set(s, "paraVideoBitRate", "1024");
    files.Set(s, "paraZoom", "center");
    TPanelWindow w(files.Global);
    // A stored value of 1024 that matches an item selects that item, not just its text, so the
    // index must equal findText's result and not be -1.
    EXPECT_EQ(w.Combo(ppVideoBitRate)->currentIndex(), w.Combo(ppVideoBitRate)->findText("1024"));
    EXPECT_GE(w.Combo(ppVideoBitRate)->currentIndex(), 0);
    EXPECT_EQ(w.Panel->ZoomControl()->count(), 3);
    // "center" is not one of the three zoom items, so the list keeps all three and nothing is
    // current.
    EXPECT_EQ(w.Panel->ZoomControl()->currentIndex(), -1);
}

TEST(ParameterPanel, AProfileWithoutVideoEncodersGreysTheWholeVideoGroup)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "2800");
    TPanelWindow w(files.Global);
    // Profile 2800 has no video encoders. All four video boxes and the zoom box (-1) are disabled,
    // and their disabled text is not black.
    for (int param : {int(ppVideoSize), int(ppVideoBitRate), int(ppFrameRate), int(ppVideoEncoder), -1}) {
        EXPECT_FALSE(w.Combo(param)->isEnabled()) << param;
        EXPECT_NE(w.Combo(param)->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
    }
    // The audio boxes stay enabled, with black active text.
    for (int param : {int(ppSampleRate), int(ppAudioBitRate), int(ppAudioEncoder), int(ppChannel), int(ppVolume)}) {
        EXPECT_TRUE(w.Combo(param)->isEnabled()) << param;
        EXPECT_EQ(w.Combo(param)->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    }
    EXPECT_EQ(w.Combo(ppVideoSize)->count(), 0);
}

// Fresh files start at profile code 1.
TEST(ParameterPanel, ChoosingAnotherProfileInTheDropDownReloadsThePanel)
{
    TUiFiles files;
    TPanelWindow w(files.Global);
    EXPECT_EQ(w.Panel->Code(), 1);
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    TProfileListView* view = w.DropDown->ListView();
    const int header = w.DropDown->Rows().IndexOf("General Audio formates");
    view->EnsureVisible(header);
    // The press at x=6 lies left of the glyph column and opens the "General Audio formates"
    // category. The row after the header is its first profile, chosen with a press at x=60.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6, view->RowRect(header).center().y()));
    view->EnsureVisible(header + 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(60, view->RowRect(header + 1).center().y()));
    // The main-window drop-down writes the code at once, and profileChanged reaches Reload through
    // TPanelWindow's connection, so the panel now shows code 2800.
    EXPECT_EQ(files.Key("settings", "FormatCode"), "2800");
    EXPECT_EQ(w.Panel->Code(), 2800);
    EXPECT_FALSE(w.Combo(ppVideoEncoder)->isEnabled());
    EXPECT_EQ(Items(w.Combo(ppAudioEncoder)), FormatList(files.Global, 2800, "AudioEncoder"));
}

// The settings the window and the program start from: the profile's defaults as
// `vekrip set-param CODE default` writes them, in two files.
class TTwinSettings {
public:
    // Runs `vekrip set-param CODE default` on program.ini, then copies program.ini over the
    // window's settings file so both start with the same profile section. FormatCode and
    // FormatName go only into the window file's "settings" section. That section is never
    // compared, because WindowKeys and ProgramKeys read only the profile section.
    explicit TTwinSettings(int code) : code_(code)
    {
        const auto [status, output] = vektest::RunProgram("set-param " + std::to_string(code) + " default --settings " +
                                                          vektest::Shell(Program()));
        EXPECT_EQ(status, 0) << output;
        std::filesystem::copy_file(Program(), files.Settings(), std::filesystem::copy_options::overwrite_existing);
        files.Set("settings", "FormatCode", std::to_string(code));
        files.Set("settings", "FormatName", ProfileName(code));
    }
    std::string Program() const { return files.Path("program.ini").string(); }
    void RunSetParam(const std::string& args)
    {
        // The path is passed through Shell before it joins the command line. A non-zero exit fails
        // the test and prints the program's output.
        const auto [status, output] = vektest::RunProgram("set-param " + std::to_string(code_) + " " + args +
                                                          " --settings " + vektest::Shell(Program()));
        EXPECT_EQ(status, 0) << output;
    }
    std::map<std::string, std::string> WindowKeys() const
    {
        return vektest::SectionKeys(files.Settings(), ProfileSection(code_));
    }
    std::map<std::string, std::string> ProgramKeys() const
    {
        return vektest::SectionKeys(Program(), ProfileSection(code_));
    }

    TUiFiles files;

private:
    int code_;
};

class ParameterPanelWrites : public ::testing::TestWithParam<vektest::TParamChoice> {};

// The same choice is made twice, once in the panel by typing or choosing and once on the command
// line. The window file must have changed, and its profile section must then equal the program
// file's.
TEST_P(ParameterPanelWrites, TheSameKeysAsSetParamForTheSameChoice)
{
    const vektest::TParamChoice& c = GetParam();
    TTwinSettings twin(c.Code);
    const auto before = twin.WindowKeys();
    TPanelWindow w(twin.files.Global);
    // Makes sure the panel loaded the profile under test; otherwise the choice would land in
    // another section and the comparison would mean nothing.
    ASSERT_EQ(w.Panel->Code(), c.Code);
    // Created before the choice so any message box shown meanwhile is recorded in boxes rather
    // than left open.
    vektest::TMessageBoxes boxes;
    if (c.Typed) {
        vektest::TypeInto(w.Combo(c.Param), c.Item);
    } else {
        vektest::ChooseItem(w.Combo(c.Param), c.Item);
    }
    twin.RunSetParam(vektest::Shell(c.CliName) + " " + vektest::Shell(c.CliValue));
    const auto after = twin.WindowKeys();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, twin.ProgramKeys());
}

INSTANTIATE_TEST_SUITE_P(Choices, ParameterPanelWrites, ::testing::ValuesIn(vektest::ParamChoices));

TEST(ParameterPanel, DefaultWritesWhatSetParamDefaultWrites)
{
    // Profile 2800 has no video, so its other choices use audio options only. The other profiles
    // also get a video size and frame rate.
    for (int code : {0, 1, 500, 2500, 2800}) {
        TTwinSettings twin(code);
        // Both files hold other choices first.
        const std::string others = code == 2800 ? "audio-bitrate 320 volume 50%" : "video-size 640x480 frame-rate 30 volume 50%";
        twin.RunSetParam(others);
        // The copy makes the window file equal to the changed program file, and overwrites the
        // FormatCode that TTwinSettings had set, so it is written again.
        std::filesystem::copy_file(twin.Program(), twin.files.Settings(), std::filesystem::copy_options::overwrite_existing);
        twin.files.Set("settings", "FormatCode", std::to_string(code));
        const auto before = twin.WindowKeys();
        TPanelWindow w(twin.files.Global);
        w.Panel->Default();
        twin.RunSetParam("default");
        const auto after = twin.WindowKeys();
        // Default must change the section away from the other choices and end equal to set-param
        // default's output, with volume back at 100%.
        EXPECT_NE(after, before) << code;
        EXPECT_EQ(after, twin.ProgramKeys()) << code;
        EXPECT_EQ(w.Combo(ppVolume)->currentText().toStdString(), "100%") << code;
        if (code == 1 || code == 2500) {
            // H.264 by default: the extras come along.
            EXPECT_EQ(after.count("paraLevel"), 1u) << code;
            EXPECT_EQ(after.count("paraGop"), 1u) << code;
        }
    }
}

// One frame size typed into the box, the caption and message expected when leaving it, and the
// text shown and written afterwards.
struct TSizeCase {
    const char* Typed;
    const char* Caption; // empty: the application's name
    const char* Message; // empty: no message
    const char* Shown;
    const char* Written;
};

// Names each instance by its typed text in gtest's output.
std::ostream& operator<<(std::ostream& out, const TSizeCase& c) { return out << c.Typed; }

class ParameterPanelFrameSize : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(ParameterPanelFrameSize, LeavingTheBoxChecksTheSize)
{
    const TSizeCase& c = GetParam();
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    TPanelWindow w(files.Global);
    vektest::TMessageBoxes boxes;
    vektest::TypeInto(w.Combo(ppVideoSize), QString::fromLatin1(c.Typed));
    // When a message is expected, an empty Caption means the box's caption is the application's
    // display name. Focus returning to the box lets the user correct the value. With no message,
    // focus has moved on.
    if (*c.Message) {
        ASSERT_EQ(boxes.Seen.size(), 1u);
        EXPECT_EQ(boxes.Seen[0].first, *c.Caption ? std::string(c.Caption) : QGuiApplication::applicationDisplayName().toStdString());
        EXPECT_EQ(boxes.Seen[0].second, c.Message);
        // The focus is back in the box.
        EXPECT_TRUE(w.Combo(ppVideoSize)->hasFocus());
    } else {
        EXPECT_TRUE(boxes.Seen.empty());
        EXPECT_FALSE(w.Combo(ppVideoSize)->hasFocus());
    }
    EXPECT_EQ(w.Combo(ppVideoSize)->currentText().toStdString(), c.Shown);
    EXPECT_EQ(files.Key(ProfileSection(0), "paraVideoSize"), c.Written);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ParameterPanelFrameSize,
    ::testing::Values(TSizeCase{"640x480", "", "", "640x480", "640x480"},
                      TSizeCase{"321x241", "Input Error!", "Frame Size must be a multiple of 2.\nThe correct value:320x240",
                                "320x240", "320x240"},
                      TSizeCase{"0x0", "Input Error!", "Frame Size must be a multiple of 2.\nThe correct value:2x2", "2x2",
                                "2x2"},
                      TSizeCase{"640x", "", "Frame Size is not a valid value!", "480x320", "480x320"}));

TEST(ParameterPanel, TypingRulesRefuseKeysWithABeepOrTheNumbersMessage)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    TPanelWindow w(files.Global);
    vektest::TMessageBoxes boxes;

    for (TProfileParam param : {ppVideoBitRate, ppSampleRate, ppAudioBitRate}) {
        QComboBox* rate = w.Combo(param);
        const std::string before = rate->currentText().toStdString();
        boxes.Seen.clear();
        rate->setFocus();
        // end(false) puts the cursor after the existing text without selecting it, so the typed
        // key is added rather than replacing the text.
        rate->lineEdit()->end(false);
        QTest::keyClicks(QApplication::focusWidget(), ".");
        ASSERT_EQ(boxes.Seen.size(), 1u) << param;
        EXPECT_EQ(boxes.Seen[0].second, "Please enter numerical.");
        // The refused "." triggers the numbers message and leaves the text unchanged.
        EXPECT_EQ(rate->currentText().toStdString(), before);
    }

    // The frame size takes digits and one x once it holds text, silently refusing the rest.
    boxes.Seen.clear();
    QComboBox* size = w.Combo(ppVideoSize);
    size->setFocus();
    size->lineEdit()->end(false);
    // The box holds "320x240". The "a" is refused, the second "x" is refused because one "x" is
    // already there, and "5" is appended, giving "320x2405" with no message.
    QTest::keyClicks(QApplication::focusWidget(), "ax5");
    EXPECT_EQ(size->currentText().toStdString(), "320x2405");
    EXPECT_TRUE(boxes.Seen.empty());
    // An empty box takes anything.
    size->lineEdit()->clear();
    QTest::keyClicks(QApplication::focusWidget(), "a");
    EXPECT_EQ(size->currentText().toStdString(), "a");
}

// Each case builds its own files and window, so every rate starts from the same stored state.
TEST(ParameterPanel, EmptyingARateBoxComplainsAtOnceAndTakesTheSecondItem)
{
    const std::pair<TProfileParam, const char*> cases[] = {{ppVideoBitRate, "Video BitRate is not a valid value!"},
                                                           {ppSampleRate, "Audio SampleRate is not a valid value!"},
                                                           {ppAudioBitRate, "Audio BitRate is not a valid value!"}};
    for (const auto& [param, message] : cases) {
        TUiFiles files;
        files.Set("settings", "FormatCode", "0");
        TPanelWindow w(files.Global);
        vektest::TMessageBoxes boxes;
        QComboBox* rate = w.Combo(param);
        rate->setFocus();
        // Selecting everything before Backspace empties the box in one key press. The message
        // comes at once, not on leaving the box.
        rate->lineEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        ASSERT_EQ(boxes.Seen.size(), 1u) << message;
        EXPECT_EQ(boxes.Seen[0].second, message);
        EXPECT_EQ(rate->currentIndex(), 1);
        EXPECT_EQ(rate->currentText(), rate->itemText(1));
        EXPECT_TRUE(rate->hasFocus());
        const std::string key = ProfileParamKey(param);
        // Both keys are written, the para-key with item 1's text and the i-key with position "1".
        EXPECT_EQ(files.Key(ProfileSection(0), "para" + key), rate->itemText(1).toStdString());
        EXPECT_EQ(files.Key(ProfileSection(0), "i" + key), "1");
    }
}

TEST(ParameterPanel, AVolumeItemThatIsNoNumberWritesNothingAndIsReported)
{
    TUiFiles files;
    const std::string format = files.Path("format.ini").string();
    TIniFile ini(format);
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"VideoEncoder", "MPEG-4"}, {"AudioEncoder", "AAC"}, {"Volume", "100%,loud,50%"}}) {
        ini.WriteString(ProfileSection(0), key, value);
    }
    files.Global.SetFormatIniPath(format);
    files.Set("settings", "FormatCode", "0");
    files.Set(ProfileSection(0), "iVolume", "0");
    // The stored volume is position 0 ("100%") with value 256.
    files.Set(ProfileSection(0), "paraVolume", "256");
    TPanelWindow w(files.Global);
    QSignalSpy failed(w.Panel, &TParameterPanel::writeFailed);
    vektest::ChooseItem(w.Combo(ppVolume), "loud");
    ASSERT_EQ(failed.count(), 1);
    // The text in the message, "lou", is the item without its last character. So the conversion
    // drops the item's last character before reading a number, and the failure goes out as
    // writeFailed instead of writing anything.
    EXPECT_EQ(failed.at(0).at(0).toString().toStdString(), "'lou' is not a valid integer value");
    EXPECT_EQ(files.Key(ProfileSection(0), "iVolume"), "0");
    EXPECT_EQ(files.Key(ProfileSection(0), "paraVolume"), "256");
    vektest::ChooseItem(w.Combo(ppVolume), "50%");
    EXPECT_EQ(failed.count(), 1);
    // "50%" writes 128, half of the 256 stored beside 100%, with no further failure.
    EXPECT_EQ(files.Key(ProfileSection(0), "paraVolume"), "128");
}

TEST(ParameterPanel, ListItemsAreDrawnInTheirOwnColours)
{
    TUiFiles files;
    files.Set("settings", "FormatCode", "0");
    // Item 3 is stored as current, so it is the current row when the popup opens.
    files.Set(ProfileSection(0), "iVolume", "3");
    TPanelWindow w(files.Global);
    QComboBox* volume = w.Combo(ppVolume);
    volume->showPopup();
    QAbstractItemView* view = volume->view();
    ASSERT_TRUE(view->isVisible());
    // The image is taken before hidePopup while the rows are on screen. The current row is checked
    // after hiding, and the picture already holds it.
    const QImage image = view->viewport()->grab().toImage();
    const QRect current = view->visualRect(view->model()->index(3, 0));
    const QRect other = view->visualRect(view->model()->index(5, 0));
    volume->hidePopup();
    ASSERT_EQ(view->currentIndex().row(), 3);
    // Current row from left to right: a one-pixel white margin, a (122,160,218) frame, then a
    // (185,204,236) fill. Other rows stay white.
    EXPECT_EQ(image.pixelColor(current.left() + 1, current.center().y()), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(current.left() + 2, current.center().y()), QColor(122, 160, 218));
    EXPECT_EQ(image.pixelColor(current.right() - 2, current.center().y()), QColor(122, 160, 218));
    EXPECT_EQ(image.pixelColor(current.right() - 4, current.center().y()), QColor(185, 204, 236));
    EXPECT_EQ(image.pixelColor(other.right() - 4, other.center().y()), QColor(255, 255, 255));
    // Text 3 pixels in: nothing left of that, black ink right of it.
    EXPECT_EQ(vektest::CountColour(image, QRect(other.left(), other.top(), 3, other.height()), QColor(255, 255, 255)),
              3 * other.height());
    int black = 0;
    // Counts near-black pixels in the 27 columns that start 3 pixels into the other row, where its
    // text begins.
    for (int x = other.left() + 3; x < other.left() + 30; ++x) {
        for (int y = other.top(); y <= other.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(black, 5);
}

} // namespace
} // namespace vek

// The seven themes: each sheet loads without a warning, text stays readable on every
// background the theme sets (from its palette and from rendered pixels), the colours that
// windows set themselves survive, and Apply/Current follow the menu positions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui/skin/ThemeColours.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/skin/ThemeManager.h"
#include "tests/ui/UiTestSupport.h"

namespace vek {
namespace {

// The program's application object, shared by every window test of this program.
QApplication& App() { return vektest::UiApp(); }

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& c)
{
    // Each 0..255 channel is scaled to 0..1 and made linear: small values are divided by 12.92 and
    // the rest raised to the power 2.4. For example, 255 gives 1.0 and 0 gives 0.
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights favour green over red and blue, so pure white gives 1.0 and pure black gives 0.
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

// The brighter luminance always goes on top, so the ratio is at least 1 and the order of the
// arguments does not matter. For example, white on black gives (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(const QColor& a, const QColor& b)
{
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// Collects every Qt message while alive; style sheet trouble shows up as warnings.
class TMessageTrap {
public:
    // The handler is a plain function with no context, so the lines live in function-local
    // statics. They are cleared here so only messages from this trap's lifetime are seen.
    TMessageTrap()
    {
        {
            std::lock_guard lock(Mutex());
            Lines().clear();
        }
        // The previous handler is kept and put back by the destructor. Messages are not passed on
        // to it while the trap is alive.
        previous_ = qInstallMessageHandler(&TMessageTrap::Handler);
    }
    ~TMessageTrap() { qInstallMessageHandler(previous_); }
    // Only lines that mention parsing, a style sheet or an unknown property count as warnings. The
    // match ignores case, so "StyleSheet" and "style sheet" both count.
    std::vector<std::string> SheetWarnings() const
    {
        std::lock_guard lock(Mutex());
        std::vector<std::string> found;
        for (const QString& line : Lines())
            if (line.contains(QLatin1String("Could not parse"), Qt::CaseInsensitive) ||
                line.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
                line.contains(QLatin1String("style sheet"), Qt::CaseInsensitive) ||
                line.contains(QLatin1String("Unknown property"), Qt::CaseInsensitive))
                found.push_back(line.toStdString());
        return found;
    }

private:
    // The lock covers messages that may arrive from threads other than the test's.
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(Mutex());
        Lines().push_back(text);
    }
    static std::vector<QString>& Lines()
    {
        static std::vector<QString> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous_ = nullptr;
};

// A main window with the controls the program's windows use.
std::unique_ptr<QMainWindow> SampleWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Vek dvd ripper"));
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Add"));
    file->addAction(QStringLiteral("&Remove"))->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("&Exit"));
    window->menuBar()->addMenu(QStringLiteral("&Edit"));
    QMenu* toolsMenu = window->menuBar()->addMenu(QStringLiteral("&Tools"));
    toolsMenu->addAction(QStringLiteral("&Preference"));
    QMenu* skin = toolsMenu->addMenu(QStringLiteral("&Skin"));
    // The Skin menu gets one checkable item per theme, with the current theme checked.
    for (int i = 0; i < TThemeManager::Count(); ++i) {
        QAction* item = skin->addAction(TThemeManager::Names()[i]);
        item->setCheckable(true);
        item->setChecked(i == TThemeManager::Current());
    }
    window->menuBar()->addMenu(QStringLiteral("&Help"));

    QToolBar* tools = window->addToolBar(QStringLiteral("Tools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* addDvd = new QToolButton;
    addDvd->setText(QStringLiteral("&Add DVD"));
    addDvd->setIcon(ToolIcon(QStringLiteral("add-dvd")));
    addDvd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addDvd->setPopupMode(QToolButton::InstantPopup);
    // The Add DVD button opens the same File menu that sits in the menu bar.
    addDvd->setMenu(file);
    tools->addWidget(addDvd);
    tools->addAction(ToolIcon(QStringLiteral("clear")), QStringLiteral("&Clear"));
    tools->addAction(ToolIcon(QStringLiteral("edit")), QStringLiteral("&Edit"));
    tools->addSeparator();
    tools->addAction(ToolIcon(QStringLiteral("start")), QStringLiteral("&Start"));
    tools->addAction(ToolIcon(QStringLiteral("stop")), QStringLiteral("Stop"))->setEnabled(false);
    tools->addAction(ToolIcon(QStringLiteral("exit")), QStringLiteral("&Exit"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* splitter = new QSplitter;
    auto* list = new QTreeWidget;
    list->setHeaderLabels({QStringLiteral("Source"), QStringLiteral("Duration"), QStringLiteral("Size")});
    list->setAlternatingRowColors(true);
    for (int i = 1; i <= 14; ++i)
        new QTreeWidgetItem(list, {QStringLiteral("DVD Title %1").arg(i), QStringLiteral("0:00:%1").arg(10 * i),
                                   QStringLiteral("%1 MB").arg(12 * i)});
    list->setCurrentItem(list->topLevelItem(1));
    splitter->addWidget(list);
    auto* preview = new QWidget;
    auto* previewLayout = new QVBoxLayout(preview);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("  picture")), QStringLiteral("Preview"));
    auto* info = new QTableWidget(6, 2);
    info->setHorizontalHeaderLabels({QStringLiteral("Stream"), QStringLiteral("Codec")});
    tabs->addTab(info, QStringLiteral("Info"));
    previewLayout->addWidget(tabs);
    auto* seek = new QSlider(Qt::Horizontal);
    seek->setRange(0, 100);
    seek->setValue(35);
    previewLayout->addWidget(seek);
    auto* volumeRow = new QHBoxLayout;
    auto* volume = new QSlider(Qt::Horizontal);
    volume->setValue(70);
    volumeRow->addWidget(new QLabel(QStringLiteral("Volume")));
    volumeRow->addWidget(volume);
    volumeRow->addWidget(new QCheckBox(QStringLiteral("Mute")));
    previewLayout->addLayout(volumeRow);
    splitter->addWidget(preview);
    layout->addWidget(splitter);

    auto* options = new QHBoxLayout;
    auto* video = new QGroupBox(QStringLiteral("Video Options"));
    auto* videoForm = new QFormLayout(video);
    auto* size = new QComboBox;
    size->addItems({QStringLiteral("320x240"), QStringLiteral("640x480")});
    videoForm->addRow(QStringLiteral("Size"), size);
    auto* rate = new QComboBox;
    rate->setEditable(true);
    rate->addItems({QStringLiteral("768"), QStringLiteral("1024")});
    videoForm->addRow(QStringLiteral("Bit rate"), rate);
    auto* quality = new QSpinBox;
    quality->setValue(75);
    videoForm->addRow(QStringLiteral("Quality"), quality);
    options->addWidget(video);
    auto* audio = new QGroupBox(QStringLiteral("Audio Options"));
    auto* audioForm = new QFormLayout(audio);
    auto* encoder = new QComboBox;
    encoder->addItem(QStringLiteral("AAC"));
    audioForm->addRow(QStringLiteral("Encoder"), encoder);
    auto* stereo = new QRadioButton(QStringLiteral("stereo"));
    stereo->setChecked(true);
    audioForm->addRow(QStringLiteral("Channel"), stereo);
    auto* off = new QComboBox;
    off->addItem(QStringLiteral("as source"));
    off->setEnabled(false);
    audioForm->addRow(QStringLiteral("Volume"), off);
    options->addWidget(audio);
    layout->addLayout(options);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Output Directory:")));
    auto* folder = new QLineEdit(QStringLiteral("/home/user/Videos"));
    bottom->addWidget(folder);
    bottom->addWidget(new QPushButton(QStringLiteral("Browse...")));
    auto* start = new QPushButton(QStringLiteral("Start"));
    start->setDefault(true);
    bottom->addWidget(start);
    layout->addLayout(bottom);
    auto* progress = new QProgressBar;
    progress->setValue(42);
    layout->addWidget(progress);

    window->setCentralWidget(central);
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    window->resize(720, 520);
    return window;
}

// Each RGB channel may differ by up to `tolerance` and alpha is ignored. For example,
// (100,100,100) and (103,98,100) are near with a tolerance of 4.
bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Forces every widget of `root` to take the sheet: polish and paint once.
QImage Render(QWidget& root)
{
    // Every widget is polished before the grab, so sheet rules are applied even to children that
    // have not been shown or painted yet.
    root.ensurePolished();
    for (QWidget* child : root.findChildren<QWidget*>())
        child->ensurePolished();
    // Converting to RGB32 gives every pixel a full alpha, so pixel colours compare equal to opaque
    // QColors.
    return root.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class Themes : public ::testing::TestWithParam<int> {
protected:
    // The application must exist before any theme is applied or any widget is made.
    static void SetUpTestSuite() { App(); }
    // The themes change the whole application: later tests of this program start from the
    // state this suite found.
    static void TearDownTestSuite()
    {
        // Removing the sheet and putting back the style's standard palette undoes what Apply
        // changed for the whole application.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

// Parameters 0 to 6 cover the seven themes. Spaces are removed because test names may not contain
// them; for example, "Light blue" becomes "Lightblue".
INSTANTIATE_TEST_SUITE_P(All, Themes, ::testing::Range(0, 7), [](const auto& info) {
    return TThemeManager::Names()[info.param].remove(QLatin1Char(' ')).toStdString();
});

TEST_P(Themes, SheetLoadsWithoutWarnings)
{
    const QString sheet = TThemeManager::StyleSheet(GetParam());
    // A '$' left in the sheet means a placeholder was not replaced with a colour.
    EXPECT_FALSE(sheet.contains(QLatin1Char('$'))) << "a colour name was left unfilled";
    // The trap is installed before Apply, so warnings raised while the sheet is parsed are caught
    // too.
    TMessageTrap trap;
    TThemeManager::Apply(GetParam());
    auto window = SampleWindow();
    window->show();
    Render(*window);
    // Menus are not painted while closed, so each one is rendered on its own to make its sheet
    // rules take effect.
    for (QMenu* menu : window->findChildren<QMenu*>())
        Render(*menu);
    window->hide();
    EXPECT_EQ(trap.SheetWarnings(), std::vector<std::string>{});
}

// The check above must be able to fail: a broken sheet is reported.
TEST(ThemeWarnings, BrokenSheetIsCaught)
{
    App();
    TMessageTrap trap;
    // An unfinished rule appended to a good sheet should produce a parse warning once a button is
    // polished.
    qApp->setStyleSheet(TThemeManager::StyleSheet(0) + QStringLiteral("QPushButton { color: "));
    QPushButton button(QStringLiteral("Start"));
    Render(button);
    // The sheet is cleared before the check, so a failed expectation does not leave the broken
    // sheet in place for later tests.
    qApp->setStyleSheet(QString());
    EXPECT_FALSE(trap.SheetWarnings().empty());
}

// Name labels a failure, Group picks the palette state, Fore and Back are the roles compared, and
// Minimum is the lowest ratio allowed.
struct TPair {
    const char* Name;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Fore, Back;
    double Minimum;
};

TEST_P(Themes, PaletteTextIsReadable)
{
    const QPalette p = TThemeManager::Palette(GetParam());
    // Normal text must reach a ratio of 4.5, while disabled text only needs 3.0.
    const TPair pairs[] = {
        {"window text", QPalette::Active, QPalette::WindowText, QPalette::Window, 4.5},
        {"button text", QPalette::Active, QPalette::ButtonText, QPalette::Button, 4.5},
        {"base text", QPalette::Active, QPalette::Text, QPalette::Base, 4.5},
        {"striped row text", QPalette::Active, QPalette::Text, QPalette::AlternateBase, 4.5},
        {"highlighted text", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {"inactive highlighted text", QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {"tool tip", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
        {"link", QPalette::Active, QPalette::Link, QPalette::Base, 4.5},
        {"disabled window text", QPalette::Disabled, QPalette::WindowText, QPalette::Window, 3.0},
        {"disabled text", QPalette::Disabled, QPalette::Text, QPalette::Base, 3.0},
        {"disabled button text", QPalette::Disabled, QPalette::ButtonText, QPalette::Button, 3.0},
    };
    for (const TPair& pair : pairs) {
        const double ratio = Contrast(p.color(pair.Group, pair.Fore), p.color(pair.Group, pair.Back));
        EXPECT_GE(ratio, pair.Minimum) << pair.Name;
    }
}

// Colours that only the style sheet uses: menus, bars, headers, group titles, progress text.
TEST_P(Themes, SheetTextIsReadable)
{
    // These colours come from the theme's colour set rather than its palette, so the palette test
    // above cannot catch them.
    const TThemeColours& c = ThemeColours(GetParam());
    const struct {
        const char* Name;
        QColor Fore, Back;
        double Minimum;
    } pairs[] = {
        {"menu text", c.Text, c.Base, 4.5},
        {"selected menu item", c.AccentText, c.Accent, 4.5},
        {"disabled menu item", c.Disabled, c.Base, 3.0},
        {"menu bar top", c.Text, c.BarTop, 4.5},
        {"menu bar bottom", c.Text, c.BarBottom, 4.5},
        {"hovered menu bar item", c.Text, c.Hover, 4.5},
        {"button top", c.Text, c.ButtonTop, 4.5},
        {"button bottom", c.Text, c.ButtonBottom, 4.5},
        {"pressed button", c.Text, c.Pressed, 4.5},
        {"header top", c.Text, c.HeaderTop, 4.5},
        {"header bottom", c.Text, c.HeaderBottom, 4.5},
        {"group title", c.AccentDark, c.Window, 4.5},
        {"progress text on fill", c.Text, c.Chunk, 4.5},
        {"disabled button", c.Disabled, c.Window, 3.0},
    };
    for (const auto& pair : pairs)
        EXPECT_GE(Contrast(pair.Fore, pair.Back), pair.Minimum) << pair.Name;
}

// The smallest contrast between the strongest text pixel in `text` and every pixel of
// `background` (both rectangles of `image`).
double MeasuredContrast(const QImage& image, const QRect& text, const QRect& background)
{
    double sumL = 0;
    int n = 0;
    for (int y = background.top(); y <= background.bottom(); ++y)
        for (int x = background.left(); x <= background.right(); ++x, ++n)
            sumL += Luminance(image.pixelColor(x, y));
    // An empty background leaves n at 0, and the mean then falls back to 0.
    const double meanL = n ? sumL / n : 0;
    QColor ink;
    double best = -1;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            const double d = std::abs(Luminance(image.pixelColor(x, y)) - meanL);
            if (d > best) {
                best = d;
                ink = image.pixelColor(x, y);
            }
        }
    // Taking the minimum over all background pixels makes a gradient's palest or darkest pixel
    // decide the result, not its average.
    double worst = 1e9;
    for (int y = background.top(); y <= background.bottom(); ++y)
        for (int x = background.left(); x <= background.right(); ++x)
            worst = std::min(worst, Contrast(ink, image.pixelColor(x, y)));
    return worst;
}

// Fixed sizes keep the text and background rectangles below in the same places for every theme.
TEST_P(Themes, RenderedTextIsReadable)
{
    TThemeManager::Apply(GetParam());
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* button = new QPushButton(QStringLiteral("Start Il"));
    button->setFixedSize(160, 30);
    auto* edit = new QLineEdit(QStringLiteral("Il mivora"));
    edit->setFixedSize(160, 26);
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("Il 320x240"));
    combo->setFixedSize(160, 26);
    auto* group = new QGroupBox(QStringLiteral("Video Options"));
    group->setFixedSize(200, 60);
    layout->addWidget(button);
    layout->addWidget(edit);
    layout->addWidget(combo);
    layout->addWidget(group);
    form.show();
    Render(form);

    struct TCase {
        const char* Name;
        QWidget* Widget;
        QRect Text, Background; // in the widget's coordinates
    };
    // h matches the button's fixed height of 30, so the rectangles cover rows 6 to 23 and leave 6
    // pixels above and below.
    const int h = 30;
    const TCase cases[] = {
        // Text is centred in the button: the strip left of it is pure button face.
        {"push button", button, QRect(40, 6, 80, h - 12), QRect(5, 6, 22, h - 12)},
        {"line edit", edit, QRect(4, 4, 60, 18), QRect(110, 5, 40, 16)},
        {"combo box", combo, QRect(4, 4, 70, 18), QRect(96, 6, 30, 14)},
    };
    for (const TCase& tc : cases) {
        const QImage image = tc.Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double ratio = MeasuredContrast(image, tc.Text, tc.Background);
        EXPECT_GE(ratio, 4.5) << tc.Name;
        // The measured ratios are also printed, so the margin above 4.5 can be read from the test
        // output.
        std::printf("%-10s %-12s %.2f\n", TThemeManager::Names()[GetParam()].toUtf8().constData(), tc.Name,
                    ratio);
    }
    // The group box title sits on the window background above the frame line.
    const QImage image = group->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The title width is measured with a bold copy of the group box's font.
    const QFontMetrics bold([&] {
        QFont f = group->font();
        f.setBold(true);
        return f;
    }());
    const int titleWidth = bold.horizontalAdvance(group->title());
    // The title starts at x 14. The background strip is the top 6 rows, beginning 30 pixels past
    // the title's width and 20 wide.
    const double title = MeasuredContrast(image, QRect(14, 0, titleWidth, bold.height()),
                                          QRect(titleWidth + 30, 0, 20, 6));
    EXPECT_GE(title, 4.5) << "group title";
    std::printf("%-10s %-12s %.2f\n", TThemeManager::Names()[GetParam()].toUtf8().constData(), "group title",
                title);
    form.hide();
}

// Colours that the windows set on their own controls stay as they set them.
TEST_P(Themes, StatedColoursSurvive)
{
    TThemeManager::Apply(GetParam());
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget;
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Base, QColor(246, 247, 248));
    list->setPalette(listPalette);
    list->setFixedSize(120, 60);
    auto* picture = new QLabel;
    picture->setAutoFillBackground(true);
    QPalette picturePalette = picture->palette();
    picturePalette.setColor(QPalette::Window, QColor(166, 202, 240));
    picture->setPalette(picturePalette);
    picture->setFixedSize(60, 40);
    auto* edit = new QLineEdit;
    QPalette editPalette = edit->palette();
    editPalette.setColor(QPalette::Base, QColor(255, 255, 225));
    edit->setPalette(editPalette);
    edit->setFixedSize(80, 24);
    layout->addWidget(list);
    layout->addWidget(picture);
    layout->addWidget(edit);
    form.show();
    Render(form);
    EXPECT_EQ(list->grab().toImage().pixelColor(60, 30), QColor(246, 247, 248));
    EXPECT_EQ(picture->grab().toImage().pixelColor(30, 20), QColor(166, 202, 240));
    EXPECT_EQ(edit->grab().toImage().pixelColor(60, 12), QColor(255, 255, 225));
    form.hide();
}

// Apply must set the current index, the application sheet, the palette's highlight and the list
// stripe as AlternateBase.
TEST_P(Themes, ApplySetsPaletteSheetAndCurrent)
{
    TThemeManager::Apply(GetParam());
    EXPECT_EQ(TThemeManager::Current(), GetParam());
    EXPECT_EQ(qApp->styleSheet(), TThemeManager::StyleSheet(GetParam()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              TThemeManager::Palette(GetParam()).color(QPalette::Highlight));
    EXPECT_EQ(QApplication::palette().color(QPalette::AlternateBase), TThemeManager::ListStripe(GetParam()));
    // The style under the sheet is Fusion.
    qApp->setStyleSheet(QString());
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
}

TEST(ThemeManager, NamesInMenuOrder)
{
    EXPECT_EQ(TThemeManager::Names(), (QStringList{"Default", "Gray", "Orange", "Purple", "Red", "Green",
                                                   "Light blue"}));
    EXPECT_EQ(TThemeManager::Count(), 7);
}

// Each pass first applies theme 3, so a later Current of 0 shows that the bad index was replaced,
// not left over from before.
TEST(ThemeManager, OutOfRangeAppliesDefault)
{
    App();
    for (int bad : {7, 99, -1}) {
        TThemeManager::Apply(3);
        ASSERT_EQ(TThemeManager::Current(), 3);
        TThemeManager::Apply(bad);
        EXPECT_EQ(TThemeManager::Current(), 0) << bad;
        EXPECT_EQ(qApp->styleSheet(), TThemeManager::StyleSheet(0)) << bad;
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  TThemeManager::Palette(0).color(QPalette::Window))
            << bad;
    }
    // The sheet is cleared so later tests start without it.
    qApp->setStyleSheet(QString());
}

// The list stripes are the stated ones for each theme.
TEST(ThemeManager, ListStripes)
{
    // One stripe colour per menu position, in the order of Names().
    const QColor stripes[] = {{226, 230, 246}, {236, 236, 236}, {248, 242, 224}, {246, 230, 241},
                              {247, 225, 225}, {226, 247, 225}, {225, 240, 247}};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TThemeManager::ListStripe(i), stripes[i]) << i;
    // An index past the seven themes falls back to the first stripe.
    EXPECT_EQ(TThemeManager::ListStripe(12), stripes[0]);
}

// Each colour theme carries the hue its name says; Default and Gray stay calm.
TEST(ThemeManager, AccentsCarryTheNamedHue)
{
    // Hues are in degrees from 0 to 359. When HueFrom is above HueTo, the range wraps through 0.
    // For Red (350 to 10), a hue of 355 passes through the first test and a hue of 5 through the
    // second.
    const struct {
        int Index, HueFrom, HueTo; // degrees; HueFrom > HueTo wraps through red
        double MinSaturation, MaxSaturation;
    } cases[] = {
        {0, 200, 230, 0.2, 0.7}, {1, 0, 359, 0.0, 0.16}, {2, 18, 40, 0.6, 1.0}, {3, 270, 310, 0.3, 1.0},
        {4, 350, 10, 0.5, 1.0},  {5, 100, 140, 0.3, 1.0}, {6, 190, 215, 0.5, 1.0},
    };
    for (const auto& c : cases) {
        const QColor accent = TThemeManager::Palette(c.Index).color(QPalette::Highlight);
        const int hue = accent.hsvHue();
        const bool inRange = c.HueFrom <= c.HueTo ? (hue >= c.HueFrom && hue <= c.HueTo)
                                                  : (hue >= c.HueFrom || hue <= c.HueTo);
        EXPECT_TRUE(inRange) << c.Index << " hue " << hue;
        EXPECT_GE(accent.hsvSaturationF(), c.MinSaturation) << c.Index;
        EXPECT_LE(accent.hsvSaturationF(), c.MaxSaturation) << c.Index;
    }
}

// With VEK_SAVE_PICTURES=dir, the sample window under each theme is written there as a PNG
// to look at. Always checks that the themed header shows the theme's shade and the progress
// bar its fill.
TEST_P(Themes, SampleWindowShowsTheTheme)
{
    TThemeManager::Apply(GetParam());
    auto window = SampleWindow();
    window->show();
    const QImage shot = Render(*window);
    auto* list = window->findChild<QTreeWidget*>();
    auto* progress = window->findChild<QProgressBar*>();
    ASSERT_TRUE(list && progress);
    const TThemeColours& c = ThemeColours(GetParam());
    const QImage header = list->header()->grab().toImage();
    // A pixel 3 rows above the header's bottom edge must be within 4 per channel of the theme's
    // lower header shade.
    EXPECT_PRED3(Near, header.pixelColor(40, header.height() - 3), c.HeaderBottom, 4);
    const QImage bar = progress->grab().toImage();
    // The bar is filled to 42, so a point 10 pixels in from the left lies in the fill and a point
    // 10 pixels in from the right lies on the empty base.
    EXPECT_EQ(bar.pixelColor(10, bar.height() / 2), c.Chunk);
    EXPECT_EQ(bar.pixelColor(bar.width() - 10, bar.height() / 2), c.Base);

    const QByteArray dir = qgetenv("VEK_SAVE_PICTURES");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        // The File menu open beside the window, as a user would see it.
        QMenu* menu = window->menuBar()->actions().first()->menu();
        const QImage menuShot = Render(*menu);
        QMenu* skinMenu = nullptr;
        for (QMenu* m : window->findChildren<QMenu*>())
            if (m->title() == QLatin1String("&Skin"))
                skinMenu = m;
        ASSERT_NE(skinMenu, nullptr);
        const QImage skinShot = Render(*skinMenu);
        // The window goes on the left. The File menu and the Skin menu are stacked in a column 8
        // pixels to its right, and the picture is tall enough for whichever side is taller.
        QImage sheet(shot.width() + std::max(menuShot.width(), skinShot.width()) + 16,
                     std::max(shot.height(), menuShot.height() + skinShot.height() + 60), QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, shot);
        painter.drawImage(shot.width() + 8, 30, menuShot);
        painter.drawImage(shot.width() + 8, 50 + menuShot.height(), skinShot);
        painter.end();
        // Spaces in the theme name become dashes in the file name, so "Light blue" is saved as
        // theme-Light-blue.png.
        const QString file = QStringLiteral("%1/theme-%2.png")
                                 .arg(QString::fromLocal8Bit(dir), TThemeManager::Names()[GetParam()])
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        EXPECT_TRUE(sheet.save(file));
    }
    window->hide();
}

} // namespace
} // namespace vek

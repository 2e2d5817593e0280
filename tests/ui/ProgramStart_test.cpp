// The window program as a process (no display, quitting after the first paint, the shared
// settings file), its command line, and the cover window.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>

#include "app/core/GlobalObject.h"
#include "platform/IniFile.h"
#include "app/ui/dialogs/TCoverWindow.h"
#include "app/ui/skin/ProgramPictures.h"
#include "app/ui/start/DisplayCheck.h"
#include "app/ui/TProgramStart.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

// Status stays -1 when the program timed out or did not end by exiting; Out and Err are its
// standard output and standard error, decoded with the local 8-bit codec.
struct TRun {
    int Status = -1;
    QString Out;
    QString Err;
};

// Starts the window program built as VEK_GUI_PROGRAM with exactly the environment given, so the
// test's own display variables reach it only when the caller keeps them.
TRun RunProgram(const QProcessEnvironment& env, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VEK_GUI_PROGRAM), arguments);
    TRun run;
    // A start that hangs is killed after 30 s and waited for, then reported as Status -1 with
    // empty output, so a stuck program fails the test instead of blocking it.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 rather than whatever exit code QProcess reports for it.
    run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Copies the test's environment and drops the three variables the display check reads; each test
// then adds back only the one it needs.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}

// The program must fail with status 1, print nothing to standard output and exactly one
// newline-terminated line to standard error that points to "vekrip help".
TEST(ProgramStartTest, WithoutADisplayItNamesTheCommandLineInOneLineAndFails)
{
    const TRun run = RunProgram(WithoutDisplay(), {});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.isEmpty());
    ASSERT_TRUE(run.Err.endsWith(QLatin1Char('\n'))) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QLatin1String("vekrip help"))) << run.Err.toStdString();
}

// Runs the display check inside the test process: every case clears all three variables first, so
// only the one case variable is set; an empty DISPLAY value counts as no display.
TEST(ProgramStartTest, AnyOfTheDisplayVariablesCountsAsADisplay)
{
    struct TCase {
        const char* Name;
        const char* Value;
        bool Display;
    };
    // Taken before any change, so the loop at the end can put back the values the test process
    // started with for the tests that follow.
    const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
    const TCase cases[] = {
        {"DISPLAY", ":0", true},
        {"WAYLAND_DISPLAY", "wayland-0", true},
        {"QT_QPA_PLATFORM", "offscreen", true},
        {"DISPLAY", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            qunsetenv(name);
        qputenv(c.Name, c.Value);
        // An empty message means a display was found.
        EXPECT_EQ(vek::NoDisplayMessage().empty(), c.Display);
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        qunsetenv(name);
        if (saved.contains(QLatin1String(name)))
            qputenv(name, saved.value(QLatin1String(name)).toLocal8Bit());
    }
}

TEST(ProgramStartTest, QuitsAfterTheFirstPaintWhenAskedAndKeepsItsSettingsFile)
{
    TTestSettings settings;
    // Both keys already exist, so the check below shows that starting the program leaves existing
    // values as they were.
    settings.Set("OutPutDir", "/srv/videos/out");
    settings.Set("skinIndex", "4");
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // With this set, the expectations below need the program to print "first paint" and exit with
    // status 0 after its first paint.
    env.insert(QStringLiteral("VEK_QUIT_AFTER_START"), QStringLiteral("1"));
    const TRun run = RunProgram(env, {QStringLiteral("--settings"), QString::fromStdString(settings.Path())});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("first paint\n"));
    // Reading changed nothing; the folder box wrote back what it showed.
    EXPECT_EQ(settings.Get("OutPutDir"), "/srv/videos/out");
    EXPECT_EQ(settings.Get("skinIndex"), "4");
}

// A home folder that is empty and a settings file that does not exist yet: the first start must
// suggest home/Videos without creating it.
TEST(ProgramStartTest, AFirstStartNamesTheVideosFolderAndMakesNoFolder)
{
    vektest::TTempDir temp("vekstart");
    const std::filesystem::path home = temp.Path() / "home";
    std::filesystem::create_directories(home);
    const std::string settings = (temp.Path() / "fresh.ini").string();
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VEK_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    // Configuration points inside the fake home, so the emptiness check at the end also shows that
    // nothing was written under .config.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / ".config").string()));
    // Caches of the libraries below the program go elsewhere.
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.insert(QLatin1String(name), QString::fromStdString(temp.Path().string()));
    const TRun run = RunProgram(env, {QStringLiteral("--settings"), QString::fromStdString(settings)});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("first paint\n"));
    // The box showed the Videos folder (and wrote back what it showed) ...
    EXPECT_EQ(vek::TIniFile(settings).ReadString("settings", "OutPutDir", "<none>"), (home / "Videos").string());
    // ... which nobody made: the home folder is as it was.
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

TEST(ProgramStartTest, OnASmallScaledScreenTheWindowFitsTheFreeArea)
{
    vektest::TTempDir temp("vekstart");
    // A 1280 x 1000 screen shown at twice the scale: 640 x 500 to lay the window out in.
    const std::string screen = (temp.Path() / "screen.json").string();
    // The offscreen platform reads this screen description; with QT_SCALE_FACTOR 2 the program
    // sees 1280 / 2 = 640 by 1000 / 2 = 500.
    std::ofstream(screen) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 1000,)"
                          << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + QString::fromStdString(screen));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    // "geometry" adds a second output line with the window size, the size with its frame and the
    // screen size.
    env.insert(QStringLiteral("VEK_QUIT_AFTER_START"), QStringLiteral("geometry"));
    const TRun run = RunProgram(env, {QStringLiteral("--settings"), QString::fromStdString((temp.Path() / "s.ini").string())});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Anchored at both ends, so the output must be exactly these two lines; groups 1 to 6 are
    // window width and height, frame width and height, screen width and height.
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("^first paint\nwindow (\\d+)x(\\d+), with its frame (\\d+)x(\\d+), screen (\\d+)x(\\d+)\n$")).match(run.Out);
    ASSERT_TRUE(m.hasMatch()) << run.Out.toStdString();
    const auto number = [&](int i) { return m.captured(i).toInt(); };
    EXPECT_EQ(number(5), 640);
    EXPECT_EQ(number(6), 500);
    // The whole window, its frame included, is on the screen.
    EXPECT_LE(number(3), 640) << run.Out.toStdString();
    EXPECT_LE(number(4), 500) << run.Out.toStdString();
    EXPECT_GT(number(1), 0);
    EXPECT_GT(number(2), 0);
}

TEST(ProgramStartTest, ABadCommandLineIsAUsageError)
{
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // "--settings" without a file after it must end with status 2 and the usage text.
    const TRun run = RunProgram(env, {QStringLiteral("--settings")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Err.contains(QLatin1String("usage: vekrip-gui"))) << run.Err.toStdString();
}

TEST(ProgramStartTest, ArgumentsAreTheSettingsFileAndTheFilesToAdd)
{
    // The first argument is the program name and is not taken as a file.
    const vek::TProgramArguments none = vek::ParseProgramArguments({QStringLiteral("vekrip-gui")});
    EXPECT_TRUE(none.SettingsPath.empty());
    EXPECT_TRUE(none.Files.isEmpty());
    EXPECT_TRUE(none.Error.isEmpty());
    // "--settings" takes the next argument wherever it stands; the other arguments stay files in
    // their order, and "dir/b c.mkv" stays one file because no shell splits it.
    const vek::TProgramArguments some = vek::ParseProgramArguments(
        {QStringLiteral("vekrip-gui"), QStringLiteral("a.avi"), QStringLiteral("--settings"), QStringLiteral("/tmp/s.ini"),
         QStringLiteral("dir/b c.mkv")});
    EXPECT_EQ(some.SettingsPath, "/tmp/s.ini");
    EXPECT_EQ(some.Files, (QStringList{QStringLiteral("a.avi"), QStringLiteral("dir/b c.mkv")}));
    EXPECT_TRUE(some.Error.isEmpty());
    // A "--settings" with nothing after it sets Error.
    EXPECT_FALSE(vek::ParseProgramArguments({QStringLiteral("vekrip-gui"), QStringLiteral("--settings")}).Error.isEmpty());
}

// ---- Cover ------------------------------------------------------------------------------

QColor Centre(const QPixmap& picture)
{
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool Near(const QColor& a, const QColor& b)
{
    // JPEG shifts flat colours slightly, so each channel only has to be within 11 of the expected
    // value.
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

// Each block builds a new window from the same folder: no cover files gives the drawn 399 x 239
// picture, the red avi cover replaces it, and once the blue swf cover exists as well it is the one
// shown.
TEST(CoverWindowTest, TheLastCoverFileFoundReplacesTheDrawnPicture)
{
    UiApp();
    TTempDir folder("vekcover");
    std::filesystem::create_directories(folder / "skin");
    const QString avi = QString::fromStdString((folder / "skin" / "dvdavicover.jpg").string());
    const QString swf = QString::fromStdString((folder / "skin" / "dvdswfcover.jpg").string());
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    QImage blue(320, 180, QImage::Format_RGB32);
    blue.fill(QColor(20, 20, 220));

    {
        vek::TCoverWindow drawn(folder.Path().string());
        EXPECT_EQ(drawn.Picture().size(), QSize(399, 239));
        EXPECT_EQ(drawn.Picture().toImage(), vek::CoverPicture(QSize(399, 239)).toImage());
    }
    ASSERT_TRUE(red.save(avi, "JPG"));
    {
        vek::TCoverWindow cover(folder.Path().string());
        EXPECT_EQ(cover.Picture().size(), QSize(300, 200));
        EXPECT_TRUE(Near(Centre(cover.Picture()), QColor(220, 20, 20)));
    }
    ASSERT_TRUE(blue.save(swf, "JPG"));
    {
        vek::TCoverWindow cover(folder.Path().string());
        cover.show();
        EXPECT_EQ(cover.size(), QSize(320, 180)); // the window takes the picture's size
        EXPECT_TRUE(Near(Centre(cover.Picture()), QColor(20, 20, 220)));
        // grab() checks what the window actually paints, not only the picture it holds.
        EXPECT_TRUE(Near(Centre(cover.grab()), QColor(20, 20, 220)));
    }
    // With the avi file gone the swf cover is still found, so its result does not depend on the
    // avi cover being there.
    std::filesystem::remove(folder / "skin" / "dvdavicover.jpg");
    {
        vek::TCoverWindow cover(folder.Path().string());
        EXPECT_TRUE(Near(Centre(cover.Picture()), QColor(20, 20, 220)));
    }
}

// Tick is called directly, so the test depends on no timer: the cover stays up while the main
// widget is hidden and goes away on the first Tick after it shows.
TEST(CoverWindowTest, ItClosesOnceTheMainWindowShows)
{
    UiApp();
    TTempDir folder("vekcover");
    vek::TCoverWindow cover(folder.Path().string());
    cover.show();
    QWidget main;
    cover.CloseWhenShowing(&main);
    cover.Tick();
    EXPECT_TRUE(cover.isVisible());
    main.show();
    cover.Tick();
    EXPECT_FALSE(cover.isVisible());
}

} // namespace
} // namespace vektest

// The installed program: installed into a temporary prefix, it runs from there, reads its
// plug-in and data from the prefix, writes its settings under XDG_CONFIG_HOME and never
// writes under the prefix.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

// ExitCode stays -1 when popen fails or the command did not end with a normal exit.
struct TRun {
    int ExitCode = -1;
    std::string Output;
};

// Single quotes keep paths with blanks as one shell word.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the command through the shell with stderr merged into stdout, so Output holds both streams
// in the order they were written.
TRun RunShell(const std::string& command)
{
    TRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // Reads until end of file before pclose, which waits for the child and returns its wait
    // status.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.Output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // WEXITSTATUS is only meaningful when WIFEXITED holds; a run killed by a signal reports -1.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every file under root with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& root)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // Folders are entered with size 0, so a new folder still changes the map.
        const std::uintmax_t size = entry.is_regular_file() ? entry.file_size() : 0;
        // Keyed by path relative to root, so snapshots taken before and after can be compared
        // entry by entry.
        files[fs::relative(entry.path(), root).string()] = {size, entry.last_write_time()};
    }
    return files;
}

class InstallTest : public ::testing::Test {
protected:
    // The install runs once for the whole suite into a temporary prefix. Its result is stored
    // rather than asserted here, so that each test's SetUp can report the install output.
    static void SetUpTestSuite()
    {
        tree_ = std::make_unique<vektest::TTempDir>("vekinstall");
        const TRun install = RunShell(Quoted(VEK_CMAKE_COMMAND) + " --install " + Quoted(VEK_BINARY_DIR) + " --prefix " +
                                 Quoted((tree_->Path() / "prefix").string()));
        installOutput_ = install.Output;
        installed_ = install.ExitCode == 0;
    }
    static void TearDownTestSuite() { tree_.reset(); }

    // Every test stops at once with the install output when the install failed.
    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_; }

    // Prefix and Config both live under the suite's temporary tree, so removing the tree in
    // TearDownTestSuite cleans up both.
    static fs::path Prefix() { return tree_->Path() / "prefix"; }
    static fs::path Config() { return tree_->Path() / "config"; }

    // The installed program with a fresh user: settings under the test's XDG_CONFIG_HOME.
    static TRun RunInstalled(const std::string& program, const std::string& args, const std::string& env = "")
    {
        // HOME also points into the temporary tree, so nothing falls back to the real user's home.
        // env adds any extra variables, and the program runs by its full path under prefix/bin.
        return RunShell("env XDG_CONFIG_HOME=" + Quoted(Config().string()) + " HOME=" + Quoted(tree_->Path().string()) + " " +
                   env + " " + Quoted((Prefix() / "bin" / program).string()) + " " + args);
    }

    // Static and shared by every test of the suite; the tree is deleted in TearDownTestSuite.
    static inline std::unique_ptr<vektest::TTempDir> tree_;
    static inline bool installed_ = false;
    static inline std::string installOutput_;
};

TEST_F(InstallTest, FilesGoWhereTheDesktopLooksForThem)
{
    for (const char* file : {"bin/vekrip", "lib/vekrip/libdvddec.so", "share/vekrip/vekaviformat.ini",
                             "share/applications/vek-dvd-ripper.desktop",
                             "share/metainfo/io.github.vekrip.dvdripper.metainfo.xml",
                             "share/icons/hicolor/scalable/apps/vek-dvd-ripper.svg",
                             "share/icons/hicolor/16x16/apps/vek-dvd-ripper.png",
                             "share/icons/hicolor/48x48/apps/vek-dvd-ripper.png",
                             "share/icons/hicolor/256x256/apps/vek-dvd-ripper.png", "share/man/man1/vekrip.1.gz",
                             "share/man/man1/vekrip-gui.1.gz", "share/bash-completion/completions/vekrip",
                             "share/doc/vekrip/README.md", "share/doc/vekrip/docs/main-window.png"}) {
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    }
    // Nothing of the build tree's layout leaks into the prefix.
    EXPECT_FALSE(fs::exists(Prefix() / "bin" / "LibAV"));
    EXPECT_FALSE(fs::exists(Prefix() / "bin" / "vekaviformat.ini"));
}

TEST_F(InstallTest, RunsFromThePrefixAndWritesOnlyUnderConfigHome)
{
    // Sizes and modification times of everything under the prefix, compared at the end to show the
    // program wrote nothing there.
    const auto before = Snapshot(Prefix());

    const TRun version = RunInstalled("vekrip", "version");
    EXPECT_EQ(version.ExitCode, 0) << version.Output;
    // The output must be exactly the version and one line break.
    EXPECT_EQ(version.Output, std::string(VEK_VERSION) + "\n");

    // The settings file is created on first use under XDG_CONFIG_HOME.
    const TRun setParam = RunInstalled("vekrip", "set-param 0 default");
    EXPECT_EQ(setParam.ExitCode, 0) << setParam.Output;
    const fs::path settings = Config() / "vek-dvd-ripper" / "vekdvdtoaviconverter.ini";
    EXPECT_TRUE(fs::is_regular_file(settings)) << setParam.Output;

    // The profiles come with the parameter lists of the installed format file.
    const TRun profiles = RunInstalled("vekrip", "profiles");
    EXPECT_EQ(profiles.ExitCode, 0) << profiles.Output;
    EXPECT_NE(profiles.Output.find("Settings file: " + settings.string()), std::string::npos) << profiles.Output;
    // The row of profile 0 as "set-param 0 default" wrote it from the format file.
    EXPECT_NE(profiles.Output.find("     0  iPod Video MPEG-4 (*.mp4)  [.mp4]\n        video mpeg4 320x240 768 kbit/s"),
              std::string::npos)
        << profiles.Output;
    // The build tree's program reads the same settings file; identical output shows the installed
    // copy finds equivalent data from its prefix.
    const TRun buildTreeProfiles = RunShell(Quoted(std::string(VEK_BINARY_DIR) + "/bin/vekrip") + " profiles --settings " +
                                       Quoted(settings.string()));
    EXPECT_EQ(profiles.Output, buildTreeProfiles.Output);

    // The GUI is only checked when it was installed. The offscreen platform needs no display, and
    // VEK_QUIT_AFTER_START makes it exit on its own.
    if (fs::exists(Prefix() / "bin" / "vekrip-gui")) {
        const TRun gui = RunInstalled("vekrip-gui", "", "QT_QPA_PLATFORM=offscreen VEK_QUIT_AFTER_START=1");
        EXPECT_EQ(gui.ExitCode, 0) << gui.Output;
    }

    EXPECT_EQ(Snapshot(Prefix()), before) << "the installed program wrote under its prefix";
}

TEST_F(InstallTest, AMissingFormatFileIsAnErrorNotEmptyProfiles)
{
    const fs::path format = Prefix() / "share" / "vekrip" / "vekaviformat.ini";
    const fs::path aside = tree_->Path() / "format-aside.ini";
    // Moved aside and put back before any assertion, so that a failing check cannot leave the
    // prefix broken for later tests.
    fs::rename(format, aside);
    const TRun profiles = RunInstalled("vekrip", "profiles");
    const TRun setParam = RunInstalled("vekrip", "set-param 0 default");
    fs::rename(aside, format);
    // Both commands must exit with 1 and print exactly this one line, not an empty list.
    for (const TRun& run : {profiles, setParam}) {
        EXPECT_EQ(run.ExitCode, 1) << run.Output;
        EXPECT_EQ(run.Output, "Cannot read the format file " + format.string() + ": No such file or directory\n");
    }
}

TEST_F(InstallTest, DvdPlugInComesFromThePrefix)
{
    // Skipped when the tools that build the test DVD are missing; the returned text says which.
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::string dvd = Quoted(vektest::SharedTestDvd().Folder.string());
    const TRun titles = RunInstalled("vekrip", "titles " + dvd);
    EXPECT_EQ(titles.ExitCode, 0) << titles.Output;
    EXPECT_NE(titles.Output.find("Title 1  0:00:03"), std::string::npos) << titles.Output;

    // Without the prefix's plug-in folder the installed program has no DVD support: it does
    // not borrow the build tree's.
    const fs::path plugins = Prefix() / "lib" / "vekrip";
    const fs::path aside = tree_->Path() / "plugins-aside";
    // The same aside-and-restore order as above keeps the prefix whole for later tests.
    fs::rename(plugins, aside);
    const TRun without = RunInstalled("vekrip", "titles " + dvd);
    fs::rename(aside, plugins);
    EXPECT_NE(without.ExitCode, 0) << without.Output;
    // No title line may appear at all, not merely a failing exit code.
    EXPECT_EQ(without.Output.find("Title 1"), std::string::npos) << without.Output;
}

} // namespace

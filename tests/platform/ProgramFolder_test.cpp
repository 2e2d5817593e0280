/*
 * Checks how the program finds itself and where it keeps its files. ProgramFile and ProgramFolder
 * must name the running test binary. SettingsFolderFor puts settings beside the program when that
 * folder is writable and not installed, otherwise in XDG_CONFIG_HOME or HOME/.config under
 * vek-dvd-ripper, creating the folder. A bin folder with share/vekrip beside it counts as
 * installed, which moves the LibAV and data folders under the prefix. TEnvironmentVariable changes
 * the process environment for one scope and restores it afterwards.
 */
#include "platform/ProgramFolder.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace vek {
namespace {

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable)
{
    const std::string file = ProgramFile();
    ASSERT_FALSE(file.empty());
    // The test binary is built under the name test_platform.
    EXPECT_EQ(std::filesystem::path(file).filename(), "test_platform");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The trailing slash lets a file name be appended directly, as the next check does.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + "test_platform", file);
}

// Sets an environment variable for one test and puts the old value back.
class TEnvironmentVariable {
public:
    // The old value is saved before anything changes; a null value unsets the variable instead of
    // setting it.
    TEnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was unset before is unset again rather than left empty. Objects nested in
    // one scope restore in reverse order, so the outermost value wins.
    ~TEnvironmentVariable() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }
    // Copying is deleted because two copies would each restore the variable.
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller passes a string
    // literal.
    const char* name_;
    std::optional<std::string> saved_;
};

class SettingsFolderTest : public ::testing::Test {
protected:
    test::TTempFolder temp;
    // A folder nobody can write into, root included: its parent is a regular file.
    std::string Unwritable()
    {
        test::WriteBytes(temp.File("plain-file"), "x");
        return temp.File("plain-file") + "/bin";
    }
};

TEST_F(SettingsFolderTest, BesideTheProgramWhenThatFolderIsWritable)
{
    // The program folder is given with and without its trailing slash, and the result ends in
    // exactly one slash either way.
    EXPECT_EQ(SettingsFolderFor("vekdvdtoaviconverter.ini", temp.Path().string()), temp.Path().string() + "/");
    EXPECT_EQ(SettingsFolderFor("vekdvdtoaviconverter.ini", temp.Path().string() + "/"), temp.Path().string() + "/");
    // The build's own bin folder is writable, so the program's settings sit beside it.
    EXPECT_EQ(SettingsFolderFor("vekdvdtoaviconverter.ini"), ProgramFolder());
    EXPECT_EQ(SettingsFilePath("vekdvdtoaviconverter.ini"), ProgramFolder() + "vekdvdtoaviconverter.ini");
}

TEST_F(SettingsFolderTest, ConfigHomeWhenTheProgramFolderIsNotWritable)
{
    const std::string config = temp.File("config");
    TEnvironmentVariable xdg("XDG_CONFIG_HOME", config.c_str());
    const std::string folder = SettingsFolderFor("vekdvdtoaviconverter.ini", Unwritable());
    EXPECT_EQ(folder, config + "/vek-dvd-ripper/");
    EXPECT_TRUE(std::filesystem::is_directory(folder)); // created on the way
}

TEST_F(SettingsFolderTest, HomeConfigWhenConfigHomeIsUnsetOrRelative)
{
    const std::string home = temp.File("home");
    std::filesystem::create_directory(home);
    TEnvironmentVariable homeVar("HOME", home.c_str());
    // An unset, an empty and a relative XDG_CONFIG_HOME must all fall back to HOME/.config.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        TEnvironmentVariable xdg("XDG_CONFIG_HOME", xdgValue);
        const std::string folder = SettingsFolderFor("vekdvdtoaviconverter.ini", Unwritable());
        EXPECT_EQ(folder, home + "/.config/vek-dvd-ripper/") << (xdgValue ? xdgValue : "(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

TEST_F(SettingsFolderTest, InstalledProgramReadsFromPrefixAndNeverWritesBesideItself)
{
    // PREFIX/bin beside PREFIX/share/vekrip is an installed program, even when bin/ is writable.
    const std::string prefix = temp.File("prefix");
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::create_directories(prefix + "/share/vekrip");
    const std::string config = temp.File("config");
    TEnvironmentVariable xdg("XDG_CONFIG_HOME", config.c_str());
    // Both spellings of the bin folder must be recognised as installed.
    for (const std::string& bin : {prefix + "/bin", prefix + "/bin/"}) {
        SCOPED_TRACE(bin);
        EXPECT_TRUE(IsInstalledProgramFolder(bin));
        // The LibAV folder comes without a trailing slash, while the data and settings folders end
        // in one.
        EXPECT_EQ(LibAVFolderFor(bin), prefix + "/lib/vekrip");
        EXPECT_EQ(DataFolderFor(bin), prefix + "/share/vekrip/");
        EXPECT_EQ(SettingsFolderFor("vekdvdtoaviconverter.ini", bin), config + "/vek-dvd-ripper/");
        EXPECT_TRUE(std::filesystem::is_directory(config + "/vek-dvd-ripper"));
    }
    // A bin folder without the data folder (the build tree) keeps everything beside itself.
    std::filesystem::remove_all(prefix + "/share");
    // Once share/vekrip is gone, the same writable bin folder counts as a build tree again.
    EXPECT_FALSE(IsInstalledProgramFolder(prefix + "/bin"));
    EXPECT_EQ(LibAVFolderFor(prefix + "/bin"), prefix + "/bin/LibAV");
    EXPECT_EQ(DataFolderFor(prefix + "/bin"), prefix + "/bin/");
    EXPECT_EQ(SettingsFolderFor("vekdvdtoaviconverter.ini", prefix + "/bin"), prefix + "/bin/");
    // The tests' own program runs from the build tree.
    EXPECT_FALSE(IsInstalledProgramFolder(ProgramFolder()));
    EXPECT_EQ(LibAVFolder(), ProgramFolder() + "LibAV");
    EXPECT_EQ(DataFolder(), ProgramFolder());
}

} // namespace
} // namespace vek

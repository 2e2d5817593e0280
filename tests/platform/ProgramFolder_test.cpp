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
    EXPECT_EQ(std::filesystem::path(file).filename(), "test_platform");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + "test_platform", file);
}

// Sets an environment variable for one test and puts the old value back.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~TEnvironmentVariable() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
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
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        TEnvironmentVariable xdg("XDG_CONFIG_HOME", xdgValue);
        const std::string folder = SettingsFolderFor("vekdvdtoaviconverter.ini", Unwritable());
        EXPECT_EQ(folder, home + "/.config/vek-dvd-ripper/") << (xdgValue ? xdgValue : "(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

} // namespace
} // namespace vek

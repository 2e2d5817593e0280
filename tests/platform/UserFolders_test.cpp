/*
 * Checks UserVideosFolder and HomeFolder against a user-dirs.dirs file written into a fresh
 * temporary home for each case. The file is read from XDG_CONFIG_HOME, or from HOME/.config when
 * that variable is unset. An XDG_VIDEOS_DIR line counts only if its value is quoted and either
 * absolute or starting with $HOME/, and the last such line wins. Any other case falls back to
 * HOME/Videos, and naming the folder must not create it.
 */
#include "platform/UserFolders.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vek {
namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class TEnvironmentValue {
public:
    // The old value is saved first; an empty optional unsets the variable for the object's life.
    TEnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~TEnvironmentValue() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

private:
    const char* name_;
    // An empty optional means the variable was unset before, so the destructor unsets it again.
    std::optional<std::string> old_;
};

TEST(UserVideosFolderTest, ReadsTheUserDirsFileElseTakesVideosInHome)
{
    struct TCase {
        const char* What;
        std::optional<std::string> UserDirs; // the file's content; none: no file
        bool ConfigHomeSet;                  // XDG_CONFIG_HOME names the folder, else $HOME/.config
        std::string Expected;                // "~" stands for $HOME
    };
    // Escaped quotes inside the value are unescaped, and blanks around the line are allowed. The
    // trailing slash of "/srv/media/films/" is dropped.
    const TCase cases[] = {
        {"no file", std::nullopt, true, "~/Videos"},
        {"home-relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n", true, "~/Filme"},
        {"in ~/.config", "XDG_VIDEOS_DIR=\"$HOME/Vid\"\n", false, "~/Vid"},
        {"absolute", "# comment\nXDG_VIDEOS_DIR=\"/srv/media/films/\"\n", true, "/srv/media/films"},
        {"escaped and blank", "  XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\"\"  \n", true, "~/My \"Films\""},
        {"last line wins", "XDG_VIDEOS_DIR=\"$HOME/A\"\nXDG_VIDEOS_DIR=\"$HOME/B\"\n", true, "~/B"},
        {"relative is invalid", "XDG_VIDEOS_DIR=\"Videos2\"\n", true, "~/Videos"},
        {"unquoted is invalid", "XDG_VIDEOS_DIR=$HOME/V\n", true, "~/Videos"},
        {"other keys only", "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIRX=\"$HOME/X\"\n", true, "~/Videos"},
        {"$HOMEX is no home", "XDG_VIDEOS_DIR=\"$HOMEX/V\"\n", true, "~/Videos"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets its own folder, so one case's file cannot be read by the next.
        test::TTempFolder temp;
        const std::string home = (temp.Path() / "home").string();
        // Without ConfigHomeSet the file goes into home/.config and XDG_CONFIG_HOME is unset.
        const std::string config = c.ConfigHomeSet ? (temp.Path() / "config").string() : home + "/.config";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(home);
        if (c.UserDirs) {
            std::ofstream(config + "/user-dirs.dirs") << *c.UserDirs;
        }
        TEnvironmentValue homeValue("HOME", home + "/"); // a trailing slash is not doubled
        TEnvironmentValue configValue("XDG_CONFIG_HOME",
                                      c.ConfigHomeSet ? std::optional<std::string>(config) : std::nullopt);
        // For example, "~/Filme" becomes home + "/Filme"; HOME itself was given with a trailing
        // slash that must not appear twice.
        const std::string expected = c.Expected[0] == '~' ? home + c.Expected.substr(1) : c.Expected;
        EXPECT_EQ(UserVideosFolder(), expected);
        EXPECT_EQ(HomeFolder(), home);
        // Naming the folder creates nothing.
        EXPECT_FALSE(std::filesystem::exists(expected));
    }
}

} // namespace
} // namespace vek

/*
 * Tests TAppSettings against an INI file in a fresh temporary folder: the defaults when the file
 * is missing or malformed, that the first write creates the file, that values are stored as text
 * under section "settings", that every read sees the file as it is now, case-insensitive names,
 * the range checks of the two speed keys, and the collapse flags under "lstformat". Two key tables
 * hold each key's getter and setter, so the loops run the same checks on every key. The last test
 * points HOME at a temporary folder to check DefaultOutputFolder and the folder defaults of a
 * fresh file.
 */
#include "app/core/AppSettings.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace vek {
namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One integer key of section "settings": how it is read and written, and its default.
struct TIntegerKey {
    const char* Key;
    int Default;
    // Read and Write hold member-function pointers of TAppSettings, so the object is passed as the
    // first argument when they are called.
    std::function<int(const TAppSettings&)> Read;
    // Null for FormatCode, whose number is set only through the text setter; the write loop skips
    // rows without a setter.
    std::function<void(TAppSettings&, int)> Write;
};

std::vector<TIntegerKey> IntegerKeys()
{
    // FormatCode appears here only to check its default as a number; TextKeys sets it through
    // SetFormatCode and reads it back as text.
    return {
        {"OutPutFormat", 0, &TAppSettings::OutPutFormat, &TAppSettings::SetOutPutFormat},
        {"FormatCode", 1, &TAppSettings::FormatCode, nullptr},
        {"skinIndex", 0, &TAppSettings::SkinIndex, &TAppSettings::SetSkinIndex},
        {"volume", 64, &TAppSettings::Volume, &TAppSettings::SetVolume},
        {"mute", 0, &TAppSettings::Mute, &TAppSettings::SetMute},
        {"priority", 1, &TAppSettings::Priority, &TAppSettings::SetPriority},
        {"snapFullSize", 1, &TAppSettings::SnapFullSize, &TAppSettings::SetSnapFullSize},
        {"snapSmallSize", 1, &TAppSettings::SnapSmallSize, &TAppSettings::SetSnapSmallSize},
        {"snapBmp", 1, &TAppSettings::SnapBmp, &TAppSettings::SetSnapBmp},
        {"snapJpg", 1, &TAppSettings::SnapJpg, &TAppSettings::SetSnapJpg},
        {"jpgCmp", 30, &TAppSettings::JpgCmp, &TAppSettings::SetJpgCmp},
        {"codecThreads", 0, &TAppSettings::CodecThreads, &TAppSettings::SetCodecThreads},
        {"simultaneousJobs", 1, &TAppSettings::SimultaneousJobs, &TAppSettings::SetSimultaneousJobs},
    };
}

struct TTextKey {
    const char* Key;
    std::string Default;
    std::function<std::string(const TAppSettings&)> Read;
    std::function<void(TAppSettings&, const std::string&)> Write;
};

std::vector<TTextKey> TextKeys()
{
    // Both FormatName rows are written through SetFormatName and checked in the file under
    // "FormatName"; they differ in the getter and in the default each one expects.
    return {
        {"OutPutDir", DefaultOutputFolder(), &TAppSettings::OutPutDir, &TAppSettings::SetOutPutDir},
        {"SnapOutPutDir", DefaultOutputFolder(), &TAppSettings::SnapOutPutDir, &TAppSettings::SetSnapOutPutDir},
        {"FormatCode", "1", &TAppSettings::FormatCodeText, &TAppSettings::SetFormatCode},
        {"FormatName", "iPod Video MPEG-4", &TAppSettings::FormatName, &TAppSettings::SetFormatName},
        {"FormatName", "Apple iPod Video MPEG-4 Movie (*.mp4)", &TAppSettings::FormatBoxText,
         &TAppSettings::SetFormatName},
    };
}

// Members are initialised in declaration order: path needs folder and settings needs path, so the
// order cannot change. The settings file does not exist until something writes it.
class AppSettingsTest : public ::testing::Test {
protected:
    vektest::TTempDir folder{"vekapp"};
    std::filesystem::path path = folder / "vekdvdtoaviconverter.ini";
    TAppSettings settings{path.string()};
};

TEST_F(AppSettingsTest, MissingFileGivesEveryDefaultAndStaysMissing)
{
    for (const TIntegerKey& key : IntegerKeys()) {
        EXPECT_EQ(key.Read(settings), key.Default) << key.Key;
    }
    for (const TTextKey& key : TextKeys()) {
        EXPECT_EQ(key.Read(settings), key.Default) << key.Key;
    }
    // Categories 0 to 28 all read as collapsed when nothing is stored.
    for (int category = 0; category < 29; ++category) {
        EXPECT_TRUE(settings.CategoryCollapsed(category)) << category;
    }
    // Reading the defaults must not create the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AppSettingsTest, MalformedFileGivesTheDefaults)
{
    // No sections at all, binary garbage, and keys of the right names in the wrong section.
    std::ofstream(path, std::ios::binary) << "OutPutDir=/elsewhere\nvolume=99\n\x01\x02\xff garbage [\n"
                                          << "[other]\npriority=3\njpgCmp=80\nFormatName=x\n"
                                          << "[settings]\nvolume=loud\nmute=\npriority=2x\n";
    // Keys before any section and keys in [other] are not read, and "loud", an empty value and
    // "2x" in [settings] are not integers, so every key keeps its default.
    for (const TIntegerKey& key : IntegerKeys()) {
        EXPECT_EQ(key.Read(settings), key.Default) << key.Key;
    }
    for (const TTextKey& key : TextKeys()) {
        EXPECT_EQ(key.Read(settings), key.Default) << key.Key;
    }
}

TEST_F(AppSettingsTest, FirstWriteCreatesTheFileAndEveryKeyReadsBack)
{
    // The first setter call creates the file and its [settings] section.
    settings.SetVolume(77);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(ReadAll(path).find("[settings]"), std::string::npos);

    // Each key is written a different value (2, 3, 4, ...), so a setter that stored under another
    // key's name would fail the check on the stored text.
    int value = 2;
    for (const TIntegerKey& key : IntegerKeys()) {
        if (!key.Write) {
            continue;
        }
        key.Write(settings, value);
        EXPECT_EQ(key.Read(settings), value) << key.Key;
        // Stored as decimal text under the key's own name.
        EXPECT_EQ(settings.Ini().ReadString("settings", key.Key, ""), std::to_string(value)) << key.Key;
        ++value;
    }
    for (const TTextKey& key : TextKeys()) {
        // Non-ASCII UTF-8 bytes, a space and the key name make each value different and check that
        // such text is read back unchanged.
        const std::string text = std::string("/media/\xc3\xa9t\xc3\xa9 ") + key.Key;
        key.Write(settings, text);
        EXPECT_EQ(key.Read(settings), text) << key.Key;
        EXPECT_EQ(settings.Ini().ReadString("settings", key.Key, ""), text) << key.Key;
    }
    // The numeric getter parses the stored text, and the text getter returns it unchanged.
    settings.SetFormatCode("2108");
    EXPECT_EQ(settings.FormatCode(), 2108);
    EXPECT_EQ(settings.FormatCodeText(), "2108");
}

TEST_F(AppSettingsTest, EachReadSeesTheFileAsItIsNow)
{
    // A second object on the same file writes the value. The first object sees it, and after the
    // file is deleted it reads the default of 1 again, so no value is cached.
    TAppSettings other(path.string());
    other.SetPriority(3);
    EXPECT_EQ(settings.Priority(), 3);
    std::filesystem::remove(path);
    EXPECT_EQ(settings.Priority(), 1);
}

TEST_F(AppSettingsTest, KeyNamesIgnoreCase)
{
    // Both the section name and the key names are written in a different case from the ones the
    // code uses.
    std::ofstream(path) << "[SETTINGS]\nOUTPUTDIR=/data/out\nSkinIndex=4\n";
    EXPECT_EQ(settings.OutPutDir(), "/data/out");
    EXPECT_EQ(settings.SkinIndex(), 4);
}

// Each row: the text stored under the key, and what the reading gives.
TEST_F(AppSettingsTest, SpeedKeysReadTheDefaultOutsideTheirRange)
{
    // Stored is the raw text of both keys, and the other two fields are what each getter must
    // return. For example "17" is within the thread limit of 64 but above the job limit of 16, so
    // jobs read 1. "0" is a valid thread count but gives 1 for jobs. Text that is not a plain
    // decimal integer, or that overflows, gives the defaults 0 and 1.
    struct TCase {
        const char* Stored;
        int CodecThreads;
        int Jobs;
    };
    const TCase cases[] = {
        {"0", 0, 1},   {"1", 1, 1},    {"2", 2, 2},    {"16", 16, 16}, {"17", 17, 1}, {"64", 64, 1},
        {"65", 0, 1},  {"-1", 0, 1},   {"", 0, 1},     {"two", 0, 1},  {"3x", 0, 1},  {"2.5", 0, 1},
        {"99999999999", 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.Stored + "\"");
        settings.Ini().WriteString("settings", "codecThreads", c.Stored);
        settings.Ini().WriteString("settings", "simultaneousJobs", c.Stored);
        EXPECT_EQ(settings.CodecThreads(), c.CodecThreads);
        EXPECT_EQ(settings.SimultaneousJobs(), c.Jobs);
    }
    // Fixes the limits that the table's boundary rows (16/17 and 64/65) rely on.
    EXPECT_EQ(MaxCodecThreads, 64);
    EXPECT_EQ(MaxSimultaneousJobs, 16);
}

TEST_F(AppSettingsTest, CollapseFlagsAreStoredUnderTheCategoryNumber)
{
    // Categories 0 and 28 are the two ends of the range; category 5 is never set and must keep the
    // collapsed default.
    settings.SetCategoryCollapsed(0, false);
    settings.SetCategoryCollapsed(21, true);
    settings.SetCategoryCollapsed(28, false);
    EXPECT_FALSE(settings.CategoryCollapsed(0));
    EXPECT_TRUE(settings.CategoryCollapsed(21));
    EXPECT_FALSE(settings.CategoryCollapsed(28));
    EXPECT_TRUE(settings.CategoryCollapsed(5));
    // Flags are stored as "1" or "0" under section "lstformat", with the category number as the
    // key.
    EXPECT_EQ(settings.Ini().ReadString("lstformat", "0", ""), "0");
    EXPECT_EQ(settings.Ini().ReadString("lstformat", "21", ""), "1");
    EXPECT_EQ(settings.Ini().ReadString("lstformat", "28", ""), "0");
}

TEST(DefaultOutputFolderTest, IsTheUsersVideosFolderAndIsNotCreated)
{
    vektest::TTempDir temp("vekapp");
    // The old values are saved here and restored before any expectation runs, so the other tests
    // see the real environment even when this one fails.
    const char* oldHome = std::getenv("HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const std::string home = (temp.Path() / "someone").string();
    std::filesystem::create_directories(home + "/.config");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // With no user-dirs file, the folder falls back to HOME/Videos.
    const std::string fallback = DefaultOutputFolder();
    // The $HOME in the stored path is replaced by the HOME set above, giving home/Filme.
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n";
    const std::string named = DefaultOutputFolder();
    TAppSettings fresh((temp.Path() / "fresh.ini").string());
    const std::string output = fresh.OutPutDir();
    const std::string snapshots = fresh.SnapOutPutDir();
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
    oldConfig ? ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(fallback, home + "/Videos");
    EXPECT_EQ(named, home + "/Filme");
    // A fresh settings file reads it for both folders, and reading creates neither.
    EXPECT_EQ(output, home + "/Filme");
    EXPECT_EQ(snapshots, home + "/Filme");
    // Looking up the folders must not create either of them.
    EXPECT_FALSE(std::filesystem::exists(home + "/Videos"));
    EXPECT_FALSE(std::filesystem::exists(home + "/Filme"));
}

} // namespace
} // namespace vek

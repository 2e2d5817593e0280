/*
 * These tests pin the edition table's file names, names and initial version texts. They also check
 * how TGlobalObject derives its settings, format and help paths from an edition and a program
 * folder, and how it moves only the settings into the user's configuration folder when the program
 * folder cannot be written. Other tests cover percent-encoding of file URLs, setters that keep
 * their value when given unsuitable text, and the single global instance made by
 * CreateGlobalObject and released by FreeGlobalObject. Temporary folders stand in for program
 * folders, and the XDG_CONFIG_HOME variable is changed only around one construction.
 */
#include "app/core/GlobalObject.h"

#include "platform/ProgramFolder.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace vek {
namespace {

TEST(EditionTableTest, RowsHoldTheEditionsFilesAndNames)
{
    const TEditionRow& avi = EditionRow(edAVI);
    // The strings are compared literally, including the spaces around the version texts.
    EXPECT_EQ(avi.SettingsFileName, "vekdvdtoaviconverter.ini");
    EXPECT_EQ(avi.FormatFileName, "vekaviformat.ini");
    EXPECT_EQ(avi.ProductName, "Vek DVD to AVI Converter");
    EXPECT_EQ(avi.InitialVersionText, " ver 1.40 ");
    const TEditionRow& swf = EditionRow(edSWF);
    EXPECT_EQ(swf.SettingsFileName, "vekdvdtoswfconverter.ini");
    EXPECT_EQ(swf.FormatFileName, "vekswfformat.ini");
    EXPECT_EQ(swf.ProductName, "Vek DVD to SWF Converter");
    EXPECT_EQ(swf.InitialVersionText, " ver 1.30 ");
    for (const TEditionRow* row : {&avi, &swf}) {
        EXPECT_FALSE(row->WebSiteUrl.empty());
        EXPECT_EQ(row->HelpDocument, "README.md");
    }
    // The build under test is expected to be the AVI edition.
    EXPECT_EQ(ActiveEdition, edAVI);
}

TEST(GlobalObjectTest, FilledFromTheEditionBesideAWritableProgramFolder)
{
    vektest::TTempDir folder("vekapp");
    // The expected paths have exactly one slash between the folder and the file name.
    const std::string programFolder = folder.Path().string() + "/";
    for (TEdition edition : {edAVI, edSWF}) {
        const TEditionRow& row = EditionRow(edition);
        const TGlobalObject global(edition, folder.Path().string()); // no trailing slash: one is added
        EXPECT_EQ(global.SettingsIniPath(), programFolder + std::string(row.SettingsFileName));
        EXPECT_EQ(global.FormatIniPath(), programFolder + std::string(row.FormatFileName));
        EXPECT_EQ(global.ProductName(), row.ProductName);
        EXPECT_EQ(global.VersionText(), row.InitialVersionText);
        EXPECT_EQ(global.WebSiteUrl(), row.WebSiteUrl);
        // The README beside a program run from its build tree.
        EXPECT_EQ(global.HelpUrl(), "file://" + programFolder + "README.md");
    }
    // Building the paths creates no file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(GlobalObjectTest, HelpIsTheInstalledReadmeOfAnInstalledProgram)
{
    vektest::TTempDir prefix("vekapp");
    // A "bin" folder with "share/vekrip" beside it makes the program look installed, so help
    // points into share/doc/vekrip under the same prefix.
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share" / "vekrip");
    const TGlobalObject global(edAVI, (prefix / "bin").string());
    EXPECT_EQ(global.HelpUrl(), "file://" + (prefix / "share" / "doc" / "vekrip" / "README.md").string());
}

TEST(GlobalObjectTest, TheRunningProgramsHelpIsAFileThatExists)
{
    const std::string url = TGlobalObject().HelpUrl();
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    EXPECT_TRUE(std::filesystem::is_regular_file(url.substr(7))) << url;
}

TEST(GlobalObjectTest, FileUrlsEncodeWhatAnAddressCannotHoldAsIs)
{
    // Slashes and the characters ~ _ - . stay as they are. A space, # ? % & + and :, and each byte
    // of a UTF-8 character become %XX in upper-case hex.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/share/doc/vekrip/README.md", "file:///usr/share/doc/vekrip/README.md"},
        {"/home/a b/R~e_a-d.md", "file:///home/a%20b/R~e_a-d.md"},
        {"/x/#?%&+:", "file:///x/%23%3F%25%26%2B%3A"},
        {"/h\xC3\xB6rbuch/\xE2\x82\xAC", "file:///h%C3%B6rbuch/%E2%82%AC"},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(TGlobalObject::FileUrl(path), url) << path;
    }
}

TEST(GlobalObjectTest, SettingsMoveToTheUserFolderWhenTheProgramFolderIsReadOnly)
{
    vektest::TTempDir home("vekapp");
    // A folder nobody can write into, root included: its parent is a regular file.
    std::ofstream(home / "plain-file") << "x";
    const std::string programFolder = (home / "plain-file" / "bin").string();
    const std::string config = (home / "config").string();
    // The variable is saved and restored right after construction. The checks below then show that
    // the paths were fixed when the object was built.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const TGlobalObject global(edAVI, programFolder);
    old ? ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");

    // The settings file goes into a "vek-dvd-ripper" folder under the configuration folder the
    // variable names.
    EXPECT_EQ(global.SettingsIniPath(), config + "/vek-dvd-ripper/vekdvdtoaviconverter.ini");
    // The format file is delivered with the program and stays beside it.
    EXPECT_EQ(global.FormatIniPath(), programFolder + "/vekaviformat.ini");
}

TEST(GlobalObjectTest, DefaultObjectUsesTheRunningProgramsFolder)
{
    const TGlobalObject global;
    EXPECT_EQ(global.FormatIniPath(), ProgramFolder() + "vekaviformat.ini");
    // For the real program folder, SettingsFilePath decides whether the settings stay beside the
    // program.
    EXPECT_EQ(global.SettingsIniPath(), SettingsFilePath("vekdvdtoaviconverter.ini"));
    EXPECT_EQ(global.ProductName(), "Vek DVD to AVI Converter");
}

TEST(GlobalObjectTest, SettersKeepTheOldValueForUnsuitableTexts)
{
    vektest::TTempDir folder("vekapp");
    const std::string programFolder = folder.Path().string() + "/";
    TGlobalObject global(edAVI, programFolder);
    // A relative settings path and empty texts are refused, and each value keeps what the edition
    // gave it.
    global.SetSettingsIniPath("a/b");
    global.SetFormatIniPath("");
    global.SetHelpUrl("");
    global.SetProductName("");
    global.SetVersionText("");
    global.SetWebSiteUrl("");
    EXPECT_EQ(global.SettingsIniPath(), programFolder + "vekdvdtoaviconverter.ini");
    EXPECT_EQ(global.FormatIniPath(), programFolder + "vekaviformat.ini");
    EXPECT_EQ(global.ProductName(), "Vek DVD to AVI Converter");
    EXPECT_EQ(global.VersionText(), " ver 1.40 ");
    EXPECT_FALSE(global.HelpUrl().empty());
    EXPECT_FALSE(global.WebSiteUrl().empty());

    // Absolute paths and any non-empty texts are taken as given.
    global.SetSettingsIniPath("/a/b");
    global.SetFormatIniPath("/a/c");
    global.SetHelpUrl("h");
    global.SetProductName("p");
    global.SetVersionText(" 2.1310 ");
    global.SetWebSiteUrl("w");
    EXPECT_EQ(global.SettingsIniPath(), "/a/b");
    EXPECT_EQ(global.FormatIniPath(), "/a/c");
    EXPECT_EQ(global.HelpUrl(), "h");
    EXPECT_EQ(global.ProductName(), "p");
    EXPECT_EQ(global.VersionText(), " 2.1310 ");
    EXPECT_EQ(global.WebSiteUrl(), "w");
}

TEST(GlobalObjectTest, RightStrGivesTheLastCharacters)
{
    EXPECT_EQ(TGlobalObject::RightStr("/opt/vek/", 1), "/");
    EXPECT_EQ(TGlobalObject::RightStr("abcdef", 3), "def");
    // A count past the end gives the whole text, and zero or a negative count gives an empty text.
    EXPECT_EQ(TGlobalObject::RightStr("ab", 5), "ab");
    EXPECT_EQ(TGlobalObject::RightStr("ab", 0), "");
    EXPECT_EQ(TGlobalObject::RightStr("ab", -1), "");
    EXPECT_EQ(TGlobalObject::RightStr("", 1), "");
}

TEST(GlobalObjectTest, VersionTextRunsMinorReleaseAndBuildTogether)
{
    // Minor, release and build are joined without separators, so {2,1,3,10} and {2,13,1,0} would
    // both give " 2.1310 ".
    EXPECT_EQ(TGlobalObject::FileVersionText({2, 1, 3, 10}), " 2.1310 ");
    EXPECT_EQ(TGlobalObject::FileVersionText({1, 4, 0, 0}), " 1.400 ");
    const TProgramVersion version = ProgramVersionNumbers();
    const std::string expected = " " + std::to_string(version.Major) + "." + std::to_string(version.Minor) +
                                 std::to_string(version.Release) + std::to_string(version.Build) + " ";
    EXPECT_EQ(TGlobalObject::GetFileVersionText(), expected);
}

TEST(GlobalObjectTest, OneInstanceLivesFromCreationToFree)
{
    // The first check expects that no earlier test in the run left an instance behind.
    EXPECT_EQ(GlobalObject(), nullptr);
    TGlobalObject& created = CreateGlobalObject();
    EXPECT_EQ(GlobalObject(), &created);
    EXPECT_EQ(created.ProductName(), "Vek DVD to AVI Converter");
    // After FreeGlobalObject the accessor returns null again, so a later CreateGlobalObject starts
    // fresh.
    FreeGlobalObject();
    EXPECT_EQ(GlobalObject(), nullptr);
}

} // namespace
} // namespace vek

/*
 * Tests TIniFile, which reads and writes one INI file by path on each call. A missing file yields
 * defaults, and section and key names compare without case and without surrounding blanks. A write
 * changes only the affected line and keeps every other byte, including unknown lines, line-break
 * style, a byte order mark and the file's spelling of names. Writes replace the file as a whole,
 * so a failed write leaves the old file and no leftover temporary; values the format cannot hold
 * throw EIniFileException. The second fixture checks that a cached parse is dropped whenever the
 * file changes.
 */
#include "platform/IniFile.h"
#include "platform/IniDocumentCache.h"

#include "tests/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <csignal>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

namespace vek {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class IniFileTest : public ::testing::Test {
protected:
    // Members initialize in declaration order, so the folder exists before path is built from it
    // and before ini is constructed on a file that is not there yet.
    test::TTempFolder folder;
    std::string path = folder.File("settings.ini");
    TIniFile ini{path};
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndStaysMissing)
{
    EXPECT_EQ(ini.ReadString("settings", "OutPutDir", "c:\\mivora"), "c:\\mivora");
    EXPECT_EQ(ini.ReadInteger("settings", "priority", 1), 1);
    EXPECT_TRUE(ini.ReadBool("settings", "mute", true));
    EXPECT_FALSE(ini.ReadBool("settings", "mute", false));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_TRUE(ini.ReadSection("settings").empty());
    EXPECT_FALSE(ini.SectionExists("settings"));
    EXPECT_FALSE(ini.ValueExists("settings", "OutPutDir"));
    ini.DeleteKey("settings", "OutPutDir");
    ini.EraseSection("settings");
    // Reads, and deletes of things that are absent, never create the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniFileTest, MissingSectionOrKeyGivesDefault)
{
    WriteBytes(path, "[settings]\nvolume=64\n");
    EXPECT_EQ(ini.ReadInteger("settings", "mute", 7), 7);
    EXPECT_EQ(ini.ReadInteger("formatInfo2105", "volume", 9), 9);
    // An empty key name gives the default.
    EXPECT_EQ(ini.ReadString("settings", "", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 64);
}

TEST_F(IniFileTest, NamesCompareWithoutCase)
{
    WriteBytes(path, "[formatInfo2105]\nparaZoom=lbox\n");
    EXPECT_EQ(ini.ReadString("FORMATINFO2105", "parazoom", "x"), "lbox");
    // Blanks around section and key names are ignored as well as case.
    EXPECT_EQ(ini.ReadString(" formatinfo2105 ", " PARAZOOM ", "x"), "lbox");
    EXPECT_TRUE(ini.SectionExists("FormatInfo2105"));
    EXPECT_TRUE(ini.ValueExists("formatinfo2105", "PARAZOOM"));

    // Writing with another spelling replaces the line and keeps the file's spelling.
    ini.WriteString("FORMATINFO2105", "PARAZOOM", "full");
    EXPECT_EQ(ReadBytes(path), "[formatInfo2105]\nparaZoom=full\n");
}

TEST_F(IniFileTest, FirstWriteCreatesFileAndValuesReadBack)
{
    ini.WriteString("settings", "OutPutDir", "/home/user/mivora");
    ini.WriteInteger("settings", "FormatCode", 2105);
    ini.WriteInteger("settings", "low", INT_MIN);
    ini.WriteInteger("settings", "high", INT_MAX);
    ini.WriteBool("settings", "mute", true);
    ini.WriteBool("settings", "snapBmp", false);

    // The first write creates the section header; later keys are appended in the order written.
    EXPECT_EQ(ReadBytes(path), "[settings]\nOutPutDir=/home/user/mivora\nFormatCode=2105\nlow=-2147483648\n"
                               "high=2147483647\nmute=1\nsnapBmp=0\n");
    EXPECT_EQ(ini.ReadString("settings", "OutPutDir", ""), "/home/user/mivora");
    EXPECT_EQ(ini.ReadInteger("settings", "FormatCode", 0), 2105);
    EXPECT_EQ(ini.ReadInteger("settings", "low", 0), INT_MIN);
    EXPECT_EQ(ini.ReadInteger("settings", "high", 0), INT_MAX);
    EXPECT_TRUE(ini.ReadBool("settings", "mute", false));
    EXPECT_FALSE(ini.ReadBool("settings", "snapBmp", true));
}

TEST_F(IniFileTest, ValuesReadBackExactly)
{
    // Reading strips blanks and one pair of quotes (next test), so values such as " leading" or
    // "\"quoted\"" read back exactly only if the writer stores them in a form that survives that
    // stripping. The 10000-character value checks that long values are not cut.
    const std::vector<std::string> values = {
        "", " leading", "trailing ", "  both  ", "\"quoted\"", "'single'", "\"", "a\"b\"", "x=y=z", "; not a comment",
        "[not a section]", "c:\\mivora", "Gr\xC3\xBC\xC3\x9F" "e", "\t tab", std::string(10000, 'v')};
    for (size_t i = 0; i < values.size(); ++i) {
        ini.WriteString("values", "k" + std::to_string(i), values[i]);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(ini.ReadString("values", "k" + std::to_string(i), "default"), values[i]) << "value #" << i;
    }
}

TEST_F(IniFileTest, HandWrittenValuesLoseSurroundingBlanksAndOneQuotePair)
{
    // Only the outermost quote pair is removed, so d keeps its inner quotes, while e has an
    // unmatched quote and keeps it.
    WriteBytes(path, "[s]\n  a  =  spaced value  \nb=\"quoted\"\nc='single'\nd=\"\"twice\"\"\ne=\"open\nf=\n");
    EXPECT_EQ(ini.ReadString("s", "a", "-"), "spaced value");
    EXPECT_EQ(ini.ReadString("s", "b", "-"), "quoted");
    EXPECT_EQ(ini.ReadString("s", "c", "-"), "single");
    EXPECT_EQ(ini.ReadString("s", "d", "-"), "\"twice\"");
    EXPECT_EQ(ini.ReadString("s", "e", "-"), "\"open");
    EXPECT_EQ(ini.ReadString("s", "f", "-"), "");
    // An empty value still counts as present.
    EXPECT_TRUE(ini.ValueExists("s", "f"));
}

struct TIntegerCase {
    const char* stored;
    // 99 stands for the default returned when the text is not an integer.
    int expected; // 99 = the default
};

TEST_F(IniFileTest, ReadIntegerTakesIntegersAndGivesDefaultForOtherText)
{
    // Values follow the StrToInt rules after blanks and one quote pair are stripped, so " 7 "
    // gives 7 and "\"42\"" gives 42, while "1.5", "1e3" and out-of-range numbers give the default.
    const TIntegerCase cases[] = {{"12", 12},  {"-16", -16}, {" 7 ", 7},       {"$1F", 31},        {"0x1F", 31},
                                  {"+3", 3},   {"1.5", 99},  {"abc", 99},      {"", 99},           {"12abc", 99},
                                  {"0", 0},    {"1e3", 99},  {"2147483648", 99}, {"-2147483649", 99}, {"\"42\"", 42}};
    // Builds one key per case, k0 to k14, in a single section.
    std::string text = "[n]\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        text += "k" + std::to_string(i) + "=" + cases[i].stored + "\n";
    }
    WriteBytes(path, text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ini.ReadInteger("n", "k" + std::to_string(i), 99), cases[i].expected) << cases[i].stored;
    }
}

TEST_F(IniFileTest, ReadBoolIsNonZeroInteger)
{
    WriteBytes(path, "[b]\none=1\nzero=0\ntwo=2\nword=yes\n");
    EXPECT_TRUE(ini.ReadBool("b", "one", false));
    EXPECT_FALSE(ini.ReadBool("b", "zero", true));
    EXPECT_TRUE(ini.ReadBool("b", "two", false));
    // "yes" is not an integer, so ReadBool returns whichever default it is given.
    EXPECT_TRUE(ini.ReadBool("b", "word", true));
    EXPECT_FALSE(ini.ReadBool("b", "word", false));
}

TEST_F(IniFileTest, WriteKeepsUnknownLinesAndOrder)
{
    const std::string original = "; settings of the program\n"
                                 "orphan=before any section\n"
                                 "\n"
                                 "[settings]\n"
                                 "# a comment\n"
                                 "volume=10\n"
                                 "just some text\n"
                                 "mute=0\n"
                                 "\n"
                                 "[lstformat]\n"
                                 "cat1=1\n";
    WriteBytes(path, original);

    // Each write below touches only its own line or adds one; comments, blank lines, text without
    // "=" and the key above every section all stay in place.
    ini.WriteInteger("settings", "volume", 64);            // changed in place
    ini.WriteString("settings", "OutPutDir", "/tmp/out");   // added after the section's last key
    ini.WriteString("formatInfo2105", "paraZoom", "lbox"); // new section at the end

    EXPECT_EQ(ReadBytes(path), "; settings of the program\n"
                               "orphan=before any section\n"
                               "\n"
                               "[settings]\n"
                               "# a comment\n"
                               "volume=64\n"
                               "just some text\n"
                               "mute=0\n"
                               "OutPutDir=/tmp/out\n"
                               "\n"
                               "[lstformat]\n"
                               "cat1=1\n"
                               "[formatInfo2105]\n"
                               "paraZoom=lbox\n");
    // Sections come in file order, and ReadSection finds "settings" however its name is spelled.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"settings", "lstformat", "formatInfo2105"}));
    EXPECT_EQ(ini.ReadSection("SETTINGS"), (std::vector<std::string>{"volume", "mute", "OutPutDir"}));
    // A key above every section belongs to none.
    EXPECT_EQ(ini.ReadString("", "orphan", "none"), "none");
}

TEST_F(IniFileTest, WriteFollowsTheFilesLineBreaksAndEnding)
{
    // A file with a byte order mark, CRLF line breaks and no break after the last line.
    WriteBytes(path, "\xEF\xBB\xBF[a]\r\nx=1\r\n[b]\r\ny=2");
    EXPECT_EQ(ini.ReadInteger("a", "x", 0), 1); // the byte order mark does not hide the first section
    ini.WriteInteger("b", "z", 3);
    ini.WriteInteger("a", "x", 5);
    // The new key follows the file's CRLF style, and the missing final break is added before it.
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[a]\r\nx=5\r\n[b]\r\ny=2\r\nz=3\r\n");

    // A stray carriage return at the very end is text, not a line break.
    WriteBytes(path, "[a]\nx=1\r");
    ini.WriteInteger("b", "y", 2);
    EXPECT_EQ(ini.ReadInteger("b", "y", 0), 2);
    // The trailing CR is kept as part of x's value and an LF is added after it, since the file's
    // breaks are LF.
    EXPECT_EQ(ReadBytes(path), "[a]\nx=1\r\n[b]\ny=2\n");
}

TEST_F(IniFileTest, RepeatedSectionsCountAsOneAndFirstKeyWins)
{
    // "[A]" repeats "[a]", so y is found there, while x keeps the value of its first occurrence.
    WriteBytes(path, "[a]\nx=1\n[b]\nq=0\n[A]\ny=2\nx=3\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ini.ReadInteger("a", "x", 0), 1);
    EXPECT_EQ(ini.ReadInteger("a", "y", 0), 2);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    WriteBytes(path, "[a]\nx=1\ny=2\nX=3\n; about b\n[b]\n; inside b\nz=3\n\n[c]\nw=4\n");
    // Both x and X go, since keys compare without case.
    ini.DeleteKey("A", "x");
    EXPECT_FALSE(ini.ValueExists("a", "x")); // every copy of the key goes
    EXPECT_EQ(ReadBytes(path), "[a]\ny=2\n; about b\n[b]\n; inside b\nz=3\n\n[c]\nw=4\n");

    // Erasing b takes its header, its keys, the comment inside it and the blank line after it; the
    // comment above the header stays with a.
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ReadBytes(path), "[a]\ny=2\n; about b\n[c]\nw=4\n");

    // An emptied section still exists; erasing it removes the header too.
    ini.DeleteKey("c", "w");
    EXPECT_TRUE(ini.SectionExists("c"));
    EXPECT_TRUE(ini.ReadSection("c").empty());
    ini.EraseSection("c");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"a"}));

    // Nothing to remove: the file is not rewritten.
    const auto before = std::filesystem::last_write_time(path);
    const std::string text = ReadBytes(path);
    ini.DeleteKey("a", "missing");
    ini.EraseSection("missing");
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST_F(IniFileTest, MissingBracketStartsNoSection)
{
    // "[broken" lacks its closing bracket, so no section "broken" exists, while text after "]"
    // does not stop "[ok]" from being a header.
    WriteBytes(path, "[good]\nk=1\n[broken\nk=2\n[ok] trailing text\nk=3\n");
    EXPECT_EQ(ini.ReadInteger("good", "k", 0), 1);
    EXPECT_EQ(ini.ReadInteger("broken", "k", 0), 0);
    EXPECT_EQ(ini.ReadInteger("ok", "k", 0), 3);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"good", "ok"}));
    // A new key of "good" goes before the broken header, which stays as it was.
    ini.WriteInteger("good", "n", 9);
    EXPECT_EQ(ReadBytes(path), "[good]\nk=1\nn=9\n[broken\nk=2\n[ok] trailing text\nk=3\n");
}

TEST_F(IniFileTest, NulBytesAndLongLinesReadWithoutHarm)
{
    // A 1 MiB line, both as a stray line and as a value.
    const std::string longLine(1 << 20, 'x');
    // NUL bytes inside names mean "sec" does not match the section written here.
    const char withNuls[] = "[se\0c]\nk\0ey=v\0al\n";
    std::string text = std::string(withNuls, sizeof withNuls - 1) + longLine + "\n[good]\nkey=ok\nbig=" + longLine + "\n";
    WriteBytes(path, text);
    EXPECT_EQ(ini.ReadString("good", "key", "-"), "ok");
    EXPECT_EQ(ini.ReadString("good", "big", "-"), longLine);
    EXPECT_EQ(ini.ReadString("sec", "key", "-"), "-");
    ini.WriteString("good", "key", "new");
    EXPECT_EQ(ini.ReadString("good", "key", "-"), "new");
    // Only the key's line changes; NULs and long lines elsewhere are written back byte for byte.
    text.replace(text.find("key=ok"), 6, "key=new");
    EXPECT_EQ(ReadBytes(path), text);
}

TEST_F(IniFileTest, RandomBytesReadAsDefaultsAndSurviveAWrite)
{
    // A fixed seed makes every run see the same bytes.
    std::mt19937 random(20100307);
    for (int round = 0; round < 20; ++round) {
        // Each round is 997 bytes longer than the last.
        std::string garbage(4096 + round * 997, '\0');
        for (char& c : garbage) {
            c = static_cast<char>(random());
        }
        WriteBytes(path, garbage);
        EXPECT_EQ(ini.ReadString("vek", "key", "default"), "default");
        EXPECT_EQ(ini.ReadInteger("vek", "key", 5), 5);
        (void)ini.ReadSections();

        ini.WriteString("vek", "key", "value");
        EXPECT_EQ(ini.ReadString("vek", "key", "default"), "value");
        const std::string after = ReadBytes(path);
        // The garbage stays as the unchanged start of the file, so the write only added text after
        // it.
        EXPECT_EQ(after.compare(0, garbage.size(), garbage), 0) << "round " << round;
    }
}

TEST_F(IniFileTest, EachCallSeesTheFileAsItIsNow)
{
    // Two objects on one path each reread the file, so each sees the other's writes and an outside
    // rewrite.
    TIniFile other(path);
    ini.WriteInteger("s", "k", 1);
    EXPECT_EQ(other.ReadInteger("s", "k", 0), 1);
    other.WriteInteger("s", "k", 2);
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 2);
    WriteBytes(path, "[s]\nk=3\n"); // changed behind the store's back
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 3);
    ini.WriteInteger("s", "j", 4);
    EXPECT_EQ(ReadBytes(path), "[s]\nk=3\nj=4\n");
}

TEST_F(IniFileTest, NoTemporaryFileStaysBehind)
{
    for (int i = 0; i < 20; ++i) {
        ini.WriteInteger("s", "k" + std::to_string(i % 5), i);
    }
    ini.DeleteKey("s", "k0");
    // Only the settings file remains, so every temporary file used for writing has been removed or
    // renamed into place.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"settings.ini"});
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndFollowsSymbolicLinks)
{
    WriteBytes(path, "[s]\nk=1\n");
    // The mode is set to 0640 so that the test can show the rewritten file keeps it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = folder.File("link.ini");
    std::filesystem::create_symlink(path, link);

    TIniFile viaLink(link);
    viaLink.WriteInteger("s", "k", 2);
    // The link is still a link, and the write went to the file it points at.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

struct TBadWrite {
    const char* what;
    std::string section;
    std::string key;
    std::string value;
};

TEST_F(IniFileTest, NamesAndValuesAFileCannotHoldAreRefused)
{
    WriteBytes(path, "[s]\nk=1\n");
    // Each case has a section, key or value the format cannot hold: a blank section, "]" or a line
    // break in a section, a key that is empty, contains "=", or starts like a header or comment,
    // and a value with CR, LF or NUL.
    const TBadWrite cases[] = {
        {"empty section", " ", "k", "v"},
        {"']' in section", "a]b", "k", "v"},
        {"line break in section", "a\nb", "k", "v"},
        {"empty key", "s", "", "v"},
        {"'=' in key", "s", "a=b", "v"},
        {"key like a section", "s", "[x", "v"},
        {"key like a comment", "s", ";x", "v"},
        {"line break in value", "s", "k", "one\ntwo"},
        {"carriage return in value", "s", "k", "one\rtwo"},
        {"NUL in value", "s", "k", std::string("a\0b", 3)},
    };
    for (const TBadWrite& c : cases) {
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EIniFileException& e) {
            // The message must start with "Unable to write to <path>: "; rfind at position 0 tests
            // for that prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + path + ": ", 0), 0u) << e.what();
        }
    }
    // After all the refused writes the file is unchanged.
    EXPECT_EQ(ReadBytes(path), "[s]\nk=1\n");
}

TEST_F(IniFileTest, WriteIntoAFolderThatCannotExistFails)
{
    // A regular file as the parent folder fails for every user, root included.
    const std::string notAFolder = folder.File("plain-file");
    WriteBytes(notAFolder, "data");
    TIniFile unreachable(notAFolder + "/settings.ini");
    try {
        unreachable.WriteString("s", "k", "v");
        FAIL() << "no exception";
    } catch (const EIniFileException& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Unable to write to " + notAFolder + "/settings.ini: ", 0), 0u) << text;
        // The reason from the system, ENOTDIR's text, follows the prefix.
        EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
    }
    EXPECT_EQ(ReadBytes(notAFolder), "data");
    // Reading through the unreachable path gives the default instead of throwing.
    EXPECT_EQ(unreachable.ReadString("s", "k", "default"), "default");
}

TEST(IniFileNameTest, EmptyFileNameReadsDefaultsAndRefusesWrites)
{
    TIniFile unnamed("");
    EXPECT_EQ(unnamed.ReadString("s", "k", "default"), "default");
    EXPECT_THROW(unnamed.WriteString("s", "k", "v"), EIniFileException);
}

TEST_F(IniFileTest, UnreadableExistingFileIsNotOverwritten)
{
    // A folder stands where the file should be, with a subfolder to show that the failed write
    // neither removes nor replaces it.
    std::filesystem::create_directory(path); // a folder where the file should be
    std::filesystem::create_directory(folder.File("settings.ini/keep"));
    EXPECT_EQ(ini.ReadString("s", "k", "default"), "default");
    EXPECT_THROW(ini.WriteString("s", "k", "v"), EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("settings.ini/keep")));
}

// A file-size limit makes the temporary file's write fail the way a full disk does, also
// for root. SIGXFSZ is ignored meanwhile so that the write reports EFBIG instead.
class TFileSizeLimit {
public:
    // Saves the old limit and SIGXFSZ handler for the destructor and lowers only the soft limit.
    // Ok() is false when setrlimit refuses, for example when bytes is above the hard limit.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The limit is restored before the handler, so SIGXFSZ is still ignored while the limit is
        // raised again.
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(IniFileTest, WriteThatCannotLandLeavesOldFileIntact)
{
    const std::string original = "; keep me\n[settings]\nvolume=10\n";
    WriteBytes(path, original);
    {
        // 256 bytes is far less than the 4096-byte value plus the existing text, so writing the
        // temporary file must fail.
        TFileSizeLimit limit(256);
        ASSERT_TRUE(limit.Ok());
        try {
            ini.WriteString("settings", "big", std::string(4096, 'b'));
            FAIL() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + path + ": ", 0), 0u) << e.what();
        }
    }
    EXPECT_EQ(ReadBytes(path), original);
    // The failed temporary file is also removed.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(ini.ReadInteger("settings", "volume", 0), 10);
}

TEST_F(IniFileTest, ThreadsWritingDifferentKeysAllLand)
{
    constexpr int kKeys = 30;
    // Each thread uses its own TIniFile on the same file; all 90 keys landing means no write lost
    // another's.
    auto writer = [&](const std::string& prefix) {
        TIniFile own(path);
        for (int i = 0; i < kKeys; ++i) {
            own.WriteInteger("shared", prefix + std::to_string(i), i);
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    // A third spelling of the same file shares the lock.
    std::thread c(
        [&] {
            // "./settings.ini" and "SHARED" spell the path and the section differently, yet reach
            // the same file and section.
            TIniFile viaDot(folder.File("./settings.ini"));
            for (int i = 0; i < kKeys; ++i) {
                viaDot.WriteInteger("SHARED", "c" + std::to_string(i), i);
            }
        });
    a.join();
    b.join();
    c.join();
    for (const char* prefix : {"a", "b", "c"}) {
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_EQ(ini.ReadInteger("shared", prefix + std::to_string(i), -1), i) << prefix << i;
        }
    }
    // 3 writers × 30 keys = 90 keys, with no duplicates from differently cased section names.
    EXPECT_EQ(ini.ReadSection("shared").size(), 3u * kKeys);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"settings.ini"});
}

} // namespace
} // namespace vek

namespace vek {
namespace {

// A read may reuse an earlier parse of the file only while the file is the same one: every
// kind of change another writer makes is seen by the next read.
class IniFileChangeTest : public ::testing::Test {
protected:
    // With a settle time of zero, even a just-written file may be served from the cache, so the
    // checks below depend on change detection alone. TearDown puts back three seconds.
    void SetUp() override { TIniDocumentCache::SetSettleTime(std::chrono::nanoseconds(0)); }
    void TearDown() override { TIniDocumentCache::SetSettleTime(std::chrono::seconds(3)); }

    test::TTempFolder folder;
    std::string path = folder.File("settings.ini");
};

void SetModified(const std::string& path, std::time_t seconds)
{
    // Access and modification times are both set to whole seconds, so the file's time is known
    // exactly.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(IniFileChangeTest, EveryChangeOfTheFileIsReadBack)
{
    struct TChange {
        const char* name;
        std::function<void(const std::string& path)> change;
        const char* expected;
    };
    // Each change keeps what a time-only check would miss: a same-size replacement, a same-size
    // rewrite dated back, a write through another object, removal, and growth past MaxFileSize,
    // which is read as if missing.
    const std::vector<TChange> changes = {
        {"replaced by another file of the same size",
         [](const std::string& p) {
             test::WriteBytes(p + ".new", "[s]\nk=2\n");
             std::filesystem::rename(p + ".new", p);
         },
         "2"},
        {"rewritten in place, same size, time set back to an older second",
         [](const std::string& p) {
             test::WriteBytes(p, "[s]\nk=3\n");
             SetModified(p, 1'000'000'000);
         },
         "3"},
        {"written through another object",
         [](const std::string& p) { TIniFile(p).WriteString("s", "k", "4"); }, "4"},
        {"removed", [](const std::string& p) { std::filesystem::remove(p); }, "none"},
        {"grown past the readable size",
         [](const std::string& p) { test::WriteBytes(p, "[s]\nk=5\n" + std::string(TIniFile::MaxFileSize, ';')); },
         "none"},
    };
    for (const TChange& c : changes) {
        test::WriteBytes(path, "[s]\nk=1\n");
        // A fixed older time, so that the rewrite dated back to an even older second differs only
        // in content and time direction.
        SetModified(path, 1'500'000'000);
        const TIniFile ini(path);
        ASSERT_EQ(ini.ReadString("s", "k", "none"), "1") << c.name;
        // The second read may come from the cache and must still give the same value.
        ASSERT_EQ(ini.ReadString("s", "k", "none"), "1") << c.name; // a second read of the same file
        c.change(path);
        EXPECT_EQ(ini.ReadString("s", "k", "none"), c.expected) << c.name;
        // ValueExists must agree with ReadString after each change.
        EXPECT_EQ(ini.ValueExists("s", "k"), std::string(c.expected) != "none") << c.name;
    }
}

// Without the test's settle time: a file that has just changed is read afresh, so a quick
// rewrite inside one tick of a coarse file clock is not missed.
TEST(IniFileFreshTest, AJustWrittenFileIsReadAfreshEachTime)
{
    test::TTempFolder folder;
    const std::string path = folder.File("fresh.ini");
    // The default settle time applies here. Using i % 10 keeps every rewrite the same size, and
    // the writes fall within the same second, so only the rule of reading a just-changed file
    // afresh catches each new value.
    const TIniFile ini(path);
    for (int i = 0; i < 20; ++i) {
        test::WriteBytes(path, "[s]\nk=" + std::to_string(i % 10) + "\n");
        EXPECT_EQ(ini.ReadInteger("s", "k", -1), i % 10);
    }
}

} // namespace
} // namespace vek

// Every DVD information file is on the disc twice. An IFO that cannot be read or fails its
// checks is read from its backup copy (.BUP): the titles, chapters, languages and the bytes
// of a title are those of the undamaged disc, and the title's record says which copy was read.
// With both copies damaged the titles of that file cannot be read, and the reason names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t Get32(const TBytes& b, size_t at)
{
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}
std::uint16_t Get16(const TBytes& b, size_t at) { return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1)); }
void Put16(TBytes& b, size_t at, std::uint16_t v)
{
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// Changes the bytes of one file in place (its size kept unless said).
void Edit(const fs::path& file, void (*change)(TBytes&))
{
    TBytes bytes = Contents(file);
    ASSERT_GE(bytes.size(), 2048u) << file;
    change(bytes);
    vektest::WriteBytes(file, std::span<const std::uint8_t>(bytes));
}

void Noise(TBytes& b, size_t from, size_t count)
{
    std::mt19937 random(static_cast<unsigned>(from + count));
    for (size_t i = from; i < from + count; ++i) {
        b.at(i) = static_cast<std::uint8_t>(random());
    }
}

// The damage done to one copy of an information file.
struct TDamage {
    const char* Name;
    void (*Apply)(const fs::path& file);
};

// 2000 bytes of garbage over the header, identifier and all.
const TDamage GarbageOverTheHeader{"GarbageOverTheHeader",
                                   [](const fs::path& f) { Edit(f, [](TBytes& b) { Noise(b, 0, 2000); }); }};
// The identifier kept, the table positions behind it garbage.
const TDamage GarbageBehindTheIdentifier{"GarbageBehindTheIdentifier",
                                         [](const fs::path& f) { Edit(f, [](TBytes& b) { Noise(b, 12, 2000); }); }};
const TDamage Missing{"Missing", [](const fs::path& f) { fs::remove(f); }};
// The first title program chain's commands run past the file's end (libdvdread would free
// them twice: the copy must not reach it).
const TDamage CommandsPastTheEnd{"CommandsPastTheEnd", [](const fs::path& f) {
                                     Edit(f, [](TBytes& b) {
                                         const size_t pgcit = Get32(b, 0xCC) * 2048u;
                                         const size_t pgc = pgcit + Get32(b, pgcit + 8 + 4);
                                         std::uint16_t commands = Get16(b, pgc + 0xE4);
                                         if (commands == 0) {
                                             commands = 236;
                                             Put16(b, pgc + 0xE4, commands);
                                         }
                                         Put16(b, pgc + commands, 0x7FFF);
                                     });
                                 }};
// Well formed for libdvdread, but the first title's first chapter names a program chain
// the title set does not have.
const TDamage ChapterOnAMissingChain{"ChapterOnAMissingChain", [](const fs::path& f) {
                                         Edit(f, [](TBytes& b) {
                                             const size_t ptts = Get32(b, 0xC8) * 2048u;
                                             Put16(b, ptts + Get32(b, ptts + 8), 99);
                                         });
                                     }};
// Well formed for libdvdread, but the title table's first title lies in title set 9.
const TDamage TitleInASetThatIsNotThere{"TitleInASetThatIsNotThere", [](const fs::path& f) {
                                            Edit(f, [](TBytes& b) { b.at(Get32(b, 0xC4) * 2048u + 8 + 6) = 9; });
                                        }};

struct TBackupCase {
    const char* File; // "VIDEO_TS" or "VTS_01_0"
    TDamage Damage;   // done to the IFO; the BUP stays whole
};

void PrintTo(const TBackupCase& c, std::ostream* os) { *os << c.File << "_" << c.Damage.Name; }

// The reading of a title as a conversion does it: every byte of the stream.
TBytes TitleBytes(const fs::path& disc, int title)
{
    const std::string name = "opendvd:" + disc.string() + "|Title=" + std::to_string(title) +
                             ",FromChapter=0,ToChapter=99,AudioID=-1,SubtitleID=0";
    int error = 0;
    TDVDStream* s = DVDStreamOpen(name.c_str(), &error);
    EXPECT_NE(s, nullptr) << name << ": " << DVDGetLastError();
    if (!s) {
        return {};
    }
    TBytes bytes;
    std::vector<std::uint8_t> buffer(1 << 16);
    int got = 0;
    while ((got = DVDStreamRead(s, buffer.data(), static_cast<int>(buffer.size()))) > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    EXPECT_EQ(got, 0) << DVDGetLastError();
    DVDStreamClose(s);
    return bytes;
}

class DvdBackupCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(DVDInitialize(""), 1);
        (void)vektest::SharedTestDvd(); // authored where the other tests find it
        // Whatever the plug-in puts in the temporary folder shows here.
        fs::create_directories(temp_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", (temp_ / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    fs::path CopyOfDisc(const std::string& name = "DVD")
    {
        const fs::path copy = temp_ / name;
        fs::copy(vektest::SharedTestDvd().Folder, copy, fs::copy_options::recursive);
        return copy;
    }

    // The records of every title of a disc ("" when they read; else the first failure).
    static std::vector<TDVDTitleInfo> Titles(const fs::path& disc, std::string& failure)
    {
        std::vector<TDVDTitleInfo> titles;
        const int n = DVDEnumTitle(disc.c_str());
        if (n < 1) {
            failure = DVDGetLastError();
            return titles;
        }
        for (int i = 0; i < n; ++i) {
            TDVDTitleInfo info;
            if (DVDGetTitle(i, &info) != 1 && failure.empty()) {
                failure = "title " + std::to_string(i + 1) + ": " + DVDGetLastError();
            }
            titles.push_back(info);
        }
        return titles;
    }

    // Checks that disc reads as the undamaged disc does, with backup bits on the titles
    // read from a backup copy.
    void ExpectTheUndamagedDisc(const fs::path& disc, const std::vector<std::uint32_t>& backupBits)
    {
        std::string failure;
        const std::vector<TDVDTitleInfo> reference = Titles(vektest::SharedTestDvd().Folder, failure);
        ASSERT_EQ(failure, "");
        const std::vector<TDVDTitleInfo> titles = Titles(disc, failure);
        ASSERT_EQ(failure, "");
        ASSERT_EQ(titles.size(), reference.size());
        ASSERT_EQ(titles.size(), backupBits.size());
        for (size_t t = 0; t < titles.size(); ++t) {
            SCOPED_TRACE("title " + std::to_string(t + 1));
            EXPECT_EQ(titles[t].BackupCopies, backupBits[t]);
            TDVDTitleInfo same = titles[t];
            same.BackupCopies = reference[t].BackupCopies;
            EXPECT_EQ(std::memcmp(&same, &reference[t], sizeof same), 0)
                << "chapters " << titles[t].ChapterCount << " audio " << titles[t].AudioCount << " ("
                << titles[t].Audio[0].Language << ") subtitles " << titles[t].SubtitleCount;
        }
        // Title 1 has both title sets' damage in its way; title 3 lies in the other set.
        for (int title : {1, 3}) {
            const TBytes bytes = TitleBytes(disc, title);
            EXPECT_GT(bytes.size(), 50u * 2048u) << "title " << title;
            EXPECT_TRUE(bytes == TitleBytes(vektest::SharedTestDvd().Folder, title)) << "title " << title;
        }
        // The private folders the copies were read from are gone.
        EXPECT_TRUE(fs::is_empty(temp_ / "tmp"));
    }

    vektest::TTempDir temp_{"vekdvdbup"};
    std::string oldTmp_;
    bool hadTmp_ = false;
};

class DvdDamagedIfoGoodBackup : public DvdBackupCopyTest, public ::testing::WithParamInterface<TBackupCase> {};

TEST_P(DvdDamagedIfoGoodBackup, ReadsAsTheUndamagedDisc)
{
    const TBackupCase& c = GetParam();
    const fs::path disc = CopyOfDisc();
    c.Damage.Apply(disc / "VIDEO_TS" / (std::string(c.File) + ".IFO"));
    const bool titleTable = std::string(c.File) == "VIDEO_TS";
    const std::vector<std::uint32_t> bits =
        titleTable ? std::vector<std::uint32_t>(3, DVD_BACKUP_TITLE_TABLE)
                   : std::vector<std::uint32_t>{DVD_BACKUP_TITLE_SET, DVD_BACKUP_TITLE_SET, 0};
    {
        SCOPED_TRACE("folder");
        ExpectTheUndamagedDisc(disc, bits);
    }
    // The same in an image: the IFO's bytes damaged where the image holds them (its first
    // copy of them; the backup copy comes after the title set's picture files).
    if (c.Damage.Apply != Missing.Apply) {
        SCOPED_TRACE("image");
        const fs::path iso = temp_ / "damaged.iso";
        fs::copy_file(vektest::SharedTestDvd().Iso, iso);
        const fs::path whole = vektest::SharedTestDvd().Folder / "VIDEO_TS" / (std::string(c.File) + ".IFO");
        const TBytes original = Contents(whole);
        const fs::path part = temp_ / "part.ifo";
        vektest::WriteBytes(part, std::span<const std::uint8_t>(original));
        c.Damage.Apply(part);
        const TBytes damaged = Contents(part);
        ASSERT_EQ(damaged.size(), original.size());
        TBytes image = Contents(iso);
        const auto at = std::search(image.begin(), image.end(), original.begin(), original.end());
        ASSERT_NE(at, image.end());
        ASSERT_EQ((at - image.begin()) % 2048, 0);
        std::copy(damaged.begin(), damaged.end(), at);
        vektest::WriteBytes(iso, std::span<const std::uint8_t>(image));
        ExpectTheUndamagedDisc(iso, bits);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ifo, DvdDamagedIfoGoodBackup,
    ::testing::Values(TBackupCase{"VTS_01_0", GarbageOverTheHeader}, TBackupCase{"VTS_01_0", GarbageBehindTheIdentifier},
                      TBackupCase{"VTS_01_0", Missing}, TBackupCase{"VTS_01_0", CommandsPastTheEnd},
                      TBackupCase{"VTS_01_0", ChapterOnAMissingChain}, TBackupCase{"VIDEO_TS", GarbageOverTheHeader},
                      TBackupCase{"VIDEO_TS", GarbageBehindTheIdentifier}, TBackupCase{"VIDEO_TS", Missing},
                      TBackupCase{"VIDEO_TS", TitleInASetThatIsNotThere}),
    [](const auto& info) { return std::string(info.param.File) + "_" + info.param.Damage.Name; });

// A disc copied with lower-case names (video_ts/vts_01_0.ifo) opens, and its backup copies
// are found as well.
TEST_F(DvdBackupCopyTest, LowerCaseFolderOpensAndFindsItsBackupCopies)
{
    const fs::path upper = CopyOfDisc("upper");
    const fs::path disc = temp_ / "lower";
    fs::create_directories(disc / "video_ts");
    for (const fs::directory_entry& e : fs::directory_iterator(upper / "VIDEO_TS")) {
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        fs::rename(e.path(), disc / "video_ts" / name);
    }
    {
        SCOPED_TRACE("whole");
        ExpectTheUndamagedDisc(disc, {0, 0, 0});
        ExpectTheUndamagedDisc(disc / "video_ts", {0, 0, 0});
    }
    GarbageOverTheHeader.Apply(disc / "video_ts" / "vts_01_0.ifo");
    GarbageOverTheHeader.Apply(disc / "video_ts" / "video_ts.ifo");
    SCOPED_TRACE("damaged");
    const std::uint32_t both = DVD_BACKUP_TITLE_TABLE | DVD_BACKUP_TITLE_SET;
    ExpectTheUndamagedDisc(disc, {both, both, DVD_BACKUP_TITLE_TABLE});
}

struct TBothCase {
    const char* File;
    TDamage Ifo;
    TDamage Backup;
};

void PrintTo(const TBothCase& c, std::ostream* os) { *os << c.File << "_" << c.Ifo.Name << "_" << c.Backup.Name; }

class DvdBothCopiesDamaged : public DvdBackupCopyTest, public ::testing::WithParamInterface<TBothCase> {};

// The titles of a title set whose two copies are damaged cannot be read, and say which set and
// files; the other set's title reads. Without a title table the disc does not open.
TEST_P(DvdBothCopiesDamaged, IsAClearErrorNamingTheFile)
{
    const TBothCase& c = GetParam();
    const fs::path disc = CopyOfDisc();
    c.Ifo.Apply(disc / "VIDEO_TS" / (std::string(c.File) + ".IFO"));
    c.Backup.Apply(disc / "VIDEO_TS" / (std::string(c.File) + ".BUP"));
    const std::string bothDamaged =
        std::string(c.File) + ".IFO and its backup copy " + std::string(c.File) + ".BUP are both damaged";
    if (std::string(c.File) == "VIDEO_TS") {
        EXPECT_LT(DVDEnumTitle(disc.c_str()), 1);
        const std::string error = DVDGetLastError();
        EXPECT_NE(error.find("has no readable DVD title table"), std::string::npos) << error;
        EXPECT_NE(error.find(bothDamaged), std::string::npos) << error;
        return;
    }
    ASSERT_EQ(DVDEnumTitle(disc.c_str()), 3) << DVDGetLastError();
    for (int index : {0, 1}) {
        TDVDTitleInfo info;
        EXPECT_EQ(DVDGetTitle(index, &info), 0);
        const std::string error = DVDGetLastError();
        EXPECT_NE(error.find("Title " + std::to_string(index + 1) + ": the information of title set 1 cannot be read"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(bothDamaged), std::string::npos) << error;
    }
    TDVDTitleInfo info;
    ASSERT_EQ(DVDGetTitle(2, &info), 1) << DVDGetLastError();
    EXPECT_EQ(info.TitleSet, 2);
    EXPECT_EQ(info.BackupCopies, 0u);
    int error = 0;
    const std::string name = "opendvd:" + disc.string() + "|Title=1";
    EXPECT_EQ(DVDStreamOpen(name.c_str(), &error), nullptr);
    EXPECT_LT(error, 0);
    EXPECT_NE(std::string(DVDGetLastError()).find(bothDamaged), std::string::npos) << DVDGetLastError();
    EXPECT_TRUE(fs::is_empty(temp_ / "tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Ifo, DvdBothCopiesDamaged,
    ::testing::Values(TBothCase{"VTS_01_0", GarbageOverTheHeader, GarbageBehindTheIdentifier},
                      TBothCase{"VTS_01_0", Missing, GarbageOverTheHeader},
                      TBothCase{"VTS_01_0", CommandsPastTheEnd, Missing},
                      TBothCase{"VTS_01_0", GarbageOverTheHeader, GarbageOverTheHeader},
                      TBothCase{"VIDEO_TS", GarbageOverTheHeader, GarbageBehindTheIdentifier},
                      TBothCase{"VIDEO_TS", Missing, GarbageOverTheHeader}),
    [](const auto& info) {
        return std::string(info.param.File) + "_" + info.param.Ifo.Name + "_" + info.param.Backup.Name;
    });

} // namespace

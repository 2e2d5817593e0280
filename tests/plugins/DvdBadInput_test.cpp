// Damaged and missing discs: clear failures, never a crash or a hang.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Overwrites a file's bytes from offset on with noise, keeping its size.
void Scramble(const fs::path& file, std::uintmax_t offset)
{
    const std::uintmax_t size = fs::file_size(file);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t> noise = Noise(static_cast<size_t>(size - offset), static_cast<unsigned>(offset + size));
    std::copy(noise.begin(), noise.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    vektest::WriteBytes(file, std::span<const std::uint8_t>(bytes));
}

class DvdBadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(DVDInitialize(""), 1);
    }

    // A private copy of the shared disc to damage.
    fs::path CopyOfDisc()
    {
        const fs::path copy = temp_ / "DVD";
        fs::copy(vektest::SharedTestDvd().Folder, copy, fs::copy_options::recursive);
        return copy;
    }

    static std::string LastError() { return DVDGetLastError(); }

    vektest::TTempDir temp_{"vektest-baddvd"};
};

TEST_F(DvdBadInputTest, MissingPathIsNoDisc)
{
    EXPECT_LT(DVDEnumTitle((temp_ / "absent").c_str()), 1);
    EXPECT_NE(LastError().find("does not exist"), std::string::npos) << LastError();
    EXPECT_LT(DVDEnumTitle(""), 1);
    EXPECT_LT(DVDEnumTitle(nullptr), 1);
}

TEST_F(DvdBadInputTest, FolderWithoutVideoTsIsNoDisc)
{
    vektest::WriteBytes(temp_ / "readme.txt", std::string_view("not a DVD"));
    EXPECT_LT(DVDEnumTitle(temp_.Path().c_str()), 1);
    EXPECT_NE(LastError().find("No VIDEO_TS folder"), std::string::npos) << LastError();
}

TEST_F(DvdBadInputTest, ImagesThatAreNoDvdAreNoDisc)
{
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> images = {
        {"empty.iso", {}},
        {"noise.iso", Noise(1 << 20, 7)},
    };
    for (const auto& [name, bytes] : images) {
        vektest::WriteBytes(temp_ / name, std::span<const std::uint8_t>(bytes));
        EXPECT_LT(DVDEnumTitle((temp_ / name).c_str()), 1) << name;
        EXPECT_FALSE(LastError().empty()) << name;
    }
}

// libdvdread falls back to the .BUP copy of a damaged .IFO.
TEST_F(DvdBadInputTest, DamagedIfoWithAGoodBackupStillReads)
{
    const fs::path disc = CopyOfDisc();
    Scramble(disc / "VIDEO_TS" / "VIDEO_TS.IFO", 0);
    Scramble(disc / "VIDEO_TS" / "VTS_01_0.IFO", 0);
    ASSERT_EQ(DVDEnumTitle(disc.c_str()), 3) << LastError();
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(0, &info), 1) << LastError();
    EXPECT_EQ(info.ChapterCount, 3);
}

struct TDamage {
    const char* Label;
    std::vector<const char*> Files; // in VIDEO_TS, both copies damaged
    std::uintmax_t From;            // bytes kept at the start (the identifier and header)
};

void PrintTo(const TDamage& d, std::ostream* os) { *os << d.Label; }

class DvdDamagedTitleTable : public DvdBadInputTest, public ::testing::WithParamInterface<TDamage> {};

TEST_P(DvdDamagedTitleTable, IsNoDisc)
{
    const fs::path disc = CopyOfDisc();
    for (const char* f : GetParam().Files) {
        Scramble(disc / "VIDEO_TS" / f, GetParam().From);
    }
    EXPECT_LT(DVDEnumTitle(disc.c_str()), 1);
    EXPECT_FALSE(LastError().empty());
}

INSTANTIATE_TEST_SUITE_P(Ifo, DvdDamagedTitleTable,
    ::testing::Values(TDamage{"WholeFiles", {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}, 0},
                      TDamage{"TablesBehindTheHeader", {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}, 0x100}),
    [](const ::testing::TestParamInfo<TDamage>& info) { return std::string(info.param.Label); });

class DvdDamagedTitleSet : public DvdBadInputTest, public ::testing::WithParamInterface<TDamage> {};

// Titles of the damaged set are invalid; the other set's title still reads.
TEST_P(DvdDamagedTitleSet, InvalidatesOnlyItsTitles)
{
    const fs::path disc = CopyOfDisc();
    for (const char* f : GetParam().Files) {
        Scramble(disc / "VIDEO_TS" / f, GetParam().From);
    }
    ASSERT_EQ(DVDEnumTitle(disc.c_str()), 3) << LastError();
    for (int index : {0, 1}) {
        TDVDTitleInfo info;
        EXPECT_EQ(DVDGetTitle(index, &info), 0) << "index " << index;
        EXPECT_NE(LastError().find("Title " + std::to_string(index + 1)), std::string::npos) << LastError();
    }
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(2, &info), 1) << LastError();
    EXPECT_EQ(info.Width, 352);
    int error = 0;
    const std::string name = "opendvd:" + disc.string() + "|Title=1";
    EXPECT_EQ(DVDStreamOpen(name.c_str(), &error), nullptr);
    EXPECT_LT(error, 0);
}

INSTANTIATE_TEST_SUITE_P(Ifo, DvdDamagedTitleSet,
    ::testing::Values(TDamage{"WholeFiles", {"VTS_01_0.IFO", "VTS_01_0.BUP"}, 0},
                      TDamage{"TablesBehindTheHeader", {"VTS_01_0.IFO", "VTS_01_0.BUP"}, 0x400}),
    [](const ::testing::TestParamInfo<TDamage>& info) { return std::string(info.param.Label); });

// A VOB cut short: the titles still list, reading stops with an error code, not a hang.
TEST_F(DvdBadInputTest, TruncatedVobGivesAReadError)
{
    const fs::path disc = CopyOfDisc();
    const fs::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    vektest::TruncateFile(vob, fs::file_size(vob) / 4 / 2048 * 2048);
    ASSERT_EQ(DVDEnumTitle(disc.c_str()), 3);
    const std::string name = "opendvd:" + disc.string() + "|Title=2,FromChapter=0,ToChapter=99,AudioID=192,SubtitleID=0";
    int error = 0;
    TDVDStream* s = DVDStreamOpen(name.c_str(), &error);
    ASSERT_NE(s, nullptr) << DVDGetLastError();
    std::vector<std::uint8_t> buffer(65536);
    std::int64_t total = 0;
    int rc = 0;
    for (int reads = 0; reads < 10000; ++reads) {
        rc = DVDStreamRead(s, buffer.data(), static_cast<int>(buffer.size()));
        if (rc <= 0) {
            break;
        }
        total += rc;
    }
    EXPECT_EQ(rc, -EIO);
    EXPECT_LT(total, DVDStreamSize(s));
    EXPECT_NE(LastError().find("Read error at sector"), std::string::npos) << LastError();
    // The error stays: a second read does not pretend the stream ended.
    EXPECT_EQ(DVDStreamRead(s, buffer.data(), 10), -EIO);
    DVDStreamClose(s);
}

// The image keeps the title table (it comes first) but loses the second title set and the
// data of the first set's second title.
TEST_F(DvdBadInputTest, TruncatedIsoListsTitlesButCannotReadThem)
{
    const fs::path iso = temp_ / "cut.iso";
    fs::copy_file(vektest::SharedTestDvd().Iso, iso);
    vektest::TruncateFile(iso, fs::file_size(iso) / 3);
    ASSERT_EQ(DVDEnumTitle(iso.c_str()), 3) << LastError();
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(2, &info), 0);
    EXPECT_NE(LastError().find("title set 2 cannot be read"), std::string::npos) << LastError();
    const std::string name = "opendvd:" + iso.string() + "|Title=2,FromChapter=0,ToChapter=99,AudioID=192,SubtitleID=0";
    int error = 0;
    TDVDStream* s = DVDStreamOpen(name.c_str(), &error);
    ASSERT_NE(s, nullptr) << LastError();
    std::vector<std::uint8_t> buffer(65536);
    int rc = 0;
    for (int reads = 0; reads < 10000 && (rc = DVDStreamRead(s, buffer.data(), 65536)) > 0; ++reads) {
    }
    EXPECT_EQ(rc, -EIO);
    DVDStreamClose(s);
}

// Packs that still carry the CSS scrambling bits (an encrypted disc read without libdvdcss)
// are refused with a reason instead of being passed on as garbage.
std::string EncryptedReason()
{
    return std::string(DVDGetLibVersion()).find("libdvdcss found") != std::string::npos
               ? "is encrypted and libdvdcss could not decrypt it"
               : "is encrypted and libdvdcss is not installed: its titles cannot be read";
}

// Reads a title to its end; the last read's result.
int ReadToEnd(const std::string& name)
{
    int error = 0;
    TDVDStream* s = DVDStreamOpen(name.c_str(), &error);
    if (!s) {
        return error;
    }
    std::vector<std::uint8_t> buffer(65536);
    int rc = 0;
    for (int reads = 0; reads < 10000 && (rc = DVDStreamRead(s, buffer.data(), 65536)) > 0; ++reads) {
    }
    DVDStreamClose(s);
    return rc;
}

// Every title set scrambled: the opening says so, before any title is chosen.
TEST_F(DvdBadInputTest, AnEncryptedDiscIsReportedWhenItsTitlesAreListed)
{
    const fs::path disc = CopyOfDisc();
    for (const char* vob : {"VTS_01_1.VOB", "VTS_02_1.VOB"}) {
        ASSERT_GT(vektest::MarkPacketsScrambled(disc / "VIDEO_TS" / vob), 0);
    }
    EXPECT_EQ(DVDEnumTitle(disc.c_str()), -EACCES);
    EXPECT_NE(LastError().find(EncryptedReason()), std::string::npos) << LastError();
    EXPECT_NE(LastError().find(disc.string()), std::string::npos) << LastError();
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(0, &info), 0); // nothing left over from the failed listing
}

struct TScrambledPart {
    const char* Label;
    std::size_t FirstSector; // of VTS_01_1.VOB; the second title set stays clear
};

class DvdScrambledPart : public DvdBadInputTest, public ::testing::WithParamInterface<TScrambledPart> {};

// Some title sets (or later parts) readable: the titles are listed, and reading the
// scrambled part fails with the reason.
TEST_P(DvdScrambledPart, ReadingTheScrambledPartFailsWithTheReason)
{
    const fs::path disc = CopyOfDisc();
    ASSERT_GT(vektest::MarkPacketsScrambled(disc / "VIDEO_TS" / "VTS_01_1.VOB", GetParam().FirstSector), 0);
    ASSERT_EQ(DVDEnumTitle(disc.c_str()), 3) << LastError();
    EXPECT_EQ(ReadToEnd("opendvd:" + disc.string() + "|Title=1,FromChapter=1,ToChapter=99,AudioID=192,SubtitleID=0"), -EACCES);
    EXPECT_NE(LastError().find(EncryptedReason()), std::string::npos) << LastError();
    EXPECT_EQ(ReadToEnd("opendvd:" + disc.string() + "|Title=3,FromChapter=1,ToChapter=99,AudioID=-1,SubtitleID=0"), 0)
        << LastError();
}

INSTANTIATE_TEST_SUITE_P(Parts, DvdScrambledPart,
                         ::testing::Values(TScrambledPart{"OneTitleSet", 0}, TScrambledPart{"AfterTheFirstBlock", 40}),
                         [](const auto& info) { return std::string(info.param.Label); });

} // namespace

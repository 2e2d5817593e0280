// IFO files whose table positions or sizes point past the file's end. libdvdread 6.1 frees
// such tables twice or allocates what the file claims (the DVD title fuzzer found both);
// the plug-in must refuse them with a clear error before libdvdread reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/MediaFixture.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const TBytes& b, size_t at)
{
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}
std::uint16_t Get16(const TBytes& b, size_t at) { return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1)); }
void Put32(TBytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b.at(at + static_cast<size_t>(i)) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}
void Put16(TBytes& b, size_t at, std::uint16_t v)
{
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// The damage done to one IFO (and its backup copy, which libdvdread reads when the IFO fails).
struct TDamage {
    const char* Name;
    const char* File; // "VIDEO_TS" or "VTS_01_0"
    void (*Apply)(TBytes& ifo);
    bool WholeDiscRefused; // else only the titles of the damaged title set
    const char* Source = nullptr; // the file the damaged bytes start from; nullptr: File
};

// A program chain's command table made longer than the file.
void OverlongCommands(TBytes& ifo, size_t pgc)
{
    std::uint16_t commands = Get16(ifo, pgc + 0xE4);
    if (commands == 0) {
        commands = 236; // right behind the chain's fixed part
        Put16(ifo, pgc + 0xE4, commands);
    }
    Put16(ifo, pgc + commands, 0x7FFF); // pre-commands, 8 bytes each
}

const TDamage kDamages[] = {
    // The title table starts at the file's end: its first bytes cannot be read.
    {"TitleTableAtTheEnd", "VIDEO_TS",
     [](TBytes& ifo) { Put32(ifo, 0xC4, static_cast<std::uint32_t>(ifo.size() / 2048)); }, true},
    // The title table claims nearly 4 GB.
    {"TitleTableOf4GB", "VIDEO_TS", [](TBytes& ifo) { Put32(ifo, Get32(ifo, 0xC4) * 2048 + 4, 0xFFFFFFF0u); }, true},
    // The title table claims to be shorter than its own head: the size wraps to 4 GB.
    {"TitleTableShorterThanItsHead", "VIDEO_TS", [](TBytes& ifo) { Put32(ifo, Get32(ifo, 0xC4) * 2048 + 4, 3); }, true},
    // The first-play chain's commands run past the file's end.
    {"FirstPlayCommandsPastTheEnd", "VIDEO_TS", [](TBytes& ifo) { OverlongCommands(ifo, Get32(ifo, 0x84)); }, true},
    // The first title chain's commands run past the end of its title set's file.
    {"TitleChainCommandsPastTheEnd", "VTS_01_0",
     [](TBytes& ifo) {
         const size_t pgcit = Get32(ifo, 0xCC) * 2048u;
         OverlongCommands(ifo, pgcit + Get32(ifo, pgcit + 8 + 4));
     },
     false},
    // A title set's file that is the title table's file, down to its identifier, with a title
    // table shorter than its head: libdvdread reads a file as whatever its identifier says.
    {"TitleSetFileThatIsATitleTable", "VTS_01_0", [](TBytes& ifo) { Put32(ifo, Get32(ifo, 0xC4) * 2048 + 4, 3); },
     false, "VIDEO_TS"},
};

void PrintTo(const TDamage& d, std::ostream* os) { *os << d.Name; }

class DvdDamagedIfoTest : public ::testing::TestWithParam<TDamage> {
protected:
    void SetUp() override
    {
        const std::string missing = vektest::MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(DVDInitialize(""), 1);
    }
    vektest::TTempDir temp_{"vekdvdifo"};
};

TEST_P(DvdDamagedIfoTest, IsRefusedWithAClearError)
{
    const TDamage& damage = GetParam();
    const fs::path disc = temp_ / "DVD";
    fs::copy(vektest::SharedTestDvd().Folder, disc, fs::copy_options::recursive);
    const fs::path ifoPath = disc / "VIDEO_TS" / (std::string(damage.Source ? damage.Source : damage.File) + ".IFO");
    std::ifstream in(ifoPath, std::ios::binary);
    TBytes ifo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GE(ifo.size(), 2048u);
    damage.Apply(ifo);
    for (const char* extension : {".IFO", ".BUP"}) {
        vektest::WriteBytes(disc / "VIDEO_TS" / (std::string(damage.File) + extension), std::span<const std::uint8_t>(ifo));
    }

    const int titles = DVDEnumTitle(disc.string().c_str());
    if (damage.WholeDiscRefused) {
        EXPECT_LT(titles, 1);
        EXPECT_NE(std::string(DVDGetLastError()).find("no readable DVD title table"), std::string::npos)
            << DVDGetLastError();
        return;
    }
    // Title set 1 holds titles 1 and 2; title 3 (set 2) still reads.
    ASSERT_EQ(titles, 3) << DVDGetLastError();
    TDVDTitleInfo info;
    EXPECT_EQ(DVDGetTitle(0, &info), 0);
    EXPECT_NE(std::string(DVDGetLastError()).find("title set 1 cannot be read"), std::string::npos)
        << DVDGetLastError();
    EXPECT_EQ(DVDGetTitle(2, &info), 1) << DVDGetLastError();
    EXPECT_EQ(info.TitleSet, 2);
}

INSTANTIATE_TEST_SUITE_P(Ifo, DvdDamagedIfoTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

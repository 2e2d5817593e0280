/*
 * Checks the bitmap reader and writer against files built byte by byte. MakeBmp writes the 14-byte
 * file header, a 40-byte or 12-byte core header, then any bit-field masks, palette and rows padded
 * to four bytes. Load2x2 writes such a file, loads it and returns its four pixels. The tests cover
 * a save-and-load round trip, every supported depth becoming 24-bit pixels, bad files refused as
 * "path: reason" with the target bitmap left as it was, and missing paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/picture/BitmapFile.h"
#include "tests/app/PictureTestSupport.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
using vektest::PixelAt;
using vektest::TBgr;

namespace {

// Writes the low 16 bits of v little-endian; the higher bits are dropped.
void Put16(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v)
{
    // The low half goes first, which makes the 32-bit value little-endian.
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// A bitmap file written by hand, byte by byte, the way other programs write them.
struct TBmpSpec {
    int Width = 2;
    int Height = 2;          // negative: top-down
    int BitCount = 24;
    std::uint32_t Compression = 0;
    std::vector<std::uint32_t> Palette;   // 0x00RRGGBB entries
    std::vector<std::uint32_t> Masks;     // bit fields after the header
    int HeaderSize = 40;                  // 12: the old core header
    std::vector<std::vector<std::uint8_t>> Rows; // file order, unpadded
};

std::vector<std::uint8_t> MakeBmp(const TBmpSpec& s)
{
    // Palette entries are 3 bytes under the 12-byte core header and 4 bytes otherwise.
    const size_t entry = s.HeaderSize == 12 ? 3 : 4;
    // With a 40-byte header and four 4-byte colours, the pixel offset is 14 + 40 + 16 = 70.
    const size_t offset = 14 + s.HeaderSize + s.Masks.size() * 4 + s.Palette.size() * entry;
    // Rows are rounded up to whole 4-byte units: width 2 at 24 bits is 48 bits, and (48 + 31) / 32
    // = 2 units, which makes 8 bytes.
    size_t rowSize = ((static_cast<size_t>(s.Width) * s.BitCount + 31) / 32) * 4;
    for (const auto& row : s.Rows) {
        rowSize = std::max(rowSize, row.size()); // rows of a deliberately wrong header still fit
    }
    std::vector<std::uint8_t> b(offset + rowSize * s.Rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    // The file size goes at byte 2 and the pixel data offset at byte 10.
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, static_cast<std::uint32_t>(s.HeaderSize));
    // The core header stores width and height as 16 bits; the 40-byte header stores them as 32
    // bits.
    if (s.HeaderSize == 12) {
        Put16(b, 18, static_cast<std::uint32_t>(s.Width));
        Put16(b, 20, static_cast<std::uint32_t>(s.Height));
        Put16(b, 22, 1);
        Put16(b, 24, static_cast<std::uint32_t>(s.BitCount));
    } else {
        Put32(b, 18, static_cast<std::uint32_t>(s.Width));
        Put32(b, 22, static_cast<std::uint32_t>(s.Height));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<std::uint32_t>(s.BitCount));
        Put32(b, 30, s.Compression);
        // Byte 46 holds the number of colours used, taken from the palette's length.
        Put32(b, 46, static_cast<std::uint32_t>(s.Palette.size()));
    }
    size_t at = 14 + s.HeaderSize;
    for (std::uint32_t m : s.Masks) {
        Put32(b, at, m);
        at += 4;
    }
    // Each palette entry is written blue, green, red; the fourth byte of a 4-byte entry stays 0.
    for (std::uint32_t c : s.Palette) {
        b[at] = static_cast<std::uint8_t>(c);
        b[at + 1] = static_cast<std::uint8_t>(c >> 8);
        b[at + 2] = static_cast<std::uint8_t>(c >> 16);
        at += entry;
    }
    for (size_t r = 0; r < s.Rows.size(); ++r) {
        // Rows are placed rowSize apart from the offset, and the padding bytes keep their 0.
        std::copy(s.Rows[r].begin(), s.Rows[r].end(), b.begin() + static_cast<std::ptrdiff_t>(offset + r * rowSize));
    }
    return b;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class BitmapFileTest : public testing::Test {
protected:
    // Writes and loads; the 2x2 result as (top-left, top-right, bottom-left, bottom-right).
    std::vector<TBgr> Load2x2(const TBmpSpec& layout)
    {
        const std::string path = (temp / "in.bmp").string();
        WriteFile(path, MakeBmp(layout));
        TBitmap bitmap;
        EXPECT_TRUE(reader.Load(path, bitmap)) << reader.LastError();
        EXPECT_EQ(bitmap.Width(), 2);
        EXPECT_EQ(bitmap.Height(), 2);
        // An empty result is returned when the size is wrong, so no pixel outside the picture is
        // read.
        if (bitmap.Width() != 2 || bitmap.Height() != 2) {
            return {};
        }
        return {PixelAt(bitmap, 0, 0), PixelAt(bitmap, 1, 0), PixelAt(bitmap, 0, 1), PixelAt(bitmap, 1, 1)};
    }

    vektest::TTempDir temp{"vekbmp"};
    TBitmapFileReader reader;
};

TEST_F(BitmapFileTest, SavedFileReadsBackExactly)
{
    // At 3 bytes a pixel, widths 1, 2, 3 and 4 need 1, 2, 3 and 0 padding bytes a row, and width 7
    // needs 3 again.
    for (int width : {1, 2, 3, 4, 7}) {
        TBitmap bitmap(width, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                vektest::SetPixel(bitmap, x, y,
                    {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 50), static_cast<std::uint8_t>(x * y + 7)});
            }
        }
        const std::string path = (temp / ("w" + std::to_string(width) + ".bmp")).string();
        ASSERT_TRUE(SaveBitmapFile(bitmap, path));
        TBitmap loaded;
        ASSERT_TRUE(reader.Load(path, loaded)) << reader.LastError();
        ASSERT_EQ(loaded.Width(), width);
        ASSERT_EQ(loaded.Height(), 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(PixelAt(loaded, x, y), PixelAt(bitmap, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(BitmapFileTest, EveryDepthBecomes24Bit)
{
    const TBgr red{0, 0, 255}, green{0, 255, 0}, blue{255, 0, 0}, white{255, 255, 255};
    // Rows are bottom-up unless the height is negative.
    TBmpSpec rgb24;
    // The first file row is the bottom of the picture. Its bytes are blue, green, red, so 255,0,0
    // is blue and 255,255,255 is white.
    rgb24.Rows = {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}};
    EXPECT_EQ(Load2x2(rgb24), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec topDown = rgb24;
    topDown.Height = -2;
    // A negative height makes the first file row the top.
    EXPECT_EQ(Load2x2(topDown), (std::vector<TBgr>{blue, white, red, green}));

    TBmpSpec core = rgb24;
    core.HeaderSize = 12;
    EXPECT_EQ(Load2x2(core), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec indexed8;
    indexed8.BitCount = 8;
    indexed8.Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // The bottom row holds palette indexes 2 and 3, which are blue and white.
    indexed8.Rows = {{2, 3}, {0, 1}};
    EXPECT_EQ(Load2x2(indexed8), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec indexed4;
    indexed4.BitCount = 4;
    indexed4.Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Two pixels share a byte, high nibble first: 0x23 gives index 2, then index 3.
    indexed4.Rows = {{0x23}, {0x01}};
    EXPECT_EQ(Load2x2(indexed4), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec mono;
    mono.BitCount = 1;
    mono.Palette = {0x000000, 0xFFFFFF};
    // The most significant bit comes first: 0x80 makes the top row white, black, and 0x40 makes
    // the bottom row black, white.
    mono.Rows = {{0x40}, {0x80}};
    const TBgr black{0, 0, 0};
    EXPECT_EQ(Load2x2(mono), (std::vector<TBgr>{white, black, black, white}));

    TBmpSpec rgb555;
    rgb555.BitCount = 16;
    // Without masks, 16 bits are read as 5-5-5, little-endian: 0x001F is blue, 0x7FFF is white,
    // 0x7C00 is red and 0x03E0 is green.
    rgb555.Rows = {{0x1F, 0x00, 0xFF, 0x7F}, {0x00, 0x7C, 0xE0, 0x03}};
    EXPECT_EQ(Load2x2(rgb555), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec rgb565 = rgb555;
    rgb565.Compression = 3;
    rgb565.Masks = {0xF800, 0x07E0, 0x001F};
    // With the 5-6-5 masks, 0xF800 is red, 0x07E0 is green, 0x001F is blue and 0xFFFF is white.
    rgb565.Rows = {{0x1F, 0x00, 0xFF, 0xFF}, {0x00, 0xF8, 0xE0, 0x07}};
    EXPECT_EQ(Load2x2(rgb565), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec rgb32;
    rgb32.BitCount = 32;
    // The fourth byte, 9, must not affect the colour.
    rgb32.Rows = {{255, 0, 0, 9, 255, 255, 255, 9}, {0, 0, 255, 9, 0, 255, 0, 9}};
    EXPECT_EQ(Load2x2(rgb32), (std::vector<TBgr>{red, green, blue, white}));

    TBmpSpec fields32 = rgb32;
    fields32.Compression = 3;
    fields32.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red in the low byte
    // With red in the low byte, 0,0,255,0 reads as blue.
    fields32.Rows = {{0, 0, 255, 0, 255, 255, 255, 0}, {255, 0, 0, 0, 0, 255, 0, 0}};
    EXPECT_EQ(Load2x2(fields32), (std::vector<TBgr>{red, green, blue, white}));
}

TEST_F(BitmapFileTest, BadFilesAreRefusedWithTheirName)
{
    TBmpSpec good;
    good.Rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    const std::vector<std::uint8_t> valid = MakeBmp(good);

    TBmpSpec rle = good;
    rle.BitCount = 8;
    rle.Compression = 1;
    rle.Palette = {0, 0};
    TBmpSpec depth = good;
    depth.BitCount = 2;
    TBmpSpec zeroWidth = good;
    zeroWidth.Width = 0;
    TBmpSpec shortPalette = good;
    shortPalette.BitCount = 8;
    shortPalette.Palette = {0, 0};

    std::vector<std::uint8_t> truncated = valid;
    // Cutting the last 3 bytes leaves the pixel rows short.
    truncated.resize(truncated.size() - 3);
    std::vector<std::uint8_t> paletteCut = MakeBmp(shortPalette);
    Put32(paletteCut, 46, 200); // claims 200 colours, holds 2
    // The file ends right after two 4-byte palette entries.
    paletteCut.resize(14 + 40 + 8);
    // A header that claims a picture far beyond the limit.
    std::vector<std::uint8_t> huge(valid.begin(), valid.begin() + 54);
    // With only the 54 header bytes kept, this case expects "bad picture size" rather than a
    // truncation error.
    Put32(huge, 18, 1u << 20);
    Put32(huge, 22, 1u << 20);

    struct TBad {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Why;
    };
    const TBad cases[] = {
        {"empty", {}, "not a bitmap file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 't', 'h', 'e', 'r', 'e', ' ', 'a', 'n',
                      'd', ' ', 'm', 'o', 'r', 'e', '!'},
            "not a bitmap file"},
        {"truncated", truncated, "truncated pixel data"},
        {"rle", MakeBmp(rle), "unsupported compression"},
        {"depth", MakeBmp(depth), "unsupported bit depth"},
        {"zeroWidth", MakeBmp(zeroWidth), "bad picture size"},
        {"huge", huge, "bad picture size"},
        {"palette", paletteCut, "truncated palette"},
    };
    for (const TBad& c : cases) {
        const std::string path = (temp / (std::string(c.Name) + ".bmp")).string();
        WriteFile(path, c.Bytes);
        // The target is filled beforehand so the test can see that a failed load leaves it
        // untouched.
        vektest::Solid bitmap(3, 1, {1, 2, 3});
        EXPECT_FALSE(reader.Load(path, bitmap)) << c.Name;
        // The error is the path, then ": ", then the reason.
        EXPECT_EQ(reader.LastError(), path + ": " + c.Why) << c.Name;
        EXPECT_EQ(bitmap.Width(), 3) << c.Name; // left as it was
        EXPECT_EQ(PixelAt(bitmap, 2, 0), (TBgr{1, 2, 3})) << c.Name;
    }
}

TEST_F(BitmapFileTest, MissingFileAndFolderAreRefused)
{
    TBitmap bitmap;
    const std::string missing = (temp / "none.bmp").string();
    EXPECT_FALSE(reader.Load(missing, bitmap));
    // A missing file reports the system's error text; a folder reports "not a regular file".
    EXPECT_EQ(reader.LastError(), missing + ": No such file or directory");
    EXPECT_FALSE(reader.Load(temp.Path().string(), bitmap));
    EXPECT_EQ(reader.LastError(), temp.Path().string() + ": not a regular file");
}

TEST_F(BitmapFileTest, SaveIntoMissingFolderFails)
{
    std::string error;
    EXPECT_FALSE(SaveBitmapFile(vektest::Solid(2, 2, {}), (temp / "no" / "such.bmp").string(), &error));
    // The error text names the file that could not be written.
    EXPECT_NE(error.find("such.bmp"), std::string::npos);
}

} // namespace

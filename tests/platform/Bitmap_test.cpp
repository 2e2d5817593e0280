/*
 * Tests TBitmap: three bytes per pixel, rows padded to a multiple of four bytes, and ByteSize
 * equal to stride times height. SetSize resizes and zero-fills even when the size is unchanged,
 * treats a negative width or height as zero, and throws length_error for a width whose stride
 * would not fit in an int, leaving the bitmap as it was.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace vek {
namespace {

TEST(BitmapTest, StrideIsThreeBytesPerPixelRoundedUpToFour)
{
    // Worked values: width 5 needs 15 bytes, rounded up to 16; width 721 needs 2163, rounded up to
    // 2164; width 4 needs exactly 12.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {320, 960}, {321, 964}, {721, 2164}};
    for (const auto& [width, stride] : cases) {
        EXPECT_EQ(TBitmap::StrideFor(width), stride) << width;
        TBitmap bitmap(width, 3);
        EXPECT_EQ(bitmap.Stride(), stride) << width;
        EXPECT_EQ(bitmap.ByteSize(), static_cast<size_t>(stride) * 3) << width;
    }
}

TEST(BitmapTest, SetSizeResizesAndBlanks)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.ByteSize(), 0u);
    bitmap.SetSize(5, 4);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 4);
    for (int row = 0; row < 4; ++row) {
        // Rows start stride bytes apart; width 5 gives a stride of 16, so row r starts at r * 16.
        EXPECT_EQ(bitmap.ScanLine(row) - bitmap.Bits(), row * 16);
    }
    // Filled with a nonzero byte and then resized to the same size, to show that SetSize blanks
    // the pixels even when nothing is reallocated for a new size.
    std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize(), 0xAB);
    bitmap.SetSize(5, 4);
    EXPECT_TRUE(std::all_of(bitmap.Bits(), bitmap.Bits() + bitmap.ByteSize(), [](std::uint8_t b) { return b == 0; }));
    // A negative width becomes 0 and the height is kept, so no bytes are allocated.
    bitmap.SetSize(-3, 7);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 7);
    EXPECT_EQ(bitmap.ByteSize(), 0u);
    bitmap.SetSize(2, -1);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.ByteSize(), 0u);
}

TEST(BitmapTest, WidthBeyondAnIntStrideIsRefused)
{
    TBitmap bitmap(4, 2);
    // INT_MAX times three overflows an int stride; the call throws and the old 4 x 2 bitmap with
    // stride 12 stays intact.
    EXPECT_THROW(bitmap.SetSize(INT_MAX, 1), std::length_error);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Stride(), 12);
    EXPECT_EQ(bitmap.ByteSize(), 24u);
}

} // namespace
} // namespace vek

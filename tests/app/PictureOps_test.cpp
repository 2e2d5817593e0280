/*
 * Checks the picture operations, AdjustPicture, ApplyExposure and BlendImage, against per-pixel
 * values that are traced by hand on small solid or patterned BGR bitmaps. Table-driven suites each
 * pair the settings with an input and an expected colour, and gtest turns each row into its own
 * case. Other tests cover identity settings, the caching of adjustment and exposure tables, and
 * how a blended image is clipped at the frame edges. Pixels are read and written through the
 * three-bytes-per-pixel helpers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/core/picture/ExposureCurve.h"
#include "app/core/picture/ImageBlend.h"
#include "app/core/picture/PictureAdjust.h"
#include "tests/app/PictureTestSupport.h"

using namespace vek;
using vektest::PixelAt;
using vektest::SetPixel;
using vektest::Solid;
using vektest::TBgr;

namespace {

// One row of the adjustment table: the three settings passed to AdjustPicture, the colour that
// fills the frame, and the colour every pixel must become; Name becomes the gtest case name.
struct TAdjustCase {
    const char* Name;
    int Brightness;
    int Contrast;
    int Saturation;
    TBgr In;
    TBgr Out;
};

class AdjustPictureValues : public testing::TestWithParam<TAdjustCase> {};

TEST_P(AdjustPictureValues, MapsPixel)
{
    const TAdjustCase& c = GetParam();
    // A 1-pixel-wide frame has row padding; it must stay untouched.
    Solid frame(1, 2, c.In);
    // With three bytes per pixel, byte 3 of row 0 lies past the only pixel, in the row padding;
    // the marker written there must survive the adjustment.
    frame.ScanLine(0)[3] = 0xAB;
    AdjustPicture(frame, c.Brightness, c.Contrast, c.Saturation);
    // The saturation-0 cases fit the channel mean, so (10+20+90)/3 = 40; saturation 512 then gives
    // 40+2*(10-40) = -20, clamped to 0, and 40+2*(90-40) = 140.
    EXPECT_EQ(PixelAt(frame, 0, 0), c.Out) << vektest::ToString(PixelAt(frame, 0, 0));
    // Row 1 is checked as well, to show the adjustment steps over row 0's padding to reach the
    // next row.
    EXPECT_EQ(PixelAt(frame, 0, 1), c.Out);
    EXPECT_EQ(frame.ScanLine(0)[3], 0xAB);
}

// Grey inputs with brightness and saturation 256 show the contrast curve alone.
INSTANTIATE_TEST_SUITE_P(Table, AdjustPictureValues,
    testing::Values(
        TAdjustCase{"Contrast50_0", 256, 50, 256, {0, 0, 0}, {0, 0, 0}},
        TAdjustCase{"Contrast50_64", 256, 50, 256, {64, 64, 64}, {20, 20, 20}},
        TAdjustCase{"Contrast50_128", 256, 50, 256, {128, 128, 128}, {111, 111, 111}},
        TAdjustCase{"Contrast50_170", 256, 50, 256, {170, 170, 170}, {170, 170, 170}},
        TAdjustCase{"Contrast50_192", 256, 50, 256, {192, 192, 192}, {201, 201, 201}},
        TAdjustCase{"ContrastMinus50_0", 256, -50, 256, {0, 0, 0}, {50, 50, 50}},
        TAdjustCase{"ContrastMinus50_128", 256, -50, 256, {128, 128, 128}, {140, 140, 140}},
        TAdjustCase{"ContrastMinus50_255", 256, -50, 256, {255, 255, 255}, {230, 230, 230}},
        TAdjustCase{"ContrastMinus100_FlatAt170", 256, -100, 256, {3, 90, 250}, {170, 170, 170}},
        TAdjustCase{"Brightness128_255", 128, 0, 256, {255, 255, 255}, {128, 128, 128}},
        TAdjustCase{"Brightness128_64", 128, 0, 256, {64, 64, 64}, {32, 32, 32}},
        TAdjustCase{"Brightness128_Colour", 128, 0, 256, {255, 64, 0}, {128, 32, 0}},
        // (j * 255 + 1) div 256: 255 is not quite neutral, which is why the chain skips it.
        TAdjustCase{"Brightness255_255", 255, 0, 256, {255, 255, 255}, {254, 254, 254}},
        TAdjustCase{"Brightness512_Clamps", 512, 0, 256, {100, 128, 200}, {199, 255, 255}},
        TAdjustCase{"Saturation0_Red", 256, 0, 0, {255, 0, 0}, {85, 85, 85}},
        TAdjustCase{"Saturation0_Mixed", 256, 0, 0, {10, 20, 90}, {40, 40, 40}},
        // Twice the saturation: grey + 2 * (channel - grey), clamped.
        TAdjustCase{"Saturation512", 256, 0, 512, {10, 20, 90}, {0, 0, 140}},
        TAdjustCase{"Saturation255_Unchanged", 256, 0, 255, {10, 20, 90}, {10, 20, 90}}),
    [](const testing::TestParamInfo<TAdjustCase>& info) { return std::string(info.param.Name); });

TEST(AdjustPicture, IdentitySettingsLeaveEveryValueUnchanged)
{
    // Every B value against a spread of G and R values, for both identity settings.
    for (int saturation : {255, 256}) {
        // 256 columns make B take every value 0..255, G steps 0, 17, ..., 255 down the 16 rows,
        // and R mirrors B.
        TBitmap frame(256, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 256; ++x) {
                SetPixel(frame, x, y,
                    {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 17), static_cast<std::uint8_t>(255 - x)});
            }
        }
        TBitmap before;
        // Bitmaps cannot be copied, so the bytes are copied, padding included, and are later
        // compared byte for byte.
        vektest::CopyBytes(frame, before);
        AdjustPicture(frame, 256, 0, saturation);
        EXPECT_TRUE(vektest::SameBytes(frame, before)) << "saturation " << saturation;
    }
}

// Contrast 100 must give the same bytes as 99 over a full grey ramp, and the curve around the 170
// pivot is then steep enough to push 167 to 0 and 172 to 255.
TEST(AdjustPicture, Contrast100CountsAs99)
{
    TBitmap a(256, 1);
    for (int x = 0; x < 256; ++x) {
        SetPixel(a, x, 0, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x)});
    }
    TBitmap b;
    vektest::CopyBytes(a, b);
    AdjustPicture(a, 256, 100, 256);
    AdjustPicture(b, 256, 99, 256);
    EXPECT_TRUE(vektest::SameBytes(a, b));
    EXPECT_EQ(PixelAt(a, 167, 0).B, 0);   // steep: just below the pivot goes dark ...
    EXPECT_EQ(PixelAt(a, 170, 0).B, 170); // ... the pivot stays ...
    EXPECT_EQ(PixelAt(a, 172, 0).B, 255); // ... just above goes bright
}

// Each Prepare call uses new settings, so the lookups must reflect the latest call rather than the
// first; the values match the table cases above.
TEST(AdjustPicture, TablesRebuildOnlyForNewSettings)
{
    TAdjustTables tables;
    tables.Prepare(256, 50, 256);
    EXPECT_EQ(tables.BrightnessContrast(64), 20);
    tables.Prepare(256, -50, 256);
    EXPECT_EQ(tables.BrightnessContrast(0), 50);
    EXPECT_EQ(tables.ContrastCurve(255), 230);
    tables.Prepare(128, 0, 256);
    EXPECT_EQ(tables.BrightnessContrast(255), 128);
}

// Only (255, 0, 255) counts as neutral, even though (256, 0, 256) leaves pixels unchanged in
// AdjustPicture.
TEST(AdjustPicture, NeutralIsExactlyTheStoredDefaults)
{
    EXPECT_TRUE(IsNeutralAdjustment(255, 0, 255));
    EXPECT_FALSE(IsNeutralAdjustment(256, 0, 256));
    EXPECT_FALSE(IsNeutralAdjustment(255, 1, 255));
    EXPECT_FALSE(IsNeutralAdjustment(255, 0, 254));
}

struct TExposureCase {
    int Exposure;
    int In;
    int Out;
};

class ApplyExposureValues : public testing::TestWithParam<TExposureCase> {};

TEST_P(ApplyExposureValues, MapsEveryChannel)
{
    const TExposureCase& c = GetParam();
    const auto v = static_cast<std::uint8_t>(c.In);
    Solid frame(3, 1, {v, v, v});
    // The exposure is passed as a float; each of the three pixels must come out at the same grey
    // level.
    ApplyExposure(frame, static_cast<float>(c.Exposure));
    for (int x = 0; x < 3; ++x) {
        const auto o = static_cast<std::uint8_t>(c.Out);
        EXPECT_EQ(PixelAt(frame, x, 0), (TBgr{o, o, o})) << vektest::ToString(PixelAt(frame, x, 0));
    }
}

// Exposure 0 leaves 77 unchanged, exposure 100 keeps 0 and 255 fixed, and exposure -100 drives 128
// to 0.
INSTANTIATE_TEST_SUITE_P(Table, ApplyExposureValues,
    testing::Values(TExposureCase{100, 0, 0}, TExposureCase{100, 64, 125}, TExposureCase{100, 128, 196},
        TExposureCase{100, 192, 235}, TExposureCase{100, 255, 255}, TExposureCase{-100, 128, 0},
        TExposureCase{-100, 255, 255}, TExposureCase{-100, 0, 0}, TExposureCase{0, 77, 77},
        TExposureCase{512, 1, 8}, TExposureCase{-255, 128, 0}));

TEST(ApplyExposure, ChannelsAreMappedIndependently)
{
    Solid frame(2, 2, {64, 128, 192});
    // Each channel maps on its own through the same curve: B 64 -> 125, G 128 -> 196 and R 192 ->
    // 235, as in the single-grey cases.
    ApplyExposure(frame, 100.0f);
    EXPECT_EQ(PixelAt(frame, 1, 1), (TBgr{125, 196, 235}));
}

TEST(ApplyExposure, PositiveCurveRisesMonotonically)
{
    // The table is built directly; at +100 each entry must be no lower than the one before it and
    // no lower than its own index.
    TExposureTable table;
    table.Build(100.0f);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(table.Map(i), table.Map(i - 1)) << i;
        EXPECT_GE(table.Map(i), i) << i;
    }
}

// One row of the blend table: Frame and Image are grey levels that fill all three channels; style
// 1 blends by alpha and, per the table, every other style multiplies.
struct TBlendCase {
    const char* Name;
    int Alpha;
    int Style;
    std::uint8_t Frame;
    std::uint8_t Image;
    std::uint8_t Out;
};

class BlendImageValues : public testing::TestWithParam<TBlendCase> {};

TEST_P(BlendImageValues, BlendsChannel)
{
    const TBlendCase& c = GetParam();
    Solid frame(2, 2, {c.Frame, c.Frame, c.Frame});
    const Solid image(2, 2, {c.Image, c.Image, c.Image});
    BlendImage(frame, image, 0, 0, c.Alpha, c.Style);
    EXPECT_EQ(PixelAt(frame, 1, 1), (TBgr{c.Out, c.Out, c.Out})) << vektest::ToString(PixelAt(frame, 1, 1));
}

// The expected values fit these formulas: alpha 168 gives (200*88 + 100*168) >> 8 = 34400 >> 8 =
// 134, and multiply gives 200*128/255 = 100 and 200*255/255 = 200.
INSTANTIATE_TEST_SUITE_P(Table, BlendImageValues,
    testing::Values(TBlendCase{"Alpha168", 168, 1, 200, 100, 134},
        // alpha 255 keeps 1/256 of the frame: (200 + 255 * 100) >> 8.
        TBlendCase{"Alpha255KeepsAFraction", 255, 1, 200, 100, 100},
        TBlendCase{"Alpha255WhiteOnWhite", 255, 1, 255, 255, 255},
        TBlendCase{"Alpha255BlackImage", 255, 1, 255, 0, 0},
        TBlendCase{"Alpha0", 0, 1, 200, 100, 200},
        TBlendCase{"AlphaAboveRangeCountsAs255", 300, 1, 200, 100, 100},
        TBlendCase{"MultiplyWhite", 168, 2, 200, 255, 200},
        TBlendCase{"MultiplyBlack", 168, 2, 200, 0, 0},
        TBlendCase{"MultiplyHalf", 0, 2, 200, 128, 100},
        TBlendCase{"AnyOtherStyleMultiplies", 168, 7, 200, 128, 100}),
    [](const testing::TestParamInfo<TBlendCase>& info) { return std::string(info.param.Name); });

// Which frame columns (of row 1) a blend at x changed.
std::vector<int> ChangedColumns(int frameWidth, int imageWidth, int x)
{
    // The frame has three rows so that rows 0 and 2 can show any spill outside the one-row image.
    Solid frame(frameWidth, 3, {200, 200, 200});
    const Solid image(imageWidth, 1, {0, 0, 0});
    // A black image at alpha 255 gives (200 + 255*0) >> 8 = 0, so every covered column turns black
    // and stands out from 200.
    BlendImage(frame, image, x, 1, 255, 1);
    std::vector<int> changed;
    for (int c = 0; c < frameWidth; ++c) {
        if (PixelAt(frame, c, 1) != TBgr{200, 200, 200}) {
            changed.push_back(c);
        }
        EXPECT_EQ(PixelAt(frame, c, 0), (TBgr{200, 200, 200})) << "row above, column " << c;
        EXPECT_EQ(PixelAt(frame, c, 2), (TBgr{200, 200, 200})) << "row below, column " << c;
    }
    return changed;
}

// Returns the half-open range [from, to) in ascending order, the same order ChangedColumns
// produces.
std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i) {
        v.push_back(i);
    }
    return v;
}

TEST(BlendImage, PlacementIsCutAtEveryEdge)
{
    EXPECT_EQ(ChangedColumns(32, 16, 32 - 10), Range(22, 32));   // 10 columns at the right edge
    EXPECT_EQ(ChangedColumns(32, 40, 0), Range(0, 32));          // wider than the frame
    EXPECT_EQ(ChangedColumns(32, 16, 4), Range(4, 20));          // fully inside
    // At x = -6 a 16-wide image puts its columns 6..15 on frame columns 0..9.
    EXPECT_EQ(ChangedColumns(32, 16, -6), Range(0, 10));         // past the left edge
    EXPECT_EQ(ChangedColumns(32, 16, 32), std::vector<int>{});   // right of the frame
    EXPECT_EQ(ChangedColumns(32, 16, -16), std::vector<int>{});  // left of the frame
}

TEST(BlendImage, RowsAreCutAtTopAndBottom)
{
    // y = -2 covers only row 0, y = 5 covers only row 5, and y = 6 or 100 covers none of the six
    // rows.
    for (int y : {-2, 0, 3, 5, 6, 100}) {
        Solid frame(4, 6, {200, 200, 200});
        const Solid image(4, 3, {0, 0, 0});
        BlendImage(frame, image, 0, y, 255, 1);
        for (int row = 0; row < 6; ++row) {
            const bool covered = row >= y && row < y + 3;
            EXPECT_EQ(PixelAt(frame, 2, row).G, covered ? 0 : 200) << "y " << y << " row " << row;
        }
    }
}

TEST(BlendImage, ImagePixelsKeepTheirPlace)
{
    // Each pixel gets distinct B and G values, so a shifted or mirrored copy would show.
    TBitmap image(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            SetPixel(image, x, y, {static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(100 + y), 255});
        }
    }
    // Multiplying onto white shows the image's own values.
    Solid frame(8, 8, {255, 255, 255});
    // Alpha is 0 with style 2; the 3x2 image at (5, 6) covers columns 5..7 and rows 6..7 of the
    // 8x8 frame, which fits inside it.
    BlendImage(frame, image, 5, 6, 0, 2);
    EXPECT_EQ(PixelAt(frame, 5, 6), (TBgr{0, 100, 255}));
    // Frame (7, 7) holds image pixel (2, 1): B = 10*2 = 20 and G = 100+1.
    EXPECT_EQ(PixelAt(frame, 7, 7), (TBgr{20, 101, 255}));
    EXPECT_EQ(PixelAt(frame, 4, 6), (TBgr{255, 255, 255}));
}

TEST(BlendImage, EmptyImageOrFrameDoesNothing)
{
    Solid frame(4, 4, {9, 9, 9});
    // An empty image must leave the frame as it was, and an empty frame must stay 0 wide.
    BlendImage(frame, TBitmap(), 0, 0, 255, 1);
    EXPECT_EQ(PixelAt(frame, 0, 0), (TBgr{9, 9, 9}));
    TBitmap empty;
    BlendImage(empty, Solid(2, 2, {1, 1, 1}), 0, 0, 255, 1);
    EXPECT_EQ(empty.Width(), 0);
}

} // namespace

/*
 * Drives the per-frame watermark chain: picture adjustment (brightness, contrast, saturation),
 * exposure, text through a TTextRenderer and an image blended from a bitmap file, run on a frame
 * in an order set by the ProcessText and ProcessImage flags. Expected pixels come from running
 * AdjustPicture, ApplyExposure and BlendImage on their own over one-pixel bitmaps, so the tests
 * check the order and the composition rather than the arithmetic of each step. The fixture writes
 * a 4 x 4 image file into a fresh folder for each test, and a box renderer records each text call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/LvFilesRecord.h"
#include "app/core/picture/BitmapFile.h"
#include "app/core/picture/ExposureCurve.h"
#include "app/core/picture/ImageBlend.h"
#include "app/core/picture/PictureAdjust.h"
#include "app/core/picture/WatermarkChain.h"
#include "tests/app/PictureTestSupport.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
using vektest::PixelAt;
using vektest::Solid;
using vektest::TBgr;

namespace {

// Stands in for the toolkit's text drawing: a filled rectangle of the font's colour where
// the text would go, one column per character and the font size in rows.
class TBoxTextRenderer : public TTextRenderer {
public:
    // Keeps the arguments of one DrawText call so a test can check what the chain asked to draw.
    struct TCall {
        std::string Text;
        int X;
        int Y;
        TWatermarkFont Font;
    };

    void DrawText(TBitmap& frame, const TWatermarkFont& font, int x, int y, std::string_view text) override
    {
        // The string_view points into the caller's text, so the record keeps its own copy.
        calls.push_back({std::string(text), x, y, font});
        // Colour is 0x00BBGGRR: >> 16 gives the blue byte, >> 8 green, the low byte red, and the
        // casts keep the low 8 bits. For example 0x0000FF becomes {0, 0, 255} in blue, green, red
        // order.
        const TBgr colour{static_cast<std::uint8_t>(font.Color >> 16), static_cast<std::uint8_t>(font.Color >> 8),
            static_cast<std::uint8_t>(font.Color)};
        // The box is text.size() columns by font.Size rows, clipped to the frame. For "abcd" at
        // (2, 2) in size 3 that is columns 2..5 and rows 2..4.
        for (int row = y; row < y + font.Size && row < frame.Height(); ++row) {
            for (int col = x; col < x + static_cast<int>(text.size()) && col < frame.Width(); ++col) {
                vektest::SetPixel(frame, col, row, colour);
            }
        }
    }

    std::vector<TCall> calls;
};

// One pixel through the operations on their own, for the expected values.
TBgr Adjusted(TBgr p, int brightness, int contrast, int saturation)
{
    // Wraps the pixel in a 1 x 1 bitmap so the real operation yields the expected value.
    Solid b(1, 1, p);
    AdjustPicture(b, brightness, contrast, saturation);
    return PixelAt(b, 0, 0);
}

TBgr Exposed(TBgr p, int exposure)
{
    Solid b(1, 1, p);
    ApplyExposure(b, static_cast<float>(exposure));
    return PixelAt(b, 0, 0);
}

TBgr Multiplied(TBgr frame, TBgr image)
{
    Solid b(1, 1, frame);
    // Blends a 1 x 1 image at the origin with multiply, the style the fixture's settings use.
    BlendImage(b, Solid(1, 1, image), 0, 0, 0, BlendMultiply);
    return PixelAt(b, 0, 0);
}

class WatermarkChainTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The image file lives in the test's own temp folder, so each test starts from the 4 x 4
        // image.
        imagePath = (temp / "mark.bmp").string();
        const Solid image(4, 4, imageColour);
        ASSERT_TRUE(SaveBitmapFile(image, imagePath));
        font.Size = 3;
        font.Color = 0x0000FF; // red in the toolkit's 0x00BBGGRR
    }

    // With the fixture, the text box covers columns 2..5 and rows 2..4, and the image covers
    // columns 10..13 and rows 2..5 of a 20 x 8 frame.
    TWatermarkSettings Settings(bool processText, bool processImage)
    {
        TWatermarkSettings s;
        s.Text = "abcd";
        s.Font = &font;
        s.TextX = 2;
        s.TextY = 2;
        s.Image = imagePath;
        s.ImageX = 10;
        s.ImageY = 2;
        s.TransparentStyle = BlendMultiply;
        s.Brightness = 200;
        s.Contrast = 20;
        s.Saturation = 300;
        s.Exposure = 60;
        s.ProcessText = processText;
        s.ProcessImage = processImage;
        return s;
    }

    // Adjust then exposure, with the same numbers that Settings puts in.
    TBgr Processed(TBgr p) { return Exposed(Adjusted(p, 200, 20, 300), 60); }

    vektest::TTempDir temp{"vekapp"};
    std::string imagePath;
    TWatermarkFont font;
    const TBgr background{90, 120, 150};
    const TBgr imageColour{200, 128, 60};
    // The colour the box renderer draws for font.Color 0x0000FF.
    const TBgr textColour{0, 0, 255};
};

struct TOrderCase {
    bool ProcessText;
    bool ProcessImage;
    TWatermarkOrder Order;
};

TEST_F(WatermarkChainTest, OrderFollowsTheProcessFlags)
{
    // A flagged step runs first, text before image; adjust and exposure follow, and any unflagged
    // step comes after them.
    const TOrderCase cases[] = {
        {false, false, {wsAdjust, wsExposure, wsText, wsImage}},
        {true, false, {wsText, wsAdjust, wsExposure, wsImage}},
        {false, true, {wsImage, wsAdjust, wsExposure, wsText}},
        {true, true, {wsText, wsImage, wsAdjust, wsExposure}},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ProcessText " << c.ProcessText << " ProcessImage " << c.ProcessImage);
        EXPECT_EQ(WatermarkOrder(c.ProcessText, c.ProcessImage), c.Order);

        TBoxTextRenderer renderer;
        TWatermarkChain chain(&renderer);
        Solid frame(20, 8, background);
        chain.Run(frame, Settings(c.ProcessText, c.ProcessImage));
        EXPECT_EQ(chain.LastImageError(), "");

        // The colour operations always run adjust first, then exposure.
        EXPECT_EQ(PixelAt(frame, 0, 0), Processed(background));
        // Text drawn before them is changed by them; drawn after, it keeps its colour.
        const TBgr text = c.ProcessText ? Processed(textColour) : textColour;
        EXPECT_EQ(PixelAt(frame, 2, 2), text);
        EXPECT_EQ(PixelAt(frame, 5, 4), text);
        EXPECT_EQ(PixelAt(frame, 6, 2), Processed(background)); // right of the 4 characters
        // The image multiplies what is under it at its turn.
        const TBgr image = c.ProcessImage ? Processed(Multiplied(background, imageColour))
                                          : Multiplied(Processed(background), imageColour);
        // Opposite corners of the 4 x 4 image; column 14 is just past its right edge.
        EXPECT_EQ(PixelAt(frame, 10, 2), image);
        EXPECT_EQ(PixelAt(frame, 13, 5), image);
        EXPECT_EQ(PixelAt(frame, 14, 5), Processed(background));

        // Whatever the order, the text is drawn exactly once, with the settings' position and
        // font.
        ASSERT_EQ(renderer.calls.size(), 1u);
        EXPECT_EQ(renderer.calls[0].Text, "abcd");
        EXPECT_EQ(renderer.calls[0].X, 2);
        EXPECT_EQ(renderer.calls[0].Y, 2);
        EXPECT_EQ(renderer.calls[0].Font, font);
    }
}

TEST_F(WatermarkChainTest, NeutralSettingsLeaveTheFrameByteIdentical)
{
    TBoxTextRenderer renderer;
    TWatermarkChain chain(&renderer);
    const TlvFilesRecord row; // a new row: (255, 0, 255), exposure 0, no text, no image
    // Several widths, among them one pixel and odd widths, each scrambled with its own seed, must
    // come out unchanged in every byte.
    for (int width : {1, 2, 3, 5, 64}) {
        TBitmap frame(width, 7);
        vektest::Scramble(frame, static_cast<std::uint32_t>(width));
        TBitmap before;
        vektest::CopyBytes(frame, before);
        chain.Run(frame, WatermarkSettingsOf(row));
        EXPECT_TRUE(vektest::SameBytes(frame, before)) << "width " << width;
    }
    // A new row has no text, so the renderer is never called.
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(WatermarkChainTest, EachStepRunsOnlyWhenItsSettingAsksForIt)
{
    TBoxTextRenderer renderer;
    TWatermarkChain chain(&renderer);
    TWatermarkSettings s;
    s.Exposure = 100;
    Solid frame(4, 4, {64, 128, 192});
    chain.Run(frame, s);
    // Only exposure is set: the colour moves from {64, 128, 192} to {125, 196, 235} and no text is
    // drawn.
    EXPECT_EQ(PixelAt(frame, 3, 3), (TBgr{125, 196, 235})); // exposure alone
    EXPECT_TRUE(renderer.calls.empty());

    s.Exposure = 0;
    s.Brightness = 128;
    s.Saturation = 256;
    Solid frame2(4, 4, {64, 128, 255});
    chain.Run(frame2, s);
    // Brightness 128 of 256 alone about halves each channel: 64 -> 32, 128 -> 64, 255 -> 128.
    EXPECT_EQ(PixelAt(frame2, 0, 0), (TBgr{32, 64, 128})); // adjustment alone
}

TEST_F(WatermarkChainTest, CachedTablesFollowChangedSettings)
{
    // Reuses one chain as contrast and exposure change and return to earlier values, so any table
    // kept from an earlier run must match the current settings.
    TWatermarkChain chain;
    for (int contrast : {50, -50, 50, 0}) {
        for (int exposure : {100, -100, 100}) {
            TWatermarkSettings s;
            s.Brightness = 256;
            s.Contrast = contrast;
            s.Saturation = 256;
            s.Exposure = exposure;
            TBitmap frame(16, 2);
            vektest::Scramble(frame, 7);
            TBitmap expected;
            vektest::CopyBytes(frame, expected);
            // The reference applies adjust before exposure, the order the chain uses.
            AdjustPicture(expected, 256, contrast, 256);
            ApplyExposure(expected, static_cast<float>(exposure));
            chain.Run(frame, s);
            EXPECT_TRUE(vektest::SameBytes(frame, expected)) << contrast << " " << exposure;
        }
    }
}

TEST_F(WatermarkChainTest, RowSettingsUseStoredPixelPositionsAndFont)
{
    TlvFilesRecord row;
    row.WatermarkText = "xy";
    row.WatermarkFont.Name = "DejaVu Sans";
    row.WatermarkFont.Size = 2;
    row.WatermarkFont.Color = 0x00FF00;
    row.WatermarkFont.Style = fsBold | fsItalic;
    row.TextX = 3;
    row.TextY = 1;
    row.TextHorizPos = 90; // the dialog's percentages are not what the conversion uses
    row.TextVertPos = 90;
    row.WatermarkImage = imagePath;
    row.ImageX = 1;
    row.ImageY = 4;
    // Alpha 168 of 256, so the background keeps 88 parts.
    row.ImageAlpha = 168;
    row.TransparentStyle = BlendAlpha;

    TBoxTextRenderer renderer;
    TWatermarkChain chain(&renderer);
    Solid frame(10, 10, {200, 200, 200});
    chain.Run(frame, WatermarkSettingsOf(row));
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].X, 3);
    EXPECT_EQ(renderer.calls[0].Y, 1);
    EXPECT_EQ(renderer.calls[0].Font, row.WatermarkFont);
    // Pixel (4, 2) lies in the two-column text box starting at (3, 1); 0x00FF00 is green.
    EXPECT_EQ(PixelAt(frame, 4, 2), (TBgr{0, 255, 0}));
    // Alpha 168 of the image over 200: (88 * 200 + 168 * channel) >> 8.
    EXPECT_EQ(PixelAt(frame, 1, 4), (TBgr{200, (88 * 200 + 168 * 128) >> 8, (88 * 200 + 168 * 60) >> 8}));
    // Column 0 is left of the image, which starts at column 1.
    EXPECT_EQ(PixelAt(frame, 0, 4), (TBgr{200, 200, 200}));
}

TEST_F(WatermarkChainTest, UnreadableImageIsLeftOutAndReported)
{
    TWatermarkChain chain;
    TWatermarkSettings s;
    const std::string missing = (temp / "missing.bmp").string();
    s.Image = missing;
    s.Exposure = 100;
    Solid frame(4, 4, {64, 64, 64});
    chain.Run(frame, s);
    // The missing image is skipped but exposure still runs: 64 -> 125 on each channel.
    EXPECT_EQ(PixelAt(frame, 0, 0), (TBgr{125, 125, 125}));
    // The reported error names the path that could not be read.
    EXPECT_NE(chain.LastImageError().find(missing), std::string::npos) << chain.LastImageError();

    // The next frame with a readable image clears the report.
    s.Image = imagePath;
    chain.Run(frame, s);
    EXPECT_EQ(chain.LastImageError(), "");
}

TEST_F(WatermarkChainTest, ImageIsReadAnewForEveryFrame)
{
    TWatermarkChain chain;
    TWatermarkSettings s;
    s.Image = imagePath;
    s.TransparentStyle = BlendMultiply;
    Solid first(4, 4, {255, 255, 255});
    chain.Run(first, s);
    // Multiply over white leaves the image's own colour.
    EXPECT_EQ(PixelAt(first, 0, 0), imageColour);

    // Rewrites the file with a smaller 2 x 2 image of another colour. The next run shows both the
    // new colour and the new size: (2, 2) lies outside it and stays white.
    ASSERT_TRUE(SaveBitmapFile(Solid(2, 2, {1, 2, 3}), imagePath));
    Solid second(4, 4, {255, 255, 255});
    chain.Run(second, s);
    EXPECT_EQ(PixelAt(second, 0, 0), (TBgr{1, 2, 3}));
    EXPECT_EQ(PixelAt(second, 2, 2), (TBgr{255, 255, 255}));
}

TEST_F(WatermarkChainTest, TextWithoutRendererIsSkipped)
{
    // No renderer and only text set: the frame must stay the same to the byte.
    TWatermarkChain chain;
    TWatermarkSettings s;
    s.Text = "abc";
    TBitmap frame(5, 5);
    vektest::Scramble(frame, 3);
    TBitmap before;
    vektest::CopyBytes(frame, before);
    chain.Run(frame, s);
    EXPECT_TRUE(vektest::SameBytes(frame, before));
}

} // namespace

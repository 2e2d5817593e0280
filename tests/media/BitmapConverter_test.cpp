/*
 * Tests PictureToBitmap and TBitmapConverter against the real converter libraries, which each
 * test's SetUp loads. Two helper pictures feed the converter: a patterned BGR24 one and a solid
 * YUV 4:2:0 one. After each call the tests inspect the converter's fields (Bitmap, Buffer, ToRGB,
 * Current and the picture structs). This lets them tell a direct copy from a scaled conversion and
 * check colours, buffer reuse, Reset and the rejection of bad input. Several tests reuse one
 * converter across calls, so each later call runs against the state left by the earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/BitmapConverter.h"
#include "media/FFmpegLoader.h"

using namespace vek;

namespace {

class BitmapConverterTest : public ::testing::Test {
protected:
    // The library set must load before any conversion; on failure the test stops and shows the
    // loader's last error.
    void SetUp() override { ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
};

// A BGR24 picture with a pattern that differs in every byte of a row and between rows.
struct TBgrPicture {
    TBgrPicture(int width, int height, int linesize) : Width(width), Height(height)
    {
        Bytes.resize(static_cast<size_t>(linesize) * static_cast<size_t>(height));
        for (size_t i = 0; i < Bytes.size(); ++i) {
            // Each byte mixes its offset with its row number, so a shifted row or a wrong stride
            // cannot match. Example: byte 0 of row 1 at linesize 1920 is (13440 + 13) & 0xFF =
            // 141.
            Bytes[i] = static_cast<std::uint8_t>((i * 7 + i / static_cast<size_t>(linesize) * 13) & 0xFF);
        }
        Data[0] = Bytes.data();
        Linesize[0] = linesize;
    }
    // Start of source row r, compared with the bitmap's scan line of the same index.
    const std::uint8_t* Row(int r) const { return Bytes.data() + static_cast<size_t>(r) * Linesize[0]; }

    int Width;
    int Height;
    std::vector<std::uint8_t> Bytes;
    // Four-entry plane arrays, of which only the first is filled for this packed format.
    const std::uint8_t* Data[4] = {};
    int Linesize[4] = {};
};

// A solid YUV 4:2:0 picture.
struct TYuvPicture {
    // U and V each hold a quarter of the samples: 64x48 gives 32x24 = 768 bytes per chroma plane.
    TYuvPicture(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v)
        : Y(static_cast<size_t>(width) * height, y), U(static_cast<size_t>(width / 2) * (height / 2), u),
          V(static_cast<size_t>(width / 2) * (height / 2), v)
    {
        Data[0] = Y.data();
        Data[1] = U.data();
        Data[2] = V.data();
        Linesize[0] = width;
        Linesize[1] = Linesize[2] = width / 2;
    }
    std::vector<std::uint8_t> Y, U, V;
    const std::uint8_t* Data[4] = {};
    int Linesize[4] = {};
};

TEST_F(BitmapConverterTest, Bgr24IsCopiedAsItIsOnlyWhenEvenSizedWithTheBitmapsLineSize)
{
    struct TCase {
        int Width, Height, Linesize;
        bool Scaled;
    };
    // Only the first case matches a 24-bit bitmap row exactly (640 * 3 = 1920) with even sizes.
    // Every other case must be converted through ToRGB into the converter's own Buffer.
    const TCase cases[] = {
        {640, 480, 1920, false}, // stride of 640 pixels is 1920
        {641, 480, 1923, true},  // odd width
        {640, 481, 1920, true},  // odd height
        {640, 480, 2048, true},  // padded rows
        {642, 480, 1926, true},  // packed rows, but the bitmap's rows are 1928 bytes
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height << " line " << c.Linesize);
        TBitmapConverter converter;
        const TBgrPicture picture(c.Width, c.Height, c.Linesize);
        // The call takes height before width.
        ASSERT_TRUE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_BGR24, c.Height, c.Width));

        ASSERT_NE(converter.Bitmap, nullptr);
        EXPECT_EQ(converter.Bitmap->Width(), c.Width);
        EXPECT_EQ(converter.Bitmap->Height(), c.Height);
        // A scaled case must have created both the ToRGB scaler and its own Buffer; the direct
        // case has neither.
        EXPECT_EQ(converter.ToRGB != nullptr, c.Scaled);
        EXPECT_EQ(converter.Buffer != nullptr, c.Scaled);
        if (c.Scaled) {
            EXPECT_EQ(converter.Current, &converter.RGBPicture);
        } else {
            ASSERT_EQ(converter.Current, &converter.SourcePicture);
            // In the direct case the converter points at the caller's bytes rather than at a copy.
            EXPECT_EQ(converter.Current->Data[0], picture.Data[0]);
        }
        // Same format, same size: the scaler copies exactly.
        const size_t rowBytes = static_cast<size_t>(c.Width) * 3;
        // Both paths must give byte-identical rows. Only width * 3 bytes are compared, so any
        // bitmap padding past the pixels is ignored.
        for (int r = 0; r < c.Height; ++r) {
            ASSERT_EQ(std::memcmp(converter.Bitmap->ScanLine(r), picture.Row(r), rowBytes), 0) << "row " << r;
        }
    }
}

TEST_F(BitmapConverterTest, SolidYuvPictureGivesItsBgrColour)
{
    struct TCase {
        const char* Name;
        std::uint8_t Y, U, V;
        int B, G, R;
    };
    // Limited-range BT.601 values of the primaries, black and white.
    const TCase cases[] = {
        {"red", 81, 90, 240, 0, 0, 255},    {"green", 145, 54, 34, 0, 255, 0}, {"blue", 41, 240, 110, 255, 0, 0},
        {"white", 235, 128, 128, 255, 255, 255}, {"black", 16, 128, 128, 0, 0, 0},
    };
    // One converter serves all the colours, so each case after the first runs with the scaler and
    // buffer left by the one before.
    TBitmapConverter converter;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TYuvPicture picture(64, 48, c.Y, c.U, c.V);
        ASSERT_TRUE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_YUV420P, 48, 64));
        EXPECT_NE(converter.ToRGB, nullptr);
        // Rows 0, 23, 47 and columns 0, 31, 63 sample the corners and the middle, with a tolerance
        // of 4 for rounding in the conversion.
        for (int r : {0, 23, 47}) {
            for (int x : {0, 31, 63}) {
                // Three bytes per pixel, so column 31 starts at byte 93 of the scan line.
                const std::uint8_t* pixel = converter.Bitmap->ScanLine(r) + x * 3;
                // Bytes are checked in B, G, R order, matching the bitmap's layout.
                EXPECT_NEAR(pixel[0], c.B, 4) << "row " << r << " column " << x;
                EXPECT_NEAR(pixel[1], c.G, 4) << "row " << r << " column " << x;
                EXPECT_NEAR(pixel[2], c.R, 4) << "row " << r << " column " << x;
            }
        }
    }
}

TEST_F(BitmapConverterTest, WarmConverterReusesItsBufferAndScaler)
{
    TBitmapConverter converter;
    const TYuvPicture big(64, 48, 81, 90, 240);
    ASSERT_TRUE(PictureToBitmap(converter, big.Data, big.Linesize, AV_PIX_FMT_YUV420P, 48, 64));
    const std::uint8_t* buffer = converter.Buffer.get();
    const SwsContext* scaler = converter.ToRGB;
    const std::uint8_t* pixels = converter.Bitmap->Bits();
    // The buffer holds width * height * 3 bytes: 64 * 48 * 3 = 9216.
    EXPECT_EQ(converter.BufferSize, 64 * 48 * 3);

    // A second call with the same size and format must keep the buffer, the scaler and the
    // bitmap's pixels.
    ASSERT_TRUE(PictureToBitmap(converter, big.Data, big.Linesize, AV_PIX_FMT_YUV420P, 48, 64));
    EXPECT_EQ(converter.Buffer.get(), buffer);
    EXPECT_EQ(converter.ToRGB, scaler);
    EXPECT_EQ(converter.Bitmap->Bits(), pixels);

    // Smaller: the buffer is big enough and stays.
    const TYuvPicture small(32, 24, 81, 90, 240);
    ASSERT_TRUE(PictureToBitmap(converter, small.Data, small.Linesize, AV_PIX_FMT_YUV420P, 24, 32));
    EXPECT_EQ(converter.Buffer.get(), buffer);
    // The buffer keeps its 9216 bytes, although 32x24 needs only 2304.
    EXPECT_EQ(converter.BufferSize, 64 * 48 * 3);
    EXPECT_EQ(converter.Bitmap->Width(), 32);

    // Larger: a new buffer of the new size.
    const TYuvPicture larger(128, 96, 81, 90, 240);
    ASSERT_TRUE(PictureToBitmap(converter, larger.Data, larger.Linesize, AV_PIX_FMT_YUV420P, 96, 128));
    // 128 * 96 * 3 = 36864, more than the old buffer, so it is replaced.
    EXPECT_EQ(converter.BufferSize, 128 * 96 * 3);
    EXPECT_EQ(converter.Bitmap->Height(), 96);
}

TEST_F(BitmapConverterTest, ResetFreesEverything)
{
    TBitmapConverter converter;
    const TYuvPicture picture(64, 48, 81, 90, 240);
    ASSERT_TRUE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_YUV420P, 48, 64));
    // Changing RGBFormat before Reset lets the test see Reset put BGR24 back.
    converter.RGBFormat = AV_PIX_FMT_RGB24;
    converter.Reset();
    EXPECT_EQ(converter.Bitmap, nullptr);
    EXPECT_EQ(converter.Buffer, nullptr);
    EXPECT_EQ(converter.BufferSize, 0);
    EXPECT_EQ(converter.ToRGB, nullptr);
    EXPECT_EQ(converter.FromRGB, nullptr);
    EXPECT_EQ(converter.Current, nullptr);
    EXPECT_EQ(converter.RGBPicture.Data[0], nullptr);
    EXPECT_EQ(converter.RGBFormat, AV_PIX_FMT_BGR24);
    EXPECT_EQ(converter.BitmapFormat, pf24bit);
}

TEST_F(BitmapConverterTest, EmptyOrUnconvertiblePicturesFail)
{
    TBitmapConverter converter;
    const TYuvPicture picture(64, 48, 81, 90, 240);
    // Zero height, negative width and a width of 1 << 30 each fail, as does a null first plane
    // below.
    EXPECT_FALSE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_YUV420P, 0, 64));
    EXPECT_FALSE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_YUV420P, 48, -2));
    EXPECT_FALSE(PictureToBitmap(converter, picture.Data, picture.Linesize, AV_PIX_FMT_YUV420P, 48, 1 << 30));
    const std::uint8_t* none[4] = {};
    EXPECT_FALSE(PictureToBitmap(converter, none, picture.Linesize, AV_PIX_FMT_YUV420P, 48, 64));
    // No scaler exists for these formats (the library would abort on the first).
    for (AVPixelFormat format : {AV_PIX_FMT_NONE, AV_PIX_FMT_NB}) {
        // AV_PIX_FMT_NB lies past the last real format.
        EXPECT_FALSE(PictureToBitmap(converter, picture.Data, picture.Linesize, format, 48, 64)) << format;
    }
    // No call on this converter succeeded, so no scaler was ever made.
    EXPECT_EQ(converter.ToRGB, nullptr);
}

} // namespace

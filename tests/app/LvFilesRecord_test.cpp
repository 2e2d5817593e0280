/*
 * Checks the defaults a new list row record starts with, and how TitleRecord fills a row from a
 * title's information. TitleRecord gives the length in whole seconds, the first audio and subtitle
 * streams, the full chapter range and a byte copy of the title info. Malformed lengths and titles
 * without streams must leave zeros.
 */
#include "app/core/LvFilesRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace vek {
namespace {

// Walks the raw bytes of the struct, so any nonzero byte, padding included, fails the check.
bool AllZero(const TDVDTitleInfo& info)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    for (size_t i = 0; i < sizeof(info); ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(FilesRecordTest, NewRecordHoldsTheValuesOfAnAddedRow)
{
    // A default-built record must already hold the values an added row uses, so callers need not
    // set them: no crop, chapters from 1, and the watermark font and picture settings listed
    // below.
    const TlvFilesRecord record;
    EXPECT_EQ(record.TitleIndex, 0);
    EXPECT_TRUE(record.SourceFile.empty());
    EXPECT_TRUE(record.DestFile.empty());
    EXPECT_EQ(record.TrimStart, 0);
    EXPECT_EQ(record.TrimLength, 0);
    EXPECT_TRUE(record.ZoomMode.empty());
    EXPECT_EQ(record.CropTop + record.CropLeft + record.CropBottom + record.CropRight, 0);
    EXPECT_EQ(record.CropUpView + record.CropLeftView + record.CropDownView + record.CropRightView, 0);
    EXPECT_TRUE(AllZero(record.TitleInfo));
    EXPECT_EQ(record.FromChapter, 1);
    EXPECT_EQ(record.WatermarkFont.Name, "MS Sans Serif");
    EXPECT_EQ(record.WatermarkFont.Size, 8);
    EXPECT_EQ(record.WatermarkFont.Color, 0u);
    EXPECT_EQ(record.WatermarkFont.Style, 0);
    EXPECT_EQ(record.ImageAlpha, 168);
    EXPECT_EQ(record.TransparentStyle, 1);
    EXPECT_EQ(record.Brightness, 255);
    EXPECT_EQ(record.Contrast, 0);
    EXPECT_EQ(record.Saturation, 255);
    EXPECT_EQ(record.Exposure, 0);
    EXPECT_FALSE(record.ProcessText);
    EXPECT_FALSE(record.ProcessImage);
    // The title info's size is pinned at 3960 bytes, so any change to the struct's layout fails
    // here.
    EXPECT_EQ(sizeof(record.TitleInfo), 3960u);
}

TEST(FilesRecordTest, TitleRowTakesTheTitlesInformation)
{
    TDVDTitleInfo info{};
    info.Duration = 5423.97;
    info.Width = 720;
    info.Height = 576;
    info.AudioCount = 2;
    info.Audio[0].StreamID = 0x81;
    info.Audio[1].StreamID = 0x80;
    info.SubtitleCount = 1;
    info.Subtitle[0].StreamID = 0x21;
    info.ChapterCount = 28;

    // 5423.97 truncates to 5423. The first audio stream (0x81) and the only subtitle are taken,
    // and chapters run 1 to 28. The row's own fields such as TitleIndex and SourceFile stay for
    // the caller to set.
    const TlvFilesRecord record = TitleRecord(info);
    EXPECT_EQ(record.DurationSec, 5423);
    EXPECT_EQ(record.AudioID, 0x81);
    EXPECT_EQ(record.SubtitleID, 0x21);
    EXPECT_EQ(record.FromChapter, 1);
    EXPECT_EQ(record.ToChapter, 28);
    // memcmp shows the title info is kept whole, byte for byte.
    EXPECT_EQ(std::memcmp(&record.TitleInfo, &info, sizeof(info)), 0);
    EXPECT_EQ(record.TitleIndex, 0);
    EXPECT_TRUE(record.SourceFile.empty());
}

TEST(FilesRecordTest, TitleWithoutStreamsOrWithABrokenDurationKeepsZeros)
{
    TDVDTitleInfo info{};
    info.ChapterCount = 1;
    // Negative, NaN and huge lengths all give 0 rather than an out-of-range conversion, and 0.4
    // truncates to 0. With no streams the IDs stay 0, and one chapter gives ToChapter 1.
    for (double duration : {-3.0, std::numeric_limits<double>::quiet_NaN(), 1e300, 0.4}) {
        info.Duration = duration;
        const TlvFilesRecord record = TitleRecord(info);
        EXPECT_EQ(record.DurationSec, 0) << duration;
        EXPECT_EQ(record.AudioID, 0);
        EXPECT_EQ(record.SubtitleID, 0);
        EXPECT_EQ(record.ToChapter, 1);
    }
}

} // namespace
} // namespace vek

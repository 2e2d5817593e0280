#pragma once
#include <cstdint>
#include <string>

#include "app/core/picture/WatermarkFont.h"
#include "plugins/dvddec/dvddec.h"

namespace vek {

// The record every row of the main list carries, owned by the row. Members start at the
// values a newly added row has in common; the code that adds a row fills in the rest
// (source, duration, the DVD title's information, streams and chapters).
struct TlvFilesRecord {
    std::int32_t TitleIndex = 0;
    std::string SourceFile;
    std::string DestFile;
    std::int32_t DurationSec = 0;
    std::int64_t TrimStart = 0;  // microseconds; 0 = no trim
    std::int64_t TrimLength = 0; // microseconds; 0 = the whole source
    std::string ZoomMode;        // "full", "lbox", "pan", "center" (the crop dialog: also "orig", "cent")
    std::int32_t CropTop = 0;
    std::int32_t CropLeft = 0;
    std::int32_t CropBottom = 0;
    std::int32_t CropRight = 0;
    std::int32_t CropUpView = 0;
    std::int32_t CropLeftView = 0;
    std::int32_t CropDownView = 0;
    std::int32_t CropRightView = 0;
    TDVDTitleInfo TitleInfo{}; // all zero for file rows
    std::int32_t AudioIndex = 0;
    std::int32_t SubtitleIndex = 0;
    std::int32_t AudioID = 0;
    std::int32_t SubtitleID = 0;
    std::int32_t FromChapter = 1;
    std::int32_t ToChapter = 0;
    std::string WatermarkText;
    TWatermarkFont WatermarkFont;
    std::int32_t TextX = 0;
    std::int32_t TextY = 0;
    std::int32_t TextHorizPos = 0;
    std::int32_t TextVertPos = 0;
    std::string WatermarkImage;
    std::int32_t ImageX = 0;
    std::int32_t ImageY = 0;
    std::int32_t ImageHorizPos = 0;
    std::int32_t ImageVertPos = 0;
    std::int32_t ImageAlpha = 168;
    std::int32_t TransparentStyle = 1; // 1 = alpha blend, 2 = multiply
    std::int32_t Brightness = 255;     // 255 is neutral
    std::int32_t Contrast = 0;         // 0 is neutral
    std::int32_t Saturation = 255;     // 255 is neutral
    std::int32_t Exposure = 0;         // 0 = off
    bool ProcessText = false;          // draw the text before the picture adjustments
    bool ProcessImage = false;         // draw the image before the picture adjustments
};

// The record of a DVD title's row: a copy of the title's information, its whole duration
// (truncated seconds), all chapters, and the first audio and subtitle streams when it has any.
TlvFilesRecord TitleRecord(const TDVDTitleInfo& info);

} // namespace vek

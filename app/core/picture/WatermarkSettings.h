#pragma once
// The settings one run of the watermark chain works from: a row's stored values during a
// conversion, the watermark dialog's live values in its preview.
#include <string_view>

#include "app/core/LvFilesRecord.h"
#include "app/core/picture/WatermarkFont.h"

namespace vek {

// The texts are views, so building the settings for a frame copies no string; whatever
// they point into must outlive the run.
struct TWatermarkSettings {
    std::string_view Text;                 // empty: no text
    const TWatermarkFont* Font = nullptr;  // null: the default font
    int TextX = 0;
    int TextY = 0;
    std::string_view Image;                // path of a .bmp file; empty: no image
    int ImageX = 0;
    int ImageY = 0;
    int ImageAlpha = 168;
    int TransparentStyle = 1;              // 1 alpha blend, anything else multiply
    int Brightness = 255;
    int Contrast = 0;
    int Saturation = 255;
    int Exposure = 0;                      // 0 = off
    bool ProcessText = false;              // text before the colour operations
    bool ProcessImage = false;             // image before the colour operations
};

// A view of a row's stored settings (pixel positions, font); valid while the record lives.
inline TWatermarkSettings WatermarkSettingsOf(const TlvFilesRecord& record)
{
    TWatermarkSettings s;
    s.Text = record.WatermarkText;
    s.Font = &record.WatermarkFont;
    s.TextX = record.TextX;
    s.TextY = record.TextY;
    s.Image = record.WatermarkImage;
    s.ImageX = record.ImageX;
    s.ImageY = record.ImageY;
    s.ImageAlpha = record.ImageAlpha;
    s.TransparentStyle = record.TransparentStyle;
    s.Brightness = record.Brightness;
    s.Contrast = record.Contrast;
    s.Saturation = record.Saturation;
    s.Exposure = record.Exposure;
    s.ProcessText = record.ProcessText;
    s.ProcessImage = record.ProcessImage;
    return s;
}

} // namespace vek

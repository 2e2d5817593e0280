#pragma once
// Brightness, contrast and saturation of a 24-bit frame, done with lookup tables so that the
// per-pixel work is table reads, adds and clamps.
#include <array>
#include <cstdint>

#include "platform/Bitmap.h"

namespace vek {

// (255, 0, 255) is what the dialogs store for "no change"; the chain skips the adjustment
// then. (256, 0, 256) would be the exact identity of the tables.
inline constexpr int NeutralBrightness = 255;
inline constexpr int NeutralContrast = 0;
inline constexpr int NeutralSaturation = 255;

inline bool IsNeutralAdjustment(int brightness, int contrast, int saturation)
{
    return brightness == NeutralBrightness && contrast == NeutralContrast && saturation == NeutralSaturation;
}

// The tables of one (brightness, contrast, saturation) setting. Build them once per setting
// and apply them to any number of frames.
class TAdjustTables {
public:
    // brightness in 1/256 (0..512), contrast -100..100, saturation in 1/256 (0..512).
    void Build(int brightness, int contrast, int saturation);
    // Rebuilds only when the setting differs from the one the tables hold.
    void Prepare(int brightness, int contrast, int saturation);
    void Apply(TBitmap& bitmap) const;

    // Exposed for tests: the combined brightness-and-contrast table F and the contrast
    // curve C alone.
    std::uint8_t BrightnessContrast(int value) const { return brightnessContrast_[value & 0xFF]; }
    std::uint8_t ContrastCurve(int value) const { return contrastTable_[value & 0xFF]; }

private:
    bool built_ = false;
    int brightness_ = 0;
    int contrast_ = 0;
    int saturation_ = 0;
    std::array<std::uint8_t, 256> contrastTable_{};
    std::array<std::uint8_t, 256> brightnessContrast_{};
    std::array<std::uint16_t, 256> saturationTable_{};
    std::array<int, 768> greyTable_{};
};

// In place; builds its tables for this one call (no heap allocation).
void AdjustPicture(TBitmap& bitmap, int brightness, int contrast, int saturation);

} // namespace vek

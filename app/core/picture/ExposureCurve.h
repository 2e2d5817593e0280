#pragma once
// The exposure effect: one saturating tone curve applied to every byte of a 24-bit frame.
#include <array>
#include <cstdint>

#include "platform/Bitmap.h"

namespace vek {

class TExposureTable {
public:
    // exposure: -255..512; positive lifts dark and middle tones, negative pushes them down.
    void Build(float exposure);
    // Rebuilds only when the value differs from the one the table holds.
    void Prepare(float exposure);
    void Apply(TBitmap& bitmap) const;

    std::uint8_t Map(int value) const { return table_[value & 0xFF]; }

private:
    bool built_ = false;
    float exposure_ = 0.0f;
    std::array<std::uint8_t, 256> table_{};
};

// In place; builds its table for this one call (no heap allocation).
void ApplyExposure(TBitmap& bitmap, float exposure);

} // namespace vek

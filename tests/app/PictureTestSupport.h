#pragma once
// Small bitmaps for the picture-operation tests.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Bitmap.h"

namespace vektest {

struct TBgr {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
    bool operator==(const TBgr&) const = default;
};

inline std::string ToString(const TBgr& p)
{
    return "(" + std::to_string(p.B) + "," + std::to_string(p.G) + "," + std::to_string(p.R) + ")";
}

inline TBgr PixelAt(const vek::TBitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

inline void SetPixel(vek::TBitmap& bitmap, int x, int y, TBgr value)
{
    std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    p[0] = value.B;
    p[1] = value.G;
    p[2] = value.R;
}

inline void Fill(vek::TBitmap& bitmap, TBgr value)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            SetPixel(bitmap, x, y, value);
        }
    }
}

// A bitmap filled with one colour (bitmaps cannot be copied or moved: they own a lock).
struct Solid : vek::TBitmap {
    Solid(int width, int height, TBgr value) : vek::TBitmap(width, height) { Fill(*this, value); }
};

// Every byte, row padding included, set from a simple generator so that frames differ in
// every channel.
inline void Scramble(vek::TBitmap& bitmap, std::uint32_t seed)
{
    std::uint32_t state = seed;
    for (size_t i = 0; i < bitmap.ByteSize(); ++i) {
        state = state * 1664525u + 1013904223u;
        bitmap.Bits()[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

inline bool SameBytes(const vek::TBitmap& a, const vek::TBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.ByteSize() == b.ByteSize() &&
        std::memcmp(a.Bits(), b.Bits(), a.ByteSize()) == 0;
}

inline void CopyBytes(const vek::TBitmap& from, vek::TBitmap& to)
{
    to.SetSize(from.Width(), from.Height());
    std::memcpy(to.Bits(), from.Bits(), from.ByteSize());
}

} // namespace vektest

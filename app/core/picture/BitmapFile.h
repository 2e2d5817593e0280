#pragma once
// Reading and writing Windows bitmap (.bmp) files as 24-bit pictures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"

namespace vek {

// Reads .bmp files into a TBitmap, converting every supported depth to 24-bit BGR:
// 1, 4 and 8 bits with a palette, 16 bits (5-5-5 or bit fields), 24 bits, 32 bits (plain or
// bit fields), bottom-up and top-down. RLE and embedded JPEG/PNG are refused.
// The reader keeps its file buffer between calls, so reading the same picture again (the
// watermark is read for every frame) allocates nothing once warm.
class TBitmapFileReader {
public:
    // False with LastError set when the file cannot be read or is not a supported bitmap;
    // bitmap is then left as it was.
    bool Load(std::string_view fileName, TBitmap& bitmap);
    const std::string& LastError() const { return lastError_; }

    // Pictures larger than this many pixels are refused.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

private:
    bool Fail(const std::string& why);
    bool Decode(TBitmap& bitmap);

    std::string fileName_; // reused, so that a long path costs no allocation per call
    std::vector<std::uint8_t> data_;
    std::string lastError_;
};

// Writes a 24-bit bottom-up .bmp file. False with error set when the file cannot be written.
bool SaveBitmapFile(const TBitmap& bitmap, const std::string& fileName, std::string* error = nullptr);

} // namespace vek

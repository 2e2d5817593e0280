#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace vek {

// A 24-bit picture: BGR bytes, rows top-down, each row padded to a multiple of 4 bytes.
// The canvas lock guards drawing on it from two threads (worker hook and window).
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height) { SetSize(width, height); }

    // Resizes; the contents become black. Negative sizes count as 0. A width whose row would
    // not fit an int throws std::length_error (and the bitmap keeps its old size).
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes per row: width * 3 rounded up to a multiple of 4.
    int Stride() const { return stride_; }
    static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

    std::uint8_t* ScanLine(int row) { return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_); }
    const std::uint8_t* ScanLine(int row) const
    {
        return pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(stride_);
    }
    std::uint8_t* Bits() { return pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.data(); }
    size_t ByteSize() const { return pixels_.size(); }

    std::mutex& CanvasLock() { return canvasLock_; }

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::mutex canvasLock_;
};

} // namespace vek

/*
 * Reads .bmp files into 24-bit BGR bitmaps and writes them back out. Load pulls the whole file
 * through POSIX calls into the reader's reused byte buffer. Decode then validates the headers,
 * loads the palette or channel masks and checks the pixel data's length; only after all that does
 * it size the bitmap and convert row by row, so any failure leaves the bitmap untouched.
 * Little-endian helpers read and write header fields, and TChannelMask turns a bit-field mask into
 * a shift and a width. SaveBitmapFile writes a fixed 54-byte header followed by the rows in
 * bottom-up order.
 */
#include "app/core/picture/BitmapFile.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

constexpr std::uint32_t CompressionRgb = 0;
constexpr std::uint32_t CompressionBitFields = 3;
constexpr std::uint32_t CompressionAlphaBitFields = 6;
constexpr std::size_t FileHeaderSize = 14;
// Files above 1 GiB are refused before any buffer is sized for them.
constexpr std::size_t MaxFileSize = std::size_t{1} << 30;

// .bmp stores every number little-endian; these read 16 and 32 bits from consecutive bytes.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// PutU16 keeps the low 16 bits of v; PutU32 writes v as two little-endian halves.
void PutU16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

// One colour channel held in a bit mask of a 16- or 32-bit pixel.
struct TChannelMask {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Shift is the position of the lowest set bit, and Bits is the length of the run of set bits
    // from there; e.g. 0x03E0 gives Shift 5, Bits 5. A zero mask leaves both at 0, which Extract
    // reads as an absent channel.
    explicit TChannelMask(std::uint32_t mask) : Mask(mask)
    {
        if (mask == 0) {
            return;
        }
        while (((mask >> Shift) & 1u) == 0) {
            ++Shift;
        }
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1u) != 0) {
            ++Bits;
        }
    }

    std::uint8_t Extract(std::uint32_t pixel) const
    {
        if (Bits == 0) {
            return 0;
        }
        const std::uint32_t value = (pixel & Mask) >> Shift;
        // Channels of 8 bits or more keep their top 8 bits. Narrower ones are scaled to 0..255
        // with rounding, e.g. the 5-bit value 16 gives (16*255+15)/31 = 132, and 31 gives 255.
        if (Bits >= 8) {
            return static_cast<std::uint8_t>(value >> (Bits - 8));
        }
        const std::uint32_t max = (1u << Bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
    }
};

} // namespace

bool TBitmapFileReader::Fail(const std::string& why)
{
    // Load also routes Decode's own message through here, so every error Load reports begins with
    // the file name.
    lastError_ = fileName_ + ": " + why;
    return false;
}

bool TBitmapFileReader::Load(std::string_view fileName, TBitmap& bitmap)
{
    lastError_.clear();
    fileName_.assign(fileName);
    // O_CLOEXEC closes the descriptor in any program started through exec.
    const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(std::strerror(errno));
    }
    struct stat st {};
    // Directories, devices and pipes are refused, so st_size below is a real file length.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail("not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > MaxFileSize) {
        ::close(fd);
        return Fail("file too large");
    }
    // data_ keeps its capacity between calls, so a file that is not larger than an earlier one
    // needs no new allocation.
    data_.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data_.size()) {
        const ssize_t n = ::read(fd, data_.data() + done, data_.size() - done);
        // A read interrupted by a signal is retried. End of file or an error ends the loop, and
        // the buffer is cut to what was read, so Decode sees a short file and rejects it.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data_.resize(done);
    if (!Decode(bitmap)) {
        return Fail(lastError_);
    }
    return true;
}

bool TBitmapFileReader::Decode(TBitmap& bitmap)
{
    const std::uint8_t* file = data_.data();
    const std::size_t size = data_.size();
    // 26 bytes are the 14-byte file header plus a 12-byte core header, the least needed to read
    // headerSize and the core fields.
    if (size < FileHeaderSize + 12 || file[0] != 'B' || file[1] != 'M') {
        lastError_ = "not a bitmap file";
        return false;
    }
    const std::uint32_t pixelOffset = U32(file + 10);
    const std::uint32_t headerSize = U32(file + 14);
    const std::uint8_t* info = file + FileHeaderSize;

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = CompressionRgb;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteStart = FileHeaderSize + headerSize;
    // A 12-byte core header has 16-bit unsigned dimensions and 3-byte palette entries, and no
    // compression or colour count.
    if (headerSize == 12) {
        width = U16(info + 4);
        height = U16(info + 6);
        bitCount = U16(info + 10);
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 256 && FileHeaderSize + headerSize <= size) {
        width = static_cast<std::int32_t>(U32(info + 4));
        height = static_cast<std::int32_t>(U32(info + 8));
        bitCount = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
        // With a bare 40-byte header the masks follow the header, so the palette starts after
        // them.
        if (headerSize == 40 && compression == CompressionBitFields) {
            paletteStart += 12;
        } else if (headerSize == 40 && compression == CompressionAlphaBitFields) {
            paletteStart += 16;
        }
    } else {
        lastError_ = "unknown bitmap header";
        return false;
    }

    // A negative height marks rows stored top to bottom.
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    // These bounds keep width * bitCount, the row arithmetic and width * height within 64 bits,
    // and cap the picture at MaxPixels.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 || height > INT_MAX / 4 || width * height > MaxPixels) {
        lastError_ = "bad picture size";
        return false;
    }
    const bool bitFields = compression == CompressionBitFields || compression == CompressionAlphaBitFields;
    // Only uncompressed data, or bit fields at 16 or 32 bits, gets past here.
    if (compression != CompressionRgb && !(bitFields && (bitCount == 16 || bitCount == 32))) {
        lastError_ = "unsupported compression";
        return false;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        lastError_ = "unsupported bit depth";
        return false;
    }

    // Palette (stack-held) for the indexed depths; indexes past its end read as black.
    std::array<std::uint32_t, 256> palette{};
    if (bitCount <= 8) {
        // A colour count of 0 means all 2^bitCount entries; larger counts are clamped to the 256
        // the array holds. Entries are B, G, R, and any fourth byte is skipped.
        std::size_t count = colorsUsed != 0 ? colorsUsed : (std::size_t{1} << bitCount);
        count = count > 256 ? 256 : count;
        if (paletteStart + count * paletteEntrySize > size) {
            lastError_ = "truncated palette";
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = file + paletteStart + i * paletteEntrySize;
            palette[i] = e[0] | (e[1] << 8) | (static_cast<std::uint32_t>(e[2]) << 16);
        }
    }

    // These are the defaults when the file gives no masks: 5-5-5 for 16 bits and 8-8-8 for 32
    // bits, with the top bit or top byte ignored.
    std::uint32_t redMask = 0x7C00;
    std::uint32_t greenMask = 0x03E0;
    std::uint32_t blueMask = 0x001F;
    if (bitCount == 32) {
        redMask = 0x00FF0000;
        greenMask = 0x0000FF00;
        blueMask = 0x000000FF;
    }
    if (bitFields) {
        // For every header of 40 bytes or more, the masks are read at offset 40 of the info
        // header.
        if (FileHeaderSize + 40 + 12 > size) {
            lastError_ = "truncated bit fields";
            return false;
        }
        redMask = U32(file + FileHeaderSize + 40);
        greenMask = U32(file + FileHeaderSize + 44);
        blueMask = U32(file + FileHeaderSize + 48);
    }
    const TChannelMask red(redMask);
    const TChannelMask green(greenMask);
    const TChannelMask blue(blueMask);

    // Rows are padded to whole 4-byte words, but the last row only needs its pixel bytes; e.g.
    // width 3 at 24 bits gives rowSize 12 and lastRowBytes 9.
    const std::int64_t rowSize = ((width * bitCount + 31) / 32) * 4;
    const std::int64_t lastRowBytes = (width * bitCount + 7) / 8;
    // Testing pixelOffset >= size first keeps the unsigned subtraction from wrapping.
    if (pixelOffset >= size || static_cast<std::int64_t>(size - pixelOffset) < rowSize * (height - 1) + lastRowBytes) {
        lastError_ = "truncated pixel data";
        return false;
    }

    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    const int w = static_cast<int>(width);
    for (std::int64_t row = 0; row < height; ++row) {
        // Bottom-up files store the picture's last row first.
        const std::int64_t fileRow = topDown ? row : height - 1 - row;
        const std::uint8_t* src = file + pixelOffset + fileRow * rowSize;
        std::uint8_t* dst = bitmap.ScanLine(static_cast<int>(row));
        for (int x = 0; x < w; ++x, dst += 3) {
            std::uint32_t bgr = 0;
            switch (bitCount) {
            case 1:
                // 1-bit pixels are packed most significant bit first, and 4-bit pixels high nibble
                // first.
                bgr = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                bgr = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                bgr = palette[src[x]];
                break;
            case 16: {
                const std::uint32_t px = U16(src + 2 * x);
                bgr = blue.Extract(px) | (green.Extract(px) << 8) | (static_cast<std::uint32_t>(red.Extract(px)) << 16);
                break;
            }
            case 24:
                bgr = src[3 * x] | (src[3 * x + 1] << 8) | (static_cast<std::uint32_t>(src[3 * x + 2]) << 16);
                break;
            default: {
                const std::uint32_t px = U32(src + 4 * x);
                bgr = blue.Extract(px) | (green.Extract(px) << 8) | (static_cast<std::uint32_t>(red.Extract(px)) << 16);
                break;
            }
            }
            // bgr holds blue in its low byte, so the output bytes are B, G, R.
            dst[0] = static_cast<std::uint8_t>(bgr);
            dst[1] = static_cast<std::uint8_t>(bgr >> 8);
            dst[2] = static_cast<std::uint8_t>(bgr >> 16);
        }
    }
    return true;
}

bool SaveBitmapFile(const TBitmap& bitmap, const std::string& fileName, std::string* error)
{
    const std::uint32_t rowSize = static_cast<std::uint32_t>(bitmap.Stride());
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(bitmap.Height());
    // The 54 bytes are the 14-byte file header plus a 40-byte info header. Fields left at zero
    // include the compression (uncompressed) and the colour counts.
    std::array<std::uint8_t, 54> header{};
    header[0] = 'B';
    header[1] = 'M';
    // The file size, then the offset of the pixel data, which starts right after the headers.
    PutU32(header.data() + 2, 54 + imageSize);
    PutU32(header.data() + 10, 54);
    PutU32(header.data() + 14, 40);
    PutU32(header.data() + 18, static_cast<std::uint32_t>(bitmap.Width()));
    // A positive height declares the rows bottom-up, matching the reverse loop below.
    PutU32(header.data() + 22, static_cast<std::uint32_t>(bitmap.Height()));
    PutU16(header.data() + 26, 1);
    PutU16(header.data() + 28, 24);
    PutU32(header.data() + 34, imageSize);
    PutU32(header.data() + 38, 2835); // 72 dpi
    PutU32(header.data() + 42, 2835);

    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    // The bitmap's rows are already padded to 4 bytes, as the file wants; the file is bottom-up.
    for (int row = bitmap.Height() - 1; row >= 0 && out; --row) {
        out.write(reinterpret_cast<const char*>(bitmap.ScanLine(row)), static_cast<std::streamsize>(rowSize));
    }
    out.close();
    // The stream state after close reflects a failed open, any failed write and the final flush. A
    // failed write also stops the row loop early.
    if (!out) {
        if (error) {
            *error = "Cannot write " + fileName;
        }
        return false;
    }
    return true;
}

} // namespace vek

// The media libraries allocate at most MaxLibraryAllocation at once: a picture size that a
// small crafted file claims makes the decoder fail instead of taking the memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;
namespace fs = std::filesystem;

namespace {

void PutBig32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBig32(out, Crc32(typed));
}

// The bytes as one stored (uncompressed) zlib block.
std::string StoredZlib(const std::string& bytes)
{
    std::string out("\x78\x01\x01", 3);
    const auto n = static_cast<std::uint16_t>(bytes.size());
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out += bytes;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

// A PNG whose header claims width x height of 8-bit RGB and whose picture data is 64 bytes.
std::string ClaimingPng(std::uint32_t width, std::uint32_t height)
{
    std::string header;
    PutBig32(header, width);
    PutBig32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(std::string(64, '\0')));
    PutChunk(png, "IEND", "");
    return png;
}

// The process's resident high-water mark in kB, from /proc/self/status.
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Starts the high-water mark again from what is resident now.
bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

class LibraryAllocationLimit : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
};

TEST_F(LibraryAllocationLimit, BlockBeyondTheLimitIsRefused)
{
    void* within = ff::av_malloc(16u << 20);
    EXPECT_NE(within, nullptr);
    ff::av_free(within);
    void* beyond = ff::av_malloc(TFFmpegLoader::MaxLibraryAllocation + 1);
    EXPECT_EQ(beyond, nullptr);
    ff::av_free(beyond);
}

// 16000 x 16000 of RGB is 768 MB: the probe reads the header's size and keeps well below it.
TEST_F(LibraryAllocationLimit, PictureSizeOfACraftedHeaderTakesNoMemory)
{
    vektest::TTempDir dir("vek-alloc-limit");
    const fs::path path = dir / "claims.png";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string png = ClaimingPng(16000, 16000);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
    }
    ASSERT_TRUE(ResetPeakResident());
    const long before = PeakResidentKb();
    ASSERT_GT(before, 0);

    AVFormatContext* ctx = nullptr;
    ASSERT_EQ(OpenLibraryInput(&ctx, path.string(), nullptr, nullptr), 0);
    (void)ff::avformat_find_stream_info(ctx, nullptr);
    ASSERT_GE(ctx->nb_streams, 1u);
    EXPECT_EQ(ctx->streams[0]->codecpar->width, 16000);
    EXPECT_EQ(ctx->streams[0]->codecpar->height, 16000);
    CloseLibraryInput(&ctx);

    EXPECT_LT(PeakResidentKb() - before, 256L * 1024) << "kB taken by the probe";
}

} // namespace

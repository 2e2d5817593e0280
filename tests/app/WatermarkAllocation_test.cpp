// The chain runs for every frame of a conversion: once warm it must not allocate. This
// program's global operator new counts the allocations made while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <new>

#include "app/core/picture/BitmapFile.h"
#include "app/core/picture/WatermarkChain.h"
#include "tests/app/PictureTestSupport.h"
#include "tests/fixtures/TempDir.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// The replacement pair allocates with malloc and frees with free, which GCC takes for a
// mismatch once it inlines the calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace vek;

namespace {

// Draws a box without keeping anything, like a renderer that paints into the frame.
class TQuietRenderer : public TTextRenderer {
public:
    void DrawText(TBitmap& frame, const TWatermarkFont& font, int x, int y, std::string_view text) override
    {
        for (int row = y; row < y + font.Size && row < frame.Height(); ++row) {
            for (int col = x; col < x + static_cast<int>(text.size()) && col < frame.Width(); ++col) {
                vektest::SetPixel(frame, col, row, {1, 2, 3});
            }
        }
    }
};

long AllocationsDuring(const std::function<void()>& work)
{
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

TEST(WatermarkAllocation, WarmChainAllocatesNothingPerFrame)
{
    vektest::TTempDir temp("vekalloc");
    // A long path, so that a copy of it could not hide in a short-string buffer.
    const std::string imagePath = (temp / "a-watermark-image-with-a-rather-long-file-name.bmp").string();
    ASSERT_TRUE(SaveBitmapFile(vektest::Solid(16, 8, {200, 100, 50}), imagePath));
    const TWatermarkFont font{"A font name longer than a short string", 6, 0xFFFFFF, fsBold};

    TWatermarkSettings s;
    s.Text = "a watermark text longer than a short string";
    s.Font = &font;
    s.TextX = 4;
    s.TextY = 4;
    s.Image = imagePath;
    s.ImageX = 20;
    s.ImageY = 10;
    s.Brightness = 300;
    s.Contrast = 30;
    s.Saturation = 200;
    s.Exposure = 80;

    TQuietRenderer renderer;
    TWatermarkChain chain(&renderer);
    vektest::Solid frame(64, 36, {10, 20, 30});
    // The first frame builds the tables and sizes the buffers (and shows the counter works).
    EXPECT_GT(AllocationsDuring([&] { chain.Run(frame, s); }), 0);
    ASSERT_EQ(chain.LastImageError(), "");

    for (bool processText : {false, true}) {
        for (bool processImage : {false, true}) {
            s.ProcessText = processText;
            s.ProcessImage = processImage;
            EXPECT_EQ(AllocationsDuring([&] { chain.Run(frame, s); }), 0)
                << "ProcessText " << processText << " ProcessImage " << processImage;
        }
    }
}

} // namespace

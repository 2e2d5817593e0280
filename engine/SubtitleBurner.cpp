/*
 * Queues decoded bitmap subtitles with start and end times in microseconds and blends the one
 * showing into 8-bit planar YUV pictures. Add takes over each subtitle in arrival order and cuts
 * the end of every queued one at the new start. Showing frees the expired entries at the front,
 * and Draw converts the front subtitle's palette to YUV and blends each rectangle pixel by pixel.
 * Because freed entries are gone, Showing and Draw expect times that do not go back.
 */
#include "engine/SubtitleBurner.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A palette colour as Y, U, V and alpha, each 0 to 255; the defaults are neutral chroma and fully
// transparent.
struct TYuva {
    int Y = 0;
    int U = 128;
    int V = 128;
    int A = 0;
};

// A palette entry (0xAARRGGBB) in BT.601 video range.
TYuva ToYuva(std::uint32_t argb)
{
    const double r = (argb >> 16) & 0xFF;
    const double g = (argb >> 8) & 0xFF;
    const double b = argb & 0xFF;
    TYuva c;
    // Worked example: white 0xFFFFFFFF gives Y = round(16 + 0.859 * 255) = 235, and U = V = 128
    // because their three factors sum to zero.
    c.Y = static_cast<int>(std::lround(16.0 + 0.257 * r + 0.504 * g + 0.098 * b));
    c.U = static_cast<int>(std::lround(128.0 - 0.148 * r - 0.291 * g + 0.439 * b));
    c.V = static_cast<int>(std::lround(128.0 + 0.439 * r - 0.368 * g - 0.071 * b));
    c.A = static_cast<int>(argb >> 24);
    return c;
}

std::uint8_t Mix(std::uint8_t under, int over, int alpha)
{
    // Rounded integer blend by alpha 0 to 255. Alpha 0 returns under and alpha 255 returns over.
    // Under 100, over 200, alpha 128 gives (12700 + 25600 + 127) / 255 = 150.
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

// Sets the chroma planes' horizontal and vertical subsampling as shifts. It returns false for any
// other format, so Draw leaves such pictures untouched.
bool ChromaShift(int format, int& shiftX, int& shiftY)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P: shiftX = 1; shiftY = 1; return true;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P: shiftX = 1; shiftY = 0; return true;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P: shiftX = 0; shiftY = 0; return true;
    default: return false;
    }
}

void DrawRect(AVFrame* frame, const AVSubtitleRect& rect, int shiftX, int shiftY)
{
    if (rect.type != SUBTITLE_BITMAP || !rect.data[0] || !rect.data[1] || rect.nb_colors <= 0) {
        return;
    }
    TYuva palette[256];
    const auto* colours = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
    // Palette slots beyond count stay default, so the pixel loop skips indexes at or above count.
    const int count = std::min(rect.nb_colors, 256);
    for (int i = 0; i < count; ++i) {
        palette[i] = ToYuva(colours[i]);
    }
    // Clips the rectangle to the picture. x = -10, w = 50 on a 720-wide picture gives columns 0 to
    // 39, and column 0 reads index 10 of the bitmap row.
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, frame->width);
    const int y1 = std::min(rect.y + rect.h, frame->height);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* index = rect.data[0] + static_cast<std::ptrdiff_t>(y - rect.y) * rect.linesize[0];
        std::uint8_t* luma = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        // With shiftY 1 (4:2:0) only even rows touch chroma; with shiftY 0 every row does. Each
        // chroma sample takes the colour of the top-left luma pixel of its block.
        const bool chromaRow = (y & ((1 << shiftY) - 1)) == 0;
        std::uint8_t* u = frame->data[1] + static_cast<std::ptrdiff_t>(y >> shiftY) * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + static_cast<std::ptrdiff_t>(y >> shiftY) * frame->linesize[2];
        for (int x = x0; x < x1; ++x) {
            const int k = index[x - rect.x];
            // Transparent entries and indexes outside the palette leave the picture as it was.
            if (k >= count || palette[k].A == 0) {
                continue;
            }
            const TYuva& c = palette[k];
            luma[x] = Mix(luma[x], c.Y, c.A);
            if (chromaRow && (x & ((1 << shiftX) - 1)) == 0) {
                u[x >> shiftX] = Mix(u[x >> shiftX], c.U, c.A);
                v[x >> shiftX] = Mix(v[x >> shiftX], c.V, c.A);
            }
        }
    }
}

} // namespace

TSubtitleBurner::~TSubtitleBurner() { Clear(); }

void TSubtitleBurner::Add(AVSubtitle& subtitle, std::int64_t pts)
{
    TShown shown;
    // The struct copy moves the rectangle pointers here; emptying the caller's record keeps them
    // from being freed twice.
    shown.Subtitle = subtitle;
    subtitle = AVSubtitle{};
    // Display times are milliseconds and pts is microseconds: pts 2000000 with start 500 gives
    // 2500000.
    shown.Start = pts + static_cast<std::int64_t>(shown.Subtitle.start_display_time) * 1000;
    const std::uint32_t end = shown.Subtitle.end_display_time;
    // End 0, UINT32_MAX or an end not after the start leaves End at INT64_MAX, so the subtitle
    // lasts until a later one cuts it.
    if (end != 0 && end != UINT32_MAX && end > shown.Subtitle.start_display_time) {
        shown.End = pts + static_cast<std::int64_t>(end) * 1000;
    }
    // A later subtitle replaces what would still show after its start.
    for (TShown& earlier : shown_) {
        // Only ever lowers an end. An unbounded earlier entry followed by a start of 5000000 now
        // ends at 5000000.
        earlier.End = std::min(earlier.End, shown.Start);
    }
    shown_.push_back(shown);
}

bool TSubtitleBurner::Showing(std::int64_t pts)
{
    // Only the front is checked, and each front entry ends no later than the next one's start.
    while (!shown_.empty() && shown_.front().End <= pts) {
        ff::avsubtitle_free(&shown_.front().Subtitle);
        shown_.pop_front();
    }
    // An entry without rectangles still holds the front until it ends, so nothing draws in that
    // span.
    return !shown_.empty() && shown_.front().Start <= pts && shown_.front().Subtitle.num_rects > 0;
}

void TSubtitleBurner::Draw(AVFrame* frame, std::int64_t pts)
{
    int shiftX = 0;
    int shiftY = 0;
    // Showing runs first, so expired entries are freed even when the format is not drawn.
    if (!Showing(pts) || !ChromaShift(frame->format, shiftX, shiftY)) {
        return;
    }
    const AVSubtitle& subtitle = shown_.front().Subtitle;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        if (subtitle.rects[i]) {
            DrawRect(frame, *subtitle.rects[i], shiftX, shiftY);
        }
    }
}

// Leaves the queue empty, so the destructor's call finds nothing already freed.
void TSubtitleBurner::Clear()
{
    for (TShown& shown : shown_) {
        ff::avsubtitle_free(&shown.Subtitle);
    }
    shown_.clear();
}

} // namespace vek

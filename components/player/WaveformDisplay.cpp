/*
 * Draws interleaved signed 16-bit samples from a ring of SampleArraySize entries as white bars on
 * the overlay's first plane, and picks the ring index a trace starts from. WaveformTriggerStart
 * returns that index. DrawWaveform reads onward from it frame by frame, wrapping at the ring's
 * end, and gives every lit pixel the one luma value White.
 */
#include "components/player/WaveformDisplay.h"

#include <cstdlib>
#include <cstring>

#include "components/player/Overlay.h"

namespace vek {

namespace {

constexpr std::uint8_t White = 235; // studio-range luma

// Keeps any index, negative ones too, in 0..SampleArraySize-1: -1 gives 131071 and 131072 gives 0.
inline int Wrap(int index) { return ((index % SampleArraySize) + SampleArraySize) % SampleArraySize; }

void FillColumn(TOverlay& area, int x, int y, int height)
{
    for (int row = y; row < y + height; ++row) {
        // Rows outside the area are skipped, so bars clip at its edges; x is not checked and must
        // be below Width.
        if (row >= 0 && row < area.Height) {
            area.Planes[0][static_cast<std::ptrdiff_t>(row) * area.Pitches[0] + x] = White;
        }
    }
}

} // namespace

int WaveformTriggerStart(const std::int16_t* ring, int start, int channels)
{
    int best = start;
    int bestScore = 0;
    bool found = false;
    // Steps back one frame at a time, so stereo tries 500 candidates; channels must be positive
    // for the loop to end.
    for (int i = 0; i < 1000; i += channels) {
        const int idx = Wrap(start - i);
        const int a = ring[idx];
        const int b = ring[Wrap(idx + 4 * channels)];
        const int c = ring[Wrap(idx + 5 * channels)];
        const int d = ring[Wrap(idx + 9 * channels)];
        // Only a strict sign change counts: a zero on either side does not qualify.
        if ((b < 0 && c > 0) || (b > 0 && c < 0)) {
            const int score = a - d;
            // The first qualifying candidate is taken even with a negative score, and later ones
            // replace it only when strictly greater.
            if (!found || score > bestScore) {
                found = true;
                bestScore = score;
                best = idx;
            }
        }
    }
    return best;
}

void DrawWaveform(const std::int16_t* ring, int start, int channels, TOverlay& area)
{
    area.Clear();
    if (channels <= 0 || area.Empty()) {
        return;
    }
    const int w = area.Width;
    const int h = area.Height / channels;
    // For height 200 and 2 channels, h is 100 and h2 is 45, so sample 16384 gives (16384*45)>>15 =
    // 22 rows.
    const int h2 = h * 9 / 20;
    for (int ch = 0; ch < channels; ++ch) {
        const int y1 = ch * h + h / 2;
        for (int x = 0; x < w; ++x) {
            const int sample = ring[Wrap(start + ch + x * channels)];
            const int y = (sample * h2) >> 15;
            // Negative samples fill upward from the centre row and positive ones downward.
            if (y < 0) {
                FillColumn(area, x, y1 - std::abs(y), std::abs(y));
            } else {
                FillColumn(area, x, y1, y);
            }
        }
    }
    for (int ch = 1; ch < channels; ++ch) {
        const int row = ch * h;
        if (row < area.Height) {
            std::memset(area.Planes[0] + static_cast<std::ptrdiff_t>(row) * area.Pitches[0], White,
                        static_cast<size_t>(w));
        }
    }
}

} // namespace vek

// The player's parts on their own: the event queue's merging rules, the packet queue's
// accounting and abort, subtitle colours and blending, and the waveform drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <ostream>
#include <vector>

#include "components/player/Overlay.h"
#include "components/player/PacketQueue.h"
#include "components/player/PlayerReportQueue.h"
#include "components/player/SubtitleBlend.h"
#include "components/player/WaveformDisplay.h"
#include "media/FFmpegLoader.h"

namespace vek {
namespace {

// Takes entries until Take reports none left, so the vector keeps the queue's delivery order and
// the queue ends empty.
std::vector<TPlayerReport> Drain(TPlayerReportQueue& queue)
{
    std::vector<TPlayerReport> events;
    TPlayerReport e;
    while (queue.Take(e)) {
        events.push_back(e);
    }
    return events;
}

// Merging looks only at the newest queued entry: [1000] becomes [2000], then [2000, pause], [2000,
// resume], [2000, end], [2000, end, 3000]; the last position cannot replace 2000 because a state
// report lies after it.
TEST(PlayerEventQueueTest, ANewerReportReplacesAnUndeliveredOneOfItsKind)
{
    TPlayerReportQueue queue;
    queue.Post({pkPosition, psPlay, 1000});
    queue.Post({pkPosition, psPlay, 2000});
    queue.Post({pkState, psPause, 0});
    queue.Post({pkState, psResume, 0});
    queue.Post({pkState, psEnd, 0});
    queue.Post({pkPosition, psPlay, 3000});
    const auto events = Drain(queue);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Position, 2000);
    EXPECT_EQ(events[1].State, psEnd);
    EXPECT_EQ(events[2].Position, 3000);
    EXPECT_EQ(queue.Count(), 0);
}

// Alternating kinds means no post merges with the one before it, so all 12 would stay if there
// were room.
TEST(PlayerEventQueueTest, WhenFullTheOldestGoes)
{
    TPlayerReportQueue queue;
    for (int i = 0; i < 12; ++i) {
        queue.Post({i % 2 ? pkState : pkPosition, psPlay, i});
    }
    // Nine entries are kept (Slots - 1): posts 0, 1 and 2 are dropped, leaving 3 through 11 in
    // order.
    EXPECT_EQ(queue.Count(), TPlayerReportQueue::Slots - 1);
    const auto events = Drain(queue);
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events.front().Position, 3);
    EXPECT_EQ(events.back().Position, 11);
}

TEST(PlayerEventQueueTest, WaitingEndsWithAnEntryOrAWake)
{
    TPlayerReportQueue queue;
    // On an empty queue the wait runs out its 10 ms and reports false.
    EXPECT_FALSE(queue.WaitNotEmpty(10));
    auto poster = std::async(std::launch::async, [&] { queue.Post({pkQuit, psStop, 0}); });
    // The wait returns true once the other thread's post lands, well inside the 5 s.
    EXPECT_TRUE(queue.WaitNotEmpty(5000));
    poster.get();
    // Started before the drain; the 20 ms sleep gives the drain and the next wait time to begin
    // before Wake is called.
    auto waker = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Wake();
    });
    Drain(queue);
    const auto start = std::chrono::steady_clock::now();
    // Wake ends the wait with false while nothing is queued; the 4 s bound shows it did not run to
    // its 5 s timeout.
    EXPECT_FALSE(queue.WaitNotEmpty(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    waker.get();
}

class PacketQueueTest : public ::testing::Test {
protected:
    // The packet calls go through the ff:: entry points, so the libraries are loaded before each
    // test; a failure prints the loader's error.
    void SetUp() override { ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
};

TEST_F(PacketQueueTest, CountsPacketsWithTheirEntries)
{
    TPacketQueue queue;
    AVPacket* p = ff::av_packet_alloc();
    p->size = 100;
    EXPECT_TRUE(queue.Put(p));
    EXPECT_EQ(p->size, 0) << "the queue took the packet over";
    EXPECT_TRUE(queue.PutFlush());
    EXPECT_TRUE(queue.PutEnd(3));
    // Flush and end entries count as entries just like packets.
    EXPECT_EQ(queue.Count(), 3);
    // Size is payload bytes plus a fixed overhead per entry: one 100-byte packet and two empty
    // entries give 100 + 3 overheads.
    EXPECT_EQ(queue.Size(), 100 + 3 * TPacketQueue::EntryOverhead);

    TPacketQueue::TEntryKind kind;
    // With block false, Get returns 1 for an entry and 0 when the queue is empty; the taken packet
    // gets its 100 bytes back.
    ASSERT_EQ(queue.Get(p, &kind, false), 1);
    EXPECT_EQ(kind, TPacketQueue::ekPacket);
    EXPECT_EQ(p->size, 100);
    ASSERT_EQ(queue.Get(p, &kind, false), 1);
    EXPECT_EQ(kind, TPacketQueue::ekFlush);
    // The end entry comes out as an empty packet, with no data, tagged with the stream index given
    // to PutEnd.
    ASSERT_EQ(queue.Get(p, &kind, false), 1);
    EXPECT_EQ(kind, TPacketQueue::ekPacket);
    EXPECT_EQ(p->data, nullptr);
    EXPECT_EQ(p->stream_index, 3);
    EXPECT_EQ(queue.Get(p, &kind, false), 0);
    EXPECT_EQ(queue.Size(), 0);

    p->size = 10;
    queue.Put(p);
    // Flush drops the queued packet and resets both the count and the byte total to zero.
    queue.Flush();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Size(), 0);
    ff::av_packet_free(&p);
}

TEST_F(PacketQueueTest, KeepsTheOrderWhileItGrows)
{
    TPacketQueue queue;
    AVPacket* p = ff::av_packet_alloc();
    TPacketQueue::TEntryKind kind;
    int next = 0;
    int expected = 0;
    // Taking some first moves the oldest entry off the start of the storage.
    for (int round = 0; round < 3; ++round) {
        // Each round adds 70 and takes 50, so 20, 40, then 60 remain while reading has moved past
        // the start; stream_index carries the sequence number.
        for (int i = 0; i < 70; ++i) {
            ASSERT_TRUE(queue.PutEnd(next++));
        }
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(queue.Get(p, &kind, false), 1);
            ASSERT_EQ(p->stream_index, expected++);
        }
    }
    // Draining the last 60 must continue the sequence up to next, 210.
    while (queue.Get(p, &kind, false) == 1) {
        ASSERT_EQ(p->stream_index, expected++);
    }
    EXPECT_EQ(expected, next);
    ff::av_packet_free(&p);
}

TEST_F(PacketQueueTest, AbortWakesAWaitingReader)
{
    TPacketQueue queue;
    // The reader blocks in Get with block true on an empty queue.
    auto reader = std::async(std::launch::async, [&] {
        AVPacket* p = ff::av_packet_alloc();
        TPacketQueue::TEntryKind kind;
        const int rc = queue.Get(p, &kind, true);
        ff::av_packet_free(&p);
        return rc;
    });
    // Still running after 50 ms shows the reader is waiting rather than returning.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    queue.Abort();
    // Abort releases the blocked Get with -1, and afterwards further puts are refused.
    EXPECT_EQ(reader.get(), -1);
    EXPECT_TRUE(queue.Aborted());
    EXPECT_FALSE(queue.PutFlush());
}

// A colour in ARGB and the YUVA value the conversion must give for it.
struct TColourCase {
    const char* Name;
    std::uint32_t Argb;
    std::uint32_t Ayuv;
};

// Names the case in test listings.
void PrintTo(const TColourCase& c, std::ostream* os) { *os << c.Name; }

// In every case the top byte, the alpha, is the same on both sides.
const TColourCase ColourCases[] = {
    {"OpaqueWhite", 0xFFFFFFFF, 0xFFEB8080}, {"OpaqueBlack", 0xFF000000, 0xFF108080},
    {"Red", 0xFFFF0000, 0xFF515AF0},         {"Green", 0x80008000, 0x80515B51},
    {"Blue", 0x000000FF, 0x0029F06E},
};

class SubtitleColourTest : public ::testing::TestWithParam<TColourCase> {};

TEST_P(SubtitleColourTest, ConvertsToStudioRangeYuvKeepingAlpha)
{
    // On a mismatch the actual value is printed in hex for comparison with the table.
    EXPECT_EQ(RGBAToYUVA(GetParam().Argb), GetParam().Ayuv) << std::hex << RGBAToYUVA(GetParam().Argb);
}

// The name lambda turns each case's Name into the instance's name.
INSTANTIATE_TEST_SUITE_P(Colours, SubtitleColourTest, ::testing::ValuesIn(ColourCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SubtitleBlendTest, BlendsTheRectangleAndClipsIt)
{
    TOverlay picture;
    ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet));
    // A 16 x 8 picture; the checks below read its untouched luma as 16.
    ASSERT_TRUE(picture.Allocate(16, 8));
    // Index 0 transparent, 1 opaque white, 2 half-transparent white.
    std::uint32_t palette[4] = {0x00FFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0};
    // Only the three entries the rectangle uses (nb_colors 3) are converted before rect.data[1]
    // points at the palette.
    PaletteToYUVA(palette, 3);
    // A 6 x 4 index bitmap, all opaque white except the first two pixels of row 0.
    std::vector<std::uint8_t> indexes(6 * 4, 1);
    indexes[0] = 0;
    indexes[1] = 2;
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    // The rectangle spans columns 12 to 17 and rows 2 to 5 of the picture.
    rect.x = 12;
    rect.y = 2;
    rect.w = 6; // 2 columns stick out of the picture
    rect.h = 4;
    rect.nb_colors = 3;
    rect.data[0] = indexes.data();
    // Index rows are packed: one byte per pixel, stride equal to the width.
    rect.linesize[0] = 6;
    // data[1] carries the palette, as in FFmpeg's bitmap subtitle rectangles.
    rect.data[1] = reinterpret_cast<std::uint8_t*>(palette);
    BlendSubtitleRect(picture.Planes, picture.Pitches, picture.Width, picture.Height, rect);
    // Reads luma through the plane's pitch, which may be wider than the picture.
    auto y = [&](int px, int py) { return picture.Planes[0][py * picture.Pitches[0] + px]; };
    EXPECT_EQ(y(12, 2), 16) << "transparent";
    // Alpha 0x80 is 128 of 255: (16*127 + 235*128) / 255 = 32112 / 255, about 125.9, so either
    // rounding passes.
    EXPECT_NEAR(y(13, 2), (16 * 127 + 235 * 128) / 255, 1) << "half";
    EXPECT_EQ(y(14, 3), 235);
    // Column 15, row 5 is the last rectangle pixel inside the picture and is still blended:
    // clipping keeps the visible part.
    EXPECT_EQ(y(15, 5), 235);
    EXPECT_EQ(y(11, 3), 16) << "left of the rectangle";
    EXPECT_EQ(y(14, 6), 16) << "below the rectangle";
    // White leaves the colour planes neutral.
    EXPECT_EQ(picture.Planes[1][1 * picture.Pitches[1] + 7], 128);
}

TEST(WaveformTest, DrawsBarsFromEachBandsCentre)
{
    ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet));
    TOverlay area;
    ASSERT_TRUE(area.Allocate(8, 40));
    // Samples are interleaved left, right; everything outside the written range is silence.
    std::vector<std::int16_t> ring(SampleArraySize, 0);
    // Stereo: the left channel at +half scale, the right at -full scale, from index 100.
    for (int i = 0; i < 8; ++i) {
        // Eight sample pairs, one for each column of the 8-wide area.
        ring[static_cast<size_t>(100 + 2 * i)] = 16384;
        ring[static_cast<size_t>(101 + 2 * i)] = -32768;
    }
    // Starts at sample index 100 with 2 channels.
    DrawWaveform(ring.data(), 100, 2, area);
    // Bands of 20 rows, centre lines at 10 and 30, full scale 20 * 9 / 20 = 9 rows.
    auto column = [&](int x) {
        std::string c;
        for (int row = 0; row < 40; ++row) {
            c += area.Planes[0][row * area.Pitches[0] + x] > 200 ? '#' : '.';
        }
        return c;
    };
    // Left: 4 rows down from row 10; separator at 20; right: 9 rows up to row 30.
    EXPECT_EQ(column(3), std::string("..........####......##########.........."));
}

TEST(WaveformTest, TriggerFindsAFallingZeroCrossing)
{
    std::vector<std::int16_t> ring(SampleArraySize, 0);
    // A mono sine of 32 samples per period, crossing zero between samples.
    for (int i = 0; i < 3000; ++i) {
        // The half-sample offset keeps every sample off zero: positive for i mod 32 in 0..15,
        // negative in 16..31.
        ring[static_cast<size_t>(i)] = static_cast<std::int16_t>(10000 * std::sin((i + 0.5) * 2 * M_PI / 32));
    }
    // Searching from index 2000 of a mono ring, the start comes back at or before 2000.
    const int start = WaveformTriggerStart(ring.data(), 2000, 1);
    EXPECT_LE(start, 2000);
    EXPECT_GT(start, 1000);
    // The samples 4 and 5 on change sign, and the trace falls there: the largest drop from
    // the start to 9 samples on.
    EXPECT_GT(ring[static_cast<size_t>(start + 4)], 0);
    EXPECT_LT(ring[static_cast<size_t>(start + 5)], 0);
    // A constant signal has no crossing, and the given start, 77, comes back unchanged.
    EXPECT_EQ(WaveformTriggerStart(std::vector<std::int16_t>(SampleArraySize, 5).data(), 77, 2), 77);
}

} // namespace
} // namespace vek

// The plug-in's pack filter on synthetic DVD packs: of the sound streams only the chosen one
// stays (AC-3 0x80.., DTS 0x88.., LPCM 0xA0.. in private stream 1, MPEG audio 0xC0..); the
// other packets become padding of the same size, so the pack keeps its length and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plugins/dvddec/PackFilter.h"

namespace {

using TPack = std::array<std::uint8_t, dvddec::SectorSize>;

// One PES packet of the synthetic pack: its stream id, its substream (private stream 1 only,
// -1 for none) and its payload size.
struct TPes {
    int StreamId;
    int Substream;
    int Payload;
};

// An MPEG-2 pack header, then the packets (MPEG-2 PES headers with a PTS), then padding to the
// end of the sector. offsets receives where each packet starts.
TPack MakePack(const std::vector<TPes>& packets, std::vector<int>& offsets)
{
    TPack pack{};
    const std::uint8_t header[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
    std::copy(std::begin(header), std::end(header), pack.begin());
    int off = 14;
    offsets.clear();
    for (const TPes& p : packets) {
        offsets.push_back(off);
        const int headerData = 5; // the PTS
        const int length = 3 + headerData + (p.Substream >= 0 ? 1 : 0) + p.Payload;
        pack[off + 0] = 0;
        pack[off + 1] = 0;
        pack[off + 2] = 1;
        pack[off + 3] = static_cast<std::uint8_t>(p.StreamId);
        pack[off + 4] = static_cast<std::uint8_t>(length >> 8);
        pack[off + 5] = static_cast<std::uint8_t>(length & 0xFF);
        pack[off + 6] = 0x81; // MPEG-2, original
        pack[off + 7] = 0x80; // PTS only
        pack[off + 8] = headerData;
        const std::uint8_t pts[5] = {0x21, 0x00, 0x01, 0x00, 0x01};
        std::copy(std::begin(pts), std::end(pts), pack.begin() + off + 9);
        int at = off + 9 + headerData;
        if (p.Substream >= 0) {
            pack[at++] = static_cast<std::uint8_t>(p.Substream);
        }
        for (int i = 0; i < p.Payload; ++i) {
            pack[at + i] = static_cast<std::uint8_t>(0x11 + p.StreamId + i);
        }
        off += 6 + length;
    }
    const int rest = dvddec::SectorSize - off - 6;
    pack[off + 2] = 1;
    pack[off + 3] = 0xBE;
    pack[off + 4] = static_cast<std::uint8_t>(rest >> 8);
    pack[off + 5] = static_cast<std::uint8_t>(rest & 0xFF);
    std::fill(pack.begin() + off + 6, pack.end(), 0xFF);
    return pack;
}

// Video, AC-3 0x80 and 0x81, DTS 0x88, LPCM 0xA0, a subpicture 0x20 and MPEG audio 0xC0.
const std::vector<TPes> kPackets = {
    {0xE0, -1, 200}, {0xBD, 0x80, 150}, {0xBD, 0x81, 150}, {0xBD, 0x88, 120},
    {0xBD, 0xA0, 160}, {0xBD, 0x20, 100}, {0xC0, -1, 140},
};

// Whether packet k is what a selection keeps: the video always, sound and subpictures only
// when chosen.
bool Kept(const TPes& p, const dvddec::TStreamSelection& selection)
{
    if (p.StreamId == 0xE0) {
        return true;
    }
    const int stream = p.StreamId == 0xBD ? p.Substream : p.StreamId;
    return stream == selection.AudioID || stream == selection.SubtitleID;
}

TEST(PackFilterTest, KeepsOnlyTheChosenSoundStream)
{
    const dvddec::TStreamSelection selections[] = {
        {0x80, 0}, {0x81, 0x20}, {0x88, 0}, {0xA0, 0}, {0xC0, 0x20}, {0, 0},
    };
    for (const dvddec::TStreamSelection& selection : selections) {
        SCOPED_TRACE("audio " + std::to_string(selection.AudioID) + " subtitle " + std::to_string(selection.SubtitleID));
        std::vector<int> offsets;
        TPack pack = MakePack(kPackets, offsets);
        const TPack original = pack;
        EXPECT_EQ(dvddec::FilterPack(pack.data(), selection), dvddec::TPackState::Clear);
        // The pack header and every length stay; a packet is either untouched or padding.
        EXPECT_TRUE(std::equal(pack.begin(), pack.begin() + 14, original.begin()));
        for (size_t k = 0; k < kPackets.size(); ++k) {
            SCOPED_TRACE("packet " + std::to_string(k));
            const int off = offsets[k];
            const int length = (original[off + 4] << 8) | original[off + 5];
            EXPECT_EQ(pack[off + 4], original[off + 4]);
            EXPECT_EQ(pack[off + 5], original[off + 5]);
            if (Kept(kPackets[k], selection)) {
                EXPECT_TRUE(std::equal(pack.begin() + off, pack.begin() + off + 6 + length, original.begin() + off));
            } else {
                EXPECT_EQ(pack[off + 3], 0xBE);
                EXPECT_TRUE(std::all_of(pack.begin() + off + 6, pack.begin() + off + 6 + length,
                                        [](std::uint8_t b) { return b == 0xFF; }));
            }
        }

        // What the plug-in hands on as the chosen stream's packets.
        dvddec::TChosenPacket chosen[dvddec::MaxChosenPackets];
        const int count = dvddec::ChosenPackets(original.data(), selection, chosen, dvddec::MaxChosenPackets);
        int expected = 0;
        for (size_t k = 0; k < kPackets.size(); ++k) {
            if (kPackets[k].StreamId != 0xE0 && Kept(kPackets[k], selection)) {
                ASSERT_LT(expected, count);
                EXPECT_EQ(chosen[expected].Offset, offsets[k]);
                ++expected;
            }
        }
        EXPECT_EQ(count, expected);
    }
}

// A sound packet cut from the middle of its stream: an MPEG-2 PES header with a PTS, for
// AC-3 the substream header (id, frame count, pointer to the first frame), then `tail` bytes
// that end an earlier frame, then frames of `frameBytes` bytes from there to the packet's end
// (each starting with the codec's sync bytes). Padding fills the sector. Returns the frames'
// first byte's offset.
int MakeCutSoundPack(TPack& pack, bool ac3, int tail, int frameBytes)
{
    pack.fill(0);
    const std::uint8_t header[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
    std::copy(std::begin(header), std::end(header), pack.begin());
    constexpr int Offset = 14;
    constexpr int Payload = 1900;
    const int length = 3 + 5 + Payload;
    pack[Offset + 2] = 1;
    pack[Offset + 3] = ac3 ? 0xBD : 0xC0;
    pack[Offset + 4] = static_cast<std::uint8_t>(length >> 8);
    pack[Offset + 5] = static_cast<std::uint8_t>(length & 0xFF);
    pack[Offset + 6] = 0x81;
    pack[Offset + 7] = 0x80;
    pack[Offset + 8] = 5;
    const std::uint8_t pts[5] = {0x21, 0x00, 0x05, 0xBF, 0x21}; // 1 s
    std::copy(std::begin(pts), std::end(pts), pack.begin() + Offset + 9);
    int at = Offset + 14;
    if (ac3) {
        pack[at] = 0x80;
        pack[at + 1] = 2;
        pack[at + 2] = static_cast<std::uint8_t>((tail + 1) >> 8);
        pack[at + 3] = static_cast<std::uint8_t>((tail + 1) & 0xFF);
        at += 4;
    }
    const int end = Offset + 6 + length;
    for (int i = at; i < end; ++i) {
        pack[i] = static_cast<std::uint8_t>(0x20 + i % 0x50); // never a sync byte
    }
    const int frames = at + tail;
    for (int f = frames; f < end; f += frameBytes) {
        if (ac3) {
            pack[f] = 0x0B;
            if (f + 1 < end) {
                pack[f + 1] = 0x77;
            }
        } else if (f + 3 < end) {
            // MPEG-1 layer II, no CRC, 192 kbit/s, 48 kHz: 576 bytes a frame.
            pack[f] = 0xFF;
            pack[f + 1] = 0xFD;
            pack[f + 2] = 0xA4;
            pack[f + 3] = 0x00;
        }
    }
    const int rest = dvddec::SectorSize - end - 6;
    pack[end + 2] = 1;
    pack[end + 3] = 0xBE;
    pack[end + 4] = static_cast<std::uint8_t>(rest >> 8);
    pack[end + 5] = static_cast<std::uint8_t>(rest & 0xFF);
    std::fill(pack.begin() + end + 6, pack.end(), 0xFF);
    return frames;
}

struct TTailCase {
    const char* Name;
    bool Ac3;
    int Tail;
};

void PrintTo(const TTailCase& c, std::ostream* os) { *os << c.Name; }

class PackFilterTail : public testing::TestWithParam<TTailCase> {};

TEST_P(PackFilterTail, FirstKeptSoundPacketStartsWithItsStampedFrame)
{
    const TTailCase& c = GetParam();
    TPack pack;
    const int frames = MakeCutSoundPack(pack, c.Ac3, c.Tail, c.Ac3 ? 768 : 576);
    const TPack original = pack;
    EXPECT_EQ(dvddec::DropFrameTail(pack.data(), 14), c.Tail);
    // The pack keeps its size and the frames their places; the packet keeps its time stamp
    // and now starts with the first frame, every byte before it being padding or stuffing.
    EXPECT_TRUE(std::equal(pack.begin() + frames, pack.end(), original.begin() + frames));
    const dvddec::TStreamSelection selection{c.Ac3 ? 0x80 : 0xC0, 0};
    dvddec::TChosenPacket chosen[dvddec::MaxChosenPackets];
    ASSERT_EQ(dvddec::ChosenPackets(pack.data(), selection, chosen, dvddec::MaxChosenPackets), 1);
    EXPECT_EQ(chosen[0].Pts, 90000);
    const int off = chosen[0].Offset;
    const int data = off + 9 + pack[off + 8] + (c.Ac3 ? 4 : 0);
    EXPECT_EQ(data, frames);
    const int length = (pack[off + 4] << 8) | pack[off + 5];
    EXPECT_EQ(off + 6 + length, 14 + 6 + 3 + 5 + 1900) << "the packet still ends where it ended";
    if (c.Ac3) {
        EXPECT_EQ(pack[data - 4], 0x80);
        EXPECT_EQ(pack[data - 3], 2) << "frames starting in the packet";
        EXPECT_EQ((pack[data - 2] << 8) | pack[data - 1], 1) << "the first frame follows the pointer";
    }
    if (c.Tail >= 6) {
        EXPECT_EQ(pack[14 + 3], 0xBE);
        EXPECT_EQ(14 + 6 + ((pack[14 + 4] << 8) | pack[14 + 5]), off);
        EXPECT_TRUE(std::all_of(pack.begin() + 14 + 6, pack.begin() + off, [](std::uint8_t b) { return b == 0xFF; }));
    } else {
        EXPECT_EQ(off, 14);
        EXPECT_TRUE(std::all_of(pack.begin() + off + 14, pack.begin() + off + 14 + c.Tail,
                                [](std::uint8_t b) { return b == 0xFF; }))
            << "stuffing after the time stamp";
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, PackFilterTail,
                         testing::Values(TTailCase{"Ac3Aligned", true, 0}, TTailCase{"Ac3ShortTail", true, 3},
                                         TTailCase{"Ac3Tail", true, 308}, TTailCase{"MpegAligned", false, 0},
                                         TTailCase{"MpegShortTail", false, 5}, TTailCase{"MpegTail", false, 250}),
                         [](const testing::TestParamInfo<TTailCase>& info) { return std::string(info.param.Name); });

} // namespace

// The plug-in's pack filter on synthetic DVD packs: of the sound streams only the chosen one
// stays (AC-3 0x80.., DTS 0x88.., LPCM 0xA0.. in private stream 1, MPEG audio 0xC0..); the
// other packets become padding of the same size, so the pack keeps its length and layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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

} // namespace

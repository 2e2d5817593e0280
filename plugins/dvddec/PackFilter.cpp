/*
 * Inspects and rewrites single SectorSize-byte program stream packs in place. Each routine skips
 * the pack header and walks the PES packets after it, reading each packet's stream id and length,
 * plus the substream byte and PTS where an MPEG-2 PES header is present. FilterPack pads out
 * unselected audio and subtitle packets and reports scrambling bits. ChosenPackets and
 * SubstreamPayload locate the selected packets' data, while PadPictureAndSubtitle, DropFrameTail
 * and AppendVideoPayload rewrite or copy parts of a pack. VobuStartPts and VobuEndPts read times
 * from the navigation packet. A walk stops at a byte that is not a start code, at the program end
 * code, or at a packet running past the sector.
 */
#include "plugins/dvddec/PackFilter.h"

#include <cstring>

namespace dvddec {

namespace {

constexpr std::uint8_t PaddingStream = 0xBE;

bool IsStartCode(const std::uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 1; }

// Bytes of the pack header, 0 when the sector does not start with one.
int PackHeaderSize(const std::uint8_t* pack)
{
    if (!IsStartCode(pack) || pack[3] != 0xBA) {
        return 0;
    }
    // The MPEG-2 header is 14 bytes plus the stuffing count in the low three bits of byte 13; for
    // example 0xFA there gives 14 + 2 = 16.
    if ((pack[4] & 0xC0) == 0x40) { // MPEG-2
        return 14 + (pack[13] & 0x07);
    }
    if ((pack[4] & 0xF0) == 0x20) { // MPEG-1
        return 12;
    }
    return 0;
}

// MPEG audio ids and private stream 1 substreams 0x80–0x8F and 0xA0–0xAF survive only as the
// selected audio id, and substreams 0x20–0x3F only as the selected subtitle id. A private stream 1
// packet whose substream could not be read (-1) is kept.
bool Keep(int streamId, int substream, const TStreamSelection& sel)
{
    if (streamId >= 0xC0 && streamId <= 0xDF) {
        return streamId == sel.AudioID;
    }
    if (streamId == 0xBD && substream >= 0) {
        if (substream >= 0x20 && substream <= 0x3F) {
            return substream == sel.SubtitleID;
        }
        if ((substream >= 0x80 && substream <= 0x8F) || (substream >= 0xA0 && substream <= 0xAF)) {
            return substream == sel.AudioID;
        }
    }
    return true; // video, navigation, padding, system headers and anything unknown
}

bool HasMpeg2PesHeader(int streamId)
{
    // These ids carry the MPEG-2 PES header with flag and header-length bytes; private stream 2
    // (0xBF) and padding do not.
    return streamId == 0xBD || (streamId >= 0xC0 && streamId <= 0xEF);
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// One PES packet as the walk over a pack sees it.
struct TPes {
    int Offset = 0;
    int StreamId = 0;
    int Length = 0;     // bytes after the 6-byte start code and length field
    int Substream = -1; // private stream 1 and 2: the first payload byte
    std::int64_t Pts = -1;
};

// Calls visit(pes) for each PES packet of a pack; stops when it returns false.
template <typename TVisit> void WalkPack(const std::uint8_t* pack, TVisit visit)
{
    int off = PackHeaderSize(pack);
    if (off == 0) {
        return;
    }
    // off + 6 keeps the start code and length field inside the sector before they are read.
    while (off + 6 <= SectorSize && IsStartCode(pack + off)) {
        TPes pes;
        pes.Offset = off;
        pes.StreamId = pack[off + 3];
        if (pes.StreamId == 0xB9) {
            break; // program end
        }
        pes.Length = (pack[off + 4] << 8) | pack[off + 5];
        const int end = off + 6 + pes.Length;
        if (end > SectorSize) {
            break;
        }
        // Byte 6 & 0xC0 == 0x80 marks an MPEG-2 PES header, whose byte 8 holds the header data
        // length, so the payload starts at off + 9 plus that length.
        if (HasMpeg2PesHeader(pes.StreamId) && pes.Length >= 3 && (pack[off + 6] & 0xC0) == 0x80) {
            const int subOffset = off + 9 + pack[off + 8];
            if (pes.StreamId == 0xBD && subOffset < end) {
                pes.Substream = pack[subOffset];
            }
            const std::uint8_t* p = pack + off + 9;
            // The PTS is read only when its flag is set and five header bytes exist; the shifts
            // gather 3 + 8 + 7 + 8 + 7 = 33 bits, dropping marker bits.
            if ((pack[off + 7] & 0x80) && pack[off + 8] >= 5 && off + 14 <= end) {
                pes.Pts = (static_cast<std::int64_t>((p[0] >> 1) & 0x07) << 30) | (static_cast<std::int64_t>(p[1]) << 22) |
                          (static_cast<std::int64_t>(p[2] >> 1) << 15) | (static_cast<std::int64_t>(p[3]) << 7) | (p[4] >> 1);
            }
        } else if (pes.StreamId == 0xBF && pes.Length >= 1) {
            // Private stream 2 has no MPEG-2 header, so its first payload byte is the substream.
            pes.Substream = pack[off + 6];
        }
        if (!visit(pes)) {
            return;
        }
        off = end;
    }
}

} // namespace

TPackState FilterPack(std::uint8_t* pack, const TStreamSelection& selection)
{
    TPackState state = TPackState::Clear;
    int off = PackHeaderSize(pack);
    if (off == 0) {
        return state;
    }
    while (off + 6 <= SectorSize && IsStartCode(pack + off)) {
        const int streamId = pack[off + 3];
        if (streamId == 0xB9) {
            break; // program end
        }
        const int length = (pack[off + 4] << 8) | pack[off + 5];
        const int end = off + 6 + length;
        if (end > SectorSize) {
            break;
        }
        int substream = -1;
        // The scrambling-control bits (byte 6 & 0x30) mark the whole pack Scrambled, even when the
        // packet carrying them is then padded out.
        if (HasMpeg2PesHeader(streamId) && length >= 3 && (pack[off + 6] & 0xC0) == 0x80) {
            if (pack[off + 6] & 0x30) {
                state = TPackState::Scrambled;
            }
            const int subOffset = off + 9 + pack[off + 8];
            if (streamId == 0xBD && subOffset < end) {
                substream = pack[subOffset];
            }
        }
        if (!Keep(streamId, substream, selection)) {
            // The length is kept, so every following packet stays at its offset.
            PadPacket(pack, off);
        }
        off = end;
    }
    return state;
}

int ChosenPackets(const std::uint8_t* pack, const TStreamSelection& selection, TChosenPacket* out, int capacity)
{
    int count = 0;
    WalkPack(pack, [&](const TPes& pes) {
        int stream = 0;
        // Only MPEG audio ids or private stream 1 substreams can match; stream must be positive,
        // so video, navigation and unreadable substreams (-1) are skipped.
        if (pes.StreamId >= 0xC0 && pes.StreamId <= 0xDF) {
            stream = pes.StreamId;
        } else if (pes.StreamId == 0xBD) {
            stream = pes.Substream;
        }
        if (stream > 0 && (stream == selection.AudioID || stream == selection.SubtitleID)) {
            out[count++] = TChosenPacket{pes.Offset, stream, pes.Pts};
        }
        // The walk stops as soon as count reaches capacity.
        return count < capacity;
    });
    return count;
}

bool SubstreamPayload(const std::uint8_t* pack, int offset, int& start, int& size)
{
    if (offset < 0 || offset + 9 > SectorSize || !IsStartCode(pack + offset) || pack[offset + 3] != 0xBD) {
        return false;
    }
    const int end = offset + 6 + ((pack[offset + 4] << 8) | pack[offset + 5]);
    // The substream id byte is skipped too; for example offset 14 with header length 5 gives start
    // 14 + 9 + 5 + 1 = 29.
    start = offset + 9 + pack[offset + 8] + 1;
    if ((pack[offset + 6] & 0xC0) != 0x80 || end > SectorSize || start > end) {
        return false;
    }
    size = end - start;
    return true;
}

void PadPictureAndSubtitle(std::uint8_t* pack)
{
    // Each packet takes at least 6 bytes of the sector, so SectorSize / 6 slots hold every packet
    // the walk reports. Padding happens after the walk.
    int offsets[SectorSize / 6];
    int count = 0;
    WalkPack(pack, [&](const TPes& pes) {
        const bool video = pes.StreamId >= 0xE0 && pes.StreamId <= 0xEF;
        const bool subpicture = pes.StreamId == 0xBD && pes.Substream >= 0x20 && pes.Substream <= 0x3F;
        if (video || subpicture) {
            offsets[count++] = pes.Offset;
        }
        return true;
    });
    for (int i = 0; i < count; ++i) {
        PadPacket(pack, offsets[i]);
    }
}

void PadPacket(std::uint8_t* pack, int offset)
{
    // Only the stream id and payload change; the length stays, so the pack's layout is unchanged.
    // The offset must name a packet that lies inside the sector.
    const int length = (pack[offset + 4] << 8) | pack[offset + 5];
    pack[offset + 3] = PaddingStream;
    std::memset(pack + offset + 6, 0xFF, static_cast<size_t>(length));
}

void AppendVideoPayload(const std::uint8_t* pack, std::vector<std::uint8_t>& out)
{
    WalkPack(pack, [&](const TPes& pes) {
        // Only MPEG-2 video packets count; their PES headers are skipped, so consecutive packs
        // join into one elementary stream.
        if (pes.StreamId >= 0xE0 && pes.StreamId <= 0xEF && pes.Length >= 3 && (pack[pes.Offset + 6] & 0xC0) == 0x80) {
            const int begin = pes.Offset + 9 + pack[pes.Offset + 8];
            const int end = pes.Offset + 6 + pes.Length;
            if (begin < end) {
                out.insert(out.end(), pack + begin, pack + end);
            }
        }
        return true;
    });
}

namespace {

// Bytes of the MPEG audio frame whose header starts at p, 0 when p holds no valid header.
int MpegAudioFrameBytes(const std::uint8_t* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return 0;
    }
    const int version = (p[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = 4 - ((p[1] >> 1) & 3); // 1, 2, 3; 4: reserved
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Free-format (bitrate index 0), reserved values and the reserved version 1 are refused, since
    // no size follows from them.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return 0;
    }
    static const short kbits[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
    };
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const long bitrate = kbits[table][bitrateIndex] * 1000L;
    // For example, MPEG-1 layer II at 192 kbit/s and 48000 Hz gives 144 * 192000 / 48000 = 576
    // bytes, plus the padding bit.
    const long rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (p[2] >> 1) & 1;
    if (layer == 1) {
        return static_cast<int>((12 * bitrate / rate + padding) * 4);
    }
    const int factor = layer == 3 && !mpeg1 ? 72 : 144;
    return static_cast<int>(factor * bitrate / rate + padding);
}

// Offset in [from, end) of the first MPEG audio frame header that the next frame's header
// confirms (where that one lies within the packet), or -1.
int FirstMpegAudioFrame(const std::uint8_t* pack, int from, int end)
{
    for (int at = from; at + 4 <= end; ++at) {
        const int bytes = MpegAudioFrameBytes(pack + at);
        // Invalid headers give 0, and a frame of 4 bytes or fewer cannot lead to another header.
        if (bytes <= 4) {
            continue;
        }
        const int next = at + bytes;
        // A candidate counts when its successor would start past the packet, leaving nothing to
        // confirm. Otherwise the next header must be valid and agree in byte 1 except its lowest
        // bit, and in byte 2's sample-rate bits.
        if (next + 4 > end ||
            (MpegAudioFrameBytes(pack + next) > 0 && (pack[next + 1] & 0xFE) == (pack[at + 1] & 0xFE) &&
             ((pack[next + 2] ^ pack[at + 2]) & 0x0C) == 0)) {
            return at;
        }
    }
    return -1;
}

} // namespace

// Removes the bytes before the packet's first whole audio frame and returns their count, 0 when
// nothing changed. For private substreams 0x80–0x8F the substream header's first-frame pointer
// gives the count; for MPEG audio FirstMpegAudioFrame finds it.
int DropFrameTail(std::uint8_t* pack, int offset)
{
    const int streamId = pack[offset + 3];
    const int length = (pack[offset + 4] << 8) | pack[offset + 5];
    const int end = offset + 6 + length;
    if (end > SectorSize || length < 3 || (pack[offset + 6] & 0xC0) != 0x80) {
        return 0;
    }
    const int headerEnd = offset + 9 + pack[offset + 8];
    int subHeader = 0; // private stream 1: substream id, frame count, first frame pointer
    int tail = 0;
    if (streamId == 0xBD && headerEnd + 4 <= end && pack[headerEnd] >= 0x80 && pack[headerEnd] <= 0x8F) {
        subHeader = 4;
        // Pointer 1 means the frame starts right after the 4-byte header, so pointer 101 drops 100
        // bytes. A frame count or pointer of 0 leaves the packet as it is.
        const int pointer = (pack[headerEnd + 2] << 8) | pack[headerEnd + 3]; // 1: right after it
        if (pack[headerEnd + 1] == 0 || pointer == 0) {
            return 0;
        }
        tail = pointer - 1;
    } else if (streamId >= 0xC0 && streamId <= 0xDF) {
        const int first = FirstMpegAudioFrame(pack, headerEnd, end);
        tail = first < 0 ? 0 : first - headerEnd;
    }
    const int data = headerEnd + subHeader;
    // A tail reaching the packet's end would leave no frame data, so nothing changes.
    if (tail <= 0 || data + tail >= end) {
        return 0;
    }
    int newSubHeader = 0;
    if (tail < 6) {
        // Too few for a padding packet: stuffing at the end of the PES header.
        if (pack[offset + 8] + tail > 255) {
            // A padding packet needs 6 bytes, so a shorter tail becomes 0xFF stuffing after the
            // PES header; the one-byte header length cannot pass 255.
            return 0;
        }
        std::memmove(pack + headerEnd + tail, pack + headerEnd, static_cast<size_t>(subHeader));
        std::memset(pack + headerEnd, 0xFF, static_cast<size_t>(tail));
        pack[offset + 8] = static_cast<std::uint8_t>(pack[offset + 8] + tail);
        newSubHeader = headerEnd + tail;
    } else {
        // The packet's headers move up to its first frame; a padding packet takes their place.
        std::memmove(pack + offset + tail, pack + offset, static_cast<size_t>(data - offset));
        // For example, tail 100 with length 2000 leaves a 1900-byte packet, preceded by a padding
        // packet with 94 payload bytes, so the pack's total size is unchanged.
        const int shorter = length - tail;
        pack[offset + tail + 4] = static_cast<std::uint8_t>(shorter >> 8);
        pack[offset + tail + 5] = static_cast<std::uint8_t>(shorter & 0xFF);
        const int padding = tail - 6;
        pack[offset + 0] = 0;
        pack[offset + 1] = 0;
        pack[offset + 2] = 1;
        pack[offset + 3] = PaddingStream;
        pack[offset + 4] = static_cast<std::uint8_t>(padding >> 8);
        pack[offset + 5] = static_cast<std::uint8_t>(padding & 0xFF);
        std::memset(pack + offset + 6, 0xFF, static_cast<size_t>(padding));
        newSubHeader = headerEnd + tail;
    }
    // The moved substream header now sits at headerEnd + tail, and its pointer becomes 1 because
    // the first frame follows it directly.
    if (subHeader > 0) {
        pack[newSubHeader + 2] = 0;
        pack[newSubHeader + 3] = 1;
    }
    return tail;
}

namespace {

// A time of the PCI_GI of a navigation pack: nv_pck_lbn, vobu_cat, zero, vobu_uop_ctl, then
// vobu_s_ptm at byte 12 and vobu_e_ptm at byte 16.
std::int64_t NavigationTime(const std::uint8_t* pack, int offset)
{
    std::int64_t pts = -1;
    // Finds the first private stream 2 packet with substream 0 and reads the big-endian 32-bit
    // value offset bytes after that substream byte. It gives -1 when there is no such packet or
    // the packet is too short.
    WalkPack(pack, [&](const TPes& pes) {
        if (pes.StreamId == 0xBF && pes.Substream == 0x00) {
            if (pes.Length >= 1 + offset + 4) {
                pts = BigEndian32(pack + pes.Offset + 7 + offset);
            }
            return false;
        }
        return true;
    });
    return pts;
}

} // namespace

std::int64_t VobuStartPts(const std::uint8_t* pack) { return NavigationTime(pack, 12); }

std::int64_t VobuEndPts(const std::uint8_t* pack) { return NavigationTime(pack, 16); }

} // namespace dvddec

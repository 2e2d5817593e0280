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
    if ((pack[4] & 0xC0) == 0x40) { // MPEG-2
        return 14 + (pack[13] & 0x07);
    }
    if ((pack[4] & 0xF0) == 0x20) { // MPEG-1
        return 12;
    }
    return 0;
}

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
        if (HasMpeg2PesHeader(pes.StreamId) && pes.Length >= 3 && (pack[off + 6] & 0xC0) == 0x80) {
            const int subOffset = off + 9 + pack[off + 8];
            if (pes.StreamId == 0xBD && subOffset < end) {
                pes.Substream = pack[subOffset];
            }
            const std::uint8_t* p = pack + off + 9;
            if ((pack[off + 7] & 0x80) && pack[off + 8] >= 5 && off + 14 <= end) {
                pes.Pts = (static_cast<std::int64_t>((p[0] >> 1) & 0x07) << 30) | (static_cast<std::int64_t>(p[1]) << 22) |
                          (static_cast<std::int64_t>(p[2] >> 1) << 15) | (static_cast<std::int64_t>(p[3]) << 7) | (p[4] >> 1);
            }
        } else if (pes.StreamId == 0xBF && pes.Length >= 1) {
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
        if (pes.StreamId >= 0xC0 && pes.StreamId <= 0xDF) {
            stream = pes.StreamId;
        } else if (pes.StreamId == 0xBD) {
            stream = pes.Substream;
        }
        if (stream > 0 && (stream == selection.AudioID || stream == selection.SubtitleID)) {
            out[count++] = TChosenPacket{pes.Offset, stream, pes.Pts};
        }
        return count < capacity;
    });
    return count;
}

void PadPictureAndSubtitle(std::uint8_t* pack)
{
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
    const int length = (pack[offset + 4] << 8) | pack[offset + 5];
    pack[offset + 3] = PaddingStream;
    std::memset(pack + offset + 6, 0xFF, static_cast<size_t>(length));
}

void AppendVideoPayload(const std::uint8_t* pack, std::vector<std::uint8_t>& out)
{
    WalkPack(pack, [&](const TPes& pes) {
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

std::int64_t VobuStartPts(const std::uint8_t* pack)
{
    // PCI_GI: nv_pck_lbn, vobu_cat, zero, vobu_uop_ctl, then vobu_s_ptm at byte 12.
    constexpr int StartPtmOffset = 12;
    std::int64_t pts = -1;
    WalkPack(pack, [&](const TPes& pes) {
        if (pes.StreamId == 0xBF && pes.Substream == 0x00) {
            if (pes.Length >= 1 + StartPtmOffset + 4) {
                pts = BigEndian32(pack + pes.Offset + 7 + StartPtmOffset);
            }
            return false;
        }
        return true;
    });
    return pts;
}

} // namespace dvddec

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
            pack[off + 3] = PaddingStream;
            std::memset(pack + off + 6, 0xFF, static_cast<size_t>(length));
        }
        off = end;
    }
    return state;
}

} // namespace dvddec

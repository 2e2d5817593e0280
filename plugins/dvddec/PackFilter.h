#pragma once
#include <cstdint>
#include <vector>

namespace dvddec {

constexpr int SectorSize = 2048;

// Which elementary streams a delivered pack keeps besides the video.
struct TStreamSelection {
    int AudioID = 0;    // 0x80.., 0x88.., 0xA0.., 0xC0..; 0: none
    int SubtitleID = 0; // 0x20..; 0: none
};

enum class TPackState { Clear, Scrambled };

// Turns the PES packets of the streams not selected into padding packets of the same size,
// so the pack keeps its length and structure. A pack that does not parse is left as it is.
// Scrambled: a PES packet still carries the CSS scrambling bits (not decrypted).
TPackState FilterPack(std::uint8_t* pack, const TStreamSelection& selection);

// A PES packet of the selected audio or subtitle stream inside a pack.
struct TChosenPacket {
    int Offset = 0;        // of its start code in the pack
    int Stream = 0;        // the selection's AudioID or SubtitleID it belongs to
    std::int64_t Pts = -1; // 90 kHz; -1 when the header carries none
};

constexpr int MaxChosenPackets = 64;

// The selected audio and subtitle packets of a pack in order; returns how many were stored.
int ChosenPackets(const std::uint8_t* pack, const TStreamSelection& selection, TChosenPacket* out, int capacity);

// The data of the private-stream-1 packet at offset, after its header and substream byte:
// where it starts in the pack and how many bytes; false when the packet does not parse.
bool SubstreamPayload(const std::uint8_t* pack, int offset, int& start, int& size);

// Turns the video and subpicture packets of a pack into padding: what remains of it is sound.
void PadPictureAndSubtitle(std::uint8_t* pack);

// Turns the PES packet starting at offset into a padding packet of the same size.
void PadPacket(std::uint8_t* pack, int offset);

// Appends the payload bytes of the pack's video PES packets (the elementary stream) to out.
void AppendVideoPayload(const std::uint8_t* pack, std::vector<std::uint8_t>& out);
// A sound packet (AC-3, DTS or MPEG audio) at offset may start with the end of a frame begun
// in an earlier packet; its time stamp belongs to the first frame that starts in it. Where a
// range cuts the earlier packets off, those bytes would reach the demuxer alone with the
// stamp, and every frame after them would be stamped a frame late. They become a padding
// packet of their own (header stuffing when they are too few for one), so the packet starts
// with its stamped frame. Returns the bytes taken out.
int DropFrameTail(std::uint8_t* pack, int offset);

// The start time (vobu_s_ptm, 90 kHz) of the VOBU a navigation pack opens; -1 for other packs.
std::int64_t VobuStartPts(const std::uint8_t* pack);
// The end time (vobu_e_ptm, 90 kHz) of that VOBU; -1 for packs other than navigation packs.
std::int64_t VobuEndPts(const std::uint8_t* pack);

} // namespace dvddec

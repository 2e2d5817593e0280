#pragma once
#include <cstdint>
#include <vector>

namespace dvddec {

// One subpicture unit of a DVD subtitle stream: its bytes (the size field first) and the
// time stamp (90 kHz) of the packet that opened it.
struct TSubpictureUnit {
    std::int64_t Pts = 0;
    std::vector<std::uint8_t> Bytes;
};

// When a unit shows and hides, in 90 kHz ticks after its time stamp. Hide -1: it stays until
// the next unit replaces it. Valid is false for bytes whose control sequences do not parse.
struct TSubpictureTimes {
    std::int64_t Show = 0;
    std::int64_t Hide = -1;
    bool Valid = false;
};

TSubpictureTimes SubpictureTimes(const std::vector<std::uint8_t>& unit);

// Moves the unit's time stamp later to pts and every control sequence's delay earlier by as
// much (none below 0): it then shows from pts what it showed from then on.
void ClipSubpictureStart(TSubpictureUnit& unit, std::int64_t pts);

// Makes the unit hide at pts at the latest: every control sequence due later comes at pts.
void ClipSubpictureEnd(TSubpictureUnit& unit, std::int64_t pts);

// Packs of one sector each that carry the units in order, as private-stream-1 packets of the
// substream (0x20..0x3F), each unit's first packet stamped with its time. Every pack opens
// with packHeader (14 bytes, an MPEG-2 pack header without stuffing).
std::vector<std::uint8_t> SubpicturePacks(const std::vector<TSubpictureUnit>& units, int substream,
                                          const std::uint8_t* packHeader);

} // namespace dvddec

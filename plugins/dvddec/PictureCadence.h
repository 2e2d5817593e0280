#pragma once
#include <cstddef>
#include <cstdint>

#include "plugins/dvddec/TitleLayout.h"

namespace dvddec {

// Display flags of the coded frames in a piece of MPEG-2 elementary stream.
struct TFrameTally {
    int Frames = 0;    // frame pictures, and pairs of field pictures
    int Repeated = 0;  // frames that repeat their first field (3 fields shown)
};

// Reads the picture coding extensions of an elementary stream piece.
TFrameTally TallyFrames(const std::uint8_t* data, std::size_t size);

// What a run of frames is: 0 too few to say, else a DVD_VIDEO_ kind (film, video or mixed).
int KindOfTally(const TFrameTally& tally);

// What the title's pictures are (DVD_VIDEO_ kind), with the frames read, from short runs of
// frames taken at even steps across the title.
struct TTitleCadence {
    int Kind = 0;
    TFrameTally Tally;
};
TTitleCadence ScanTitleCadence(TDvdDisc& disc, const TTitleLayout& layout);

} // namespace dvddec

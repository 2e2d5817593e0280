#pragma once
#include "plugins/dvddec/TitleLayout.h"
#include "plugins/dvddec/dvddec.h"

namespace dvddec {

// What a stream of chapters first..last with the given audio and subtitle delivers: the
// chapter marks from the range's start, the two streams' languages and the title's
// subpicture colours.
TDVDStreamInfo MakeStreamInfo(const TTitleLayout& layout, const TDVDTitleInfo& title, int first, int last, int audioId,
                              int subtitleId);

// A DVD palette entry (0x00YYCrCb, ITU-R BT.601 video range) as 0x00RRGGBB.
std::uint32_t PaletteRgb(std::uint32_t ycrcb);

} // namespace dvddec

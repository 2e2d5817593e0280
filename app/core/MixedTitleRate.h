#pragma once
// One constant rate for a title that mixes film and video sections: the rate of the kind that
// holds most of it, the other sections converted to it (film shown 3:2 at 29.97, or video
// with one frame in five left out at 23.976).
#include <string>

#include "plugins/dvddec/dvddec.h"

namespace vek {

// "24000/1001" when at least half of a mixed NTSC title's frames that the plug-in read are
// film (every other film frame repeats a field), "30000/1001" when most are video; empty for
// other titles (their own rate holds).
std::string MixedTitleFrameRate(const TDVDTitleInfo& info);

} // namespace vek

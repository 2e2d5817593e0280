/*
 * Picks one output rate for a mixed NTSC title by comparing twice its repeated frames (film) with
 * its scanned frames.
 */
#include "app/core/MixedTitleRate.h"

namespace vek {

std::string MixedTitleFrameRate(const TDVDTitleInfo& info)
{
    if (info.FrameRate != 29970 || info.VideoKind != DVD_VIDEO_MIXED || info.ScannedFrames <= 0) {
        return {};
    }
    const long filmFrames = 2L * info.RepeatedFrames;
    return filmFrames * 2 >= info.ScannedFrames ? "24000/1001" : "30000/1001";
}

} // namespace vek

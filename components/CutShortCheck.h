#pragma once
// Whether a media file ends before its container says it does: a download or copy that
// stopped early. Read from the container's own size fields (RIFF, Matroska, MP4/QuickTime
// boxes); formats without them (MPEG program and transport streams) are never reported.
#include <cstdint>
#include <string>

namespace vek {

struct TCutShort {
    bool CutShort = false;
    std::int64_t Announced = 0; // bytes the container announces
    std::int64_t Present = 0;   // bytes the file holds
};

TCutShort CheckCutShort(const std::string& fileName);

} // namespace vek

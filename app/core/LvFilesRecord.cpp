#include "app/core/LvFilesRecord.h"

#include <cmath>
#include <limits>

namespace vek {

TlvFilesRecord TitleRecord(const TDVDTitleInfo& info)
{
    TlvFilesRecord record;
    record.TitleInfo = info;
    // A damaged title table may hold any double: keep the conversion defined.
    const double seconds = std::trunc(info.Duration);
    if (seconds > 0 && seconds <= std::numeric_limits<std::int32_t>::max()) {
        record.DurationSec = static_cast<std::int32_t>(seconds);
    }
    if (info.AudioCount > 0) {
        record.AudioID = info.Audio[0].StreamID;
    }
    if (info.SubtitleCount > 0) {
        record.SubtitleID = info.Subtitle[0].StreamID;
    }
    record.ToChapter = info.ChapterCount;
    return record;
}

} // namespace vek

#include "engine/ContainerTiming.h"

#include <cstring>
#include <initializer_list>

#include "media/FFmpegApi.h"

namespace vek {

bool CountsFromFileStart(const AVOutputFormat* Format)
{
    if (!Format) {
        return false;
    }
    if (Format->flags & AVFMT_NOTIMESTAMPS) {
        return true;
    }
    // Their streams keep no start time of their own: chunks, DIF blocks and Flash frames are
    // counted from the first.
    for (const char* name : {"avi", "amv", "dv", "swf", "avm2", "yuv4mpegpipe"}) {
        if (std::strcmp(Format->name, name) == 0) {
            return true;
        }
    }
    return false;
}

bool HoldsPictures(const AVFormatContext* Output)
{
    for (unsigned i = 0; i < Output->nb_streams; ++i) {
        if (Output->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            return true;
        }
    }
    return false;
}

} // namespace vek

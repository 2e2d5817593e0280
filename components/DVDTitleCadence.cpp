/*
 * Decides whether a DVD title is hard-telecined film by opening it as a library input through its
 * "opendvd:" name, probing its streams and running the engine's cadence reading on its best video
 * stream. NoteTelecinedTitle applies that test only to titles the plug-in reported as 29.97 video.
 */
#include "components/DVDTitleCadence.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "components/DVDPlugIn.h"
#include "engine/SourceCadence.h"
#include "media/CodecLock.h"
#include "media/FFmpegLibraries.h"
#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"

namespace vek {

bool DVDTitleTelecined(const std::string& dvdRoot, int titleIndex)
{
    // Without the converter's libraries nothing can be opened, so the title counts as not
    // telecined.
    if (!FFmpegLoader().Load(ConverterLibSet)) {
        return false;
    }
    // The whole title and no subpicture: only its pictures are looked at.
    const int n = std::snprintf(nullptr, 0, DVDInputNameFormat, dvdRoot.c_str(), titleIndex + 1, 0, 0, -1, 0, 2, 0);
    // The name is measured first, then written into a buffer one byte longer for snprintf's
    // terminator, which resize then drops.
    std::string name(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(name.data(), name.size(), DVDInputNameFormat, dvdRoot.c_str(), titleIndex + 1, 0, 0, -1, 0, 2, 0);
    name.resize(static_cast<size_t>(n));

    AVFormatContext* ic = nullptr;
    if (OpenLibraryInput(&ic, name, nullptr, nullptr) < 0) {
        return false;
    }
    bool telecined = false;
    int found = 0;
    {
        // Stream probing runs while CodecLock is held.
        std::lock_guard lock(CodecLock());
        found = ff::avformat_find_stream_info(ic, nullptr);
    }
    if (found >= 0) {
        const int video = ff::av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            std::deque<TPacketPtr> packets; // read ahead and not wanted here
            telecined = ReadSourceCadence(ic, video, packets, true).Telecined;
        }
    }
    // Reached on every path once the input opened, so it is closed whether or not probing or the
    // video search succeeded.
    CloseLibraryInput(&ic);
    return telecined;
}

void NoteTelecinedTitle(const std::string& dvdRoot, int titleIndex, TDVDTitleInfo& info)
{
    // The && keeps the slow disc read off every title that is not DVD_VIDEO_VIDEO.
    if (info.VideoKind == DVD_VIDEO_VIDEO && DVDTitleTelecined(dvdRoot, titleIndex)) {
        info.VideoKind = DVD_VIDEO_TELECINED;
    }
}

} // namespace vek

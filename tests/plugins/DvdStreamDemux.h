#pragma once
// Demuxes a plug-in stream with the media libraries directly (test-only code links them).
#include <string>
#include <vector>

#include "plugins/dvddec/dvddec.h"

namespace vektest {

struct TDemuxedStream {
    std::string Type;   // "video", "audio", "subtitle", "data"
    int Id = 0;         // the demuxer's stream id: 0x1E0, 0x1C0, 0x20, ...
    std::string Codec;  // "mpeg2video", "mp2", "dvd_subtitle", ...
    int Channels = 0;
};

// One decoded subpicture: its packet's time and when it shows and hides after that.
struct TDemuxedSubtitle {
    double Time = 0.0; // s
    double Show = 0.0; // s after Time
    double Hide = 0.0;
};

struct TDemuxResult {
    std::vector<TDemuxedStream> Streams;
    double VideoSeconds = 0.0; // from the first video packet's start to the last one's end
    double FirstVideo = -1.0;  // earliest video / audio time stamp in seconds; -1: none
    double FirstAudio = -1.0;
    double AudioFrame = 0.0;   // seconds of the first audio packet
    double VideoEnd = -1.0;    // latest end of a video / audio packet in seconds; -1: none
    double AudioEnd = -1.0;
    std::vector<TDemuxedSubtitle> Subtitles; // in packet order
    int Count(const std::string& type) const;
};

// Reads the whole stream through a custom AVIOContext. Throws std::runtime_error.
TDemuxResult DemuxDvdStream(TDVDStream* stream);

} // namespace vektest

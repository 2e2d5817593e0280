#pragma once
// One piece of the output work that the loop's reading and decoding make, in the order they
// make it: the output side (filters, scaling, encoding, muxing, progress) does the pieces in
// that order, on the same thread or on the loop's second stage.
#include <cstdint>
#include <string>

#include "engine/TranscodeTables.h"
#include "media/FFmpegApi.h"

namespace vek {

enum TLoopWorkKind {
    lwFrame,     // a decoded frame for the stream's encoders (Frame)
    lwCopy,      // a packet for the stream's copied outputs (Packet)
    lwSubtitle,  // a decoded subtitle (Subtitle, owned until done)
    lwDrain,     // the stream's decoder is drained: drain its encoders
    lwPacketEnd, // a packet is done: the progress report may be due (FileIndex)
    lwError,     // a packet failed to decode (Text; Fatal: the run ends there)
    lwEnd        // the reading has ended (only between the stages)
};

struct TLoopWork {
    TLoopWorkKind Kind = lwEnd;
    int IstIndex = -1;
    int FileIndex = -1;
    std::int64_t Pts = 0; // the stream's clock (µs) when the piece was made
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    AVSubtitle Subtitle{};
    std::int64_t SubtitleAt = 0; // when the subtitle shows (µs), for burning it in
    bool Fatal = false;
    std::string Text;
};

} // namespace vek

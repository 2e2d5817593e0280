#pragma once
// How the coded frames of a video stream are shown. Film on NTSC discs is coded at the film
// rate, and the pictures' display flags repeat a field of every other frame (3:2 soft
// pulldown) so that players show it at the video rate; the container's rates then tell the
// field rate, not what the frames are.
#include <deque>
#include <vector>

#include "engine/TranscodeTables.h"
#include "media/FFmpegApi.h"

namespace vek {

struct TSourceCadence {
    int StreamIndex = -1;        // the stream it was read from; -1: none read
    int Frames = 0;              // decoded frames looked at
    int Repeated = 0;            // of them, those that show a field twice
    bool Film = false;           // soft pulldown: every other frame repeats a field
    AVRational ShownRate{0, 1};  // the frame rate the display flags show at (the stream header's)
    AVRational CodedRate{0, 1};  // film: the frames' own rate (4/5 of the shown rate)
    // Film woven into the video's fields (hard telecine): two frames in five repeat a field
    // of the frame before, as libavfilter's idet counts them. Only looked for on request.
    bool Telecined = false;
    int RepeatedFields = 0;
};

// Whether frames with that many repeated fields (idet's count) are telecined film.
bool TelecinedFields(int Frames, int RepeatedFields);

// From the decoded frames' repeat_pict (fields shown beyond two) and the stream's rate.
TSourceCadence CadenceOfFrames(const std::vector<int>& RepeatPicts, AVRational ShownRate);

// Decodes the first pictures of stream StreamIndex from packets read ahead of the transcode
// (they stay in Packets, in reading order, for the loop); reads more from ic into Packets
// until enough frames are seen. Only MPEG-2 video carries these flags: other streams give
// StreamIndex -1 and nothing is read.
// DetectTelecine: the frames also go through idet when they are not soft-pulldown film.
TSourceCadence ReadSourceCadence(AVFormatContext* ic, int StreamIndex, std::deque<TPacketPtr>& Packets,
                                 bool DetectTelecine);

} // namespace vek

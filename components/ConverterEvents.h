#pragma once
// The records the converter component hands to its event handlers. A handler gets the
// component's scratch record (or, for OnTerminate in threaded mode, its own copy); it is
// valid only during the call.
#include <cstdint>
#include <string>

#include "platform/Bitmap.h"

namespace vek {

struct TProgressInfo {
    int TaskIndex = -1;
    int FileIndex = -1;           // input of the packet just processed; -1 in a task's final report
    int FrameNumber = -1;         // frames encoded in the first video output; -1 without one
    int FPS = 0;
    float Quality = -1.0f;        // -1 without video or when it is copied
    float BitRate = 0.0f;         // kbit/s
    std::int64_t CurrentSize = 0; // bytes of the first output
    std::int64_t CurrentDuration = 0;
    std::int64_t TotalDuration = -1; // -1 unknown
};
using PProgressInfo = TProgressInfo*;

struct THookInfo {
    int TaskIndex = -1;
    TBitmap* Bitmap = nullptr;    // 24-bit, top-down rows
    int FrameNumber = 0;          // pictures decoded so far, first = 1
    std::int64_t PTS = 0;         // µs, the picture's input time
    bool Update = true;           // in/out: copy the bitmap back into the frame
    bool StopHook = false;        // in/out: no more hooking for this task
};
using PHookInfo = THookInfo*;

struct TPreviewInfo {
    int TaskIndex = -1;
    TBitmap* Bitmap = nullptr;
    int FrameNumber = 0;
    std::int64_t PTS = 0;         // µs, the encoded picture's time
};

struct TTerminateInfo {
    int TaskIndex = -1;           // -1 in the final event of a run
    bool Finished = false;        // ran to its end and was not stopped
    bool ErrorOccurred = false;
    std::string ErrorMessage;
};

} // namespace vek

#pragma once
// What the media probe hands to the application. Every number starts at -1 (nothing
// loaded); a loaded file gives -1 for what it does not know unless a field says otherwise.
#include <cstdint>
#include <string>

namespace vek {

struct TFileStreamInfo {
    std::int64_t StartTime = -1; // µs
    std::int64_t Duration = -1;  // µs
    int BitRate = -1;            // bit/s; 0 when not known
    std::int64_t TimeStamp = -1; // creation time, seconds since 1970; 0 when not known
    int Year = -1;               // 0 when not known
    int Track = -1;              // 0 when not known
    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Comment;
    std::string Album;
    std::string Genre;
};

struct TAudioStreamInfo {
    std::string Language;
    std::string CodecInfo;
    std::int64_t StartTime = -1; // in the stream's time base
    std::int64_t StartTimeUS = -1;
    std::int64_t Duration = -1; // in the stream's time base
    std::int64_t DurationUS = -1;
    int BitRate = -1;
    int Channels = -1;
    int SampleRate = -1;
    int SampleFormat = -1; // AVSampleFormat
};

struct TVideoStreamInfo {
    std::string Language;
    std::string CodecInfo;
    std::int64_t StartTime = -1;
    std::int64_t StartTimeUS = -1;
    std::int64_t Duration = -1;
    std::int64_t DurationUS = -1;
    int BitRate = -1;
    int Height = -1;
    int Width = -1;
    float DisplayAspectRatio = -1.0f;
    int PixelFormat = -1; // AVPixelFormat
    int FrameRateNum = -1; // the stream's real base frame rate
    int FrameRateDen = -1;
};

} // namespace vek

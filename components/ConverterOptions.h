#pragma once
// The two records that describe one conversion task to the converter component: what to
// read (TInputOptions) and what to write (TOutputOptions). Every field starts at the value
// that means "not set", so a record only carries what its builder filled in.
#include <cstdint>
#include <limits>
#include <string>

namespace vek {

// The media libraries' "no time stamp" value (AV_NOPTS_VALUE), spelled out so that callers
// need no library header.
inline constexpr std::int64_t NoTimeValue = std::numeric_limits<std::int64_t>::min();

struct TInputOptions {
    std::string FileName;                    // empty: AddTask fills in its own file name
    std::string FileFormat;                  // forced input format ("f")
    std::int64_t StartTime = NoTimeValue;    // µs ("ss")
    int ProgramID = -1;                      // "programid"; negative = not set
    std::string ExtOptions;                  // "name=value" lines, see the component
    int Reserved1 = 0;
    int Reserved2 = 0;
};

// Metadata and time stamp of an output.
struct TStreamInfo {
    // Days since 1899-12-30, local time: 0 = now, > 0 = that time, anything else = not set.
    double TimeStamp = -1.0;
    int Year = -1;
    int Track = -1;
    std::string Title;
    std::string Author;
    std::string Copyright;
    std::string Comment;
    std::string Album;
    std::string Genre;
};

struct TOutputOptions {
    std::string FileName;                    // empty: SetOutputFile fills in its own file name
    std::string Reserved;
    std::string FileFormat;                  // "f"
    int PacketSize = -1;                     // "packetsize", if > 0
    int MuxRate = -1;                        // "muxrate", if > 0
    float MuxDelay = -1.0f;                  // "muxdelay", if > 0
    float MuxPreload = -1.0f;                // "muxpreload", if > 0
    std::string AudioCodec;                  // "acodec"
    std::string AudioPreset;                 // "apre"
    bool DisableAudio = false;               // "an"
    int AudioVolume = -1;                    // "vol", if >= 0
    int AudioChannels = -1;                  // "ac", if > 0
    int AudioSampleRate = -1;                // "ar", if > 0
    int AudioBitrate = -1;                   // "ab", if > 0
    int AudioBitrateTolerance = -1;          // "abt", if > 0
    std::string AudioLanguage;               // "alang"
    int AudioSync = 0;                       // "async"
    std::string AudioTag;                    // "atag", 4 characters
    std::string VideoCodec;                  // "vcodec"
    std::string VideoPreset;                 // "vpre"
    bool DisableVideo = false;               // "vn"
    std::string FrameRate;                   // "r"
    std::string FrameSize;                   // "s"
    std::string AspectRatio;                 // "aspect"
    int CropTop = -1;                        // "croptop", if > 0
    int CropBottom = -1;
    int CropLeft = -1;
    int CropRight = -1;
    int GopSize = -1;                        // "g", if > 0
    int VideoBitrate = -1;                   // "vb", if > 0
    int MaxRate = -1;
    int MinRate = -1;
    int VideoBitrateTolerance = -1;          // "bt"
    int BufferSize = -1;                     // "bufsize"
    int VideoSync = -1;                      // "vsync"
    std::string VideoTag;                    // "vtag", 4 characters
    std::string VideoFilters;                // "vf"
    std::string VideoLanguage;               // "vlang"
    std::string SubtitleCodec;               // "scodec"
    std::string SubtitlePreset;              // "spre"
    bool DisableSubtitle = false;            // "sn"
    std::string SubtitleLanguage;            // "slang"
    bool BurnSubtitle = false;               // "sburn": the input's subtitle drawn into the video
    bool InputSync = false;                  // "isync"
    bool CopyTS = false;                     // "copyts"
    std::int64_t StartTime = NoTimeValue;    // µs ("ss")
    std::int64_t RecordingTime = NoTimeValue; // µs ("t")
    TStreamInfo Metadata;
    int Target = 0;                          // 0 none, 1 "vcd", 2 "svcd", 3 "dvd"
    int Norm = 0;                            // 0 "auto", 1 "pal", 2 "ntsc"
    int DefaultNorm = 1;                     // when "auto" cannot decide: 1 "pal", else "ntsc"
    bool CustomHook = false;                 // raise OnCustomHook for this task's frames
    bool Join = false;
    std::string ExtOptions;                  // "name=value" lines, see the component
    int Reserved1 = 0;
    int Reserved2 = 0;
};

inline void InitInputOptions(TInputOptions& options) { options = TInputOptions{}; }
inline void InitOutputOptions(TOutputOptions& options) { options = TOutputOptions{}; }

} // namespace vek

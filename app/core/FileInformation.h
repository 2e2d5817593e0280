#pragma once
// What the file information window shows of a source file: the name, the duration, the
// container, the main video and audio figures, and the probe's full description.
#include <string>

namespace vek {

struct TFileInformation {
    bool Opened = false;    // the probe could read the file
    std::string Error;      // why not
    std::string Description; // the probe's description of the file, lines joined with "\n"
    bool HasVideo = false;  // without a video stream the figures below stay empty
    std::string FileName;   // shortened for the label
    std::string Duration;   // "5.025 Seconds"
    std::string Format;     // the container's short name
    bool VideoShown = false;
    std::string Resolution; // "720x576"
    std::string BitRate;    // bits per second; empty when the file does not say
    std::string FrameRate;  // "25", "29.97"
    std::string TotalFrame; // duration x frame rate, rounded
    bool AudioShown = false;
    std::string AudioFormat; // cut from the description: "mp2"
    std::string AudioBitRate;
    std::string SampleRate;
    std::string Channels;
};

// Probes sourceFile (UTF-8). The media libraries must be loaded. Safe on any thread.
TFileInformation ReadFileInformation(const std::string& sourceFile);

// The label's name: whole below 46 characters, else the first 40, "..", the text from the
// last "." and two blanks.
std::string ShortFileName(const std::string& name);
// "%d.%.3d Seconds" of the whole seconds and the milliseconds.
std::string DurationText(long long microseconds);
// The codec name after the first "Audio:" of the description, up to the next ",".
std::string AudioFormatFromDescription(const std::string& description);

} // namespace vek

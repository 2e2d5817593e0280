#pragma once
// The profile parameters the option builders read: the format file's "Format" and the
// user's "para" choices from the settings file, both in the section "formatInfo" + code.
#include <optional>
#include <string>

#include "platform/IniFile.h"

namespace vek {

// Members hold the stored texts; a key missing from the file gives the member's default.
struct TProfileParams {
    std::string Format = "null";             // format file
    std::string VideoEncoder;                // "paraVideoEncoder"; empty = audio-only profile
    std::string VideoBitRate = "512";        // "paraVideoBitRate", kbit/s
    std::string FrameRate = "29.97";         // "paraFrameRate"
    std::string VideoSize = "null";          // "paraVideoSize", "WxH"
    // "paraAudioEncoder": its default differs between audio-only and video profiles.
    std::optional<std::string> AudioEncoder;
    std::string Channel = "2";               // "paraChannel"
    std::string SampleRate = "44100";        // "paraSampleRate"
    std::string AudioBitRate = "128";        // "paraAudioBitRate", kbit/s
    std::string Volume = "3";                // "paraVolume"; "256" = unchanged
};

// Reads one profile's parameters: "Format" from formatFile, the "para" keys from settings.
TProfileParams ReadProfileParams(const TIniFile& settings, const TIniFile& formatFile, int code);
TProfileParams ReadProfileParams(const std::string& settingsIniPath, const std::string& formatIniPath, int code);

} // namespace vek

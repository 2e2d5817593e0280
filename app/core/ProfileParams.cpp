/*
 * Reads one profile's parameters: "Format" comes from the format file and each "para" key from the
 * settings file, both in the section ProfileSection(code) names. Any key missing from a file
 * leaves the member at its default. The path overload opens both files and forwards to the first
 * overload.
 */
#include "app/core/ProfileParams.h"

#include "app/core/catalogue/ProfileCatalogue.h"

namespace vek {

TProfileParams ReadProfileParams(const TIniFile& settings, const TIniFile& formatFile, int code)
{
    const std::string section = ProfileSection(code);
    TProfileParams p;
    // The current member is passed as the fallback, so a missing key keeps the struct default; for
    // example, an absent "paraVideoBitRate" leaves "512".
    auto read = [&](const char* key, std::string& value) { value = settings.ReadString(section, key, value); };
    p.Format = formatFile.ReadString(section, "Format", p.Format);
    read("paraVideoEncoder", p.VideoEncoder);
    read("paraVideoBitRate", p.VideoBitRate);
    read("paraFrameRate", p.FrameRate);
    read("paraVideoSize", p.VideoSize);
    // A missing key leaves AudioEncoder empty, so the caller picks the default that suits the
    // profile. A key that is present but empty gives "", which is a value and not an empty
    // optional.
    if (settings.ValueExists(section, "paraAudioEncoder")) {
        p.AudioEncoder = settings.ReadString(section, "paraAudioEncoder", "");
    }
    read("paraChannel", p.Channel);
    read("paraSampleRate", p.SampleRate);
    read("paraAudioBitRate", p.AudioBitRate);
    read("paraVolume", p.Volume);
    return p;
}

TProfileParams ReadProfileParams(const std::string& settingsIniPath, const std::string& formatIniPath, int code)
{
    return ReadProfileParams(TIniFile(settingsIniPath), TIniFile(formatIniPath), code);
}

} // namespace vek

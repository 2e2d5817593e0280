#pragma once
#include <optional>
#include <string>

namespace vek {

// How the profile settings dialog turns the format file's display items into the values
// it stores for the engine. An empty result means the item has no mapping and the stored
// key stays as it was.

// "mpeg-4" -> "mpeg4", "xvid" -> "libxvid", "h264" -> "libx264", the other known names
// unchanged; compared in lower case.
std::optional<std::string> VideoEncoderForItem(const std::string& item);
// "mp3" -> "libmp3lame", "aac" -> "libfaac", "wma2" -> "wmav2", ...; compared in lower case.
std::optional<std::string> AudioEncoderForItem(const std::string& item);
// "as source", "mono 1 channel" -> "1", "stereo 2 channels" -> "2"; exact texts.
std::optional<std::string> ChannelForItem(const std::string& item);
// "125%" -> "320": the engine's volume, 256 unchanged, for the listed percentages.
std::optional<std::string> VolumeForItem(const std::string& item);

// The zoom list's positions: 0 "full", 1 "lbox", 2 "pan", 3 "center"; empty otherwise.
std::string ZoomForIndex(int index);
// The reverse; -1 for any other text.
int ZoomIndex(const std::string& zoom);

} // namespace vek

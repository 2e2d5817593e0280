/*
 * Maps the settings dialog's display items to stored engine values using fixed tables searched
 * linearly, and maps zoom list positions to zoom names. The encoder lookups lower-case the item
 * first, the channel lookup compares the text exactly, and the volume lookup parses a percentage
 * and matches it against listed steps. A lookup that finds nothing returns an empty optional; the
 * zoom functions return an empty string or -1 instead.
 */
#include "app/core/catalogue/SettingsItemMaps.h"

#include <string_view>

#include "platform/Text.h"

namespace vek {

namespace {

// One row of a lookup table: the text as the lists show it, and the value stored for the engine.
struct TItemMap {
    std::string_view Item;
    std::string_view Value;
};

constexpr TItemMap kVideoEncoders[] = {
    {"mpeg-4", "mpeg4"},         {"xvid", "libxvid"},       {"h264", "libx264"},
    {"3gp", "3gp"},              {"3g2", "3g2"},            {"mov", "mov"},
    {"wmv1", "wmv1"},            {"wmv2", "wmv2"},          {"wmv3", "wmv3"},
    {"flv", "flv"},              {"swf", "swf"},            {"msmpeg4", "msmpeg4"},
    {"msmpeg4v1", "msmpeg4v1"},  {"msmpeg4v2", "msmpeg4v2"}, {"mpeg1video", "mpeg1video"},
    {"mpeg2video", "mpeg2video"}, {"h263", "h263"},         {"h263p", "h263p"},
    {"rawvideo", "rawvideo"},    {"rv10", "rv10"},          {"rv20", "rv20"},
    {"dvvideo", "dvvideo"},      {"huffyuv", "huffyuv"},    {"ljpeg", "ljpeg"},
    {"mjpeg", "mjpeg"},          {"svq1", "svq1"},          {"zlib", "zlib"},
};

constexpr TItemMap kAudioEncoders[] = {
    {"mp3", "libmp3lame"},
    {"ogg", "vorbis"},
    {"mp2", "mp2"},
    {"aac", "libfaac"},
    {"ac-3", "ac3"},
    {"flac", "libflac"},
    {"amr_nb", "libopencore_amrnb"},
    {"pcm_s16", "pcm_s16le"},
    {"pcm_u16", "pcm_u16le"},
    {"pcm_alaw", "pcm_alaw"},
    {"pcm_mulaw ", "pcm_mulaw"}, // the item carries a trailing blank
    {"adpcm_ms", "adpcm_ms"},
    {"adpcm_ima_wav", "adpcm_ima_wav"},
    {"wma1", "wmav1"},
    {"wma2", "wmav2"},
};

constexpr TItemMap kChannels[] = {
    {"as source", "as source"},
    {"mono 1 channel", "1"},
    {"stereo 2 channels", "2"},
};

struct TVolumeStep {
    int Percent;
    std::string_view Engine;
};

// Each engine value is the percentage times 256 / 100, e.g. 75 gives 192. A percentage that is not
// listed, such as 90, has no mapping.
constexpr TVolumeStep kVolumes[] = {
    {25, "64"},   {50, "128"},  {75, "192"},  {100, "256"}, {125, "320"}, {150, "384"},
    {175, "448"}, {200, "512"}, {250, "640"}, {300, "768"}, {350, "896"}, {400, "1024"},
};

constexpr std::string_view kZoomModes[] = {"full", "lbox", "pan", "center"};

// Linear search: the first row whose item equals the text wins, and its value is copied into the
// result.
template <size_t N> std::optional<std::string> Find(const TItemMap (&table)[N], const std::string& item)
{
    for (const TItemMap& entry : table) {
        if (entry.Item == item) {
            return std::string(entry.Value);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> VideoEncoderForItem(const std::string& item)
{
    return Find(kVideoEncoders, LowerCase(item));
}

std::optional<std::string> AudioEncoderForItem(const std::string& item)
{
    return Find(kAudioEncoders, LowerCase(item));
}

std::optional<std::string> ChannelForItem(const std::string& item) { return Find(kChannels, item); }

std::optional<std::string> VolumeForItem(const std::string& item)
{
    if (item.empty()) {
        return std::nullopt;
    }
    // The last character is the percent sign; no number matches no step.
    const int percent = StrToIntDef(item.substr(0, item.size() - 1), 0);
    // Example: "125%" gives the text "125", percent 125, and the step {125, "320"}. "90%" parses
    // but matches no step.
    for (const TVolumeStep& step : kVolumes) {
        if (percent > 0 && step.Percent == percent) {
            return std::string(step.Engine);
        }
    }
    return std::nullopt;
}

std::string ZoomForIndex(int index)
{
    // Any index outside the table gives an empty string rather than a mode name.
    if (index < 0 || index >= static_cast<int>(std::size(kZoomModes))) {
        return std::string();
    }
    return std::string(kZoomModes[index]);
}

int ZoomIndex(const std::string& zoom)
{
    // The comparison is exact and case-sensitive, and the first match is returned.
    for (int i = 0; i < static_cast<int>(std::size(kZoomModes)); ++i) {
        if (kZoomModes[i] == zoom) {
            return i;
        }
    }
    return -1;
}

} // namespace vek

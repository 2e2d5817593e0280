/*
 * Checks the tables that turn a settings item's text into the value handed to the encoder engine.
 * Each lookup returns an empty optional when the item has no mapping. The encoder and volume cases
 * show that letter case may differ ("H264", "h264") but the engine's own value as input ("mpeg4",
 * "ac3") does not map. Channel items are compared exactly. The zoom tables map both ways between
 * the mode texts and positions 0 to 3.
 */
#include "app/core/catalogue/SettingsItemMaps.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// One row of a mapping table: the item as shown in the settings and the engine value expected for
// it.
struct TMapCase {
    const char* Item;
    const char* Value; // nullptr: no mapping
};

TEST(SettingsItemMapsTest, VideoEncoderItems)
{
    // A leading space, a dotted spelling and the empty item have no mapping.
    const TMapCase cases[] = {
        {"MPEG-4", "mpeg4"},   {"mpeg-4", "mpeg4"}, {"XviD", "libxvid"},   {"h264", "libx264"},
        {"H264", "libx264"},   {"WMV2", "wmv2"},    {"swf", "swf"},        {"3G2", "3g2"},
        {"mpeg2video", "mpeg2video"}, {"zlib", "zlib"}, {"mpeg4", nullptr}, {"h.264", nullptr},
        {" h264", nullptr},    {"", nullptr},
    };
    for (const TMapCase& c : cases) {
        const auto value = VideoEncoderForItem(c.Item);
        // A row with a value expects exactly that string; a row with nullptr expects no value at
        // all, not an empty string.
        if (c.Value) {
            EXPECT_EQ(value, std::optional<std::string>(c.Value)) << c.Item;
        } else {
            EXPECT_FALSE(value.has_value()) << c.Item;
        }
    }
}

TEST(SettingsItemMapsTest, AudioEncoderItems)
{
    const TMapCase cases[] = {
        {"MP3", "libmp3lame"}, {"ogg", "vorbis"},       {"AAC", "libfaac"},     {"AC-3", "ac3"},
        {"flac", "libflac"},   {"amr_nb", "libopencore_amrnb"}, {"PCM_S16", "pcm_s16le"},
        {"pcm_u16", "pcm_u16le"}, {"pcm_mulaw ", "pcm_mulaw"}, {"pcm_mulaw", nullptr},
        {"WMA1", "wmav1"},     {"wma2", "wmav2"},       {"ac3", nullptr},       {"wmav2", nullptr},
    };
    for (const TMapCase& c : cases) {
        const auto value = AudioEncoderForItem(c.Item);
        if (c.Value) {
            EXPECT_EQ(value, std::optional<std::string>(c.Value)) << c.Item;
        } else {
            EXPECT_FALSE(value.has_value()) << c.Item;
        }
    }
}

TEST(SettingsItemMapsTest, ChannelItemsCompareExactly)
{
    EXPECT_EQ(ChannelForItem("as source"), std::optional<std::string>("as source"));
    EXPECT_EQ(ChannelForItem("mono 1 channel"), std::optional<std::string>("1"));
    EXPECT_EQ(ChannelForItem("stereo 2 channels"), std::optional<std::string>("2"));
    EXPECT_FALSE(ChannelForItem("Stereo 2 channels").has_value());
    EXPECT_FALSE(ChannelForItem("2").has_value());
}

TEST(SettingsItemMapsTest, VolumePercentagesBecomeEngineVolumes)
{
    // The engine volume is the percentage times 256 / 100, e.g. 125% -> 320. Only the listed steps
    // map: 110% would give 281.6 and has none, and 0%, negatives and non-numbers are refused.
    const TMapCase cases[] = {
        {"25%", "64"},   {"50%", "128"},  {"75%", "192"},  {"100%", "256"}, {"125%", "320"},  {"150%", "384"},
        {"175%", "448"}, {"200%", "512"}, {"250%", "640"}, {"300%", "768"}, {"350%", "896"},  {"400%", "1024"},
        {"100 ", "256"}, {"110%", nullptr}, {"0%", nullptr}, {"-25%", nullptr}, {"%", nullptr}, {"", nullptr},
        {"loud%", nullptr}, {"100", nullptr},
    };
    for (const TMapCase& c : cases) {
        const auto value = VolumeForItem(c.Item);
        if (c.Value) {
            EXPECT_EQ(value, std::optional<std::string>(c.Value)) << c.Item;
        } else {
            EXPECT_FALSE(value.has_value()) << c.Item;
        }
    }
}

TEST(SettingsItemMapsTest, ZoomPositions)
{
    // The array's order is the position order, so mode i must come back from position i and give i
    // back.
    const char* modes[] = {"full", "lbox", "pan", "center"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ZoomForIndex(i), modes[i]);
        EXPECT_EQ(ZoomIndex(modes[i]), i);
    }
    // Positions outside 0..3 give the empty text, and unknown or differently cased modes give -1.
    EXPECT_EQ(ZoomForIndex(-1), "");
    EXPECT_EQ(ZoomForIndex(4), "");
    EXPECT_EQ(ZoomIndex("Full"), -1);
    EXPECT_EQ(ZoomIndex(""), -1);
}

} // namespace
} // namespace vek

// The delivered format file, checked profile by profile against the catalogue, the
// settings dialog's item rules and the media libraries the program loads.
#include "app/core/GlobalObject.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/core/catalogue/SettingsItemMaps.h"
#include "engine/CodecAliases.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "platform/ConvertError.h"
#include "platform/Text.h"
#include "platform/IniDocument.h"
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <set>

namespace vek {
namespace {

// Every test in this file reads this one path: the format file path that the AVI edition's global
// object builds from the running program's folder.
std::string FormatFilePath() { return TGlobalObject(edAVI, ProgramFolder()).FormatIniPath(); }

// Items as the dialog splits them: at every comma, nothing trimmed.
std::vector<std::string> SplitItems(const std::string& value)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        // When no comma is left, comma - start wraps around, but substr clamps the count to the
        // rest of the text. So "a,,b" gives "a", "" and "b", and an empty value gives one empty
        // item, which the list test then reports.
        items.push_back(value.substr(start, comma - start));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

bool IsPositiveWhole(const std::string& text)
{
    try {
        // A text that fails to convert (EConvertError) counts as not positive, as do zero and
        // negatives; "0", "-5" and "as source" all give false.
        return StrToInt(text) > 0;
    } catch (const EConvertError&) {
        return false;
    }
}

bool IsPositiveNumber(const std::string& text)
{
    try {
        // The same rule for decimal texts: "29.97" and "128" pass, while "0" and "as source" do
        // not.
        return StrToFloat(text) > 0;
    } catch (const EConvertError&) {
        return false;
    }
}

// What the frame-size box accepts without correcting it: "as source" or even W x H.
bool IsFrameSize(const std::string& text, int* width = nullptr, int* height = nullptr)
{
    const size_t x = text.rfind('x');
    // The text splits at its last 'x', and both sides must convert to positive whole numbers. That
    // check comes first, so the two StrToInt calls below cannot throw. "720x480" passes it, and
    // "as source" has no 'x'.
    if (x == std::string::npos || !IsPositiveWhole(text.substr(0, x)) || !IsPositiveWhole(text.substr(x + 1))) {
        return false;
    }
    const int w = StrToInt(text.substr(0, x));
    const int h = StrToInt(text.substr(x + 1));
    // Sizes are written only when both pointers are given. An odd size such as 721x480 still
    // reports its numbers but returns false.
    if (width && height) {
        *width = w;
        *height = h;
    }
    return w % 2 == 0 && h % 2 == 0;
}

// The video lists exist only in profiles with video, while every profile carries the audio lists.
// The extras are the keys a profile must have exactly when one of its video encoder items is
// libx264.
const char* const kVideoLists[] = {"VideoSize", "VideoBitRate", "FrameRate", "VideoEncoder"};
const char* const kAudioLists[] = {"AudioBitRate", "SampleRate", "AudioEncoder", "Channel", "Volume"};
const char* const kH264Extras[] = {"paraBitExact", "paraMaxBitrate", "paraBufferSize", "paraLevel",
                                   "paraQscale",   "paraGop",        "paraCoder"};

bool IsDiscTarget(const std::string& format)
{
    static const std::set<std::string> targets = {"ntsc-dvd", "pal-dvd",   "ntsc-vcd",
                                                  "pal-vcd",  "ntsc-svcd", "pal-svcd"};
    // The comparison ignores case. OutputFormat drops the "ntsc-" or "pal-" part to name the
    // container.
    return targets.count(LowerCase(format)) != 0;
}

// One profile's section of the format file, read once.
struct TProfileSection {
    // Built by ProfileCode from the catalogue category and slot; Section is derived from it.
    int Code = 0;
    std::string Name;
    std::string Section;
    // False when the file lacks the section, and Values is then empty.
    bool Exists = false;
    std::map<std::string, std::string> Values; // key in lower case -> value

    std::string Read(const char* key) const
    {
        const auto found = Values.find(LowerCase(key));
        // A missing key reads as the text "null", so HasList treats a missing list and one written
        // as null alike.
        return found == Values.end() ? std::string("null") : found->second;
    }
    bool Has(const char* key) const { return Values.count(LowerCase(key)) != 0; }
    int Index(const char* key) const
    {
        try {
            // A missing index key gives 0, the first item. A value that does not convert gives
            // -1000, so every range check on it fails and the raw text appears in the failure.
            return Has(key) ? StrToInt(Read(key)) : 0;
        } catch (const EConvertError&) {
            return -1000;
        }
    }
    bool HasList(const char* key) const { return Read(key) != "null"; }
    std::vector<std::string> Items(const char* key) const { return SplitItems(Read(key)); }
    // A profile counts as having video when it has a VideoEncoder list.
    bool HasVideo() const { return HasList("VideoEncoder"); }
    // The item the Default button chooses.
    std::string DefaultItem(const char* key) const
    {
        const std::vector<std::string> items = Items(key);
        // The index key is "i" plus the list key: "VideoBitRate" is chosen by "iVideoBitRate". An
        // index of 2 on the list "a,b" yields an empty text rather than throwing.
        const int index = Index((std::string("i") + key).c_str());
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : "";
    }

    // The container the engine writes: the disc target's, the one "Format" names when it is
    // one of the names the option builder passes on, else the one of the file extension.
    const AVOutputFormat* OutputFormat() const
    {
        const std::string name = LowerCase(Read("Format"));
        if (IsDiscTarget(name)) {
            // "pal-dvd" asks the library for the container "dvd", the text after the first hyphen.
            return ff::av_guess_format(name.substr(name.find('-') + 1).c_str(), nullptr, nullptr);
        }
        static const std::set<std::string> passedOn = {"ipod", "3gp", "3g2", "avi", "psp",
                                                       "mov",  "vcd", "flv", "mpegts", "vob"};
        if (passedOn.count(name)) {
            // The name is passed in its original case as read, not lowered.
            return ff::av_guess_format(Read("Format").c_str(), nullptr, nullptr);
        }
        // The container is otherwise guessed from a file name made of "output." and the extension,
        // such as "output.mkv" for FileExt "mkv".
        return ff::av_guess_format(nullptr, ("output." + Read("FileExt")).c_str(), nullptr);
    }

    // An item the builder does not name as a codec ("swf", "mov", "3gp") leaves the
    // container's own video codec.
    const AVCodec* VideoEncoder(const std::string& item) const
    {
        // An item unknown to the dialog maps to no name and gives nullptr, which the library tests
        // report as a missing encoder.
        const auto name = VideoEncoderForItem(item);
        if (!name) {
            return nullptr;
        }
        // The name first goes through EncoderNameAlias. If the library has no encoder of that
        // name, the container's default video codec is used. A container that cannot be guessed
        // gives nullptr.
        if (const AVCodec* codec = ff::avcodec_find_encoder_by_name(EncoderNameAlias(*name).c_str())) {
            return codec;
        }
        const AVOutputFormat* container = OutputFormat();
        return container ? ff::avcodec_find_encoder(container->video_codec) : nullptr;
    }

    static const AVCodec* AudioEncoder(const std::string& item)
    {
        const auto name = AudioEncoderForItem(item);
        // Audio has no container fallback, so an unknown or unmapped name gives nullptr. The
        // method is static because it needs no profile data.
        return name ? ff::avcodec_find_encoder_by_name(EncoderNameAlias(*name).c_str()) : nullptr;
    }
};

// Every profile of the catalogue with its section, in catalogue order.
const std::vector<TProfileSection>& Profiles()
{
    // The vector is built on the first call and shared by every test after that. A missing file
    // leaves the text empty, so each profile gets Exists false and the first test stops on it.
    static const std::vector<TProfileSection> profiles = [] {
        // The store's own parser over the file read once (TIniFile rereads it for every key).
        std::ifstream in(FormatFilePath(), std::ios::binary);
        // The whole file is read in binary mode, so the parser sees the line endings as written.
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const TIniDocument format(text);
        std::vector<TProfileSection> all;
        const auto catalogue = Catalogue(edAVI);
        // Profiles come from the catalogue, not from the file. A section that no catalogue entry
        // names is therefore not seen here, and the section-header test catches it.
        for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
            const auto& names = catalogue[static_cast<size_t>(category)].Profiles;
            for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
                TProfileSection profile;
                profile.Code = ProfileCode(category, slot);
                profile.Name = std::string(names[static_cast<size_t>(slot)]);
                profile.Section = ProfileSection(profile.Code);
                profile.Exists = format.HasSection(profile.Section);
                for (const std::string& key : format.Keys(profile.Section)) {
                    // Keys are lowered so that lookups ignore case. If a key appears twice in
                    // different case, the one Keys lists last wins. A key without a value is
                    // stored as an empty text.
                    profile.Values[LowerCase(key)] = format.Value(profile.Section, key).value_or("");
                }
                all.push_back(std::move(profile));
            }
        }
        return all;
    }();
    return profiles;
}

// Runs check once per profile; a failure names the profile, and an ASSERT ends only
// that profile's check.
template <typename TCheck> void ForEachProfile(TCheck check)
{
    for (const TProfileSection& profile : Profiles()) {
        // The trace adds the section and name to each failure inside check. An ASSERT returns only
        // from the lambda, so the loop goes on with the next profile.
        SCOPED_TRACE(profile.Section + " \"" + profile.Name + "\"");
        check(profile);
    }
}

TEST(FormatFileTest, EveryProfileHasFormatAndExtension)
{
    // The profile count is pinned. If the catalogue grows or shrinks, this test stops before
    // checking any profile.
    ASSERT_EQ(Profiles().size(), 123u);
    ForEachProfile([](const TProfileSection& profile) {
        ASSERT_TRUE(profile.Exists);
        EXPECT_TRUE(profile.Has("Format"));
        EXPECT_TRUE(profile.Has("FileExt"));
        const std::string ext = profile.Read("FileExt");
        EXPECT_FALSE(ext.empty());
        // OutputFormat adds "output." itself, so an extension written with a dot would become
        // "output..mkv".
        EXPECT_EQ(ext.find('.'), std::string::npos) << ext;
        EXPECT_EQ(LowerCase(ext), ext);
    });
}

TEST(FormatFileTest, ListsAreFilledAndDefaultsLieInThem)
{
    ForEachProfile([](const TProfileSection& profile) {
        // Every profile has sound; a profile has either all video lists or none.
        for (const char* key : kAudioLists) {
            EXPECT_TRUE(profile.HasList(key)) << key;
        }
        for (const char* key : kVideoLists) {
            // Each video list must be present exactly when the VideoEncoder list is.
            EXPECT_EQ(profile.HasList(key), profile.HasVideo()) << key;
        }
        for (const char* key : {"VideoSize", "VideoBitRate", "FrameRate", "VideoEncoder", "AudioBitRate",
                                "SampleRate", "AudioEncoder", "Channel", "Volume"}) {
            const std::string indexKey = std::string("i") + key;
            if (!profile.HasList(key)) {
                // An index key with no list is flagged and the key is skipped.
                EXPECT_FALSE(profile.Has(indexKey.c_str())) << indexKey << " without a list";
                continue;
            }
            const std::vector<std::string> items = profile.Items(key);
            for (const std::string& item : items) {
                EXPECT_FALSE(item.empty()) << key << " has an empty item";
                // The empty() guard keeps front() and back() off empty items, which the
                // expectation above already reports.
                EXPECT_TRUE(item.empty() || (item.front() != ' ' && item.back() != ' '))
                    << key << " item '" << item << "'";
            }
            const int index = profile.Index(indexKey.c_str());
            // An index that failed to convert shows here as -1000, next to the text it was read
            // from.
            EXPECT_GE(index, 0) << indexKey << "=" << profile.Read(indexKey.c_str());
            EXPECT_LT(index, static_cast<int>(items.size())) << indexKey;
        }
    });
}

TEST(FormatFileTest, ItemsAreValuesTheSettingsDialogAccepts)
{
    ForEachProfile([](const TProfileSection& profile) {
        if (profile.HasVideo()) {
            for (const std::string& item : profile.Items("VideoSize")) {
                EXPECT_TRUE(item == "as source" || IsFrameSize(item)) << "VideoSize " << item;
            }
            for (const std::string& item : profile.Items("VideoBitRate")) {
                EXPECT_TRUE(item == "as source" || IsPositiveWhole(item)) << "VideoBitRate " << item;
            }
            for (const std::string& item : profile.Items("FrameRate")) {
                EXPECT_TRUE(item == "as source" || IsPositiveNumber(item)) << "FrameRate " << item;
            }
            for (const std::string& item : profile.Items("VideoEncoder")) {
                EXPECT_TRUE(VideoEncoderForItem(item).has_value()) << "VideoEncoder " << item;
            }
        }
        for (const std::string& item : profile.Items("AudioBitRate")) {
            EXPECT_TRUE(item == "as source" || IsPositiveNumber(item)) << "AudioBitRate " << item;
        }
        for (const std::string& item : profile.Items("SampleRate")) {
            EXPECT_TRUE(item == "as source" || IsPositiveWhole(item)) << "SampleRate " << item;
        }
        for (const std::string& item : profile.Items("AudioEncoder")) {
            EXPECT_TRUE(AudioEncoderForItem(item).has_value()) << "AudioEncoder " << item;
        }
        for (const std::string& item : profile.Items("Channel")) {
            EXPECT_TRUE(ChannelForItem(item).has_value()) << "Channel " << item;
        }
        for (const std::string& item : profile.Items("Volume")) {
            EXPECT_TRUE(VolumeForItem(item).has_value()) << "Volume " << item;
        }
    });
}

TEST(FormatFileTest, H264ProfilesCarryTheEncoderExtras)
{
    int h264Profiles = 0;
    ForEachProfile([&](const TProfileSection& profile) {
        bool h264 = false;
        if (profile.HasVideo()) {
            for (const std::string& item : profile.Items("VideoEncoder")) {
                // The profile counts as H.264 if any of its VideoEncoder items maps to libx264.
                h264 = h264 || VideoEncoderForItem(item) == std::optional<std::string>("libx264");
            }
        }
        for (const char* key : kH264Extras) {
            EXPECT_EQ(profile.Has(key), h264) << key;
        }
        if (!h264) {
            return;
        }
        ++h264Profiles;
        const std::string bitExact = LowerCase(profile.Read("paraBitExact"));
        // Lowered first, so "True" and "FALSE" are accepted too.
        EXPECT_TRUE(bitExact == "true" || bitExact == "false") << bitExact;
        for (const char* key : {"paraMaxBitrate", "paraBufferSize", "paraLevel", "paraGop"}) {
            EXPECT_TRUE(IsPositiveWhole(profile.Read(key))) << key << "=" << profile.Read(key);
        }
        const std::string qscale = profile.Read("paraQscale");
        EXPECT_TRUE(qscale == "0" || IsPositiveWhole(qscale)) << qscale;
        const std::string coder = profile.Read("paraCoder");
        EXPECT_TRUE(coder == "0" || coder == "1") << coder;
        // The rate limit is not below the profile's default bit rate.
        const std::string bitRate = profile.DefaultItem("VideoBitRate");
        // The bit rates are compared only when both convert, so an "as source" default skips the
        // check.
        if (IsPositiveWhole(bitRate) && IsPositiveWhole(profile.Read("paraMaxBitrate"))) {
            EXPECT_GE(StrToInt(profile.Read("paraMaxBitrate")), StrToInt(bitRate));
        }
    });
    // Without at least one H.264 profile, the extras checks above would pass with nothing checked.
    EXPECT_GT(h264Profiles, 0);
}

class FormatFileLibraryTest : public ::testing::Test {
protected:
    // The media libraries are loaded before each test. A failure stops the test with the loader's
    // own error text.
    void SetUp() override { ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
};

TEST_F(FormatFileLibraryTest, FormatNamesAContainerOrATarget)
{
    ForEachProfile([](const TProfileSection& profile) {
        const std::string name = profile.Read("Format");
        // "ps3" only chooses the H.264 preset; the extension names the container.
        if (!IsDiscTarget(name) && LowerCase(name) != "ps3") {
            EXPECT_NE(ff::av_guess_format(name.c_str(), nullptr, nullptr), nullptr) << "Format " << name;
        }
        // Whatever the path, the container OutputFormat settles on must resolve.
        EXPECT_NE(profile.OutputFormat(), nullptr) << "Format " << name << ", FileExt " << profile.Read("FileExt");
    });
}

TEST_F(FormatFileLibraryTest, EveryEncoderExistsAndTheContainerTakesIt)
{
    ForEachProfile([](const TProfileSection& profile) {
        const AVOutputFormat* container = profile.OutputFormat();
        // Without a container nothing can be queried, so only this profile's check ends.
        ASSERT_NE(container, nullptr);
        auto check = [&](const std::string& item, const AVCodec* codec) {
            ASSERT_NE(codec, nullptr) << "no encoder for the item " << item;
            // 0: the container refuses the codec; negative: it keeps no list (the MPEG muxers).
            EXPECT_NE(ff::avformat_query_codec(container, codec->id, FF_COMPLIANCE_NORMAL), 0)
                << container->name << " does not take " << codec->name << " (item " << item << ")";
        };
        if (profile.HasVideo()) {
            for (const std::string& item : profile.Items("VideoEncoder")) {
                check(item, profile.VideoEncoder(item));
            }
        }
        for (const std::string& item : profile.Items("AudioEncoder")) {
            check(item, TProfileSection::AudioEncoder(item));
        }
    });
}

struct TCodecContextFree {
    // avcodec_free_context takes the address of the pointer, so the deleter passes its own copy.
    void operator()(AVCodecContext* context) const { ff::avcodec_free_context(&context); }
};
using TCodecContext = std::unique_ptr<AVCodecContext, TCodecContextFree>;

std::string ErrorText(int error)
{
    // The zero-filled buffer is the size the library gives for error strings, and av_strerror
    // writes the message into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(error, text, sizeof(text));
    return text;
}

// Empty when the encoder opens with one of its pixel formats, else why it did not.
std::string OpenVideo(const AVCodec* codec, int width, int height, AVRational rate, int64_t bitRate)
{
    const AVPixelFormat fallback[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    std::string why;
    // Each pixel format the encoder lists is tried, or only YUV420P when it lists none. The loop
    // returns at the first format that opens; otherwise it returns the last failure's text.
    for (const AVPixelFormat* format = codec->pix_fmts ? codec->pix_fmts : fallback; *format != AV_PIX_FMT_NONE;
         ++format) {
        // A new context per attempt means nothing from a failed open carries over to the next.
        TCodecContext context(ff::avcodec_alloc_context3(codec));
        context->width = width;
        context->height = height;
        context->pix_fmt = *format;
        // The time base is the inverse of the frame rate: 25/1 gives 1/25, and 30000/1001 gives
        // 1001/30000.
        context->time_base = AVRational{rate.den, rate.num};
        context->framerate = rate;
        context->bit_rate = bitRate;
        context->thread_count = 1;
        if (std::string(codec->name) == "libx264") {
            // The ultrafast preset keeps each of the many x264 opens cheap.
            ff::av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        }
        const int result = ff::avcodec_open2(context.get(), codec, nullptr);
        if (result >= 0) {
            return std::string();
        }
        why = ErrorText(result);
    }
    return why;
}

std::string OpenAudio(const AVCodec* codec, int sampleRate, int channels, int64_t bitRate)
{
    TCodecContext context(ff::avcodec_alloc_context3(codec));
    // The first sample format the encoder lists is used, or S16 when it lists none.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->sample_rate = sampleRate;
    // The default layout is chosen for the count: 1 gives mono and 2 gives stereo.
    ff::av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    context->time_base = AVRational{1, sampleRate};
    const int result = ff::avcodec_open2(context.get(), codec, nullptr);
    return result >= 0 ? std::string() : ErrorText(result);
}

// The listed rate nearest to rate, as the engine chooses it.
AVRational NearestRate(AVRational rate, const AVRational* list)
{
    // The walk starts at list[0] and stops at the {0,0} entry. Only a strictly smaller distance
    // replaces the best rate, so a tie keeps the earlier one. 2997/100 against 30000/1001 differs
    // by about 0.00003.
    AVRational best = list[0];
    for (const AVRational* r = list; r->num || r->den; ++r) {
        if (std::fabs(av_q2d(*r) - av_q2d(rate)) < std::fabs(av_q2d(best) - av_q2d(rate))) {
            best = *r;
        }
    }
    return best;
}

// Every choice the lists offer, one list against another, opens its encoder (with the
// encoder's own defaults for everything else; "as source" items depend on the source and
// are left out).
TEST_F(FormatFileLibraryTest, EveryChoiceOpensItsEncoder)
{
    ForEachProfile([](const TProfileSection& profile) {
        if (profile.HasVideo()) {
            const std::string bitRateItem = profile.DefaultItem("VideoBitRate");
            // The items are in kbit/s, so "1500" becomes 1500000 bit/s. An "as source" or missing
            // default gives 0, which leaves the encoder's own default. The int64_t factor keeps
            // the product from overflowing int.
            const int64_t bitRate = IsPositiveWhole(bitRateItem) ? StrToInt(bitRateItem) * int64_t{1000} : 0;
            for (const std::string& item : profile.Items("VideoEncoder")) {
                const AVCodec* codec = profile.VideoEncoder(item);
                ASSERT_NE(codec, nullptr) << item;
                for (const std::string& size : profile.Items("VideoSize")) {
                    int width = 0;
                    int height = 0;
                    // Items that are not an even W x H, such as "as source", are skipped.
                    if (!IsFrameSize(size, &width, &height)) {
                        continue;
                    }
                    for (const std::string& rateText : profile.Items("FrameRate")) {
                        AVRational rate{};
                        // "as source" and any text av_parse_video_rate rejects are skipped.
                        // "29.97" parses to 2997/100.
                        if (rateText == "as source" || ff::av_parse_video_rate(&rate, rateText.c_str()) < 0) {
                            continue;
                        }
                        if (codec->supported_framerates) {
                            // The engine takes the encoder's nearest rate ("29.97" is 2997/100,
                            // MPEG wants 30000/1001); it must be the rate the item means.
                            const AVRational wanted = rate;
                            rate = NearestRate(wanted, codec->supported_framerates);
                            // The tolerance is one thousandth of the wanted rate, so 29.97 allows
                            // a difference of about 0.03.
                            EXPECT_NEAR(av_q2d(rate), av_q2d(wanted), av_q2d(wanted) / 1000)
                                << codec->name << " has no rate near " << rateText;
                        }
                        EXPECT_EQ(OpenVideo(codec, width, height, rate, bitRate), "")
                            << codec->name << " " << size << " at " << rateText << " fps";
                    }
                }
            }
        }
        std::vector<int> channelCounts;
        for (const std::string& item : profile.Items("Channel")) {
            // Only an item that maps to "1" is tried as mono. Every other item, including "as
            // source", is tried as two channels.
            channelCounts.push_back(ChannelForItem(item) == std::optional<std::string>("1") ? 1 : 2);
        }
        for (const std::string& item : profile.Items("AudioEncoder")) {
            const AVCodec* codec = TProfileSection::AudioEncoder(item);
            ASSERT_NE(codec, nullptr) << item;
            for (const std::string& rateText : profile.Items("SampleRate")) {
                if (!IsPositiveWhole(rateText)) {
                    continue;
                }
                if (codec->supported_samplerates) {
                    bool listed = false;
                    // The list of sample rates ends with 0.
                    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
                        listed = listed || *rate == StrToInt(rateText);
                    }
                    // An unlisted rate is only reported, and the encoder is still opened with it
                    // below.
                    EXPECT_TRUE(listed) << codec->name << " does not take " << rateText << " Hz";
                }
                for (const std::string& bitRateText : profile.Items("AudioBitRate")) {
                    const int64_t bitRate =
                        IsPositiveNumber(bitRateText) ? static_cast<int64_t>(StrToFloat(bitRateText) * 1000) : 0;
                    // "as source" is taken as a stereo source.
                    for (int channels : channelCounts) {
                        EXPECT_EQ(OpenAudio(codec, StrToInt(rateText), channels, bitRate), "")
                            << codec->name << " " << rateText << " Hz, " << bitRateText << " kbit/s, " << channels
                            << " channel(s)";
                    }
                }
            }
        }
    });
}

TEST(FormatFileContentsTest, LiesBesideTheProgramWithOneSectionPerProfile)
{
    const std::string path = FormatFilePath();
    // The file must exist as a regular file at the path the program uses.
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    std::set<std::string> expected;
    for (const TProfileSection& profile : Profiles()) {
        expected.insert(LowerCase(profile.Section));
    }
    // The set drops duplicates, so this count shows that no two profile codes share a section name
    // once case is ignored.
    EXPECT_EQ(expected.size(), 123u);
    // Section headers as written, so that a repeated one shows.
    std::multiset<std::string> found;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            // The header is the text between '[' and the first ']', lowered. Without a ']', npos -
            // 1 makes substr take the rest of the line. Headers indented by spaces are not
            // counted.
            found.insert(LowerCase(line.substr(1, line.find(']') - 1)));
        }
    }
    // The multiset comparison fails on a repeated header, on a section no profile uses, and on a
    // missing one.
    EXPECT_EQ(found, std::multiset<std::string>(expected.begin(), expected.end()));
}

} // namespace
} // namespace vek

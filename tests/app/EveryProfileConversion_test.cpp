// Every profile of the catalogue, with the parameters its Default button writes, converts a
// short 25 fps clip through the file-row start and the converter into the file its data
// promise: container, codecs, size, frame rate and picture count, and for H.264 the profile
// and level its device plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/FileRowStart.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/ProfileParams.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "components/ConverterComponent.h"
#include "engine/CodecAliases.h"
#include "media/FFLogger.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "platform/Text.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/StartContextSupport.h"

namespace vek {
namespace {

constexpr double ClipSeconds = 3.0;
constexpr int ClipWidth = 176;
constexpr int ClipHeight = 144;

constexpr int ClipFrames = 75; // 3 s at the fixture's 25 fps

struct TProfileCase {
    int Code = 0;
    std::string Name;
    bool ChooseH264 = false; // H.264 chosen in the panel instead of the default encoder
};

// Names the case in ctest's list instead of dumping its bytes.
void PrintTo(const TProfileCase& c, std::ostream* os)
{
    *os << c.Code << " \"" << c.Name << "\"" << (c.ChooseH264 ? " with H.264" : "");
}

// The profiles that offer H.264 without choosing it by default.
const std::set<int> kH264ByChoice = {500, 501, 1202, 1800, 2702};

std::vector<TProfileCase> H264ChosenProfiles()
{
    std::vector<TProfileCase> cases;
    for (TProfileCase c : [] {
             std::vector<TProfileCase> all;
             const auto catalogue = Catalogue(edAVI);
             for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
                 const auto& names = catalogue[static_cast<size_t>(category)].Profiles;
                 for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
                     all.push_back({ProfileCode(category, slot), std::string(names[static_cast<size_t>(slot)])});
                 }
             }
             return all;
         }()) {
        if (kH264ByChoice.count(c.Code)) {
            c.ChooseH264 = true;
            cases.push_back(c);
        }
    }
    return cases;
}

// What the libx264 preset of a device profile makes: the H.264 profile (its profile_idc)
// and the coding tools that decide it, as the 2010 presets meant them.
struct TPresetIntent {
    const char* Preset;
    int ProfileIdc;   // 66 Baseline, 77 Main
    int PresetLevel;  // the preset's "level"
    bool Cabac;
    bool BFrames;
    bool Transform8x8;
    bool WeightedP;
};

const TPresetIntent kPresetIntents[] = {
    {"libx264-ipod", 66, 30, false, false, false, false},
    {"libx264-psp", 77, 30, true, true, false, false},
    {"libx264-ps3", 77, 30, true, true, false, false},
    {"libx264-mp4", 77, 30, true, true, false, false},
};

// Every profile whose output is H.264: its preset and the level its stream must carry. The
// preset's level 3.0 holds every device picture; the HD frames need more (1280x720 at 25 or
// 23.976 fps level 3.1, 1920x1080 at 25 fps level 4.0).
struct TH264Case {
    int Code;
    const char* Preset;
    int Level;
};

const TH264Case kH264Cases[] = {
    {1, "libx264-ipod", 30},    {203, "libx264-ipod", 30},  {204, "libx264-ipod", 30},  {205, "libx264-mp4", 31},
    {403, "libx264-psp", 30},   {404, "libx264-psp", 30},   {500, "libx264-ps3", 30},   {501, "libx264-ps3", 30},
    {502, "libx264-ps3", 31},   {503, "libx264-ps3", 40},   {601, "libx264-mp4", 30},   {701, "libx264-mp4", 30},
    {800, "libx264-mp4", 30},   {900, "libx264-mp4", 30},   {1000, "libx264-mp4", 30},  {1202, "libx264-mp4", 30},
    {1800, "libx264-mp4", 30},  {2102, "libx264-mp4", 31},  {2103, "libx264-mp4", 31},  {2500, "libx264-mp4", 30},
    {2702, "libx264-mp4", 30},  {2703, "libx264-mp4", 30},
};

// The preset the option builder names for libx264, by the profile's "Format".
std::string PresetForFormat(const std::string& format)
{
    const std::string f = LowerCase(format);
    return f == "psp" || f == "ipod" || f == "ps3" ? "libx264-" + f : "libx264-mp4";
}

// libx264's own record of its settings, the text of the SEI it writes into the stream:
// "... options: cabac=0 ref=1 ... bframes=0 ...". Empty map when the file holds none.
std::map<std::string, std::string> X264Settings(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> settings;
    const size_t start = bytes.find("x264 - core");
    if (start == std::string::npos) {
        return settings;
    }
    const size_t options = bytes.find("options: ", start);
    const size_t end = bytes.find('\0', start);
    if (options == std::string::npos || options > end) {
        return settings;
    }
    std::istringstream words(bytes.substr(options + 9, end - options - 9));
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos) {
            settings[word.substr(0, equals)] = word.substr(equals + 1);
        }
    }
    return settings;
}

std::vector<TProfileCase> AllProfiles()
{
    std::vector<TProfileCase> cases;
    const auto catalogue = Catalogue(edAVI);
    for (int category = 0; category < static_cast<int>(catalogue.size()); ++category) {
        const auto& names = catalogue[static_cast<size_t>(category)].Profiles;
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
            cases.push_back({ProfileCode(category, slot), std::string(names[static_cast<size_t>(slot)])});
        }
    }
    return cases;
}

// The demuxer that reads each extension the format file uses back.
std::string DemuxerForExtension(const std::string& ext)
{
    static const std::map<std::string, std::string> demuxers = {
        {"mp4", "mov,mp4,m4a,3gp,3g2,mj2"}, {"m4a", "mov,mp4,m4a,3gp,3g2,mj2"}, {"mov", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"3gp", "mov,mp4,m4a,3gp,3g2,mj2"}, {"3g2", "mov,mp4,m4a,3gp,3g2,mj2"}, {"avi", "avi"},
        {"wmv", "asf"},  {"wma", "asf"},  {"mpg", "mpeg"}, {"vob", "mpeg"}, {"ts", "mpegts"},
        {"flv", "flv"},  {"swf", "swf"},  {"mkv", "matroska,webm"}, {"dv", "dv"}, {"mp3", "mp3"},
        {"aac", "aac"},  {"wav", "wav"},  {"ogg", "ogg"}, {"ac3", "ac3"},
    };
    const auto found = demuxers.find(LowerCase(ext));
    return found == demuxers.end() ? "(no demuxer known for ." + ext + ")" : found->second;
}

// The codec the engine writes for an encoder name the builder passes on, or for the
// container's own choice when the builder leaves the codec empty.
std::string CodecNameOf(const std::string& encoder)
{
    const AVCodec* codec = ff::avcodec_find_encoder_by_name(EncoderNameAlias(encoder).c_str());
    return codec ? ff::avcodec_get_name(codec->id) : "(no encoder " + encoder + ")";
}

bool BuilderPassesVideoCodec(const std::string& name)
{
    static const std::set<std::string> names = {"mpeg4", "libxvid", "mpeg1video", "mpeg2video", "msmpeg4", "msmpeg4v1",
                                                "msmpeg4v2", "huffyuv", "dvvideo", "rawvideo", "h263p", "h263",
                                                "rv10", "rv20", "ljpeg", "mjpeg", "svq1", "zlib", "wmv1", "wmv2",
                                                "libx264"};
    return names.count(name) != 0;
}

const AVOutputFormat* OutputFormatOf(const TProfileParams& params, const std::string& ext)
{
    static const std::set<std::string> passedOn = {"ipod", "3gp", "3g2", "avi", "psp", "mov", "vcd", "flv", "mpegts", "vob"};
    const std::string format = LowerCase(params.Format);
    return ff::av_guess_format(passedOn.count(format) ? params.Format.c_str() : nullptr, ("out." + ext).c_str(),
                               nullptr);
}

struct TExpected {
    bool Video = false;
    std::string VideoCodec;
    int Width = 0;
    int Height = 0;
    std::string AudioCodec;
};

TExpected ExpectedFor(const TProfileParams& params, const std::string& ext)
{
    TExpected e;
    e.Video = !params.VideoEncoder.empty();
    if (e.Video) {
        if (BuilderPassesVideoCodec(params.VideoEncoder)) {
            e.VideoCodec = CodecNameOf(params.VideoEncoder);
        } else if (const AVOutputFormat* format = OutputFormatOf(params, ext)) {
            e.VideoCodec = ff::avcodec_get_name(format->video_codec);
        }
        const size_t x = params.VideoSize.find('x');
        if (params.VideoSize == "as source" || x == std::string::npos) {
            e.Width = ClipWidth;
            e.Height = ClipHeight;
        } else {
            e.Width = StrToInt(params.VideoSize.substr(0, x));
            e.Height = StrToInt(params.VideoSize.substr(x + 1));
        }
    }
    const std::string audio = params.AudioEncoder.value_or(e.Video ? "" : "libfaac");
    e.AudioCodec = audio.empty() ? "" : CodecNameOf(audio == "libamr_nb" ? "libopencore_amrnb" : audio);
    return e;
}

class EveryProfileConversion : public testing::TestWithParam<TProfileCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        FFLogger().TriggerEventInMainThread = false;
        // A short clip with a picture that moves and a tone, in a container of its own.
        clip_ = dir_ / "clip.mkv";
        vektest::TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "mpeg4";
        media.Video.Width = ClipWidth;
        media.Video.Height = ClipHeight;
        media.Audio.Codec = "mp2";
        media.Audio.SampleRate = 48000;
        media.Duration = ClipSeconds;
        ASSERT_TRUE(vektest::WriteMediaFixture(clip_, media));
    }
    void TearDown() override { FFLogger().TriggerEventInMainThread = true; }

    vektest::TTempDir dir_{"vekprofile"};
    std::filesystem::path clip_;
};

class TRecordingWarning : public TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override { Shown += caption + ": " + text; }
    std::string Shown;
};

// The pictures a constant rate gives the clip's 75 source pictures, the first at first
// seconds and one every 1/25 s: the engine repeats a source picture when the output's clock
// is more than 1.1 pictures behind it and drops one when it is more than 1.1 ahead, so the
// count is not simply the duration times the rate (from 0 s, 29.97 fps gives 89 pictures,
// 15 fps 46).
std::int64_t ExpectedFrames(double rate, double first)
{
    std::int64_t count = 0;
    std::int64_t next = 0; // the next output picture's number
    for (int n = 0; n < ClipFrames; ++n) {
        const double delta = (first + n / 25.0) * rate - static_cast<double>(next);
        const std::int64_t pictures = delta < -1.1 ? 0 : delta > 1.1 ? std::llround(delta) : 1;
        count += pictures;
        next += pictures;
    }
    return count;
}

// The profiles whose default frame rate is fixed, because the device or the disc needs it:
// the NTSC discs and DV, the PSP (29.97 only), TV out at 480p and 576p, Apple TV's 720p (24
// fps at most), and small players and phones limited to 15, 25 or 30. Every other profile
// keeps the source's rate: its device plays 25 fps, so a PAL source is not converted.
const std::map<int, std::string> kFixedRates = {
    {103, "29.97"}, {104, "25"},    {205, "23.976"}, {400, "29.97"},  {401, "29.97"}, {402, "29.97"}, {403, "29.97"},
    {404, "29.97"}, {802, "15"},    {1004, "15"},    {1005, "25"},    {1006, "25"},    {1007, "25"},    {1100, "25"},
    {1300, "30"},   {1301, "30"},   {1400, "15"},    {1401, "15"},    {1402, "15"},    {1403, "15"},    {1404, "15"},
    {1700, "25"},   {1701, "25"},   {1702, "15"},    {1703, "25"},    {1704, "25"},    {1705, "15"},    {1706, "25"},
    {1707, "25"},   {2200, "29.97"}, {2201, "25"},   {2300, "29.97"}, {2301, "25"},    {2400, "29.97"}, {2401, "25"},
    {2708, "29.97"}, {2709, "25"},
};

// The 25 fps clip through the profile's default rate: 25 fps and its 75 pictures where the
// profile keeps the source's rate; the fixed rate and its picture count elsewhere.
void CheckFrameRateAndCount(int code, const std::filesystem::path& output, const TProfileParams& params, double first)
{
    const auto fixed = kFixedRates.find(code);
    const std::string rateText = fixed == kFixedRates.end() ? "as source" : fixed->second;
    EXPECT_EQ(params.FrameRate, rateText);
    const double rate = rateText == "as source" ? 25.0 : StrToFloat(rateText);
    const vektest::TFixtureProbe counted = vektest::ProbeMediaFixture(output, true);
    const vektest::TFixtureStream* video = counted.First("video");
    ASSERT_NE(video, nullptr);
    EXPECT_NEAR(video->FrameRate, rate, 0.01) << "frame rate " << rateText;
    if (rateText == "as source") {
        EXPECT_EQ(video->PacketCount, ClipFrames);
    } else {
        // Within one picture: where the output's clock starts against the source's first
        // picture moves the first repeat by one.
        EXPECT_NEAR(static_cast<double>(video->PacketCount), static_cast<double>(ExpectedFrames(rate, first)), 1.0)
            << "frame rate " << rateText;
    }
}

void CheckH264(const std::filesystem::path& output, const vektest::TFixtureStream& video,
               const TProfileParams& params, const TH264Case& h264)
{
    EXPECT_EQ(PresetForFormat(params.Format), h264.Preset);
    const TPresetIntent* intent = nullptr;
    for (const TPresetIntent& i : kPresetIntents) {
        intent = h264.Preset == std::string(i.Preset) ? &i : intent;
    }
    ASSERT_NE(intent, nullptr) << h264.Preset;
    EXPECT_EQ(video.Profile & 0xff, intent->ProfileIdc) << "profile " << video.Profile;
    EXPECT_EQ(video.Level, h264.Level);
    EXPECT_GE(h264.Level, intent->PresetLevel);
    const std::map<std::string, std::string> x264 = X264Settings(output);
    ASSERT_FALSE(x264.empty()) << "no libx264 settings in the stream";
    auto on = [&](const char* key) {
        const auto found = x264.find(key);
        return found != x264.end() && found->second != "0";
    };
    EXPECT_EQ(on("cabac"), intent->Cabac);
    EXPECT_EQ(on("bframes"), intent->BFrames);
    EXPECT_EQ(on("8x8dct"), intent->Transform8x8);
    EXPECT_EQ(on("weightp"), intent->WeightedP);
    if (!intent->BFrames) {
        EXPECT_EQ(x264.at("bframes"), "0");
    }
}

TEST_P(EveryProfileConversion, DefaultsGiveTheFileTheProfilePromises)
{
    const TProfileCase& profile = GetParam();
    SCOPED_TRACE(ProfileSection(profile.Code) + " \"" + profile.Name + "\"");

    TGlobalObject global(edAVI, ProgramFolder());
    global.SetSettingsIniPath((dir_ / "settings.ini").string());
    TAppSettings settings(global.SettingsIniPath());
    settings.SetOutPutDir((dir_ / "out").string());
    settings.SetFormatCode(std::to_string(profile.Code));
    const TIniFile format(global.FormatIniPath());
    TProfileParamWriter writer(settings.Ini(), format, profile.Code);
    writer.WriteDefaults();
    const bool offersH264 = writer.IndexOf(ppVideoEncoder, "H264") >= 0;
    const bool defaultH264 = offersH264 && writer.Items(ppVideoEncoder)[static_cast<size_t>(writer.DefaultIndex(ppVideoEncoder))] == "H264";
    if (!profile.ChooseH264) {
        // The profiles that offer H.264 only by choice are all run with it as well.
        EXPECT_EQ(offersH264 && !defaultH264, kH264ByChoice.count(profile.Code) == 1);
    } else {
        ASSERT_TRUE(writer.SelectVideoEncoder(writer.IndexOf(ppVideoEncoder, "H264")));
    }
    const TProfileParams params = ReadProfileParams(settings.Ini(), format, profile.Code);
    const std::string ext = format.ReadString(ProfileSection(profile.Code), "FileExt", "mp4");

    TConverterComponent converter;
    converter.Verbose = 0;
    converter.TriggerEventInMainThread = false;
    std::mutex lock;
    std::vector<TTerminateInfo> ends;
    converter.OnTerminate = [&](TObject*, const TTerminateInfo& info) {
        std::lock_guard guard(lock);
        ends.push_back(info);
    };
    std::vector<TBatchRow> rows(1);
    rows[0].Caption = clip_.string();
    TFixedFrameSizeAnswer question(true);
    TRecordingWarning warning;
    const TStartResult start = StartFileRows(vektest::SettingsStartContext(converter, global, question, warning), rows);
    ASSERT_EQ(start.TaskMap, std::vector<int>{0}) << (start.Errors.empty() ? "" : start.Errors[0]);
    EXPECT_EQ(question.AskCount(), 0);
    EXPECT_EQ(warning.Shown, "");

    converter.StartTask(0);
    {
        std::lock_guard guard(lock);
        ASSERT_FALSE(ends.empty());
        EXPECT_TRUE(ends[0].Finished) << ends[0].ErrorMessage;
        EXPECT_FALSE(ends[0].ErrorOccurred) << ends[0].ErrorMessage;
    }

    const std::filesystem::path output = dir_ / "out" / ("clip_(new)." + ext);
    ASSERT_TRUE(std::filesystem::exists(output)) << output;
    vektest::TFixtureProbe probe = vektest::ProbeMediaFixture(output);
    const TExpected expected = ExpectedFor(params, ext);
    EXPECT_EQ(probe.Container, DemuxerForExtension(ext));
    double duration = probe.Duration;
    if (duration < 0 && probe.First("video")) {
        // Containers without a duration in their header (swf): count the pictures.
        probe = vektest::ProbeMediaFixture(output, true);
        const vektest::TFixtureStream* video = probe.First("video");
        duration = video->FrameRate > 0 ? video->PacketCount / video->FrameRate : -1;
    }
    EXPECT_NEAR(duration, ClipSeconds, 0.2);
    if (expected.Video) {
        const vektest::TFixtureStream* video = probe.First("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->CodecName, expected.VideoCodec);
        EXPECT_EQ(video->Width, expected.Width);
        EXPECT_EQ(video->Height, expected.Height);
        const std::vector<double> pictures = vektest::PacketTimesOf(vektest::ReadPacketTimings(clip_), "video");
        ASSERT_EQ(pictures.size(), static_cast<size_t>(ClipFrames));
        CheckFrameRateAndCount(profile.Code, output, params, *std::min_element(pictures.begin(), pictures.end()));
        const TH264Case* h264 = nullptr;
        for (const TH264Case& c : kH264Cases) {
            h264 = c.Code == profile.Code ? &c : h264;
        }
        EXPECT_EQ(video->CodecName == "h264", defaultH264 || profile.ChooseH264);
        if (video->CodecName == "h264") {
            ASSERT_NE(h264, nullptr) << "every H.264 profile has its row in the table";
            CheckH264(output, *video, params, *h264);
        }
    } else {
        EXPECT_EQ(probe.CountOf("video"), 0);
    }
    if (expected.AudioCodec.empty()) {
        EXPECT_EQ(probe.CountOf("audio"), 0);
    } else {
        const vektest::TFixtureStream* audio = probe.First("audio");
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->CodecName, expected.AudioCodec);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryProfileConversion, testing::ValuesIn(AllProfiles()),
                         [](const testing::TestParamInfo<TProfileCase>& info) {
                             return ProfileSection(info.param.Code);
                         });
INSTANTIATE_TEST_SUITE_P(H264Chosen, EveryProfileConversion, testing::ValuesIn(H264ChosenProfiles()),
                         [](const testing::TestParamInfo<TProfileCase>& info) {
                             return ProfileSection(info.param.Code);
                         });

} // namespace
} // namespace vek

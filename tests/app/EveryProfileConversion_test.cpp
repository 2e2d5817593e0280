// Every profile of the catalogue, with the parameters its Default button writes, converts a
// short clip through the file-row start and the converter into the file its data promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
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

namespace vek {
namespace {

constexpr double ClipSeconds = 3.0;
constexpr int ClipWidth = 176;
constexpr int ClipHeight = 144;

struct TProfileCase {
    int Code = 0;
    std::string Name;
};

// Names the case in ctest's list instead of dumping its bytes.
void PrintTo(const TProfileCase& c, std::ostream* os) { *os << c.Code << " \"" << c.Name << "\""; }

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
    TProfileParamWriter(settings.Ini(), format, profile.Code).WriteDefaults();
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
    const TStartResult start = StartFileRows({converter, global, question, warning}, rows);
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

} // namespace
} // namespace vek

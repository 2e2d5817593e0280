// Files with a subtitle stream converted the way the window's file start does, into every
// container family of the catalogue: the subtitle kept where the container holds it (copied,
// or turned into the container's own text format) with its language, its events and their
// times; left out with a log line elsewhere; the conversion never fails over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/FileRowStart.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputName.h"
#include "app/core/ProfileParamWriter.h"
#include "app/core/catalogue/ProfileCatalogue.h"
#include "components/ConverterComponent.h"
#include "media/FFLogger.h"
#include "media/FFmpegLoader.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/SubtitleClip.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/StartContextSupport.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

constexpr double ClipSeconds = 2.0;
constexpr double Frame = 0.04; // one picture at the clip's 25 fps

// The sources: a container with video, sound and one subtitle stream tagged "fre".
struct TSource {
    const char* Name;
    const char* Extension;
    const char* Video;
    const char* Subtitle;
    bool Bitmap;
    bool KeepsLanguage; // the source's container stores the tag
};

const TSource kSources[] = {
    {"SrtInMkv", "mkv", "libx264", "subrip", false, true},
    {"AssInMkv", "mkv", "mpeg4", "ass", false, true},
    {"MovTextInMp4", "mp4", "libx264", "mov_text", false, true},
    {"DvdSubInMkv", "mkv", "mpeg4", "dvd_subtitle", true, true},
    {"DvdSubInVob", "vob", "mpeg2video", "dvd_subtitle", true, false},
};

// What the output holds: the subtitle codec, or nullptr when the subtitle is left out.
struct TProfileCase {
    int Code;
    const char* Name;
    const char* Ext;
    const char* Text;    // for text sources
    const char* Bitmap;  // for bitmap sources
    bool KeepsLanguage;  // the output container stores the tag
    bool AudioOnly;
};

void PrintTo(const TProfileCase& c, std::ostream* os) { *os << c.Code << " " << c.Name; }

const TProfileCase kProfiles[] = {
    {2500, "Mkv", "mkv", "keep", "dvd_subtitle", true, false},
    {2702, "Mp4", "mp4", "mov_text", nullptr, true, false},
    {1, "IpodMp4", "mp4", "mov_text", nullptr, true, false},
    // QuickTime files keep their own language codes, not the tag.
    {1800, "Mov", "mov", "mov_text", nullptr, false, false},
    {1400, "ThreeGp", "3gp", "mov_text", nullptr, true, false},
    {2600, "Avi", "avi", nullptr, nullptr, false, false},
    {1900, "Flv", "flv", nullptr, nullptr, false, false},
    {2705, "Wmv", "wmv", nullptr, nullptr, false, false},
    {2107, "MpegPs", "mpg", nullptr, "dvd_subtitle", false, false},
    {2710, "Vob", "vob", nullptr, "dvd_subtitle", false, false},
    {2201, "DvdPal", "mpg", nullptr, "dvd_subtitle", false, false},
    {2108, "MpegTs", "ts", nullptr, "dvb_subtitle", true, false},
    {2800, "Mp3", "mp3", nullptr, nullptr, false, true},
};

// The codec the output's subtitle has, or nullptr for none. Matroska keeps every text codec
// but mov_text, which it takes as ASS.
const char* ExpectedCodec(const TProfileCase& p, const TSource& s)
{
    const char* codec = s.Bitmap ? p.Bitmap : p.Text;
    if (codec && std::string(codec) == "keep") {
        return std::string(s.Subtitle) == "mov_text" ? "ass" : s.Subtitle;
    }
    return codec;
}

const std::vector<vektest::TSubtitleCue>& Cues()
{
    static const std::vector<vektest::TSubtitleCue> cues = {
        {0.40, 0.0, 0.50}, {1.00, 0.0, 0.40}, {1.52, 0.0, 0.36}};
    return cues;
}

double FirstTime(const std::vector<vektest::TPacketTiming>& packets, const std::string& type)
{
    const std::vector<double> times = vektest::PacketTimesOf(packets, type);
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

// The times of the subtitle packets that carry an event: MP4 text tracks fill the gaps
// between events with empty samples (a text length of 0 and nothing else).
std::vector<double> EventTimes(const std::vector<vektest::TPacketTiming>& packets)
{
    std::vector<double> times;
    for (const vektest::TPacketTiming& p : packets) {
        if (p.Type == "subtitle" && p.HasPts && p.Size > 2) {
            times.push_back(p.Pts);
        }
    }
    return times;
}

class TNoOutputNameWarning : public TOutputNameWarning {
public:
    void ShowWarning(const std::string& caption, const std::string& text) override
    {
        ADD_FAILURE() << caption << ": " << text;
    }
};

class FileRowSubtitles : public ::testing::TestWithParam<TProfileCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError();
        FFLogger().TriggerEventInMainThread = false;
        FFLogger().OnLog = [this](TObject*, std::uint32_t, TLogLevel level, const std::string& text) {
            std::lock_guard guard(lock_);
            if (level <= llWarning) {
                log_ += text + "\n";
            }
        };
    }
    void TearDown() override
    {
        FFLogger().OnLog = nullptr;
        FFLogger().TriggerEventInMainThread = true;
    }

    fs::path Source(const TSource& s)
    {
        const fs::path path = dir_.Path() / (std::string(s.Name) + "." + s.Extension);
        vektest::TSubtitleClip clip;
        clip.Duration = ClipSeconds;
        clip.VideoCodec = s.Video;
        clip.Audio = true;
        clip.SubtitleCodec = s.Subtitle;
        clip.Language = "fre";
        clip.Cues = Cues();
        vektest::WriteSubtitleClip(path, clip);
        return path;
    }

    // Converts the file with the profile's defaults through the file start and the converter;
    // returns the output, empty after a failure (reported).
    fs::path Convert(const fs::path& source, const TProfileCase& p)
    {
        TGlobalObject global(edAVI, ProgramFolder());
        global.SetSettingsIniPath((dir_.Path() / "settings.ini").string());
        TAppSettings settings(global.SettingsIniPath());
        settings.SetOutPutDir((dir_.Path() / "out").string());
        settings.SetFormatCode(std::to_string(p.Code));
        const TIniFile format(global.FormatIniPath());
        TProfileParamWriter(settings.Ini(), format, p.Code).WriteDefaults();

        TConverterComponent converter;
        converter.Verbose = 0;
        converter.TriggerEventInMainThread = false;
        std::vector<TTerminateInfo> ends;
        converter.OnTerminate = [&](TObject*, const TTerminateInfo& info) { ends.push_back(info); };
        std::vector<TBatchRow> rows(1);
        rows[0].Caption = source.string();
        TFixedFrameSizeAnswer question(true);
        TNoOutputNameWarning warning;
        const TStartResult start = StartFileRows(vektest::SettingsStartContext(converter, global, question, warning), rows);
        if (start.TaskMap != std::vector<int>{0}) {
            ADD_FAILURE() << "no task: " << (start.Errors.empty() ? "" : start.Errors[0]);
            return {};
        }
        converter.StartTask(0);
        if (ends.empty() || !ends[0].Finished || ends[0].ErrorOccurred) {
            ADD_FAILURE() << "conversion failed: " << (ends.empty() ? "no end" : ends[0].ErrorMessage);
            return {};
        }
        return dir_.Path() / "out" / (source.stem().string() + "_(new)." + p.Ext);
    }

    std::string Log()
    {
        std::lock_guard guard(lock_);
        return log_;
    }

    vektest::TTempDir dir_{"vekfilesubs"};
    std::mutex lock_;
    std::string log_;
};

// Each source kind into the profile's container.
TEST_P(FileRowSubtitles, SubtitleIsKeptWhereTheContainerHoldsIt)
{
    const TProfileCase& p = GetParam();
    for (const TSource& s : kSources) {
        SCOPED_TRACE(s.Name);
        const fs::path source = Source(s);
        const vektest::TFixtureProbe in = vektest::ProbeMediaFixture(source, true);
        ASSERT_EQ(in.CountOf("subtitle"), 1);
        ASSERT_EQ(in.First("subtitle")->CodecName, s.Subtitle);
        // The events' times against the picture's start, as the source has them.
        const std::vector<vektest::TPacketTiming> sourcePackets = vektest::ReadPacketTimings(source);
        const double sourceStart = FirstTime(sourcePackets, "video");
        const std::vector<double> sourceEvents = EventTimes(sourcePackets);
        ASSERT_EQ(sourceEvents.size(), Cues().size());
        const fs::path output = Convert(source, p);
        if (output.empty()) {
            continue;
        }
        ASSERT_TRUE(fs::exists(output)) << output;
        const vektest::TFixtureProbe out = vektest::ProbeMediaFixture(output, true);
        // Picture and sound as without a subtitle: both there, as long as the source.
        if (p.AudioOnly) {
            EXPECT_EQ(out.CountOf("video"), 0);
        } else {
            ASSERT_EQ(out.CountOf("video"), 1);
            const vektest::TFixtureStream* video = out.First("video");
            EXPECT_NEAR(static_cast<double>(video->PacketCount) / video->FrameRate, ClipSeconds, 0.1);
        }
        ASSERT_EQ(out.CountOf("audio"), 1);
        EXPECT_NEAR(out.Duration, ClipSeconds, 0.25);

        const char* codec = ExpectedCodec(p, s);
        if (!codec) {
            EXPECT_EQ(out.CountOf("subtitle"), 0);
            if (!p.AudioOnly) {
                EXPECT_NE(Log().find("subtitle"), std::string::npos) << "a log line says it is left out";
            }
            continue;
        }
        ASSERT_EQ(out.CountOf("subtitle"), 1) << Log();
        const vektest::TFixtureStream* sub = out.First("subtitle");
        EXPECT_EQ(sub->CodecName, codec);
        if (p.KeepsLanguage && s.KeepsLanguage) {
            EXPECT_EQ(sub->Language, "fre");
        }
        // One packet per event (DVB subtitles: one that shows it, one that clears it), each
        // at its time within a frame, counted from the picture's start as in the source.
        const std::vector<vektest::TPacketTiming> packets = vektest::ReadPacketTimings(output);
        const double start = p.AudioOnly ? 0 : FirstTime(packets, "video");
        const std::vector<double> times = EventTimes(packets);
        const bool dvb = std::string(codec) == "dvb_subtitle";
        std::vector<double> expected;
        for (size_t i = 0; i < Cues().size(); ++i) {
            expected.push_back(sourceEvents[i] - sourceStart);
            if (dvb) {
                expected.push_back(sourceEvents[i] - sourceStart + Cues()[i].HideAfter);
            }
        }
        ASSERT_EQ(times.size(), expected.size());
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i] - start, expected[i], Frame) << "packet " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, FileRowSubtitles, ::testing::ValuesIn(kProfiles),
                         [](const ::testing::TestParamInfo<TProfileCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
} // namespace vek

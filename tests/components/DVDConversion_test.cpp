// "opendvd:" titles converted by the engine like files: chapter ranges, the chosen audio and
// subtitle streams, the channel count and deinterlacing the name asks for, and a damaged disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"
#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/PacketTimings.h"
#include "tests/fixtures/TempDir.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

struct TTitleName {
    int Title = 1;
    int From = 0;
    int To = 99;
    int AudioID = 0xC0;
    int SubtitleID = 0;
    int AudioChannels = 2;
    int Deinterlace = 0;
};

std::string InputName(const fs::path& disc, const TTitleName& t)
{
    char name[2048];
    std::snprintf(name, sizeof name, vek::DVDInputNameFormat, disc.string().c_str(), t.Title, t.From, t.To, t.AudioID,
                  t.SubtitleID, t.AudioChannels, t.Deinterlace);
    return name;
}

// Frames over frame rate of the output's picture.
double VideoSeconds(const TFixtureProbe& probe)
{
    const TFixtureStream* video = probe.First("video");
    return video && video->FrameRate > 0 ? static_cast<double>(video->PacketCount) / video->FrameRate : 0.0;
}

struct TConversionResult {
    bool Opened = false;
    bool Failed = false;
    std::string Error;
    bool YadifInGraph = false; // seen in a video filter graph while the run went on
    bool Kept = false;         // the output file is there after the run
    TFixtureProbe Output;
    TDecoded Decoded;
};

class DVDConversionTest : public EngineTest {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        EngineTest::SetUp();
        ASSERT_TRUE(vek::LoadDVDPlugIn(vek::ProgramFolder() + "LibAV", "")) << vek::DVDPlugInLastError();
        E().Verbose = 0;
        disc_ = SharedTestDvd().Folder;
    }

    // Input, a small MPEG-4 picture with MP2 sound (subtitles copied) into Matroska, run to its end.
    TConversionResult Convert(const std::string& name, const std::string& output = "out.mkv")
    {
        TConversionResult r;
        r.Opened = E().OpenInputFile(name);
        if (!r.Opened) {
            r.Error = E().LastError;
            return r;
        }
        AfterInput();
        E().SetOption("s", "176x144");
        E().SetOption("vcodec", "mpeg4");
        E().SetOption("acodec", "mp2");
        E().SetOption("scodec", "copy");
        const fs::path out = dir_.Path() / output;
        EXPECT_EQ(E().OpenOutputFile(out.string(), false), 1) << E().LastError;
        E().OnProgress = [&r, this](vek::TObject*, int, std::int64_t, std::int64_t, std::int64_t, float, float, int,
                                    int) { r.YadifInGraph = r.YadifInGraph || GraphHasYadif(); };
        E().StartConvert(false);
        r.Failed = E().ErrorOccurred;
        r.Error = E().ErrorMessage;
        r.Kept = fs::exists(out);
        if (r.Kept) {
            r.Output = ProbeMediaFixture(out, true);
            r.Decoded = DecodeAll(out);
        }
        return r;
    }

    // Options of the task given after the input (what the converter component's output record does).
    std::function<void()> AfterInput = [] {};

    bool GraphHasYadif() const
    {
        for (const vek::TOutputStream& ost : engine_->Tables.OutputStreams) {
            if (const AVFilterGraph* graph = ost.Graph.get()) {
                for (unsigned i = 0; i < graph->nb_filters; ++i) {
                    if (std::string(graph->filters[i]->filter->name) == "yadif") {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    fs::path disc_;
    TTempDir dir_{"vekdvdconv"};
};

// Title 1 is 3 s with chapters at 0, 1 and 2 s.
struct TRangeCase {
    int From;
    int To;
    double Seconds;
};

class DVDConversionRange : public DVDConversionTest, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(DVDConversionRange, LastsAsLongAsTheChapters)
{
    const TRangeCase& c = GetParam();
    TTitleName t;
    t.From = c.From;
    t.To = c.To;
    const TConversionResult r = Convert(InputName(disc_, t));
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    // The picture measures the chapters: the disc muxes sound up to half a second ahead of
    // the picture, so a range's first packs carry some sound of the chapter before.
    ASSERT_NE(r.Output.First("video"), nullptr);
    EXPECT_NEAR(VideoSeconds(r.Output), c.Seconds, 0.5);
    EXPECT_NEAR(static_cast<double>(r.Output.First("video")->PacketCount), c.Seconds * 25, 3);
    EXPECT_LT(r.Output.Duration, c.Seconds + 0.75);
    EXPECT_EQ(r.Output.CountOf("audio"), 1);
    // The sound lasts as long as the pictures, also when the range ends before the title.
    const std::vector<TPacketTiming> packets = ReadPacketTimings(dir_.Path() / "out.mkv");
    const std::vector<double> video = PacketTimesOf(packets, "video");
    const std::vector<double> audio = PacketTimesOf(packets, "audio");
    ASSERT_FALSE(video.empty() || audio.empty());
    EXPECT_NEAR(*std::max_element(audio.begin(), audio.end()), *std::max_element(video.begin(), video.end()), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Title1, DVDConversionRange,
                         ::testing::Values(TRangeCase{2, 3, 2.0}, TRangeCase{1, 1, 1.0}, TRangeCase{0, 99, 3.0}));

// The title's audio streams differ in channel count (en stereo 0xC0, de mono 0xC1);
// AudioChannels=0 keeps the disc's count, so the output shows which one was taken.
struct TAudioCase {
    int AudioID;
    int Streams;
    int Channels;
};

class DVDConversionAudio : public DVDConversionTest, public ::testing::WithParamInterface<TAudioCase> {};

TEST_P(DVDConversionAudio, CarriesOnlyTheChosenStream)
{
    const TAudioCase& c = GetParam();
    const std::vector<TDvdAudioTrack>& tracks = TestDvdDescription().TitleSets[0].Audio;
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_NE(tracks[0].Channels, tracks[1].Channels) << "the fixture's streams must differ";
    TTitleName t;
    t.AudioID = c.AudioID;
    t.AudioChannels = 0;
    const TConversionResult r = Convert(InputName(disc_, t));
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    ASSERT_EQ(r.Output.CountOf("audio"), c.Streams);
    if (c.Streams > 0) {
        EXPECT_EQ(r.Output.First("audio")->Channels, c.Channels);
        EXPECT_EQ(r.Output.First("audio")->Channels, tracks[c.AudioID == 0xC0 ? 0 : 1].Channels);
        EXPECT_GT(r.Output.First("audio")->PacketCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Title1, DVDConversionAudio,
                         ::testing::Values(TAudioCase{0xC0, 1, 2}, TAudioCase{0xC1, 1, 1}, TAudioCase{0, 0, 0}));

// A disc whose title carries an AC-3 pair (en stereo 0x80, de mono 0x81), as real discs do:
// the conversion carries only the chosen one.
const fs::path& Ac3Disc()
{
    static TTempDir folder("vekdvdac3");
    static const fs::path disc = [] {
        TDvdFixture dvd;
        TDvdTitleSetFixture set;
        set.Audio = {{"en", 2, 440.0, "ac3"}, {"de", 1, 660.0, "ac3"}};
        set.Titles = {{2.0, {}, false}};
        dvd.TitleSets = {set};
        AuthorDvd(dvd, folder.Path() / "DVD", folder.Path() / "work");
        return folder.Path() / "DVD";
    }();
    return disc;
}

class DVDConversionAc3 : public DVDConversionTest, public ::testing::WithParamInterface<TAudioCase> {};

TEST_P(DVDConversionAc3, CarriesOnlyTheChosenStream)
{
    const TAudioCase& c = GetParam();
    ASSERT_EQ(vek::EnumDVDTitles(Ac3Disc().string()), 1) << vek::DVDPlugInLastError();
    TDVDTitleInfo info;
    ASSERT_TRUE(vek::GetDVDTitle(0, info));
    ASSERT_EQ(info.AudioCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(info.Audio[i].FormatCode, DVD_FORMAT_AC3);
        EXPECT_EQ(info.Audio[i].StreamID, 0x80 + i);
    }
    TTitleName t;
    t.AudioID = c.AudioID;
    t.AudioChannels = 0;
    const TConversionResult r = Convert(InputName(Ac3Disc(), t));
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    ASSERT_EQ(r.Output.CountOf("audio"), c.Streams);
    if (c.Streams > 0) {
        EXPECT_EQ(r.Output.First("audio")->Channels, c.Channels);
        EXPECT_GT(r.Output.First("audio")->PacketCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Title1, DVDConversionAc3,
                         ::testing::Values(TAudioCase{0x80, 1, 2}, TAudioCase{0x81, 1, 1}, TAudioCase{0, 0, 0}));

struct TSubtitleCase {
    int SubtitleID;
    int Streams;
};

class DVDConversionSubtitle : public DVDConversionTest, public ::testing::WithParamInterface<TSubtitleCase> {};

TEST_P(DVDConversionSubtitle, CarriesTheChosenSubtitleOnly)
{
    TTitleName t;
    t.SubtitleID = GetParam().SubtitleID;
    const TConversionResult r = Convert(InputName(disc_, t));
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    ASSERT_EQ(r.Output.CountOf("subtitle"), GetParam().Streams);
    if (GetParam().Streams > 0) {
        EXPECT_EQ(r.Output.First("subtitle")->CodecName, "dvd_subtitle");
        EXPECT_GT(r.Output.First("subtitle")->PacketCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Title1, DVDConversionSubtitle, ::testing::Values(TSubtitleCase{0, 0}, TSubtitleCase{0x20, 1}));

// When each subpicture of a file's first subtitle stream shows, decoded.
struct TShownSubtitle {
    double Time = 0; // s, the packet's
    double Show = 0; // s after Time
    double Hide = 0;
};

std::vector<TShownSubtitle> ShownSubtitles(const fs::path& file)
{
    std::vector<TShownSubtitle> shown;
    AVFormatContext* ic = nullptr;
    if (ff::avformat_open_input(&ic, file.string().c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << file;
        return shown;
    }
    ff::avformat_find_stream_info(ic, nullptr);
    int index = -1;
    vek::TCodecContextPtr decoder;
    for (unsigned i = 0; i < ic->nb_streams && index < 0; ++i) {
        const AVCodecParameters* par = ic->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            const AVCodec* codec = ff::avcodec_find_decoder(par->codec_id);
            decoder.reset(ff::avcodec_alloc_context3(codec));
            ff::avcodec_parameters_to_context(decoder.get(), par);
            if (codec && ff::avcodec_open2(decoder.get(), codec, nullptr) >= 0) {
                index = static_cast<int>(i);
            }
        }
    }
    vek::TPacketPtr packet(ff::av_packet_alloc());
    while (index >= 0 && ff::av_read_frame(ic, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            AVSubtitle sub{};
            int got = 0;
            if (ff::avcodec_decode_subtitle2(decoder.get(), &sub, &got, packet.get()) >= 0 && got) {
                shown.push_back({static_cast<double>(packet->pts) * av_q2d(ic->streams[index]->time_base),
                                 sub.start_display_time / 1000.0, sub.end_display_time / 1000.0});
                ff::avsubtitle_free(&sub);
            }
        }
        ff::av_packet_unref(packet.get());
    }
    decoder.reset();
    ff::avformat_close_input(&ic);
    return shown;
}

// How far two pictures differ over a rectangle: the mean of the absolute differences of
// their red, green and blue values.
double MeanDifference(const TFixturePicture& a, const TFixturePicture& b, int x, int y, int width, int height)
{
    double sum = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const auto p = a.Pixel(column, row);
            const auto q = b.Pixel(column, row);
            sum += (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) / 3.0;
        }
    }
    return sum / (width * height);
}

// Title 1's subpicture shows from 0.5 s to 2.5 s; its data lies in the first chapter. A rip of
// chapters 2 and 3 (1 s to 3 s) shows it from its first picture until 1.5 s in: as a subtitle
// track whose time is cut to the range, and drawn into the picture.
TEST_F(DVDConversionTest, SubpictureOnScreenAtTheRangeStartIsKept)
{
    TTitleName t;
    t.From = 2;
    t.To = 3;
    t.SubtitleID = 0x20;
    const TConversionResult soft = Convert(InputName(disc_, t), "soft.mkv");
    ASSERT_TRUE(soft.Opened) << soft.Error;
    ASSERT_FALSE(soft.Failed) << soft.Error;
    ASSERT_EQ(soft.Output.CountOf("subtitle"), 1);
    const std::vector<TShownSubtitle> shown = ShownSubtitles(dir_.Path() / "soft.mkv");
    ASSERT_EQ(shown.size(), 1u);
    const double firstPicture = soft.Decoded.Streams.at(AVMEDIA_TYPE_VIDEO).FirstTime;
    EXPECT_NEAR(shown[0].Time + shown[0].Show, firstPicture, 0.02);
    EXPECT_NEAR(shown[0].Time + shown[0].Hide - firstPicture, 1.5, 0.02);

    // Drawn: the same rip with the subpicture burned in, and one without any subtitle.
    auto burnedRip = [this](int subtitle, bool burn, const std::string& output) {
        engine_ = std::make_unique<vek::TCustomFFmpeg>();
        engine_->InitEngine();
        E().Verbose = 0;
        AfterInput = [this, burn] {
            E().SetOption("sburn", burn ? "1" : "0");
            E().SetOption("qscale", "2"); // little coding noise to tell the pictures apart
        };
        TTitleName name;
        name.From = 2;
        name.To = 3;
        name.SubtitleID = subtitle;
        const TConversionResult r = Convert(InputName(disc_, name), output);
        EXPECT_TRUE(r.Opened && !r.Failed) << r.Error;
        return ReadFixturePictures(dir_.Path() / output);
    };
    const std::vector<TFixturePicture> burned = burnedRip(0x20, true, "burned.mkv");
    const std::vector<TFixturePicture> plain = burnedRip(0, false, "plain.mkv");
    ASSERT_EQ(burned.size(), 50u);
    ASSERT_EQ(plain.size(), 50u);
    // The box at 1/8, 3/4 of the 720x576 picture, 1/4 wide and 1/12 high, in 176x144.
    const int x = 22;
    const int y = 108;
    const int width = 44;
    const int height = 12;
    // Its colours come from the disc's palette: what counts is that the box is drawn where it
    // stands, and only there, from the first picture until 1.5 s in.
    for (const int frame : {0, 12, 35}) {
        EXPECT_GT(MeanDifference(burned[frame], plain[frame], x, y, width, height), 25)
            << "picture " << frame << " shows the subpicture";
        EXPECT_LT(MeanDifference(burned[frame], plain[frame], x, y - 2 * height, width, height), 5)
            << "picture " << frame << " above the subpicture";
    }
    for (const int frame : {40, 49}) {
        EXPECT_LT(MeanDifference(burned[frame], plain[frame], x, y, width, height), 5)
            << "picture " << frame << " is after its end";
    }
}

// AudioChannels is the channel count of the converted sound unless the task's own options
// say otherwise; 0 keeps the disc's.
struct TChannelCase {
    const char* Label;
    int AudioID;
    int AudioChannels;
    const char* TaskChannels; // "ac" after the input; empty: none
    int Expected;
};

class DVDConversionChannels : public DVDConversionTest, public ::testing::WithParamInterface<TChannelCase> {};

TEST_P(DVDConversionChannels, FollowTheName)
{
    const TChannelCase& c = GetParam();
    TTitleName t;
    t.AudioID = c.AudioID;
    t.AudioChannels = c.AudioChannels;
    const std::string task = c.TaskChannels;
    AfterInput = [this, task] {
        if (!task.empty()) {
            E().SetOption("ac", task);
        }
    };
    const TConversionResult r = Convert(InputName(disc_, t));
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    ASSERT_EQ(r.Output.CountOf("audio"), 1);
    EXPECT_EQ(r.Output.First("audio")->Channels, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Title1, DVDConversionChannels,
    ::testing::Values(TChannelCase{"StereoToMono", 0xC0, 1, "", 1}, TChannelCase{"MonoToStereo", 0xC1, 2, "", 2},
                      TChannelCase{"DiscCount", 0xC1, 0, "", 1}, TChannelCase{"TaskOptionWins", 0xC0, 1, "2", 2}),
    [](const ::testing::TestParamInfo<TChannelCase>& info) { return std::string(info.param.Label); });

TEST_F(DVDConversionTest, NameSetsTheEngineOptionsOfItsInput)
{
    TTitleName t;
    t.AudioChannels = 1;
    t.Deinterlace = 1;
    ASSERT_TRUE(E().OpenInputFile(InputName(disc_, t))) << E().LastError;
    EXPECT_EQ(E().AudioChannels, 1);
    EXPECT_TRUE(E().Deinterlace);

    // Deinterlace=0 asks for nothing: a deinterlacing the task set before stays.
    vek::TCustomFFmpeg other;
    other.InitEngine();
    other.SetOption("deinterlace", "1");
    t.AudioChannels = 0;
    t.Deinterlace = 0;
    ASSERT_TRUE(other.OpenInputFile(InputName(disc_, t))) << other.LastError;
    EXPECT_TRUE(other.Deinterlace);
    EXPECT_EQ(other.AudioChannels, 2); // the disc's own stereo
}

TEST_F(DVDConversionTest, BareNameTakesTheParametersSet)
{
    const TDVDParams params{1, 2, 3, 0xC1, 0, 2, 1};
    vek::SetDVDParams(params);
    const TConversionResult r = Convert("opendvd:" + disc_.string());
    vek::SetDVDParams(TDVDParams{1, 0, DVD_MAX_CHAPTERS, -1, 0, 2, 0});
    ASSERT_TRUE(r.Opened) << r.Error;
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_NEAR(VideoSeconds(r.Output), 2.0, 0.5);
    EXPECT_LT(r.Output.Duration, 2.75); // deinterlaced pictures keep their times
    ASSERT_EQ(r.Output.CountOf("audio"), 1);
    EXPECT_EQ(r.Output.First("audio")->Channels, 2); // the mono stream, as asked
    EXPECT_TRUE(r.YadifInGraph);
}

TEST_F(DVDConversionTest, DeinterlaceRunsTheDeinterlacer)
{
    for (int deinterlace : {0, 1}) {
        SCOPED_TRACE(deinterlace);
        TTitleName t;
        t.Deinterlace = deinterlace;
        const TConversionResult r = Convert(InputName(disc_, t), "deint" + std::to_string(deinterlace) + ".mkv");
        ASSERT_TRUE(r.Opened) << r.Error;
        ASSERT_FALSE(r.Failed) << r.Error;
        EXPECT_EQ(r.YadifInGraph, deinterlace == 1);
        ASSERT_NE(r.Output.First("video"), nullptr);
        EXPECT_NEAR(static_cast<double>(r.Output.First("video")->PacketCount), 75, 3);
        EXPECT_NEAR(r.Output.Duration, 3.0, 0.5); // the deinterlacer's time base is taken into account
        engine_ = std::make_unique<vek::TCustomFFmpeg>();
        engine_->InitEngine();
        E().Verbose = 0;
    }
}

TEST_F(DVDConversionTest, NameOfATitleThatIsNotThereFailsToOpen)
{
    TTitleName t;
    t.Title = 9;
    const TConversionResult r = Convert(InputName(disc_, t));
    EXPECT_FALSE(r.Opened);
    EXPECT_NE(r.Error.find("opendvd:"), std::string::npos) << r.Error;
}

// A VOB cut short: the conversion ends with an error message, and keeps what it converted
// before the cut as a closed, playable file.
TEST_F(DVDConversionTest, TruncatedVobEndsTheConversionWithAnError)
{
    const fs::path copy = dir_.Path() / "disc";
    fs::copy(disc_, copy, fs::copy_options::recursive);
    const fs::path vob = copy / "VIDEO_TS" / "VTS_01_1.VOB";
    TruncateFile(vob, fs::file_size(vob) / 4 / 2048 * 2048);
    // Title 1 starts the VOB: its beginning reads, the rest is gone.
    const TConversionResult r = Convert(InputName(copy, TTitleName{}));
    ASSERT_TRUE(r.Opened) << r.Error;
    EXPECT_TRUE(r.Failed);
    EXPECT_NE(r.Error.find("opendvd:"), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("I/O error"), std::string::npos) << r.Error;
    EXPECT_TRUE(LoggedContaining("Read error at sector")); // the plug-in's reason

    // A quarter of the VOB's five seconds (title 1, 3 s, then title 2) is there to convert.
    ASSERT_TRUE(r.Kept) << "the converted part was removed";
    ASSERT_TRUE(r.Decoded.Streams.count(AVMEDIA_TYPE_VIDEO) && r.Decoded.Streams.count(AVMEDIA_TYPE_AUDIO));
    const TDecodedStream& video = r.Decoded.Streams.at(AVMEDIA_TYPE_VIDEO);
    const TDecodedStream& audio = r.Decoded.Streams.at(AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(video.Errors + audio.Errors, 0);
    EXPECT_GE(video.Frames, 10);
    EXPECT_LE(video.Frames, 60);
    EXPECT_GT(audio.Frames, 0);
    // The container's duration, written at its end, is that of what it holds.
    const double span = std::max(video.EndTime, audio.EndTime) - std::min(video.FirstTime, audio.FirstTime);
    EXPECT_NEAR(r.Decoded.Duration, span, 0.1);
}

} // namespace
} // namespace vektest

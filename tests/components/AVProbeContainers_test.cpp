// One clip per container with known properties: the probe's summary, records and
// description text against what the clip was written with and what the libraries read back
// on their own.
#include <algorithm>
#include <numeric>
#include <ostream>

#include "tests/components/ProbeTestSupport.h"

using namespace vek;
using namespace vektest;

namespace {

// One parameter of the suite: the clip file and the fixture it is written from, the demuxer name
// the probe must report, and the flags ExpectedStreamLine uses to build each stream's line.
struct TContainerCase {
    const char* Name;
    const char* File;
    TMediaFixture Media;
    bool HasVideo;      // audio-only containers drop the picture
    // The name GetFormatName returns and the "Format Name:" line shows; for MP4 it is the
    // demuxer's whole comma-separated list.
    const char* Demuxer;
    bool ShowsIds;      // the container numbers its streams in the description
    int FieldsPerFrame; // codec ticks per picture of the video codec (tbc = rate x this)
};

// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const TContainerCase& c, std::ostream* os) { *os << c.Name; }

// Fields left unset keep the TMediaFixture defaults; the summary test expects 160x120 whenever
// Width and Height are zero.
TMediaFixture Mp4Clip()
{
    TMediaFixture m;
    m.Title = "Probe Title";
    m.Video.Width = 176;
    m.Video.Height = 144;
    // With 176x144 this gives a display aspect of 16/15 * 176/144 = 2816/2160, about 1.304, which
    // the record must report.
    m.Video.SampleAspect = {16, 15};
    m.Video.Language = "eng";
    m.Audio.SampleRate = 48000;
    m.Audio.Channels = 2;
    m.Audio.Language = "fre";
    return m;
}

TMediaFixture AviClip()
{
    TMediaFixture m;
    // A whole rate, so ExpectedStreamLine writes "30 fps, 30 tbr" and, with FieldsPerFrame 1, "30
    // tbc".
    m.Video.FrameRate = {30, 1};
    m.Video.SampleAspect = {1, 1};
    m.Audio.SampleRate = 44100;
    m.Audio.Channels = 1;
    return m;
}

TMediaFixture MkvClip()
{
    TMediaFixture m;
    m.Title = "Matroska Clip";
    m.Video.Width = 192;
    m.Video.Height = 108;
    m.Video.SampleAspect = {4, 3};
    m.Video.Language = "ger";
    m.Audio.SampleRate = 32000;
    m.Audio.Channels = 2;
    m.Audio.Language = "spa";
    // The 1.5 s is checked twice: against the container's duration in SetUp, and against the
    // sound's duration in the record test.
    m.Duration = 1.5;
    return m;
}

TMediaFixture MpegClip()
{
    TMediaFixture m;
    m.Video.SampleAspect = {1, 1};
    m.Audio.SampleRate = 44100;
    return m;
}

TMediaFixture WavClip()
{
    TMediaFixture m;
    m.Audio.SampleRate = 22050;
    m.Audio.Channels = 1;
    return m;
}

TMediaFixture Mp3Clip()
{
    TMediaFixture m;
    m.Title = "Song";
    m.Audio.SampleRate = 44100;
    m.Audio.Channels = 2;
    m.Duration = 2.0;
    return m;
}

// Matroska and MPEG count 2 codec ticks per picture, so their tbc line shows twice the frame rate.
// The audio-only WAV and MP3 set HasVideo false, so the sound becomes stream 0.
const TContainerCase Cases[] = {
    {"mp4", "clip.mp4", Mp4Clip(), true, "mov,mp4,m4a,3gp,3g2,mj2", true, 1},
    {"avi", "clip.avi", AviClip(), true, "avi", false, 1},
    {"mkv", "clip.mkv", MkvClip(), true, "matroska,webm", false, 2},
    {"mpeg", "clip.mpg", MpegClip(), true, "mpeg", true, 2},
    {"wav", "clip.wav", WavClip(), false, "wav", false, 1},
    {"mp3", "clip.mp3", Mp3Clip(), false, "mp3", false, 1},
};

// Copies the stream's parameters into a fresh codec context and asks avcodec_string for its
// one-line text. This is what the probe's stream line must carry after the time base. The zeroed
// 256-byte buffer bounds the text.
std::string LibrarySummary(const AVStream* st)
{
    TCodecContextPtr codec(avcodec_alloc_context3(nullptr));
    EXPECT_GE(avcodec_parameters_to_context(codec.get(), st->codecpar), 0);
    char buffer[256] = {};
    avcodec_string(buffer, sizeof buffer, codec.get(), 0);
    return buffer;
}

// A whole rate as the description writes it: "25", "12800", "90k".
std::string WholeRate(std::int64_t rate)
{
    // A multiple of 1000 gets the k suffix: 90000 gives "90k", while 12800 (remainder 800) stays
    // "12800".
    return rate % 1000 == 0 ? Printf("%" PRId64 "k", rate / 1000) : std::to_string(rate);
}

// Splits microseconds into whole seconds and six digits: 1500000 gives "1.500000".
std::string SecondsOf(std::int64_t us) { return Printf("%" PRId64 ".%06" PRId64, us / 1000000, us % 1000000); }

// The decoder's name and long name, as the records describe a codec.
std::string DecoderText(const AVCodecParameters* par)
{
    // When no decoder exists for the codec id, the expected CodecInfo is the empty string.
    const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
    if (!decoder) {
        return "";
    }
    return std::string(decoder->name) + "(" + decoder->long_name + ")";
}

// Each container case runs both tests. SetUp writes the clip and opens it a second time on its own
// in reference_, so expected values come from the library's reading rather than from the probe
// under test.
class ProbeContainer : public ProbeTest, public ::testing::WithParamInterface<TContainerCase> {
protected:
    void SetUp() override
    {
        ProbeTest::SetUp();
        path_ = Clip(GetParam().File, GetParam().Media).string();
        // Opened after Clip has written the file; every expected value below is read from this
        // context.
        reference_ = OpenMediaInput(path_);
        // The clip has what it was written with.
        ASSERT_NEAR(reference_->duration / 1e6, GetParam().Media.Duration, 0.1);
    }

    // Languages by stream index: the fixture writes the picture first, then the sound.
    std::string LanguageOf(unsigned index) const
    {
        // Audio-only clips map every index to the sound's language. With video, index 0 is the
        // picture and any other index is the sound.
        const TMediaFixture& m = GetParam().Media;
        if (GetParam().HasVideo) {
            return index == 0 ? m.Video.Language : m.Audio.Language;
        }
        return m.Audio.Language;
    }

    std::string ExpectedStreamLine(unsigned index) const
    {
        const TContainerCase& c = GetParam();
        const AVStream* st = reference_->streams[index];
        // The line is built in this order: index, hex id when the container numbers streams,
        // language in parentheses, reduced time base, library summary, then the video rates, an
        // optional start, and the duration.
        std::string line = "Stream #" + std::to_string(index);
        if (c.ShowsIds) {
            line += Printf("[0x%x]", st->id);
        }
        if (!LanguageOf(index).empty()) {
            line += "(" + LanguageOf(index) + ")";
        }
        // Reduces the time base by the gcd, so 2/50 prints as "1/25".
        const int g = std::gcd(st->time_base.num, st->time_base.den);
        line += Printf(", %d/%d: ", st->time_base.num / g, st->time_base.den / g) + LibrarySummary(st);
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Integer division assumes a whole rate; 30/1 gives 30. tbr repeats fps, tbn is the
            // inverted time base (1/90000 gives "90k"), and tbc is fps times FieldsPerFrame.
            const int fps = c.Media.Video.FrameRate.Num / c.Media.Video.FrameRate.Den;
            // tbn is written as a whole number, so the time base's numerator must divide its
            // denominator.
            EXPECT_EQ(st->time_base.den % st->time_base.num, 0);
            line += ", " + WholeRate(fps) + " fps, " + WholeRate(fps) + " tbr, " +
                    WholeRate(st->time_base.den / st->time_base.num) + " tbn, " + WholeRate(fps * c.FieldsPerFrame) +
                    " tbc";
        }
        // The StartTime part is present only when the stream knows its start.
        if (st->start_time != AV_NOPTS_VALUE) {
            line += ", StartTime: " + SecondsOf(ToMicroseconds(st->start_time, st->time_base));
        }
        const bool durationKnown = st->duration != AV_NOPTS_VALUE;
        line += ", Duration: " + (durationKnown ? ClockText(ToMicroseconds(st->duration, st->time_base)) : "N/A");
        return line;
    }

    std::string path_;
    TInputFormatPtr reference_;
};

// Every clip has exactly one sound stream, plus one picture when HasVideo; the picture comes
// first, so the sound's index equals the number of video streams.
TEST_P(ProbeContainer, SummaryAndRecordsMatchTheClip)
{
    const TContainerCase& c = GetParam();
    const TMediaFixture& m = c.Media;
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path_)) << probe.LastErrMsg();

    const int videos = c.HasVideo ? 1 : 0;
    // The probe opened the file itself through LoadFile, so it is expected to own its input.
    EXPECT_TRUE(probe.Owner());
    EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path_)));
    EXPECT_EQ(probe.StreamCount(), videos + 1);
    EXPECT_EQ(probe.ProgramCount(), 0);
    EXPECT_EQ(probe.VideoStreamCount(), videos);
    EXPECT_EQ(probe.AudioStreamCount(), 1);
    EXPECT_EQ(probe.SubtitleStreamCount(), 0);
    EXPECT_EQ(probe.FirstVideoStream(), videos ? 0 : -1);
    EXPECT_EQ(probe.FirstAudioStream(), videos);
    EXPECT_EQ(probe.FirstSubtitleStream(), -1);
    EXPECT_EQ(probe.GetFileName(), path_);
    EXPECT_EQ(probe.GetFormatName(), c.Demuxer);
    // FormatName is a separate accessor from GetFormatName; it is expected empty here while
    // GetFormatName holds the demuxer's name.
    EXPECT_EQ(probe.FormatName(), "");

    TFileStreamInfo file;
    probe.GetFileStreamInfo(file);
    EXPECT_EQ(file.Duration, reference_->duration);
    // The record uses -1 where the container has no start time.
    EXPECT_EQ(file.StartTime, reference_->start_time == AV_NOPTS_VALUE ? -1 : reference_->start_time);
    EXPECT_EQ(file.BitRate, reference_->bit_rate);
    EXPECT_GT(file.BitRate, 0);
    EXPECT_EQ(file.Title, m.Title);

    TAudioStreamInfo audio;
    // An index of -1 selects the first sound stream, which is compared with
    // reference_->streams[videos].
    probe.GetAudioStreamInfo(-1, audio);
    const AVStream* as = reference_->streams[videos];
    EXPECT_EQ(audio.SampleRate, m.Audio.SampleRate);
    EXPECT_EQ(audio.Channels, m.Audio.Channels);
    EXPECT_EQ(audio.Language, m.Audio.Language);
    EXPECT_EQ(audio.SampleFormat, as->codecpar->format);
    EXPECT_GE(audio.SampleFormat, 0);
    EXPECT_EQ(audio.CodecInfo, DecoderText(as->codecpar));
    EXPECT_EQ(audio.BitRate, as->codecpar->bit_rate);
    EXPECT_EQ(audio.StartTime, as->start_time == AV_NOPTS_VALUE ? -1 : as->start_time);
    // A known duration is checked in stream ticks, in microseconds, and against the fixture. An
    // unknown one must give DurationUS -1.
    if (as->duration != AV_NOPTS_VALUE) {
        EXPECT_EQ(audio.Duration, as->duration);
        EXPECT_EQ(audio.DurationUS, ToMicroseconds(as->duration, as->time_base));
        EXPECT_NEAR(audio.DurationUS / 1e6, m.Duration, 0.1);
    } else {
        EXPECT_EQ(audio.DurationUS, -1);
    }

    TVideoStreamInfo video;
    probe.GetVideoStreamInfo(-1, video);
    // Without a picture, the video record keeps Width -1 and the probe reports the missing stream;
    // the test stops here.
    if (!videos) {
        EXPECT_EQ(video.Width, -1);
        EXPECT_EQ(probe.LastErrMsg(), "no video stream.");
        return;
    }
    const AVStream* vs = reference_->streams[0];
    EXPECT_EQ(video.Width, m.Video.Width ? m.Video.Width : 160);
    EXPECT_EQ(video.Height, m.Video.Height ? m.Video.Height : 120);
    EXPECT_EQ(video.FrameRateNum, m.Video.FrameRate.Num);
    EXPECT_EQ(video.FrameRateDen, m.Video.FrameRate.Den);
    EXPECT_EQ(video.PixelFormat, AV_PIX_FMT_YUV420P);
    // Display aspect is sample aspect times width over height, e.g. about 1.304 for the MP4 clip.
    EXPECT_FLOAT_EQ(video.DisplayAspectRatio,
                    static_cast<float>(m.Video.SampleAspect.ToDouble() * video.Width / video.Height));
    EXPECT_EQ(video.Language, m.Video.Language);
    EXPECT_EQ(video.CodecInfo, DecoderText(vs->codecpar));
    // StartTime stays in stream ticks, while StartTimeUS is converted with the stream's time base.
    EXPECT_EQ(video.StartTime, vs->start_time);
    EXPECT_EQ(video.StartTimeUS, ToMicroseconds(vs->start_time, vs->time_base));
}

// The description opens with fixed summary lines in this order. After them come the file metadata,
// then one line per stream in index order.
TEST_P(ProbeContainer, DescribesTheClipLineByLine)
{
    const TContainerCase& c = GetParam();
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path_)) << probe.LastErrMsg();
    std::string text;
    probe.GetFormatInfo(text);
    const std::vector<std::string> lines = SplitLines(text);

    const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(path_));
    // Bounding the size keeps the KB line meaningful: 2048 bytes would print "File Size: 2.00 KB".
    ASSERT_TRUE(size > 1024 && size <= 1048576) << size; // the clips are written in the KB range
    std::vector<std::string> head = {
        "File Name: " + path_,
        std::string("Format Name: ") + c.Demuxer,
        std::string("Format Long Name: ") + reference_->iformat->long_name,
        Printf("File Size: %.2f KB", size / 1024.0),
        "Duration: " + ClockText(reference_->duration),
    };
    // A StartTime line is expected only when the start is known and not negative.
    if (reference_->start_time != AV_NOPTS_VALUE && reference_->start_time >= 0) {
        head.push_back("StartTime: " + SecondsOf(reference_->start_time));
    }
    // Integer division drops the remainder: 1234567 b/s prints "1234 kb/s".
    head.push_back(Printf("Bit Rate: %" PRId64 " kb/s", reference_->bit_rate / 1000));
    // Guards the indexing below: the text needs at least the summary plus one line per stream.
    ASSERT_GE(lines.size(), head.size() + reference_->nb_streams);
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(lines[i], head[i]) << "line " << i;
    }

    // The file's metadata block comes right after the summary, unindented.
    if (av_dict_count(reference_->metadata) > 0) {
        // When the dictionary has entries, its heading must directly follow the last summary line.
        EXPECT_EQ(lines[head.size()], "Metadata:");
    }
    // Finds the first line starting with "Stream #<index>".
    const auto streamLine = [&](unsigned index) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("Stream #" + std::to_string(index), 0) == 0;
        });
    };
    if (!c.Media.Title.empty()) {
        // Keys are padded to 16 columns after a two-space indent, e.g. "  title           : Probe
        // Title"; the title must appear before the first stream line.
        const auto title = std::find(lines.begin(), lines.end(), Printf("  %-16s: %s", "title", c.Media.Title.c_str()));
        EXPECT_TRUE(title != lines.end() && title < streamLine(0)) << text;
    }

    auto previous = lines.begin();
    for (unsigned i = 0; i < reference_->nb_streams; ++i) {
        const auto at = streamLine(i);
        ASSERT_NE(at, lines.end()) << text;
        EXPECT_EQ(*at, ExpectedStreamLine(i));
        EXPECT_GT(at, previous) << "streams in index order";
        previous = at;
    }
}

// Test names come from each case's Name, e.g. ".../mp4", instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Containers, ProbeContainer, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

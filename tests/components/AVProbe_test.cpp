// The probe's life cycle and its failures: loading, closing, attaching, refreshing, the
// stream look-ups and the texts it reports.
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "tests/components/ProbeTestSupport.h"

using namespace vek;
using namespace vektest;

namespace {

// Builds an mp4 fixture with the audio stream switched off, so only the video stream from the
// fixture defaults remains.
TMediaFixture VideoOnly()
{
    TMediaFixture m;
    m.Container = "mp4";
    m.Audio.Present = false;
    return m;
}

// Keeps the fixture defaults but uses a wav container; the tests expect this to give a file with
// one audio stream and no video.
TMediaFixture AudioOnly()
{
    TMediaFixture m;
    m.Container = "wav";
    return m;
}

// Keeps the default video and audio streams in an avi container; the tests expect stream 0 to be
// video and stream 1 to be audio.
TMediaFixture VideoAndAudio()
{
    TMediaFixture m;
    m.Container = "avi";
    return m;
}

// Checks every summary getter for its unloaded value: a null context, no ownership, an empty
// format name, and -1 for the size, every count and every first-stream index. It is used on a
// fresh probe, after a failed load and after Close.
void ExpectNoSummary(const TCustomAVProbe& probe)
{
    EXPECT_EQ(probe.FormatContext(), nullptr);
    EXPECT_FALSE(probe.Owner());
    EXPECT_EQ(probe.FormatName(), "");
    EXPECT_EQ(probe.FileSize(), -1);
    EXPECT_EQ(probe.StreamCount(), -1);
    EXPECT_EQ(probe.ProgramCount(), -1);
    EXPECT_EQ(probe.AudioStreamCount(), -1);
    EXPECT_EQ(probe.VideoStreamCount(), -1);
    EXPECT_EQ(probe.SubtitleStreamCount(), -1);
    EXPECT_EQ(probe.FirstAudioStream(), -1);
    EXPECT_EQ(probe.FirstVideoStream(), -1);
    EXPECT_EQ(probe.FirstSubtitleStream(), -1);
}

// Checks that each audio field holds its empty value: blank texts and -1 for every number. Callers
// first set a field to a real value, such as Channels = 6, so a pass shows the call overwrote the
// record rather than leaving it alone.
void ExpectEmpty(const TAudioStreamInfo& a)
{
    EXPECT_EQ(a.Language, "");
    EXPECT_EQ(a.CodecInfo, "");
    for (std::int64_t n : {a.StartTime, a.StartTimeUS, a.Duration, a.DurationUS}) {
        EXPECT_EQ(n, -1);
    }
    for (int n : {a.BitRate, a.Channels, a.SampleRate, a.SampleFormat}) {
        EXPECT_EQ(n, -1);
    }
}

// The video form of the check above; it also compares DisplayAspectRatio exactly against -1.0f,
// the value the probe writes for an empty record.
void ExpectEmpty(const TVideoStreamInfo& v)
{
    EXPECT_EQ(v.Language, "");
    EXPECT_EQ(v.CodecInfo, "");
    for (std::int64_t n : {v.StartTime, v.StartTimeUS, v.Duration, v.DurationUS}) {
        EXPECT_EQ(n, -1);
    }
    for (int n : {v.BitRate, v.Height, v.Width, v.PixelFormat, v.FrameRateNum, v.FrameRateDen}) {
        EXPECT_EQ(n, -1);
    }
    EXPECT_EQ(v.DisplayAspectRatio, -1.0f);
}

// ---------------------------------------------------------------------------------------
// Files that cannot be loaded.

struct TLoadFailure {
    // Case name, used as the suffix of the generated test name and printed by PrintTo.
    const char* Name;
    const char* File;
    std::function<void(const std::filesystem::path&)> Make; // nullptr: no file at all
    // Format name handed to LoadFile as its second argument.
    const char* Format;
    const char* Text; // after "<file name>: ", or the whole text when Logged is false and it has no name
    // When true, the expected text is the full path, then ": ", then Text.
    bool NamePrefixed;
    // When true, exactly one error-level log line carrying the expected text is required; when
    // false, the probe must log nothing.
    bool Logged;
};

// Lets googletest print a failing case by its name instead of by the raw bytes of the struct.
void PrintTo(const TLoadFailure& c, std::ostream* os) { *os << c.Name; }

// Only UnknownForcedFormat expects a message without the file name. Only the two cases that force
// a format expect no log line, so a forced format changes how the failure is reported.
const TLoadFailure LoadFailures[] = {
    {"MissingFile", "missing.mp4", nullptr, "", "No such file or directory", true, true},
    {"Garbage", "garbage.avi", [](const auto& p) { WriteBytes(p, std::string(4000, 'x')); }, "",
     "Invalid data found when processing input", true, true},
    {"EmptyFile", "empty.mp4", [](const auto& p) { WriteBytes(p, std::string()); }, "",
     "Invalid data found when processing input", true, true},
    {"TruncatedMp4", "cut.mp4",
     [](const auto& p) {
         // The index sits at the end of the file: cutting it off leaves nothing to play.
         TMediaFixture mp4 = VideoAndAudio();
         // The fixture is built as avi and then switched to mp4, so the written file has both
         // streams in an mp4 container.
         mp4.Container = "mp4";
         WriteMediaFixture(p, mp4);
         // Keeps the first half of the file: for example, a 10000-byte clip becomes 5000 bytes.
         TruncateFile(p, std::filesystem::file_size(p) / 2);
     },
     "", "Invalid data found when processing input", true, true},
    {"UnknownForcedFormat", "clip.wav", [](const auto& p) { WriteMediaFixture(p, AudioOnly()); }, "nosuchformat",
     "Unknown input format: nosuchformat", false, false},
    {"NoCodecParameters", "text.txt", [](const auto& p) { WriteBytes(p, std::string("not a media file\n")); }, "h264",
     "could not find codec parameters", true, false},
};

// ProbeTest supplies the temporary directory dir_, Clip and LoggedBy; the parameter interface
// supplies one TLoadFailure per instance.
class ProbeLoadFailure : public ProbeTest, public ::testing::WithParamInterface<TLoadFailure> {};

TEST_P(ProbeLoadFailure, ReturnsFalseWithTheTextAndHoldsNoFile)
{
    const TLoadFailure& c = GetParam();
    const std::string path = (dir_ / c.File).string();
    // Make is null only for MissingFile, so that path never exists on disk.
    if (c.Make) {
        c.Make(path);
    }
    TAVProbe probe;
    EXPECT_FALSE(probe.LoadFile(path, c.Format));

    // For MissingFile the result is "<dir>/missing.mp4: No such file or directory"; for
    // UnknownForcedFormat it is Text alone.
    const std::string expected = c.NamePrefixed ? path + ": " + c.Text : c.Text;
    EXPECT_EQ(probe.LastErrMsg(), expected);
    const std::vector<TLoggedLine> logged = LoggedBy(&probe);
    if (c.Logged) {
        // ASSERT stops the test here, so logged[0] is never read from an empty vector.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].Level, llError);
        EXPECT_EQ(logged[0].Msg, expected);
    } else {
        EXPECT_TRUE(logged.empty());
    }
    ExpectNoSummary(probe);
}

// The name generator turns each case's Name into the instance name, for example
// Files/ProbeLoadFailure.Garbage.
INSTANTIATE_TEST_SUITE_P(Files, ProbeLoadFailure, ::testing::ValuesIn(LoadFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

using ProbeLoad = ProbeTest;

// A 2-second program stream cut to a third of its size must still load. Its duration must be
// positive and below 1500000, and the format text must still list a stream.
TEST_F(ProbeLoad, TruncatedProgramStreamLoadsWhatIsLeft)
{
    TMediaFixture m;
    m.Container = "mpeg";
    m.Duration = 2.0;
    const auto path = Clip("cut.mpg", m);
    // Keeps the first third of the file: for example, 30000 bytes become 10000.
    TruncateFile(path, std::filesystem::file_size(path) / 3);

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string())) << probe.LastErrMsg();
    // The reported size is the size of the truncated file on disk, not of the clip as first
    // written.
    EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
    TFileStreamInfo info;
    probe.GetFileStreamInfo(info);
    EXPECT_GT(info.Duration, 0);
    EXPECT_LT(info.Duration, 1500000);
    std::string text;
    probe.GetFormatInfo(text);
    EXPECT_NE(text.find("Stream #0"), std::string::npos);
}

// The name of a forced format stays readable through both FormatName and GetFormatName until Close
// empties it.
TEST_F(ProbeLoad, ForcedFormatIsKeptUntilClose)
{
    const auto path = Clip("clip.avi", VideoAndAudio());
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string(), "avi")) << probe.LastErrMsg();
    EXPECT_EQ(probe.FormatName(), "avi");
    EXPECT_EQ(probe.GetFormatName(), "avi");
    probe.Close();
    EXPECT_EQ(probe.FormatName(), "");
}

TEST_F(ProbeLoad, FileNameWithNonAsciiCharacters)
{
    const std::filesystem::path written = Clip("plain.mkv", VideoAndAudio());
    // The clip is written under a plain name and then renamed to one with non-ASCII characters, so
    // the load, the size look-up and the format text all see that name.
    const std::string name = (dir_ / "Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e \u2713.mkv").string();
    std::filesystem::rename(written, name);

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(name)) << probe.LastErrMsg();
    EXPECT_EQ(probe.GetFileName(), name);
    EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(name)));
    EXPECT_EQ(probe.StreamCount(), 2);
    std::string text;
    probe.GetFormatInfo(text);
    // The first line of the format text is the file name exactly as it was passed to LoadFile.
    EXPECT_EQ(SplitLines(text).at(0), "File Name: " + name);

    // A missing file of such a name is reported with the name as given.
    const std::string missing = (dir_ / "\u00e9t\u00e9.mp4").string();
    EXPECT_FALSE(probe.LoadFile(missing));
    EXPECT_EQ(probe.LastErrMsg(), missing + ": No such file or directory");
}

TEST_F(ProbeLoad, LoadingAnotherFileReplacesTheFirst)
{
    const auto movie = Clip("clip.avi", VideoAndAudio());
    const auto sound = Clip("clip.wav", AudioOnly());
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(movie.string()));
    EXPECT_EQ(probe.VideoStreamCount(), 1);
    ASSERT_TRUE(probe.LoadFile(sound.string()));
    EXPECT_EQ(probe.GetFileName(), sound.string());
    EXPECT_EQ(probe.StreamCount(), 1);
    EXPECT_EQ(probe.VideoStreamCount(), 0);
    EXPECT_EQ(probe.FirstAudioStream(), 0);
    // A failed load leaves nothing open either.
    EXPECT_FALSE(probe.LoadFile((dir_ / "gone.wav").string()));
    ExpectNoSummary(probe);
}

// Every ordinary operation raises when one of the libraries the probe needs is not loaded.
TEST_F(ProbeLoad, MissingLibrariesRaiseInOrder)
{
    // Its destructor reloads ConverterLibSet when the test leaves this scope, even after an early
    // return, so later tests find every library loaded.
    struct TReload {
        ~TReload() { EXPECT_TRUE(FFmpegLoader().Load(ConverterLibSet)) << FFmpegLoader().LastError(); }
    } reload;
    const auto path = Clip("clip.wav", AudioOnly());
    TAVProbe probe;
    // Runs the call and returns the text of any std::runtime_error it throws, or "nothing raised".
    // Exceptions of other types pass straight through.
    const auto raisedBy = [&](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "nothing raised";
    };

    // Each step unloads one more library, so the text shows which check comes first. LoadFile
    // names LibAVFormat before LibSwScale, and Attach names LibAVCodec ahead of the other two.
    FFmpegLoader().Unload(LibBit(libSWScale));
    EXPECT_EQ(raisedBy([&] { probe.LoadFile(path.string()); }), "LibSwScale not loaded.");
    EXPECT_EQ(raisedBy([&] { probe.Attach(nullptr); }), "LibSwScale not loaded.");
    FFmpegLoader().Unload(LibBit(libAVFormat));
    EXPECT_EQ(raisedBy([&] { probe.LoadFile(path.string()); }), "LibAVFormat not loaded.");
    FFmpegLoader().Unload(LibBit(libAVCodec));
    EXPECT_EQ(raisedBy([&] { probe.Attach(nullptr); }), "LibAVCodec not loaded.");
}

// ---------------------------------------------------------------------------------------
// Questions asked of a probe without a file, or about the wrong stream.

using ProbeWithoutFile = ProbeTest;

// Each of the eight questions below that take a record or return a name or text logs one warning:
// file info, audio info, video info, the two kind checks, file name, format name and format info.
// The summary getters checked by ExpectNoSummary log nothing.
TEST_F(ProbeWithoutFile, EveryQuestionReportsFileNotLoaded)
{
    TAVProbe probe;
    ExpectNoSummary(probe);

    TFileStreamInfo file;
    // A stale title shows that GetFileStreamInfo clears the record even when no file is loaded.
    file.Title = "stale";
    probe.GetFileStreamInfo(file);
    for (std::int64_t n : {file.StartTime, file.Duration, file.TimeStamp}) {
        EXPECT_EQ(n, -1);
    }
    for (int n : {file.BitRate, file.Year, file.Track}) {
        EXPECT_EQ(n, -1);
    }
    for (const std::string* s : {&file.Title, &file.Author, &file.Copyright, &file.Comment, &file.Album, &file.Genre}) {
        EXPECT_EQ(*s, "");
    }

    TAudioStreamInfo audio;
    audio.Channels = 6;
    probe.GetAudioStreamInfo(-1, audio);
    ExpectEmpty(audio);
    TVideoStreamInfo video;
    probe.GetVideoStreamInfo(0, video);
    ExpectEmpty(video);
    EXPECT_FALSE(probe.IsAudioStream(0));
    EXPECT_FALSE(probe.IsVideoStream(0));
    EXPECT_EQ(probe.GetFileName(), "");
    EXPECT_EQ(probe.GetFormatName(), "");
    std::string text = "stale";
    probe.GetFormatInfo(text);
    EXPECT_EQ(text, "");

    EXPECT_EQ(probe.LastErrMsg(), "file not loaded.");
    const std::vector<TLoggedLine> logged = LoggedBy(&probe);
    // Eight calls give eight log lines. ASSERT keeps the loop from passing over a wrong count.
    ASSERT_EQ(logged.size(), 8u);
    for (const TLoggedLine& l : logged) {
        EXPECT_EQ(l.Level, llWarning);
        EXPECT_EQ(l.Msg, "file not loaded.");
    }
}

struct TLookup {
    const char* Name;
    // Builder of the fixture to write; its Container also picks the file extension.
    TMediaFixture (*Media)();
    bool Video; // GetVideoStreamInfo, else GetAudioStreamInfo
    // With -1 the probe looks for the first stream of the requested kind; the first two cases have
    // no stream of that kind.
    int Index;
    const char* Text;
};

void PrintTo(const TLookup& c, std::ostream* os) { *os << c.Name; }

// The last two cases ask for index 2 and index 57 in a file with only streams 0 and 1.
const TLookup Lookups[] = {
    {"NoAudioInVideoOnlyFile", VideoOnly, false, -1, "no audio stream."},
    {"NoVideoInSoundFile", AudioOnly, true, -1, "no video stream."},
    {"AudioStreamIsNotVideo", AudioOnly, true, 0, "stream #0 is not video stream."},
    {"VideoStreamIsNotAudio", VideoAndAudio, false, 0, "stream #0 is not audio stream."},
    {"IndexPastTheEnd", VideoAndAudio, true, 2, "stream index #2 is invalid."},
    {"IndexFarPastTheEnd", VideoAndAudio, false, 57, "stream index #57 is invalid."},
};

class ProbeStreamLookup : public ProbeTest, public ::testing::WithParamInterface<TLookup> {};

TEST_P(ProbeStreamLookup, EmptiesTheRecordAndReportsAnError)
{
    const TLookup& c = GetParam();
    TMediaFixture media = c.Media();
    // Gives names such as clip.mp4, clip.wav or clip.avi from the fixture's container.
    const auto path = Clip("clip." + media.Container, media);
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string())) << probe.LastErrMsg();
    if (c.Video) {
        TVideoStreamInfo info;
        // Set to 999 beforehand, so ExpectEmpty proves the failed look-up overwrote it with -1.
        info.Width = 999;
        probe.GetVideoStreamInfo(c.Index, info);
        ExpectEmpty(info);
    } else {
        TAudioStreamInfo info;
        info.SampleRate = 999;
        probe.GetAudioStreamInfo(c.Index, info);
        ExpectEmpty(info);
    }
    EXPECT_EQ(probe.LastErrMsg(), c.Text);
    const std::vector<TLoggedLine> logged = LoggedBy(&probe);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].Level, llError);
    EXPECT_EQ(logged[0].Msg, c.Text);
}

INSTANTIATE_TEST_SUITE_P(Streams, ProbeStreamLookup, ::testing::ValuesIn(Lookups),
                         [](const auto& info) { return std::string(info.param.Name); });

using ProbeStreams = ProbeTest;

// Valid indices are answered without logging. Indices 2 and -1 each return false, set their own
// error text and add one log line, two lines in all.
TEST_F(ProbeStreams, StreamKindQuestions)
{
    const auto path = Clip("clip.avi", VideoAndAudio());
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string()));
    EXPECT_TRUE(probe.IsVideoStream(0));
    EXPECT_FALSE(probe.IsAudioStream(0));
    EXPECT_TRUE(probe.IsAudioStream(1));
    EXPECT_FALSE(probe.IsVideoStream(1));
    EXPECT_TRUE(LoggedBy(&probe).empty());

    EXPECT_FALSE(probe.IsVideoStream(2));
    EXPECT_EQ(probe.LastErrMsg(), "stream index #2 is invalid.");
    EXPECT_FALSE(probe.IsAudioStream(-1));
    EXPECT_EQ(probe.LastErrMsg(), "stream index #-1 is invalid.");
    EXPECT_EQ(LoggedBy(&probe).size(), 2u);
}

// In the Matroska file the order is video as stream 0, English sound as 1 and German sound as 2,
// so FirstAudioStream is 1.
TEST_F(ProbeStreams, TwoSoundStreams)
{
    TMediaFixture m;
    m.Container = "matroska";
    m.Audio.Language = "eng";
    m.Audio.SampleRate = 44100;
    m.Audio.Channels = 2;
    m.SecondAudio = TAudioFixture{};
    m.SecondAudio->Language = "ger";
    m.SecondAudio->SampleRate = 22050;
    m.SecondAudio->Channels = 1;
    const auto path = Clip("two.mkv", m);

    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string())) << probe.LastErrMsg();
    EXPECT_EQ(probe.StreamCount(), 3);
    EXPECT_EQ(probe.AudioStreamCount(), 2);
    EXPECT_EQ(probe.VideoStreamCount(), 1);
    EXPECT_EQ(probe.FirstAudioStream(), 1);

    TAudioStreamInfo first;
    // With -1 the probe picks the first audio stream, here index 1 with 44100 Hz stereo.
    probe.GetAudioStreamInfo(-1, first);
    EXPECT_EQ(first.Language, "eng");
    EXPECT_EQ(first.SampleRate, 44100);
    EXPECT_EQ(first.Channels, 2);
    TAudioStreamInfo second;
    probe.GetAudioStreamInfo(2, second);
    EXPECT_EQ(second.Language, "ger");
    EXPECT_EQ(second.SampleRate, 22050);
    EXPECT_EQ(second.Channels, 1);

    std::string text;
    probe.GetFormatInfo(text);
    // Each stream line starts with a newline, then "Stream #<index>(<language>)", the time base,
    // the kind, the codec, the rate and the channel layout.
    EXPECT_NE(text.find("\nStream #1(eng), 1/1000: Audio: vorbis, 44100 Hz, stereo"), std::string::npos) << text;
    EXPECT_NE(text.find("\nStream #2(ger), 1/1000: Audio: vorbis, 22050 Hz, mono"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------------------
// Close, Attach and Refresh.

using ProbeLifeCycle = ProbeTest;

TEST_F(ProbeLifeCycle, CloseDropsTheFile)
{
    const auto path = Clip("clip.avi", VideoAndAudio());
    TAVProbe probe;
    ASSERT_TRUE(probe.LoadFile(path.string(), "avi"));
    // A probe that opened the file itself owns it; Attach is shown below to give false instead.
    EXPECT_TRUE(probe.Owner());
    probe.Close();
    ExpectNoSummary(probe);
    EXPECT_EQ(probe.GetFileName(), "");
    // This error text comes from the GetFileName call on the closed probe, not from Close.
    EXPECT_EQ(probe.LastErrMsg(), "file not loaded.");
    probe.Close(); // closing twice is harmless
    ExpectNoSummary(probe);
}

// Attach borrows an open context. The probe reports its streams, size and name, but does not own
// it, and its format name stays empty because no format was forced.
TEST_F(ProbeLifeCycle, AttachedFileStaysOpenForItsOwner)
{
    const auto path = Clip("clip.avi", VideoAndAudio());
    TInputFormatPtr input = OpenMediaInput(path.string());
    {
        TAVProbe probe;
        probe.Attach(input.get());
        EXPECT_FALSE(probe.Owner());
        EXPECT_EQ(probe.FormatContext(), input.get());
        EXPECT_EQ(probe.FormatName(), "");
        EXPECT_EQ(probe.StreamCount(), 2);
        EXPECT_EQ(probe.FirstVideoStream(), 0);
        EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
        EXPECT_EQ(probe.GetFileName(), path.string());
        probe.Close();
        ExpectNoSummary(probe);
        // Attaching again and then loading another file must let go of the borrowed context
        // without closing it.
        probe.Attach(input.get());
        // Loading another file lets go of the borrowed one without closing it.
        ASSERT_TRUE(probe.LoadFile(Clip("other.wav", AudioOnly()).string()));
        probe.Attach(input.get());
    } // destroying the probe leaves the borrowed file alone too

    // Reading a packet after the probe is gone shows the borrowed context is still open and
    // usable.
    TPacketPtr packet = NewPacket();
    EXPECT_GE(av_read_frame(input.get(), packet.get()), 0);
}

// The stream counts are taken when the context is attached and are kept until Refresh reads the
// streams again.
TEST_F(ProbeLifeCycle, RefreshRereadsTheStreams)
{
    const auto path = Clip("clip.avi", VideoAndAudio());
    TInputFormatPtr input = OpenMediaInput(path.string());
    TAVProbe probe;
    probe.Attach(input.get());
    EXPECT_EQ(probe.AudioStreamCount(), 1);

    AVCodecParameters* sound = input->streams[1]->codecpar;
    // Changes the stream kind directly in the shared context, which the probe has no way to
    // notice.
    sound->codec_type = AVMEDIA_TYPE_SUBTITLE;
    EXPECT_EQ(probe.AudioStreamCount(), 1) << "nothing changes before Refresh";
    probe.Refresh();
    EXPECT_EQ(probe.AudioStreamCount(), 0);
    EXPECT_EQ(probe.FirstAudioStream(), -1);
    EXPECT_EQ(probe.SubtitleStreamCount(), 1);
    EXPECT_EQ(probe.FirstSubtitleStream(), 1);

    // Data streams count as streams but as none of the three kinds.
    sound->codec_type = AVMEDIA_TYPE_DATA;
    // After this refresh stream 1 is a data stream: there are still two streams, but only the
    // video stream counts toward the three kinds.
    probe.Refresh();
    EXPECT_EQ(probe.StreamCount(), 2);
    EXPECT_EQ(probe.AudioStreamCount() + probe.VideoStreamCount() + probe.SubtitleStreamCount(), 1);
    sound->codec_type = AVMEDIA_TYPE_AUDIO;
}

// A reader without seeking: the container cannot tell its size.
struct TUnseekableInput {
    // Opens the file with stdio and feeds it to the library through an AVIOContext that has no
    // seek callback, so the container cannot learn its size. nameForLibrary becomes the context's
    // file name, which the probe then checks on disk.
    explicit TUnseekableInput(const std::string& path, const std::string& nameForLibrary)
    {
        file = std::fopen(path.c_str(), "rb");
        if (!file) {
            throw std::runtime_error("cannot open " + path);
        }
        // The buffer comes from av_malloc because the AVIOContext takes it over; the destructor
        // releases it through pb->buffer.
        const int size = 4096;
        // Arguments: read-only (write flag 0), the FILE* as opaque data for Read, and no write or
        // seek callback.
        pb = avio_alloc_context(static_cast<unsigned char*>(av_malloc(size)), size, 0, file, &Read, nullptr, nullptr);
        context = avformat_alloc_context();
        context->pb = pb;
        AvCheck(avformat_open_input(&context, nameForLibrary.c_str(), nullptr, nullptr), "open");
        AvCheck(avformat_find_stream_info(context, nullptr), "stream info");
    }
    // The order matters: the format context is closed first, then the custom buffer and I/O
    // context, which that close does not free, and last the stdio file.
    ~TUnseekableInput()
    {
        avformat_close_input(&context);
        if (pb) {
            av_freep(&pb->buffer);
        }
        avio_context_free(&pb);
        std::fclose(file);
    }
    // At end of file it returns AVERROR_EOF instead of 0 bytes, so the library stops reading.
    static int Read(void* opaque, std::uint8_t* buffer, int size)
    {
        const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), static_cast<FILE*>(opaque));
        return n > 0 ? static_cast<int>(n) : AVERROR_EOF;
    }

    FILE* file = nullptr;
    AVIOContext* pb = nullptr;
    AVFormatContext* context = nullptr;
};

// The first block checks that without a seekable reader the size is taken from the file on disk
// under the context's name. The second block gives a name with no file behind it, and the size is
// then 0.
TEST_F(ProbeLifeCycle, FileSizeComesFromTheDiskWhenTheContainerCannotTell)
{
    TMediaFixture m;
    m.Container = "mpeg";
    const auto path = Clip("clip.mpg", m);
    {
        TUnseekableInput input(path.string(), path.string());
        ASSERT_LT(avio_size(input.pb), 0);
        TAVProbe probe;
        probe.Attach(input.context);
        EXPECT_EQ(probe.FileSize(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
    }
    {
        // A name that is no file on disk leaves the size unknown.
        TUnseekableInput input(path.string(), (dir_ / "no-such-file.mpg").string());
        TAVProbe probe;
        probe.Attach(input.context);
        EXPECT_EQ(probe.FileSize(), 0);
        std::string text;
        probe.GetFormatInfo(text);
        // The fourth line of the format text shows the unknown size as "File Size: 0 Byte".
        EXPECT_EQ(SplitLines(text).at(3), "File Size: 0 Byte");
    }
}

} // namespace

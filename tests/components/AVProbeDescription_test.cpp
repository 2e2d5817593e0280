// The description text and the records for values a written clip does not easily have:
// the probe is attached to a clip opened here, whose fields are then set as needed.
#include <algorithm>
#include <ctime>
#include <functional>

#include "tests/components/ProbeTestSupport.h"

using namespace vek;
using namespace vektest;

namespace {

// Writes an AVI clip and opens it into input_. Each test changes input_'s fields directly and then
// calls Describe, which attaches probe_ to that same context, so the probe reports the changed
// values.
class ProbeDescription : public ProbeTest {
protected:
    void SetUp() override
    {
        ProbeTest::SetUp();
        TMediaFixture m;
        m.Container = "avi"; // mpeg4 160x120 at 25/1 (square pixels) and mp3 sound
        m.Video.SampleAspect = {1, 1};
        input_ = OpenMediaInput(Clip("clip.avi", m).string());
    }

    std::vector<std::string> Describe()
    {
        // Attaching on every call lets a test change fields and describe again; several tests call
        // Describe more than once.
        probe_.Attach(input_.get());
        std::string text;
        probe_.GetFormatInfo(text);
        return SplitLines(text);
    }

    // Whole-line match, unlike HasPrefix and Find below.
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix)
    {
        return Find(lines, prefix) != lines.end();
    }
    // The first line that starts with prefix.
    static std::vector<std::string>::const_iterator Find(const std::vector<std::string>& lines, const std::string& prefix)
    {
        // rfind(prefix, 0) matches only at position 0, so this tests for a prefix.
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    static std::string LineOf(const std::vector<std::string>& lines, const std::string& prefix)
    {
        const auto at = Find(lines, prefix);
        // An empty result makes a later find return npos, so a missing line fails the expectation
        // instead of crashing.
        return at == lines.end() ? std::string() : *at;
    }

    void SetMetadata(AVDictionary** metadata, std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // Freeing first makes the entries replace the dictionary rather than merge into it; an
        // empty list leaves the stream, program or file with no metadata.
        av_dict_free(metadata);
        for (const auto& [key, value] : entries) {
            ASSERT_GE(av_dict_set(metadata, key, value, 0), 0);
        }
    }

    TInputFormatPtr input_;
    TAVProbe probe_;
};

// ---------------------------------------------------------------------------------------
// The file's summary lines.

struct TSummaryCase {
    // Mutates the open context before it is described.
    const char* Name;
    std::function<void(AVFormatContext*)> Change;
    const char* Present; // a line that must be there
    const char* Absent;  // a line prefix that must not be there (or nullptr)
};

void PrintTo(const TSummaryCase& c, std::ostream* os) { *os << c.Name; }

// Worked values: 5025000 µs prints 00:00:05.025; 100 h plus 1000 µs prints "100:00:00.001" with
// hours not wrapped; unknown or negative durations print N/A. 12000345 µs prints 12.000345, and a
// negative or unknown start drops the StartTime line. 1234567 b/s prints 1234 kb/s, 999 prints 0
// kb/s, and 0 prints N/A.
const TSummaryCase SummaryCases[] = {
    {"FiveSecondsAnd25Milliseconds", [](AVFormatContext* c) { c->duration = 5025000; }, "Duration: 00:00:05.025",
     nullptr},
    {"LongerThanADay", [](AVFormatContext* c) { c->duration = 100LL * 3600 * 1000000 + 1000; },
     "Duration: 100:00:00.001", nullptr},
    {"DurationUnknown", [](AVFormatContext* c) { c->duration = AV_NOPTS_VALUE; }, "Duration: N/A", nullptr},
    {"DurationNegative", [](AVFormatContext* c) { c->duration = -40000; }, "Duration: N/A", nullptr},
    {"StartTime", [](AVFormatContext* c) { c->start_time = 1500000; }, "StartTime: 1.500000", nullptr},
    {"StartTimeWithMicroseconds", [](AVFormatContext* c) { c->start_time = 12000345; }, "StartTime: 12.000345",
     nullptr},
    {"StartTimeNegative", [](AVFormatContext* c) { c->start_time = -1; }, "Bit Rate: 0 kb/s", "StartTime:"},
    {"StartTimeUnknown", [](AVFormatContext* c) { c->start_time = AV_NOPTS_VALUE; }, "Bit Rate: 0 kb/s", "StartTime:"},
    {"BitRate", [](AVFormatContext* c) { c->bit_rate = 1234567; }, "Bit Rate: 1234 kb/s", nullptr},
    {"BitRateBelowOneKilobit", [](AVFormatContext* c) { c->bit_rate = 999; }, "Bit Rate: 0 kb/s", nullptr},
    {"BitRateZero", [](AVFormatContext* c) { c->bit_rate = 0; }, "Bit Rate: N/A", nullptr},
    {"NoTimeStamp", [](AVFormatContext*) {}, "Bit Rate: 0 kb/s", "Time Stamp:"},
};

class ProbeSummaryLine : public ProbeDescription, public ::testing::WithParamInterface<TSummaryCase> {};

TEST_P(ProbeSummaryLine, IsWrittenAsTheValueSays)
{
    // A rate of zero would print "Bit Rate: N/A" instead of the 0 kb/s line.
    input_->bit_rate = 999; // the cases that look at other lines expect this rate line
    // Applied after the base rate, so the BitRate cases override the 999.
    GetParam().Change(input_.get());
    const std::vector<std::string> lines = Describe();
    EXPECT_TRUE(Has(lines, GetParam().Present)) << ::testing::PrintToString(lines);
    if (GetParam().Absent) {
        EXPECT_FALSE(HasPrefix(lines, GetParam().Absent)) << ::testing::PrintToString(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ProbeSummaryLine, ::testing::ValuesIn(SummaryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Unknown times become -1 in the record, a zero rate stays 0, and with no date or track tags
// TimeStamp, Year and Track stay 0.
TEST_F(ProbeDescription, UnknownFileTimesAreMinusOneInTheRecord)
{
    input_->start_time = AV_NOPTS_VALUE;
    input_->duration = AV_NOPTS_VALUE;
    input_->bit_rate = 0;
    probe_.Attach(input_.get());
    TFileStreamInfo info;
    probe_.GetFileStreamInfo(info);
    EXPECT_EQ(info.StartTime, -1);
    EXPECT_EQ(info.Duration, -1);
    EXPECT_EQ(info.BitRate, 0);
    EXPECT_EQ(info.TimeStamp, 0);
    EXPECT_EQ(info.Year, 0);
    EXPECT_EQ(info.Track, 0);
}

// ---------------------------------------------------------------------------------------
// Metadata.

TEST_F(ProbeDescription, LanguageAloneMakesNoMetadataBlock)
{
    // A language is never listed as metadata; the stream's language shows in parentheses after its
    // index instead.
    SetMetadata(&input_->metadata, {{"language", "eng"}});
    SetMetadata(&input_->streams[0]->metadata, {{"language", "fre"}});
    const std::vector<std::string> lines = Describe();
    EXPECT_FALSE(HasPrefix(lines, "Metadata:"));
    EXPECT_FALSE(HasPrefix(lines, "  Metadata:"));
    // The AVI clip's video time base reads 1/25.
    EXPECT_TRUE(HasPrefix(lines, "Stream #0(fre), 1/25: Video: mpeg4"));
}

TEST_F(ProbeDescription, MetadataBlockListsEverythingButTheLanguage)
{
    // Entries keep the dictionary's order, with the language left out.
    SetMetadata(&input_->metadata, {{"language", "eng"}, {"title", "A Title"}, {"compatible_brands", "isom"}});
    SetMetadata(&input_->streams[1]->metadata, {{"title", "Commentary"}, {"language", "ger"}});
    const std::vector<std::string> lines = Describe();

    const auto block = std::find(lines.begin(), lines.end(), "Metadata:");
    ASSERT_NE(block, lines.end());
    ASSERT_LT(block + 2, lines.end());
    // "title" is padded to 16 columns; "compatible_brands" is longer than 16, so it gets no
    // padding.
    EXPECT_EQ(block[1], "  title           : A Title");
    EXPECT_EQ(block[2], "  compatible_brands: isom");
    EXPECT_FALSE(HasPrefix(lines, "  language"));

    // Stream metadata is indented one level deeper than the file's. The sound is the last stream,
    // so its block ends the text.
    const auto sound = Find(lines, "Stream #1(ger)");
    ASSERT_NE(sound, lines.end());
    ASSERT_LT(sound + 2, lines.end());
    EXPECT_EQ(sound[1], "  Metadata:");
    EXPECT_EQ(sound[2], "    title           : Commentary");
    EXPECT_EQ(sound + 3, lines.end());
}

TEST_F(ProbeDescription, ContainerTagsAreShownUnderTheirCommonNames)
{
    // ID3-style keys are shown under common names; TXXX has no such name and is listed as it is.
    SetMetadata(&input_->metadata,
                {{"TALB", "Album"}, {"TPE1", "Artist"}, {"TYER", "1999"}, {"TSOA", "Sort"}, {"TXXX", "Other"}});
    const std::vector<std::string> lines = Describe();
    for (const char* line : {"  album           : Album", "  artist          : Artist", "  year            : 1999",
                             "  albumsort       : Sort", "  TXXX            : Other"}) {
        EXPECT_TRUE(Has(lines, line)) << line;
    }
}

TEST_F(ProbeDescription, TimeStampAndTagsFillTheFileRecord)
{
    const std::int64_t stamp = 1272942121; // 2010-05-04 03:02:01 UTC
    // creation_time becomes the time stamp, date gives the year, and track keeps the number before
    // the slash: "3/12" gives 3.
    SetMetadata(&input_->metadata, {{"creation_time", "2010-05-04T03:02:01.000000Z"},
                                    {"date", "2009-07-01"},
                                    {"track", "3/12"},
                                    {"title", "T"},
                                    {"artist", "Singer"},
                                    {"copyright", "(c) Someone"},
                                    {"comment", "Note"},
                                    {"album", "Record"},
                                    {"genre", "Jazz"}});
    const std::vector<std::string> lines = Describe();
    // The Time Stamp line is printed in local time, so the expected text is formatted with
    // localtime_r in the machine's own zone.
    std::tm local{};
    const std::time_t t = stamp;
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    char expected[64];
    std::strftime(expected, sizeof expected, "Time Stamp: %Y-%m-%d %H:%M:%S", &local);
    EXPECT_TRUE(Has(lines, expected)) << ::testing::PrintToString(lines);

    TFileStreamInfo info;
    probe_.GetFileStreamInfo(info);
    EXPECT_EQ(info.TimeStamp, stamp);
    EXPECT_EQ(info.Year, 2009);
    EXPECT_EQ(info.Track, 3);
    EXPECT_EQ(info.Title, "T");
    EXPECT_EQ(info.Author, "Singer");
    EXPECT_EQ(info.Copyright, "(c) Someone");
    EXPECT_EQ(info.Comment, "Note");
    EXPECT_EQ(info.Album, "Record");
    EXPECT_EQ(info.Genre, "Jazz");

    // An explicit author and year win over the artist and the date.
    SetMetadata(&input_->metadata, {{"artist", "Singer"}, {"author", "Writer"}, {"date", "2009"}, {"year", "1987"}});
    // The dictionary was replaced, so there is no creation_time and TimeStamp falls back to 0.
    probe_.GetFileStreamInfo(info);
    EXPECT_EQ(info.Author, "Writer");
    EXPECT_EQ(info.Year, 1987);
    EXPECT_EQ(info.TimeStamp, 0);
}

// ---------------------------------------------------------------------------------------
// Stream lines and stream records.

TEST_F(ProbeDescription, ContainerAspectDifferentFromTheCodecsAddsParAndDar)
{
    // The container's 4:3 differs from the codec's 1:1. The display aspect is 4/3 * 160/120 =
    // 16/9.
    input_->streams[0]->sample_aspect_ratio = AVRational{4, 3};
    const std::string line = LineOf(Describe(), "Stream #0");
    EXPECT_NE(line.find("], PAR 4:3 DAR 16:9, 25 fps, 25 tbr, 25 tbn, 25 tbc"), std::string::npos) << line;

    // A container aspect equal to the codec's, or an unset 0/1, adds no PAR text.
    input_->streams[0]->sample_aspect_ratio = AVRational{1, 1};
    EXPECT_EQ(LineOf(Describe(), "Stream #0").find("PAR"), std::string::npos);
    input_->streams[0]->sample_aspect_ratio = AVRational{0, 1};
    EXPECT_EQ(LineOf(Describe(), "Stream #0").find("PAR"), std::string::npos);
}

TEST_F(ProbeDescription, RatesTimeBaseAndStreamTimes)
{
    // A time base of 4/100 prints reduced as 1/25 and gives "25 tbn". 30000/1001 prints as 29.97,
    // and a start of 3 ticks is 3 * 0.04 = 0.12 s.
    AVStream* st = input_->streams[0];
    st->avg_frame_rate = AVRational{30000, 1001};
    st->r_frame_rate = AVRational{0, 1};
    st->time_base = AVRational{4, 100};
    st->start_time = 3; // 0.12 s
    st->duration = AV_NOPTS_VALUE;
    const std::string line = LineOf(Describe(), "Stream #0");
    EXPECT_EQ(line.rfind("Stream #0, 1/25: Video: mpeg4", 0), 0u) << line;
    // No base rate: no tbr, and the codec rate follows the average rate.
    EXPECT_NE(line.find(", 29.97 fps, 25 tbn, 29.97 tbc, StartTime: 0.120000, Duration: N/A"), std::string::npos)
        << line;
    EXPECT_EQ(line.find("tbr"), std::string::npos);

    st->start_time = AV_NOPTS_VALUE;
    // 125 ticks of 0.04 s is 5 s.
    st->duration = 125; // 5 s
    const std::string later = LineOf(Describe(), "Stream #0");
    EXPECT_EQ(later.find("StartTime"), std::string::npos) << later;
    EXPECT_NE(later.find("29.97 tbc, Duration: 00:00:05.000"), std::string::npos) << later;
}

TEST_F(ProbeDescription, StreamRecordEdges)
{
    AVStream* st = input_->streams[0];
    // A zero sample aspect yields a display aspect of -1, and an unknown start yields -1 both in
    // ticks and in microseconds.
    st->codecpar->sample_aspect_ratio = AVRational{0, 1};
    st->start_time = AV_NOPTS_VALUE;
    probe_.Attach(input_.get());
    TVideoStreamInfo video;
    probe_.GetVideoStreamInfo(0, video);
    EXPECT_EQ(video.DisplayAspectRatio, -1.0f);
    EXPECT_EQ(video.StartTime, -1);
    EXPECT_EQ(video.StartTimeUS, -1);
    EXPECT_EQ(video.Width, 160);

    st->codecpar->sample_aspect_ratio = AVRational{16, 11};
    probe_.GetVideoStreamInfo(0, video);
    // 16/11 * 160/120, about 1.94.
    EXPECT_FLOAT_EQ(video.DisplayAspectRatio, 16.0f / 11 * 160 / 120);

    // A time base without a denominator is repaired in the open file.
    st->time_base = AVRational{5, 0};
    // The probe repairs the attached context in place: a zero denominator is set equal to the
    // numerator, so 5/0 becomes 5/5.
    probe_.GetVideoStreamInfo(-1, video);
    EXPECT_EQ(st->time_base.num, 5);
    EXPECT_EQ(st->time_base.den, 5);
    AVStream* sound = input_->streams[1];
    // 0/0 becomes 0/1, so 7 ticks convert to 0 µs while Duration keeps the raw 7.
    sound->time_base = AVRational{0, 0};
    sound->duration = 7;
    TAudioStreamInfo audio;
    probe_.GetAudioStreamInfo(1, audio);
    EXPECT_EQ(sound->time_base.num, 0);
    EXPECT_EQ(sound->time_base.den, 1);
    EXPECT_EQ(audio.Duration, 7);
    EXPECT_EQ(audio.DurationUS, 0);
}

// ---------------------------------------------------------------------------------------
// Programs (a transport stream has one).

class ProbePrograms : public ProbeDescription {
protected:
    // Calls ProbeTest::SetUp directly, bypassing ProbeDescription::SetUp, so no AVI clip is opened
    // and input_ holds the transport stream.
    void SetUp() override
    {
        ProbeTest::SetUp();
        TMediaFixture m;
        m.Container = "mpegts"; // the muxer's defaults: service 1 "Service01" by "FFmpeg", PIDs from 0x100
        input_ = OpenMediaInput(Clip("clip.ts", m).string());
        ASSERT_EQ(input_->nb_programs, 1u);
        ASSERT_EQ(input_->nb_streams, 2u);
    }
};

TEST_F(ProbePrograms, ProgramHeadsItsStreams)
{
    const std::vector<std::string> lines = Describe();
    EXPECT_EQ(probe_.ProgramCount(), 1);
    // The program heading is "Program <id> provider@service", followed by its metadata and then
    // its streams.
    const auto program = std::find(lines.begin(), lines.end(), "Program 1 FFmpeg@Service01");
    ASSERT_NE(program, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_LT(program + 5, lines.end());
    EXPECT_EQ(program[1], "  Metadata:");
    // Only the two lines after "  Metadata:" are checked, in either order.
    const std::vector<std::string> names(program + 2, program + 4);
    EXPECT_TRUE(Has(names, "    service_name    : Service01"));
    EXPECT_TRUE(Has(names, "    service_provider: FFmpeg"));
    EXPECT_EQ(program[4].rfind("Stream #0[0x100], 1/90000: Video: mpeg2video", 0), 0u) << program[4];
    EXPECT_EQ(program[5].rfind("Stream #1[0x101], 1/90000: Audio: mp2", 0), 0u) << program[5];
    const auto isStream = [](const std::string& l) { return l.rfind("Stream #", 0) == 0; };
    // Streams listed under the program are not repeated elsewhere.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isStream), 2);
}

TEST_F(ProbePrograms, ProgramNamesUnderOlderKeysOrMissing)
{
    // The older provider_name and name keys are also used for the heading.
    SetMetadata(&input_->programs[0]->metadata, {{"provider_name", "Prov"}, {"name", "Chan"}});
    EXPECT_TRUE(Has(Describe(), "Program 1 Prov@Chan"));

    SetMetadata(&input_->programs[0]->metadata, {});
    const std::vector<std::string> lines = Describe();
    // With no metadata, both names print N/A and no Metadata block appears, so the stream follows
    // the heading directly.
    const auto program = std::find(lines.begin(), lines.end(), "Program 1 N/A@N/A");
    ASSERT_NE(program, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_LT(program + 1, lines.end());
    EXPECT_EQ(program[1].rfind("Stream #0[0x100]", 0), 0u);
}

TEST_F(ProbePrograms, StreamsOutsideEveryProgramComeLast)
{
    AVProgram* program = input_->programs[0];
    ASSERT_EQ(program->nb_stream_indexes, 2u);
    // The swap puts the sound first, and the count of 1 leaves only the sound in the program.
    std::swap(program->stream_index[0], program->stream_index[1]);
    program->nb_stream_indexes = 1; // only the sound belongs to it now
    const std::vector<std::string> lines = Describe();
    // The count is restored right after describing, so the context is whole again when it is
    // closed.
    program->nb_stream_indexes = 2;

    const auto head = std::find(lines.begin(), lines.end(), "Program 1 FFmpeg@Service01");
    const auto sound = Find(lines, "Stream #1");
    const auto picture = Find(lines, "Stream #0");
    ASSERT_NE(head, lines.end());
    ASSERT_NE(sound, lines.end());
    ASSERT_NE(picture, lines.end());
    EXPECT_LT(head, sound);
    EXPECT_LT(sound, picture);
    // The picture, outside every program, comes after the program's streams as the very last line.
    EXPECT_EQ(picture + 1, lines.end());
}

} // namespace

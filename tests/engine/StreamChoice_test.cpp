// Which input streams an output takes without stream maps, and the chapters it takes along.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/LibAv.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// One source layout: its container, its audio codec, and the channel counts of its first and
// second audio streams. Name becomes the test name.
struct TAudioChoiceCase {
    const char* Name;
    const char* Container;
    const char* Codec;
    int FirstChannels;
    int SecondChannels;
};

// Only the name is printed, so failure messages show the case and not the raw struct.
void PrintTo(const TAudioChoiceCase& c, std::ostream* os) { *os << c.Name; }

class AudioChoiceTest : public EngineRunTest, public ::testing::WithParamInterface<TAudioChoiceCase> {};

// Containers that keep no frame counts (Matroska, program streams) still give the stream with
// more channels; on a tie the first.
TEST_P(AudioChoiceTest, TakesTheStreamWithMoreChannels)
{
    const TAudioChoiceCase& c = GetParam();
    TMediaFixture media;
    media.Container = c.Container;
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = c.Codec;
    media.Audio.Channels = c.FirstChannels;
    media.Audio.ToneHz = 440;
    // The second audio stream copies the first one's settings and changes only its channel count
    // and tone. The copied output can then be matched by channels and packet count.
    TAudioFixture second = media.Audio;
    second.Channels = c.SecondChannels;
    second.ToneHz = 1000;
    media.SecondAudio = second;
    const fs::path input = Fixture(std::string("in.") + c.Container, media);
    const fs::path output = dir_ / "out.mka";
    // Convert returns an empty string on success. With acodec copy the packets pass unchanged,
    // which makes the packet count comparison below meaningful.
    ASSERT_EQ(Convert(input, {{"acodec", "copy"}}, output), "");

    // Index, among the source's audio streams, of the stream expected in the output. It is 1 only
    // when the second stream has strictly more channels, so the 2-and-2 tie expects 0.
    const int wanted = c.SecondChannels > c.FirstChannels ? 1 : 0;
    // Both probes are made with the same flag, since their PacketCount values are compared below.
    const TFixtureProbe source = ProbeMediaFixture(input, true);
    const TFixtureProbe probe = ProbeMediaFixture(output, true);
    ASSERT_EQ(probe.CountOf("audio"), 1);
    const TFixtureStream* audio = probe.First("audio");
    // Collects the source's audio streams in probe order, so that index `wanted` picks the first
    // or the second.
    std::vector<const TFixtureStream*> sources;
    for (const TFixtureStream& s : source.Streams) {
        if (s.Type == "audio") {
            sources.push_back(&s);
        }
    }
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(audio->Channels, wanted == 1 ? c.SecondChannels : c.FirstChannels);
    // Copied packet for packet: the chosen stream's packets and no other's.
    EXPECT_EQ(audio->PacketCount, sources[static_cast<size_t>(wanted)]->PacketCount);
}

// Matroska and program streams, with MP2 or AC-3, and with the stereo stream first, second or
// tied. The lambda turns each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(Containers, AudioChoiceTest,
                         ::testing::Values(TAudioChoiceCase{"MatroskaMonoThenStereo", "matroska", "mp2", 1, 2},
                                           TAudioChoiceCase{"MatroskaStereoThenMono", "matroska", "mp2", 2, 1},
                                           TAudioChoiceCase{"ProgramStreamMonoThenStereo", "mpeg", "mp2", 1, 2},
                                           TAudioChoiceCase{"ProgramStreamTie", "mpeg", "mp2", 2, 2},
                                           TAudioChoiceCase{"ProgramStreamAc3MonoThenStereo", "mpeg", "ac3", 1, 2},
                                           TAudioChoiceCase{"ProgramStreamAc3StereoThenMono", "mpeg", "ac3", 2, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A disc's VOB opened as a file: its AC-3 pair (private stream substreams 0x80 and 0x81,
// behind the navigation packs) ranks by channels as well, whichever comes first.
TEST_F(EngineRunTest, DvdVobTakesTheStereoAc3StreamOverTheMonoOne)
{
    // Skips when the DVD authoring tools cannot be found. The returned text says what is missing.
    const std::string missing = MissingDvdTools();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    // Both orders are run, so a pass cannot come from simply taking the first or the last stream.
    for (const bool monoFirst : {true, false}) {
        SCOPED_TRACE(monoFirst ? "mono first" : "stereo first");
        const std::string name = monoFirst ? "monofirst" : "stereofirst";
        TDvdFixture dvd;
        TDvdTitleSetFixture set;
        // The two tracks also differ in language and tone, but only the channel count should
        // decide which one is taken.
        const TDvdAudioTrack mono{"de", 1, 660.0, "ac3"};
        const TDvdAudioTrack stereo{"en", 2, 440.0, "ac3"};
        set.Audio = monoFirst ? std::vector<TDvdAudioTrack>{mono, stereo} : std::vector<TDvdAudioTrack>{stereo, mono};
        // One title of 2 s.
        set.Titles = {{2.0, {}, false}};
        dvd.TitleSets = {set};
        // Authors the disc into dir_/name, using a separate work directory. The VOB below is read
        // straight from the VIDEO_TS folder as a plain file.
        AuthorDvd(dvd, dir_ / name, dir_ / (name + "-work"));
        E().InitEngine();
        E().Verbose = 0;
        const fs::path vob = dir_ / name / "VIDEO_TS" / "VTS_01_1.VOB";
        const fs::path output = dir_ / (name + ".mka");
        ASSERT_EQ(Convert(vob, {{"acodec", "copy"}}, output), "");
        const TFixtureProbe probe = ProbeMediaFixture(output, true);
        ASSERT_EQ(probe.CountOf("audio"), 1);
        EXPECT_EQ(probe.First("audio")->CodecName, "ac3");
        // The stereo track is expected in both orders.
        EXPECT_EQ(probe.First("audio")->Channels, 2);
    }
}

class StreamChoiceTest : public EngineRunTest {
protected:
    // Writes a Matroska clip with no audio track, at the given picture size and with any chapters
    // given. It returns the path that Fixture gives back.
    fs::path VideoClip(const std::string& name, int width, int height, std::vector<TFixtureChapter> chapters = {})
    {
        TMediaFixture media;
        media.Container = "matroska";
        media.Video.Codec = "mpeg4";
        media.Video.Width = width;
        media.Video.Height = height;
        media.Audio.Present = false;
        media.Chapters = std::move(chapters);
        return Fixture(name, media);
    }

    struct TChapter {
        double Start;
        double End;
        std::string Title;
    };

    // Opens the file with the library and converts each chapter's start and end from its own time
    // base to seconds: a start of 500 in a time base of 1/1000 gives 0.5. A chapter with no title
    // gets an empty string.
    static std::vector<TChapter> Chapters(const fs::path& path)
    {
        TInputFormatPtr file = OpenMediaInput(path.string());
        std::vector<TChapter> chapters;
        for (unsigned i = 0; i < file->nb_chapters; ++i) {
            const AVChapter* c = file->chapters[i];
            const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
            chapters.push_back({static_cast<double>(c->start) * av_q2d(c->time_base),
                                static_cast<double>(c->end) * av_q2d(c->time_base), title ? title->value : ""});
        }
        return chapters;
    }
};

// The larger picture of two inputs wins, wherever it is.
TEST_F(StreamChoiceTest, TakesTheLargerPicture)
{
    const fs::path small = VideoClip("small.mkv", 160, 120);
    const fs::path large = VideoClip("large.mkv", 320, 240);
    // Both orders are run, so the 320x240 clip must win whether it is opened first or passed
    // second.
    for (const auto& [first, second] : {std::pair{small, large}, std::pair{large, small}}) {
        SCOPED_TRACE(first.filename().string());
        E().InitEngine();
        E().Verbose = 0;
        // The first clip is opened here and the second goes in through Convert, so the output is
        // built from two inputs.
        ASSERT_TRUE(E().OpenInputFile(first.string())) << E().LastError;
        const fs::path output = dir_ / "out.mkv";
        ASSERT_EQ(Convert(second, {{"vcodec", "copy"}}, output), "");
        const TFixtureProbe probe = ProbeMediaFixture(output);
        ASSERT_EQ(probe.CountOf("video"), 1);
        EXPECT_EQ(probe.First("video")->Width, 320);
        EXPECT_EQ(probe.First("video")->Height, 240);
    }
}

// Every input's chapters reach the output; joined inputs' chapters follow each other.
TEST_F(StreamChoiceTest, KeepsTheChaptersOfEveryInput)
{
    // Readers keep chapters in order of their starts only, so the second input's come later.
    const fs::path first = VideoClip("first.mkv", 160, 120, {{0, 0.3, "A1"}, {0.3, 0.5, "A2"}});
    // The second clip's chapters start at 0.5 s, after the first clip's last chapter, so the
    // ordering of chapters by start keeps A1, A2, B1, B2.
    const fs::path second = VideoClip("second.mkv", 160, 120, {{0.5, 0.8, "B1"}, {0.8, 1, "B2"}});
    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "joined" : "two inputs");
        E().InitEngine();
        E().Verbose = 0;
        ASSERT_TRUE(E().OpenInputFile(first.string())) << E().LastError;
        ASSERT_TRUE(E().OpenInputFile(second.string())) << E().LastError;
        E().SetOption("vcodec", "mpeg4");
        const fs::path output = dir_ / (join ? "joined.mkv" : "out.mkv");
        // A joined output returns the number of joined inputs, so only a result of at least 1 is
        // required here.
        ASSERT_GE(E().OpenOutputFile(output.string(), join), 1) << E().LastError;
        E().StartConvert(false);
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();

        // When the inputs are joined, the second input's chapters are expected 1.0 s later, behind
        // the first input.
        const double shift = join ? 1.0 : 0.0;
        const std::vector<TChapter> expected = {
            {0, 0.3, "A1"}, {0.3, 0.5, "A2"}, {shift + 0.5, shift + 0.8, "B1"}, {shift + 0.8, shift + 1, "B2"}};
        const std::vector<TChapter> chapters = Chapters(output);
        ASSERT_EQ(chapters.size(), expected.size());
        // The last chapter ends no later than the pictures the file holds.
        const double content = DecodeAll(output).Streams.at(AVMEDIA_TYPE_VIDEO).EndTime;
        for (size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].Title, expected[i].Title);
            EXPECT_NEAR(chapters[i].Start, expected[i].Start, 0.002) << chapters[i].Title;
            // Only the last chapter's end is capped by the decoded video end. If the joined
            // pictures end at 1.96 s, B2 is expected to end at min(2.0, 1.96) = 1.96.
            const double end = i + 1 == chapters.size() ? std::min(expected[i].End, content) : expected[i].End;
            EXPECT_NEAR(chapters[i].End, end, 0.002) << chapters[i].Title;
        }
    }
}

} // namespace
} // namespace vektest

// A source with chapters converted only in part (stopped at a known picture, or cut by a
// recording time): the file claims no more than it holds. Its movie duration, every track's
// duration and the last chapter's end, read from the boxes or elements themselves, are within
// one frame of what was converted; chapters that would start after the end are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/engine/ContainerTimes.h"
#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr double Frame = 0.04; // 25 pictures a second

struct TChapterEndCase {
    const char* Name;
    const char* Output;       // the extension names the container
    TOptions Options;         // after the input
    int StopAtPicture;        // 0: runs to its natural end
    size_t ChaptersKept;
};

void PrintTo(const TChapterEndCase& c, std::ostream* os) { *os << c.Name; }

class ChapterEndsTest : public EngineRunTest, public ::testing::WithParamInterface<TChapterEndCase> {};

TEST_P(ChapterEndsTest, FileClaimsWhatItHolds)
{
    const TChapterEndCase& c = GetParam();
    // 10 s in four chapters of 2.5 s.
    TMediaFixture media;
    media.Container = "matroska";
    media.Video.Codec = "mpeg4";
    media.Audio.Codec = "mp2";
    media.Audio.SampleRate = 48000;
    media.Duration = 10.0;
    media.Chapters = {{0, 2.5, "One"}, {2.5, 5, "Two"}, {5, 7.5, "Three"}, {7.5, 10, "Four"}};
    const fs::path source = Fixture("chapters.mkv", media);

    ASSERT_TRUE(E().OpenInputFile(source.string())) << E().LastError;
    for (const auto& [name, value] : c.Options) {
        E().SetOption(name, value);
    }
    const fs::path output = dir_ / c.Output;
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    int pictures = 0;
    if (c.StopAtPicture > 0) {
        E().OnCustomHook = [&](vek::TObject*, vek::TBitmap*, int, std::int64_t, bool& update, bool&) {
            update = false;
            if (++pictures == c.StopAtPicture) {
                E().Stop(false);
            }
        };
    }
    E().StartConvert(false);
    ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage << LogText();
    EXPECT_EQ(E().Finished, c.StopAtPicture == 0);

    // What was converted: the streams decoded to their ends.
    const TDecoded held = DecodeAll(output);
    ASSERT_TRUE(held.Streams.count(AVMEDIA_TYPE_VIDEO) && held.Streams.count(AVMEDIA_TYPE_AUDIO));
    const double video = held.Streams.at(AVMEDIA_TYPE_VIDEO).EndTime;
    const double audio = held.Streams.at(AVMEDIA_TYPE_AUDIO).EndTime;
    const double content = std::max(video, audio);
    EXPECT_LT(content, 9.0); // part of the source only

    const TContainerTimes times = ReadContainerTimes(output);
    EXPECT_NEAR(times.Movie, content, Frame);
    ASSERT_GE(times.Tracks.size(), 2u);
    for (size_t t = 0; t < times.Tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t) + " " + times.Tracks[t].Handler);
        EXPECT_GT(times.Tracks[t].Track, 0.0);
        EXPECT_LE(times.Tracks[t].Track, content + Frame);
        if (times.Tracks[t].Media >= 0) {
            EXPECT_LE(times.Tracks[t].Media, content + Frame);
        }
    }
    // The tracks of the pictures and of the sound end with what they hold. (MP4 and QuickTime
    // give them in the output's stream order; Matroska's DURATION tags come in track order.)
    EXPECT_NEAR(times.Tracks[0].Track, video, Frame);
    EXPECT_NEAR(times.Tracks[1].Track, audio, Frame);

    ASSERT_EQ(times.Chapters.size(), c.ChaptersKept);
    for (size_t k = 0; k < times.Chapters.size(); ++k) {
        EXPECT_NEAR(times.Chapters[k].Start, 2.5 * static_cast<double>(k), 0.001) << "chapter " << k + 1;
    }
    for (size_t k = 0; k + 1 < times.Chapters.size(); ++k) {
        EXPECT_NEAR(times.Chapters[k].End, times.Chapters[k + 1].Start, 0.001) << "chapter " << k + 1;
    }
    EXPECT_NEAR(times.Chapters.back().End, content, Frame);
}

// Stopped at picture 75 (3 s): two chapters, the second cut short. Cut by -t 6.2 s: three.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ChapterEndsTest,
    ::testing::Values(
        TChapterEndCase{"StoppedMp4", "stopped.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, 75, 2},
        TChapterEndCase{"StoppedMov", "stopped.mov", {{"vcodec", "mpeg4"}, {"acodec", "aac"}}, 75, 2},
        TChapterEndCase{"StoppedMkv", "stopped.mkv", {{"vcodec", "mpeg4"}, {"acodec", "mp2"}}, 75, 2},
        TChapterEndCase{"RecordingTimeMp4", "cut.mp4", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"t", "6.2"}}, 0, 3},
        TChapterEndCase{"RecordingTimeMov", "cut.mov", {{"vcodec", "mpeg4"}, {"acodec", "aac"}, {"t", "6.2"}}, 0, 3},
        TChapterEndCase{"RecordingTimeMkv", "cut.mkv", {{"vcodec", "mpeg4"}, {"acodec", "mp2"}, {"t", "6.2"}}, 0, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

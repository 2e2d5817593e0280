// A run stopped part-way into an MP4 or QuickTime file: the movie's and every track's
// durations, as a media information tool reads them from the boxes, are those of what the
// file holds, not of the whole source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

// Durations in seconds as read from the boxes. Movie stays -1 when no mvhd box is met. Tracks and
// Media get one entry per tkhd and mdhd, in file order, so with two trak boxes index 0 belongs to
// the first one.
struct TMovieDurations {
    double Movie = -1;             // mvhd, s
    std::vector<double> Tracks;    // tkhd, s (movie time scale)
    std::vector<double> Media;     // mdhd, s
};

// Builds an unsigned number from `bytes` bytes at `at`, most significant first: bytes 00 00 03 E8
// give 1000. Because `at()` throws std::out_of_range, a field that runs past the data fails the
// test instead of reading beyond the vector.
std::uint64_t BigEndian(const std::vector<std::uint8_t>& d, size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | d.at(at + static_cast<size_t>(i));
    }
    return v;
}

// Reads mvhd, tkhd and mdhd inside moov/trak/mdia (versions 0 and 1).
void ReadBoxes(const std::vector<std::uint8_t>& d, size_t at, size_t end, TMovieDurations& m, std::uint64_t& movieScale)
{
    // Each pass reads one box header, a 32-bit size and a four-character type, so at least 8 bytes
    // must remain inside the parent's range.
    while (at + 8 <= end) {
        std::uint64_t size = BigEndian(d, at, 4);
        const std::string type(d.begin() + static_cast<std::ptrdiff_t>(at + 4), d.begin() + static_cast<std::ptrdiff_t>(at + 8));
        size_t header = 8;
        // A size of 1 means a 64-bit size follows the type, which makes the header 16 bytes. A
        // size of 0 means the box runs to the end of its parent.
        if (size == 1) {
            size = BigEndian(d, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        const size_t body = at + header;
        // This is the full-box version byte. Version 1 widens the creation and modification times
        // and the duration to 8 bytes. In mvhd the time scale therefore moves from offset 12 to
        // 20, and the duration from 16 to 24. For example, a time scale of 1000 with a duration of
        // 4000 gives 4.0 s.
        const bool v1 = d.at(body) == 1;
        if (type == "mvhd") {
            // The movie time scale is kept for the tkhd boxes that follow, because their durations
            // count in it. This relies on mvhd coming before the trak boxes inside moov; otherwise
            // the 1 set by ReadMovieDurations is used.
            movieScale = BigEndian(d, body + (v1 ? 20 : 12), 4);
            m.Movie = static_cast<double>(BigEndian(d, body + (v1 ? 24 : 16), v1 ? 8 : 4)) / static_cast<double>(movieScale);
        } else if (type == "tkhd") {
            // In tkhd, a track ID and a reserved word follow the two times, so the duration sits
            // at 20 (v0) or 28 (v1).
            m.Tracks.push_back(static_cast<double>(BigEndian(d, body + (v1 ? 28 : 20), v1 ? 8 : 4)) /
                               static_cast<double>(movieScale));
        } else if (type == "mdhd") {
            // Each mdhd carries its own time scale, at the same offsets as in mvhd.
            const std::uint64_t scale = BigEndian(d, body + (v1 ? 20 : 12), 4);
            m.Media.push_back(static_cast<double>(BigEndian(d, body + (v1 ? 24 : 16), v1 ? 8 : 4)) / static_cast<double>(scale));
        } else if (type == "moov" || type == "trak" || type == "mdia") {
            // Only these three containers are entered, and the child range ends where this box
            // ends. Every other box, such as the media data, is skipped whole by the step below.
            ReadBoxes(d, body, at + size, m, movieScale);
        }
        at += size;
    }
}

// Loads the whole file into memory and walks its top-level boxes. If the file cannot be read, the
// data is empty, the loop never runs, and Movie stays -1.
TMovieDurations ReadMovieDurations(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TMovieDurations m;
    // Starting at 1 means a tkhd met before any mvhd divides by 1, not by 0.
    std::uint64_t movieScale = 1;
    ReadBoxes(data, 0, data.size(), m, movieScale);
    return m;
}

class StoppedDurationsTest : public EngineRunTest {};

struct TStopCase {
    const char* Source;
    const char* Output;
    const char* VideoCodec;
    const char* AudioCodec;
};

// Each case converts a 10 s source, stops it once progress passes 3 s, and then checks the box
// durations against the end times the decoder finds.
TEST_F(StoppedDurationsTest, MovieAndTracksLastWhatTheFileHolds)
{
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg1video";
    media.Audio.Codec = "mp2";
    media.Duration = 10.0;
    Fixture("ten.mpg", media);
    media.Container = "mp4";
    media.Video.Codec = "libx264";
    media.Audio.Codec = "aac";
    Fixture("ten.mp4", media);
    // An MPEG program stream and an MP4 source, each encoded or stream-copied into MP4 and
    // QuickTime outputs.
    const TStopCase cases[] = {
        {"ten.mpg", "encoded.mp4", "mpeg4", "aac"}, {"ten.mpg", "x264.mov", "libx264", "aac"},
        {"ten.mpg", "copied.mp4", "copy", "copy"},  {"ten.mp4", "encoded.mp4", "mpeg4", "aac"},
        {"ten.mp4", "copied.mov", "copy", "copy"},
    };
    for (const TStopCase& c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " -> " + c.Output + " " + c.VideoCodec);
        E().InitEngine();
        ASSERT_TRUE(E().OpenInputFile((dir_ / c.Source).string())) << E().LastError;
        E().SetOption("vcodec", c.VideoCodec);
        E().SetOption("acodec", c.AudioCodec);
        const fs::path output = dir_ / (std::string(c.Source) + "-" + c.Output);
        ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
        E().ProgressInterval = 0;
        E().OnProgress = [this](vek::TObject*, int FileIndex, std::int64_t, std::int64_t Time, std::int64_t, float,
                                float, int, int) {
            // Progress Time counts microseconds, so 3000000 is 3 s. Reports with a negative
            // FileIndex do not trigger the stop, and Stop(false) is called from inside the run.
            if (FileIndex >= 0 && Time >= 3000000) {
                E().Stop(false);
            }
        };
        E().StartConvert(false);
        // Cleared after each run, so the lambda, which captures `this`, is not left set for the
        // next case.
        E().OnProgress = nullptr;
        ASSERT_FALSE(E().ErrorOccurred) << E().ErrorMessage;
        // Finished being false shows that the run ended through the stop and not at the source's
        // end.
        ASSERT_FALSE(E().Finished);

        const TDecoded held = DecodeAll(output);
        ASSERT_TRUE(held.Streams.count(AVMEDIA_TYPE_VIDEO) && held.Streams.count(AVMEDIA_TYPE_AUDIO));
        const double video = held.Streams.at(AVMEDIA_TYPE_VIDEO).EndTime;
        const double audio = held.Streams.at(AVMEDIA_TYPE_AUDIO).EndTime;
        // Both streams must last more than 2 s and less than 6 s. This brackets the 3 s stop point
        // with room for packets still buffered, and stays well short of the 10 s source.
        EXPECT_GT(std::min(video, audio), 2.0);
        EXPECT_LT(std::max(video, audio), 6.0);

        const TMovieDurations m = ReadMovieDurations(output);
        ASSERT_EQ(m.Tracks.size(), 2u);
        ASSERT_EQ(m.Media.size(), 2u);
        // The movie's duration must equal its longest track's, within 2 ms.
        EXPECT_NEAR(m.Movie, *std::max_element(m.Tracks.begin(), m.Tracks.end()), 0.002);
        // The tracks in their order: video, then audio. The media durations may carry the
        // encoder's priming, a fraction of a frame.
        EXPECT_NEAR(m.Tracks[0], video, 0.05);
        EXPECT_NEAR(m.Tracks[1], audio, 0.05);
        EXPECT_NEAR(m.Media[0], video, 0.05);
        EXPECT_NEAR(m.Media[1], audio, 0.1);
    }
}

} // namespace
} // namespace vektest

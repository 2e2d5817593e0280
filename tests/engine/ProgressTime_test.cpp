// The output time in progress reports only moves forward: a stream whose encoder holds its
// first pictures back (libx264's look-ahead, B-frames) starts late, and the smallest position
// of all streams would otherwise jump back when it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

struct TProgressCase {
    const char* Name;
    TOptions Options;
    const char* Output;
};

class ProgressTimeTest : public EngineRunTest {};

TEST_F(ProgressTimeTest, OutputTimeNeverGoesBack)
{
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg1video";
    media.Audio.Codec = "mp2";
    media.Duration = 4.0;
    const auto input = Fixture("in.mpg", media);
    const TProgressCase cases[] = {
        {"libx264", {{"vcodec", "libx264"}, {"acodec", "mp2"}}, "x264.mkv"},
        {"mpeg4 with B-frames", {{"vcodec", "mpeg4"}, {"bf", "2"}, {"acodec", "aac"}}, "bframes.mp4"},
        {"copy", {{"vcodec", "copy"}, {"acodec", "copy"}}, "copy.mkv"},
    };
    for (const TProgressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        E().InitEngine();
        std::vector<std::int64_t> times;
        E().ProgressInterval = 0; // after every packet
        E().OnProgress = [&times](vek::TObject*, int, std::int64_t, std::int64_t time, std::int64_t, float, float, int,
                                  int) { times.push_back(time); };
        ASSERT_EQ(Convert(input, c.Options, dir_ / c.Output), "");
        ASSERT_GT(times.size(), 10u);
        for (size_t k = 1; k < times.size(); ++k) {
            ASSERT_GE(times[k], times[k - 1]) << "report " << k << " of " << times.size();
        }
        EXPECT_GT(times.back(), 3500000); // the last one: where the shortest stream ends
    }
}

} // namespace
} // namespace vektest

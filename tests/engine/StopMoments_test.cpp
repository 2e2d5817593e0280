// A stop at any moment of a run ends it as stopped (Finished false, no error), from a stop
// asked before the start to one at a known picture: the moments of a Ctrl-C 0, 10, 50 and
// 200 ms after the start, as points of the run rather than waits.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/ConvertThread.h"
#include "tests/engine/DecodedMedia.h"
#include "tests/engine/EngineRunTest.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

enum TStopPoint {
    spBeforeStart,        // Stop, then StartConvert
    spBeforeWorkerRuns,   // StartConvert in a thread, Stop before the thread is let go
    spAtPicture,          // from the hook of a known picture
};

struct TStopMomentCase {
    const char* Name;
    TStopPoint Point;
    bool InThread;
    int AtPicture;
};

void PrintTo(const TStopMomentCase& c, std::ostream* os) { *os << c.Name; }

class StopMomentsTest : public EngineRunTest, public ::testing::WithParamInterface<TStopMomentCase> {};

TEST_P(StopMomentsTest, RunEndsStopped)
{
    const TStopMomentCase& c = GetParam();
    TMediaFixture media;
    media.Container = "mpeg";
    media.Video.Codec = "mpeg2video";
    media.Audio.Codec = "mp2";
    media.Duration = 4.0;
    const fs::path source = Fixture("four.mpg", media);
    ASSERT_TRUE(E().OpenInputFile(source.string())) << E().LastError;
    E().SetOption("vcodec", "mpeg4");
    E().SetOption("acodec", "mp2");
    const fs::path output = dir_ / "out.mkv";
    ASSERT_EQ(E().OpenOutputFile(output.string(), false), 1) << E().LastError;
    int pictures = 0;
    E().OnCustomHook = [&](vek::TObject*, vek::TBitmap*, int, std::int64_t, bool& update, bool&) {
        update = false;
        if (++pictures == c.AtPicture && c.Point == spAtPicture) {
            E().Stop(false);
        }
    };
    int ended = 0;
    E().OnTerminate = [&](vek::TObject*) { ++ended; };

    if (c.Point == spBeforeStart) {
        E().Stop(false);
    }
    vek::TConvertThread* thread = E().StartConvert(c.InThread);
    if (c.InThread) {
        ASSERT_NE(thread, nullptr);
        if (c.Point == spBeforeWorkerRuns) {
            E().Stop(false); // also lets the suspended thread go
        } else {
            E().Resume();
        }
        ASSERT_TRUE(E().ConvertFinishedEvent.WaitFor(60000));
        E().Stop(true); // joins the worker
    }
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(E().Running);
    EXPECT_FALSE(E().Finished);
    EXPECT_FALSE(E().ErrorOccurred) << E().ErrorMessage;

    if (c.Point != spAtPicture) {
        // Stopped before it began: no picture was taken, no empty file is left.
        EXPECT_EQ(pictures, 0);
        EXPECT_FALSE(fs::exists(output) && fs::file_size(output) > 0);
        return;
    }
    // The reading ends at the stop (only the decoder's one held-back picture is still drained
    // through the hook); the file holds no picture from after the stop, and is complete.
    EXPECT_GE(pictures, c.AtPicture);
    EXPECT_LE(pictures, c.AtPicture + 1);
    const TDecoded held = DecodeAll(output);
    ASSERT_TRUE(held.Streams.count(AVMEDIA_TYPE_VIDEO));
    EXPECT_EQ(held.Streams.at(AVMEDIA_TYPE_VIDEO).Errors, 0);
    EXPECT_LE(held.Streams.at(AVMEDIA_TYPE_VIDEO).Frames, c.AtPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopMomentsTest,
    ::testing::Values(TStopMomentCase{"BeforeTheStart", spBeforeStart, false, 0},
                      TStopMomentCase{"BeforeTheStartOfAThread", spBeforeStart, true, 0},
                      TStopMomentCase{"BeforeTheWorkerRuns", spBeforeWorkerRuns, true, 0},
                      TStopMomentCase{"AtTheFirstPicture", spAtPicture, true, 1},
                      TStopMomentCase{"AtTheFifthPicture", spAtPicture, false, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

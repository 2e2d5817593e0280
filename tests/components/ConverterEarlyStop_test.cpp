// A stop at any moment of a run, from before its start to its first pictures, ends it as
// stopped: every task tells its end once, unfinished, then the final event; nothing that ran
// on past the stop is written. The stop comes at a known point (before or right after the
// start, or from the frame hook at a known picture), never after a wait.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <set>
#include <string>

#include "tests/components/ConverterTestSupport.h"
#include "tests/fixtures/FixtureProbe.h"

namespace vektest {
namespace {

enum TStopPoint {
    spBeforeStartWaiting,    // Stop(true), then StartTask
    spBeforeStartNotWaiting, // Stop(false), then StartTask at once
    spAtOnceAfterStart,      // StartTask, then Stop(false) at once
    spAtPicture,             // Stop(false) from the hook of picture AtPicture
};

struct TEarlyStopCase {
    const char* Name;
    TStopPoint Point;
    int AtPicture;
};

void PrintTo(const TEarlyStopCase& c, std::ostream* os) { *os << c.Name; }

class ConverterEarlyStopTest : public ConverterTest, public ::testing::WithParamInterface<TEarlyStopCase> {};

TEST_P(ConverterEarlyStopTest, EveryTaskEndsStoppedOnce)
{
    const TEarlyStopCase& c = GetParam();
    vek::TOutputOptions options;
    vek::TConverterComponent::InitOutputOptions(options);
    options.VideoCodec = "mpeg4";
    options.AudioCodec = "mp2";
    options.CustomHook = true;
    for (int n = 0; n < 2; ++n) {
        AddCopyTask(n, options, 4.0); // 100 pictures each
    }
    std::atomic<int> hooked{0};
    C().OnCustomHook = [&](vek::TObject*, vek::PHookInfo info) {
        ++hooked;
        if (c.Point == spAtPicture && info->FrameNumber == c.AtPicture) {
            C().Stop(false);
        }
    };
    switch (c.Point) {
    case spBeforeStartWaiting:
        C().Stop(true);
        // Each task has told its end, then the final event, as a stop before any start does;
        // the run started afterwards tells them again, once.
        ASSERT_TRUE(FinalSeen());
        {
            std::lock_guard lock(mutex_);
            terminates_.clear();
        }
        C().StartTask(1);
        break;
    case spBeforeStartNotWaiting:
        C().Stop(false);
        C().StartTask(1);
        break;
    case spAtOnceAfterStart:
        // A start clears an earlier pause: the stop races the first task's first steps.
        C().StartTask(1);
        C().Stop(false);
        break;
    case spAtPicture:
        C().StartTask(1);
        break;
    }
    ASSERT_TRUE(WaitForFinal());
    ASSERT_TRUE(WaitUntil([this] { return C().Idle(); }));

    const auto events = Terminates();
    // Each task unfinished, without an error; the final event last.
    std::multiset<int> ended;
    for (const vek::TTerminateInfo& e : events) {
        ended.insert(e.TaskIndex);
        if (e.TaskIndex >= 0) {
            EXPECT_FALSE(e.Finished) << "task " << e.TaskIndex;
            EXPECT_FALSE(e.ErrorOccurred) << e.ErrorMessage;
        }
    }
    EXPECT_EQ(events.back().TaskIndex, -1);
    if (c.Point == spBeforeStartNotWaiting) {
        // The ends that the stop sent off may come before the start (as a run of their own,
        // with its final event) or within it: either way each task ends, and only as stopped.
        EXPECT_GE(ended.count(0), 1u);
        EXPECT_GE(ended.count(1), 1u);
        EXPECT_LE(ended.size(), 6u);
    } else {
        EXPECT_EQ(ended, (std::multiset<int>{-1, 0, 1}));
    }

    // The second task never ran; the first ran at most up to the stop.
    EXPECT_FALSE(std::filesystem::exists(Output(1)) && std::filesystem::file_size(Output(1)) > 0);
    if (c.Point == spAtOnceAfterStart) {
        return; // how far the first task got before the stop is the machine's
    }
    if (c.Point != spAtPicture) {
        EXPECT_EQ(hooked, 0);
        EXPECT_FALSE(std::filesystem::exists(Output(0)) && std::filesystem::file_size(Output(0)) > 0);
        return;
    }
    // The reading ends at the stop (only the decoder's one held-back picture is still drained
    // through the hook); the file holds no picture from after the stop.
    EXPECT_GE(hooked, c.AtPicture);
    EXPECT_LE(hooked, c.AtPicture + 1);
    const TFixtureProbe probe = ProbeMediaFixture(Output(0), true);
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_LE(probe.First("video")->PacketCount, c.AtPicture);
}

// The moments of a Ctrl-C at 0, 10, 50 and 200 ms after the start, as points of the run.
INSTANTIATE_TEST_SUITE_P(
    Moments, ConverterEarlyStopTest,
    ::testing::Values(TEarlyStopCase{"BeforeTheStartWaited", spBeforeStartWaiting, 0},
                      TEarlyStopCase{"BeforeTheStartNotWaited", spBeforeStartNotWaiting, 0},
                      TEarlyStopCase{"AtOnceAfterTheStart", spAtOnceAfterStart, 0},
                      TEarlyStopCase{"AtTheFirstPicture", spAtPicture, 1},
                      TEarlyStopCase{"AtTheFifthPicture", spAtPicture, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vektest

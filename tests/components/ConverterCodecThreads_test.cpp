// The converter's codec threads: carried to every task when it starts, and two tasks at once
// with codec threads each run to a complete output.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

vek::TOutputOptions Mpeg4Options()
{
    vek::TOutputOptions options;
    vek::TConverterComponent::InitOutputOptions(options);
    options.VideoCodec = "mpeg4";
    options.FrameSize = "320x240";
    options.AudioCodec = "mp2";
    return options;
}

TEST_F(ConverterTest, CodecThreadsDefaultToOnePerCoreAndNeverGoBelowZero)
{
    EXPECT_EQ(C().CodecThreads(), 0);
    struct TCase {
        int Given;
        int Stored;
    };
    for (const TCase c : {TCase{1, 1}, TCase{3, 3}, TCase{-2, 0}, TCase{0, 0}}) {
        C().SetCodecThreads(c.Given);
        EXPECT_EQ(C().CodecThreads(), c.Stored) << c.Given;
    }
}

TEST_F(ConverterTest, EveryTaskGetsTheCodecThreadsWhenItStarts)
{
    const vek::TOutputOptions options = Mpeg4Options();
    ASSERT_EQ(AddCopyTask(0, options), 0);
    ASSERT_EQ(AddCopyTask(1, options), 1);
    // Set after the tasks were added: what counts is the value when they start.
    C().SetCodecThreads(3);
    std::atomic<int> seenThreads[2] = {-1, -1};
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        if (info->TaskIndex < 0 || info->TaskIndex > 1) {
            return;
        }
        const vek::TFFmpeg& task = C().Task(info->TaskIndex);
        seenThreads[info->TaskIndex] = task.ThreadCount;
    };
    C().StartTask(0);
    ASSERT_TRUE(WaitForFinal());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seenThreads[i], 3) << i;
        EXPECT_EQ(C().Task(i).ThreadCount, 3) << i;
        EXPECT_EQ(C().Task(i).LoopStagesUsed, 2) << i;
    }
    C().ClearTasks();
    C().SetCodecThreads(1);
    ASSERT_EQ(AddCopyTask(2, options), 0);
    C().StartTask(0);
    ASSERT_TRUE(WaitForFinal());
    EXPECT_EQ(C().Task(0).ThreadCount, 1);
    EXPECT_EQ(C().Task(0).LoopStagesUsed, 1);
}

// Two tasks at once, each with a thread per core for its codecs and two loop stages: both
// are under way at the same time and both outputs are whole.
TEST_F(ConverterTest, TwoTasksAtOnceWithCodecThreadsBothFinish)
{
    const vek::TOutputOptions options = Mpeg4Options();
    ASSERT_EQ(AddCopyTask(0, options, 3.0), 0);
    ASSERT_EQ(AddCopyTask(1, options, 3.0), 1);
    C().SetCodecThreads(0);
    C().SetProgressInterval(100);
    std::mutex lock;
    std::set<int> runningTogether;
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        if (C().Task(0).Running && C().Task(1).Running) {
            std::lock_guard guard(lock);
            runningTogether.insert(info->TaskIndex);
        }
    };
    C().TriggerEventInMainThread = false;
    C().StartTask(2);
    ASSERT_TRUE(WaitForFinal());
    const auto events = Terminates();
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(events[static_cast<size_t>(i)].Finished);
        EXPECT_FALSE(events[static_cast<size_t>(i)].ErrorOccurred) << events[static_cast<size_t>(i)].ErrorMessage;
        const TFixtureProbe probe = ProbeMediaFixture(Output(i), true);
        ASSERT_NE(probe.First("video"), nullptr);
        EXPECT_EQ(probe.First("video")->PacketCount, 75) << i; // 3 s at 25 frames a second, none lost
        EXPECT_NEAR(probe.Duration, 3.0, 0.1) << i;
    }
    std::lock_guard guard(lock);
    // A report came while both were running: the second did not wait for the first.
    EXPECT_FALSE(runningTogether.empty());
}

} // namespace
} // namespace vektest

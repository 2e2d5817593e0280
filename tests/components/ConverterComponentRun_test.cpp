// Runs of the converter component on real clips (stream copy): threads, the order of the
// events, stopping, and errors reported through OnTerminate.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "tests/components/ConverterTestSupport.h"

namespace vektest {
namespace {

// Every task ended once with these flags, in any order, and the final event came last.
void ExpectEachTaskOnceThenFinal(const std::vector<vek::TTerminateInfo>& events, int tasks, bool finished)
{
    ASSERT_EQ(events.size(), static_cast<size_t>(tasks + 1));
    std::set<int> seen;
    for (int i = 0; i < tasks; ++i) {
        EXPECT_TRUE(seen.insert(events[static_cast<size_t>(i)].TaskIndex).second) << "twice: " << i;
        EXPECT_EQ(events[static_cast<size_t>(i)].Finished, finished) << events[static_cast<size_t>(i)].TaskIndex;
        EXPECT_FALSE(events[static_cast<size_t>(i)].ErrorOccurred) << events[static_cast<size_t>(i)].ErrorMessage;
    }
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), tasks - 1);
    const vek::TTerminateInfo& final = events.back();
    EXPECT_EQ(final.TaskIndex, -1);
    EXPECT_TRUE(final.Finished);
    EXPECT_FALSE(final.ErrorOccurred);
    EXPECT_EQ(final.ErrorMessage, "");
}

void ExpectCopied(const std::filesystem::path& path)
{
    const TFixtureProbe probe = ProbeMediaFixture(path, true);
    EXPECT_EQ(probe.CountOf("video"), 1) << path;
    EXPECT_EQ(probe.CountOf("audio"), 1) << path;
    ASSERT_NE(probe.First("video"), nullptr);
    EXPECT_GT(probe.First("video")->PacketCount, 0) << path;
}

TEST_F(ConverterTest, TwoThreadsRunFiveTasksTwoAtATime)
{
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(AddCopyTask(n), n);
    }
    std::vector<int> progressTasks;
    bool tooManyRunning = false;
    bool startedEarly = false;
    bool offMainThread = false;
    C().OnProgress = [&](vek::TObject* sender, vek::PProgressInfo info) {
        EXPECT_EQ(sender, &C());
        offMainThread |= !dispatcher_->IsMainThread();
        progressTasks.push_back(info->TaskIndex);
        int running = 0;
        for (int i = 0; i < C().TaskCount(); ++i) {
            running += C().Task(i).Running ? 1 : 0;
        }
        tooManyRunning |= running > 2;
        // Task k (k >= 2) starts only when k - 1 tasks have ended.
        startedEarly |= info->TaskIndex >= 2 && C().FinishedCount() < info->TaskIndex - 1;
    };
    // Assigned but never raised by stream copy: their locks and delivery stay out of the way.
    C().OnPreviewBitmap = [](vek::TObject*, const vek::TPreviewInfo&) {};
    C().OnCustomHook = [](vek::TObject*, vek::PHookInfo) {};

    C().StartTask(2);
    // Nothing can end before the test pumps: each worker waits in a marshalled report.
    EXPECT_TRUE(C().Threaded());
    EXPECT_EQ(C().NextTaskIndex(), 2);
    EXPECT_EQ(C().RemainingCount(), 3);
    EXPECT_TRUE(C().Task(0).Running);
    EXPECT_TRUE(C().Task(1).Running);
    EXPECT_FALSE(C().Task(2).Running);

    ASSERT_TRUE(WaitForFinal());
    EXPECT_TRUE(C().AllDone());
    EXPECT_EQ(C().FinishedCount(), 5);
    ExpectEachTaskOnceThenFinal(Terminates(), 5, true);
    EXPECT_FALSE(offMainThread);
    EXPECT_FALSE(tooManyRunning);
    EXPECT_FALSE(startedEarly);
    for (int n = 0; n < 5; ++n) {
        EXPECT_NE(std::find(progressTasks.begin(), progressTasks.end(), n), progressTasks.end()) << n;
        ExpectCopied(Output(n));
    }
    C().ClearTasks();
}

TEST_F(ConverterTest, NoTasksAtOnceRunsEverythingInsideTheCall)
{
    for (int n = 0; n < 3; ++n) {
        AddCopyTask(n);
    }
    std::vector<int> order;
    bool offMainThread = false;
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        offMainThread |= !dispatcher_->IsMainThread();
        if (info->FileIndex == -1) {
            order.push_back(info->TaskIndex);
        }
    };
    bool finalSawAllDone = true;
    bool clearRefused = false;
    C().OnTerminate = [&](vek::TObject*, const vek::TTerminateInfo& info) {
        offMainThread |= !dispatcher_->IsMainThread();
        {
            std::lock_guard lock(mutex_);
            terminates_.push_back(info);
        }
        if (info.TaskIndex == -1) {
            finalSawAllDone = C().AllDone();
            try {
                C().ClearTasks();
            } catch (const std::runtime_error&) {
                clearRefused = true;
            }
        }
    };
    C().StartTask(0);
    EXPECT_FALSE(C().Threaded());
    EXPECT_TRUE(C().AllDone());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2})); // one after another, final reports included
    EXPECT_FALSE(offMainThread);
    EXPECT_FALSE(finalSawAllDone);
    EXPECT_TRUE(clearRefused);
    const auto events = Terminates();
    ExpectEachTaskOnceThenFinal(events, 3, true);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(events[static_cast<size_t>(n)].TaskIndex, n);
        ExpectCopied(Output(n));
    }
}

TEST_F(ConverterTest, StopBeforeAnyTaskStartedEndsEveryTaskUnfinished)
{
    for (int n = 0; n < 3; ++n) {
        AddCopyTask(n);
    }
    C().Stop(true);
    ASSERT_TRUE(WaitForFinal());
    const auto events = Terminates();
    ExpectEachTaskOnceThenFinal(events, 3, false);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(events[static_cast<size_t>(n)].TaskIndex, n); // list order
    }
    EXPECT_TRUE(C().AllDone());
    EXPECT_FALSE(std::filesystem::exists(Output(0)) && std::filesystem::file_size(Output(0)) > 0);
}

TEST_F(ConverterTest, StopWhileAProgressHandlerWaitsForTheMainThread)
{
    for (int n = 0; n < 3; ++n) {
        AddCopyTask(n, CopyOptions(), 4.0);
    }
    std::atomic<int> reports{0};
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo) { ++reports; };
    C().StartTask(1);
    // The first task's worker is now stuck in its first marshalled report (nothing pumped).
    C().Stop(true); // pumps while it waits
    ASSERT_TRUE(WaitForFinal());
    const auto events = Terminates();
    ASSERT_EQ(events.size(), 4u);
    std::set<int> seen;
    for (size_t i = 0; i < 3; ++i) {
        seen.insert(events[i].TaskIndex);
        if (events[i].TaskIndex > 0) {
            EXPECT_FALSE(events[i].Finished) << events[i].TaskIndex; // never started
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(events.back().TaskIndex, -1);
    EXPECT_EQ(C().FinishedCount(), 3);
}

TEST_F(ConverterTest, HandlersOnWorkerThreadsWhenNotMarshalled)
{
    for (int n = 0; n < 3; ++n) {
        AddCopyTask(n);
    }
    C().TriggerEventInMainThread = false;
    C().SetProgressInterval(100);
    std::atomic<int> reports{0};
    std::atomic<bool> onMain{false};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        // One lock per event kind: two workers never share the scratch record at once.
        overlapped = overlapped || ++inside > 1;
        onMain = onMain || dispatcher_->IsMainThread();
        EXPECT_GE(info->TaskIndex, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++reports;
        --inside;
    };
    C().OnPreviewBitmap = [](vek::TObject*, const vek::TPreviewInfo&) {};
    C().OnCustomHook = [](vek::TObject*, vek::PHookInfo) {};
    C().StartTask(2);
    ASSERT_TRUE(WaitForFinal());
    ExpectEachTaskOnceThenFinal(Terminates(), 3, true);
    EXPECT_GE(reports.load(), 3);
    EXPECT_FALSE(onMain.load());
    EXPECT_FALSE(overlapped.load());
}

TEST_F(ConverterTest, PausedRunFinishesAfterResume)
{
    vek::TOutputOptions encode = CopyOptions();
    encode.VideoCodec = "mpeg4"; // long enough to be paused in the middle
    encode.AudioCodec = "mp2";
    for (int n = 0; n < 2; ++n) {
        AddCopyTask(n, encode, 60.0);
    }
    C().SetProgressInterval(100);
    std::atomic<int> reports{0};
    // On the main thread while the reporting worker waits for it: the workers have started.
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        if (reports++ == 0 && info->FileIndex >= 0) {
            C().Pause();
        }
    };
    C().StartTask(2);
    // Every worker still running is paused and held at its gate (not the gate a worker is
    // created at). Without a pause the workers end instead, and this holds at once too.
    auto settled = [this, &reports] {
        for (int i = 0; i < 2; ++i) {
            if (C().Task(i).Running && !(C().Task(i).Paused() && C().Task(i).HeldAtPause())) {
                return false;
            }
        }
        return reports > 0;
    };
    // Pumping lets a worker leave a pending report; it must then halt without holding a lock
    // the main thread needs.
    ASSERT_TRUE(WaitUntil(settled));
    ASSERT_TRUE(C().Task(0).Running && C().Task(1).Running) << "a run went on to its end";
    const int reportsHeld = reports;
    const std::uintmax_t bytesHeld = std::filesystem::file_size(Output(0)) + std::filesystem::file_size(Output(1));
    WaitUntil([] { return false; }, 100);
    EXPECT_TRUE(C().Task(0).HeldAtPause() && C().Task(1).HeldAtPause());
    EXPECT_EQ(reports, reportsHeld);
    EXPECT_EQ(std::filesystem::file_size(Output(0)) + std::filesystem::file_size(Output(1)), bytesHeld);
    EXPECT_TRUE(Terminates().empty());

    C().Resume();
    ASSERT_TRUE(WaitForFinal());
    ExpectEachTaskOnceThenFinal(Terminates(), 2, true);
    for (int n = 0; n < 2; ++n) {
        EXPECT_NEAR(ProbeMediaFixture(Output(n)).Duration, 60.0, 0.5) << n; // the whole clip
    }
}

// A pause that comes as one task ends holds the task the run starts next: it waits at its
// start until Resume, then converts the whole clip.
TEST_F(ConverterTest, TaskStartedWhilePausedWaitsForResume)
{
    AddCopyTask(0);
    vek::TOutputOptions encode = CopyOptions();
    encode.VideoCodec = "mpeg4";
    encode.AudioCodec = "mp2";
    AddCopyTask(1, encode, 10.0);
    C().SetProgressInterval(50);
    // Events on the workers: the first task's end is told before the next task starts.
    C().TriggerEventInMainThread = false;
    std::atomic<int> laterReports{0};
    C().OnProgress = [&](vek::TObject*, vek::PProgressInfo info) {
        if (info->TaskIndex == 1) {
            ++laterReports;
        }
    };
    std::atomic<bool> pausedAtFirstEnd{false};
    const auto record = C().OnTerminate;
    C().OnTerminate = [&, record](vek::TObject* sender, const vek::TTerminateInfo& info) {
        record(sender, info);
        // Between the tasks: none is running.
        if (info.TaskIndex == 0) {
            C().Pause();
            pausedAtFirstEnd = true;
        }
    };
    C().StartTask(1);
    ASSERT_TRUE(WaitUntil([&] { return pausedAtFirstEnd && C().Task(1).Running; }));
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(C().Task(1).Paused());
    EXPECT_EQ(laterReports, 0);
    EXPECT_FALSE(std::filesystem::exists(Output(1)) && std::filesystem::file_size(Output(1)) > 0);
    ASSERT_EQ(Terminates().size(), 1u);

    C().Resume();
    ASSERT_TRUE(WaitForFinal());
    ExpectEachTaskOnceThenFinal(Terminates(), 2, true);
    EXPECT_GT(laterReports, 0);
    EXPECT_NEAR(ProbeMediaFixture(Output(1)).Duration, 10.0, 0.5);
}

TEST_F(ConverterTest, RunErrorArrivesInOnTerminate)
{
    vek::TOutputOptions hooked = CopyOptions();
    hooked.CustomHook = true; // frames are not decoded when copied: the set-up refuses
    AddCopyTask(0, hooked);
    AddCopyTask(1);
    C().StartTask(1);
    ASSERT_TRUE(WaitForFinal());
    const auto events = Terminates();
    ASSERT_EQ(events.size(), 3u);
    const auto first = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.TaskIndex == 0; });
    ASSERT_NE(first, events.end());
    EXPECT_TRUE(first->ErrorOccurred);
    EXPECT_FALSE(first->Finished);
    EXPECT_NE(first->ErrorMessage.find("CustomHook"), std::string::npos) << first->ErrorMessage;
    ExpectCopied(Output(1));
}

} // namespace
} // namespace vektest
